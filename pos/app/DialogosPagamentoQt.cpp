/*
 * Builds four runners, each of which creates its dialog on the stack, blocks in exec() and hands
 * over results only after acceptance. They run after this function has returned, so the window and
 * `app`, held by pointer and by reference, must outlive the returned struct.
 */
#include "pos/app/DialogosPagamento.h"

#include <QDialog>
#include <QWidget>

#include "pos/front/qt/VendaroDialogosQt.h"

SDialogosPagamento DialogosPagamentoQt(HWND janela, const CZTAppInfo& app) {
    // The handle must carry a QWidget pointer; a native window handle would be used as a widget.
    QWidget* pai = reinterpret_cast<QWidget*>(janela);
    SDialogosPagamento dialogos;
    // The open company's lookup: the payment's company is the application's.
    dialogos.solicitaOperadora = [pai, &app](const std::string&, int32_t& administradora, BYTE& creditoDebito) {
        CVendaroSolicitaOperadora dialogo(pai, app);
        if (dialogo.exec() != QDialog::Accepted) return false;
        // Even after acceptance, a false from the getter reaches the caller as a cancel.
        return dialogo.GetAdministradora(administradora, creditoDebito);
    };
    dialogos.leCheques = [pai](std::string& banco, std::string& agencia, std::string& conta,
                               std::string& compensacao, std::string& numero) {
        CVendaroLeCheques dialogo(pai);
        if (dialogo.exec() != QDialog::Accepted) return false;
        return dialogo.GetDadosCheque(banco, agencia, conta, compensacao, numero);
    };
    dialogos.controleAuxiliar = [pai](const std::string& rotulo, const std::string& inicial, std::string& valor) {
        CVendaroControleAuxiliar dialogo(pai);
        // Set before exec(), which returns only once the operator has finished.
        dialogo.SetRotuloValor(rotulo, inicial);
        if (dialogo.exec() != QDialog::Accepted) return false;
        valor = dialogo.GetValor();
        return true;
    };
    dialogos.autorizacao = [pai](REG_DPL_CONTROLE& registro, uint16_t& codigo) {
        CVendaroAutorizacao dialogo(pai, registro);
        // On cancel `codigo` keeps the caller's value.
        if (dialogo.exec() != QDialog::Accepted) return false;
        codigo = dialogo.GetCodigoUsuario();
        return true;
    };
    return dialogos;
}
