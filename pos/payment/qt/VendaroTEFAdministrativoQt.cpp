/*
 * Builds the TEF dialog's widgets and carries calls between them and the CTEFAdministrativo logic
 * it owns. OK goes to the logic, which reads and sets the widgets through the window interface and
 * ends the dialog with Encerra. Calls from another thread reach the interface thread in two ways:
 * Executa blocks the caller until its task has run, while PostaMensagemTEF queues a signal and
 * returns at once. Closing by the operator is refused for as long as the logic reports that it is
 * running.
 */
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

#include "platform/win/CodePage.h"
#include "pos/payment/qt/VendaroTEFAdministrativo.h"
#include "suite/wobrel/Wobrel.h"

namespace {

QString Texto(const char* cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

// The control number becomes the objectName in decimal (1106 gives "1106"), which is how the tests
// find the widget.
QRadioButton* NovoRadio(int controle, const char* texto, QWidget* pai) {
    auto* r = new QRadioButton(Texto(texto), pai);
    r->setObjectName(QString::number(controle));
    return r;
}

}  // namespace

CVendaroTEFAdministrativo::CVendaroTEFAdministrativo(IVendaroTelaVenda& tela, BYTE moduloTEF,
                                                     std::function<bool()> recebimentoContas, QWidget* pai)
    : QDialog(pai) {
    setObjectName(QStringLiteral("107"));
    setWindowTitle(Texto("Tovra ECF - Duplano - TEF"));
    setModal(true);

    auto* fora = new QGroupBox(Texto("Transferência Eletrônica de Fundos"), this);
    auto* explica = new QLabel(
        Texto("Esse procedimento fará uma chamada de Funções Administrativas para TEF à uma das operadoras abaixo:"),
        fora);
    explica->setWordWrap(true);
    // The radios share this box as parent, and Qt's automatic exclusivity works among siblings of
    // one parent.
    auto* grupo = new QGroupBox(fora);
    m_cielo = NovoRadio(kRadioCielo, "Cielo - American Express - RedeCard", grupo);
    m_tecban = NovoRadio(kRadioTecban, "TECBAN (Tecnologia Bancária) - BanriSul", grupo);
    m_hipercard = NovoRadio(kRadioHipercard, "HiperCard", grupo);
    auto* radios = new QVBoxLayout(grupo);
    radios->addWidget(m_cielo);
    radios->addWidget(m_tecban);
    radios->addWidget(m_hipercard);
    auto* dentro = new QVBoxLayout(fora);
    dentro->addWidget(explica);
    dentro->addWidget(grupo);

    m_ok = new QPushButton(Texto("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancelar = new QPushButton(Texto("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_ok);
    botoes->addWidget(m_cancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(fora);
    tudo->addLayout(botoes);
    setFixedWidth(420);

    connect(m_ok, &QPushButton::clicked, this, &CVendaroTEFAdministrativo::OnOK);
    connect(m_cancelar, &QPushButton::clicked, this, &CVendaroTEFAdministrativo::reject);
    connect(this, &CVendaroTEFAdministrativo::mensagemTEF, this, &CVendaroTEFAdministrativo::OnMensagemTEF,
            Qt::QueuedConnection);

    // Comes after the widgets are built, because the logic may call back into this window and
    // HabilitaBotoes uses the button pointers unchecked.
    m_logica = std::make_unique<CTEFAdministrativo>(*this, tela, moduloTEF, std::move(recebimentoContas));
    m_logica->OnInitDialog();
}

// Members are destroyed before the QDialog base, so the logic goes while the child widgets still
// exist.
CVendaroTEFAdministrativo::~CVendaroTEFAdministrativo() = default;

QRadioButton* CVendaroTEFAdministrativo::Radio(int controle) const {
    switch (controle) {
    case kRadioCielo: return m_cielo;
    case kRadioTecban: return m_tecban;
    case kRadioHipercard: return m_hipercard;
    default: return nullptr;
    }
}

bool CVendaroTEFAdministrativo::RadioMarcado(int controle) {
    QRadioButton* r = Radio(controle);
    return r && r->isChecked();
}

// Marking a radio here does not unmark the others, since exclusivity is off at that moment; the
// caller has to set each radio it wants changed. An unknown number is ignored.
void CVendaroTEFAdministrativo::DefineRadio(int controle, bool marcado, bool habilitado) {
    QRadioButton* r = Radio(controle);
    if (!r) return;
    // Unmarking one radio of an exclusive group needs the group's exclusivity off.
    r->setAutoExclusive(false);
    r->setChecked(marcado);
    r->setAutoExclusive(true);
    r->setEnabled(habilitado);
}

void CVendaroTEFAdministrativo::HabilitaBotoes(bool habilita) {
    m_ok->setEnabled(habilita);
    m_cancelar->setEnabled(habilita);
}

// Calls the base class versions by name: this class's own reject would refuse to close while the
// logic still counts as running.
void CVendaroTEFAdministrativo::Encerra(bool confirmado) {
    if (confirmado)
        QDialog::accept();
    else
        QDialog::reject();
}

// The bytes are copied into the QByteArray, so the caller's string may be gone by the time the
// queued slot runs. Passing the size keeps embedded zero bytes.
void CVendaroTEFAdministrativo::PostaMensagemTEF(int wParam, const std::string& texto, DWORD milissegundos) {
    emit mensagemTEF(wParam, QByteArray(texto.data(), static_cast<qsizetype>(texto.size())),
                     static_cast<quint32>(milissegundos));
}

void CVendaroTEFAdministrativo::Executa(const std::function<void()>& tarefa) {
    // A blocking queued call from the interface thread to itself would deadlock, so the task is
    // run directly there.
    if (NaInterface()) return tarefa();
    // Capturing by reference is enough because the caller stays blocked until the task has
    // finished. The interface thread must be processing events, or the call never returns.
    QMetaObject::invokeMethod(this, [&tarefa] { tarefa(); }, Qt::BlockingQueuedConnection);
}

bool CVendaroTEFAdministrativo::NaInterface() const { return QThread::currentThread() == thread(); }

void CVendaroTEFAdministrativo::reject() {
    if (m_logica && m_logica->Executando()) return;
    QDialog::reject();
}

void CVendaroTEFAdministrativo::closeEvent(QCloseEvent* evento) {
    if (m_logica && m_logica->Executando()) {
        // A close event starts out accepted, so returning without this would let Qt hide the
        // window during the run.
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void CVendaroTEFAdministrativo::OnMensagemTEF(int wParam, QByteArray texto, quint32 milissegundos) {
    m_logica->OnMensagemTEF(wParam, texto.toStdString(), milissegundos);
}

void CVendaroTEFAdministrativo::OnOK() { m_logica->OnOK(); }

void OnMenuFuncoesAdministrativasTEF(IVendaroTelaVenda& tela, BYTE moduloTEF, bool bloqueado,
                                     std::function<bool()> recebimentoContas) {
    if (bloqueado) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    CVendaroTEFAdministrativo dialogo(tela, moduloTEF, std::move(recebimentoContas));
    // The nested event loop serves the worker's blocking calls and queued messages until the
    // dialog ends, so tela has to stay valid for that whole time.
    dialogo.exec();
}
