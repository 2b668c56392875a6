#pragma once
// Money with 8 implied decimals (a signed 64-bit count of 1e-8 units) for unit
// prices, quantities and item totals before they become 4-decimal money. Keeps
// 0 to 8 decimals and re-rounds after every change.
#include <cstdint>
#include <string>

#include "foundation/money/ZTCurrencyEx.h"
#include "platform/win/WinTypes.h"

class CZTCurrencyEx8 {
public:
    CZTCurrencyEx8();
    CZTCurrencyEx8(double valor);      // NOLINT: money converts from numbers
    CZTCurrencyEx8(LONGLONG bruto);    // NOLINT: raw count of 1e-8 units
    CZTCurrencyEx8(const CZTCurrencyEx8& outro);
    virtual ~CZTCurrencyEx8();

    void SetCasasDecimais(int32_t casas);
    void SetArredonda(bool arredonda);
    void SetCasasDecimaisArredonda(int32_t casas, bool arredonda);
    void SetCasasDecimaisModo(int32_t casas, int32_t modo);

    int32_t GetCasasDecimais() const { return m_casas; }
    int32_t GetArredondamento() const { return m_modo; }
    bool EhArredonda() const { return m_modo == 0; }

    LONGLONG GetValor() const { return m_valor; }
    double GetDouble() const;
    // To 4-decimal money at the nearest 1/10000, ties to even.
    CZTCurrencyEx GetCurrencyEx() const;
    std::string Formata() const;

    // Each answers a new value with 8 decimals and mode 0; the object is unchanged.
    CZTCurrencyEx8 Percentual(WORD taxa) const;   // hundredths of a percent
    CZTCurrencyEx8 Percentual(const CZTCurrencyEx8& taxa) const;
    CZTCurrencyEx8 Percentual(CZTCurrencyEx taxa) const;

    // Assignment stores the value only: the object keeps its decimals and mode.
    CZTCurrencyEx8& SetValor(LONGLONG bruto);
    CZTCurrencyEx8& SetValor(double valor);
    CZTCurrencyEx8& SetValor(const CZTCurrencyEx8& outro);
    CZTCurrencyEx8& SetValor(const CZTCurrencyEx& valor);
    CZTCurrencyEx8& SetValor(const char* texto);
    CZTCurrencyEx8& operator=(LONGLONG bruto) { return SetValor(bruto); }
    CZTCurrencyEx8& operator=(double valor) { return SetValor(valor); }
    CZTCurrencyEx8& operator=(const CZTCurrencyEx8& outro) { return SetValor(outro); }
    CZTCurrencyEx8& operator=(const CZTCurrencyEx& valor) { return SetValor(valor); }

    CZTCurrencyEx8& operator+=(CURRENCY valor);
    CZTCurrencyEx8& operator-=(CURRENCY valor);
    CZTCurrencyEx8& operator+=(CZTCurrencyEx8 outro);
    CZTCurrencyEx8& operator-=(CZTCurrencyEx8 outro);
    CZTCurrencyEx8& operator*=(CURRENCY valor);
    CZTCurrencyEx8& operator/=(CURRENCY valor);
    CZTCurrencyEx8& operator*=(CZTCurrencyEx8 outro);
    CZTCurrencyEx8& operator/=(CZTCurrencyEx8 outro);
    CZTCurrencyEx8& operator*=(double valor);
    CZTCurrencyEx8& operator/=(double valor);

private:
    void Guarda(int64_t bruto);
    void Arredonda();

    int64_t m_valor = 0;
    int32_t m_casas = 8;
    int32_t m_modo = 0;
};

// Free operators: each answers a new value with 8 decimals and mode 0. Sums and
// differences are exact; products and quotients go through the decimal type and
// are 0 when a step fails (division by zero included). A sum beyond the 64-bit
// range is 0 as well.
CZTCurrencyEx8 operator+(const CURRENCY& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator+(const CZTCurrencyEx8& a, const CURRENCY& b);
CZTCurrencyEx8 operator+(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator-(const CURRENCY& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator-(const CZTCurrencyEx8& a, const CURRENCY& b);
CZTCurrencyEx8 operator-(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator*(const CURRENCY& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const CURRENCY& b);
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator*(const CZTCurrencyEx8& a, const double& b);
CZTCurrencyEx8 operator*(const double& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator/(const CURRENCY& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const CURRENCY& b);
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const CZTCurrencyEx8& b);
CZTCurrencyEx8 operator/(const CZTCurrencyEx8& a, const double& b);
CZTCurrencyEx8 operator/(const double& a, const CZTCurrencyEx8& b);
