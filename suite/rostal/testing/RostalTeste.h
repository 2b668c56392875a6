#pragma once
// Fixture of the bridge tests: a private ZT_ROOT, a central database on the
// backend under test loaded with a small demo, a session of its manager, and
// the bridge loaded by name as the till loads it.
#include <gtest/gtest.h>

#include <soci/soci.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/ZTArqEx.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "contracts/bridge/Rostal.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Library.h"

class RostalTeste : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    static constexpr uint16_t kGerente = 1;
    static constexpr const char* kSenhaGerente = "Senha-Do-Gerente1";

    // Returns false when the test must stop (skipped or failed).
    bool Prepara(int produtos = 60) {
        if (!m_teste.Prepara(GetParam())) return false;
        std::string erro;
        if (!m_base.Abre(&erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        OpcoesDemo opcoes;
        opcoes.produtos = produtos;
        opcoes.servicos = 8;
        opcoes.clientes = 12;
        opcoes.usuarios = {{kGerente, "Gerente", kSenhaGerente, true, std::string(33, '0')},
                           {2, "Caixa", "caixa", false, "000011100111000010000000000000000"}};
        if (!CarregaDemo(m_base, opcoes, &erro)) {
            ADD_FAILURE() << erro;
            return false;
        }
        m_sessao = CriaSessao(m_base, kEmpresaDemo, kGerente);
        m_biblioteca = LoadLibraryA(kBibliotecaRostal);
        if (!m_biblioteca || m_sessao == 0) {
            ADD_FAILURE() << "bridge not loaded or session not created";
            return false;
        }
        return true;
    }
    void TearDown() override {
        if (m_biblioteca) FreeLibrary(m_biblioteca);
    }

    template <typename F>
    F Entrada(const char* nome) {
        return reinterpret_cast<F>(GetProcAddress(m_biblioteca, (std::string(kPrefixoRostal) + nome).c_str()));
    }

    std::string Arquivo(int numero) const { return m_root.path() + "arq" + std::to_string(numero) + ".dat"; }

    // Every record of a file, record 0 included, through the record-file class.
    template <typename R>
    std::vector<R> Le(int numero) {
        std::vector<R> registros;
        CZTArqEx arq;
        arq.SetUsaCatalogo(0);
        if (arq.Abre(Arquivo(numero).c_str(), 'L', sizeof(R), 0) != 0) {
            ADD_FAILURE() << "cannot open file " << numero;
            return registros;
        }
        EXPECT_EQ(arq.GetTamanhoArquivo() % static_cast<int>(sizeof(R)), 0) << "file " << numero;
        const int n = arq.GetQuantidadeRegistros();
        for (int i = 0; i <= n; ++i) {
            R r{};
            EXPECT_EQ(arq.LeRegistro(i, &r), 0) << "file " << numero << " record " << i;
            registros.push_back(r);
        }
        return registros;
    }

    template <typename R>
    static bool Zerado(const R& r) {
        static const R zero{};
        return std::memcmp(&r, &zero, sizeof(R)) == 0;
    }

    ZtBaseTeste m_teste;
    CBaseCentral m_base;
    int32_t m_sessao = 0;
    HMODULE m_biblioteca = nullptr;
};
