/*
 * Packs dates into small integers and turns them back into fields, text and system times. A DMA
 * counts days with 1 January 1848 as day 1, an MA counts months from the same year, and 0 means no
 * date in both. Two-digit years go through one window, 1927 to 2026, shared by the constants and
 * helpers at the top. MontaDMA and DesmontaDMA are the centre that the text, timestamp and month
 * conversions pass through. A second count starts at 1850 and keeps four-digit years outside the
 * window. The key functions pack an MA or a module beside a number.
 */
#include "foundation/dates/DMA.h"

#include <ctime>
#include <cstring>
#include <string_view>

#include "foundation/dates/Calendario.h"

namespace {

// Indexed by the month 0..13; month 13 stands for January of the next year.
constexpr uint16_t kDiasAntesDoMes[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// February stands at 29, so callers take the 29th back themselves in a common year. Month 0 has no
// days, which makes MontaDMA cut its day to 0.
constexpr uint16_t kDiasNoMes[14] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 31};
// Cumulative ends of March to December in a year of 365 days.
constexpr uint16_t kFimDoMes[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// 52 years of 365 days plus 13 leap days, 1848 to 1896: 18980 + 13.
constexpr uint16_t kBase1900 = 18993;   // days before 1 January 1900
// 152 years of 365 days plus 38 leap days: 55480 + 38. The count takes each fourth year as leap,
// 1900 included, and DesmontaDMA relies on the same rule.
constexpr uint16_t kBase2000 = 55518;   // days before 1 January 2000
// Two-digit years from 27 up belong to 1900 and those below to 2000. The limits 1927, 2026 and 26
// written out further down must move together with this value.
constexpr uint16_t kPrimeiroAnoJanela = 27;

constexpr const char* kNomesDias[7] = {"Domingo",     "Segunda-feira", "Terça-feira", "Quarta-feira",
                                       "Quinta-feira", "Sexta-feira",   "Sábado"};

// Years since 1848 back to a four-digit year through the window.
uint16_t AnoDaJanela(uint16_t anosDesde1848) {
    // 1900 is year 52 of the count and 2000 is year 152. So 80 gives 28 and 1928, while 176 gives
    // 24 and 2024; a year past the window folds back, 179 giving 1927.
    const auto yy = static_cast<uint16_t>(anosDesde1848 > 151 ? anosDesde1848 - 152 : anosDesde1848 - 52);
    return static_cast<uint16_t>(yy < kPrimeiroAnoJanela ? yy + 2000 : yy + 1900);
}

// The flag tells "no date" from the year 2000, since both arrive here with yy 0.
uint16_t SeculoDaJanela(uint16_t yy, bool zero) {
    if (zero) return 0;
    return yy < kPrimeiroAnoJanela ? 20 : 19;
}

void DoisDigitos(char* p, unsigned v) {
    p[0] = static_cast<char>('0' + (v / 10) % 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// The digits of the first 14 characters of a date text, DDMMCCYY folded to
// DDMMYY. False when 8 digits carry a century other than 19 or 20.
struct DigitosData {
    // Room for 14 digits and the terminator, the most that ExtraiDigitosData can collect.
    char d[15];
    size_t n = 0;
};

bool ExtraiDigitosData(const char* texto, DigitosData& out) {
    out.n = 0;
    // A null text counts as one without digits: n stays 0, and readers must go by n because d is
    // not filled.
    if (!texto) return true;
    for (size_t i = 0; i < 14 && texto[i] != '\0'; ++i) {
        if (texto[i] >= '0' && texto[i] <= '9') out.d[out.n++] = texto[i];
    }
    out.d[out.n] = '\0';
    // "25/12/2024" yields 25122024 and becomes 251224. The century is checked and then dropped;
    // the window decides it again later.
    if (out.n == 8) {
        const bool seculoOk = (out.d[4] == '1' && out.d[5] == '9') || (out.d[4] == '2' && out.d[5] == '0');
        if (!seculoOk) return false;
        out.d[4] = out.d[6];
        out.d[5] = out.d[7];
        out.n = 6;
        out.d[6] = '\0';
    }
    return true;
}

// The number of the (up to) two digits from position i; missing digits count as nothing.
uint16_t NumeroDosDigitos(const DigitosData& dd, size_t i) {
    uint16_t v = 0;
    for (size_t k = i; k < i + 2 && k < dd.n; ++k) v = static_cast<uint16_t>(v * 10 + (dd.d[k] - '0'));
    return v;
}

// The leading integer of the characters [i, i + 2) of a text, as atoi reads it.
int NumeroNasPosicoes(const char* texto, size_t i) {
    if (!texto) return 0;
    const size_t len = std::strlen(texto);
    if (i >= len) return 0;
    // The view ends after two characters, so the number cannot run on into the rest of the text.
    std::string_view s(texto + i, std::min<size_t>(2, len - i));
    size_t k = 0;
    while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
    bool negativo = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) negativo = s[k++] == '-';
    int v = 0;
    for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k) v = v * 10 + (s[k] - '0');
    return negativo ? -v : v;
}

// A day, month and two-digit year that name a real date of the window.
bool DataReal(uint16_t dia, uint16_t mes, uint16_t yy) {
    if (dia == 0 || mes < 1 || mes > 12) return false;
    if (dia > kDiasNoMes[mes]) return false;
    // The table allows 29 days in February, so the 29th is refused here in common years. Testing
    // yy % 4 is enough, because 2000, the window's only century year, is a leap year.
    return !(mes == 2 && dia > 28 && yy % 4 != 0);
}

uint16_t DiasNoMesAlternativo(int mes, bool bissexto) {
    return mes == 2 && bissexto ? 29 : (mes == 2 ? 28 : kDiasNoMes[mes]);
}

}  // namespace

DMA MontaDMA(uint16_t dia, uint16_t mes, uint16_t ano) {
    if (dia == 0 && mes == 0 && ano == 0) return 0;
    // The tables end at month 13; anything past it is no date at all.
    if (mes > 13) return 0;
    // Only the last two digits of the year count: 1950, 2050 and 50 give the same day.
    // MontaDMAAnoCompleto is the entry that refuses years outside the window.
    const auto yy = static_cast<uint16_t>(ano % 100);
    // A day too large is cut to the month's last instead of being refused, so 31/04 becomes 30/04.
    // Callers that must reject such dates test DataReal first.
    if (dia > kDiasNoMes[mes]) dia = kDiasNoMes[mes];
    if (mes == 2 && dia == 29 && yy % 4 != 0) dia = 28;
    const uint16_t base = yy >= kPrimeiroAnoJanela ? kBase1900 : kBase2000;
    // (yy + 3) / 4 counts the leap days of earlier years in the century. For 01/03/2024: 55518 +
    // 8760 + 6 + 59 + 1 = 64344, and the leap day of 2024 itself, added below, makes 64345.
    auto valor = static_cast<uint16_t>(base + 365 * yy + (yy + 3) / 4 + kDiasAntesDoMes[mes] + dia);
    if (mes > 2 && yy % 4 == 0) ++valor;
    return valor;
}

DMA MontaDMAAnoCompleto(uint16_t dia, uint16_t mes, uint16_t anoQuatroDigitos) {
    // Checked before the call because MontaDMA drops the century: 1926 would come out as 2026.
    if (anoQuatroDigitos < 1927 || anoQuatroDigitos > 2026) return 0;
    return MontaDMA(dia, mes, anoQuatroDigitos);
}

void DesmontaDMA(DMA dma, uint16_t* diaOut, uint16_t* mesOut, uint16_t* anoOut) {
    uint16_t dia = 0, mes = 0, ano = 0;
    if (dma != 0) {
        // y = dma / 365.25, truncated: years since 1848.
        auto y = static_cast<uint16_t>((static_cast<uint32_t>(dma) * 4) / 1461);
        // r is the day within the year: 64345 gives y = 176 and r = 64345 - 64240 - 44 = 61, the
        // 61st day of 2024.
        auto r = static_cast<uint16_t>(dma - 365 * y - (y + 3) / 4);
        bool bissexto = y % 4 == 0;
        // The division by 365.25 already reaches the next year on 31 December, which shows as day
        // 0; the year is therefore taken back by one.
        if (r == 0) {
            --y;
            mes = 12;
            dia = 31;
        } else if (r <= 31) {
            mes = 1;
            dia = r;
        } else if (r <= 59) {
            mes = 2;
            dia = static_cast<uint16_t>(r - 31);
        } else {
            // In a leap year the days after 28 February move down by one to fit the table. Day 60
            // becomes 59, which can only be the 29th here, and day 61 becomes 60, 1 March.
            if (bissexto) --r;
            if (r == 59) {
                mes = 2;
                dia = 29;
            } else {
                mes = 3;
                while (mes < 12 && kFimDoMes[mes] < r) ++mes;
                dia = static_cast<uint16_t>(r - kFimDoMes[mes - 1]);
            }
        }
        ano = AnoDaJanela(y);
    }
    if (diaOut) *diaOut = dia;
    if (mesOut) *mesOut = mes;
    if (anoOut) *anoOut = ano;
}

void DesmontaDMA(DMA dma, uint16_t& dia, uint16_t& mes, uint16_t& ano) { DesmontaDMA(dma, &dia, &mes, &ano); }

MA MontaMA(uint16_t mes, uint16_t ano) {
    if (mes == 0 && ano == 0) return 0;
    const auto yy = static_cast<uint16_t>(ano % 100);
    // 624 and 1824 are 52 and 152 years of 12 months, so February 2024 is 1824 + 288 + 2 = 2114.
    // The month is not checked: 13 lands on January of the next year.
    return static_cast<MA>(yy >= kPrimeiroAnoJanela ? 624 + 12 * yy + mes : 1824 + 12 * yy + mes);
}

uint16_t DesmontaMA(MA ma, uint16_t* mesOut, uint16_t* anoOut) {
    uint16_t mes = 0, ano = 0;
    if (ma != 0) {
        auto q = static_cast<uint16_t>(ma / 12);
        mes = static_cast<uint16_t>(ma % 12);
        // December divides evenly and so belongs to the year before the quotient: 2124 gives 177
        // remainder 0, which is month 12 of year 176, 2024.
        if (mes == 0) {
            mes = 12;
            --q;
        }
        ano = AnoDaJanela(q);
    }
    if (mesOut) *mesOut = mes;
    if (anoOut) *anoOut = ano;
    return ano;
}

MA DMAParaMA(DMA dma) {
    uint16_t dia, mes, ano;
    DesmontaDMA(dma, &dia, &mes, &ano);
    return MontaMA(mes, ano);
}

DMA DiaMAParaDMA(uint16_t dia, MA ma) {
    // No month, no date (the month 0 would otherwise give 31/12 of the year before).
    if (ma == 0) return 0;
    uint16_t mes, ano;
    DesmontaMA(ma, &mes, &ano);
    // The day is cut to the month's length, so day 31 with February 2024 gives 29/02/2024.
    return MontaDMA(dia, mes, ano);
}

DMA DiaPtrMAParaDMA(uint16_t dia, const MA* ma) { return ma ? DiaMAParaDMA(dia, *ma) : 0; }

// The buffer needs 9 characters, or 11 with a four-digit year, terminator included. DMA 0 is
// written with zeros in each field.
void DMAParaTexto(DMA dma, char* buffer, bool anoQuatroDigitos) {
    if (!buffer) return;
    uint16_t dia, mes, ano;
    DesmontaDMA(dma, &dia, &mes, &ano);
    const auto yy = static_cast<uint16_t>(ano % 100);
    char* p = buffer;
    DoisDigitos(p, dia);
    p[2] = '/';
    DoisDigitos(p + 3, mes);
    p[5] = '/';
    p += 6;
    if (anoQuatroDigitos) {
        DoisDigitos(p, SeculoDaJanela(yy, dma == 0));
        p += 2;
    }
    DoisDigitos(p, yy);
    p[2] = '\0';
}

void FormataDMAAno2(DMA dma, char* buffer) { DMAParaTexto(dma, buffer, false); }
void FormataPtrDMAAno2(const DMA* dma, char* buffer) { DMAParaTexto(dma ? *dma : 0, buffer, false); }
void FormataPtrDMA(const DMA* dma, char* buffer, bool anoQuatroDigitos) {
    DMAParaTexto(dma ? *dma : 0, buffer, anoQuatroDigitos);
}

// Needs 6 characters, or 8 with a four-digit year; MA 0 comes out as zeros.
void MAParaTexto(MA ma, char* buffer, bool anoQuatroDigitos) {
    if (!buffer) return;
    uint16_t mes, ano;
    DesmontaMA(ma, &mes, &ano);
    const auto yy = static_cast<uint16_t>(ano % 100);
    char* p = buffer;
    DoisDigitos(p, mes);
    p[2] = '/';
    p += 3;
    if (anoQuatroDigitos) {
        DoisDigitos(p, SeculoDaJanela(yy, ma == 0));
        p += 2;
    }
    DoisDigitos(p, yy);
    p[2] = '\0';
}

bool ValidaTextoData(const char* texto, bool exigeDia, bool aceitaMes13) {
    DigitosData dd;
    if (!ExtraiDigitosData(texto, dd)) return false;
    // Up to five digits are taken as month and year when no day is demanded, and only the month is
    // checked: "12/24" passes on its 12. With more digits the text must name a full date.
    if (dd.n <= 5 && !exigeDia) {
        const uint16_t mes = NumeroDosDigitos(dd, 0);
        return mes >= 1 && mes <= (aceitaMes13 ? 13 : 12);
    }
    return DataReal(NumeroDosDigitos(dd, 0), NumeroDosDigitos(dd, 2), NumeroDosDigitos(dd, 4));
}

bool TextoDataValido(const char* texto, bool exigeDia) { return ValidaTextoData(texto, exigeDia, false); }
bool TextoDataValido(const std::string& texto, bool exigeDia) {
    return ValidaTextoData(texto.c_str(), exigeDia, false);
}

DMA TextoParaDMA(const char* texto) {
    DigitosData dd;
    if (!ExtraiDigitosData(texto, dd)) return 0;
    const uint16_t dia = NumeroDosDigitos(dd, 0);
    const uint16_t mes = NumeroDosDigitos(dd, 2);
    const uint16_t yy = NumeroDosDigitos(dd, 4);
    // A text that names no real date has no day number: month 14 or 31/04 are not
    // read as some other day.
    if (!DataReal(dia, mes, yy)) return 0;
    return MontaDMA(dia, mes, static_cast<uint16_t>(yy < kPrimeiroAnoJanela ? yy + 2000 : yy + 1900));
}

DMA TextoParaDMA(const std::string& texto) { return TextoParaDMA(texto.c_str()); }

bool DataImpressoraAposJanela(const std::string& texto) {
    std::string digitos;
    for (char c : texto.substr(0, 14))
        if (c >= '0' && c <= '9') digitos += c;
    int ano = 0;
    // Six digits are read as a year of 2000 without the window, so 27 means 2027 here, where
    // TextoParaDMA would make it 1927.
    if (digitos.size() == 6) ano = 2000 + (digitos[4] - '0') * 10 + (digitos[5] - '0');
    if (digitos.size() == 8) ano = std::stoi(digitos.substr(4, 4));
    // Any other number of digits leaves the year at 0 and answers false.
    return ano > 2026;
}

std::string DataImpressoraLegivel(const std::string& texto) {
    std::string digitos;
    for (char c : texto.substr(0, 14))
        if (c >= '0' && c <= '9') digitos += c;
    // "150327" becomes 15032027 and is shown as 15/03/2027. Text without six or eight digits goes
    // back unchanged.
    if (digitos.size() == 6) digitos.insert(4, "20");
    if (digitos.size() != 8) return texto;
    return digitos.substr(0, 2) + "/" + digitos.substr(2, 2) + "/" + digitos.substr(4, 4);
}

DMA DataImpressoraParaDMA(const std::string& texto) {
    // A date past the window has no DMA, so it gives 0 here; DataImpressoraLegivel can still show
    // it.
    return DataImpressoraAposJanela(texto) ? 0 : TextoParaDMA(texto);
}

MA TextoParaMA(const char* texto) {
    const int mes = NumeroNasPosicoes(texto, 0);
    const int yy = NumeroNasPosicoes(texto, 3);
    if (mes == 0 && yy == 0) return 0;
    // The signed reading lets a minus sign through as far as this test, which must come before the
    // conversion to unsigned.
    if (mes < 1 || mes > 12 || yy < 0) return 0;
    return MontaMA(static_cast<uint16_t>(mes), static_cast<uint16_t>(yy > 26 ? yy + 1900 : yy + 2000));
}

MA TextoParaMA(const std::string& texto) { return TextoParaMA(texto.c_str()); }

bool DMAValido(DMA dma) { return dma >= kDMAMinimo && dma <= kDMAMaximo; }
bool MAValido(MA ma) { return ma >= kMAMinimo && ma <= kMAMaximo; }

uint16_t PegaDiaSemana(uint32_t valor, bool contagemAlternativa) {
    char texto[16];
    if (contagemAlternativa) {
        DiaAlternativoParaTexto(valor, texto);
    } else {
        // Tested before the cast, which would wrap a larger value onto another day.
        if (valor > 0xFFFF) return 0;
        DMAParaTexto(static_cast<DMA>(valor), texto, true);
    }
    // Day 0 comes out as zeros and fails here, as does an alternate date whose century is not 19
    // or 20; both give 0.
    if (!TextoDataValido(texto, false)) return 0;
    const int dia = (texto[0] - '0') * 10 + (texto[1] - '0');
    const int mes = (texto[3] - '0') * 10 + (texto[4] - '0');
    const int ano = (texto[6] - '0') * 1000 + (texto[7] - '0') * 100 + (texto[8] - '0') * 10 + (texto[9] - '0');
    // The alternate count has a 29/02/1900 that the Gregorian calendar lacks; it gets 0xFFFF,
    // which NomeDiaSemana turns into an empty name.
    if (dia > zt_interno::DiasNoMesGregoriano(ano, mes)) return 0xFFFF;
    // The result runs from 1 for Sunday to 7 for Saturday, leaving 0 free for "no date":
    // 01/03/2024, a Friday, gives 6.
    return static_cast<uint16_t>(zt_interno::DiaDaSemana1970(zt_interno::DiasDesde1970(ano, mes, dia)) + 1);
}

std::string NomeDiaSemana(uint32_t valor, bool abrevia, bool contagemAlternativa) {
    const uint16_t d = PegaDiaSemana(valor, contagemAlternativa);
    if (d < 1 || d > 7) return {};
    std::string nome = kNomesDias[d - 1];
    if (abrevia) nome.resize(3);
    return nome;
}

ChaveMA MontaChaveMA(MA ma, uint32_t numero) {
    // The MA takes the low 12 bits and the number the 20 above. The window's last month, 2148,
    // fits; an MA above 4095 would run into the number, and a number above 0xFFFFF loses its top
    // bits.
    return (static_cast<uint32_t>(ma) & 0xFFFFu) | (numero << 12);
}

MA PegaMADaChave(ChaveMA chave) { return static_cast<MA>(chave & 0xFFFu); }
uint32_t NumeroDaChaveMA(ChaveMA chave) { return chave >> 12; }

MA DesmontaChaveMA(ChaveMA chave, MA* ma, uint32_t* numero) {
    const MA m = PegaMADaChave(chave);
    if (ma) *ma = m;
    if (numero) *numero = NumeroDaChaveMA(chave);
    return m;
}

MA DesmontaChaveMA(ChaveMA chave, MA& ma, uint32_t& numero) { return DesmontaChaveMA(chave, &ma, &numero); }

void ChaveMAParaTexto(ChaveMA chave, char* buffer, uint32_t* numero) {
    MAParaTexto(PegaMADaChave(chave), buffer, false);
    if (numero) *numero = NumeroDaChaveMA(chave);
}

void MADaChaveParaTexto(ChaveMA chave, char* buffer) { MAParaTexto(PegaMADaChave(chave), buffer, false); }

std::string FormataChaveMA(ChaveMA chave) {
    char mes[8];
    MAParaTexto(PegaMADaChave(chave), mes, false);
    std::string texto;
    texto.reserve(12);
    texto.append(mes, 2).append(mes + 3, 2).push_back('-');
    std::string numero = std::to_string(NumeroDaChaveMA(chave));
    // MA 2114 with number 37 gives "0224-000037". Six digits are a minimum: a seven-digit number
    // is written whole.
    if (numero.size() < 6) texto.append(6 - numero.size(), '0');
    return texto + numero;
}

ChaveMA TextoParaChaveMA(const char* texto) {
    if (!texto) return 0;
    // "%04s-%d": up to four characters up to a blank, a hyphen, a decimal number.
    const char* p = texto;
    auto branco = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (*p && branco(*p)) ++p;
    char mmyy[5] = {};
    size_t n = 0;
    while (*p && !branco(*p) && n < 4) mmyy[n++] = *p++;
    if (n == 0 || *p != '-') return 0;
    ++p;
    while (*p && branco(*p)) ++p;
    bool negativo = false;
    if (*p == '+' || *p == '-') negativo = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    uint64_t numero = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Once past the key's limit the number stops growing, so a long run of digits cannot
        // overflow and is still refused below.
        if (numero <= 0xFFFFFu) numero = numero * 10 + static_cast<uint64_t>(*p - '0');
    }
    // A number the key cannot hold would name another record.
    if (negativo || numero == 0 || numero > 0xFFFFFu) return 0;
    // The slash puts the year at position 3, where TextoParaMA looks for it.
    char mesAno[6] = {mmyy[0], mmyy[1], '/', mmyy[2], mmyy[3], '\0'};
    if (!TextoDataValido(mesAno, false)) return 0;
    const MA ma = TextoParaMA(mesAno);
    if (ma == 0) return 0;
    return MontaChaveMA(ma, static_cast<uint32_t>(numero));
}

