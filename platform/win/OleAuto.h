#pragma once
// The OLE Automation number conversions and arithmetic (currency, 96-bit
// decimal, integers, reals, text) and the number formatting that the system's
// money code is written against. Results match the platform's: exact decimal
// products and quotients, ties to even, DISP_E_OVERFLOW when a result does not
// fit its type. On failure the output is left as it was.
#include <string>

#include "platform/win/WinTypes.h"

// A text that crosses the platform boundary; Windows-1252 like every text here.
using BSTR = std::string;
using LCID = DWORD;

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define ERROR_INVALID_FLAGS 1004L

// Currency arithmetic.
HRESULT VarCyAdd(CY left, CY right, CY* result);
HRESULT VarCySub(CY left, CY right, CY* result);
HRESULT VarCyMul(CY left, CY right, CY* result);

// Into currency.
HRESULT VarCyFromUI1(BYTE in, CY* out);
HRESULT VarCyFromI2(SHORT in, CY* out);
HRESULT VarCyFromI4(LONG in, CY* out);
HRESULT VarCyFromR4(float in, CY* out);
HRESULT VarCyFromR8(double in, CY* out);
HRESULT VarCyFromDec(const DECIMAL* in, CY* out);

// Into the 96-bit decimal.
HRESULT VarDecFromI2(SHORT in, DECIMAL* out);
HRESULT VarDecFromCy(CY in, DECIMAL* out);
HRESULT VarDecFromR8(double in, DECIMAL* out);   // rounded to 15 significant digits
HRESULT VarDecMul(const DECIMAL* left, const DECIMAL* right, DECIMAL* result);
HRESULT VarDecDiv(const DECIMAL* left, const DECIMAL* right, DECIMAL* result);

// Into integers and reals; real and currency sources round to the nearest
// integer with ties to even.
HRESULT VarUI1FromI2(SHORT in, BYTE* out);
HRESULT VarUI1FromI4(LONG in, BYTE* out);
HRESULT VarUI1FromR4(float in, BYTE* out);
HRESULT VarUI1FromR8(double in, BYTE* out);
HRESULT VarUI1FromCy(CY in, BYTE* out);

HRESULT VarI2FromUI1(BYTE in, SHORT* out);
HRESULT VarI2FromI4(LONG in, SHORT* out);
HRESULT VarI2FromR4(float in, SHORT* out);
HRESULT VarI2FromR8(double in, SHORT* out);
HRESULT VarI2FromCy(CY in, SHORT* out);

HRESULT VarUI2FromUI1(BYTE in, USHORT* out);
HRESULT VarUI2FromI4(LONG in, USHORT* out);
HRESULT VarUI2FromR4(float in, USHORT* out);
HRESULT VarUI2FromR8(double in, USHORT* out);
HRESULT VarUI2FromCy(CY in, USHORT* out);

HRESULT VarI4FromUI1(BYTE in, LONG* out);
HRESULT VarI4FromI2(SHORT in, LONG* out);
HRESULT VarI4FromR4(float in, LONG* out);
HRESULT VarI4FromR8(double in, LONG* out);
HRESULT VarI4FromCy(CY in, LONG* out);

HRESULT VarUI4FromUI1(BYTE in, ULONG* out);
HRESULT VarUI4FromI2(SHORT in, ULONG* out);
HRESULT VarUI4FromR4(float in, ULONG* out);
HRESULT VarUI4FromR8(double in, ULONG* out);
HRESULT VarUI4FromCy(CY in, ULONG* out);

HRESULT VarR4FromUI1(BYTE in, float* out);
HRESULT VarR4FromI2(SHORT in, float* out);
HRESULT VarR4FromI4(LONG in, float* out);
HRESULT VarR4FromR8(double in, float* out);
HRESULT VarR4FromCy(CY in, float* out);

HRESULT VarR8FromUI1(BYTE in, double* out);
HRESULT VarR8FromI2(SHORT in, double* out);
HRESULT VarR8FromI4(LONG in, double* out);
HRESULT VarR8FromR4(float in, double* out);
HRESULT VarR8FromCy(CY in, double* out);

// Into text: '.' as the decimal point, no grouping, a leading '-', no
// trailing zeros in the fraction (1234.5, -0.5, 1234567).
HRESULT VarBstrFromCy(CY in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, ULONG flags, BSTR* out);

// Number formatting with an explicit format.
struct NUMBERFMTA {
    UINT NumDigits;       // digits after the decimal separator
    UINT LeadingZero;     // 1: "0,5"; 0: ",5"
    UINT Grouping;        // 0 none, 1 to 9 equal groups, 32 for 3 then 2
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder;   // 0 "(1,1)", 1 "-1,1", 2 "- 1,1", 3 "1,1-", 4 "1,1 -"
};

// value: digits with an optional leading '-' and at most one '.'. The number is
// rounded half away from zero to NumDigits. Returns the characters written
// including the terminator, or with size 0 the size needed; 0 on failure
// (a missing format, flags other than 0, a malformed value, a buffer too small).
int GetNumberFormatA(LCID lcid, DWORD flags, LPCSTR value, const NUMBERFMTA* format,
                     LPSTR out, int size);
