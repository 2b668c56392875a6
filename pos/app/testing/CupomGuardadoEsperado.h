#pragma once
// The till's stored final values of a coupon against the coupon worked out
// apart from the till (CupomEsperado.h: the seed and what the operator
// typed): each stored item's quantity, unit price, final value (its net plus
// its share of the closing's discount or surcharge) and cancelled mark; and
// each item line of the movements file (unit, quantity, unit price,
// discount, surcharge, net total, cancellation). The printer's journal is not
// read here: a figure stored or written wrong is told even where the journal
// is not compared.
#include <map>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "pos/app/testing/CupomEsperado.h"

namespace cupom_esperado {

// `esperados` with their `ajuste` set (RateiaDescontoFechamento) against the
// stored items of one coupon, in their order; `cupomCancelado`: the whole
// coupon was cancelled, so every stored item is cancelled. The differences,
// one per line (empty: equal).
std::string DiferencasValoresGuardados(const std::vector<SItemImpresso>& esperados,
                                       const std::vector<REG_DPL_CX_CI>& guardados, bool cupomCancelado);

// `esperados` against one coupon's item records of the movements file, each
// as its fields by name ("codigo", "unidade", "quantidade", "preco",
// "desconto", "acrescimo", "total", "cancelado", "quantidade_cancelada",
// "valor_cancelado"), in their order. One difference per line (empty: equal).
std::string DiferencasItensArquivo(const std::vector<SItemImpresso>& esperados,
                                   const std::vector<std::map<std::string, std::string>>& registros,
                                   bool cupomCancelado);

}  // namespace cupom_esperado
