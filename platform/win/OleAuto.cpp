/*
 * Converts between currency, decimal, integer and real values, multiplies and divides them, and
 * writes them as text, with no state kept between calls. Decimals are unpacked and checked by
 * Carrega, worked on as a 128-bit magnitude with scale and sign, and packed again by Guarda;
 * currency is handled as its raw 64-bit count. The HRESULT functions test the output pointer first
 * and leave the output untouched when they fail. Their numeric rounding sends ties to even,
 * whereas GetNumberFormatA works on digit strings and rounds halves away from zero.
 */
#include "platform/win/OleAuto.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/win/System.h"

// All arithmetic is exact integer arithmetic on 128-bit words; doubles enter
// only where the platform itself computes in double (VarCyFromR8, the real
// targets), so results match it bit for bit.

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

// Currency is a count of ten-thousandths: 1.5 is held as 15000.
constexpr int64_t kCyUnidade = 10000;
constexpr int kEscalaMaxima = 28;
constexpr u128 kLimite96 = u128(1) << 96;   // mantissas stay below this

// Exact up to n = 38, the last power of ten below 2^128; the calls here stay at 28 or less.
constexpr u128 Pot10(int n) {
    u128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// The decimal while we work on it: magnitude below 2^96, scale 0 to 28.
struct Decimal {
    u128 m = 0;
    int escala = 0;
    bool negativo = false;
};

// False for a null pointer or a scale above 28, with out left unchanged; callers answer
// E_INVALIDARG. Only the DECIMAL_NEG bit of the sign byte is looked at.
bool Carrega(const DECIMAL* d, Decimal& out) {
    if (!d || d->scale > kEscalaMaxima) return false;
    out.m = (u128(d->Hi32) << 64) | d->Lo64;
    out.escala = d->scale;
    out.negativo = (d->sign & DECIMAL_NEG) != 0;
    return true;
}

// Zero is stored without a sign, so no negative zero gets out. The callers have copied their
// operands by now, so out may be the same object as one of them.
void Guarda(const Decimal& d, DECIMAL* out) {
    out->wReserved = 0;
    out->scale = static_cast<uint8_t>(d.escala);
    out->sign = (d.negativo && d.m != 0) ? DECIMAL_NEG : 0;
    out->Hi32 = static_cast<uint32_t>(d.m >> 64);
    out->Lo64 = static_cast<uint64_t>(d.m);
}

// The subtraction is done unsigned because -v would overflow for INT64_MIN; 0 - 2^63 wraps to
// 2^63, the right magnitude.
uint64_t Magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// A magnitude and a sign back to a signed 64-bit count, when it fits.
bool ParaInt64(u128 mag, bool negativo, int64_t& out) {
    constexpr u128 kMax = u128(INT64_MAX);
    if (negativo) {
        if (mag > kMax + 1) return false;
        // The negative side reaches one further than the positive: 2^63 has no positive int64_t to
        // negate, so INT64_MIN is written directly.
        out = mag == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(mag);
    } else {
        if (mag > kMax) return false;
        out = static_cast<int64_t>(mag);
    }
    return true;
}

// mag / divisor to the nearest, ties to even.
u128 DivideParaPar(u128 mag, u128 divisor) {
    // For 25 / 10, q is 2 and the doubled remainder 10 equals the divisor; q is even and stays 2.
    // For 35 / 10, q is 3, odd, and becomes 4.
    u128 q = mag / divisor;
    const u128 r = mag % divisor;
    const u128 dobro = r * 2;   // r < divisor <= 10^28, no overflow
    if (dobro > divisor || (dobro == divisor && (q & 1))) ++q;
    return q;
}

// A double to the nearest whole number, ties to even; false for NaN.
bool ArredondaParaPar(double x, double& out) {
    if (std::isnan(x)) return false;
    // Infinity minus infinity below would give NaN, so an infinity is passed on as it is and the
    // caller's range check has to refuse it.
    if (std::isinf(x)) {
        out = x;
        return true;
    }
    double t = std::trunc(x);
    const double f = std::fabs(x - t);   // exact for binary doubles
    // 2.5 truncates to 2, which is even, and stays; -3.5 truncates to -3, which is odd, and moves
    // away from zero to -4.
    if (f > 0.5 || (f == 0.5 && std::fmod(t, 2.0) != 0.0)) t += x < 0 ? -1.0 : 1.0;
    out = t;
    return true;
}

// A real to an integer type in [minimo, maximo], after rounding to even.
template <typename T>
HRESULT RealParaInteiro(double x, double minimo, double maximo, T* out) {
    if (!out) return E_POINTER;
    double r;
    // The range is tested on the rounded value: for a byte 255.4 gives 255, but 255.5 rounds to
    // 256 and overflows, while -0.5 rounds to zero and is accepted. Testing before the cast
    // matters, since casting an out-of-range double is undefined.
    if (!ArredondaParaPar(x, r) || r < minimo || r > maximo) return DISP_E_OVERFLOW;
    *out = static_cast<T>(r);
    return S_OK;
}

// A whole number to an integer type in [minimo, maximo].
template <typename T>
HRESULT InteiroParaInteiro(int64_t v, int64_t minimo, int64_t maximo, T* out) {
    if (!out) return E_POINTER;
    if (v < minimo || v > maximo) return DISP_E_OVERFLOW;
    *out = static_cast<T>(v);
    return S_OK;
}

// Currency to a whole number: raw / 10000, ties to even.
int64_t CyParaInteiro(CY cy) {
    const bool negativo = cy.int64 < 0;
    // Raw 25000 (2.5) gives 2 and raw 35000 (3.5) gives 4.
    const u128 q = DivideParaPar(Magnitude(cy.int64), kCyUnidade);
    const i128 s = negativo ? -i128(q) : i128(q);
    return static_cast<int64_t>(s);   // |raw / 10000| is far inside 64 bits
}

HRESULT DecimalDeInteiro(int64_t v, DECIMAL* out) {
    if (!out) return E_POINTER;
    Decimal d;
    d.m = Magnitude(v);
    d.negativo = v < 0;
    Guarda(d, out);
    return S_OK;
}

// Reduces a 192-bit product (three 64-bit limbs, low first) until it fits 96
// bits with scale <= 28, rounding once at the end, half to even.
struct U192 {
    uint64_t p[3] = {0, 0, 0};
    // 96 bits are the whole low limb and the lower half of the middle one.
    bool Cabe96() const { return p[2] == 0 && (p[1] >> 32) == 0; }
    // Long division by ten from the highest limb down; the value returned is the decimal digit
    // dropped. The carried remainder is below 10, so each partial quotient fits its limb.
    unsigned DivideDez() {
        u128 resto = 0;
        for (int i = 2; i >= 0; --i) {
            const u128 atual = (resto << 64) | p[i];
            p[i] = static_cast<uint64_t>(atual / 10);
            resto = atual % 10;
        }
        return static_cast<unsigned>(resto);
    }
    // This is the full value only once the top limb is zero, so call it after Cabe96 holds.
    u128 Baixo() const { return (u128(p[1]) << 64) | p[0]; }
};

// Both factors must be below 2^96; the product is then below 2^192 and fits the three limbs.
U192 Multiplica(u128 a, u128 b) {
    const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
    const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
    // a1 and b1 are below 2^32, so the cross terms stay below 2^96.
    const u128 p00 = u128(a0) * b0;
    const u128 cruz = u128(a0) * b1 + u128(a1) * b0;
    const u128 p11 = u128(a1) * b1;
    U192 r;
    r.p[0] = static_cast<uint64_t>(p00);
    // Only the low half of the cross terms belongs in the middle limb. Their high half and the
    // carry of this sum go into the top limb below.
    u128 meio = (p00 >> 64) + static_cast<uint64_t>(cruz);
    r.p[1] = static_cast<uint64_t>(meio);
    const u128 alto = (meio >> 64) + (cruz >> 64) + p11;
    r.p[2] = static_cast<uint64_t>(alto);
    return r;
}

// q just rounded up to 2^96: one more digit goes, when the scale allows.
bool AjustaEstouro(u128& q, int& escala) {
    // Rounding adds at most one, so q can be no more than 2^96 itself and dropping one digit is
    // enough. With scale 0 there is no decimal place to give up, and the caller reports overflow.
    if (q < kLimite96) return true;
    if (escala == 0) return false;
    q = DivideParaPar(q, 10);
    --escala;
    return true;
}

void PoeDigitos(u128 v, std::string& out) {
    // A 128-bit value has at most 39 decimal digits. The loop runs at least once, so zero gives
    // "0".
    char buf[48];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    while (n > 0) out.push_back(buf[--n]);
}

// Digits of a magnitude with `escala` of them after a '.', trailing zeros of
// the fraction dropped.
BSTR TextoDecimal(u128 mag, int escala, bool negativo) {
    std::string digitos;
    PoeDigitos(mag, digitos);
    // Pads with zeros until one digit stands before the point: magnitude 5 at scale 4 becomes
    // "00005" and then "0.0005".
    if (static_cast<int>(digitos.size()) <= escala)
        digitos.insert(0, static_cast<size_t>(escala) + 1 - digitos.size(), '0');
    std::string inteiro = digitos.substr(0, digitos.size() - static_cast<size_t>(escala));
    std::string fracao = digitos.substr(digitos.size() - static_cast<size_t>(escala));
    while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
    std::string texto = (negativo && mag != 0) ? "-" : "";
    texto += inteiro;
    if (!fracao.empty()) texto += "." + fracao;
    return texto;
}

}  // namespace