ChaveMA TextoParaChaveMA(const std::string& texto) { return TextoParaChaveMA(texto.c_str()); }

ChaveMA MontaChaveMATexto(const char* texto, uint32_t numero) { return MontaChaveMA(TextoParaMA(texto), numero); }

int ComparaChaveMA(ChaveMA a, ChaveMA b) {
    const MA ma = PegaMADaChave(a), mb = PegaMADaChave(b);
    // The month sits in the low bits, so comparing whole keys would order by number first. It is
    // compared on its own, and the whole key decides only within the same month.
    if (ma != mb) return ma < mb ? -1 : 1;
    if (a == b) return 0;
    return a < b ? -1 : 1;
}

ChaveIntegracao* MontaChaveIntegracao(ChaveIntegracao* chave, int32_t numero, BYTE modulo, DMA dma) {
    if (!chave) return nullptr;
    // The number has the upper 24 bits and the module the low 8. The shift is done unsigned so
    // that a negative number is well defined; reading back shifts the signed value and restores
    // its sign.
    chave->lChave = static_cast<int32_t>((static_cast<uint32_t>(numero) << 8) | modulo);
    chave->iDMA = dma;
    return chave;
}

ChaveIntegracao& MontaChaveIntegracao(ChaveIntegracao& chave, int32_t numero, BYTE modulo, DMA dma) {
    return *MontaChaveIntegracao(&chave, numero, modulo, dma);
}

