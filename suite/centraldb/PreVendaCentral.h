#pragma once
// Pre-sales in the central database: the header's fixed 600 bytes, its items
// and its parcels, each kept whole, under the pre-sale's position in its
// month (the month of its emission day). The till reads a pre-sale, and later
// hands it back with what it did to it; only those fields are taken.
//
// A rewrite is one of three, told apart by what the till sends:
//   taking       cECFNF 1, no COO, status 0: succeeds only while the stored
//                pre-sale is open (cECFNF 0, status 0), so of two tills
//                taking it at once one only succeeds;
//   giving back  cECFNF 0, no COO, status 0: only a pre-sale taken and not
//                yet naming a coupon is opened again (the till's coupon did
//                not open);
//   writing back with its coupon (a COO, or status 2): refused when the
//                stored pre-sale names another coupon.
// Each is one conditional write of the row as read. What a rewrite changes,
// and nothing else:
//   cECFNF             only upwards (a fiscal note is never turned back into
//                      a coupon or into "none"), but for the giving back;
//   cStatus            as given, except that a pre-sale once deleted or
//                      cancelled is not set back to open (the back office
//                      may have deleted it while the till was selling it);
//   lNumeroCupom       as given (the COO of the coupon issued from it);
//   iDataEmissaoCupom  as given.
// Every other header byte, the items and the parcels stay as stored. The
// pre-sale is found by lPosFisica and the month of iDataEmissao, and must
// carry the stored lNumeroSeqAPL.
//
// Orders: a pre-sale's order (lChavePedido, as stored) is marked cancelled
// in `pedido`, the row created when the order has not reached the central
// database yet. A pre-sale without an order has nothing to cancel.
#include <cstdint>
#include <string>

#include "contracts/servers/RegistrosAPL.h"

class CBaseCentral;

// Stores a pre-sale whole, replacing the one at its position and month.
// False when the record has no position (lPosFisica) or no valid emission day.
bool IncluiPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro);
// Fills the record and its lists; lPosFisica and the counts come from what was
// found. False, with the record zeroed, when there is no such pre-sale.
bool LePreVendaCentral(CBaseCentral& base, const std::string& empresa, uint32_t posicao, uint16_t ma,
                       tagREG_JQ_APLPS* registro);
// Writes back a till's take, sale or cancellation of a pre-sale, only over
// the state it came from (see the .cpp). A record marked not issued gives the
// pre-sale back: one naming no coupon while the stored one names none, one
// naming a coupon (cancelled unsold) while the stored one names that coupon.
bool RegravaPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro);
bool CancelaPedidoPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro);
// Whether the order is marked cancelled (false also when it is unknown).
bool PedidoCanceladoCentral(CBaseCentral& base, const std::string& empresa, uint32_t chavePedido);