// ---------------------------------------------------------------- currency

HRESULT VarCyAdd(CY left, CY right, CY* result) {
    if (!result) return E_POINTER;
    int64_t s;
    // Both operands count the same unit, so the raw values add directly; result is written only
    // when the sum fits.
    if (__builtin_add_overflow(left.int64, right.int64, &s)) return DISP_E_OVERFLOW;
    result->int64 = s;
    return S_OK;
}

HRESULT VarCySub(CY left, CY right, CY* result) {
    if (!result) return E_POINTER;
    int64_t s;
    if (__builtin_sub_overflow(left.int64, right.int64, &s)) return DISP_E_OVERFLOW;
    result->int64 = s;
    return S_OK;
}

HRESULT VarCyMul(CY left, CY right, CY* result) {
    if (!result) return E_POINTER;
    // The product of two raw counts carries 10000 twice, and one division takes the extra factor
    // out: 1.5 * 2.5 is 15000 * 25000 = 375000000, then 37500, which is 3.75.
    const i128 p = i128(left.int64) * right.int64;   // |p| <= 2^126
    const bool negativo = p < 0;
    const u128 mag = negativo ? u128(0) - u128(p) : u128(p);
    int64_t v;
    if (!ParaInt64(DivideParaPar(mag, kCyUnidade), negativo, v)) return DISP_E_OVERFLOW;
    result->int64 = v;
    return S_OK;
}

