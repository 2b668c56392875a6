// The Qt windows, drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "printer/core/Lumeta.h"
#include "printer/core/StatusDlg.h"

namespace {

QDialog* JanelaVisivel(const QString& nome) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

}  // namespace

TEST(StatusDlgQt, ExibeMensagemFechaSozinhaAposOPeriodo) {
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    QString textoVisto;
    bool semBotaoVisivel = false;
    QTimer::singleShot(20, [&] {
        if (QDialog* d = JanelaVisivel(QStringLiteral("3002"))) {
            textoVisto = d->findChild<QLabel*>(QStringLiteral("3006"))->text();
            semBotaoVisivel = !d->findChild<QPushButton*>(QStringLiteral("1"))->isVisible();
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    ExibeMensagem("Operação concluída", 150);
    EXPECT_GE(relogio.elapsed(), 140);
    EXPECT_EQ(textoVisto, QStringLiteral("Operação concluída"));
    EXPECT_TRUE(semBotaoVisivel);
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3002")), nullptr);
}

TEST(StatusDlgQt, JanelasSemModoMostramOTextoEFecham) {
    {
        CStatusRetImp retorno;
        retorno.Mostra();
        retorno.SetTexto("Pouco Papel");
        QDialog* d = JanelaVisivel(QStringLiteral("3006"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Tovra ECF - Retorno Impressora Fiscal"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3016"))->text(), QStringLiteral("Pouco Papel"));
    }
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3006")), nullptr);

    CStatusDlg aguarde;
    aguarde.SetPeriodo(0);
    QDialog* d = JanelaVisivel(QStringLiteral("3002"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3006"))->text(), QStringLiteral("Por favor aguarde..."));
    aguarde.SetTexto("Tentando novamente.");
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("3006"))->text(), QStringLiteral("Tentando novamente."));
    aguarde.Fecha();
    EXPECT_EQ(JanelaVisivel(QStringLiteral("3002")), nullptr);
}
