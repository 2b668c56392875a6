/*
 * Builds the small modal dialogs of the till: authorisation, auxiliary control number, cheque
 * reading, card administrator and consumer data. Each constructor has Monta lay out the frame and
 * buttons, then fills the returned grid with its own widgets. The confirming button ends in the
 * dialog's own accept(), which converts the typed text, checks it where the dialog has a rule,
 * stores the result in members and only then calls QDialog::accept(). Callers therefore run the
 * dialog first and read the members after it was accepted.
 */
#include "foundation/ui/PedidoAutorizacao.h"
#include "pos/front/qt/VendaroDialogosQt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/win/CodePage.h"
#include "platform/win/MessageBox.h"
#include "pos/front/VendaroDialogos.h"
#include "pos/front/qt/SuiteFrontQt.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/corvel/qt/CorvelMascara.h"
#include "suite/rubesk/RubeskQt.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// Q and T are the border between the two text worlds: the program's strings are CP1252, Qt's are
// Unicode. A literal passed to Q must itself be in CP1252, or its accents come out garbled. Text
// read from a widget goes through T before it reaches the rest of the program.
QString Q(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string T(const QString& texto) { return Utf8ToCp1252(texto.toStdString()); }

// Gives the widget its numeric id as object name, so 1264 becomes "1264" and findChild can locate
// it. Returning W* instead of QWidget* lets the result go straight into a typed member.
template <typename W>
W* Nomeado(W* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

// The group box with the rows and the two buttons below it.
QGridLayout* Monta(QDialog* dialogo, const std::string& grupo, const std::string& ok, const std::string& cancela) {
    // Passing the dialog to the layout installs it there, and the Qt parents own everything made
    // here, so nothing is deleted by hand. The grid comes back empty; its rows belong to the
    // caller.
    auto* raiz = new QVBoxLayout(dialogo);
    auto* caixa = new QGroupBox(Q(grupo), dialogo);
    auto* grade = new QGridLayout(caixa);
    raiz->addWidget(caixa);
    auto* botoes = new QHBoxLayout;
    auto* botaoOk = Nomeado(new QPushButton(Q(ok), dialogo), 1);
    // Enter in a line edit presses the default button, so it takes the same path as a click on OK.
    botaoOk->setDefault(true);
    auto* botaoCancela = Nomeado(new QPushButton(Q(cancela), dialogo), 2);
    // accept is virtual, so this connection reaches the derived dialog's override and its checks
    // run before the dialog closes.
    QObject::connect(botaoOk, &QPushButton::clicked, dialogo, &QDialog::accept);
    QObject::connect(botaoCancela, &QPushButton::clicked, dialogo, &QDialog::reject);
    botoes->addStretch();
    botoes->addWidget(botaoOk);
    botoes->addWidget(botaoCancela);
    raiz->addLayout(botoes);
    return grade;
}

}  // namespace

// ---------------------------------------------------------------- 124

CVendaroAutorizacao::CVendaroAutorizacao(QWidget* pai, REG_DPL_CONTROLE& registro)
    : QDialog(pai), m_registro(registro) {
    setObjectName("124");
    setWindowTitle(Q("Tovra ECF - Autorização"));
    // The frame names what the supervisor is asked to authorise.
    const std::string& pedido = CPedidoAutorizacao::Atual();
    QGridLayout* grade = Monta(this, pedido.empty() ? "" : "Autorizar: " + pedido, "OK", "Cancelar");
    m_usuario = Nomeado(new QLineEdit(this), 1264);
    m_senha = Nomeado(new QLineEdit(this), 1265);
    m_usuario->setMaxLength(15);
    m_senha->setMaxLength(15);
    m_senha->setEchoMode(QLineEdit::Password);
    // textEdited fires for the user's typing but not for setText, so rewriting the text here does
    // not call the lambda again. setText moves the cursor to the end; without restoring it, a
    // letter inserted in the middle of the name would throw the cursor behind the last one.
    connect(m_usuario, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int cursor = m_usuario->cursorPosition();
        m_usuario->setText(t.toUpper());
        m_usuario->setCursorPosition(cursor);
    });
    grade->addWidget(new QLabel(Q("Usuário:"), this), 0, 0);
    grade->addWidget(m_usuario, 0, 1);
    grade->addWidget(new QLabel(Q("Senha:"), this), 1, 0);
    grade->addWidget(m_senha, 1, 1);
    // Shown once a try was checked on the till's local copy of the users.
    m_avisoCopiaLocal = Nomeado(new QLabel(this), 1266);
    m_avisoCopiaLocal->setWordWrap(true);
    m_avisoCopiaLocal->hide();
    grade->addWidget(m_avisoCopiaLocal, 2, 0, 1, 2);
    m_usuario->setFocus();
}

