// The Qt windows of the printer layer: the wait/message window (3002) and the
// printer-answer window (3006). Control numbers are the widgets' object names.
// Built into liblumetaqt.so, which liblumeta.so loads by name (BibliotecaJanelas.h).
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/win/CodePage.h"
#include "printer/core/StatusDlg.h"

// The windows of a Qt program, kept for the life of the process; null when no
// Qt application runs.
extern "C" __attribute__((visibility("default"))) IJanelasLumeta* CriaJanelasLumetaQt();

namespace {

// Texts arrive in code page 1252 and pass through UTF-8 to become a QString. As c_str() is used, a
// text ends at its first NUL byte.
QString DoSistema(const std::string& texto) {
    return QString::fromUtf8(Cp1252ToUtf8(texto).c_str());
}

// Builds a window of either template; returns the text control.
QLabel* MontaJanela(QDialog& dlg, TipoJanelaStatus tipo) {
    const bool aguarde = tipo == TipoJanelaStatus::Aguarde;
    dlg.setObjectName(aguarde ? QStringLiteral("3002") : QStringLiteral("3006"));
    dlg.setWindowTitle(aguarde ? QStringLiteral("Tovra ECF - Status Impressora Fiscal")
                               : QStringLiteral("Tovra ECF - Retorno Impressora Fiscal"));
    // A caption bar without system menu: the operator cannot close it.
    dlg.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Every widget below has the dialog or the group as its parent, so Qt deletes them with the
    // dialog and nobody else may.
    auto* grupo = new QGroupBox(&dlg);
    auto* linha = new QHBoxLayout(grupo);
    auto* icone = new QLabel(grupo);
    icone->setObjectName(aguarde ? QStringLiteral("3005") : QStringLiteral("3015"));
    const QStyle::StandardPixmap figura = aguarde ? QStyle::SP_MessageBoxInformation : QStyle::SP_MessageBoxWarning;
    icone->setPixmap(dlg.style()->standardIcon(figura).pixmap(32, 32));
    auto* texto = new QLabel(grupo);
    texto->setObjectName(aguarde ? QStringLiteral("3006") : QStringLiteral("3016"));
    texto->setWordWrap(true);
    if (aguarde) texto->setText(QStringLiteral("Por favor aguarde..."));
    texto->setMinimumWidth(aguarde ? 360 : 230);
    linha->addWidget(icone);
    linha->addWidget(texto, 1);

    auto* coluna = new QVBoxLayout(&dlg);
    coluna->addWidget(grupo);
    // The button starts hidden and disabled for both kinds; ExecutaModal finds it by the name "1"
    // and enables it when there is no period.
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setObjectName(QStringLiteral("1"));
    ok->setEnabled(false);
    ok->hide();
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    coluna->addWidget(ok, 0, Qt::AlignRight);
    if (aguarde) {
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);
        cancelar->setObjectName(QStringLiteral("2"));
        cancelar->setEnabled(false);
        cancelar->hide();
        coluna->addWidget(cancelar, 0, Qt::AlignRight);
    }
    return texto;
}

// Draws the window at once, for callers that stay busy and do not return to the event loop. User
// input is left in the queue, so a key or click cannot re-enter the caller from here.
void Pinta(QWidget* janela) {
    if (!janela) return;
    janela->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The dialog may have an owner widget, and Qt deletes children with their owner. Both pointers are
// therefore QPointers, which turn null if the dialog dies before this object, and each method
// tests them before use.
class CJanelaQt : public IJanelaStatus {
public:
    CJanelaQt(TipoJanelaStatus tipo, QWidget* dono) : m_dlg(new QDialog(dono)) {
        m_texto = MontaJanela(*m_dlg, tipo);
        m_dlg->setModal(false);
    }
    // Deleting null does nothing, so a dialog already destroyed by its owner is not deleted twice.
    ~CJanelaQt() override { delete m_dlg.data(); }

    void Mostra() override {
        if (!m_dlg) return;
        m_dlg->adjustSize();
        m_dlg->show();
        Pinta(m_dlg);
    }
    // Before Mostra the text is only stored in the label; once the window is visible it is also
    // painted immediately.
    void DefineTexto(const std::string& texto) override {
        if (!m_texto) return;
        m_texto->setText(DoSistema(texto));
        if (m_dlg && m_dlg->isVisible()) Pinta(m_dlg);
    }

private:
    QPointer<QDialog> m_dlg;
    QPointer<QLabel> m_texto;
};

class CJanelasQt : public IJanelasLumeta {
public:
    int ExecutaModal(const std::string& texto, DWORD milissegundos) override {
        // Lives on the stack and is destroyed on return. With no active window the owner is null
        // and the dialog stands alone.
        QDialog dlg(QApplication::activeWindow());
        QLabel* controle = MontaJanela(dlg, TipoJanelaStatus::Aguarde);
        controle->setText(DoSistema(texto));
        if (milissegundos != 0) {
            // The dialog is the timer's context object, so the call is dropped if the dialog is
            // gone before the time is up. A period of 150 ends exec() after about 150 ms.
            QTimer::singleShot(static_cast<int>(milissegundos), &dlg, &QDialog::accept);
        } else if (auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("1"))) {
            // Without a period nothing would ever close it.
            ok->setEnabled(true);
            ok->show();
        }
        // Blocks in a nested event loop until accept() comes from the timer or the OK button. The
        // dialog's own result is not used.
        dlg.exec();
        return IDOK;
    }
    // The HWND is ignored; the owner is whichever Qt window is active at creation.
    std::unique_ptr<IJanelaStatus> CriaJanela(TipoJanelaStatus tipo, HWND) override {
        return std::make_unique<CJanelaQt>(tipo, QApplication::activeWindow());
    }
};

}  // namespace

IJanelasLumeta* CriaJanelasLumetaQt() {
    // The cast also gives null for a plain QCoreApplication, which cannot show widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // One object serves all calls and belongs to this function, so callers must not delete it.
    static CJanelasQt janelas;
    return &janelas;
}
