#pragma once
// The payment logic of the till, apart from any window: it reaches the sales
// screen only through IVendaroTelaVenda.
#include "contracts/local/RegistrosDPL.h"
#include "foundation/money/ZTCurrencyEx.h"

class IVendaroTelaVenda;

class CVendaroPagamento {
public:
    // `controle` is the till's control record (its TEF module setting among it).
    CVendaroPagamento(IVendaroTelaVenda& tela, REG_DPL_CONTROLE& controle) : m_tela(tela), m_controle(controle) {}

    // The start-up check of a transaction left pending by an earlier run:
    // false only when one is pending and the manager does not answer (the
    // screen calls again after 1000 ms).
    bool VerificaTEFPendente();

    // A bill payment through the TEF manager (module 2), its receipt printed
    // twice in a managerial report: true when printed and confirmed, or when
    // `executa` is false (the printer check only); false on any failure, the
    // approval then undone.
    bool RecebimentoContasTEF(CZTCurrencyEx valor, bool executa);

private:
    IVendaroTelaVenda& m_tela;
    REG_DPL_CONTROLE& m_controle;
};