ChaveIntegracao* MontaChaveIntegracao(int32_t numero, BYTE modulo, DMA dma, ChaveIntegracao* chave) {
    return MontaChaveIntegracao(chave, numero, modulo, dma);
}

ChaveIntegracao& MontaChaveIntegracao(int32_t numero, BYTE modulo, DMA dma, ChaveIntegracao& chave) {
    return *MontaChaveIntegracao(&chave, numero, modulo, dma);
}

int32_t NumeroDaChaveIntegracao(const ChaveIntegracao& chave) { return chave.lChave >> 8; }
BYTE ModuloDaChaveIntegracao(const ChaveIntegracao& chave) { return static_cast<BYTE>(chave.lChave & 0xFF); }
DMA DataDaChaveIntegracao(const ChaveIntegracao& chave) { return chave.iDMA; }

void DesmontaChaveIntegracao(const ChaveIntegracao& chave, int32_t* numero, BYTE* modulo, DMA* dma) {
    if (numero) *numero = NumeroDaChaveIntegracao(chave);
    if (modulo) *modulo = ModuloDaChaveIntegracao(chave);
    if (dma) *dma = chave.iDMA;
}

uint32_t CompactaChaveIntegracao(const ChaveIntegracao& chave, DMA base) {
    const auto numero = static_cast<uint32_t>(NumeroDaChaveIntegracao(chave));
    const uint32_t modulo = ModuloDaChaveIntegracao(chave) & 0x1Fu;
    const int32_t diferenca = static_cast<int32_t>(chave.iDMA) - static_cast<int32_t>(base);
    const uint32_t antes = diferenca < 0 ? 1u : 0u;
    const auto absoluta = static_cast<uint32_t>(diferenca < 0 ? -diferenca : diferenca);
    // From the top: 20 bits of number, 5 of module, 1 for "before the base" and 6 of distance in
    // days. A key survives the round trip only with a number from 0 to 0xFFFFF, a module up to 31
    // and a date within 63 days of the base.
    return (numero << 12) | (modulo << 7) | (antes << 6) | (absoluta & 0x3Fu);
}

