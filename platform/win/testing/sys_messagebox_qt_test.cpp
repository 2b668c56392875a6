// The Qt message-box backend, offscreen: buttons, icon, default button, text
// conversion and the answer of the button pressed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "platform/win/MessageBoxQt.h"

// Build returns the box without running it, so its properties can be read directly.
TEST(QtMessageBox, BuildsTheWindowsStyle) {
    auto box = QtMessageBoxBackend::Build("Não há papel", "Tovra ECF", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(box->text(), QStringLiteral(u"Não há papel"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral(u"Tovra ECF"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    // The second of Yes and No is No. The cast gives both sides the same pointer type, since
    // defaultButton() returns a QPushButton.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));

    auto error = QtMessageBoxBackend::Build("x", "y", MB_RETRYCANCEL | MB_ICONERROR | MB_SYSTEMMODAL);
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    EXPECT_EQ(error->standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
    // No default-button bits were given, and zero is MB_DEFBUTTON1, so the first button, Retry, is
    // expected.
    EXPECT_EQ(static_cast<QAbstractButton*>(error->defaultButton()), error->button(QMessageBox::Retry));
    EXPECT_EQ(error->escapeButton(), error->button(QMessageBox::Cancel));
    // System-modal is expected to show as a window that stays above the others.
    EXPECT_TRUE(error->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(QtMessageBox, AnswersWithTheButtonPressed) {
    QtMessageBoxBackend backend;
    // Show blocks until the box is answered, so the click is queued first and runs inside the
    // box's own event loop.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(backend.Show("Confirma?", "Tovra ECF", MB_YESNOCANCEL), IDNO);

    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Retry)->click();
    });
    // The answer is the button's Windows code, 4 for Retry, not its position in the box.
    EXPECT_EQ(backend.Show("Sem papel", "Tovra ECF", MB_ABORTRETRYIGNORE), IDRETRY);
}

// Qt's standard buttons speak the program's language: the catalogue that
// scripts/bootstrap installs (qt6-translations-l10n) is loaded.
TEST(QtMessageBox, StandardButtonsArePortuguese) {
    // Loaded before Build, so the buttons are created with the translated texts.
    ASSERT_TRUE(InstallQtPortugueseTranslation());
    auto caixa = QtMessageBoxBackend::Build("Confirma?", "Tovra ECF", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Qt marks the keyboard shortcut letter with an ampersand inside the text; it is removed so
    // that only the word is compared.
    const auto texto = [&](QMessageBox::StandardButton b) { return caixa->button(b)->text().remove(QLatin1Char('&')); };
    EXPECT_EQ(texto(QMessageBox::Yes), QStringLiteral(u"Sim"));
    EXPECT_EQ(texto(QMessageBox::No), QStringLiteral(u"Não"));
    EXPECT_EQ(texto(QMessageBox::Cancel), QStringLiteral(u"Cancelar"));
}
