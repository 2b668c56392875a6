#pragma once
// The activation of the program's windows where nothing else gives it.
//
// On a display without a window manager (the loopback VNC display ./run.sh
// starts) no window is ever made active: Qt then sends no focus-in or
// focus-out to the fields of a window, so a field left with Tab is never
// "left" and what was typed in it is never looked up. While a
// CAtivacaoJanelasQt exists the program does it as Windows does: a window
// that shows (a main window, a dialog, a message box) becomes active when no
// window of the program is active or when it is modal, and when a window
// hides and none is left active, the modal window still open becomes active,
// else the window the hidden one belonged to, else the main window. Under a
// window manager these are the windows it activates anyway. Popups, tool
// windows and tooltips are left alone.
#include <QObject>
#include <QPointer>
#include <QWidget>

class CAtivacaoJanelasQt : public QObject {
public:
    // Watches every window of the running QApplication; `principal` is the
    // window activated when nothing else is left.
    explicit CAtivacaoJanelasQt(QWidget* principal);
    ~CAtivacaoJanelasQt() override;
    CAtivacaoJanelasQt(const CAtivacaoJanelasQt&) = delete;
    CAtivacaoJanelasQt& operator=(const CAtivacaoJanelasQt&) = delete;

    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void Mostrou(QWidget* janela);
    // The active window changed (or may have): remembers it, or, when the
    // one that had the activation went away, gives it to the one left.
    void MudouAtiva();
    void Anota(QWidget* ativa);
    void Repoe();

    QPointer<QWidget> m_principal;
    QPointer<QWidget> m_ativa;   // the last active window and its owner
    QPointer<QWidget> m_donoAtiva;
    bool m_tinhaAtiva = false;
};