ChaveIntegracao ExpandeChaveIntegracao(uint32_t compacta, DMA base) {
    const uint32_t campo = compacta & 0x7Fu;
    // The sign bit is worth 64: three days before the base is stored as 67 and read back as -(67 -
    // 64) = -3. The base must be the one used for packing.
    const int32_t diferenca = campo > 63 ? -static_cast<int32_t>(campo - 64) : static_cast<int32_t>(campo);
    ChaveIntegracao chave{};
    MontaChaveIntegracao(&chave, static_cast<int32_t>(compacta >> 12), static_cast<BYTE>((compacta >> 7) & 0x1Fu),
                         static_cast<DMA>(base + diferenca));
    return chave;
}

ChaveMAValor* MontaChaveMAValor(ChaveMAValor* registro, ChaveMA chave, uint16_t valor) {
    if (!registro) return nullptr;
    registro->ulChaveMA = chave;
    registro->iValor = valor;
    return registro;
}

void DesmontaChaveMAValor(const ChaveMAValor& registro, ChaveMA* chave, uint16_t* valor) {
    if (chave) *chave = registro.ulChaveMA;
    if (valor) *valor = registro.iValor;
}

// The alternate count is offset from the DMA by the 731 days of 1848 and 1849.
uint32_t DMAParaDiaAlternativo(DMA dma) { return dma >= 731 ? dma - 731u : 0; }
// 64804 is the last alternate day that still fits the 16 bits of a DMA; later ones give 0.
DMA DiaAlternativoParaDMA(uint32_t dia) { return dia + 731u > 0xFFFFu ? 0 : static_cast<DMA>(dia + 731u); }

