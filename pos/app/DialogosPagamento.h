#pragma once
// How the screen adapter runs the payment's four dialogs (card administrator
// 130, cheque line 110, auxiliary control value 126, supervisor authorisation
// 124). Each runner answers false when the operator cancels. The program runs
// the Qt dialogs; tests give scripted runners so nothing waits on a modal
// dialog.
#include <cstdint>
#include <functional>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

struct SDialogosPagamento {
    std::function<bool(const std::string& empresa, int32_t& administradora, BYTE& creditoDebito)> solicitaOperadora;
    std::function<bool(std::string& banco, std::string& agencia, std::string& conta, std::string& compensacao,
                       std::string& numeroCheque)>
        leCheques;
    std::function<bool(const std::string& rotulo, const std::string& valorInicial, std::string& valor)>
        controleAuxiliar;
    // Runs over the record it is given: the adapter hands it a copy of the
    // session record, so an approval never changes the session user.
    std::function<bool(REG_DPL_CONTROLE& registro, uint16_t& codigo)> autorizacao;
};

class CZTAppInfo;

// The sales screen's Qt dialogs, owned by `janela` (the form; may be null),
// over the open company of `app`.
SDialogosPagamento DialogosPagamentoQt(HWND janela, const CZTAppInfo& app);
