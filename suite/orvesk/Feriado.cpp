/*
 * Decides whether a day is a business day and moves a day to the nearest one, from three sources:
 * the weekday, the national holidays and two sets filled from a company's text file. Loading
 * parses that file into local sets and hands them to the object after the last line has been
 * accepted, so a bad line leaves the object without company holidays. The queries read those sets
 * but not the loaded flag, so before a load, or after a failed one, they still answer from
 * weekends and national holidays. Fixed holidays come from a table, and the movable ones are
 * counted in days from Easter.
 */
#include "suite/orvesk/Feriado.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"

namespace {

// Weekday numbers as PegaDiaSemana gives them: Sunday is 1 and Saturday 7.
constexpr int kSabado = 7;
constexpr int kDomingo = 1;

bool Bissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int DiasNoMes(int ano, int mes) {
    // A month outside 1 to 12 has 0 days, so a comparison of a day of 1 or more with the result
    // refuses it.
    constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    return mes == 2 && Bissexto(ano) ? 29 : kDias[mes - 1];
}

// Day of the year, 1 for 1 January.
int DiaDoAno(int ano, int mes, int dia) {
    int n = dia;
    // Adds the lengths of the months before this one: 1 March 2024 is 1 + 31 + 29 = 61.
    for (int m = 1; m < mes; ++m) n += DiasNoMes(ano, m);
    return n;
}

void Registra(const std::string& texto) {
    ZtDiagnostico("orvesk", texto);
}

bool EhBranco(char c) { return c == ' ' || c == '\t'; }

// Reads 1 to `maximo` digits at `pos`; false when there is none.
bool LeNumero(std::string_view linha, size_t& pos, size_t maximo, int& valor) {
    // `pos` moves past the digits taken and stays at the first character not read, where the
    // caller goes on. The limit of 2 or 4 digits that LeLinha passes also keeps `valor` far from
    // overflowing.
    const size_t inicio = pos;
    valor = 0;
    while (pos < linha.size() && pos - inicio < maximo && linha[pos] >= '0' && linha[pos] <= '9') {
        valor = valor * 10 + (linha[pos] - '0');
        ++pos;
    }
    return pos > inicio;
}

struct LinhaFeriado {
    int dia = 0;
    int mes = 0;
    int ano = 0;   // 0: every year
};

// "dd/mm" or "dd/mm/yyyy", then nothing or blanks and a description.
bool LeLinha(std::string_view linha, LinhaFeriado& saida) {
    size_t pos = 0;
    if (!LeNumero(linha, pos, 2, saida.dia)) return false;
    // A third digit also ends here: in "123/01" two digits are taken and the next character is
    // '3', not the slash.
    if (pos >= linha.size() || linha[pos] != '/') return false;
    ++pos;
    if (!LeNumero(linha, pos, 2, saida.mes)) return false;
    saida.ano = 0;
    if (pos < linha.size() && linha[pos] == '/') {
        ++pos;
        const size_t inicioAno = pos;
        // The year needs exactly four digits, so "01/01/26" fails with two. 0000 is refused
        // because 0 already means a holiday of every year.
        if (!LeNumero(linha, pos, 4, saida.ano) || pos - inicioAno != 4 || saida.ano == 0) return false;
    }
    // The description must be separated from the date: "01/01x" is refused here.
    if (pos < linha.size() && !EhBranco(linha[pos])) return false;
    if (saida.mes < 1 || saida.mes > 12 || saida.dia < 1) return false;
    // Without a year, 29/02 is kept for the leap years.
    const int limite = saida.ano == 0 ? (saida.mes == 2 ? 29 : DiasNoMes(2000, saida.mes))
                                      : DiasNoMes(saida.ano, saida.mes);
    // 30/02 without a year fails against 29, and 29/02/2025 against 28. The year 2000 passed above
    // only supplies the lengths of months other than February.
    return saida.dia <= limite;
}

// The company code names a file inside the holiday folder and nothing else.
bool CodigoEmpresaSeguro(const std::string& empresa) {
    if (empresa.empty()) return false;
    // The explicit length 3 keeps the NUL in the searched set; built from the literal alone, the
    // string would end before it.
    if (empresa.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return empresa.find("..") == std::string::npos;
}

}  // namespace

CFeriado::CFeriado() = default;
CFeriado::~CFeriado() = default;

int32_t CFeriado::InicializaFinanc(const std::string& empresa, int32_t* quantidade) {
    // The old state goes before the first check, so an object reused for another company never
    // keeps the previous one's holidays when this load fails.
    m_anuais.clear();
    m_unicos.clear();
    m_carregado = false;
    if (quantidade) *quantidade = 0;

    if (!CodigoEmpresaSeguro(empresa)) {
        Registra("código de empresa recusado para o calendário de feriados: \"" + empresa + "\"");
        return kErroCodigoEmpresa;
    }
    const std::string pasta = PegaDiretorioRaiz("Feriados");
    if (pasta.empty()) {   // no holiday folder installed: no company holidays
        m_carregado = true;
        return 0;
    }
    const std::string caminho = ConcatenaCaminho(pasta, empresa + ".txt");
    std::error_code erro;
    // Absence counts as "no holidays" only when the check itself raised no error. Otherwise the
    // code goes on to open the file, and a failure there answers kErroLeitura.
    if (!std::filesystem::exists(caminho, erro) && !erro) {
        m_carregado = true;
        return 0;
    }
    std::ifstream arquivo(caminho, std::ios::binary);
    std::stringstream conteudo;
    if (!arquivo || !(conteudo << arquivo.rdbuf())) {
        Registra(caminho + ": não foi possível ler o arquivo de feriados");
        return kErroLeitura;
    }

    // Filled apart from the members, so that an error on a later line discards the earlier ones
    // too.
    std::set<uint16_t> anuais, unicos;
    int32_t lidos = 0;
    std::string linha;
    int numero = 0;
    while (std::getline(conteudo, linha)) {
        // Blank and comment lines are counted as well, so the number in the diagnostic matches the
        // line in the file.
        ++numero;
        // The file is opened in binary, so a CRLF ending leaves its '\r' on the line.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        size_t inicio = 0;
        while (inicio < linha.size() && EhBranco(linha[inicio])) ++inicio;
        if (inicio == linha.size() || linha[inicio] == '#') continue;
        LinhaFeriado f;
        if (!LeLinha(std::string_view(linha).substr(inicio), f)) {
            Registra(caminho + ":" + std::to_string(numero) + ": linha de feriado inválida");
            return kErroLinha;
        }
        // Counts accepted lines, not set entries: a repeated date or a year outside the calendar
        // still adds one.
        ++lidos;
        if (f.ano == 0) {
            // 9 July becomes 7 * 100 + 9 = 709, the key that EhDiaUtil builds for its lookup.
            anuais.insert(static_cast<uint16_t>(f.mes * 100 + f.dia));
        } else if (f.ano >= 1927 && f.ano <= 2026) {   // other years lie outside the calendar
            unicos.insert(MontaDMA(uint16_t(f.dia), uint16_t(f.mes), uint16_t(f.ano)));
        }
    }
    m_anuais = std::move(anuais);
    m_unicos = std::move(unicos);
    m_carregado = true;
    if (quantidade) *quantidade = lidos;
    return 0;
}

void CFeriado::Pascoa(uint16_t ano, uint16_t& dia, uint16_t& mes) {
    const int y = ano;
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    // For 2026: a = 12, b = 20, c = 26, d = 5, e = 0, f = 1, g = 6, so h = 252 % 30 = 12. Then l =
    // 30 % 7 = 2, m = 0 and t = 128, which gives month 128 / 31 = 4 and day 128 % 31 + 1 = 5: 5
    // April.
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int t = h + l - 7 * m + 114;
    mes = static_cast<uint16_t>(t / 31);
    dia = static_cast<uint16_t>(t % 31 + 1);
}

bool CFeriado::EhFeriadoNacional(uint16_t dia, uint16_t mes, uint16_t ano) {
    struct Fixo {
        int dia, mes, desde;
    };
    // 20 November (Black Consciousness Day) is a national holiday from 2024 on.
    constexpr Fixo kFixos[] = {{1, 1, 0},  {21, 4, 0},  {1, 5, 0},   {7, 9, 0},     {12, 10, 0},
                               {2, 11, 0}, {15, 11, 0}, {20, 11, 2024}, {25, 12, 0}};
    // `desde` is the first year the holiday counts; 0 admits any year.
    for (const auto& fixo : kFixos)
        if (fixo.dia == dia && fixo.mes == mes && ano >= fixo.desde) return true;

    uint16_t diaPascoa = 0, mesPascoa = 0;
    Pascoa(ano, diaPascoa, mesPascoa);
    // Both days are in the same year, so their difference is a count of days, leap years included.
    // In 2026 Easter is day 95: 16 February (47) gives -48, 3 April (93) gives -2 and 4 June (155)
    // gives 60.
    const int distancia = DiaDoAno(ano, mes, dia) - DiaDoAno(ano, mesPascoa, diaPascoa);
    // Carnival Monday and Tuesday, Good Friday, Corpus Christi.
    return distancia == -48 || distancia == -47 || distancia == -2 || distancia == 60;
}

bool CFeriado::EhDiaUtil(uint16_t dma) const {
    // Comes first because the weekday and the date parts are taken from a valid day number.
    if (!DMAValido(dma)) return false;
    const uint16_t semana = PegaDiaSemana(dma);
    if (semana == kSabado || semana == kDomingo) return false;
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(dma, dia, mes, ano);
    if (EhFeriadoNacional(dia, mes, ano)) return false;
    if (m_anuais.count(static_cast<uint16_t>(mes * 100 + dia))) return false;
    return m_unicos.count(dma) == 0;
}

uint16_t CFeriado::GetDiaUtilFinanc(int32_t /*codigo*/, uint16_t dia, bool /*flag*/, bool antecipa,
                                    int32_t /*valor*/) const {
    // Without this return, an invalid day would count as a non-business day and the search would
    // start from it.
    if (!DMAValido(dia)) return dia;
    // Wider than the 16-bit day, so a step below 0 or above 65535 reaches the range check instead
    // of wrapping round.
    int32_t atual = dia;
    while (!EhDiaUtil(static_cast<uint16_t>(atual))) {
        atual += antecipa ? -1 : 1;
        // Checked after each step and before the next test. When 31/12/2026 is a company holiday,
        // moving forward leaves the calendar and answers 0.
        if (atual < DMAMinimo() || atual > DMAMaximo()) return 0;
    }
    return static_cast<uint16_t>(atual);
}
