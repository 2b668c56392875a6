#pragma once
// Money as a signed 64-bit count of ten-thousandths that keeps 0, 2 or 4 decimals
// and re-rounds after every change, plus the operators on bare CURRENCY values,
// which never round beyond the 4 decimals of the count.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

class COleCurrency;

class CZTCurrencyEx {
public:
    CZTCurrencyEx();
    CZTCurrencyEx(double valor);                 // NOLINT: money converts from numbers
    CZTCurrencyEx(CURRENCY valor);               // NOLINT
    CZTCurrencyEx(const CZTCurrencyEx& outro);
    // decimals 2 when duasCasas, else 4; mode 0 when arredonda, else 1.
    CZTCurrencyEx(bool duasCasas, bool arredonda, const CZTCurrencyEx& outro);
    CZTCurrencyEx(bool duasCasas, int modo, const CZTCurrencyEx& outro);
    virtual ~CZTCurrencyEx();

    // 0 keeps none, 1 or 2 keep 2 (both re-round); anything else keeps 4, untouched.
    void SetCasasDecimais(int16_t casas);
    void SetArredondamento(int32_t modo);
    void SetArredonda(bool arredonda);
    void SetCasasDecimaisArredonda(bool duasCasas, bool arredonda);
    void Arredonda();

    int16_t GetCasasDecimais() const { return m_casas; }
    int32_t GetArredondamento() const { return m_modo; }
    bool EhZeroCasas() const { return m_casas == 0; }
    bool EhDuasCasas() const { return m_casas == 2; }
    bool EhQuatroCasas() const { return m_casas == 4; }
    bool EhArredonda() const { return m_modo == 0; }

    CURRENCY GetCY() const;
    int64_t GetValor() const { return m_valor; }
    double GetDouble() const;
    WORD GetCentesimosUI2() const;
    std::string Formata() const;

    // rate in hundredths of a percent (1800 = 18.00 %); not re-rounded.
    CURRENCY Percentual(WORD taxa) const;
    // rate in percent as money; not re-rounded.
    CURRENCY Percentual(CURRENCY taxa) const;
    CURRENCY Percentual(const CZTCurrencyEx& taxa) const;

    // Assignment stores the value only: the object keeps its decimals and mode.
    CZTCurrencyEx& SetValor(double valor);
    CZTCurrencyEx& SetValor(CURRENCY valor);
    CZTCurrencyEx& SetValor(const CZTCurrencyEx& outro);
    CZTCurrencyEx& SetValor(const COleCurrency& valor);
    CZTCurrencyEx& operator=(double valor) { return SetValor(valor); }
    CZTCurrencyEx& operator=(CURRENCY valor) { return SetValor(valor); }
    CZTCurrencyEx& operator=(const CZTCurrencyEx& outro) { return SetValor(outro); }
    CZTCurrencyEx& operator=(const COleCurrency& valor) { return SetValor(valor); }

    CZTCurrencyEx& operator+=(CURRENCY valor);
    CZTCurrencyEx& operator-=(CURRENCY valor);
    CZTCurrencyEx& operator+=(double valor);
    CZTCurrencyEx& operator-=(double valor);
    CZTCurrencyEx& operator*=(CURRENCY valor);
    CZTCurrencyEx& operator/=(CURRENCY valor);
    CZTCurrencyEx& operator*=(double valor);
    CZTCurrencyEx& operator/=(double valor);

private:
    void Guarda(int64_t valor);

    int64_t m_valor = 0;
    int16_t m_casas = 4;
    int32_t m_modo = 1;
};

// A CURRENCY equal to 0, the answer of every failed money conversion.
extern const CURRENCY cyZero;

// Operators on bare CURRENCY values. A double added, subtracted or compared
// counts as converted to 4 decimals; a double that multiplies or divides goes
// in exactly as the platform's decimal takes it. Products and quotients through
// the decimal type, sums and differences that overflow: 0.
CURRENCY operator+(CURRENCY a, CURRENCY b);
CURRENCY operator+(CURRENCY a, double b);
CURRENCY operator+(double a, CURRENCY b);
CURRENCY operator+(CURRENCY a);
CURRENCY operator-(CURRENCY a, CURRENCY b);
CURRENCY operator-(CURRENCY a, double b);
CURRENCY operator-(double a, CURRENCY b);
CURRENCY operator-(CURRENCY a);
CURRENCY operator*(CURRENCY a, CURRENCY b);
CURRENCY operator*(CURRENCY a, double b);
CURRENCY operator*(double a, CURRENCY b);
CURRENCY operator/(CURRENCY a, CURRENCY b);
CURRENCY operator/(CURRENCY a, double b);
CURRENCY operator/(double a, CURRENCY b);

bool operator==(CURRENCY a, CURRENCY b);
bool operator!=(CURRENCY a, CURRENCY b);
bool operator<(CURRENCY a, CURRENCY b);
bool operator>(CURRENCY a, CURRENCY b);
bool operator<=(CURRENCY a, CURRENCY b);
bool operator>=(CURRENCY a, CURRENCY b);
bool operator==(CURRENCY a, double b);
bool operator!=(CURRENCY a, double b);
bool operator<(CURRENCY a, double b);
bool operator>(CURRENCY a, double b);
bool operator<=(CURRENCY a, double b);
bool operator>=(CURRENCY a, double b);
bool operator==(double a, CURRENCY b);
bool operator!=(double a, CURRENCY b);
bool operator<(double a, CURRENCY b);
bool operator>(double a, CURRENCY b);
bool operator<=(double a, CURRENCY b);
bool operator>=(double a, CURRENCY b);

CURRENCY& operator+=(CURRENCY& alvo, CURRENCY b);
CURRENCY& operator-=(CURRENCY& alvo, CURRENCY b);
CURRENCY& operator*=(CURRENCY& alvo, CURRENCY b);
CURRENCY& operator+=(CURRENCY& alvo, double b);
CURRENCY& operator-=(CURRENCY& alvo, double b);
CURRENCY& operator*=(CURRENCY& alvo, double b);
CURRENCY& operator/=(CURRENCY& alvo, CURRENCY b);
CURRENCY& operator/=(CURRENCY& alvo, double b);

// a op b with op one of '*', '+', '-', '/', stored into *resultado with its own
// decimals and mode; any other character leaves *resultado as it was.
void Calcula(CZTCurrencyEx a, char operador, const CZTCurrencyEx& b, CZTCurrencyEx* resultado);
void Calcula(CZTCurrencyEx a, char operador, int32_t b, CZTCurrencyEx* resultado);
