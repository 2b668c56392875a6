/*
 * Rebuilds an item's printed values from its stored quantity, price, discount and surcharge, and
 * sums services into the ISS totals. AjusteFechamentoItem sets the net of ValoresItemImpresso
 * against the stored final value, and SomaItemTotaisISS uses both. CupomDaReducao stands apart and
 * tells which coupons belong to a Z reduction.
 */
#include "suite/nuvrel/NuvrelItemImpresso.h"

#include "foundation/money/Arredondamento.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// A value of four decimals at cents, half away from zero, still in ten-thousandths.
int64_t NosCentavos(int64_t valor4) { return zt_money_arredonda::UnidadesMeioLongeDoZero(valor4, 100) * 100; }

}  // namespace

SValoresItemImpresso ValoresItemImpresso(const REG_DPL_CX_CI& i, char arredondamento) {
    SValoresItemImpresso v;
    // Two values of four decimals multiply to eight, which may not fit 64 bits.
    const __int128 produto = static_cast<__int128>(i.vQuantidade) * i.vValorUnitario;   // 8 decimals
    __int128 centavos = produto / 1000000;
    // 1,5 x 3,33 is 499500000: 499 cents and a remainder of 500000, so 5,00, or 4,99 with 'T'.
    if (arredondamento != 'T' && produto % 1000000 >= 500000) ++centavos;
    v.bruto = static_cast<int64_t>(centavos) * 100;
    v.desconto = CJQLCalculo::DescontoItem(i.vValorUnitario, i.vQuantidade, i.vValorDescUnit,
                                           i.cDescontoEmPercentual != 0);
    v.acrescimo = i.vValorAcreUnit * i.vQuantidade / 10000;
    return v;
}

int64_t AjusteFechamentoItem(const REG_DPL_CX_CI& i, char arredondamento) {
    return NosCentavos(i.vValorFinalVenda) - NosCentavos(ValoresItemImpresso(i, arredondamento).Liquido());
}

bool ItemDeISS(const REG_DPL_CX_CI& i) { return i.cTipo == 1 || i.cSitTributariaECF == 'S'; }

void SomaItemTotaisISS(STotaisISS& t, const REG_DPL_CX_CC& cupom, const REG_DPL_CX_CI& i, char arredondamento) {
    if (!ItemDeISS(i)) return;
    const SValoresItemImpresso v = ValoresItemImpresso(i, arredondamento);
    const int64_t ajuste = AjusteFechamentoItem(i, arredondamento);
    // A final value of 9,50 against a net of 10,00 gives a share of -5000, added here as a
    // discount of 5000.
    t.descontos += NosCentavos(v.desconto) + (ajuste < 0 ? -ajuste : 0);
    t.acrescimos += NosCentavos(v.acrescimo) + (ajuste > 0 ? ajuste : 0);
    // Taken off, or sold on a coupon cancelled afterwards: its final value is
    // what the printer moved to the cancellations.
    if (i.cCancelado == 1 || cupom.cStatus == 1) {
        t.cancelamentos += NosCentavos(i.vValorFinalVenda);
        return;
    }
    switch (i.cSitTributariaECF) {
    case 'F': t.substituicao += NosCentavos(i.vValorFinalVenda); break;
    case 'I': t.isentos += NosCentavos(i.vValorFinalVenda); break;
    case 'N': t.naoIncidencia += NosCentavos(i.vValorFinalVenda); break;
    default: break;
    }
}

bool CupomDaReducao(const REG_DPL_MAPA_RESUMO& z, const REG_DPL_CX_CC& cc) {
    if (cc.iPonteiroECF != z.iPonteiroECF || z.lCOOInicial <= 0 || z.lCOOFinal <= 0) return false;
    if (cc.iDataEmissao < z.iDataMovimento || cc.iDataEmissao > z.iDataMovimento + 1) return false;
    const int32_t coo = cc.lNumeroCupom;
    // When the counter turned, say from 999990 to 20, COO 999995 passes the first test and 5 the
    // second, while 500 passes neither.
    return z.lCOOInicial <= z.lCOOFinal ? coo >= z.lCOOInicial && coo <= z.lCOOFinal
                                        : coo >= z.lCOOInicial || coo <= z.lCOOFinal;
}
