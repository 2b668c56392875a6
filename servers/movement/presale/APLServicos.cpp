// The services of the program: the master record through the master-data
// server, the branch and user check through the central database. The product
// service is not reached from here yet: an order pre-sale fails to number.
#include "servers/movement/presale/APLBase.h"
#include "suite/dunmar/ConexaoMestre.h"
#include "suite/pradex/ConexaoPradex.h"

ServicosAPL ServicosAPLPadrao() {
    ServicosAPL s;
    s.leMestre = [](const std::string& empresa, uint16_t usuario, int32_t sessao, _REG_JQ_MESTREPS* mestre) {
        CConexaoMestre conexao;
        HRESULT hr = conexao.Inicializa(empresa, usuario, sessao);
        if (FAILED(hr)) return hr;
        return conexao.GetInterface()->Le(mestre);
    };
    // Opening the branch connection checks the session and the user against
    // the company; the integration period read proves the branch data.
    s.verificaFilialUsuario = [](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        CConexaoFilial filial;
        HRESULT hr = filial.Inicializa(empresa, usuario, sessao, false);
        if (FAILED(hr)) return hr;
        uint8_t periodo[kPeriodoTamanho] = {};
        hr = filial.GetInterface()->LePeriodoIntegracao(periodo);
        filial.Finaliza();
        return hr;
    };
    s.abreProdutos = [] { return E_NOTIMPL; };
    s.leTabelaPreco = [](uint16_t, uint8_t*) { return E_NOTIMPL; };
    s.consultaIPI = [](const uint8_t*, uint8_t*) { return E_NOTIMPL; };
    s.fechaProdutos = [] {};
    return s;
}
