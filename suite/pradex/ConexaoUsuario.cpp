/*
 * Copies one user of the connected company from the central database into a fixed 256-byte record,
 * zeroed first so that a failed read leaves no old data.
 */
#include "suite/pradex/ConexaoUsuario.h"

#include <algorithm>
#include <cstring>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

HRESULT CConexaoUsuario::LeUsuario(uint16_t codigo, tagREG_USUARIOPS* usuario) {
    if (!usuario) return static_cast<HRESULT>(0x80040858u);
    std::memset(usuario, 0, sizeof *usuario);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    UsuarioCentral u;
    if (codigo == 0 || !LeUsuarioEmpresa(*m_base, m_empresa, codigo, &u)) return kPradexNaoEncontrado;
    std::memcpy(usuario->cDados + kUsuarioCodigo, &codigo, sizeof codigo);
    // A name of 40 bytes or more fills its field, and byte 189, still zero, ends it.
    std::memcpy(usuario->cDados + kUsuarioNome, u.nome.data(), std::min(u.nome.size(), kUsuarioTamanhoNome));
    return S_OK;
}
