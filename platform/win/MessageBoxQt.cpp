/*
 * Shows Windows-style message boxes through QMessageBox and turns the pressed button back into a
 * Windows answer code. One table, chosen by the style's low bits, serves both directions: building
 * the box takes its buttons from it, and reading the answer looks the pressed button up in it, so
 * both need the same style value. The box always runs on the application's thread, and a caller on
 * another thread blocks until the answer is there.
 */
#include "platform/win/MessageBoxQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <vector>

#include "platform/win/CodePage.h"

namespace {

QString FromCp1252(const std::string& text) {
    return QString::fromStdU16String(Cp1252ToUtf16(text));
}

// The position in the list matters: the default-button number of the style is an index into it.
struct ButtonOf {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of a style in the order Windows lays them out.
std::vector<ButtonOf> ButtonsFor(UINT type) {
    switch (type & 0x0Fu) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    // An unlisted style gets a lone OK, so the list is never empty and entry 0 can serve as the
    // fallback default.
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(UINT type) {
    switch (type & 0xF0u) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int ShowOnThisThread(const std::string& text, const std::string& caption, UINT type) {
    auto box = QtMessageBoxBackend::Build(text, caption, type);
    // A box shown under the wait cursor gets the arrow while it is open.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    // Qt keeps override cursors on a stack, so this push needs exactly one restore, which brings
    // the wait cursor back.
    if (waiting) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    box->exec();
    if (waiting) QApplication::restoreOverrideCursor();
    return QtMessageBoxBackend::AnswerFor(*box, type);
}

}  // namespace

std::unique_ptr<QMessageBox> QtMessageBoxBackend::Build(const std::string& text, const std::string& caption,
                                                        UINT type) {
    auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
    box->setWindowTitle(FromCp1252(caption));
    box->setText(FromCp1252(text));
    box->setIcon(IconFor(type));
    const auto buttons = ButtonsFor(type);
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons) set |= b.button;
    box->setStandardButtons(set);
    // Bits 8 to 11 hold the default button's number: MB_DEFBUTTON2 gives 1, the second button.
    // MB_YESNO with MB_DEFBUTTON3 gives 2, past the two buttons, and falls back to Yes.
    const size_t index = (type >> 8) & 0x0Fu;
    box->setDefaultButton(buttons[index < buttons.size() ? index : 0].button);
    // Escape closes a box only where Windows lets it: one with Cancel, or a lone OK.
    for (const auto& b : buttons)
        if (b.button == QMessageBox::Cancel) box->setEscapeButton(QMessageBox::Cancel);
    if (buttons.size() == 1) box->setEscapeButton(QMessageBox::Ok);
    box->setWindowModality(Qt::ApplicationModal);
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int QtMessageBoxBackend::AnswerFor(const QMessageBox& box, UINT type) {
    const auto buttons = ButtonsFor(type);
    if (QAbstractButton* clicked = box.clickedButton()) {
        const auto pressed = box.standardButton(clicked);
        for (const auto& b : buttons)
            if (b.button == pressed) return b.answer;
    }
    // Reached when no listed button was pressed: Cancel answers if the style has it, otherwise the
    // default button, so a Yes/No box with MB_DEFBUTTON2 gives IDNO.
    for (const auto& b : buttons)
        if (b.answer == IDCANCEL) return IDCANCEL;
    return DefaultMessageBoxAnswer(type);
}

int QtMessageBoxBackend::Show(const std::string& text, const std::string& caption, UINT type) {
    QCoreApplication* app = QApplication::instance();
    if (!app) return DefaultMessageBoxAnswer(type);
    // The direct call is required here: a blocking queued call to the caller's own thread would
    // wait for itself for ever.
    if (QThread::currentThread() == app->thread()) return ShowOnThisThread(text, caption, type);
    int answer = DefaultMessageBoxAnswer(type);
    // Capturing locals by reference works because this call does not return before the lambda has
    // run. The application's thread must be processing events, or the caller keeps waiting.
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnThisThread(text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}

void InstallQtMessageBoxBackend() {
    SetMessageBoxBackend(std::make_shared<QtMessageBoxBackend>());
}

bool InstallQtPortugueseTranslation() {
    // Owned by the application: gone with it, installed again with the next one.
    static QPointer<QTranslator> traducao;
    // The QPointer turns null when the translator is destroyed, so a repeated call under the same
    // application does not install a second one.
    if (traducao) return true;
    auto* nova = new QTranslator(QCoreApplication::instance());
    if (!nova->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete nova;
        return false;
    }
    QCoreApplication::installTranslator(nova);
    traducao = nova;
    return true;
}