HRESULT VarCyFromUI1(BYTE in, CY* out) { return VarCyFromI4(in, out); }
HRESULT VarCyFromI2(SHORT in, CY* out) { return VarCyFromI4(in, out); }

HRESULT VarCyFromI4(LONG in, CY* out) {
    if (!out) return E_POINTER;
    // A 32-bit value times 10000 stays near 2.1 * 10^13, so this cannot overflow.
    out->int64 = int64_t(in) * kCyUnidade;
    return S_OK;
}

HRESULT VarCyFromR4(float in, CY* out) { return VarCyFromR8(in, out); }

HRESULT VarCyFromR8(double in, CY* out) {
    if (!out) return E_POINTER;
    // The platform scales in double and rounds the product, ties to even.
    double r;
    if (!ArredondaParaPar(in * 10000.0, r)) return DISP_E_OVERFLOW;
    // 2^63 is excluded because the largest int64_t is one less, while -2^63 is a valid count.
    // Infinities are refused here too.
    if (!(r >= -0x1p63 && r < 0x1p63)) return DISP_E_OVERFLOW;
    out->int64 = static_cast<int64_t>(r);
    return S_OK;
}

HRESULT VarCyFromDec(const DECIMAL* in, CY* out) {
    if (!out) return E_POINTER;
    Decimal d;
    if (!Carrega(in, d)) return E_INVALIDARG;
    u128 mag;
    // Brings the scale to currency's four places: 1.25 (125, scale 2) becomes 12500, and 1.234565
    // (1234565, scale 6) is divided by 100 and rounds to 12346.
    if (d.escala <= 4)
        mag = d.m * Pot10(4 - d.escala);   // below 2^110
    else
        mag = DivideParaPar(d.m, Pot10(d.escala - 4));
    int64_t v;
    if (!ParaInt64(mag, d.negativo, v)) return DISP_E_OVERFLOW;
    out->int64 = v;
    return S_OK;
}

