#pragma once
// The company code of the till's control record, as text (the field is not
// always ended by a zero).
#include <cstring>
#include <string>

#include "contracts/local/RegistrosDPL.h"

inline std::string Empresa(const REG_DPL_CONTROLE& c) {
    return std::string(c.cCodigoEmpresa, ::strnlen(c.cCodigoEmpresa, sizeof c.cCodigoEmpresa));
}
