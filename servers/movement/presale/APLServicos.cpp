// The services of the program: the master record through the master-data
// server; the branch, user and product services of the central database.
#include <cstring>
#include <memory>

#include "servers/movement/presale/APLBase.h"
#include "suite/dunmar/ConexaoMestre.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ConexaoProduto.h"
#include "suite/pradex/ConexaoUsuario.h"

ServicosAPL ServicosAPLPadrao() {
    ServicosAPL s;
    s.leMestre = [](const std::string& empresa, uint16_t usuario, int32_t sessao, _REG_JQ_MESTREPS* mestre) {
        CConexaoMestre conexao;
        HRESULT hr = conexao.Inicializa(empresa, usuario, sessao);
        if (FAILED(hr)) return hr;
        return conexao.GetInterface()->Le(mestre);
    };
    // Opening the branch connection checks the session and the user against
    // the company; the integration period read proves the branch data; then
    // the user's own record.
    s.verificaFilialUsuario = [](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        CConexaoFilial filial;
        HRESULT hr = filial.Inicializa(empresa, usuario, sessao, false);
        if (FAILED(hr)) return hr;
        uint8_t periodo[kPeriodoTamanho] = {};
        hr = filial.GetInterface()->LePeriodoIntegracao(periodo);
        filial.Finaliza();
        if (FAILED(hr)) return hr;
        CConexaoUsuario usuarios;
        hr = usuarios.Inicializa(empresa, usuario, sessao);
        if (FAILED(hr)) return hr;
        tagREG_USUARIOPS registro;
        hr = usuarios.GetInterface()->LeUsuario(usuario, &registro);
        usuarios.Finaliza();
        return hr;
    };
    // One product connection serves an order's recomputation, from its
    // opening to its closing.
    auto produtos = std::make_shared<CConexaoProduto>();
    s.abreProdutos = [produtos](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        produtos->SetTrataErros(false);
        produtos->SetTratarMensagens(false);
        return produtos->Inicializa(empresa, usuario, sessao);
    };
    s.leTabelaPreco = [produtos](uint16_t tabela, uint8_t* registro102) {
        IZTHV_Produto* p = produtos->GetInterface();
        if (!p) return kPradexNaoAberta;
        REG_HV_TABELA_PRECOPS t;
        const HRESULT hr = p->LeTabelaPreco(true, tabela, &t);
        if (SUCCEEDED(hr)) std::memcpy(registro102, t.cDados, sizeof t.cDados);
        return hr;
    };
    s.consultaIPI = [produtos](const uint8_t* pedido22, uint8_t* resposta32) {
        IZTHV_Produto* p = produtos->GetInterface();
        if (!p) return kPradexNaoAberta;
        REG_HV_IPI_PEDIDO pedido;
        std::memcpy(&pedido, pedido22, sizeof pedido);
        REG_HV_IPI_RESPOSTA r;
        const HRESULT hr = p->ConsultaIPI(pedido, &r);
        if (SUCCEEDED(hr)) std::memcpy(resposta32, r.cDados, sizeof r.cDados);
        return hr;
    };
    s.fechaProdutos = [produtos] { produtos->Finaliza(); };
    return s;
}
