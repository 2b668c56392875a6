#pragma once
// Money on the framework's currency value, exchanged by value with the value
// edit control: its base, fields and their order are part of that exchange.
#include <cstdint>

#include "foundation/money/OleCurrency.h"
#include "platform/win/WinTypes.h"

class CZTCurrency : public COleCurrency {
public:
    CZTCurrency();
    CZTCurrency(const CZTCurrency& outro);
    virtual ~CZTCurrency();
    CZTCurrency& operator=(const CZTCurrency& outro);

    void SetDuasCasas() { m_casas = 2; }
    void SetQuatroCasas() { m_casas = 4; }
    void SetArredonda(bool arredonda) { m_arredonda = arredonda; }
    int32_t GetCasasDecimais() const { return m_casas; }
    bool GetArredonda() const { return m_arredonda; }

    // Every result carries the left operand's settings.
    CZTCurrency operator+(const CZTCurrency& outro) const;
    CZTCurrency operator-(const CZTCurrency& outro) const;
    CZTCurrency operator*(const CZTCurrency& outro) const;
    CZTCurrency operator/(const CZTCurrency& outro) const;
    CZTCurrency operator/(int32_t divisor) const;
    // The share of parte in this value, in percent (parte x 100 / this).
    CZTCurrency Percentual(const CZTCurrency& parte) const;

private:
    CZTCurrency ComResultado(double resultado) const;
    CZTCurrency ComValor(CURRENCY valor) const;

    int32_t m_casas = 4;
    double m_trabalho1 = 0.0;
    double m_trabalho2 = 0.0;
    CURRENCY m_trabalho3{};
    COleCurrency m_trabalho4;
    COleCurrency m_trabalho5;
    bool m_arredonda = false;
};

// a op b with op one of '*', '+', '-', '/'; *resultado receives every field of
// the computed object. Any other character leaves it as it was.
void Calcula(const CZTCurrency& a, char operador, const CZTCurrency& b, CZTCurrency* resultado);