// ---------------------------------------------------------------- decimal

HRESULT VarDecFromI2(SHORT in, DECIMAL* out) { return DecimalDeInteiro(in, out); }

HRESULT VarDecFromCy(CY in, DECIMAL* out) {
    if (!out) return E_POINTER;
    Decimal d;
    d.m = Magnitude(in.int64);
    // The raw count is already a magnitude with four decimals, so nothing is rounded; 1.5 keeps
    // its trailing zeros as 15000 at scale 4.
    d.escala = 4;
    d.negativo = in.int64 < 0;
    Guarda(d, out);
    return S_OK;
}

// The platform keeps only the 15 significant digits a double is good for, so
// 0.1 becomes exactly 0.1: scale to a 15-digit integer in double, round it to
// even, then drop the trailing zeros the scaling added.
HRESULT VarDecFromR8(double in, DECIMAL* out) {
    if (!out) return E_POINTER;
    static constexpr double kPot10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
                                        1e24, 1e25, 1e26, 1e27, 1e28};
    uint64_t bits;
    std::memcpy(&bits, &in, sizeof bits);
    // After this, the absolute value is below 2^expoente: 1.0 has the stored exponent 1023 and
    // gives 1.
    const int expoente = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
    Decimal d;
    // Such values are below 2^-95, about 2.5 * 10^-29, less than half of the last decimal place,
    // so they become zero. Zero itself and denormals also end here.
    if (expoente < -94) {   // too small to reach the 28th decimal
        Guarda(d, out);
        return S_OK;
    }
    if (expoente > 96) return DISP_E_OVERFLOW;   // NaN and infinities included

    d.negativo = std::signbit(in);
    double dbl = std::fabs(in);
    // log10(2) * 2^16 = 19728.3: the largest power of ten the value may have.
    int potencia = 14 - ((expoente * 19728) >> 16);
    if (potencia >= 0) {
        if (potencia > kEscalaMaxima) potencia = kEscalaMaxima;
        dbl *= kPot10[potencia];
    } else if (potencia != -1 || dbl >= 1e15) {
        dbl /= kPot10[-potencia];
    } else {
        // The estimate asked to divide by ten, but a value below 10^15 already has no more than 15
        // whole digits and is taken unscaled.
        potencia = 0;
    }
    // The estimate can be one power short; below 10^14 there are fewer than 15 digits, so one more
    // is taken if the scale has room.
    if (dbl < 1e14 && potencia < kEscalaMaxima) {
        dbl *= 10;
        ++potencia;
    }
    uint64_t mant = static_cast<uint64_t>(dbl);
    const double resto = dbl - static_cast<double>(mant);
    if (resto > 0.5 || (resto == 0.5 && (mant & 1))) ++mant;
    if (mant == 0) {
        d.negativo = false;
        Guarda(d, out);
        return S_OK;
    }
    if (potencia < 0) {
        // The value was divided down to 15 digits, so the places removed return as zeros: 10^20
        // has potencia -6 and is rebuilt as 10^14 * 10^6.
        d.m = u128(mant) * Pot10(-potencia);
        if (d.m >= kLimite96) return DISP_E_OVERFLOW;
        d.escala = 0;
    } else {
        // A 15-digit integer can lose at most 14 zeros, and the limit also keeps the scale from
        // going below zero.
        int podeTirar = potencia < 14 ? potencia : 14;
        while (podeTirar > 0 && mant % 10 == 0) {
            mant /= 10;
            --potencia;
            --podeTirar;
        }
        d.m = mant;
        d.escala = potencia;
    }
    Guarda(d, out);
    return S_OK;
}

