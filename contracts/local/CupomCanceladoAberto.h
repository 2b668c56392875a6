#pragma once
// Whether a cancelled coupon was cancelled while still open on the printer
// (its payments given up, or cut short by a crash): its closing message,
// which names a customer in full, was never printed. Kept in the coupon
// header's first reserved byte, zero in every record written before; a
// coupon closed and then cancelled leaves it zero.
#include "contracts/local/RegistrosDPL.h"

inline bool CupomCanceladoAberto(const REG_DPL_CX_CC& cupom) { return cupom.cReservado[0] == 1; }
inline void MarcaCupomCanceladoAberto(REG_DPL_CX_CC* cupom) { cupom->cReservado[0] = 1; }
