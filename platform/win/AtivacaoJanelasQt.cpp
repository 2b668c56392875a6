#include "platform/win/AtivacaoJanelasQt.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// A window of the kind that takes the keyboard: a normal window or a dialog
// (message boxes included), not a popup, tool window, tooltip or splash.
bool TomaTeclado(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType tipo = w->windowType();
    return tipo == Qt::Window || tipo == Qt::Dialog;
}

bool Ativavel(const QWidget* w) { return w && w->isVisible() && TomaTeclado(w) && w->isEnabled(); }

}  // namespace

CAtivacaoJanelasQt::CAtivacaoJanelasQt(QWidget* principal) : m_principal(principal) {
    if (qApp) qApp->installEventFilter(this);
}

CAtivacaoJanelasQt::~CAtivacaoJanelasQt() {
    if (qApp) qApp->removeEventFilter(this);
}

bool CAtivacaoJanelasQt::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::Show || evento->type() == QEvent::Hide) {
        auto* janela = qobject_cast<QWidget*>(alvo);
        if (TomaTeclado(janela) && !janela->testAttribute(Qt::WA_DontShowOnScreen)) {
            if (evento->type() == QEvent::Show)
                Mostrou(janela);
            else
                Escondeu(janela);
        }
    }
    return QObject::eventFilter(alvo, evento);
}

// After the show has reached the display: a modal window, or any window while
// none of ours is active, becomes active.
void CAtivacaoJanelasQt::Mostrou(QWidget* janela) {
    QPointer<QWidget> alvo(janela);
    QTimer::singleShot(0, this, [alvo] {
        if (!Ativavel(alvo) || alvo->isActiveWindow()) return;
        if (QApplication::activeWindow() && !alvo->isModal()) return;
        alvo->activateWindow();
    });
}

// After the hide: with no window of ours left active, the one under it.
void CAtivacaoJanelasQt::Escondeu(QWidget* janela) {
    QPointer<QWidget> dono(janela->parentWidget() ? janela->parentWidget()->window() : nullptr);
    QPointer<QWidget> escondida(janela);
    QTimer::singleShot(0, this, [this, dono, escondida] {
        if (QApplication::activeWindow()) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == escondida) modal = nullptr;
        QWidget* alvo = Ativavel(modal) ? modal : Ativavel(dono) ? dono.data() : m_principal.data();
        if (Ativavel(alvo)) alvo->activateWindow();
    });
}
