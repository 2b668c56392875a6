#include "foundation/money/ZTCurrency.h"

#include "platform/win/OleAuto.h"

namespace {

double ParaDouble(CURRENCY c) {
    double d = 0.0;
    VarR8FromCy(c, &d);
    return d;
}

// Rounds through the platform's currency conversion: to 4 decimals directly,
// to 2 by moving the point two places first.
double ArredondaPelaMoeda(double x, int32_t casas) {
    const double escala = casas == 2 ? 100.0 : 1.0;
    CURRENCY c;
    if (FAILED(VarCyFromR8(x / escala, &c))) return x;
    return ParaDouble(c) * escala;
}

}  // namespace

CZTCurrency::CZTCurrency() = default;
CZTCurrency::CZTCurrency(const CZTCurrency& outro) = default;
CZTCurrency::~CZTCurrency() = default;
CZTCurrency& CZTCurrency::operator=(const CZTCurrency& outro) = default;

// The left operand's settings, the given value; 2 decimals cut the value to
// whole hundredths.
CZTCurrency CZTCurrency::ComValor(CURRENCY valor) const {
    CZTCurrency r(*this);
    r.m_cur = valor;
    if (r.m_casas == 2) r.m_cur.int64 = r.m_cur.int64 / 100 * 100;
    return r;
}

// A product or quotient computed in double. A result beyond the currency range
// (a division by zero among them) is 0 and invalid.
CZTCurrency CZTCurrency::ComResultado(double resultado) const {
    if (m_arredonda && (m_casas == 2 || m_casas == 4))
        resultado = ArredondaPelaMoeda(resultado, m_casas);
    CURRENCY c;
    c.int64 = 0;
    const bool ok = SUCCEEDED(VarCyFromR8(resultado, &c));
    CZTCurrency r = ComValor(ok ? c : CURRENCY{});
    r.m_status = ok ? m_status : invalid;
    return r;
}

CZTCurrency CZTCurrency::operator+(const CZTCurrency& outro) const {
    const COleCurrency soma = COleCurrency::operator+(outro);
    CZTCurrency r = ComValor(soma.m_cur);
    r.m_status = soma.GetStatus();
    return r;
}

CZTCurrency CZTCurrency::operator-(const CZTCurrency& outro) const {
    const COleCurrency diferenca = COleCurrency::operator-(outro);
    CZTCurrency r = ComValor(diferenca.m_cur);
    r.m_status = diferenca.GetStatus();
    return r;
}

CZTCurrency CZTCurrency::operator*(const CZTCurrency& outro) const {
    return ComResultado(ParaDouble(m_cur) * ParaDouble(outro.m_cur));
}

CZTCurrency CZTCurrency::operator/(const CZTCurrency& outro) const {
    return ComResultado(ParaDouble(m_cur) / ParaDouble(outro.m_cur));
}

CZTCurrency CZTCurrency::operator/(int32_t divisor) const {
    return ComResultado(ParaDouble(m_cur) / static_cast<double>(divisor));
}

CZTCurrency CZTCurrency::Percentual(const CZTCurrency& parte) const {
    return ComResultado(ParaDouble(parte.m_cur) * 100.0 / ParaDouble(m_cur));
}

void Calcula(const CZTCurrency& a, char operador, const CZTCurrency& b, CZTCurrency* resultado) {
    if (!resultado) return;
    switch (operador) {
        case '*': *resultado = a * b; break;
        case '+': *resultado = a + b; break;
        case '-': *resultado = a - b; break;
        case '/': *resultado = a / b; break;
        default: break;
    }
}
