/*
 * Turns Enter into a move to the next control and carries that move across the pages of tab
 * widgets. An application-wide event filter picks out the key presses that belong to the bound
 * dialog, and PreTranslateMessage decides whether to consume each one. Moves past either end of a
 * page go through TrocaPagina, which either selects another page with AlternaPagina or puts the
 * focus outside the tab widget with SaiDoTab. The dialog must already sit in its tab widget when
 * Inicializa runs, since whether it is a page is worked out there and kept.
 */
#include "foundation/ui/qt/ZTEnter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

#include "foundation/ui/qt/IdControle.h"

namespace {

// Dynamic property that marks a bound window. Inicializa sets it and the destructor clears it, so
// DialogoVinculado does not stop at a window that is no longer served.
constexpr const char* kPropriedadeVinculado = "ztEnterDialogo";
constexpr int kLimiteCadeiaFoco = 100000;   // guards against a broken focus chain

// The innermost window bound to a CZTEnter that holds the control.
QWidget* DialogoVinculado(QWidget* controle) {
    for (QWidget* p = controle; p; p = p->parentWidget()) {
        if (p->property(kPropriedadeVinculado).toBool()) return p;
        // The climb ends at a top-level window, so keys typed in a child dialog do not reach the
        // object of the dialog that owns it.
        if (p->isWindow()) break;
    }
    return nullptr;
}

// The tab widget whose page the window is, or null.
QTabWidget* TabDaPagina(const QWidget* pagina) {
    if (!pagina) return nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a plain stacked widget gives null.
    auto* pilha = qobject_cast<QStackedWidget*>(pagina->parentWidget());
    return pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr;
}

// The tab stops of the tab widget's parent, with the tab widget and everything
// inside it counted as one stop. `posicao` receives the tab widget's place.
std::vector<QWidget*> ParadasComTabUnico(QTabWidget* tab, size_t& posicao) {
    std::vector<QWidget*> resultado;
    posicao = SIZE_MAX;
    QWidget* pai = tab->parentWidget();
    if (!pai) return resultado;
    for (QWidget* w : ParadasTab(pai)) {
        // The tab bar and the controls of the current page collapse into one entry where the first
        // of them appears: bar, field, field, button becomes tab, button with posicao 0.
        if (w == tab || tab->isAncestorOf(w)) {
            if (posicao == SIZE_MAX) {
                posicao = resultado.size();
                resultado.push_back(tab);
            }
            continue;
        }
        resultado.push_back(w);
    }
    if (posicao == SIZE_MAX) {   // a tab widget without a focusable part still has its place
        posicao = resultado.size();
        resultado.push_back(tab);
    }
    return resultado;
}

// When this holds, SaiDoTab has nowhere to put the focus, and the way onward is the enclosing tab
// widget.
bool UnicaParadaDoPai(QTabWidget* tab) {
    size_t posicao = 0;
    return ParadasComTabUnico(tab, posicao).size() == 1;
}

// The tab widget of which the tab widget's parent is a page.
QTabWidget* TabExterno(QTabWidget* tab) {
    return TabDaPagina(tab->parentWidget());
}

// Check boxes and radio buttons are QAbstractButtons too, but Enter must move on from them instead
// of changing their state.
bool EhBotaoDeClicar(QWidget* controle) {
    auto* botao = qobject_cast<QAbstractButton*>(controle);
    if (!botao) return false;
    return !qobject_cast<QCheckBox*>(botao) && !qobject_cast<QRadioButton*>(botao);
}

}  // namespace

// Qt's focus chain is a ring through the whole top-level window, so the walk starts after the
// given widget, ends on coming back to it and drops whatever is not inside it.
std::vector<QWidget*> ParadasTab(const QWidget* janela) {
    std::vector<QWidget*> paradas;
    if (!janela) return paradas;
    QWidget* w = janela->nextInFocusChain();
    for (int passos = 0; w && w != janela && passos < kLimiteCadeiaFoco; ++passos, w = w->nextInFocusChain()) {
        if (!janela->isAncestorOf(w)) continue;
        if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // Visibility is asked relative to the given widget, so the list is right even before the
        // dialog is shown, and controls on unselected tab pages stay out.
        if (!w->isVisibleTo(janela) || !w->isEnabled()) continue;
        if (std::find(paradas.begin(), paradas.end(), w) != paradas.end()) break;
        paradas.push_back(w);
    }
    return paradas;
}

void MoveFocoPara(QWidget* controle) {
    if (!controle) return;
    controle->setFocus(Qt::TabFocusReason);
    if (auto* edicao = qobject_cast<QLineEdit*>(controle)) edicao->selectAll();
}

CZTEnterEventoPagina::CZTEnterEventoPagina(uint32_t mensagem, bool voltando)
    : QEvent(Tipo(mensagem)), m_mensagem(mensagem), m_voltando(voltando) {}

