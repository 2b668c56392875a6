#pragma once
// A coupon's item as the printer printed and totalled it, worked out from
// what the till stored, for the fiscal files: its gross, discount, surcharge
// and net, the share of the closing's discount or surcharge its final value
// holds, and what it adds to the day's ISS discounts, surcharges and
// cancellations (the Mapa Resumo keeps those of ICMS only).
#include <cstdint>

#include "contracts/local/RegistrosDPL.h"

// Ten-thousandths: gross = quantity x unit price in cents (half up, or cut
// on a printer that truncates: `arredondamento` 'T'), the discount as the
// item sale sent it, the surcharge per unit times the quantity.
struct SValoresItemImpresso {
    int64_t bruto = 0, desconto = 0, acrescimo = 0;
    int64_t Liquido() const { return bruto - desconto + acrescimo; }
};
SValoresItemImpresso ValoresItemImpresso(const REG_DPL_CX_CI& item, char arredondamento);

// The item's share of the closing's discount (negative) or surcharge
// (positive), ten-thousandths: its final value at cents less its printed
// net. The closing spreads its discount over the items still sold; an item
// taken off during the sale keeps its net as its final value, so its share
// is 0 whether or not its coupon was cancelled afterwards.
int64_t AjusteFechamentoItem(const REG_DPL_CX_CI& item, char arredondamento);

// A service's item (its sale went to an ISS totaliser).
bool ItemDeISS(const REG_DPL_CX_CI& item);

// The ISS partial totalisers of a Z reduction, ten-thousandths, summed over
// its coupons as the printer sums them: an item's discount and surcharge
// (an item taken off too), the shares of the closing's discount and
// surcharge, and the cancellations: an item taken off with its net, every
// item of a cancelled coupon still sold with its net and share; a service
// sold under substitution, exempt or non-incidence (not taken off, its
// coupon not cancelled) with its net and share.
struct STotaisISS {
    int64_t descontos = 0, acrescimos = 0, cancelamentos = 0;
    int64_t substituicao = 0, isentos = 0, naoIncidencia = 0;
};
void SomaItemTotaisISS(STotaisISS& totais, const REG_DPL_CX_CC& cupom, const REG_DPL_CX_CI& item,
                       char arredondamento);

// A coupon the Z reduction of this Mapa Resumo closed: its ECF's, its COO
// within the reduction's (which may turn from 999999 to 1), issued on the
// movement day or the next (a day's Z may come after midnight).
bool CupomDaReducao(const REG_DPL_MAPA_RESUMO& mapa, const REG_DPL_CX_CC& cupom);
