/*
 * Keeps money as a raw count of 1/10000 together with a number of decimals and a rounding mode,
 * and supplies arithmetic and comparison for plain CURRENCY values. The free operators know
 * nothing of those settings: they work at 4 decimals and answer 0 when a step fails. The class
 * computes through them and then stores by SetValor and Guarda, where its own decimals and mode
 * are applied. Doubles take two routes: they are first turned into 4-decimal money for sums and
 * comparisons, but enter products and quotients as decimals with their finer digits.
 */
#include "foundation/money/ZTCurrencyEx.h"

#include "foundation/money/Arredondamento.h"
#include "foundation/money/OleCurrency.h"
#include "platform/win/OleAuto.h"

// Constant-initialised, so code that runs before main already sees 0.
const CURRENCY cyZero = {};

namespace {

// Raw units of the last kept decimal and half of it, by decimals kept.
constexpr int64_t kUnidade[] = {10000, 1000, 100, 10, 1};
// Both tables are indexed by the decimals kept: with 2, the last kept digit is worth 100 raw units
// (0.01) and half of it is 50. With 4 nothing is dropped, hence the half of 0.
constexpr int64_t kMeio[] = {5000, 500, 50, 5, 0};

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// Works on raw units and has no state, so the class can apply it again whenever a setting changes.
// Modes 1 and 2 act only at 0 or 2 decimals, and a mode other than 0, 1 or 2 gives the value back
// as it came.
int64_t Arredonda(int64_t v, int16_t casas, int32_t modo) {
    using namespace zt_money_arredonda;
    if (casas < 0 || casas > 4) return v;   // the setters keep 0, 2 or 4
    const bool cortaCasas = casas == 0 || casas == 2;
    switch (modo) {
        case 0: return MeioLongeDoZero(v, kUnidade[casas], kMeio[casas]);
        case 1: return cortaCasas ? Trunca(v, kUnidade[casas]) : v;
        case 2: return cortaCasas ? MeioParaPar(v, kUnidade[casas]) : v;
        default: return v;
    }
}

// A double added, subtracted or compared counts as money of 4 decimals.
CURRENCY Com4Casas(double d) { return CZTCurrencyEx(d).GetCY(); }

// One operand of a product or quotient through the decimal type.
struct Operando {
    // Tells which of the two fields below holds the operand: d when true, cy when false. The De
    // overloads fill the other one with zero.
    bool real;
    CURRENCY cy;
    double d;
};
Operando De(CURRENCY c) { return {false, c, 0.0}; }
Operando De(double d) { return {true, cyZero, d}; }

HRESULT ParaDecimal(const Operando& o, DECIMAL* out) {
    // A double is not brought to 4 decimals first. 10000.0000 x 0.00004 therefore gives 0.4000,
    // where 0.00004 turned into money would already be 0.
    return o.real ? VarDecFromR8(o.d, out) : VarDecFromCy(o.cy, out);
}

// The first step that fails leaves the answer at 0; division by zero is one.
CURRENCY PeloDecimal(const Operando& a, char operador, const Operando& b) {
    CURRENCY resultado = cyZero;
    DECIMAL da, db, dr;
    VarDecFromI2(0, &da);
    VarDecFromI2(0, &db);
    VarDecFromI2(0, &dr);
    if (FAILED(ParaDecimal(a, &da)) || FAILED(ParaDecimal(b, &db))) return resultado;
    // Anything but '*' divides, so callers must pass only '*' or '/'.
    const HRESULT hr = operador == '*' ? VarDecMul(&da, &db, &dr) : VarDecDiv(&da, &db, &dr);
    if (FAILED(hr)) return resultado;
    CURRENCY c;
    // The decimal result is brought to 4 decimals only here, at the end: 1 / 3 becomes 0.3333.
    if (FAILED(VarCyFromDec(&dr, &c))) return resultado;
    return c;
}

}  // namespace

CZTCurrencyEx::CZTCurrencyEx() = default;

// Stores the converted amount directly, without Guarda. Com4Casas depends on this to get the plain
// 4-decimal value of a double.
CZTCurrencyEx::CZTCurrencyEx(double valor) {
    CURRENCY c = cyZero;
    VarCyFromR8(valor, &c);   // out of range: stays 0
    m_valor = c.int64;
}