HRESULT VarDecMul(const DECIMAL* left, const DECIMAL* right, DECIMAL* result) {
    if (!result) return E_POINTER;
    Decimal a, b;
    if (!Carrega(left, a) || !Carrega(right, b)) return E_INVALIDARG;
    U192 p = Multiplica(a.m, b.m);
    // The sum can reach 56, so digits are dropped below until the scale is at most 28 and the
    // product fits 96 bits.
    int escala = a.escala + b.escala;
    unsigned ultimo = 0;
    bool restoNaoZero = false;
    while (!p.Cabe96() || escala > kEscalaMaxima) {
        if (escala == 0) return DISP_E_OVERFLOW;
        // The previous dropped digit is noted before the next one replaces it; without this, a
        // dropped 51 would look like an exact half.
        restoNaoZero = restoNaoZero || ultimo != 0;
        ultimo = p.DivideDez();
        --escala;
    }
    u128 q = p.Baixo();
    // The last digit dropped decides, and a 5 is a tie only if all digits below it were zero: with
    // q = 2, dropping 50 keeps 2 and dropping 51 gives 3.
    if (ultimo > 5 || (ultimo == 5 && (restoNaoZero || (q & 1)))) ++q;
    if (!AjustaEstouro(q, escala)) return DISP_E_OVERFLOW;
    Decimal r;
    r.m = q;
    r.escala = escala;
    r.negativo = a.negativo != b.negativo;
    Guarda(r, result);
    return S_OK;
}

HRESULT VarDecDiv(const DECIMAL* left, const DECIMAL* right, DECIMAL* result) {
    if (!result) return E_POINTER;
    Decimal a, b;
    if (!Carrega(left, a) || !Carrega(right, b)) return E_INVALIDARG;
    // Tested before the zero dividend, so 0 / 0 reports division by zero too.
    if (b.m == 0) return DISP_E_DIVBYZERO;
    Decimal r;
    r.negativo = a.negativo != b.negativo;
    if (a.m == 0) {
        Guarda(r, result);
        return S_OK;
    }
    u128 q = a.m / b.m;
    u128 resto = a.m % b.m;
    // Can be negative: 1 / 0.01 is 1 at scale 0 over 1 at scale 2, giving -2, and the loop below
    // turns the quotient 1 into 100 at scale 0.
    int escala = a.escala - b.escala;
    // One more quotient digit, while it fits 96 bits.
    auto maisUmDigito = [&]() {
        const u128 resto10 = resto * 10;   // resto < 2^96
        const u128 novo = q * 10 + resto10 / b.m;
        // On refusal q and resto keep their old values, so the rounding below still works on a
        // matching pair.
        if (novo >= kLimite96) return false;
        q = novo;
        resto = resto10 % b.m;
        return true;
    };
    while (escala < 0) {
        if (!maisUmDigito()) return DISP_E_OVERFLOW;
        ++escala;
    }
    while (resto != 0 && escala < kEscalaMaxima && maisUmDigito()) ++escala;
    // For 2 / 3 the digits stop at scale 28 with remainder 2; doubled, 4 exceeds 3 and the last 6
    // becomes 7. An exact quotient such as 1 / 8 has ended at 0.125 with nothing left to round.
    if (resto != 0) {
        const u128 dobro = resto * 2;
        if (dobro > b.m || (dobro == b.m && (q & 1))) ++q;
        if (!AjustaEstouro(q, escala)) return DISP_E_OVERFLOW;
    }
    r.m = q;
    r.escala = escala;
    Guarda(r, result);
    return S_OK;
}

