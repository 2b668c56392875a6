/*
 * Converts between the small numeric types, CURRENCY, CZTCurrency and text. Nearly all the numeric
 * functions are thin wrappers that pick one of the platform's Var...From... routines and run it
 * through a shared template, which checks the target pointer and stores the result only on
 * success. A CZTCurrency source goes through the same routines by way of its m_cur. Conversions
 * into CZTCurrency return nothing, so their caller gets no result code. The text functions do not
 * use the platform: they format with std::to_chars, and reals are then adjusted to a fixed style.
 */
#include "foundation/money/Conversoes.h"

#include <charconv>
#include <string>

#include "platform/win/OleAuto.h"

namespace {

// The platform's conversion into a local of its own type, copied out only on
// success, so a failed conversion leaves the caller's target untouched.
template <typename Fonte, typename Alvo, typename Destino>
HRESULT Converte(HRESULT (*funcao)(Fonte, Alvo*), Fonte valor, Destino* destino) {
    // A null target is refused before the platform routine runs, so E_POINTER comes back even for
    // a value that would not have fitted.
    if (!destino) return E_POINTER;
    // Alvo is the type the platform routine writes and Destino the type the caller holds; keeping
    // them apart lets the two differ in name, with the cast below joining them.
    Alvo convertido{};
    const HRESULT hr = funcao(valor, &convertido);
    if (SUCCEEDED(hr)) *destino = static_cast<Destino>(convertido);
    return hr;
}

// Writes an integer in base 10, whatever the locale. The longest 64-bit value takes 20 characters,
// so the 24-byte buffer cannot run out and the error code needs no check. std::to_chars adds no
// terminator, so the string is built from the end pointer.
template <typename T>
std::string Digitos(T valor) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, valor);
    return std::string(buf, res.ptr);
}

// Stores an amount only when the conversion that produced hr succeeded and there is a target;
// otherwise it does nothing, and the failure is not reported any further.
void GuardaCY(HRESULT hr, CURRENCY c, CZTCurrency* destino) {
    if (destino && SUCCEEDED(hr)) destino->m_cur = c;
}

}  // namespace

HRESULT ConverteI2ParaUI1(int16_t valor, BYTE* destino) {
    return Converte(VarUI1FromI2, valor, destino);
}

// The cast keeps the low 16 bits, so 65537 arrives as 1 and succeeds, while 40000 becomes -25536
// and is refused as negative. It is also needed to compile: Converte deduces Fonte from both the
// routine and the value, and the two must agree.
HRESULT ConverteI2ParaUI1(int valor, BYTE* destino) {
    return Converte(VarUI1FromI2, static_cast<SHORT>(valor), destino);
}

HRESULT ConverteI4ParaUI1(int32_t valor, BYTE* destino) {
    return Converte(VarUI1FromI4, valor, destino);
}

HRESULT ConverteR4ParaUI1(float valor, BYTE* destino) {
    return Converte(VarUI1FromR4, valor, destino);
}

HRESULT ConverteR8ParaUI1(double valor, BYTE* destino) {
    return Converte(VarUI1FromR8, valor, destino);
}

