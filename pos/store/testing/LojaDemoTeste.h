#pragma once
// The local store's fixture over a central database holding the demo company
// (on each backend the test is instantiated with): the company loaded with
// the manager alone as its user, and the till's data reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pos/store/VendaroDados.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"

class LojaDemoTeste : public LojaLocalTeste, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    static constexpr const char* kDemo = "DEMO";

    // The demo with `produtos` products, `servicos` services and eight
    // customers; false when the database or the load failed.
    bool PreparaDemo(int produtos, int servicos) {
        if (!m_teste.Prepara(GetParam())) return false;
        OpcoesDemo opcoes;
        opcoes.produtos = produtos;
        opcoes.servicos = servicos;
        opcoes.clientes = 8;
        opcoes.usuarios = {{1, "Gerente", "Abc-123", true, std::string(33, '0')}};
        m_sessao = ZtCarregaBaseDemo(m_base, opcoes, kDemo);
        return m_sessao != 0;
    }

    ZtBaseTeste m_teste;
    CBaseCentral m_base;
    int32_t m_sessao = 0;
    CVendaroDados m_dados;
};
