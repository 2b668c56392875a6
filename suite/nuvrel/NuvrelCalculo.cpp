// The till's item arithmetic: discount limit, discount application and the
// item calculation record. Integer money only.
//
// Item calculation (CJQLCalculo::CalcularValoresItemCupom):
//   d  = price decimals (3 when asked, else 2); q = quantity kept at its
//        decimals (0 to 3), truncated; p8 = the unit price kept at d decimals,
//        truncated.
//   IPI of one unit (u8): with the rate kind (byte 78 = 1) p8 x rate / 10000
//        (rate in hundredths of a percent), otherwise the fixed value per
//        unit; kept at d decimals, half to even (as the product entry does).
//   When the IPI is part of the sale price (byte 77 = 1) the unit price to
//        print is p8 + u8; otherwise p8.
//   Gross = printed unit price (4 decimals) x q, at 2 decimals half away from
//        zero; discount of the item as CJQLCalculo::DescontoItem on the
//        printed unit price; item total = gross - discount (never below 0).
//   IPI of the item = u8 (4 decimals) x q, at 2 decimals, truncated (as the
//        item sale stores it).
#include <algorithm>

#include "suite/nuvrel/Nuvrel.h"

namespace {

using i128 = __int128;

// n / d rounded half to even; d > 0.
int64_t DivideMetadePar(i128 n, i128 d) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    i128 q = n / d;
    const i128 r = n % d;
    if (2 * r > d || (2 * r == d && (q % 2) != 0)) ++q;
    return static_cast<int64_t>(negativo ? -q : q);
}

// n / d rounded half away from zero; d > 0.
int64_t DivideMetadeAcima(i128 n, i128 d) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    i128 q = n / d;
    if (2 * (n % d) >= d) ++q;
    return static_cast<int64_t>(negativo ? -q : q);
}

int64_t Potencia10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// A ten-thousandths count kept at `casas` decimals (0..4), truncated.
int64_t TruncaCasas4(int64_t valor, int casas) {
    casas = std::clamp(casas, 0, 4);
    const int64_t passo = Potencia10(4 - casas);
    return valor - valor % passo;
}

CURRENCY ComoCurrency(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

}  // namespace

int64_t CJQLCalculo::DescontoItem(int64_t precoUnitario4, int64_t quantidade4, int64_t descontoUnitario4,
                                  bool descontoEmPercentual) {
    int64_t unitario2 = 0;   // hundredths
    if (descontoEmPercentual) {
        // The rate in hundredths of a percent, as a 16-bit number.
        const int64_t taxa = std::min<int64_t>(descontoUnitario4 / 100, 32767);
        unitario2 = DivideMetadePar(static_cast<i128>(precoUnitario4) * taxa, 1000000);
    } else {
        unitario2 = DivideMetadePar(descontoUnitario4, 100);
    }
    const int64_t item2 = DivideMetadePar(static_cast<i128>(unitario2) * quantidade4, 10000);
    return item2 * 100;
}

bool CJQLCalculo::ValidarDesconto(const CZTCurrencyEx8& valorUnitario, const CZTCurrencyEx& quantidade,
                                  const CZTCurrencyEx& desconto, const CZTCurrencyEx& descontoMaximo,
                                  bool descontoEmPercentual, bool maximoEmPercentual) {
    const i128 d4 = desconto.GetValor();
    const i128 m4 = descontoMaximo.GetValor();
    const i128 u8 = valorUnitario.GetValor();
    if (d4 == 0) return true;
    if (d4 < 0 || m4 <= 0) return false;
    const i128 e10 = 10000000000LL;
    if (maximoEmPercentual) {
        if (descontoEmPercentual) return d4 <= m4;
        // (d4 / 1e4) / (u8 / 1e8) x 100 <= m4 / 1e4
        if (u8 <= 0) return false;
        return d4 * e10 <= m4 * u8;
    }
    // An amount per unit against an amount per unit.
    if (descontoEmPercentual) return u8 * d4 <= m4 * e10;   // u x d% <= m
    return d4 <= m4;
}

