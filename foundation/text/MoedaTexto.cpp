/*
 * Turns typed money texts into 64-bit counts of ten-thousandths and such counts back into texts.
 * Reading goes through LeValor whatever the target type; the narrower types then take its result
 * through the CY conversions, which do the rounding and range checks. Writing splits the absolute
 * value by 10000: EscreveInteiro prints the sign and the integer part, and its callers add the
 * decimals they want. No step asks the C locale for a separator, and no state is kept between
 * calls.
 */
#include "foundation/text/MoedaTexto.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "foundation/money/Conversoes.h"
#include "foundation/money/ZTCurrency.h"

namespace {

constexpr size_t kMaximoLido = 25;

// Gathers the digits, then pads or cuts them to four decimals so that they read as one integer.
// "12.5" has one decimal, so "125" gets three zeros and gives 125000; "12,3456789" has seven, so
// three digits are cut and 123456 remains, without rounding. Null gives 0.
int64_t LeValor(const char* texto) {
    if (!texto) return 0;
    bool negativo = false;
    std::string t;
    for (const char* p = texto; *p; ++p) {
        if (*p == '-')
            negativo = true;
        else
            t += *p;
    }
    // The minus signs are already out, so they do not count towards the limit.
    if (t.size() > kMaximoLido) t.resize(kMaximoLido);

    size_t separador = t.rfind(',');
    if (separador == std::string::npos) separador = t.find('.');
    const size_t casas = separador == std::string::npos ? 0 : t.size() - separador - 1;

    std::string digitos;
    for (char c : t)
        if (c >= '0' && c <= '9') digitos += c;
    // casas counts characters after the separator while digitos holds digits alone, so there may
    // be fewer digits than the cut asks for; the size check keeps the unsigned subtraction from
    // wrapping.
    if (casas < 4)
        digitos.append(4 - casas, '0');
    else
        digitos.resize(digitos.size() > casas - 4 ? digitos.size() - (casas - 4) : 0);

    // Twenty-five digits do not fit 64 bits: such a text stands for the
    // largest amount rather than a wrapped one.
    uint64_t absoluto = 0;
    const auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), absoluto);
    (void)fim;
    const uint64_t limite = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // from_chars leaves absoluto at 0 when the digits overflow, so the error code has to be tested
    // as well as the value. Capping at the int64_t maximum also keeps the negation below from
    // overflowing.
    if (erro == std::errc::result_out_of_range || absoluto > limite) absoluto = limite;
    const int64_t v = static_cast<int64_t>(absoluto);
    return negativo ? -v : v;
}

CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// Negating in unsigned arithmetic gives INT64_MIN its true magnitude, 9223372036854775808, which
// int64_t cannot hold.
uint64_t Absoluto(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Writes the sign and the integer digits of `valor` (grouped by 3 with '.'
// when asked) at `p`: where they end.
char* EscreveInteiro(char* p, CURRENCY valor, bool agrupa) {
    char inteiro[24];
    const auto n =
        static_cast<size_t>(std::to_chars(inteiro, inteiro + sizeof inteiro, Absoluto(valor.int64) / 10000).ptr - inteiro);
    // The sign comes from the whole value, not from the integer part: -5000 has integer part 0 and
    // must still print as "-0,50".
    if (valor.int64 < 0) *p++ = '-';
    for (size_t i = 0; i < n; ++i) {
        // A point goes in where the digits still to come are a multiple of three: for 1234567 that
        // is before the 2 and before the 5.
        if (agrupa && i > 0 && (n - i) % 3 == 0) *p++ = '.';
        *p++ = inteiro[i];
    }
    return p;
}

std::string Agrupa(const std::string& inteiro) {
    std::string r;
    const size_t n = inteiro.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += '.';
        r += inteiro[i];
    }
    return r;
}

// The value with a decimal comma: the integer digits (grouped by 3 with '.'
// when asked), then the four decimals less their zeros at the right, at
// least two; printed into one buffer (reports call it for many values of
// every line).
std::string TextoComVirgula(CURRENCY valor, bool agrupa) {
    // For 12345678910 the integer part is 1234567 and the remainder 8910; one zero is dropped at
    // the right, giving "1234567,891".
    const uint64_t a = Absoluto(valor.int64);
    char texto[48];
    char* p = EscreveInteiro(texto, valor, agrupa);
    *p++ = ',';
    const auto f = static_cast<unsigned>(a % 10000);
    const char decimais[4] = {static_cast<char>('0' + f / 1000), static_cast<char>('0' + f / 100 % 10),
                              static_cast<char>('0' + f / 10 % 10), static_cast<char>('0' + f % 10)};
    int casas = 4;
    while (casas > 2 && decimais[casas - 1] == '0') --casas;
    for (int k = 0; k < casas; ++k) *p++ = decimais[k];
    return std::string(texto, p);
}

}  // namespace

void ConverteTextoParaCY(const char* texto, CURRENCY* valor) {
    if (valor) valor->int64 = LeValor(texto);
}

CURRENCY ConverteTextoParaCY(const std::string& texto) { return Cy(LeValor(texto.c_str())); }

void ConverteTextoParaCurrency(const char* texto, CZTCurrency* valor) {
    if (!valor) return;
    valor->m_cur.int64 = LeValor(texto);
    // LeValor gives a number for any text, 0 when there are no digits, so an earlier null or
    // invalid status must not survive.
    valor->SetStatus(COleCurrency::valid);
}

