/*
 * Converts calendar dates and months to plain running counts and back, and reads and writes them
 * as text. Values built from parts pass through Monta, which turns an impossible month or year
 * into 0, the mark for no date. Both text readers only split the text into three numbers and leave
 * the order, the year window and the range checks to Aplica. Results that do not fit the narrower
 * packed forms come out as 0, and today's date is taken from the foundation clock, so a simulated
 * time applies here too.
 */
#include "foundation/dates/ZTDia.h"

#include <cstring>
#include <ctime>

#include "foundation/dates/Calendario.h"
#include "foundation/dates/Relogio.h"

namespace {

constexpr uint16_t kAnoMinimo = 1848;
constexpr uint16_t kAnoMaximo = 4717;
constexpr uint32_t kPrimeiroDiaCalendarioDMA = 19054;   // 01/03/1900, where the DMA and the count meet
constexpr uint32_t kPrimeiroAlternativoSemDesvio = 18323;   // the same day in the alternate count

constexpr const char* kNomesDias[7] = {"Domingo",     "Segunda-feira", "Terça-feira", "Quarta-feira",
                                       "Quinta-feira", "Sexta-feira",   "Sábado"};

// Day zero of the count before its shift: subtracting it and adding 2 makes 01/01/1848 day 2.
const int64_t kDias1848 = zt_interno::DiasDesde1970(1848, 1, 1);

// 26 becomes 2026 and 27 becomes 1927. Years from 100 on pass unchanged, so 100 itself is later
// refused by the range checks.
uint16_t AnoDaJanela(uint32_t ano) {
    if (ano >= 100) return static_cast<uint16_t>(ano);
    return static_cast<uint16_t>(ano < 27 ? 2000 + ano : 1900 + ano);
}

bool Branco(char c) { return c == ' ' || c == '\t'; }

// Copies the whole text or none of it, since a date cut short could be taken for another date. For
// example, 13/12/2026 needs 11 bytes, and a smaller buffer gets an empty text.
void Copia(const std::string& texto, char* buffer, size_t tamanho) {
    if (!buffer || tamanho == 0) return;
    if (texto.size() + 1 > tamanho) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, texto.c_str(), texto.size() + 1);
}

std::string Num(unsigned v, int largura) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura) - s.size(), '0');
    return s;
}

}  // namespace

uint32_t CZTDia::Monta(uint16_t dia, uint16_t mes, uint16_t ano) {
    const uint16_t a = AnoDaJanela(ano);
    if (mes < 1 || mes > 12 || dia < 1 || a < kAnoMinimo || a > kAnoMaximo) return 0;
    const int limite = zt_interno::DiasNoMesGregoriano(a, mes);
    // A day past the end of the month is pulled back, so 31/02/2015 becomes 28/02/2015.
    // UltimoDiaDoMes and UltimoDia rely on this by always asking for day 31. Day 0 is refused
    // above instead.
    if (dia > limite) dia = static_cast<uint16_t>(limite);
    return static_cast<uint32_t>(zt_interno::DiasDesde1970(a, mes, dia) - kDias1848 + 2);
}

CZTDia CZTDia::DeDMA(DMA dma) {
    uint16_t d, m, a;
    DesmontaDMA(dma, &d, &m, &a);
    return CZTDia(d, m, a);
}

CZTDia CZTDia::DeTime32(int32_t tempo) {
    const time_t t = tempo;
    struct tm local {};
    if (!localtime_r(&t, &local)) return CZTDia();
    // struct tm counts months from 0 and years from 1900.
    return CZTDia(static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_mon + 1),
                  static_cast<uint16_t>(local.tm_year + 1900));
}

CZTDia CZTDia::Hoje() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    return CZTDia(st.wDay, st.wMonth, st.wYear);
}

CZTDia CZTDia::DeDiaAlternativo(uint32_t contagem) {
    if (contagem == 0) return CZTDia();
    // The alternate count has a 29/02/1900 that the Gregorian count lacks.
    return CZTDia(contagem + (contagem < kPrimeiroAlternativoSemDesvio ? 732u : 731u));
}

void CZTDia::Desmonta(uint16_t* dia, uint16_t* mes, uint16_t* ano) const {
    uint16_t d = 0, m = 0, a = 0;
    // For no date the three parts stay 0, and month 0 makes a date or month built from them no
    // date again. Null outputs are skipped, so a caller can ask for just one part.
    if (Valido()) {
        const zt_interno::DataCivil c = zt_interno::DataDeDias1970(kDias1848 + m_valor - 2);
        d = static_cast<uint16_t>(c.dia);
        m = static_cast<uint16_t>(c.mes);
        a = static_cast<uint16_t>(c.ano);
    }
    if (dia) *dia = d;
    if (mes) *mes = m;
    if (ano) *ano = a;
}

DMA CZTDia::ParaDMA() const {
    // Inside the DMA's range both counts number the days alike, so a cast is enough.
    if (m_valor < kDMAMinimo || m_valor > kDMAMaximo) return 0;
    return static_cast<DMA>(m_valor);
}