// The default message 0x0400 + 101 becomes QEvent::User + 101, that is 1101. A number below 0x0400
// is used as the offset itself, and a sum above QEvent::MaxUser is cut to it.
QEvent::Type CZTEnterEventoPagina::Tipo(uint32_t mensagem) {
    const int deslocamento = mensagem >= 0x0400 ? static_cast<int>(mensagem - 0x0400) : static_cast<int>(mensagem);
    return static_cast<QEvent::Type>(std::min<int>(QEvent::User + deslocamento, QEvent::MaxUser));
}

CZTEnter::CZTEnter() = default;

CZTEnter::~CZTEnter() {
    if (m_observando && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    if (m_dialogo) m_dialogo->setProperty(kPropriedadeVinculado, QVariant());
}

bool CZTEnter::Inicializa(QWidget* dialogo) {
    m_dialogo = dialogo;
    if (dialogo) dialogo->setProperty(kPropriedadeVinculado, true);
    if (!m_primeiroFixo) {
        const auto paradas = ParadasTab(dialogo);
        m_primeiroControle = paradas.empty() ? nullptr : paradas.front();
    }
    m_ehPastaTab = TabDaPagina(dialogo) != nullptr;
    if (!m_observando && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_observando = true;
    }
    return m_ehPastaTab;
}

void CZTEnter::SetPrimeiroControle(QWidget* controle) {
    m_primeiroFixo = controle != nullptr;
    m_primeiroControle = controle;
}

QTabWidget* CZTEnter::TabDoDialogo() const { return TabDaPagina(m_dialogo); }

bool CZTEnter::EhTeclaDoDialogo(QObject* alvo, QEvent* evento) const {
    if (!m_dialogo || evento->type() != QEvent::KeyPress) return false;
    auto* controle = qobject_cast<QWidget*>(alvo);
    // A key travels up to the parents when the control leaves it; only its
    // first delivery, to the focus control, is looked at.
    if (!controle || controle != QApplication::focusWidget()) return false;
    return DialogoVinculado(controle) == m_dialogo;
}

// The result is inverted because a Qt filter returns true to stop an event, while
// PreTranslateMessage returns true to let it go on.
bool CZTEnter::eventFilter(QObject* alvo, QEvent* evento) {
    if (!EhTeclaDoDialogo(alvo, evento)) return false;
    return !PreTranslateMessage(static_cast<QKeyEvent*>(evento));
}

bool CZTEnter::PreTranslateMessage(const QKeyEvent* tecla) {
    if (!tecla || tecla->type() != QEvent::KeyPress || !m_dialogo) return true;
    const int k = tecla->key();
    const bool ehEnter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool ehTab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
    const bool ehPagina = k == Qt::Key_PageUp || k == Qt::Key_PageDown;
    // With Enter as Tab switched off, Tab and the page keys still go on, so Ctrl can change pages
    // regardless of that setting.
    if (!m_enterComoTab && !ehTab && !ehPagina) return true;

    // Qt reports Shift+Tab as Key_Backtab, so that key alone counts as going back.
    const bool shift = (tecla->modifiers() & Qt::ShiftModifier) || k == Qt::Key_Backtab;
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;

    if (m_ehPastaTab && ctrl) {
        if (k == Qt::Key_PageDown) {
            TrocaPagina(true, true, false);
            return false;
        }
        if (k == Qt::Key_PageUp) {
            TrocaPagina(false, true, false);
            return false;
        }
        if (ehTab) {
            QTabWidget* tab = TabDoDialogo();
            // Ctrl+Tab may also apply the outer rule: in a tab widget with one page the wrap leads
            // back to the same page, and the enclosing tab widget then advances.
            TrocaPagina(!shift, true, tab && UnicaParadaDoPai(tab));
            return false;
        }
    }

    if (!ehEnter && !(ehTab && m_tabComoEnter)) return true;

    QWidget* foco = QApplication::focusWidget();
    if (!foco) return true;
    if (ehEnter) {
        const int32_t id = IdControle(foco);
        // Id 0 means no id and is never matched. The test precedes the button test, so an ignored
        // button leaves Enter to the dialog.
        if (id != 0 && std::find(m_ignorados.begin(), m_ignorados.end(), id) != m_ignorados.end()) return true;
        if (EhBotaoDeClicar(foco)) {
            // Posted, as a click message would be: the button's work runs after this key.
            QMetaObject::invokeMethod(qobject_cast<QAbstractButton*>(foco), "click", Qt::QueuedConnection);
            return false;
        }
    }

    // The stops are gathered again for each key, because controls may have been added, hidden or
    // disabled since the last one.
    const auto paradas = ParadasTab(m_dialogo);
    if (!m_primeiroFixo || !m_primeiroControle) m_primeiroControle = paradas.empty() ? nullptr : paradas.front();
    if (paradas.empty()) return false;
    const auto n = static_cast<ptrdiff_t>(paradas.size());
    ptrdiff_t i = -1;
    for (ptrdiff_t j = 0; j < n; ++j)
        if (paradas[j] == foco || paradas[j]->isAncestorOf(foco)) {
            i = j;
            break;
        }
    QWidget* proximo = nullptr;
    // Adding n keeps the index in range at both ends: with 3 stops, back from 0 gives 2 and
    // forward from 2 gives 0. A focus control outside the list enters at one end.
    if (i < 0)
        proximo = shift ? paradas.back() : paradas.front();
    else
        proximo = paradas[static_cast<size_t>(((shift ? i - 1 : i + 1) + n) % n)];

    QTabWidget* tab = TabDoDialogo();
    const bool regraExterna = tab && UnicaParadaDoPai(tab);
    // Arriving at the first control going forward means the round is complete. With stops a, b, c
    // and b set as first, Enter on c goes to a, and Enter on a ends the round. A plain dialog then
    // gets the key, so its default button can act.
    if (proximo == m_primeiroControle && !shift) {
        if (!m_ehPastaTab) return true;
        TrocaPagina(true, false, regraExterna);
        return false;
    }
    const bool focoNoPrimeiro = m_primeiroControle && (foco == m_primeiroControle || m_primeiroControle->isAncestorOf(foco));
    if (focoNoPrimeiro && shift) {
        if (!m_ehPastaTab) return true;
        TrocaPagina(false, false, regraExterna);
        return false;
    }
    if (!ehEnter) return true;   // Tab taking the Enter path: the dialog moves the focus itself
    MoveFocoPara(proximo);
    return false;
}

void CZTEnter::TrocaPagina(bool frente, bool circular, bool regraExterna) {
    QTabWidget* tab = TabDoDialogo();
    if (!tab || tab->count() == 0) return;
    const int atual = tab->currentIndex();
    if (!frente) {
        if (circular || atual > 0)
            AlternaPagina(tab, atual, false, circular);
        else
            SaiDoTab(tab, false);
    } else {
        if (circular || atual < tab->count() - 1)
            AlternaPagina(tab, atual, true, circular);
        else
            SaiDoTab(tab, true);
    }
    // An unchanged index means this tab widget could not advance. SaiDoTab did nothing in that
    // case, as the rule requires the tab widget to be the sole stop, so the focus is not moved
    // twice.
    if (regraExterna && tab->currentIndex() == atual) {
        if (QTabWidget* externo = TabExterno(tab)) AlternaPagina(externo, externo->currentIndex(), frente, false);
    }
}

void CZTEnter::AlternaPagina(QTabWidget* tab, int atual, bool frente, bool circular, int profundidade) {
    const int total = tab->count();
    int nova = frente ? atual + 1 : atual - 1;
    if (circular) nova = (nova + total) % total;
    // The page being left is asked first, so it can hold the selection even against a circular
    // move.
    if (auto* pagina = dynamic_cast<IZTEnterPagina*>(tab->widget(atual)); pagina && pagina->EhUltimaTab()) return;
    if (nova >= total || nova < 0) return;

    // A disabled page cannot be selected: the selection stays where it was.
    if (tab->isTabEnabled(nova)) tab->setCurrentIndex(nova);
    // The index is read back because a disabled page leaves it unchanged. Without wrapping, the
    // focus then leaves the tab widget.
    const int selecionada = tab->currentIndex();
    if (selecionada == atual && !circular) {
        SaiDoTab(tab, frente);
        return;
    }
    QWidget* pagina = tab->widget(selecionada);
    // A page is asked whether to be skipped after it has been selected. The depth limit ends the
    // recursion when every page says yes: with 3 pages, after 3 further steps.
    if (auto* p = dynamic_cast<IZTEnterPagina*>(pagina); p && p->PodeSetarFocoTab() && profundidade < total) {
        AlternaPagina(tab, selecionada, frente, circular, profundidade + 1);
        return;
    }
    MostrouPagina(pagina, frente);
}

void CZTEnter::SaiDoTab(QTabWidget* tab, bool frente) {
    size_t posicao = 0;
    const auto paradas = ParadasComTabUnico(tab, posicao);
    if (paradas.size() < 2) return;
    const size_t n = paradas.size();
    // Adding n before subtracting keeps the unsigned index from wrapping below zero when the tab
    // widget comes first.
    const size_t destino = frente ? (posicao + 1) % n : (posicao + n - 1) % n;
    MoveFocoPara(paradas[destino]);
}

// Exactly one way is chosen: focus, callback or event. Going back lands on the page's last
// control, so Shift+Enter continues in reverse order.
void CZTEnter::MostrouPagina(QWidget* pagina, bool frente) {
    if (m_focoPrimeiroControle) {
        const auto paradas = ParadasTab(pagina);
        if (!paradas.empty()) MoveFocoPara(frente ? paradas.front() : paradas.back());
        return;
    }
    if (m_callbackPagina) {
        m_callbackPagina(m_dialogo, !frente);
        return;
    }
    if (m_dialogo) {
        // sendEvent delivers before returning and does not take ownership, so the event can live
        // on the stack.
        CZTEnterEventoPagina evento(m_mensagemPagina, !frente);
        QCoreApplication::sendEvent(m_dialogo, &evento);
    }
}