// These seven read the text as money first, so even the float and double results carry at most
// four decimals.
HRESULT ConverteTextoParaUI1(const char* texto, BYTE* valor) { return ConverteCYParaUI1(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaI2(const char* texto, int16_t* valor) { return ConverteCYParaI2(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaUI2(const char* texto, uint16_t* valor) { return ConverteCYParaUI2(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaI4(const char* texto, int32_t* valor) { return ConverteCYParaI4(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaUI4(const char* texto, uint32_t* valor) { return ConverteCYParaUI4(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaR4(const char* texto, float* valor) { return ConverteCYParaR4(Cy(LeValor(texto)), valor); }
HRESULT ConverteTextoParaR8(const char* texto, double* valor) { return ConverteCYParaR8(Cy(LeValor(texto)), valor); }

// The result code is dropped on purpose: an overflow leaves the output untouched, so the initial 0
// becomes the answer.
int32_t ConverteTextoParaI4(const std::string& texto) {
    int32_t valor = 0;
    ConverteTextoParaI4(texto.c_str(), &valor);
    return valor;
}

// No sign is written. An integer part of 0 still prints one digit, so -5000 becomes "05000"; the
// longest result is 19 digits and the terminator.
void ConverteCYParaDigitos(CURRENCY valor, char* buffer) {
    if (!buffer) return;
    const uint64_t a = Absoluto(valor.int64);
    char* fim = std::to_chars(buffer, buffer + 40, a / 10000).ptr;
    const unsigned fracao = static_cast<unsigned>(a % 10000);
    for (int i = 3; i >= 0; --i) {
        const unsigned divisor = i == 3 ? 1000 : i == 2 ? 100 : i == 1 ? 10 : 1;
        *fim++ = static_cast<char>('0' + fracao / divisor % 10);
    }
    *fim = '\0';
}

std::string ConverteCYParaTexto(CURRENCY valor) { return TextoComVirgula(valor, false); }

std::string FormataCYMilhar(CURRENCY valor) { return TextoComVirgula(valor, true); }

// Printed into one buffer (reports call it for every value of every line):
// the integer part grouped by 3 with '.', then ',' and the first `casas` of
// the 4 decimals and zeros after them.
std::string FormataCYCasas(CURRENCY valor, int32_t casas) {
    if (casas < 0) casas = 0;
    // decimais below has eight entries, and this bound keeps the loop inside them.
    if (casas > 8) casas = 8;
    const uint64_t a = Absoluto(valor.int64);
    char texto[48];
    char* p = EscreveInteiro(texto, valor, true);
    if (casas > 0) {
        const auto f = static_cast<unsigned>(a % 10000);
        const char decimais[8] = {static_cast<char>('0' + f / 1000), static_cast<char>('0' + f / 100 % 10),
                                  static_cast<char>('0' + f / 10 % 10), static_cast<char>('0' + f % 10),
                                  '0', '0', '0', '0'};
        *p++ = ',';
        for (int32_t k = 0; k < casas; ++k) *p++ = decimais[k];
    }
    return std::string(texto, p);
}

void FormataCYCasasBuffer(CURRENCY valor, int32_t casas, char* buffer, size_t tamanho) {
    if (!buffer || tamanho == 0) return;
    const std::string t = FormataCYCasas(valor, casas);
    // One byte is kept for the terminator, so a text that does not fit loses its end: "1.234,56"
    // in 6 bytes becomes "1.234".
    const size_t n = std::min(t.size(), tamanho - 1);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
}

std::string FormataCurrencyTexto(const CZTCurrency& valor) { return ConverteCYParaTexto(valor.m_cur); }

std::string FormataTextoMilhar(const std::string& numero) {
    std::string t = numero;
    std::string sinal;
    if (!t.empty() && t.front() == '-') {
        sinal = "-";
        t.erase(0, 1);
    }
    // Without a point, substr(0, npos) takes the whole text and no comma is added.
    const size_t ponto = t.find('.');
    std::string inteiro = t.substr(0, ponto);
    std::string resto = ponto == std::string::npos ? std::string() : "," + t.substr(ponto + 1);
    return sinal + Agrupa(inteiro) + resto;
}

HRESULT CYParaInteiroCasas(CURRENCY valor, int32_t* inteiro, int32_t casas) {
    // ConverteCYParaI4 divides by 10000 and rounds, so the value is scaled up first. With 123456
    // (12,3456) and two decimals, 12345600 stands for 1234,56 and gives 1235. An overflow in the
    // scaling returns before the output is touched.
    const int64_t fator = casas == 4 ? 10000 : 100;
    int64_t escalado = 0;
    if (__builtin_mul_overflow(valor.int64, fator, &escalado)) return DISP_E_OVERFLOW;
    return ConverteCYParaI4(Cy(escalado), inteiro);
}

void InteiroCasasParaCY(int32_t inteiro, CURRENCY* valor, int32_t casas) {
    if (!valor) return;
    // The widening comes before the product, since a large 32-bit count times 100 would not fit 32
    // bits.
    valor->int64 = casas == 4 ? inteiro : static_cast<int64_t>(inteiro) * 100;
}