// ---------------------------------------------------------------- integers and reals

HRESULT VarUI1FromI2(SHORT in, BYTE* out) { return InteiroParaInteiro(in, 0, 255, out); }
HRESULT VarUI1FromI4(LONG in, BYTE* out) { return InteiroParaInteiro(in, 0, 255, out); }
HRESULT VarUI1FromR4(float in, BYTE* out) { return RealParaInteiro(in, 0.0, 255.0, out); }
HRESULT VarUI1FromR8(double in, BYTE* out) { return RealParaInteiro(in, 0.0, 255.0, out); }
// The currency value is rounded before its range is tested, so 255.5 becomes 256 and overflows.
HRESULT VarUI1FromCy(CY in, BYTE* out) { return InteiroParaInteiro(CyParaInteiro(in), 0, 255, out); }

HRESULT VarI2FromUI1(BYTE in, SHORT* out) { return InteiroParaInteiro(in, -32768, 32767, out); }
HRESULT VarI2FromI4(LONG in, SHORT* out) { return InteiroParaInteiro(in, -32768, 32767, out); }
HRESULT VarI2FromR4(float in, SHORT* out) { return RealParaInteiro(in, -32768.0, 32767.0, out); }
HRESULT VarI2FromR8(double in, SHORT* out) { return RealParaInteiro(in, -32768.0, 32767.0, out); }
HRESULT VarI2FromCy(CY in, SHORT* out) {
    return InteiroParaInteiro(CyParaInteiro(in), -32768, 32767, out);
}

HRESULT VarUI2FromUI1(BYTE in, USHORT* out) { return InteiroParaInteiro(in, 0, 65535, out); }
HRESULT VarUI2FromI4(LONG in, USHORT* out) { return InteiroParaInteiro(in, 0, 65535, out); }
HRESULT VarUI2FromR4(float in, USHORT* out) { return RealParaInteiro(in, 0.0, 65535.0, out); }
HRESULT VarUI2FromR8(double in, USHORT* out) { return RealParaInteiro(in, 0.0, 65535.0, out); }
HRESULT VarUI2FromCy(CY in, USHORT* out) { return InteiroParaInteiro(CyParaInteiro(in), 0, 65535, out); }

HRESULT VarI4FromUI1(BYTE in, LONG* out) { return InteiroParaInteiro(in, INT32_MIN, INT32_MAX, out); }
HRESULT VarI4FromI2(SHORT in, LONG* out) { return InteiroParaInteiro(in, INT32_MIN, INT32_MAX, out); }
// Both limits are exact in a double, so the comparison itself brings in no rounding.
HRESULT VarI4FromR4(float in, LONG* out) {
    return RealParaInteiro(in, -2147483648.0, 2147483647.0, out);
}
HRESULT VarI4FromR8(double in, LONG* out) {
    return RealParaInteiro(in, -2147483648.0, 2147483647.0, out);
}
HRESULT VarI4FromCy(CY in, LONG* out) {
    return InteiroParaInteiro(CyParaInteiro(in), INT32_MIN, INT32_MAX, out);
}

