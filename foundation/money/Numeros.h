#pragma once
// Rounding of doubles and money through their decimal text, percentages,
// interest of instalment plans and the text of an 8-decimal amount. A count n
// of -1 means "no rounding"; results go to CURRENCY at the nearest 1/10000.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// x written with n decimals and read back: the double's expansion is cut to 17
// significant digits, then rounded half away from zero at the n-th decimal.
double ArredondaDouble(double x, int32_t n);
float ArredondaFloat(float x, int32_t n);
CURRENCY ArredondaCY(CURRENCY valor, int32_t n);
double Potencia(double base, double expoente);

CURRENCY CalculaValorPercentual(CURRENCY base, CURRENCY percentual, int32_t n);
CURRENCY CalculaPercentualValor(CURRENCY base, CURRENCY parte, int32_t n);
// tipo 'A' instalments with the first at once, 'P' at the end of each period,
// 'S' simple interest, any other compound; periodo 'D' day, 'M' 30 days, else 360.
CURRENCY CalculaJuros(CURRENCY capital, char tipo, CURRENCY taxa, WORD dias, char periodo,
                      int32_t n);
CURRENCY CalculaJurosDiario(CURRENCY capital, char tipo, CURRENCY taxa, char periodo, int32_t n);
CURRENCY CalculaTaxaJuros(CURRENCY capital, char tipo, CURRENCY jurosDiario, char periodo,
                          int32_t n);

// A count of 1e-8 units as "1.234,56" with the first n decimals (cut, not rounded).
std::string FormataValor8Casas(int64_t valor, uint8_t n);
// The same text under the name the pre-sale and DAV reports use.
inline std::string FormataValor8Decimais(int64_t valor, uint8_t n) { return FormataValor8Casas(valor, n); }
