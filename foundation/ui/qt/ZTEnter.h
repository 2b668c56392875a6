#pragma once
// Enter as Tab for forms filled from the keyboard: Enter moves to the next
// control (and presses push buttons); on pages of a tab widget, Ctrl+Tab,
// Ctrl+PgDn and Ctrl+PgUp change the page, and moving past the last control of
// a page (or back past its first) continues on the next (or previous) page.
//
// The object watches the key presses of the application and takes those whose
// focus control belongs to its dialog (the innermost dialog bound to a
// CZTEnter, so a page inside a page is served by its own object).
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QTabWidget;
class QWidget;

// A page may answer these two questions, as the pages of the Windows design
// answered the two registered messages.
class IZTEnterPagina {
public:
    virtual ~IZTEnterPagina() = default;
    // True: the navigation skips this page when it is about to be shown.
    virtual bool PodeSetarFocoTab() { return false; }
    // True: the page is kept when it is about to be left.
    virtual bool EhUltimaTab() { return false; }
};

// Sent to the dialog after a page change when there is no page callback.
class CZTEnterEventoPagina : public QEvent {
public:
    CZTEnterEventoPagina(uint32_t mensagem, bool voltando);
    uint32_t Mensagem() const { return m_mensagem; }
    bool Voltando() const { return m_voltando; }
    // The Qt event type of a page message (WM_USER + n becomes QEvent::User + n).
    static QEvent::Type Tipo(uint32_t mensagem);

private:
    uint32_t m_mensagem;
    bool m_voltando;
};

class CZTEnter : public QObject {
public:
    using CallbackPagina = std::function<void(QWidget* dialogo, bool voltando)>;
    static constexpr uint32_t kMensagemPaginaPadrao = 0x0400 + 101;   // WM_USER + 101

    CZTEnter();
    ~CZTEnter() override;

    // Binds the dialog and starts watching its keys; true when the dialog is a
    // page of a tab widget.
    bool Inicializa(QWidget* dialogo);

    void SetEnterComoTab(bool ligado) { m_enterComoTab = ligado; }
    bool GetEnterComoTab() const { return m_enterComoTab; }
    void SetTabComoEnter(bool ligado) { m_tabComoEnter = ligado; }
    void SetFocoPrimeiroControle(bool ligado) { m_focoPrimeiroControle = ligado; }
    void SetCallbackPagina(CallbackPagina callback) { m_callbackPagina = std::move(callback); }
    void SetMensagemPagina(uint32_t mensagem) { m_mensagemPagina = mensagem; }
    void AdicionaControleIgnorado(int32_t id) { m_ignorados.push_back(id); }
    // Null means the dialog's first tab-stop control.
    void SetPrimeiroControle(QWidget* controle);
    QWidget* GetPrimeiroControle() const { return m_primeiroControle; }
    bool EhPastaTab() const { return m_ehPastaTab; }

    // True when the dialog should go on with the key as usual, false when this
    // object has handled it.
    bool PreTranslateMessage(const QKeyEvent* tecla);

    bool eventFilter(QObject* alvo, QEvent* evento) override;

protected:
    QWidget* Dialogo() const { return m_dialogo; }
    // Whether the key press reaching `alvo` is this object's to handle.
    bool EhTeclaDoDialogo(QObject* alvo, QEvent* evento) const;

private:
    QTabWidget* TabDoDialogo() const;
    void TrocaPagina(bool frente, bool circular, bool regraExterna);
    void AlternaPagina(QTabWidget* tab, int atual, bool frente, bool circular, int profundidade = 0);
    void SaiDoTab(QTabWidget* tab, bool frente);
    void MostrouPagina(QWidget* pagina, bool frente);

    bool m_focoPrimeiroControle = false;
    bool m_enterComoTab = false;
    bool m_ehPastaTab = false;
    bool m_tabComoEnter = false;
    QPointer<QWidget> m_dialogo;
    QPointer<QWidget> m_primeiroControle;
    bool m_primeiroFixo = false;
    CallbackPagina m_callbackPagina;
    uint32_t m_mensagemPagina = kMensagemPaginaPadrao;
    std::vector<int32_t> m_ignorados;
    bool m_observando = false;
};

// The tab-stop controls of a window in focus order (visible, enabled, taking
// the focus by Tab); the window itself is not among them.
std::vector<QWidget*> ParadasTab(const QWidget* janela);
// Moves the focus to a control as the dialog manager does (an edit box gets
// its text selected).
void MoveFocoPara(QWidget* controle);