CZTCurrencyEx::CZTCurrencyEx(CURRENCY valor) : m_valor(valor.int64) {}

// The settings are copied before the body runs, because Guarda rounds by this object's own m_casas
// and m_modo.
CZTCurrencyEx::CZTCurrencyEx(const CZTCurrencyEx& outro)
    : m_casas(outro.m_casas), m_modo(outro.m_modo) {
    Guarda(outro.m_valor);
}

// Only the amount comes from outro; its decimals and mode are ignored. Mind the type of the second
// argument: true means mode 0 here, while the int 1 selects the next constructor and means mode 1.
CZTCurrencyEx::CZTCurrencyEx(bool duasCasas, bool arredonda, const CZTCurrencyEx& outro)
    : m_casas(duasCasas ? 2 : 4), m_modo(arredonda ? 0 : 1) {
    Guarda(outro.m_valor);
}

CZTCurrencyEx::CZTCurrencyEx(bool duasCasas, int modo, const CZTCurrencyEx& outro)
    : m_casas(duasCasas ? 2 : 4), m_modo(modo) {
    Guarda(outro.m_valor);
}

CZTCurrencyEx::~CZTCurrencyEx() = default;

// The :: is needed, since the member Arredonda() hides the free function of that name. Apart from
// the constructors from double and CURRENCY, amounts are stored through here.
void CZTCurrencyEx::Guarda(int64_t valor) { m_valor = ::Arredonda(valor, m_casas, m_modo); }

// A request for 1 decimal is kept as 2, and whatever is not 0, 1 or 2 becomes 4. Going back to 4
// does not bring back digits dropped earlier.
void CZTCurrencyEx::SetCasasDecimais(int16_t casas) {
    if (casas == 0 || casas == 1 || casas == 2) {
        m_casas = casas == 0 ? 0 : 2;
        Arredonda();
        return;
    }
    m_casas = 4;
}

void CZTCurrencyEx::SetArredondamento(int32_t modo) {
    m_modo = modo;
    Arredonda();
}

void CZTCurrencyEx::SetArredonda(bool arredonda) { SetArredondamento(arredonda ? 0 : 1); }

// Both settings change before the single rounding. Calling the two setters in turn would round
// once under the old mode and could drop digits the new mode needs.
void CZTCurrencyEx::SetCasasDecimaisArredonda(bool duasCasas, bool arredonda) {
    m_casas = duasCasas ? 2 : 4;
    m_modo = arredonda ? 0 : 1;
    Arredonda();
}

void CZTCurrencyEx::Arredonda() { Guarda(m_valor); }

CURRENCY CZTCurrencyEx::GetCY() const { return Cy(m_valor); }

double CZTCurrencyEx::GetDouble() const {
    double d = 0.0;
    VarR8FromCy(GetCY(), &d);
    return d;
}

// Hundredths cut toward zero to 32 bits, of which the low 16 are kept: 700.00
// gives 4464. A quotient beyond 32 bits gives the processor's "integer
// indefinite" 0x80000000, so 0 after the cut, rather than undefined behaviour.
WORD CZTCurrencyEx::GetCentesimosUI2() const {
    const double centesimos = static_cast<double>(m_valor) / 100.0;
    int32_t inteiro = INT32_MIN;
    // The limits lie one beyond the int32_t range because the cast drops the fraction:
    // -2147483648.5 still becomes INT32_MIN. The comparison also has to come before the cast,
    // which is undefined outside the range.
    if (centesimos > -2147483649.0 && centesimos < 2147483648.0)
        inteiro = static_cast<int32_t>(centesimos);
    return static_cast<WORD>(static_cast<uint32_t>(inteiro) & 0xFFFFu);
}

std::string CZTCurrencyEx::Formata() const {
    BSTR texto;
    // The fixed locale without user overrides keeps regional settings out of this text, which
    // GetNumberFormatA must receive with a '.' as its decimal point.
    if (FAILED(VarBstrFromCy(GetCY(), 1033, LOCALE_NOUSEROVERRIDE, &texto))) return "Erro";
    char decimal[] = ",";
    char milhar[] = ".";
    // Decimals from m_casas, a zero before the separator, groups of 3 and a leading minus: -1234.5
    // with 2 decimals gives "-1.234,50". The separators are arrays because the structure takes
    // non-const pointers.
    const NUMBERFMTA formato{static_cast<UINT>(m_casas), 1, 3, decimal, milhar, 1};
    char saida[100];
    if (GetNumberFormatA(1033, 0, texto.c_str(), &formato, saida, sizeof saida) == 0) return "";
    return saida;
}

