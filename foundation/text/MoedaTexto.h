#pragma once
// Money read from texts and written as Brazilian texts: "," before the
// decimals and "." between groups of three digits, whatever the process
// locale. Values are CURRENCY: 64-bit counts of ten-thousandths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

class CZTCurrency;

// "-" anywhere makes the value negative; the rightmost "," is the decimal
// separator (without one, the leftmost "."); other non-digits are dropped;
// at most the first 25 characters and 4 decimals are read.
void ConverteTextoParaCY(const char* texto, CURRENCY* valor);
CURRENCY ConverteTextoParaCY(const std::string& texto);
void ConverteTextoParaCurrency(const char* texto, CZTCurrency* valor);
// The money value of the text converted to the type (integers at the nearest,
// ties to even); out of range answers DISP_E_OVERFLOW and leaves the output as it was.
HRESULT ConverteTextoParaUI1(const char* texto, BYTE* valor);
HRESULT ConverteTextoParaI2(const char* texto, int16_t* valor);
HRESULT ConverteTextoParaUI2(const char* texto, uint16_t* valor);
HRESULT ConverteTextoParaI4(const char* texto, int32_t* valor);
HRESULT ConverteTextoParaUI4(const char* texto, uint32_t* valor);
HRESULT ConverteTextoParaR4(const char* texto, float* valor);
HRESULT ConverteTextoParaR8(const char* texto, double* valor);
int32_t ConverteTextoParaI4(const std::string& texto);   // 0 when out of range

// The absolute value's digits with exactly four implied decimals ("12" -> "120000").
// The buffer holds 64 bytes.
void ConverteCYParaDigitos(CURRENCY valor, char* buffer);
// 1234,50 / 0,1234 / -0,50: at least two decimals, no grouping.
std::string ConverteCYParaTexto(CURRENCY valor);
// 1.234,50: as ConverteCYParaTexto with "." between thousands.
std::string FormataCYMilhar(CURRENCY valor);
// Grouped, with exactly n decimals (cut, not rounded; no "," when n <= 0; n <= 8).
std::string FormataCYCasas(CURRENCY valor, int32_t casas);
void FormataCYCasasBuffer(CURRENCY valor, int32_t casas, char* buffer, size_t tamanho);
std::string FormataCurrencyTexto(const CZTCurrency& valor);
// "1234567.8" -> "1.234.567,8".
std::string FormataTextoMilhar(const std::string& numero);

// The value in units of 1/10000 (casas 4) or 1/100 (any other), as a 32-bit integer.
HRESULT CYParaInteiroCasas(CURRENCY valor, int32_t* inteiro, int32_t casas);
void InteiroCasasParaCY(int32_t inteiro, CURRENCY* valor, int32_t casas);
