#pragma once
// The sales screen's neighbours in the program: the payment (pos/payment)
// where its member exists, the provisional forms of pos/front for the rest.
// Each entry still provisional forwards to CVendaroVizinhosPadrao in one
// line; when its owner lands, that line becomes the call of the real member.
#include <functional>
#include <memory>

#include "pos/app/TelaVendaAdaptador.h"
#include "pos/front/VendaroVizinhosPadrao.h"
#include "pos/payment/VendaroPagamento.h"

class CVendaroVizinhosApp : public CVendaroVizinhosPadrao {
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
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override;
    void OnFinalizaResumido(CVendaroFormViewLogica& tela) override;
    void OnPainelControle(CVendaroFormViewLogica& tela) override;
    bool RecebimentoContasTEF(CVendaroFormViewLogica& tela) override;
    void OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) override;
    // ---- Promissory note reprint (queries and documents).
    bool ImprimeNotaPromissoria(CVendaroFormViewLogica& tela, WORD ecf, WORD dia, int32_t coo) override;

private:
    CZTAppInfo& m_appInfo;
    std::unique_ptr<CTelaVendaAdaptador> m_adaptador;
    std::unique_ptr<CVendaroPagamento> m_pagamento;
    ExecutorTEFAdministrativo m_executorTEF;
    ExecutorDialogo m_executorResumido, m_executorPainel;
};
