#pragma once
// The one reading of a value typed by the operator, shared by the value edits
// and every money field of the till, and the box that refuses what it cannot read.
#include <cstdint>
#include <string>

// Brazilian grouping as written ("1.000" is one thousand, "2.500.000,50"), ","
// the decimal comma with at most `casas` decimals, an optional leading "-",
// spaces and a trailing "%". An empty text is 0. Anything else ("1.0.0",
// "1,234" with 2 decimals, "abc", a value too large for 64 bits of the scale)
// is refused: no other amount is ever taken in its place. `escala` is the
// implied decimals of the value: 4 for money, 8 for 8-decimal values.
bool LeValorDigitado(const std::string& texto, int escala, int casas, int64_t& valor);
// The refusal of a text LeValorDigitado does not read: an error box naming the
// text and the expected form; with `minimo` and `maximo` (as the field shows
// them, "0,00" and "9.999.999,99") also the range the field takes, for a
// field that refuses values outside it.
void MostraValorDigitadoInvalido(const std::string& texto, int casas, const std::string& minimo = {},
                                 const std::string& maximo = {});
