// A bridge for the synchronisation's tests: it answers the connection test,
// every refresh entry but the customers' one and the movement uploads, each
// writing nothing and answering true. Built as librostal.so into a folder of
// its own; the tests load it by its full path.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"

// C linkage gives each entry its plain name as the symbol, and default visibility keeps that name
// exported even from a build that hides symbols. The macro ends in the return type, so a use
// supplies only name, parameters and body. A C symbol carries no parameter types: a signature that
// differs from the caller's still loads and then misreads its arguments.
#define ENTRADA extern "C" __attribute__((visibility("default"))) bool

using S = std::string;

ENTRADA _ROSTAL_DPL_OnTesteConexaoBaseCentral() { return true; }

// The parameters stay unnamed because no body reads them. Strings pass by value through C linkage,
// so this library and its loader need the same standard library ABI.
ENTRADA _ROSTAL_DPL_OnAtuMestreECF(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuLogoEmpresa(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadUsuarios(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadProdutos(S, uint16_t, int32_t, S, S, S, S, S, S, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadGradesPro(S, uint16_t, int32_t, S, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadTabPrePro(S, uint16_t, int32_t, S, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadAliqFil(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadServicos(S, uint16_t, int32_t, S, S, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadTabPreSer(S, uint16_t, int32_t, S, S) { return true; }
// No _ROSTAL_DPL_OnAtuCadClientes.
ENTRADA _ROSTAL_DPL_OnAtuCadCondPgto(S, uint16_t, int32_t, S, S, S, S, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadFormaPgto(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadVendedores(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadMensagens(S, uint16_t, int32_t, S) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadEmissores(S, uint16_t, int32_t, S, S) { return true; }

// Neither the receipt record nor the vectors are dereferenced, so null pointers are accepted here.
ENTRADA _ROSTAL_DPL_OnAtuMovECF_CuponsFiscais(uint16_t, S, uint16_t, int32_t, REG_DPL_CX_CC*,
                                              const std::vector<REG_DPL_CX_CI>*, const std::vector<REG_DPL_CX_CP>*,
                                              const std::vector<REG_DPL_CX_CP_CHQ>*, S) {
    return true;
}
ENTRADA _ROSTAL_DPL_OnAtuMovECF_LogCOO(S, uint16_t, int32_t, REG_DPL_LOGCOO*, int32_t* resultado) {
    // The one output among these entries. Zero is stored so the caller does not go on with
    // whatever its variable held before; a null pointer skips the store.
    if (resultado) *resultado = 0;
    return true;
}
ENTRADA _ROSTAL_DPL_OnAtuMovECF_MapaResumo(S, uint16_t, int32_t, REG_DPL_MAPA_RESUMO*,
                                           const std::vector<REG_DPL_MR_ALIQ>*) {
    return true;
}
ENTRADA _ROSTAL_DPL_OnAtuMovECF_TrocaOperador(S, uint16_t, int32_t, REG_DPL_TROCA_OPERADOR*,
                                              const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>*) {
    return true;
}
ENTRADA _ROSTAL_DPL_GravaLogCOO(S, uint16_t, int32_t, uint16_t, REG_DPL_LOGCOO*) { return true; }
