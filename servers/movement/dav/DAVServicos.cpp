// The report's reads in the program: the central database through the Pradex
// connections, opened for one report and closed after it.
#include <cstring>
#include <memory>

#include "servers/movement/dav/DAVBase.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

struct ConexoesDAV {
    CConexaoQuorvo formas;
};

std::string Texto(const uint8_t* p, size_t maximo) {
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, maximo));
}

}  // namespace

LeitoresDAV LeitoresDAVPadrao() {
    auto conexoes = std::make_shared<std::unique_ptr<ConexoesDAV>>();
    LeitoresDAV l;
    l.abre = [conexoes](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        auto c = std::make_unique<ConexoesDAV>();
        const HRESULT hr = c->formas.Inicializa(empresa, usuario, sessao);
        if (FAILED(hr)) return hr;
        *conexoes = std::move(c);
        return S_OK;
    };
    l.fecha = [conexoes] {
        if (*conexoes) (*conexoes)->formas.Finaliza();
        conexoes->reset();
    };
    l.nomeFormaPgto = [conexoes](uint16_t ponteiro, std::string* nome) -> HRESULT {
        if (!*conexoes) return E_UNEXPECTED;
        tagREG_FORMA_PAGAMENTOPS r{};
        const HRESULT hr = (*conexoes)->formas.LeFormaPagamento(ponteiro, &r);
        if (FAILED(hr)) return hr;
        *nome = Texto(r.cDados + kFormaPagamentoNome, kFormaPagamentoTamanhoNome);
        return S_OK;
    };
    // The seller, customer, condition, product, grid and service reads of the
    // central database are not reachable from here yet.
    l.nomeCliente = [](uint32_t, std::string*) { return E_NOTIMPL; };
    l.nomeVendedor = [](uint16_t, std::string*) { return E_NOTIMPL; };
    l.nomeCondicao = [](uint16_t, std::string*) { return E_NOTIMPL; };
    l.leServico = [](const tagREG_JQ_ITENS_DAVPS&, TextosItemDAV*) { return E_NOTIMPL; };
    l.leProduto = [](const tagREG_JQ_ITENS_DAVPS&, TextosItemDAV*) { return E_NOTIMPL; };
    return l;
}

VerificaSessaoDAV VerificaSessaoDAVPadrao() {
    // Opening the branch connection checks the session and the user against the company.
    return [](const std::string& empresa, uint16_t usuario, int32_t sessao) {
        CConexaoFilial filial;
        const HRESULT hr = filial.Inicializa(empresa, usuario, sessao, false);
        if (SUCCEEDED(hr)) filial.Finaliza();
        return hr;
    };
}
