/*
 * Does fixed-point arithmetic on money held as a signed 64-bit count of 1e-8 units, so 1.5 is
 * 150000000. Doubles, CURRENCY values and text are first brought to that count. Sums and
 * differences work on the counts directly, while products and quotients go through the platform's
 * DECIMAL and back. Setters, assignments and compound operators end in Guarda, which rounds by the
 * object's own decimals and mode; the free operators build fresh values with the default settings
 * instead. A failed conversion, an overflowing sum or a division by zero gives 0 without any
 * error, so a caller cannot tell it from a true zero.
 */
#include "foundation/money/ZTCurrencyEx8.h"

#include <charconv>
#include <string>

#include "foundation/money/Arredondamento.h"
#include "platform/win/OleAuto.h"

namespace {

// Serves both as the last index of the two tables below and as the DECIMAL scale of a count, so
// the three must change together.
constexpr int kCasasMaximas = 8;
// Raw units of the last kept decimal and half of it, by decimals kept.
constexpr int64_t kUnidade[] = {100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
// The last entry is 0 because a unit of 1 has no whole half: at 8 decimals there is nothing left
// to round.
constexpr int64_t kMeio[] = {50000000, 5000000, 500000, 50000, 5000, 500, 50, 5, 0};
constexpr int64_t kPorCy = 10000;   // 1e-8 units in one 1e-4 unit

// Decimals outside 0 to 8 have no unit to round to: the value is kept as it is.
int64_t Arredonda(int64_t v, int32_t casas, int32_t modo) {
    using namespace zt_money_arredonda;
    // Must come before the switch: the setters store any number of decimals, and here it becomes a
    // table index.
    if (casas < 0 || casas > kCasasMaximas) return v;
    switch (modo) {
        case 0: return MeioLongeDoZero(v, kUnidade[casas], kMeio[casas]);
        case 1: return Trunca(v, kUnidade[casas]);
        case 2: return casas < kCasasMaximas ? MeioParaPar(v, kUnidade[casas]) : v;
        default: return v;
    }
}

// The count as a decimal, exactly: count / 10^8.
DECIMAL DecimalDoBruto(int64_t bruto) {
    // DECIMAL keeps sign and magnitude apart, so -2.5 becomes Lo64 250000000, scale 8 and the
    // negative flag. The braces zero the remaining high part.
    DECIMAL d{};
    d.Lo64 = zt_money_arredonda::Magnitude(bruto);
    d.scale = kCasasMaximas;
    d.sign = bruto < 0 ? DECIMAL_NEG : 0;
    return d;
}

// A decimal to the count of 1e-8 units: times 10000, then the platform's
// currency conversion, whose raw count is then that of 1e-8 units.
bool BrutoDoDecimal(const DECIMAL& d, int64_t& bruto) {
    // CURRENCY itself scales by 10000, so the two factors together give 10^8: 1.5 becomes 15000,
    // whose raw count is 150000000. The conversion also rounds away digits beyond the eighth
    // decimal and fails when the result leaves 64 bits.
    DECIMAL dezMil, escalado;
    if (FAILED(VarDecFromI2(static_cast<SHORT>(kPorCy), &dezMil))) return false;
    if (FAILED(VarDecMul(&d, &dezMil, &escalado))) return false;
    CURRENCY c;
    if (FAILED(VarCyFromDec(&escalado, &c))) return false;
    bruto = c.int64;
    return true;
}

int64_t BrutoDoDouble(double valor) {
    DECIMAL d;
    int64_t bruto = 0;
    if (FAILED(VarDecFromR8(valor, &d)) || !BrutoDoDecimal(d, bruto)) return 0;
    return bruto;
}

// A CURRENCY as a count of 1e-8 units; false beyond the 64-bit range.
bool BrutoDoCy(CURRENCY c, int64_t& bruto) {
    // The largest CURRENCY count that fits is 922337203685477, that is 92 233 720 368.5477.
    return !__builtin_mul_overflow(c.int64, kPorCy, &bruto);
}

int64_t Soma(int64_t a, int64_t b) {
    int64_t r;
    // An overflow answers 0; it neither wraps nor stops at the limit.
    return __builtin_add_overflow(a, b, &r) ? 0 : r;
}

int64_t Subtrai(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_sub_overflow(a, b, &r) ? 0 : r;
}

// Products and quotients through the decimal type; 0 when a step fails.
int64_t PeloDecimal(const DECIMAL& a, char operador, const DECIMAL& b) {
    DECIMAL r;
    VarDecFromI2(0, &r);
    // Any operator other than '*' divides. A zero divisor makes VarDecDiv fail, which the check
    // below turns into 0.
    const HRESULT hr = operador == '*' ? VarDecMul(&a, &b, &r) : VarDecDiv(&a, &b, &r);
    int64_t bruto = 0;
    if (FAILED(hr) || !BrutoDoDecimal(r, bruto)) return 0;
    return bruto;
}

DECIMAL DecimalDe(const CZTCurrencyEx8& v) { return DecimalDoBruto(v.GetValor()); }

DECIMAL DecimalDe(CURRENCY c) {
    DECIMAL d;
    VarDecFromCy(c, &d);
    return d;
}

// A double that fails to convert makes the whole operation 0.
bool DecimalDe(double valor, DECIMAL& d) { return SUCCEEDED(VarDecFromR8(valor, &d)); }

// The argument is a raw count, not an amount: 150000000 gives 1.5. The new object has 8 decimals,
// so nothing is rounded.
CZTCurrencyEx8 Novo(int64_t bruto) { return CZTCurrencyEx8(static_cast<LONGLONG>(bruto)); }

// The text's number as "123.45", after the rules of the money text: a '-'
// anywhere makes it negative, the last ',' or '.' separates the decimals,
// everything else that is not a digit is dropped.
std::string TextoNumerico(const char* texto) {
    std::string t = texto ? texto : "";
    // The sign goes first because the decimals are counted as characters after the separator: in
    // "1,5-" a remaining '-' would make two decimals and give 0.15.
    const size_t menos = t.find('-');
    const bool negativo = menos != std::string::npos;
    if (negativo) t.erase(menos, 1);
    const size_t separador = t.find_last_of(",.");
    // A lone separator counts as the decimal one, so "1.234" is 1.234, while "1.234,56" has two
    // decimals and becomes "1234.56".
    const size_t casas = separador == std::string::npos ? 0 : t.size() - separador - 1;
    std::string digitos;
    for (char c : t)
        if (c >= '0' && c <= '9') digitos.push_back(c);
    // More decimals than digits (a separator followed by other characters):
    // leading zeros make room for the point instead of reading out of the text.
    if (digitos.size() < casas) digitos.insert(0, casas - digitos.size(), '0');
    if (casas > 0) digitos.insert(digitos.size() - casas, 1, '.');
    return (negativo ? "-" : "") + digitos;
}

}  // namespace

CZTCurrencyEx8::CZTCurrencyEx8() = default;
CZTCurrencyEx8::CZTCurrencyEx8(double valor) : m_valor(BrutoDoDouble(valor)) {}
CZTCurrencyEx8::CZTCurrencyEx8(LONGLONG bruto) : m_valor(bruto) {}
// Unlike assignment, copying takes over the decimals and mode. They are set before the body
// because Guarda reads them.
CZTCurrencyEx8::CZTCurrencyEx8(const CZTCurrencyEx8& outro)
    : m_casas(outro.m_casas), m_modo(outro.m_modo) {
    Guarda(outro.m_valor);
}
CZTCurrencyEx8::~CZTCurrencyEx8() = default;

// The single gate for rounding on change; storing into m_valor elsewhere would skip the object's
// settings. The leading :: is needed because the member Arredonda hides the free function.
void CZTCurrencyEx8::Guarda(int64_t bruto) { m_valor = ::Arredonda(bruto, m_casas, m_modo); }
void CZTCurrencyEx8::Arredonda() { Guarda(m_valor); }

// Digits dropped here are lost: 1.239 cut to 1.23 stays 1.23 when the decimals go back to 8.
void CZTCurrencyEx8::SetCasasDecimais(int32_t casas) {
    m_casas = casas;
    Arredonda();
}

void CZTCurrencyEx8::SetArredonda(bool arredonda) {
    m_modo = arredonda ? 0 : 1;
    Arredonda();
}

// Both settings change before the one rounding. Two separate setters would round in between with
// the old mode and could lose digits.
void CZTCurrencyEx8::SetCasasDecimaisArredonda(int32_t casas, bool arredonda) {
    m_casas = casas;
    m_modo = arredonda ? 0 : 1;
    Arredonda();
}

// The way to reach mode 2, ties to even; a mode outside 0 to 2 turns rounding off.
void CZTCurrencyEx8::SetCasasDecimaisModo(int32_t casas, int32_t modo) {
    m_casas = casas;
    m_modo = modo;
    Arredonda();
}

// Counts above 2^53, about 90 million in money, may lose their last digits in a double.
double CZTCurrencyEx8::GetDouble() const { return static_cast<double>(m_valor) / 100000000.0; }

CZTCurrencyEx CZTCurrencyEx8::GetCurrencyEx() const {
    // Going from 8 to 4 decimals always fits the range, and ties go to even: 2.50015 is 25001.5
    // units and becomes 25002.
    const DECIMAL d = DecimalDoBruto(m_valor);
    CURRENCY c = cyZero;
    if (FAILED(VarCyFromDec(&d, &c))) c = cyZero;
    return CZTCurrencyEx(c);
}

std::string CZTCurrencyEx8::Formata() const {
    // The fixed locale without user overrides writes the decimal point as '.', the form
    // GetNumberFormatA accepts as input.
    const DECIMAL d = DecimalDoBruto(m_valor);
    BSTR texto;
    if (FAILED(VarBstrFromDec(&d, 1033, LOCALE_NOUSEROVERRIDE, &texto))) return "Erro";
    // Decimals outside 0 to 8 are shown as the nearest of them.
    const int32_t casas = m_casas < 0 ? 0 : (m_casas > kCasasMaximas ? kCasasMaximas : m_casas);
    // Separators are set here, so the text is "1.234,50" whatever the machine's regional settings.
    char decimal[] = ",";
    char milhar[] = ".";
    const NUMBERFMTA formato{static_cast<UINT>(casas), 1, 3, decimal, milhar, 1};
    char saida[100];
    if (GetNumberFormatA(1033, 0, texto.c_str(), &formato, saida, sizeof saida) == 0) return "";
    return saida;
}

// One hundredth of a percent is 0.01, or 1000000 units: 1800 becomes the count of 18.00000000.
CZTCurrencyEx8 CZTCurrencyEx8::Percentual(WORD taxa) const {
    return Percentual(Novo(int64_t(taxa) * 1000000));
}

// The product comes first and must itself fit, so amount times rate has to stay below about 92 233
// 720 368 or the answer is 0. For 250 at 18 it is 4500, then 45.
CZTCurrencyEx8 CZTCurrencyEx8::Percentual(const CZTCurrencyEx8& taxa) const {
    return (*this * taxa) / 100.0;
}

CZTCurrencyEx8 CZTCurrencyEx8::Percentual(CZTCurrencyEx taxa) const {
    CZTCurrencyEx8 t;
    t.SetValor(taxa);
    return Percentual(t);
}

CZTCurrencyEx8& CZTCurrencyEx8::SetValor(LONGLONG bruto) {
    Guarda(bruto);
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::SetValor(double valor) { return SetValor(BrutoDoDouble(valor)); }

CZTCurrencyEx8& CZTCurrencyEx8::SetValor(const CZTCurrencyEx8& outro) {
    Guarda(outro.m_valor);
    return *this;
}

// Money beyond the range of 1e-8 units (above 92 233 720 units) gives 0.
CZTCurrencyEx8& CZTCurrencyEx8::SetValor(const CZTCurrencyEx& valor) {
    int64_t bruto = 0;
    if (!BrutoDoCy(valor.GetCY(), bruto)) bruto = 0;
    Guarda(bruto);
    return *this;
}

// The value passes through a double, which holds about 15 significant digits.
CZTCurrencyEx8& CZTCurrencyEx8::SetValor(const char* texto) {
    const std::string numero = TextoNumerico(texto);
    double valor = 0.0;
    const char* inicio = numero.c_str();
    if (*inicio == '+') ++inicio;
    // Text without digits leaves nothing to parse, and a number too large for a double also fails;
    // both give 0.
    if (std::from_chars(inicio, numero.c_str() + numero.size(), valor).ec != std::errc{}) valor = 0.0;
    return SetValor(valor);
}

// The operand enters with all its decimals and only the sum is rounded. When the operand or the
// sum is out of range the old value is replaced by 0.
CZTCurrencyEx8& CZTCurrencyEx8::operator+=(CURRENCY valor) {
    int64_t bruto;
    Guarda(BrutoDoCy(valor, bruto) ? Soma(m_valor, bruto) : 0);
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator-=(CURRENCY valor) {
    int64_t bruto;
    Guarda(BrutoDoCy(valor, bruto) ? Subtrai(m_valor, bruto) : 0);
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator+=(CZTCurrencyEx8 outro) {
    Guarda(Soma(m_valor, outro.m_valor));
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator-=(CZTCurrencyEx8 outro) {
    Guarda(Subtrai(m_valor, outro.m_valor));
    return *this;
}

// The result is rounded twice, first to 8 decimals on leaving the decimal type, then to the
// object's decimals.
CZTCurrencyEx8& CZTCurrencyEx8::operator*=(CURRENCY valor) {
    Guarda(PeloDecimal(DecimalDe(*this), '*', DecimalDe(valor)));
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator/=(CURRENCY valor) {
    Guarda(PeloDecimal(DecimalDe(*this), '/', DecimalDe(valor)));
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator*=(CZTCurrencyEx8 outro) {
    Guarda(PeloDecimal(DecimalDe(*this), '*', DecimalDe(outro)));
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator/=(CZTCurrencyEx8 outro) {
    Guarda(PeloDecimal(DecimalDe(*this), '/', DecimalDe(outro)));
    return *this;
}

// The double goes in as a decimal without being cut to 8 decimals first: 100 times 1e-9 gives
// 0.0000001, where a factor converted to this type would already be 0.
CZTCurrencyEx8& CZTCurrencyEx8::operator*=(double valor) {
    DECIMAL d;
    Guarda(DecimalDe(valor, d) ? PeloDecimal(DecimalDe(*this), '*', d) : 0);
    return *this;
}

CZTCurrencyEx8& CZTCurrencyEx8::operator/=(double valor) {
    DECIMAL d;
    Guarda(DecimalDe(valor, d) ? PeloDecimal(DecimalDe(*this), '/', d) : 0);
    return *this;
}

CZTCurrencyEx8 operator+(const CURRENCY& a, const CZTCurrencyEx8& b) {
    int64_t x;
    return Novo(BrutoDoCy(a, x) ? Soma(x, b.GetValor()) : 0);
}
CZTCurrencyEx8 operator+(const CZTCurrencyEx8& a, const CURRENCY& b) {
    int64_t y;
    return Novo(BrutoDoCy(b, y) ? Soma(a.GetValor(), y) : 0);
}
// A double added to such a value also lands here, converted implicitly and so rounded to 8
// decimals first.
CZTCurrencyEx8 operator+(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b) {
    return Novo(Soma(a.GetValor(), b.GetValor()));
}
CZTCurrencyEx8 operator-(const CURRENCY& a, const CZTCurrencyEx8& b) {
    int64_t x;
    return Novo(BrutoDoCy(a, x) ? Subtrai(x, b.GetValor()) : 0);
}
CZTCurrencyEx8 operator-(const CZTCurrencyEx8& a, const CURRENCY& b) {
    int64_t y;
    return Novo(BrutoDoCy(b, y) ? Subtrai(a.GetValor(), y) : 0);
}
CZTCurrencyEx8 operator-(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b) {
    return Novo(Subtrai(a.GetValor(), b.GetValor()));
}

CZTCurrencyEx8 operator*(const CURRENCY& a, const CZTCurrencyEx8& b) {
    return Novo(PeloDecimal(DecimalDe(a), '*', DecimalDe(b)));
}
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const CURRENCY& b) {
    return Novo(PeloDecimal(DecimalDe(a), '*', DecimalDe(b)));
}
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b) {
    return Novo(PeloDecimal(DecimalDe(a), '*', DecimalDe(b)));
}
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const double& b) {
    DECIMAL d;
    return Novo(DecimalDe(b, d) ? PeloDecimal(DecimalDe(a), '*', d) : 0);
}
CZTCurrencyEx8 operator*(const double& a, const CZTCurrencyEx8& b) {
    DECIMAL d;
    return Novo(DecimalDe(a, d) ? PeloDecimal(d, '*', DecimalDe(b)) : 0);
}

CZTCurrencyEx8 operator/(const CURRENCY& a, const CZTCurrencyEx8& b) {
    return Novo(PeloDecimal(DecimalDe(a), '/', DecimalDe(b)));
}
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const CURRENCY& b) {
    return Novo(PeloDecimal(DecimalDe(a), '/', DecimalDe(b)));
}
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b) {
    return Novo(PeloDecimal(DecimalDe(a), '/', DecimalDe(b)));
}
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const double& b) {
    DECIMAL d;
    return Novo(DecimalDe(b, d) ? PeloDecimal(DecimalDe(a), '/', d) : 0);
}
// Only the double can fail to convert; a zero divisor is caught later, in PeloDecimal.
CZTCurrencyEx8 operator/(const double& a, const CZTCurrencyEx8& b) {
    DECIMAL d;
    return Novo(DecimalDe(a, d) ? PeloDecimal(d, '/', DecimalDe(b)) : 0);
}
