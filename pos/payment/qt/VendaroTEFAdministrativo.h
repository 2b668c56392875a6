#pragma once
// Dialog 107 "Tovra ECF - Duplano - TEF": the choice of the card network and
// the TEF manager's administrative functions, run on a worker thread while
// the dialog keeps painting. The logic is CTEFAdministrativo; this window
// gives it the radio buttons (objectName "1106", "1107", "1124"), the OK and
// Cancel buttons ("1", "2"), a queue to the user-interface thread and the
// manager's messages as a queued signal.
#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>

#include "pos/payment/TEFAdministrativo.h"

class QPushButton;
class QRadioButton;

class CVendaroTEFAdministrativo : public QDialog, public IJanelaTEFAdministrativo, public IFilaInterface {
    Q_OBJECT
public:
    CVendaroTEFAdministrativo(IVendaroTelaVenda& tela, BYTE moduloTEF, std::function<bool()> recebimentoContas,
                              QWidget* pai = nullptr);
    ~CVendaroTEFAdministrativo() override;

    bool Executando() const { return m_logica->Executando(); }

    // IJanelaTEFAdministrativo
    HWND GetJanela() override { return reinterpret_cast<HWND>(this); }
    IFilaInterface& Fila() override { return *this; }
    bool RadioMarcado(int controle) override;
    void DefineRadio(int controle, bool marcado, bool habilitado) override;
    void HabilitaBotoes(bool habilita) override;
    void Encerra(bool confirmado) override;
    void PostaMensagemTEF(int wParam, const std::string& texto, DWORD milissegundos) override;
    // IFilaInterface
    void Executa(const std::function<void()>& tarefa) override;
    bool NaInterface() const override;

    void reject() override;   // Esc and Cancel: ignored while the worker runs

signals:
    void mensagemTEF(int wParam, QByteArray texto, quint32 milissegundos);

protected:
    void closeEvent(QCloseEvent* evento) override;

private slots:
    void OnMensagemTEF(int wParam, QByteArray texto, quint32 milissegundos);
    void OnOK();

private:
    QRadioButton* Radio(int controle) const;

    QRadioButton* m_cielo = nullptr;
    QRadioButton* m_tecban = nullptr;
    QRadioButton* m_hipercard = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancelar = nullptr;
    std::unique_ptr<CTEFAdministrativo> m_logica;
};

// The menu command "Funções Administrativas TEF..." (32785) of the till's
// document: numbered message 161 when the sales screen is blocked, else the
// dialog, without parent, run modally (its result is not used).
void OnMenuFuncoesAdministrativasTEF(IVendaroTelaVenda& tela, BYTE moduloTEF, bool bloqueado,
                                     std::function<bool()> recebimentoContas);
