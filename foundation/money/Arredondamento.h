#pragma once
// Rounding of a raw count to fewer kept decimals, shared by the 4- and the
// 8-decimal money classes. unidade is the raw count of one unit of the last
// kept decimal (100 keeps 2 of 4 implied decimals). Where the rounded value
// would leave the 64-bit range, the value is cut toward zero instead.
#include <cstdint>

namespace zt_money_arredonda {

inline uint64_t Magnitude(int64_t v) {
    return v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

inline int64_t ComSinal(unsigned __int128 mag, bool negativo, int64_t seEstourar) {
    constexpr unsigned __int128 kMax = static_cast<unsigned __int128>(INT64_MAX);
    if (negativo) {
        if (mag > kMax + 1) return seEstourar;
        return mag == kMax + 1 ? INT64_MIN : -static_cast<int64_t>(mag);
    }
    if (mag > kMax) return seEstourar;
    return static_cast<int64_t>(mag);
}

// Toward zero: never leaves the range.
inline int64_t Trunca(int64_t v, int64_t unidade) { return v / unidade * unidade; }

// Half away from zero: (v + half, with v's sign) / unit, cut, times unit.
inline int64_t MeioLongeDoZero(int64_t v, int64_t unidade, int64_t meio) {
    const __int128 h = v < 0 ? -__int128(meio) : __int128(meio);
    const __int128 r = (__int128(v) + h) / unidade * unidade;
    if (r > INT64_MAX || r < INT64_MIN) return Trunca(v, unidade);
    return static_cast<int64_t>(r);
}

// Half to even, decided on the decimal digits of |v|: the first dropped digit
// 6 to 9 rounds up; 5 rounds up when a later digit is not zero or the last kept
// digit is odd.
inline int64_t MeioParaPar(int64_t v, int64_t unidade) {
    if (unidade < 10) return v;
    const uint64_t mag = Magnitude(v);
    const uint64_t u = static_cast<uint64_t>(unidade);
    const uint64_t q = mag / u;
    const uint64_t resto = mag % u;
    const uint64_t decimo = u / 10;
    const uint64_t primeiro = resto / decimo;
    const bool depoisNaoZero = resto % decimo != 0;
    const bool sobe = primeiro > 5 || (primeiro == 5 && (depoisNaoZero || (q & 1) != 0));
    const unsigned __int128 r = static_cast<unsigned __int128>(q + (sobe ? 1 : 0)) * u;
    return ComSinal(r, v < 0, Trunca(v, unidade));
}

// The same two rules giving the count of units kept (v / unidade, rounded)
// for a field that holds fewer decimals; unidade is a power of ten.
inline int64_t UnidadesMeioLongeDoZero(int64_t v, int64_t unidade) {
    return MeioLongeDoZero(v, unidade, unidade / 2) / unidade;
}
inline int64_t UnidadesMeioParaPar(int64_t v, int64_t unidade) { return MeioParaPar(v, unidade) / unidade; }

// numerador / divisor rounded half to even, for a quotient of wide products
// (a rate times a percentage, a price times a quantity) by any divisor other
// than zero; the quotient must fit 64 bits.
inline int64_t QuocienteMeioParaPar(__int128 numerador, __int128 divisor) {
    if (divisor < 0) {
        numerador = -numerador;
        divisor = -divisor;
    }
    __int128 q = numerador / divisor;
    __int128 r = numerador % divisor;
    if (r < 0) {
        r += divisor;
        --q;
    }
    if (r * 2 > divisor || (r * 2 == divisor && q % 2 != 0)) ++q;
    return static_cast<int64_t>(q);
}

}  // namespace zt_money_arredonda
