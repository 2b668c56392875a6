#pragma once
// Conversions between the plain numeric types, CURRENCY, CZTCurrency and text.
// The numeric ones answer the platform's result code (0, or DISP_E_OVERFLOW when
// the value does not fit the target, which is then left as it was). Reals and
// money go to integers at the nearest integer, ties to even. The second I2
// overload of each family takes an int and converts it as a signed 16-bit value.
#include <cstdint>
#include <string>

#include "foundation/money/ZTCurrency.h"
#include "platform/win/WinTypes.h"

HRESULT ConverteI2ParaUI1(int16_t valor, BYTE* destino);
HRESULT ConverteI2ParaUI1(int valor, BYTE* destino);
HRESULT ConverteI4ParaUI1(int32_t valor, BYTE* destino);
HRESULT ConverteR4ParaUI1(float valor, BYTE* destino);
HRESULT ConverteR8ParaUI1(double valor, BYTE* destino);
HRESULT ConverteCYParaUI1(CURRENCY valor, BYTE* destino);
HRESULT ConverteZTCurrencyParaUI1(const CZTCurrency& valor, BYTE* destino);

HRESULT ConverteUI1ParaI2(BYTE valor, int16_t* destino);
HRESULT ConverteI4ParaI2(int32_t valor, int16_t* destino);
HRESULT ConverteR4ParaI2(float valor, int16_t* destino);
HRESULT ConverteR8ParaI2(double valor, int16_t* destino);
HRESULT ConverteCYParaI2(CURRENCY valor, int16_t* destino);
HRESULT ConverteZTCurrencyParaI2(const CZTCurrency& valor, int16_t* destino);

HRESULT ConverteUI1ParaI4(BYTE valor, int32_t* destino);
HRESULT ConverteI2ParaI4(int16_t valor, int32_t* destino);
HRESULT ConverteI2ParaI4(int valor, int32_t* destino);
HRESULT ConverteR4ParaI4(float valor, int32_t* destino);
HRESULT ConverteR8ParaI4(double valor, int32_t* destino);
HRESULT ConverteCYParaI4(CURRENCY valor, int32_t* destino);
HRESULT ConverteZTCurrencyParaI4(const CZTCurrency& valor, int32_t* destino);

HRESULT ConverteUI1ParaUI4(BYTE valor, uint32_t* destino);
HRESULT ConverteI2ParaUI4(int16_t valor, uint32_t* destino);
HRESULT ConverteI2ParaUI4(int valor, uint32_t* destino);
HRESULT ConverteR4ParaUI4(float valor, uint32_t* destino);
HRESULT ConverteR8ParaUI4(double valor, uint32_t* destino);
HRESULT ConverteCYParaUI4(CURRENCY valor, uint32_t* destino);
HRESULT ConverteZTCurrencyParaUI4(const CZTCurrency& valor, uint32_t* destino);

HRESULT ConverteUI1ParaR4(BYTE valor, float* destino);
HRESULT ConverteI2ParaR4(int16_t valor, float* destino);
HRESULT ConverteI2ParaR4(int valor, float* destino);
HRESULT ConverteI4ParaR4(int32_t valor, float* destino);
HRESULT ConverteR8ParaR4(double valor, float* destino);
HRESULT ConverteCYParaR4(CURRENCY valor, float* destino);
HRESULT ConverteZTCurrencyParaR4(const CZTCurrency& valor, float* destino);

HRESULT ConverteUI1ParaR8(BYTE valor, double* destino);
HRESULT ConverteI2ParaR8(int16_t valor, double* destino);
HRESULT ConverteI2ParaR8(int valor, double* destino);
HRESULT ConverteI4ParaR8(int32_t valor, double* destino);
HRESULT ConverteR4ParaR8(float valor, double* destino);
HRESULT ConverteCYParaR8(CURRENCY valor, double* destino);
HRESULT ConverteZTCurrencyParaR8(const CZTCurrency& valor, double* destino);

HRESULT ConverteUI1ParaCY(BYTE valor, CURRENCY* destino);
HRESULT ConverteI2ParaCY(int16_t valor, CURRENCY* destino);
HRESULT ConverteI2ParaCY(int valor, CURRENCY* destino);
HRESULT ConverteI4ParaCY(int32_t valor, CURRENCY* destino);
HRESULT ConverteR4ParaCY(float valor, CURRENCY* destino);
HRESULT ConverteR8ParaCY(double valor, CURRENCY* destino);
HRESULT ConverteZTCurrencyParaCY(const CZTCurrency& valor, CURRENCY* destino);

HRESULT ConverteUI1ParaUI2(BYTE valor, uint16_t* destino);
HRESULT ConverteI4ParaUI2(int32_t valor, uint16_t* destino);
HRESULT ConverteR4ParaUI2(float valor, uint16_t* destino);
HRESULT ConverteR8ParaUI2(double valor, uint16_t* destino);
HRESULT ConverteCYParaUI2(CURRENCY valor, uint16_t* destino);
HRESULT ConverteZTCurrencyParaUI2(const CZTCurrency& valor, uint16_t* destino);
void ConverteI2ParaZTCurrency(int16_t valor, CZTCurrency* destino);
void ConverteI2ParaZTCurrency(int valor, CZTCurrency* destino);
void ConverteR4ParaZTCurrency(float valor, CZTCurrency* destino);
void ConverteR8ParaZTCurrency(double valor, CZTCurrency* destino);
void ConverteCYParaZTCurrency(CURRENCY valor, CZTCurrency* destino);

// Decimal digits, '-' in front of negatives.
void ConverteI4ParaTexto(int32_t valor, std::string& texto);
void ConverteI2ParaTexto(int16_t valor, std::string& texto);
void ConverteUI2ParaTexto(uint16_t valor, std::string& texto);
void ConverteUI1ParaTexto(BYTE valor, std::string& texto);
// 15 significant digits, '.' as the decimal point, "00" after a whole number:
// 5 gives "5.00", 1.5 gives "1.5".
void ConverteR8ParaTexto(double valor, std::string& texto);
void ConverteR4ParaTexto(float valor, std::string& texto);