// The rate is used as raw currency units, so it counts hundredths of a percent: 1800 is 0.1800,
// and 200.00 gives 36.00.
CURRENCY CZTCurrencyEx::Percentual(WORD taxa) const {
    CURRENCY r = cyZero;
    VarCyMul(GetCY(), Cy(taxa), &r);
    return r;
}

// Here the rate is in percent: 200.00 x 18.0000 = 3600.00, then / 100 = 36.00. The product must
// itself fit in a CURRENCY, otherwise the answer is 0.
CURRENCY CZTCurrencyEx::Percentual(CURRENCY taxa) const { return (GetCY() * taxa) / 100.0; }

CURRENCY CZTCurrencyEx::Percentual(const CZTCurrencyEx& taxa) const {
    return Percentual(taxa.GetCY());
}

CZTCurrencyEx& CZTCurrencyEx::SetValor(double valor) { return SetValor(Com4Casas(valor)); }

CZTCurrencyEx& CZTCurrencyEx::SetValor(CURRENCY valor) {
    Guarda(valor.int64);
    return *this;
}

// Unlike the copy constructor, this keeps the decimals and mode of the target.
CZTCurrencyEx& CZTCurrencyEx::SetValor(const CZTCurrencyEx& outro) {
    Guarda(outro.m_valor);
    return *this;
}

// Only the amount is read, not the status, so a COleCurrency sum that went out of range arrives as
// 0.
CZTCurrencyEx& CZTCurrencyEx::SetValor(const COleCurrency& valor) { return SetValor(valor.m_cur); }

// In these compound operators the free operator works at 4 decimals and SetValor then rounds to
// this object's settings, so a chain of them rounds at every step.
CZTCurrencyEx& CZTCurrencyEx::operator+=(CURRENCY valor) { return SetValor(GetCY() + valor); }
CZTCurrencyEx& CZTCurrencyEx::operator-=(CURRENCY valor) { return SetValor(GetCY() - valor); }
CZTCurrencyEx& CZTCurrencyEx::operator+=(double valor) { return SetValor(GetCY() + valor); }
CZTCurrencyEx& CZTCurrencyEx::operator-=(double valor) { return SetValor(GetCY() - valor); }
CZTCurrencyEx& CZTCurrencyEx::operator*=(CURRENCY valor) { return SetValor(GetCY() * valor); }
CZTCurrencyEx& CZTCurrencyEx::operator/=(CURRENCY valor) { return SetValor(GetCY() / valor); }
CZTCurrencyEx& CZTCurrencyEx::operator*=(double valor) { return SetValor(GetCY() * valor); }
// A zero divisor stores 0; the previous amount is not kept.
CZTCurrencyEx& CZTCurrencyEx::operator/=(double valor) { return SetValor(GetCY() / valor); }

// Sums, differences and currency products that leave the 64-bit range give 0,
// like every failed step of the decimal operations.
CURRENCY operator+(CURRENCY a, CURRENCY b) {
    CURRENCY r = cyZero;
    VarCyAdd(a, b, &r);
    return r;
}
CURRENCY operator+(CURRENCY a, double b) { return a + Com4Casas(b); }
CURRENCY operator+(double a, CURRENCY b) { return Com4Casas(a) + b; }
CURRENCY operator+(CURRENCY a) { return a; }

CURRENCY operator-(CURRENCY a, CURRENCY b) {
    CURRENCY r = cyZero;
    VarCySub(a, b, &r);
    return r;
}
CURRENCY operator-(CURRENCY a, double b) { return a - Com4Casas(b); }
CURRENCY operator-(double a, CURRENCY b) { return Com4Casas(a) - b; }
// Two's complement, as the processor negates: the most negative count stays.
CURRENCY operator-(CURRENCY a) { return Cy(static_cast<int64_t>(uint64_t(0) - static_cast<uint64_t>(a.int64))); }