HRESULT VarUI4FromUI1(BYTE in, ULONG* out) { return InteiroParaInteiro(in, 0, UINT32_MAX, out); }
// A negative number is reported as overflow instead of wrapping to a large unsigned one.
HRESULT VarUI4FromI2(SHORT in, ULONG* out) { return InteiroParaInteiro(in, 0, UINT32_MAX, out); }
HRESULT VarUI4FromR4(float in, ULONG* out) { return RealParaInteiro(in, 0.0, 4294967295.0, out); }
HRESULT VarUI4FromR8(double in, ULONG* out) { return RealParaInteiro(in, 0.0, 4294967295.0, out); }
HRESULT VarUI4FromCy(CY in, ULONG* out) {
    return InteiroParaInteiro(CyParaInteiro(in), 0, UINT32_MAX, out);
}

HRESULT VarR4FromUI1(BYTE in, float* out) { return VarR4FromR8(in, out); }
HRESULT VarR4FromI2(SHORT in, float* out) { return VarR4FromR8(in, out); }
// The step through double is exact; narrowing may round, since a float holds whole numbers exactly
// only up to 2^24: 16777217 becomes 16777216.
HRESULT VarR4FromI4(LONG in, float* out) { return VarR4FromR8(in, out); }

HRESULT VarR4FromR8(double in, float* out) {
    if (!out) return E_POINTER;
    // Infinities are refused, but NaN fails both comparisons and is passed on as NaN.
    if (in < -FLT_MAX || in > FLT_MAX) return DISP_E_OVERFLOW;
    *out = static_cast<float>(in);
    return S_OK;
}

HRESULT VarR4FromCy(CY in, float* out) {
    if (!out) return E_POINTER;
    *out = static_cast<float>(static_cast<double>(in.int64) / 10000.0);
    return S_OK;
}

HRESULT VarR8FromUI1(BYTE in, double* out) { return out ? (*out = in, S_OK) : E_POINTER; }
HRESULT VarR8FromI2(SHORT in, double* out) { return out ? (*out = in, S_OK) : E_POINTER; }
HRESULT VarR8FromI4(LONG in, double* out) { return out ? (*out = in, S_OK) : E_POINTER; }
HRESULT VarR8FromR4(float in, double* out) { return out ? (*out = in, S_OK) : E_POINTER; }

// Counts beyond 2^53 may lose their last digits on the way into a double.
HRESULT VarR8FromCy(CY in, double* out) {
    if (!out) return E_POINTER;
    *out = static_cast<double>(in.int64) / 10000.0;
    return S_OK;
}

// ---------------------------------------------------------------- text

HRESULT VarBstrFromCy(CY in, LCID, ULONG, BSTR* out) {
    if (!out) return E_POINTER;
    *out = TextoDecimal(Magnitude(in.int64), 4, in.int64 < 0);
    return S_OK;
}

// The locale and flags are ignored, so the decimal separator is a point everywhere: -12500 at
// scale 4 gives "-1.25".
HRESULT VarBstrFromDec(const DECIMAL* in, LCID, ULONG, BSTR* out) {
    if (!out) return E_POINTER;
    Decimal d;
    if (!Carrega(in, d)) return E_INVALIDARG;
    *out = TextoDecimal(d.m, d.escala, d.negativo);
    return S_OK;
}

namespace {

bool FormatoValido(const NUMBERFMTA& f) {
    // 32 is the one value accepted above 9; Agrupa reads it as a group of three followed by groups
    // of two.
    const bool agrupamentoValido = f.Grouping <= 9 || f.Grouping == 32;
    return f.NumDigits <= 9 && agrupamentoValido && f.NegativeOrder <= 4 && f.lpDecimalSep &&
           f.lpThousandSep;
}

// Splits "-123.45" into its parts; false when anything else is in the text.
bool LeNumero(const char* valor, bool& negativo, std::string& inteiro, std::string& fracao) {
    // Blanks, a plus sign, exponents and separators are refused; "5." and ".5" pass, while a lone
    // "-" or "." fails the last test. The digits are appended, so both strings must come in empty.
    const char* p = valor;
    negativo = *p == '-';
    if (negativo) ++p;
    bool ponto = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            (ponto ? fracao : inteiro).push_back(*p);
        } else if (*p == '.' && !ponto) {
            ponto = true;
        } else {
            return false;
        }
    }
    return !inteiro.empty() || !fracao.empty();
}

