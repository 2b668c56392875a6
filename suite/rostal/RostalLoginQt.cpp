// The bridge's login window: company, user and password, drawn only inside a
// program that runs a Qt application.
#include "suite/rostal/RostalLogin.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "platform/win/CodePage.h"

namespace {

// The bridge holds text in Windows-1252 and Qt in UTF-16, so what enters or leaves the widgets
// passes through this pair.
QString DoSistema(const std::string& texto) { return QString::fromStdU16String(Cp1252ToUtf16(texto)); }
std::string ParaSistema(const QString& texto) { return Utf16ToCp1252(texto.toStdU16String()); }

class CPedeLoginQt : public IRostalPedeLogin {
public:
    bool Pede(RostalDadosLogin* dados, const std::string& aviso) override {
        // The cast gives null with no application and also with a console-only QCoreApplication,
        // where creating a widget would abort the program. Both cases count as the operator giving
        // up.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
        // The widgets below are created without a parent; adding them to the layout makes the
        // window their owner, and it deletes them when it leaves scope.
        QDialog janela;
        janela.setWindowTitle(QStringLiteral(u"Tovra ECF - Duplano"));
        auto* layout = new QVBoxLayout(&janela);
        if (!aviso.empty()) {
            auto* rotulo = new QLabel(DoSistema(aviso));
            rotulo->setObjectName(QStringLiteral("aviso"));
            layout->addWidget(rotulo);
        }
        auto* campos = new QFormLayout;
        auto* empresa = new QLineEdit(DoSistema(dados->empresa));
        auto* usuario = new QLineEdit(DoSistema(dados->usuario));
        auto* senha = new QLineEdit;
        empresa->setObjectName(QStringLiteral("empresa"));
        usuario->setObjectName(QStringLiteral("usuario"));
        senha->setObjectName(QStringLiteral("senha"));
        // The limit also cuts text already in the field, so a pre-filled company longer than 23
        // characters is shortened here.
        empresa->setMaxLength(23);
        usuario->setMaxLength(17);
        senha->setEchoMode(QLineEdit::Password);
        campos->addRow(QStringLiteral(u"Empresa:"), empresa);
        campos->addRow(QStringLiteral(u"Usuário:"), usuario);
        campos->addRow(QStringLiteral(u"Senha:"), senha);
        layout->addLayout(campos);
        auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(botoes, &QDialogButtonBox::accepted, &janela, &QDialog::accept);
        QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
        layout->addWidget(botoes);
        (dados->empresa.empty() ? empresa : dados->usuario.empty() ? usuario : senha)->setFocus();
        // Giving up returns before `dados` is written, so the caller's values stay as they were.
        if (janela.exec() != QDialog::Accepted) return false;
        // Blanks around company and user are dropped, but the password is taken exactly as typed,
        // since a space may belong to it.
        dados->empresa = ParaSistema(empresa->text().trimmed());
        dados->usuario = ParaSistema(usuario->text().trimmed());
        dados->senha = ParaSistema(senha->text());
        senha->clear();
        return true;
    }
    void Recusado(const std::string& motivo) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral(u"Tovra ECF - Duplano"), DoSistema(motivo));
    }
};

}  // namespace

IRostalPedeLogin* RostalPedeLoginQt() {
    // One instance serves the whole program and keeps nothing between calls; callers must not
    // delete it.
    static CPedeLoginQt janela;
    return &janela;
}
