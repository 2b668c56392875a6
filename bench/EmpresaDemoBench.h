#pragma once
// The demo company for the till's benchmarks: the demo seed with `produtos`
// products in the embedded central database of this ZT_ROOT, opened as user 1
// (a supervisor) on a new session. Null when something fails, the reason on
// stderr.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

inline std::unique_ptr<CZTAppInfo> AbreEmpresaDemo(int produtos, int32_t& sessao) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    {
        CBaseCentral central;
        std::string erro;
        OpcoesDemo opcoes;
        opcoes.produtos = produtos;
        opcoes.servicos = 1;
        opcoes.clientes = 1;
        opcoes.usuarios = {{1, "SUPERVISOR", "Senha-Sup1", true, std::string(33, '1')}};
        if (!central.Abre(&erro) || !CarregaDemo(central, opcoes, &erro)) {
            std::fprintf(stderr, "%s\n", erro.c_str());
            return nullptr;
        }
        sessao = CriaSessao(central, kEmpresaDemo, 1);
    }
    auto app = std::make_unique<CZTAppInfo>();
    REG_DPL_CONTROLE& c = app->GetControle();
    std::strcpy(c.cCodigoEmpresa, kEmpresaDemo);
    c.iUsuario = 1;
    c.lSessao = sessao;
    c.cEmpresaLinhaComando = 1;
    if (!app->AbreEmpresa()) return nullptr;
    return app;
}