uint32_t CZTDia::ParaDiaAlternativo() const {
    if (!Valido()) return 0;
    return m_valor - (m_valor < kPrimeiroDiaCalendarioDMA ? 732u : 731u);
}

CZTDia CZTDia::PrimeiroDiaDoMes() const {
    uint16_t d, m, a;
    Desmonta(&d, &m, &a);
    return CZTDia(1, m, a);
}

CZTDia CZTDia::UltimoDiaDoMes() const {
    uint16_t d, m, a;
    Desmonta(&d, &m, &a);
    return CZTDia(31, m, a);
}

// The + 4 lines the count up with Sunday as 1: 01/01/2000 is 55519, 55523 % 7 is 6, and 6 + 1
// gives 7, Saturday.
uint16_t CZTDia::DiaSemana() const { return Valido() ? static_cast<uint16_t>((m_valor + 4) % 7 + 1) : 0; }

void CZTDia::NomeDiaSemana(char* buffer, size_t tamanho, bool abrevia) const {
    if (!buffer || tamanho == 0) return;
    const uint16_t d = DiaSemana();
    std::string nome = d >= 1 && d <= 7 ? kNomesDias[d - 1] : "";
    if (abrevia && nome.size() > 3) nome.resize(3);
    // A name too long for the buffer is cut to fit, unlike the date texts, which come out empty.
    if (nome.size() > tamanho - 1) nome.resize(tamanho - 1);
    std::memcpy(buffer, nome.c_str(), nome.size() + 1);
}

std::string CZTDia::Formata(Ordem ordem, char separador, bool anoDoisDigitos) const {
    uint16_t d, m, a;
    Desmonta(&d, &m, &a);
    // Two digits are written only for years that the window reads back unchanged. 2027 as "27"
    // would return as 1927, so it keeps four digits.
    const bool doisDigitos = anoDoisDigitos && ordem != AnoMesDia && a >= 1927 && a <= 2026;
    const std::string ano = doisDigitos ? Num(a % 100, 2) : Num(a, 4);
    const std::string sep(1, separador);
    switch (ordem) {
        case MesDiaAno: return Num(m, 2) + sep + Num(d, 2) + sep + ano;
        case AnoMesDia: return ano + sep + Num(m, 2) + sep + Num(d, 2);
        case DiaMesAno: break;
    }
    return Num(d, 2) + sep + Num(m, 2) + sep + ano;
}

void CZTDia::Formata(char* buffer, size_t tamanho, Ordem ordem, char separador, bool anoDoisDigitos) const {
    Copia(Formata(ordem, separador, anoDoisDigitos), buffer, tamanho);
}

// Stricter than Monta: a day past the month's end is refused here, so typed text such as
// 31/02/2015 fails instead of becoming another day. The object keeps its former value when a check
// fails.
bool CZTDia::Aplica(const uint32_t (&partes)[3], Ordem ordem, bool aceitaMes13) {
    uint32_t d = partes[0], m = partes[1], a = partes[2];
    if (ordem == MesDiaAno) {
        m = partes[0];
        d = partes[1];
    } else if (ordem == AnoMesDia) {
        a = partes[0];
        m = partes[1];
        d = partes[2];
    }
    // Must come before the narrowing to 16 bits in AnoDaJanela, where 67550 would turn into 2014.
    if (a > 0xFFFF) return false;
    a = AnoDaJanela(a);
    // Month 13 means January of the next year, so 1/13/2014 reads as 01/01/2015. The window is
    // applied first: 26 becomes 2026 and then 2027, whereas adding 1 first would give 27 and so
    // 1927.
    if (m == 13 && aceitaMes13) {
        m = 1;
        ++a;
    }
    if (m < 1 || m > 12 || a < kAnoMinimo || a > kAnoMaximo) return false;
    if (d < 1 || d > static_cast<uint32_t>(zt_interno::DiasNoMesGregoriano(a, static_cast<int>(m)))) return false;
    m_valor = Monta(static_cast<uint16_t>(d), static_cast<uint16_t>(m), static_cast<uint16_t>(a));
    return m_valor != 0;
}

// Any run of slashes, blanks or tabs ends a group, so "1/3/2014" and " 1  3/2014" read alike.
// Other characters make the text invalid.
bool CZTDia::LeTexto(const char* texto, Ordem ordem, bool aceitaMes13) {
    if (!texto) return false;
    uint32_t partes[3] = {};
    int grupo = -1;         // the group being read; -1 before the first digit
    bool emDigitos = false;
    for (const char* p = texto;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (!emDigitos) {
                if (++grupo > 2) return false;
                emDigitos = true;
            }
            // Tested before multiplying: the largest value let through gives 999999999, which
            // still fits in 32 bits.
            if (partes[grupo] > 99999999u) return false;
            partes[grupo] = partes[grupo] * 10 + static_cast<uint32_t>(c - '0');
        } else if (c == '/' || Branco(c)) {
            emDigitos = false;
        } else if (c == '\0') {
            break;
        } else {
            return false;
        }
    }
    // Exactly three groups are required; a fourth was already refused when its first digit
    // appeared.
    if (grupo != 2) return false;
    return Aplica(partes, ordem, aceitaMes13);
}

