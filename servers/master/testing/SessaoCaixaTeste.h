#pragma once
// The central-database user and session the servers' tests start from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

// User 1 "CAIXA" written to the central database and let into `empresa`, and
// a session of it in *sessao. Call under ASSERT_NO_FATAL_FAILURE.
inline void AbreSessaoCaixa(CBaseCentral& base, const std::string& empresa, int32_t* sessao) {
    UsuarioCentral u;
    u.codigo = 1;
    u.nome = "CAIXA";
    ASSERT_TRUE(GravaUsuarioCentral(base, u));
    ASSERT_TRUE(LiberaEmpresaUsuario(base, 1, empresa));
    *sessao = CriaSessao(base, empresa, 1);
    ASSERT_NE(*sessao, 0);
}
