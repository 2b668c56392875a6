#pragma once
// The central-database connections a movement server's report reads names and
// item texts through (the DAV and the pre-sale servers): opened for one report
// in a fixed order, closed after it.
#include <array>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ConexaoProduto.h"

struct CConexoesRelatorio {
    CConexaoVendedor vendedores;
    CConexaoCliente clientes;
    CConexaoQuorvo formas;
    CConexaoCondicaoPagamento condicoes;
    CConexaoProduto produtos;
    CConexaoGradesProduto grades;
    CConexaoServico servicos;

    CConexoesRelatorio() = default;
    CConexoesRelatorio(const CConexoesRelatorio&) = delete;
    CConexoesRelatorio& operator=(const CConexoesRelatorio&) = delete;
    ~CConexoesRelatorio() { Fecha(); }

    // Opens every connection in order; a failure closes those already open
    // and is returned. A product the report cannot read is its own answer,
    // never a message of the connection's.
    HRESULT Abre(const std::string& empresa, uint16_t usuario, int32_t sessao) {
        produtos.SetTrataErros(false);
        produtos.SetTratarMensagens(false);
        for (CConexaoPradex* c : Todas()) {
            const HRESULT hr = c->Inicializa(empresa, usuario, sessao);
            if (FAILED(hr)) {
                Fecha();
                return hr;
            }
        }
        return S_OK;
    }
    void Fecha() {
        for (CConexaoPradex* c : Todas()) c->Finaliza();
    }

private:
    std::array<CConexaoPradex*, 7> Todas() {
        return {&vendedores, &clientes, &formas, &condicoes, &produtos, &grades, &servicos};
    }
};
