#include "platform/win/AtivacaoJanelasQt.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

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
    if (!qApp) return;
    qApp->installEventFilter(this);
    // The window that takes the activation is noted at once (it may lose it
    // again before a queued call runs); a loss is looked at once queued.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* janela) {
        if (janela)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == janela) Anota(w);
        QTimer::singleShot(0, this, [this] { MudouAtiva(); });
    });
    MudouAtiva();
}

void CAtivacaoJanelasQt::Anota(QWidget* ativa) {
    m_ativa = ativa;
    m_donoAtiva = ativa->parentWidget() ? ativa->parentWidget()->window() : nullptr;
    m_tinhaAtiva = true;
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
            else if (janela == m_ativa)
                QTimer::singleShot(0, this, [this] { MudouAtiva(); });
            else if (janela->isModal()) {
                // A modal window of ours closed before it was ever active:
                // what it blocked gets the activation back.
                QPointer<QWidget> dono(janela->parentWidget() ? janela->parentWidget()->window() : nullptr);
                QTimer::singleShot(0, this, [this, dono] {
                    const QWidget* ativa = QApplication::activeWindow();
                    if (ativa && ativa->isVisible()) return;
                    m_donoAtiva = dono;
                    Repoe();
                });
            }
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

void CAtivacaoJanelasQt::MudouAtiva() {
    if (QWidget* ativa = QApplication::activeWindow()) {
        Anota(ativa);
        // The activation may reach a window after it has hidden again.
        if (!ativa->isVisible()) Repoe();
        return;
    }
    // Nothing active: the operator went to another program (the window that
    // had the activation is still there) or that window went away.
    if (!m_tinhaAtiva || (m_ativa && m_ativa->isVisible())) return;
    Repoe();
}

// The window left under the one that went away: the modal one still open,
// else the one it belonged to, else the main window.
void CAtivacaoJanelasQt::Repoe() {
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* alvo = Ativavel(modal) ? modal : Ativavel(m_donoAtiva) ? m_donoAtiva.data() : m_principal.data();
    if (!Ativavel(alvo)) return;
    m_tinhaAtiva = false;   // once per window gone
    alvo->activateWindow();
}
