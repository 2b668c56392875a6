#pragma once
// The company code of the till's control record, as text (the field is not
// always ended by a zero).
#include <cstring>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/text/Texto.h"

inline std::string Empresa(const REG_DPL_CONTROLE& c) {
    return TextoDoCampo(c.cCodigoEmpresa);
}