// Adds one to the last digit of a digit string, carrying to the left.
void SomaUm(std::string& digitos) {
    // "199" becomes "200", but "99" becomes "100", one digit longer, so the caller has to count
    // the decimals from the right.
    for (size_t i = digitos.size(); i-- > 0;) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return;
        }
        digitos[i] = '0';
    }
    digitos.insert(digitos.begin(), '1');
}

std::string Agrupa(const std::string& inteiro, UINT agrupamento, const char* separador) {
    // Must come first: with a group of zero digits the loop below would never end.
    if (agrupamento == 0) return inteiro;
    size_t grupo = agrupamento == 32 ? 3 : agrupamento;
    std::string saida;
    size_t fim = inteiro.size();
    // Strictly greater, so that no separator lands before the first digit. 1234567 gives
    // "1,234,567" with grouping 3 and "12,34,567" with 32.
    while (fim > grupo) {
        saida.insert(0, inteiro.substr(fim - grupo, grupo));
        saida.insert(0, separador);
        fim -= grupo;
        if (agrupamento == 32) grupo = 2;
    }
    saida.insert(0, inteiro.substr(0, fim));
    return saida;
}

}  // namespace

int GetNumberFormatA(LCID, DWORD flags, LPCSTR value, const NUMBERFMTA* format, LPSTR out,
                     int size) {
    // A null buffer is accepted only with size 0, the call that asks for the length needed.
    if (!format || !value || size < 0 || (size > 0 && !out) || !FormatoValido(*format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    bool negativo = false;
    std::string inteiro, fracao;
    if (!LeNumero(value, negativo, inteiro, fracao)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    // Half away from zero at the last digit shown.
    const size_t casas = format->NumDigits;
    std::string digitos = inteiro + fracao;
    const size_t tamInteiro = inteiro.size();
    if (fracao.size() > casas) {
        // Only the first digit cut off decides: "2.345" at two places drops the 5 and goes from
        // 234 to 235, shown as 2.35.
        const bool sobe = fracao[casas] >= '5';
        digitos.resize(tamInteiro + casas);
        if (sobe) SomaUm(digitos);
    } else {
        digitos.append(casas - fracao.size(), '0');
    }
    // Split from the right, because the carry may have added a digit: "9.99" at one place goes
    // from 99 to 100 and gives "10" and "0".
    std::string parteInteira = digitos.substr(0, digitos.size() - casas);
    const std::string parteFracao = digitos.substr(digitos.size() - casas);
    const size_t primeiro = parteInteira.find_first_not_of('0');
    parteInteira = primeiro == std::string::npos ? "" : parteInteira.substr(primeiro);
    // Tested after rounding, so "-0.004" at two places loses its sign.
    if (digitos.find_first_not_of('0') == std::string::npos) negativo = false;
    // Without LeadingZero 0.5 is shown as ".5", but with no decimals the zero must stay or there
    // would be no digit at all.
    if (parteInteira.empty() && (format->LeadingZero || casas == 0)) parteInteira = "0";

    std::string numero = Agrupa(parteInteira, format->Grouping, format->lpThousandSep);
    if (casas > 0) numero += format->lpDecimalSep + parteFracao;
    if (negativo) {
        switch (format->NegativeOrder) {
            case 0: numero = "(" + numero + ")"; break;
            case 1: numero = "-" + numero; break;
            case 2: numero = "- " + numero; break;
            case 3: numero += "-"; break;
            default: numero += " -"; break;
        }
    }

    // The count includes the terminating null, and so do both the length answered for size 0 and
    // the one returned after copying.
    const int necessario = static_cast<int>(numero.size()) + 1;
    if (size == 0) return necessario;
    if (size < necessario) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, numero.c_str(), static_cast<size_t>(necessario));
    return necessario;
}