bool CJQLCalculo::AplicaDesconto(const CZTCurrencyEx8& precoUnitario, CZTCurrencyEx& total,
                                 const CZTCurrencyEx8& descontoUnitario, const CZTCurrencyEx& quantidade,
                                 bool /*arredonda*/, bool descontoEmPercentual, int casasQuantidade) {
    const int64_t p4 = precoUnitario.GetValor() / 10000;
    const int64_t d4 = descontoUnitario.GetValor() / 10000;
    const int64_t q4 = TruncaCasas4(quantidade.GetValor(), casasQuantidade);
    if (d4 < 0 || q4 < 0 || p4 < 0) return false;
    const int64_t desconto = DescontoItem(p4, q4, d4, descontoEmPercentual);
    int64_t resultado = total.GetValor() - desconto;
    const bool cabe = resultado >= 0;
    if (!cabe) resultado = 0;
    total.SetValor(ComoCurrency(resultado));
    return cabe;
}

bool CJQLCalculo::CalcularValoresItemCupom(REG_JQLCALCULO_VALOR_ITEM_CUPOM* c) {
    if (!c) return false;
    c->vValorDescItem = 0;
    c->vValorTotal = 0;
    c->vValorTotalIPI = 0;
    c->cDescontoEmPercentual = c->cDescontoEmPercentual ? 1 : 0;
    if (c->vValorUnitario8 < 0 || c->vQuantidade < 0 || c->vValorDescUnit < 0) return false;

    const int casasPreco = c->cCasasPreco == 3 ? 3 : 2;
    const int64_t passo8 = Potencia10(8 - casasPreco);
    const int64_t q4 = TruncaCasas4(c->vQuantidade, std::min<int>(c->cCasasQuantidade, 3));
    int64_t p8 = c->vValorUnitario8 - c->vValorUnitario8 % passo8;

    int64_t ipiUnitario8 = 0;
    if (c->cIPIPorAliquota == 1)
        ipiUnitario8 = DivideMetadePar(static_cast<i128>(p8) * c->iAliquotaIPI, static_cast<i128>(10000) * passo8) *
                       passo8;
    else if (c->vValorIPIFixo > 0)
        ipiUnitario8 = DivideMetadePar(static_cast<i128>(c->vValorIPIFixo) * 10000, passo8) * passo8;
    if (c->cIPINoPreco == 1) p8 += ipiUnitario8;

    const int64_t p4 = p8 / 10000;
    const int64_t bruto4 = DivideMetadeAcima(static_cast<i128>(p4) * q4, 1000000) * 100;
    const int64_t desconto4 = DescontoItem(p4, q4, c->vValorDescUnit, c->cDescontoEmPercentual != 0);
    const int64_t ipi4 = static_cast<int64_t>(static_cast<i128>(ipiUnitario8 / 10000) * q4 / 1000000) * 100;

    c->vValorUnitario8 = p8;
    c->vValorDescItem = desconto4;
    c->vValorTotal = std::max<int64_t>(bruto4 - desconto4, 0);
    c->vValorTotalIPI = ipi4;
    return true;
}

namespace {
// ten-thousandths to cents, half away from zero, back in ten-thousandths.
int64_t ArredondaCentavos(int64_t v) {
    const int64_t q = v / 100, r = v % 100;
    if (r >= 50) return (q + 1) * 100;
    if (r <= -50) return (q - 1) * 100;
    return q * 100;
}
}  // namespace

bool CJQLCalculo::CalcularImpostosAproxCupom(const std::vector<REG_JQLCALCULO_IMPOSTOS_ITEM>& itens,
                                             REG_JQLCALCULO_IMPOSTOS_CUPOM* resultado) {
    if (resultado == nullptr) return false;
    *resultado = {};
    for (const auto& item : itens) {
        resultado->vImposto += item.vValor * item.iAliquota / 10000;
        resultado->vPIS += item.vValor * item.iAliquotaPIS / 10000;
        resultado->vCOFINS += item.vValor * item.iAliquotaCOFINS / 10000;
        resultado->vAdicional += item.vValorAdicional;
    }
    resultado->vImposto = ArredondaCentavos(resultado->vImposto);
    resultado->vPIS = ArredondaCentavos(resultado->vPIS);
    resultado->vCOFINS = ArredondaCentavos(resultado->vCOFINS);
    resultado->vAdicional = ArredondaCentavos(resultado->vAdicional);
    return true;
}