// CURRENCY counts ten-thousandths, so a raw 25000 is 2.5 and gives 2, while a raw 2560000 is 256
// and overflows a byte.
HRESULT ConverteCYParaUI1(CURRENCY valor, BYTE* destino) {
    return Converte(VarUI1FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaUI1(const CZTCurrency& valor, BYTE* destino) {
    return Converte(VarUI1FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaI2(BYTE valor, int16_t* destino) {
    return Converte(VarI2FromUI1, valor, destino);
}

HRESULT ConverteI4ParaI2(int32_t valor, int16_t* destino) {
    return Converte(VarI2FromI4, valor, destino);
}

HRESULT ConverteR4ParaI2(float valor, int16_t* destino) {
    return Converte(VarI2FromR4, valor, destino);
}

HRESULT ConverteR8ParaI2(double valor, int16_t* destino) {
    return Converte(VarI2FromR8, valor, destino);
}

HRESULT ConverteCYParaI2(CURRENCY valor, int16_t* destino) {
    return Converte(VarI2FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaI2(const CZTCurrency& valor, int16_t* destino) {
    return Converte(VarI2FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaI4(BYTE valor, int32_t* destino) {
    return Converte(VarI4FromUI1, valor, destino);
}

HRESULT ConverteI2ParaI4(int16_t valor, int32_t* destino) {
    return Converte(VarI4FromI2, valor, destino);
}

HRESULT ConverteI2ParaI4(int valor, int32_t* destino) {
    return Converte(VarI4FromI2, static_cast<SHORT>(valor), destino);
}

HRESULT ConverteR4ParaI4(float valor, int32_t* destino) {
    return Converte(VarI4FromR4, valor, destino);
}

HRESULT ConverteR8ParaI4(double valor, int32_t* destino) {
    return Converte(VarI4FromR8, valor, destino);
}

HRESULT ConverteCYParaI4(CURRENCY valor, int32_t* destino) {
    return Converte(VarI4FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaI4(const CZTCurrency& valor, int32_t* destino) {
    return Converte(VarI4FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaUI4(BYTE valor, uint32_t* destino) {
    return Converte(VarUI4FromUI1, valor, destino);
}

// The target has no sign, so a negative source such as -1 gives DISP_E_OVERFLOW instead of
// wrapping to a large number.
HRESULT ConverteI2ParaUI4(int16_t valor, uint32_t* destino) {
    return Converte(VarUI4FromI2, valor, destino);
}

HRESULT ConverteI2ParaUI4(int valor, uint32_t* destino) {
    return Converte(VarUI4FromI2, static_cast<SHORT>(valor), destino);
}

HRESULT ConverteR4ParaUI4(float valor, uint32_t* destino) {
    return Converte(VarUI4FromR4, valor, destino);
}

HRESULT ConverteR8ParaUI4(double valor, uint32_t* destino) {
    return Converte(VarUI4FromR8, valor, destino);
}

HRESULT ConverteCYParaUI4(CURRENCY valor, uint32_t* destino) {
    return Converte(VarUI4FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaUI4(const CZTCurrency& valor, uint32_t* destino) {
    return Converte(VarUI4FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaR4(BYTE valor, float* destino) {
    return Converte(VarR4FromUI1, valor, destino);
}

HRESULT ConverteI2ParaR4(int16_t valor, float* destino) {
    return Converte(VarR4FromI2, valor, destino);
}

HRESULT ConverteI2ParaR4(int valor, float* destino) {
    return Converte(VarR4FromI2, static_cast<SHORT>(valor), destino);
}

// A float keeps 24 significant bits, so large integers can lose their low digits: 16777217 has no
// exact float.
HRESULT ConverteI4ParaR4(int32_t valor, float* destino) {
    return Converte(VarR4FromI4, valor, destino);
}

// Besides losing precision, this one can overflow: 1e40 is beyond the largest float and leaves the
// target alone.
HRESULT ConverteR8ParaR4(double valor, float* destino) {
    return Converte(VarR4FromR8, valor, destino);
}

HRESULT ConverteCYParaR4(CURRENCY valor, float* destino) {
    return Converte(VarR4FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaR4(const CZTCurrency& valor, float* destino) {
    return Converte(VarR4FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaR8(BYTE valor, double* destino) {
    return Converte(VarR8FromUI1, valor, destino);
}

HRESULT ConverteI2ParaR8(int16_t valor, double* destino) {
    return Converte(VarR8FromI2, valor, destino);
}

HRESULT ConverteI2ParaR8(int valor, double* destino) {
    return Converte(VarR8FromI2, static_cast<SHORT>(valor), destino);
}

// A double holds every 32-bit integer exactly, so nothing is lost here, unlike in the float
// version.
HRESULT ConverteI4ParaR8(int32_t valor, double* destino) {
    return Converte(VarR8FromI4, valor, destino);
}

HRESULT ConverteR4ParaR8(float valor, double* destino) {
    return Converte(VarR8FromR4, valor, destino);
}

HRESULT ConverteCYParaR8(CURRENCY valor, double* destino) {
    return Converte(VarR8FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaR8(const CZTCurrency& valor, double* destino) {
    return Converte(VarR8FromCy, valor.m_cur, destino);
}

HRESULT ConverteUI1ParaCY(BYTE valor, CURRENCY* destino) {
    return Converte(VarCyFromUI1, valor, destino);
}

HRESULT ConverteI2ParaCY(int16_t valor, CURRENCY* destino) {
    return Converte(VarCyFromI2, valor, destino);
}

HRESULT ConverteI2ParaCY(int valor, CURRENCY* destino) {
    return Converte(VarCyFromI2, static_cast<SHORT>(valor), destino);
}

HRESULT ConverteI4ParaCY(int32_t valor, CURRENCY* destino) {
    return Converte(VarCyFromI4, valor, destino);
}

HRESULT ConverteR4ParaCY(float valor, CURRENCY* destino) {
    return Converte(VarCyFromR4, valor, destino);
}

// The value is scaled by 10000 and rounded to a whole count: 1.23456 becomes 12346. A value such
// as 1e20 would need a count beyond 64 bits and gives DISP_E_OVERFLOW.
HRESULT ConverteR8ParaCY(double valor, CURRENCY* destino) {
    return Converte(VarCyFromR8, valor, destino);
}

// Both sides hold the same raw count, so it is copied with no platform call and no rounding; a
// null target is the only way to fail.
HRESULT ConverteZTCurrencyParaCY(const CZTCurrency& valor, CURRENCY* destino) {
    if (!destino) return E_POINTER;
    *destino = valor.m_cur;
    return S_OK;
}

HRESULT ConverteUI1ParaUI2(BYTE valor, uint16_t* destino) {
    return Converte(VarUI2FromUI1, valor, destino);
}

HRESULT ConverteI4ParaUI2(int32_t valor, uint16_t* destino) {
    return Converte(VarUI2FromI4, valor, destino);
}

HRESULT ConverteR4ParaUI2(float valor, uint16_t* destino) {
    return Converte(VarUI2FromR4, valor, destino);
}

HRESULT ConverteR8ParaUI2(double valor, uint16_t* destino) {
    return Converte(VarUI2FromR8, valor, destino);
}

HRESULT ConverteCYParaUI2(CURRENCY valor, uint16_t* destino) {
    return Converte(VarUI2FromCy, valor, destino);
}

HRESULT ConverteZTCurrencyParaUI2(const CZTCurrency& valor, uint16_t* destino) {
    return Converte(VarUI2FromCy, valor.m_cur, destino);
}
void ConverteI2ParaZTCurrency(int16_t valor, CZTCurrency* destino) {
    CURRENCY c;
    GuardaCY(VarCyFromI2(valor, &c), c, destino);
}

void ConverteI2ParaZTCurrency(int valor, CZTCurrency* destino) {
    // The cast selects the int16_t overload; without it the call would resolve to this same
    // function and recurse without end.
    ConverteI2ParaZTCurrency(static_cast<int16_t>(valor), destino);
}

void ConverteR4ParaZTCurrency(float valor, CZTCurrency* destino) {
    CURRENCY c;
    GuardaCY(VarCyFromR4(valor, &c), c, destino);
}

void ConverteR8ParaZTCurrency(double valor, CZTCurrency* destino) {
    CURRENCY c;
    GuardaCY(VarCyFromR8(valor, &c), c, destino);
}

// Copies the raw count as it is, so no amount is out of range; a null target is ignored.
void ConverteCYParaZTCurrency(CURRENCY valor, CZTCurrency* destino) {
    if (destino) destino->m_cur = valor;
}

void ConverteI4ParaTexto(int32_t valor, std::string& texto) { texto = Digitos(valor); }
void ConverteI2ParaTexto(int16_t valor, std::string& texto) { texto = Digitos(valor); }
void ConverteUI2ParaTexto(uint16_t valor, std::string& texto) { texto = Digitos(valor); }
void ConverteUI1ParaTexto(BYTE valor, std::string& texto) { texto = Digitos(unsigned(valor)); }

// 15 significant digits as the C runtime's _gcvt writes them: fixed notation
// for ordinary magnitudes, exponent notation otherwise, no trailing zeros, and a
// whole number ending in '.', which is then completed as "5.00".
void ConverteR8ParaTexto(double valor, std::string& texto) {
    // Fifteen digits with sign, point, leading zeros or exponent stay well under 64 characters, so
    // the result code is not checked.
    char buf[64];
    // This follows printf's %.15g: exponent notation when the decimal exponent is below -4 or at
    // least 15. So 123456789012345 stays in fixed notation and 1e15 comes out as "1e+15".
    const auto res = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
    texto.assign(buf, res.ptr);
    // With no exponent, e is npos and the mantissa is the whole text.
    const size_t e = texto.find('e');
    const std::string mantissa = texto.substr(0, e);
    // Infinity and NaN come out as words that do not end in a digit, so they get neither a point
    // nor zeros.
    const bool numero = !mantissa.empty() && mantissa.back() >= '0' && mantissa.back() <= '9';
    // The point goes at the end of the mantissa, before any exponent: "5" becomes "5." and "1e+20"
    // becomes "1.e+20".
    if (numero && mantissa.find('.') == std::string::npos)
        texto.insert(e == std::string::npos ? texto.size() : e, 1, '.');
    // Only a text that ends in the point is completed, so "5." becomes "5.00" while "1.e+20" stays
    // as it is.
    if (!texto.empty() && texto.back() == '.') texto += "00";
}

// Widening to double is exact, so the 15 digits show the float's stored value, not its shortest
// form: 0.1f gives "0.100000001490116".
void ConverteR4ParaTexto(float valor, std::string& texto) {
    ConverteR8ParaTexto(static_cast<double>(valor), texto);
}