bool CZTDia::LeTexto(const char* texto, char separador, Ordem ordem, bool aceitaMes13) {
    if (!texto) return false;
    uint32_t partes[3] = {};
    int parte = 0;
    std::string atual;
    // Turns the collected part into a number. An empty part or one of more than nine digits fails,
    // which also keeps the sum within 32 bits. Blanks are trimmed only at the ends, so "1 2" is
    // refused.
    auto fecha = [&]() {
        size_t i = 0, f = atual.size();
        while (i < f && Branco(atual[i])) ++i;
        while (f > i && Branco(atual[f - 1])) --f;
        if (i == f || f - i > 9) return false;
        uint32_t v = 0;
        for (size_t k = i; k < f; ++k) {
            if (atual[k] < '0' || atual[k] > '9') return false;
            v = v * 10 + static_cast<uint32_t>(atual[k] - '0');
        }
        partes[parte] = v;
        atual.clear();
        return true;
    };
    for (const char* p = texto; *p; ++p) {
        if (*p == separador) {
            // A third separator is refused here, which keeps the index within the three parts.
            if (parte >= 2 || !fecha()) return false;
            ++parte;
        } else {
            atual += *p;
        }
    }
    // The last part has no separator after it, so the end of the text closes it.
    if (parte != 2 || !fecha()) return false;
    return Aplica(partes, ordem, aceitaMes13);
}

uint16_t CZTMes::Monta(uint16_t mes, uint16_t ano) {
    const uint16_t a = AnoDaJanela(ano);
    if (mes < 1 || mes > 12 || a < kAnoMinimo || a > kAnoMaximo) return 0;
    // 1848 * 12 is 22176, which makes 01/1848 month 1. For 03/2014 the result is 24168 + 3 - 22176
    // = 1995.
    return static_cast<uint16_t>(a * 12u + mes - 22176u);
}

CZTMes::CZTMes(const CZTDia& dia) {
    uint16_t d, m, a;
    dia.Desmonta(&d, &m, &a);
    m_valor = Monta(m, a);
}

CZTMes CZTMes::Atual() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    return CZTMes(st.wMonth, st.wYear);
}

CZTMes CZTMes::DeMesAlternativo(uint32_t contagem) {
    if (contagem == 0 || contagem + 24 > kMaximo) return CZTMes();
    // The alternate month count starts two years later, so its 1 becomes 25, which is 01/1850.
    return CZTMes(static_cast<uint16_t>(contagem + 24));
}

CZTMes CZTMes::DeMA(MA ma) {
    uint16_t m, a;
    DesmontaMA(ma, &m, &a);
    return CZTMes(m, a);
}

void CZTMes::Desmonta(uint16_t* mes, uint16_t* ano) const {
    uint16_t m = 0, a = 0;
    if (Valido()) {
        // The - 1 keeps December in its own year: for 12/2014 the sum is 24180, and 24179 / 12
        // gives 2014 with remainder 11, month 12. Without it the division would give 2015.
        const uint32_t total = m_valor + 22176u - 1;
        a = static_cast<uint16_t>(total / 12);
        m = static_cast<uint16_t>(total % 12 + 1);
    }
    if (mes) *mes = m;
    if (ano) *ano = a;
}

MA CZTMes::ParaMA() const {
    uint16_t m, a;
    Desmonta(&m, &a);
    // No date arrives here as year 0 and so also gives 0.
    if (a < 1927 || a > 2026) return 0;
    return MontaMA(m, a);
}

CZTDia CZTMes::PrimeiroDia() const {
    uint16_t m, a;
    Desmonta(&m, &a);
    return CZTDia(1, m, a);
}

CZTDia CZTMes::UltimoDia() const {
    uint16_t m, a;
    Desmonta(&m, &a);
    return CZTDia(31, m, a);
}

std::string CZTMes::Formata(Ordem ordem, char separador, bool anoDoisDigitos) const {
    uint16_t m, a;
    Desmonta(&m, &a);
    const std::string sep(1, separador);
    // With the year first it is written in four digits, whatever anoDoisDigitos says.
    if (ordem == AnoMes) return Num(a, 4) + sep + Num(m, 2);
    const bool doisDigitos = anoDoisDigitos && a >= 1927 && a <= 2026;
    return Num(m, 2) + sep + (doisDigitos ? Num(a % 100, 2) : Num(a, 4));
}

void CZTMes::Formata(char* buffer, size_t tamanho, Ordem ordem, char separador, bool anoDoisDigitos) const {
    Copia(Formata(ordem, separador, anoDoisDigitos), buffer, tamanho);
}
