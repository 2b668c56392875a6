#pragma once
// What tests of the back office's central-database users share: a company
// with some users and a session opened by the first of them.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

#include <soci/soci.h>

// Creates company `empresa` (when missing) with the users given (each new
// user named "U<code>") and returns a session of the first user; 0 when the
// database cannot be opened.
inline int32_t PreparaEmpresaComSessao(const std::string& empresa, std::initializer_list<uint32_t> usuarios) {
    CBaseCentral base;
    if (!base.Abre() || usuarios.size() == 0) return 0;
    base.Sessao() << "INSERT INTO empresa (codigo) VALUES (:e) ON CONFLICT DO NOTHING", soci::use(empresa);
    for (uint32_t u : usuarios) {
        UsuarioCentral usuario;
        usuario.codigo = u;
        usuario.nome = "U" + std::to_string(u);
        if (!GravaUsuarioCentral(base, usuario) || !LiberaEmpresaUsuario(base, u, empresa)) return 0;
    }
    return CriaSessao(base, empresa, *usuarios.begin());
}

// A field of a record the connections hand out.
template <class T>
T CampoPradex(const uint8_t* dados, size_t offset) {
    T v{};
    std::memcpy(&v, dados + offset, sizeof v);
    return v;
}