// A refused try leaves the dialog open for another one. The notice label is rewritten on every
// try, refused ones included, so an empty notice hides what an earlier try had shown.
void CVendaroAutorizacao::accept() {
    uint16_t codigo = 0;
    std::string aviso;
    const bool aceito = ConfirmaAutorizacao(T(m_usuario->text()), T(m_senha->text()), m_registro, codigo, &aviso);
    m_avisoCopiaLocal->setText(Q(aviso));
    m_avisoCopiaLocal->setVisible(!aviso.empty());
    if (!aceito) return;
    // Accepted on the local copy: said before the dialog closes.
    if (!aviso.empty()) MessageBoxA(nullptr, aviso.c_str(), "Tovra ECF", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    // Stored only after acceptance, so the code of a refused try never reaches GetCodigoUsuario
    // through this member.
    m_codigo = codigo;
    QDialog::accept();
}

// ---------------------------------------------------------------- 126

CVendaroControleAuxiliar::CVendaroControleAuxiliar(QWidget* pai) : QDialog(pai) {
    setObjectName("126");
    setWindowTitle(Q("Tovra ECF Duplano - Controle Auxiliar"));
    QGridLayout* grade = Monta(this, "", "OK", "Cancelar");
    m_rotulo = Nomeado(new QLabel(Q("Número de Controle:"), this), 1289);
    m_edit = Nomeado(new QLineEdit(this), 1288);
    m_edit->setAlignment(Qt::AlignRight);
    grade->addWidget(m_rotulo, 0, 0);
    grade->addWidget(m_edit, 0, 1);
    // The dialog opens on its edit, not on OK (made first by Monta).
    m_edit->setFocus();
}

// Both strings are CP1252. The value is only the starting text of the edit; what the operator
// leaves there is picked up by accept().
void CVendaroControleAuxiliar::SetRotuloValor(const std::string& rotulo, const std::string& valor) {
    m_rotulo->setText(Q(rotulo));
    m_edit->setText(Q(valor));
}

// The text is taken over unchecked, even when empty. Cancelling skips this, so m_valor keeps what
// it held before.
void CVendaroControleAuxiliar::accept() {
    m_valor = T(m_edit->text());
    QDialog::accept();
}

// ---------------------------------------------------------------- 110

CVendaroLeCheques::CVendaroLeCheques(QWidget* pai) : QDialog(pai) {
    setObjectName("110");
    setWindowTitle(Q("Tovra ECF - Duplano - Leitura de Cheques"));
    QGridLayout* grade = Monta(this, "Leitura de Cheques", "&Confirmar", "Cancelar");
    m_linha = Nomeado(new QLineEdit(this), 1133);
    grade->addWidget(new QLabel(Q("Passe o Cheque pela Leitora"), this), 0, 0);
    grade->addWidget(m_linha, 1, 0);
    // The reader's line goes into the edit, its Enter confirms it.
    m_linha->setFocus();
    PreparaAjudaTovra(this);
}

// The help key is offered first; whatever it does not consume must go on to QDialog, which handles
// Enter and Esc.
void CVendaroLeCheques::keyPressEvent(QKeyEvent* evento) {
    if (!TeclaAjudaTovra(this, evento)) QDialog::keyPressEvent(evento);
}

// Copies out the parts stored by the last accept(). The result is true in every case, so the
// caller has to judge by the dialog's own result whether a cheque was confirmed.
bool CVendaroLeCheques::GetDadosCheque(std::string& banco, std::string& agencia, std::string& conta,
                                       std::string& compensacao, std::string& numero) const {
    banco = m_banco;
    agencia = m_agencia;
    conta = m_conta;
    compensacao = m_compensacao;
    numero = m_numero;
    return true;
}

// The whole line is split in one go by SeparaLinhaCheque, and the parts are kept as they come,
// with no check here that would hold the dialog open.
void CVendaroLeCheques::accept() {
    const DadosCheque d = SeparaLinhaCheque(T(m_linha->text()));
    m_banco = d.banco;
    m_agencia = d.agencia;
    m_conta = d.conta;
    m_compensacao = d.compensacao;
    m_numero = d.numero;
    QDialog::accept();
}

// ---------------------------------------------------------------- 130

CVendaroSolicitaOperadora::CVendaroSolicitaOperadora(QWidget* pai, const CZTAppInfo& app)
    : QDialog(pai), m_empresa(app.GetCodigoEmpresa()) {
    setObjectName("130");
    setWindowTitle(Q("Tovra ECF Duplano - Administradora Cartão"));
    QGridLayout* grade = Monta(this, "Administradora Cartão", "OK", "Cancel");
    // Monta names its second button "2", which is how it is found here. Hidden and disabled, it
    // cannot be clicked; closeEvent closes the other way out by refusing the window's close
    // request.
    if (auto* cancela = findChild<QPushButton*>("2")) {
        cancela->hide();
        cancela->setEnabled(false);
    }
    m_administradora = Nomeado(new CEditClienteDpl(this), 1294);
    auto* nome = Nomeado(new QLabel(Q("Aministradora Cartão"), this), 1297);
    const REG_DPL_CONTROLE& controle = app.GetControle();
    m_administradora->Inicializa(m_empresa, controle.iUsuario, static_cast<uint32_t>(controle.lSessao));
    m_administradora->SetNomeArqClientes(app.GetNomeArquivo(ARQ_DPL_CLIENTES, m_empresa));
    m_administradora->SetStatic(nome);
    m_administradora->SetUtilizarF6(false);
    m_credito = Nomeado(new QRadioButton(Q("Crédito"), this), 1295);
    m_debito = Nomeado(new QRadioButton(Q("Débito"), this), 1296);
    // The two radio buttons share a parent and so exclude each other. One is checked from the
    // start, which lets accept() treat "not credit" as debit.
    m_credito->setChecked(true);
    grade->addWidget(new QLabel(Q("Administradora:"), this), 0, 0);
    grade->addWidget(m_administradora, 0, 1);
    grade->addWidget(nome, 1, 0, 1, 2);
    grade->addWidget(m_credito, 2, 0);
    grade->addWidget(m_debito, 2, 1);
    // The operator types the administrator's code as the dialog opens: the
    // edit holds the focus, ahead of the buttons made first.
    setTabOrder(m_administradora, m_credito);
    m_administradora->setFocus();
}

bool CVendaroSolicitaOperadora::GetAdministradora(int32_t& ponteiro, BYTE& escolha) const {
    ponteiro = m_ponteiro;
    escolha = m_escolha;
    return true;
}

// Looks the typed text up among the company's clients and keeps the pointer of the record found. A
// failed lookup does not touch m_ponteiro.
void CVendaroSolicitaOperadora::accept() {
    REG_DPL_CLIENTES cliente{};
    if (CVendaroDados().LocalizaClientePorTexto(m_empresa, T(m_administradora->text()), &cliente))
        m_ponteiro = static_cast<int32_t>(cliente.lPonteiroCliente);
    // Zero stands for no administrator: the operator is told, the focus returns to the edit and
    // the dialog stays open.
    if (m_ponteiro == 0) {
        MessageBoxA(nullptr, "Informe administradora do Cartão.", "Cartão", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        m_administradora->setFocus();
        return;
    }
    // Credit is handed out as 1 and debit as 2.
    m_escolha = m_credito->isChecked() ? 1 : 2;
    QDialog::accept();
}

void CVendaroSolicitaOperadora::closeEvent(QCloseEvent* evento) { evento->ignore(); }

// ---------------------------------------------------------------- 112

CVendaroConsumidor::CVendaroConsumidor(QWidget* pai) : QDialog(pai) {
    setObjectName("112");
    setWindowTitle(Q("Tovra ECF Duplano - Consumidor"));
    QGridLayout* grade = Monta(this, "", "OK", "Cancelar");
    m_tipo = Nomeado(new QComboBox(this), 1140);
    // The order of the items matters: AplicaTipo reads index 1 as Jurídica and any other index as
    // Física.
    m_tipo->addItem(Q("Física"));
    m_tipo->addItem(Q("Jurídica"));
    m_cpf = Nomeado(new CZTEditMascara(this), 1141);
    m_rotuloCpf = Nomeado(new QLabel(this), 1142);
    m_nomeEdit = Nomeado(new QLineEdit(this), 1300);
    m_rotuloNome = Nomeado(new QLabel(this), 1301);
    m_enderecoEdit = Nomeado(new QLineEdit(this), 1303);
    auto* rotuloEndereco = Nomeado(new QLabel(Q("Endereço:"), this), 1302);
    grade->addWidget(m_tipo, 0, 1);
    grade->addWidget(m_rotuloCpf, 1, 0);
    grade->addWidget(m_cpf, 1, 1);
    grade->addWidget(m_rotuloNome, 2, 0);
    grade->addWidget(m_nomeEdit, 2, 1);
    grade->addWidget(rotuloEndereco, 3, 0);
    grade->addWidget(m_enderecoEdit, 3, 1);

    m_tipo->setCurrentIndex(0);
    m_tipo->setFocus();
    m_cpf->SetMostrarMensagem(false);
    m_nomeEdit->setMaxLength(30);
    m_enderecoEdit->setMaxLength(80);
    // Sets mask and labels for the starting type. The signal is connected only afterwards, so
    // filling the combo above does not trigger AplicaTipo.
    AplicaTipo(false);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, [this](int) { AplicaTipo(true); });
}

// Brings the flag, the mask and both labels in line with the combo. mudanca is true when the user
// switched the type and false for the first setup.
void CVendaroConsumidor::AplicaTipo(bool mudanca) {
    const bool juridica = m_tipo->currentIndex() == 1;
    m_juridica = juridica ? 1 : 0;
    // The CNPJ mask has 14 digit places (2+3+3+4+2), the CPF mask 11 (3+3+3+2).
    m_cpf->SetMascara(juridica ? "11.111.111/1111-11" : "111.111.111-11");
    m_rotuloCpf->setText(Q(juridica ? "CNPJ:" : "CPF:"));
    m_rotuloNome->setText(Q(juridica ? "Razão Social:" : "Nome:"));
    // A number typed for one type does not fit the other's mask, so switching drops it. Name and
    // address stay.
    if (mudanca) m_cpf->clear();
}

// ValidaConsumidor returns a single reason for refusal, and each one shows its message and leaves
// the dialog open. The members change only once nothing is refused, so they never hold
// half-checked data.
void CVendaroConsumidor::accept() {
    const bool juridica = m_juridica == 1;
    const std::string documento = T(m_cpf->text());
    const std::string nome = T(m_nomeEdit->text());
    const std::string endereco = T(m_enderecoEdit->text());
    switch (ValidaConsumidor(juridica, documento, nome, endereco, m_nomeObrigatorio != 0)) {
    // An address was given without a name, so the focus goes to the name edit, where the missing
    // part belongs.
    case EConsumidorRecusa::NomeComEndereco:
        ZTMensagem(kMsgInformeNomeConsumidor);
        m_nomeEdit->setFocus();
        return;
    case EConsumidorRecusa::Documento:
        MessageBoxA(nullptr, TextoDocumentoInvalido(juridica).c_str(), "Tovra ECF Duplano - Consumidor",
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return;
    case EConsumidorRecusa::NomeObrigatorio:
        MessageBoxA(nullptr, TextoNomeObrigatorio(juridica).c_str(), "Tovra ECF", MB_OK | MB_ICONWARNING);
        return;
    case EConsumidorRecusa::Nenhuma: break;
    }
    m_cpfCnpj = documento;
    m_nome = nome;
    m_endereco = endereco;
    QDialog::accept();
}

// ---------------------------------------------------------------- the sales form's authorisation

bool CVendaroFormView::ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) {
    // exec() blocks until the dialog closes. codigo is written only on acceptance; after a cancel
    // it keeps the caller's value and the result is false.
    CVendaroAutorizacao dialogo(this, registro);
    if (dialogo.exec() != QDialog::Accepted) return false;
    codigo = dialogo.GetCodigoUsuario();
    return true;
}
