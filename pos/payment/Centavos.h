#pragma once
// Integer steps of the instalment arithmetic: money is a count of
// ten-thousandths (CURRENCY), shares are percents with 8 implied decimals
// (100 % = 10,000,000,000) and the fractions of a whole have 10 implied
// decimals (1 = 10,000,000,000). Products go through 128 bits, so nothing
// overflows for any amount a condition can hold.
#include <cstdint>

namespace zt_centavos {

using Largo = __int128;

// 100 % as a share, and 1 as a fraction: both 10^10.
inline constexpr int64_t kCemPorCento = 10'000'000'000;
inline constexpr int64_t kUm = 10'000'000'000;

// n / d rounded half away from zero; d > 0.
constexpr int64_t DivideArredonda(Largo n, Largo d) {
    const Largo q = n / d;
    const Largo r = n % d;
    if (r == 0) return static_cast<int64_t>(q);
    const Largo dobro = (r < 0 ? -r : r) * 2;
    if (dobro >= d) return static_cast<int64_t>(n < 0 ? q - 1 : q + 1);
    return static_cast<int64_t>(q);
}

// n / d rounded half to even; d > 0.
constexpr int64_t DivideArredondaPar(Largo n, Largo d) {
    const Largo q = n / d;
    const Largo r = n % d;
    if (r == 0) return static_cast<int64_t>(q);
    const Largo dobro = (r < 0 ? -r : r) * 2;
    const bool afasta = dobro > d || (dobro == d && q % 2 != 0);
    if (!afasta) return static_cast<int64_t>(q);
    return static_cast<int64_t>(n < 0 ? q - 1 : q + 1);
}

// n / d cut towards zero; d > 0.
constexpr int64_t DivideTrunca(Largo n, Largo d) { return static_cast<int64_t>(n / d); }

// A count of ten-thousandths rounded to cents, half away from zero.
constexpr int64_t Centavos(int64_t bruto) { return DivideArredonda(bruto, 100) * 100; }

// round-to-cents(valor × parte / inteiro): one rounding on the exact product.
constexpr int64_t CentavosDe(int64_t valor, int64_t parte, int64_t inteiro) {
    return DivideArredonda(Largo(valor) * parte, Largo(inteiro) * 100) * 100;
}

// a / b as a fraction (or share) rounded to 10^10 units; 0 when either is not positive.
constexpr int64_t Fracao(int64_t a, int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    return DivideArredonda(Largo(a) * kUm, b);
}

}  // namespace zt_centavos
