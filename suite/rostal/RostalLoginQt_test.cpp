/*
 * Drives the real login window and the refusal box without an operator. Both calls block in a
 * modal loop, so each test first queues a zero-delay timer whose callback finds the open dialog,
 * fills or reads it and closes it. The blocked call then returns and the test checks its result.
 */
#include "suite/rostal/RostalLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Answers the window once it is up: types into the named fields, then
// confirms or cancels.
void Responde(bool confirma, const QString& usuario, const QString& senha, QString* aviso = nullptr) {
    // The timer fires once the window's own event loop runs, so this has to be called before
    // `Pede`. The texts are captured by copy because they must outlive this function; `aviso` is
    // only a pointer, and its target must still exist then.
    QTimer::singleShot(0, [=] {
        auto* janela = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        if (aviso) {
            auto* rotulo = janela->findChild<QLabel*>(QStringLiteral("aviso"));
            *aviso = rotulo ? rotulo->text() : QString();
        }
        auto* campoSenha = janela->findChild<QLineEdit*>(QStringLiteral("senha"));
        ASSERT_NE(campoSenha, nullptr);
        EXPECT_EQ(campoSenha->echoMode(), QLineEdit::Password);
        // Typed as the keyboard would insert it (accented letters included).
        janela->findChild<QLineEdit*>(QStringLiteral("usuario"))->insert(usuario);
        campoSenha->insert(senha);
        QTest::keyClick(campoSenha, Qt::Key_End);
        confirma ? janela->accept() : janela->reject();
    });
}

// The narrow literals must hold Windows-1252 bytes for this to pass: "João" comes back as four
// bytes, with one for the ã.
TEST(RostalLoginQt, DevolveOQueFoiDigitadoEmCP1252) {
    RostalDadosLogin dados;
    dados.empresa = "DEMO";
    QString aviso;
    Responde(true, QStringLiteral(u"João"), QStringLiteral(u"senha çá"), &aviso);
    ASSERT_TRUE(RostalPedeLoginQt()->Pede(&dados, "Empresa, usuário ou senha inválidos."));
    EXPECT_EQ(dados.empresa, "DEMO");
    EXPECT_EQ(dados.usuario, "João");
    EXPECT_EQ(dados.senha, "senha çá");
    EXPECT_EQ(aviso, QStringLiteral(u"Empresa, usuário ou senha inválidos."));
}

TEST(RostalLoginQt, CancelarDesiste) {
    RostalDadosLogin dados;
    Responde(false, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(RostalPedeLoginQt()->Pede(&dados, ""));
    // "y" was typed before the cancel, yet nothing of it reaches the caller.
    EXPECT_EQ(dados.senha, "");
}

// The refusal of the last try is shown before the login ends.
TEST(RostalLoginQt, RecusaFinalDizPorque) {
    QString texto;
    // Queued first because `Recusado` returns only after the box is closed; that also keeps the
    // reference to `texto` valid.
    QTimer::singleShot(0, [&texto] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(caixa, nullptr);
        texto = caixa->text();
        caixa->accept();
    });
    RostalPedeLoginQt()->Recusado("Empresa, usuário ou senha inválidos.");
    EXPECT_EQ(texto, QStringLiteral(u"Empresa, usuário ou senha inválidos."));
}

}  // namespace