uint32_t MontaDiaAlternativo(uint16_t dia, uint16_t mes, uint16_t ano) {
    if (mes < 1 || mes > 12 || ano < 1850) return 0;
    const bool bissexto = ano % 4 == 0;
    if (dia > DiasNoMesAlternativo(mes, bissexto)) dia = DiasNoMesAlternativo(mes, bissexto);
    // 675250 is 1850 x 365, so 1 January 1850 is day 1, and (ano - 1849) / 4 counts the leap days
    // from 1852 on. 01/03/2024 gives 63614, which is its DMA 64345 less 731.
    const int64_t valor = 365LL * ano + (ano - 1849) / 4 + kDiasAntesDoMes[mes] + (mes > 2 && bissexto ? 1 : 0) +
                          dia - 675250;
    return valor > 0 ? static_cast<uint32_t>(valor) : 0;
}

uint32_t TextoParaDiaAlternativo(const char* texto) {
    if (!texto) return 0;
    char d[9] = {};
    size_t n = 0;
    for (const char* p = texto; *p && n < 8; ++p) {
        if (*p >= '0' && *p <= '9') d[n++] = *p;
    }
    // The year must have four digits, as this count has no window to complete a shorter one.
    if (n != 8) return 0;
    const auto num = [&](size_t i, size_t k) {
        uint16_t v = 0;
        for (size_t j = i; j < i + k; ++j) v = static_cast<uint16_t>(v * 10 + (d[j] - '0'));
        return v;
    };
    return MontaDiaAlternativo(num(0, 2), num(2, 2), num(4, 4));
}

