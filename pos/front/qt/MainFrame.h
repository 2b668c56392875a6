#pragma once
// The till's main window: a toolbar at the top (59392), a status bar at the
// bottom (59393) with the panes 0, 59144 (user and company), 59142 and 59143,
// and the sales screen as its only view.
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <functional>
#include <map>

class QLabel;
class QMenu;
class CVendaroDoc;

class CMainFrame : public QMainWindow {
public:
    CMainFrame();
    // Builds the toolbar and the status bar and starts the memory-check
    // timer; -1 when a part cannot be made, else 0.
    int OnCreate();
    // Title "Tovra ECF - Duplano - <company name>", pane 59144 "Usuário: <user> Empresa: <code>"
    // from the application's control record.
    void AtualizaTitulo();
    QLabel* Painel(int id) const;
    QToolBar* BarraFerramentas() const { return m_barra; }

    // Menu 128 from the document's table: one QAction per entry, named by
    // its command number, enabled by the document's rule each time its menu
    // is shown; the exit and the two bars are the frame's, every other
    // entry runs the document's dispatch.
    void CriaMenu(CVendaroDoc& documento);
    // Enables every entry of `menu` by the document's rule.
    void AtualizaMenu(QMenu* menu);
    // Asked before the window closes (the document's exit prompt); without
    // one the window closes. Closing without asking: FechaSemPerguntar.
    std::function<bool()> podeFechar;
    void FechaSemPerguntar();
    // Run when the window does close (after the prompt, or without it): the
    // sales screen's own closing. Qt sends no close to a child view.
    std::function<void()> aoFechar;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QToolBar* m_barra = nullptr;
    QStatusBar* m_status = nullptr;
    std::map<int, QLabel*> m_paineis;
    CVendaroDoc* m_documento = nullptr;
    bool m_semPerguntar = false;
};
