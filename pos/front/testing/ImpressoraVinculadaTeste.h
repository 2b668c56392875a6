#pragma once
// The set-up the sales screen's tests share: the till installed in the test's
// ZT_ROOT with the simulated Bematech printer on COM1 through the printer
// layer, the demo company loaded into the embedded central database, the
// till's application opened on it with its local files refreshed and the
// printer bound in the control record. Each step records its failures with
// gtest's fatal assertions: call it through ASSERT_NO_FATAL_FAILURE.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"

// The simulated printer's clock, the first line of its control file.
inline constexpr const char* kRelogioImpressoraTeste = "clock 2026-12-14 10:20:30\n";

// The demo company's users the tests log in with.
inline UsuarioDemo SupervisorTeste() { return {1, "SUPERVISOR", "Senha-Sup1", true, std::string(33, '1')}; }
inline UsuarioDemo CaixaTeste() { return {2, "CAIXA", "caixa", false, std::string(33, '0')}; }

// The demo company the tests load: 4 products, `servicos` services,
// `clientes` customers and the users `usuarios`; its ECF the simulated printer.
inline OpcoesDemo OpcoesDemoTeste(int clientes, std::vector<UsuarioDemo> usuarios, int servicos = 2) {
    OpcoesDemo opcoes;
    opcoes.produtos = 4;
    opcoes.servicos = servicos;
    opcoes.clientes = clientes;
    opcoes.usuarios = std::move(usuarios);
    return opcoes;
}

// The till installed in the test's root as zt-instala installs it, and the
// simulated printer's clock set. `pastaInstalacao`, when given, receives the
// installation folder.
inline void InstalaComImpressoraSimulada(std::string* pastaInstalacao = nullptr) {
    const ResultadoInstalacao instalacao = InstalaTovra(ZtSourceDir() + "data");
    ASSERT_TRUE(instalacao.ok);
    if (pastaInstalacao) *pastaInstalacao = instalacao.pastaInstalacao;
    ::mkdir(ZtPath("ecfsim").c_str(), 0755);
    std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste;
}

// The installed-files list of the PAF-ECF in `pasta`, naming the test's own
// "Vendaro" and "libnuvrel.so", each file holding its name.
inline void InstalaListaArquivosPAFTeste(const std::string& pasta) {
    std::ofstream lista(pasta + kListaArquivosPAF, std::ios::trunc);
    for (const char* nome : {"Vendaro", "libnuvrel.so"}) {
        lista << nome << "\n";
        std::ofstream(pasta + nome, std::ios::trunc) << nome;
    }
}

// The demo company loaded into the embedded central database in the test's
// root, then the statements `sql` run on it; `sessao` receives the session.
inline void CarregaEmpresaDemo(ZtBaseTeste& baseTeste, const OpcoesDemo& opcoes, int32_t& sessao,
                               const std::vector<std::string>& sql = {}) {
    ASSERT_TRUE(baseTeste.Prepara(ZtBackendTeste::sqlite));
    CBaseCentral base;
    sessao = ZtCarregaBaseDemo(base, opcoes, kEmpresaDemo);
    ASSERT_NE(sessao, 0);
    for (const std::string& comando : sql) base.Sessao() << comando;
}

// The till's application as its launcher starts it: the demo company, user
// `usuario` and session `sessao`, not opened yet.
inline std::unique_ptr<CZTAppInfo> AppEmpresaDemo(uint16_t usuario, int32_t sessao) {
    auto app = std::make_unique<CZTAppInfo>();
    REG_DPL_CONTROLE& c = app->GetControle();
    std::strcpy(c.cCodigoEmpresa, kEmpresaDemo);
    c.iUsuario = usuario;
    c.lSessao = sessao;
    c.cEmpresaLinhaComando = 1;
    return app;
}

// The same application with the company opened.
inline void AbreEmpresaDemo(std::unique_ptr<CZTAppInfo>& app, int32_t sessao, uint16_t usuario = 1) {
    app = AppEmpresaDemo(usuario, sessao);
    ASSERT_TRUE(app->AbreEmpresa());
}

// The local files refreshed from the central database, in the order given.
using AtualizacaoTeste = bool (CVendaroDados::*)(const std::string&, uint16_t, int32_t);
inline void AtualizaCadastros(CZTAppInfo& app, std::initializer_list<AtualizacaoTeste> atualizacoes) {
    CVendaroDados dados;
    const std::string e = app.GetCodigoEmpresa();
    const REG_DPL_CONTROLE& c = app.GetControle();
    for (AtualizacaoTeste atualiza : atualizacoes) ASSERT_TRUE((dados.*atualiza)(e, c.iUsuario, c.lSessao));
}

// The local files a sale at the till reads: the master ECF, emitters, users,
// customers, products and services with their price tables, and the rates.
inline void AtualizaCadastrosVenda(CZTAppInfo& app) {
    AtualizaCadastros(app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                            &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadClientes,
                            &CVendaroDados::AtualizaCadProdutos, &CVendaroDados::AtualizaCadTabPrePro,
                            &CVendaroDados::AtualizaCadServicos, &CVendaroDados::AtualizaCadTabPreSer,
                            &CVendaroDados::AtualizaCadAliqFil});
}

// The kinds of the demo company's COO log entries, oldest first.
inline std::vector<int> TiposLogCOODemo() {
    std::vector<REG_DPL_LOGCOO> logs;
    CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs);
    std::vector<int> tipos;
    for (const auto& l : logs) tipos.push_back(l.cTipoOperacao);
    return tipos;
}

// The control record bound to the printer of serial `serie` at `ponteiroECF`
// (none for an empty serial and 0), written to the local control file.
inline void GravaVinculo(REG_DPL_CONTROLE& c, const std::string& serie, uint16_t ponteiroECF = 1) {
    std::strcpy(c.cNumeroSerie, serie.c_str());
    c.iPonteiroECF = ponteiroECF;
    ASSERT_TRUE(CVendaroDados().GravaControle(c));
}

// The demo company (one customer, the supervisor) opened with the files a
// sale reads, its control record (branch 1, SP) bound to the printer of
// serial `serie`, and a copy of that record in $ZT_ROOT/controle.bin for a
// child process that sells on the same root.
inline void PreparaEmpresaParaFilho(ZtBaseTeste& baseTeste, std::unique_ptr<CZTAppInfo>& app,
                                    const std::string& serie) {
    ::mkdir(ZtPath("exporta").c_str(), 0755);
    OpcoesDemo opcoes = OpcoesDemoTeste(1, {SupervisorTeste()}, 1);
    opcoes.numeroSerieECF = serie;
    int32_t sessao = 0;
    ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(baseTeste, opcoes, sessao));
    ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(app, sessao));
    ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
        *app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
               &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadFormaPgto,
               &CVendaroDados::AtualizaCadProdutos, &CVendaroDados::AtualizaCadTabPrePro,
               &CVendaroDados::AtualizaCadAliqFil}));
    REG_DPL_CONTROLE& c = app->GetControle();
    c.iFilial = 1;
    std::strcpy(c.cUF, "SP");
    ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, serie));
    std::ofstream(ZtPath("controle.bin"), std::ios::binary).write(reinterpret_cast<const char*>(&c), sizeof c);
}