void DiaAlternativoParaTexto(uint32_t valor, char* buffer) {
    if (!buffer) return;
    unsigned dia = 0, mes = 0, ano = 0;
    if (valor != 0) {
        // Multiplied in 64 bits because four times a large 32-bit value would overflow.
        uint32_t y = static_cast<uint32_t>((static_cast<uint64_t>(valor) * 4) / 1461);
        int64_t r = static_cast<int64_t>(valor) - 365LL * y - (y + 1) / 4;
        // As in DesmontaDMA, 31 December can show up as day 0 of the next year. Day 1461 gives y =
        // 4 and r = 1461 - 1460 - 1 = 0, hence 31/12/1853.
        if (r <= 0) {
            --y;
            mes = 12;
            dia = 31;
        } else {
            // Years are counted from 1850, so the leap years are those with remainder 2, the first
            // being 1852.
            const bool bissexto = y % 4 == 2;
            mes = 1;
            while (mes < 12 && r > DiasNoMesAlternativo(static_cast<int>(mes), bissexto)) {
                r -= DiasNoMesAlternativo(static_cast<int>(mes), bissexto);
                ++mes;
            }
            dia = static_cast<unsigned>(r);
        }
        ano = 1850 + y;
    }
    DoisDigitos(buffer, dia);
    buffer[2] = '/';
    DoisDigitos(buffer + 3, mes);
    buffer[5] = '/';
    DoisDigitos(buffer + 6, ano / 100);
    DoisDigitos(buffer + 8, ano % 100);
    buffer[10] = '\0';
}

