#pragma once
// What the sale closing's clearing and the next start's recovery share.
#include <memory>

#include "contracts/local/RegistrosDPL.h"

class CVendaroTEF;
class IVendaroTelaVenda;

// The TEF client of the module last used ("ModuloTEF", else the till's
// `moduloControle`), whose constructor rewrites "ModuloTEF", with
// "ModuloTEF" kept as it was when nothing is pending. It writes the
// settings store only, in one commit or in the caller's batch. The client
// when a transaction is pending (to be settled by `RecuperaPendentes`
// outside any batch), else none; none as well without a module.
std::unique_ptr<CVendaroTEF> ClienteTEFPendente(IVendaroTelaVenda& tela, char moduloControle);

// Whether the export folder holds the coupon's file ("<serial>-<COO>.txt")
// with this coupon's header (its day, time and COO). The export is written
// under a temporary name and renamed, so a file found under its name is
// whole.
bool VendaExportada(const REG_DPL_CONTROLE& controle, const REG_DPL_CX_CC& cupom);