CURRENCY operator*(CURRENCY a, CURRENCY b) {
    CURRENCY r = cyZero;
    VarCyMul(a, b, &r);
    return r;
}
CURRENCY operator*(CURRENCY a, double b) { return PeloDecimal(De(a), '*', De(b)); }
CURRENCY operator*(double a, CURRENCY b) { return PeloDecimal(De(a), '*', De(b)); }
// OLE Automation has no division for currency, so even two currency operands go through the
// decimal type.
CURRENCY operator/(CURRENCY a, CURRENCY b) { return PeloDecimal(De(a), '/', De(b)); }
CURRENCY operator/(CURRENCY a, double b) { return PeloDecimal(De(a), '/', De(b)); }
CURRENCY operator/(double a, CURRENCY b) { return PeloDecimal(De(a), '/', De(b)); }

// Both sides count 1/10000, so comparing the raw integers is exact.
bool operator==(CURRENCY a, CURRENCY b) { return a.int64 == b.int64; }
bool operator!=(CURRENCY a, CURRENCY b) { return a.int64 != b.int64; }
bool operator<(CURRENCY a, CURRENCY b) { return a.int64 < b.int64; }
bool operator>(CURRENCY a, CURRENCY b) { return a.int64 > b.int64; }
bool operator<=(CURRENCY a, CURRENCY b) { return a.int64 <= b.int64; }
bool operator>=(CURRENCY a, CURRENCY b) { return a.int64 >= b.int64; }
// The double is rounded to money first, so 0.1 + 0.2 equals 0.3000 despite its binary error. One
// outside the currency range compares as 0.
bool operator==(CURRENCY a, double b) { return a == Com4Casas(b); }
bool operator!=(CURRENCY a, double b) { return a != Com4Casas(b); }
bool operator<(CURRENCY a, double b) { return a < Com4Casas(b); }
bool operator>(CURRENCY a, double b) { return a > Com4Casas(b); }
bool operator<=(CURRENCY a, double b) { return a <= Com4Casas(b); }
bool operator>=(CURRENCY a, double b) { return a >= Com4Casas(b); }
bool operator==(double a, CURRENCY b) { return Com4Casas(a) == b; }
bool operator!=(double a, CURRENCY b) { return Com4Casas(a) != b; }
bool operator<(double a, CURRENCY b) { return Com4Casas(a) < b; }
bool operator>(double a, CURRENCY b) { return Com4Casas(a) > b; }
bool operator<=(double a, CURRENCY b) { return Com4Casas(a) <= b; }
bool operator>=(double a, CURRENCY b) { return Com4Casas(a) >= b; }

// These change a plain CURRENCY, which has no settings, so the result stays at 4 decimals. A
// failed step, such as division by zero, sets the target to 0.
CURRENCY& operator+=(CURRENCY& alvo, CURRENCY b) { return alvo = alvo + b; }
CURRENCY& operator-=(CURRENCY& alvo, CURRENCY b) { return alvo = alvo - b; }
CURRENCY& operator*=(CURRENCY& alvo, CURRENCY b) { return alvo = alvo * b; }
CURRENCY& operator+=(CURRENCY& alvo, double b) { return alvo = alvo + b; }
CURRENCY& operator-=(CURRENCY& alvo, double b) { return alvo = alvo - b; }
CURRENCY& operator*=(CURRENCY& alvo, double b) { return alvo = alvo * b; }
CURRENCY& operator/=(CURRENCY& alvo, CURRENCY b) { return alvo = alvo / b; }
CURRENCY& operator/=(CURRENCY& alvo, double b) { return alvo = alvo / b; }

void Calcula(CZTCurrencyEx a, char operador, const CZTCurrencyEx& b, CZTCurrencyEx* resultado) {
    if (!resultado) return;
    // Both amounts are read before anything is written, so resultado may point to the same object
    // as b.
    const CURRENCY x = a.GetCY();
    const CURRENCY y = b.GetCY();
    switch (operador) {
        case '*': *resultado = x * y; break;
        case '+': *resultado = x + y; break;
        case '-': *resultado = x - y; break;
        case '/': *resultado = x / y; break;
        default: break;
    }
}

// The integer counts whole units: 3 becomes 3.0000, raw 30000. Any int32_t fits in the currency
// range, and the null check is left to the overload above.
void Calcula(CZTCurrencyEx a, char operador, int32_t b, CZTCurrencyEx* resultado) {
    CURRENCY y = cyZero;
    VarCyFromI4(b, &y);
    Calcula(a, operador, CZTCurrencyEx(y), resultado);
}