uint32_t TextoParaMesAlternativo(const char* texto) {
    if (!texto) return 0;
    char d[7] = {};
    size_t n = 0;
    for (const char* p = texto; *p && n < 6; ++p) {
        if (*p >= '0' && *p <= '9') d[n++] = *p;
    }
    if (n != 6) return 0;
    const uint32_t mes = static_cast<uint32_t>((d[0] - '0') * 10 + (d[1] - '0'));
    const uint32_t ano = static_cast<uint32_t>((d[2] - '0') * 1000 + (d[3] - '0') * 100 + (d[4] - '0') * 10 + (d[5] - '0'));
    if (mes < 1 || mes > 12 || ano < 1850) return 0;
    // 22200 is 1850 x 12, so January 1850 is month 1.
    return ano * 12 + mes - 22200;
}

void MesAlternativoParaTexto(uint32_t valor, char* buffer) {
    if (!buffer) return;
    unsigned mes = 0, ano = 0;
    if (valor != 0) {
        // The 1 taken off makes the month run from 0 to 11, which keeps December in its own year:
        // 12 gives 22211, that is 1850 and month 12.
        const uint32_t total = valor + 22200 - 1;
        ano = total / 12;
        mes = total % 12 + 1;
    }
    DoisDigitos(buffer, mes);
    buffer[2] = '/';
    DoisDigitos(buffer + 3, (ano / 100) % 100);
    DoisDigitos(buffer + 5, ano % 100);
    buffer[7] = '\0';
}

