#pragma once
// The sales screen's neighbours in the program: the payment (pos/payment),
// the document's utility library and list digest, the suite's trace output.
// Until the screen is bound (Liga), an entry does nothing and answers that
// nothing was done.
#include <functional>
#include <memory>

#include "pos/app/TelaVendaAdaptador.h"
#include "pos/front/VendaroVizinhos.h"
#include "pos/payment/VendaroPagamento.h"

class CVendaroDoc;

class CVendaroVizinhosApp : public IVendaroVizinhos {
public:
    // How the TEF administrative dialog is run (tests replace it): the
    // screen, the TEF module, the blocked flag and the bill payment.
    using ExecutorTEFAdministrativo =
        std::function<void(IVendaroTelaVenda&, BYTE, bool, std::function<bool()>)>;

    explicit CVendaroVizinhosApp(CZTAppInfo& appInfo);
    ~CVendaroVizinhosApp() override;

    // Binds the sales screen (before its start).
    void Liga(CVendaroFormViewLogica& tela, HWND janela);
    CTelaVendaAdaptador* Adaptador() { return m_adaptador.get(); }
    CVendaroPagamento* Pagamento() { return m_pagamento.get(); }
    void SetExecutorTEFAdministrativo(ExecutorTEFAdministrativo executor) { m_executorTEF = std::move(executor); }
    // How the summary closing and the control panel are run (tests replace
    // them): true when the dialog ended with OK.
    using ExecutorDialogo = std::function<bool(IVendaroTelaVenda&)>;
    void SetExecutorResumido(ExecutorDialogo executor) { m_executorResumido = std::move(executor); }
    void SetExecutorPainel(ExecutorDialogo executor) { m_executorPainel = std::move(executor); }

    // Payment.
    bool VerificaTEFPendente() override;
    bool RetomaFechamentoInterrompido() override;
    void LimpaRegistroFechamento() override;
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override;
    void OnFinalizaResumido(CVendaroFormViewLogica& tela) override;
    void OnPainelControle(CVendaroFormViewLogica& tela) override;
    bool RecebimentoContasTEF(CVendaroFormViewLogica& tela) override;
    void OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) override;
    // The document's utility library: loaded when the document holds its
    // handle; its "_JQL_Inicializa" called when the entry is present.
    bool TemNuvrel() override;
    void InicializaNuvrel(const std::string& empresa, uint16_t usuario, int32_t sessao) override;
    // One line of the suite's formatted trace output (Quelmo).
    void Rastro(const std::string& linha) override;
    // The digest of the installed-files list that the document keeps.
    std::string GetMD5ListaProgramas() override;
    // ---- Promissory note reprint (queries and documents).
    bool ImprimeNotaPromissoria(CVendaroFormViewLogica& tela, WORD ecf, WORD dia, int32_t coo) override;

private:
    CVendaroDoc* Documento() const;

    CZTAppInfo& m_appInfo;
    CVendaroFormViewLogica* m_tela = nullptr;
    std::unique_ptr<CTelaVendaAdaptador> m_adaptador;
    std::unique_ptr<CVendaroPagamento> m_pagamento;
    ExecutorTEFAdministrativo m_executorTEF;
    ExecutorDialogo m_executorResumido, m_executorPainel;
};
