// The cash report's sources over the central database and the outside
// services.
#include "servers/movement/cash/CaixaRelatorioCaixa.h"

namespace {

class CFontesRelatorioCaixa final : public IFontesRelatorioCaixa {
public:
    HRESULT Abre(const std::string&, uint16_t, int32_t) override { return E_NOTIMPL; }
    void Fecha() override {}
    bool DocumentoEmUso() const override { return false; }
    HRESULT LeVendedor(uint16_t, ZT_VENDEDOR*) override { return E_NOTIMPL; }
    HRESULT LeEmissora(uint16_t, tagREG_EMISSORPS*) override { return E_NOTIMPL; }
    HRESULT LeCliente(uint32_t, ZTCFRT*) override { return E_NOTIMPL; }
    HRESULT LeRepresentante(uint32_t, ZTCFRT*) override { return E_NOTIMPL; }
    HRESULT LeCondicao(uint16_t, _REG_COND_PAGTOPS*) override { return E_NOTIMPL; }
    HRESULT LeFormaPagamento(uint16_t, tagREG_FORMA_PAGAMENTOPS*) override { return E_NOTIMPL; }
    HRESULT LeProdutoLight(uint32_t, _REG_PRODUTOLITEPS*) override { return E_NOTIMPL; }
    HRESULT LeProduto(uint32_t, _REG_PRODUTOPS*) override { return E_NOTIMPL; }
    HRESULT LeServico(uint32_t, _REG_SERVICOSPS*) override { return E_NOTIMPL; }
    HRESULT LeUnidade(uint16_t, REG_HV_UNIDADEPS*) override { return E_NOTIMPL; }
    HRESULT TextoGrade(uint16_t, uint16_t, std::string*) override { return E_NOTIMPL; }
    HRESULT LeChavePedidoPreVenda(uint32_t, uint16_t, uint32_t*) override { return E_NOTIMPL; }
    HRESULT LeNumeroDocumento(uint32_t, std::string*) override { return E_NOTIMPL; }
};

}  // namespace

std::shared_ptr<IFontesRelatorioCaixa> CriaFontesRelatorioCaixa() { return std::make_shared<CFontesRelatorioCaixa>(); }
