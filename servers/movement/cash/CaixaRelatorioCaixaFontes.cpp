// The cash report's sources over the central database and the outside
// services: every read through the report's memo, so each distinct record,
// grid text, pre-sale and order document is asked for once per report. The
// pre-sale server is reached on the first pre-sale's coupon: a report without
// one does not need it, and its failure never ends the report.
#include <cstring>
#include <memory>

#include "servers/movement/cash/CaixaRelatorioCaixa.h"
#include "servers/movement/cash/RelatorioMemo.h"

namespace {

// One object serves one report at a time. Abre builds the memo and Fecha destroys it, and the read
// methods use m_memo without a check, so they may be called only between a successful Abre and its
// Fecha.
class CFontesRelatorioCaixa final : public IFontesRelatorioCaixa {
   public:
    HRESULT Abre(const std::string& empresa, uint16_t usuario, int32_t sessao) override {
        m_memo = std::make_unique<CRelatorioMemo>(empresa, usuario, sessao);
        // Each step runs only if the one before it succeeded: the connections, the grid service,
        // then the table of system types, which decides whether the document service is opened.
        HRESULT hr = m_memo->Abre({ConexaoRelatorio::vendedor, ConexaoRelatorio::cliente, ConexaoRelatorio::quorvo,
                                   ConexaoRelatorio::condicao, ConexaoRelatorio::emissora, ConexaoRelatorio::produto,
                                   ConexaoRelatorio::servico, ConexaoRelatorio::filial});
        if (SUCCEEDED(hr)) hr = m_memo->AbreServicoGrade();
        const TIPOS_SISTEMAS* tipos = nullptr;
        if (SUCCEEDED(hr)) hr = m_memo->TiposSistemas(&tipos);
        // A failed read, a null table or a zero byte all mean no order documents.
        m_documento = SUCCEEDED(hr) && tipos && tipos->cTipos[kTipoSistemaDocumentoPedido] != 0;
        if (SUCCEEDED(hr) && m_documento) hr = m_memo->AbreServicoDocumento();
        // A half-finished open is undone here, so a caller that gets a failure holds no memo.
        if (FAILED(hr)) Fecha();
        return hr;
    }
    void Fecha() override {
        // The guard lets Fecha run again, or after an Abre that failed and already closed.
        if (m_memo) m_memo->Finaliza();
        m_memo.reset();
    }
    bool DocumentoEmUso() const override { return m_documento; }

    HRESULT LeVendedor(uint16_t p, const ZT_VENDEDOR** r) override {
        return m_memo->Vendedor(p, r);
    }
    HRESULT LeEmissora(uint16_t p, const tagREG_EMISSORPS** r) override {
        return m_memo->Emissora(p, r);
    }
    HRESULT LeCliente(uint32_t p, const ZTCFRT** r) override {
        return m_memo->Cliente(static_cast<int32_t>(p), r);
    }
    HRESULT LeRepresentante(uint32_t p, const ZTCFRT** r) override {
        return m_memo->Representante(static_cast<int32_t>(p), r);
    }
    HRESULT LeCondicao(uint16_t p, const _REG_COND_PAGTOPS** r) override {
        return m_memo->Condicao(p, r);
    }
    HRESULT LeFormaPagamento(uint16_t p, const _REG_DOCUMENTOPS** r) override {
        return m_memo->FormaPagamento(p, r);
    }
    HRESULT LeProdutoLight(uint32_t p, const _REG_PRODUTOLITEPS** r) override {
        return m_memo->ProdutoLight(static_cast<int32_t>(p), 0, r);
    }
    HRESULT LeProduto(uint32_t p, const _REG_PRODUTOPS** r) override {
        return m_memo->Produto(static_cast<int32_t>(p), 0, r);
    }
    HRESULT LeServico(uint32_t p, const _REG_SERVICOSPS** r) override {
        return m_memo->Servico(static_cast<int32_t>(p), 0, r);
    }
    HRESULT LeUnidade(uint16_t u, const REG_HV_UNIDADEPS** r) override {
        return m_memo->Unidade(u, r);
    }
    HRESULT TextoGrade(uint16_t grade, uint16_t item, std::string* texto) override {
        const REG_TEXTO_GRADEPS* l = nullptr;
        const HRESULT hr = m_memo->TextoGrade(grade, item, &l);
        // Only S_OK with a record fills the text. Another success code, such as S_FALSE, is
        // returned with *texto as the caller left it.
        if (hr == S_OK && l) {
            // A text that fills the whole field has no terminating zero, so its length is bounded
            // by the field's size.
            const char* p = reinterpret_cast<const char*>(l->cDados) + kTextoGrade;
            *texto = std::string(p, strnlen(p, kTextoGradeTamanho));
        }
        return hr;
    }
    HRESULT LeChavePedidoPreVenda(uint32_t posicao, uint16_t ma, uint32_t* chave) override {
        const uint32_t* l = nullptr;
        const HRESULT hr = m_memo->ChavePedidoPreVenda(static_cast<int32_t>(posicao), ma, &l);
        // On failure or a null answer *chave keeps the caller's value, so the caller must set it
        // beforehand or check the result.
        if (SUCCEEDED(hr) && l) *chave = *l;
        return hr;
    }
    HRESULT LeNumeroDocumento(uint32_t chave, std::string* numero) override {
        const std::string* l = nullptr;
        const HRESULT hr = m_memo->NumeroDocumentoPedido(static_cast<int32_t>(chave), &l);
        if (SUCCEEDED(hr) && l) *numero = *l;
        return hr;
    }
    void AntecipaDocumentos(const std::vector<uint32_t>& chaves) override {
        // Does nothing when the document service was not opened, so the caller need not ask
        // DocumentoEmUso first.
        if (m_documento) m_memo->AntecipaDocumentosPedido(chaves);
    }

   private:
    std::unique_ptr<CRelatorioMemo> m_memo;
    bool m_documento = false;
};

}  // namespace

// A new object at each call, so two reports never share a memo.
std::shared_ptr<IFontesRelatorioCaixa> CriaFontesRelatorioCaixa() { return std::make_shared<CFontesRelatorioCaixa>(); }
