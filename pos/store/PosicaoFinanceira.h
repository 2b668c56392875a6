#pragma once
// A coupon's instalment in the customer's financial position: which
// instalments go there and their posting record, the same whether the
// closing posts it or a later upload posts what the closing could not (the
// central database keeps one posting per coupon and instalment, and refuses
// another record under the same key).
#include <cstddef>
#include <cstdint>

#include "contracts/bridge/Rostal.h"
#include "contracts/local/RegistrosDPL.h"

// Instalments of forms paid through TEF or of kind 1 never go.
inline bool VaiParaPosicaoFinanceira(const REG_DPL_FORMAPGTO& forma) { return forma.cTEF == 0 && forma.cTipo != 1; }

// The posting of instalment `indice` (from 0) of the coupon; the instalment
// names its form as the till holds it (record number in file 16).
inline REG_DPL_POS_FIN_CX LancamentoPosicaoFinanceira(const REG_DPL_CX_CC& cupom, const REG_DPL_CX_CP& parcela,
                                                      size_t indice) {
    REG_DPL_POS_FIN_CX r{};
    r.vVlrParcela = parcela.vValorParcela;
    r.lPtrCliente = static_cast<uint32_t>(cupom.lPonteiroCliente);
    r.lNrCupom = cupom.lNumeroCupom;
    r.iPtrFormaPgto = parcela.iPonteiroFormaPgto;
    r.iPtrECF = cupom.iPonteiroECF;
    r.iDataCupom = cupom.iDataEmissao;
    r.iDataParcela = parcela.iDataVencimento;
    r.iNrParcela = static_cast<uint16_t>(indice + 1);
    return r;
}
