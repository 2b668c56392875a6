#pragma once
// Marks of a coupon cancelled while open, in reserved bytes of its stored
// records.
// Whether a cancelled coupon was cancelled while still open on the printer
// (its payments given up, or cut short by a crash): its closing message,
// which names a customer in full, was never printed. Kept in the coupon
// header's first reserved byte, zero in every record written before; a
// coupon closed and then cancelled leaves it zero.
#include "contracts/local/RegistrosDPL.h"

inline bool CupomCanceladoAberto(const REG_DPL_CX_CC& cupom) { return cupom.cReservado[0] == 1; }
inline void MarcaCupomCanceladoAberto(REG_DPL_CX_CC* cupom) { cupom->cReservado[0] = 1; }

// Whether the printer never registered an instalment of a coupon cancelled
// while open (its payment never reached the printer: the closing was cut
// short before it, or never began). Kept in the instalment's first reserved
// byte, zero in every record written before and whenever the printer's
// text of the coupon could not be read.
inline bool ParcelaNaoRegistrada(const REG_DPL_CX_CP& parcela) { return parcela.cReservado[0] == 1; }
inline void MarcaParcelaNaoRegistrada(REG_DPL_CX_CP* parcela) { parcela->cReservado[0] = 1; }
