#pragma once
// The central database of a fiscal-file test, on the backend under test,
// with the movements a till uploaded: a small demo company with its
// manager's session, and the bridge
// loaded by name, whose upload entries store the records as the till's
// synchronisation sends them (a payment form by its pointer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "platform/win/Library.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

class CMovimentosCentraisTeste {
public:
    CMovimentosCentraisTeste() = default;
    ~CMovimentosCentraisTeste() {
        if (m_biblioteca) FreeLibrary(m_biblioteca);
    }
    CMovimentosCentraisTeste(const CMovimentosCentraisTeste&) = delete;
    CMovimentosCentraisTeste& operator=(const CMovimentosCentraisTeste&) = delete;

    // The backend's database, set as the till's, with company DEMO; false
    // when it cannot be made (a failure added) or PostgreSQL is not given
    // (ZT_PREPARA skips then).
    bool Prepara(ZtBackendTeste backend = ZtBackendTeste::sqlite) {
        if (!m_backend.Prepara(backend)) return false;
        std::string erro;
        if (!m_base.Abre(&erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        OpcoesDemo opcoes;
        opcoes.produtos = 2;
        opcoes.servicos = 1;
        opcoes.clientes = 1;
        opcoes.usuarios = {{kGerente, "Gerente", "Senha-Do-Gerente1", true, std::string(33, '0')}};
        if (!CarregaDemo(m_base, opcoes, &erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        m_sessao = CriaSessao(m_base, kEmpresaDemo, kGerente);
        m_biblioteca = LoadLibraryA(kBibliotecaRostal);
        if (!m_biblioteca || m_sessao == 0) ADD_FAILURE() << "bridge not loaded or session not created";
        return m_biblioteca && m_sessao != 0;
    }

    CBaseCentral& Base() { return m_base; }

    void Cupom(REG_DPL_CX_CC cupom, std::vector<REG_DPL_CX_CI> itens, std::vector<REG_DPL_CX_CP> parcelas,
               const std::string& texto = "") {
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais")(
            1, kEmpresaDemo, kGerente, m_sessao, &cupom, &itens, &parcelas, &cheques, texto));
    }
    void Mapa(REG_DPL_MAPA_RESUMO mapa, std::vector<REG_DPL_MR_ALIQ> aliquotas) {
        ASSERT_TRUE(Entrada<RostalMapaResumoFn>("OnAtuMovECF_MapaResumo")(kEmpresaDemo, kGerente, m_sessao, &mapa,
                                                                          &aliquotas));
    }
    void Log(REG_DPL_LOGCOO log) {
        int32_t novo = 0;
        ASSERT_TRUE(Entrada<RostalMovLogCOOFn>("OnAtuMovECF_LogCOO")(kEmpresaDemo, kGerente, m_sessao, &log, &novo));
    }

private:
    static constexpr uint16_t kGerente = 1;

    template <typename F>
    F Entrada(const char* nome) {
        auto f = reinterpret_cast<F>(GetProcAddress(m_biblioteca, (std::string(kPrefixoRostal) + nome).c_str()));
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }

    ZtBaseTeste m_backend;   // outlives the session below
    CBaseCentral m_base;
    int32_t m_sessao = 0;
    HMODULE m_biblioteca = nullptr;
};