DMA TimestampParaDMA(const char* texto, uint32_t* hora) {
    if (!texto) return 0;
    const size_t len = std::strlen(texto);
    auto dois = [&](size_t i) -> uint16_t {
        uint16_t v = 0;
        for (size_t k = i; k < i + 2 && k < len && texto[k] >= '0' && texto[k] <= '9'; ++k)
            v = static_cast<uint16_t>(v * 10 + (texto[k] - '0'));
        return v;
    };
    // Expects the layout YYYY-MM-DD HH:MM:SS; 14:05:09 becomes 140509. A shorter text leaves the
    // caller's hour untouched, while a long enough one sets it even if the date is then refused.
    if (hora && len > 17) *hora = dois(11) * 10000u + dois(14) * 100u + dois(17);
    const uint16_t dia = dois(8), mes = dois(5), yy = dois(2);
    if (!DataReal(dia, mes, yy)) return 0;
    // The full year is passed on so that a year outside the window gives 0 instead of being folded
    // into it.
    return MontaDMAAnoCompleto(dia, mes, static_cast<uint16_t>(dois(0) * 100 + yy));
}

DMA Time32ParaDMA(int32_t tempo) {
    const time_t t = tempo;
    struct tm local {};
    // The day is that of the process's time zone, so the same instant can give different dates on
    // machines set differently.
    if (!localtime_r(&t, &local)) return 0;
    const int ano = local.tm_year + 1900;
    if (ano < 1927 || ano > 2026) return 0;
    return MontaDMAAnoCompleto(static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_mon + 1),
                               static_cast<uint16_t>(ano));
}

int64_t DMAParaTime(DMA dma) {
    if (!DMAValido(dma)) return 0;
    uint16_t dia, mes, ano;
    DesmontaDMA(dma, &dia, &mes, &ano);
    struct tm local {};
    local.tm_mday = dia;
    local.tm_mon = mes - 1;
    local.tm_year = ano - 1900;
    // Leaves it to mktime to find out whether daylight saving holds at that local midnight.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    // 0 stands for an invalid date or a failed conversion; dates before 1970 normally come out
    // negative.
    return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

int32_t DMAParaTime32(DMA dma) {
    const int64_t t = DMAParaTime(dma);
    return t >= INT32_MIN && t <= INT32_MAX ? static_cast<int32_t>(t) : 0;
}

void FormataMAAno2(uint16_t ma, char* buffer) {
    if (buffer) MAParaTexto(ma, buffer, false);
}

void FormataPtrMAAno2(const uint16_t* ma, char* buffer) {
    if (buffer) MAParaTexto(ma ? *ma : 0, buffer, false);
}

// A null day is written like day 0, as zeros. The buffer needs 11 characters.
void FormataPtrDia1850(const uint32_t* dia, char* buffer) {
    if (buffer) DiaAlternativoParaTexto(dia ? *dia : 0, buffer);
}
