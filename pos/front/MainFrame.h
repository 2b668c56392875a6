#pragma once
// The till's main window: a toolbar at the top (59392), a status bar at the
// bottom (59393) with the panes 0, 59144 (user and company), 59142 and 59143,
// and the sales screen as its only view.
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <map>

class QLabel;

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

private:
    QToolBar* m_barra = nullptr;
    QStatusBar* m_status = nullptr;
    std::map<int, QLabel*> m_paineis;
};
