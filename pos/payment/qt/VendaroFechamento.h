/*
 * Declares the windows in which a sale is closed, and the adapter that lets logic classes work on
 * widgets without knowing Qt. Each window builds its widgets, then a logic object that is handed
 * m_controles, and passes clicks and edits on to it; the logic answers by reading and writing
 * controls by number. In the panel the four pages share one CPainelControle, and the cheques page
 * also calls the logic of the instalments page. Member order matters: m_controles stands before
 * m_logica, so it exists before the logic and outlives it.
 */
#pragma once
// The closing dialogs of the till as Qt windows over their logic classes:
// the summary closing (125) with its card choice (171), and the control
// panel (102) with its pages Principal (116), Cancelamentos (158),
// Parcelas (103) and Cheques (104). Widgets carry their control numbers as
// objectName; the logic reaches them through IJanelaControles.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/JanelaControles.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/TabCheques.h"
#include "pos/payment/TabParcelas.h"
#include "pos/payment/TabPrincipal.h"

class QTabWidget;
class QLineEdit;
class QTreeWidget;
class QListWidget;

// IJanelaControles over the widgets under `raiz` named by number. Date
// controls (listed) speak day numbers; radios "1"/"0"; setters raise no
// change handler.
class CControlesQt : public IJanelaControles {
public:
    // `raiz` is not owned: the adapter is a member of the very window it searches. `datas` lists
    // the controls whose text is turned to and from a day number.
    CControlesQt(QWidget* raiz, std::set<int> datas = {}) : m_raiz(raiz), m_datas(std::move(datas)) {}
    HWND GetJanela() override { return reinterpret_cast<HWND>(m_raiz->window()); }
    std::string GetTexto(int controle) override;
    void SetTexto(int controle, const std::string& texto) override;
    void Habilita(int controle, bool habilita) override;
    bool Habilitado(int controle) override;
    void Foca(int controle) override;
    void Encerra(bool confirmado) override;
    // Called by Encerra with true for confirmed. The two summary dialogs set it; the panel's pages
    // leave it empty, and Encerra then does nothing.
    std::function<void(bool)> aoEncerrar;

private:
    // Null when no widget below the root has that number; the callers check for it.
    QWidget* Controle(int controle) const;
    QWidget* m_raiz;
    std::set<int> m_datas;
};

// The chosen form is read with GetFormaSelecionada after exec() has returned Accepted, while the
// dialog still exists.
class CVendaroFinalizaResumidoCartoes : public QDialog {
public:
    CVendaroFinalizaResumidoCartoes(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle,
                                    QWidget* pai = nullptr);
    int32_t GetFormaSelecionada() const { return m_logica->GetFormaSelecionada(); }

private:
    CControlesQt m_controles{this};
    std::unique_ptr<CFinalizaResumidoCartoes> m_logica;
    QListWidget* m_lista = nullptr;
};

class CVendaroFinalizaResumido : public QDialog {
public:
    CVendaroFinalizaResumido(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle, QWidget* pai = nullptr);
    CFinalizaResumido& Logica() { return *m_logica; }

private:
    CControlesQt m_controles{this};
    std::unique_ptr<CFinalizaResumido> m_logica;
    // Opens the card choice and writes the chosen code; false when the choice was cancelled.
    CFinalizaResumido::EscolheCartao m_escolhe;
};

class CVendaroTabPrincipal;
class CVendaroTabCancelamentos;
class CVendaroTabParcelas;
class CVendaroTabCheques;

// The panel closes through its logic: Esc and the window's close button only ask CPainelControle,
// and Encerra is what really ends the dialog.
class CVendaroPainelControle : public QDialog, public IJanelaPainel {
public:
    // `finalizaVenda`: the sale closing the instalments page starts.
    CVendaroPainelControle(IVendaroTelaVenda& tela, const REG_DPL_CONTROLE& controle,
                           std::function<void()> finalizaVenda, QWidget* pai = nullptr);
    ~CVendaroPainelControle() override;

    // The cast to QWidget* comes first because the class has several bases; it gives the same kind
    // of pointer as CControlesQt::GetJanela.
    HWND GetJanela() override { return reinterpret_cast<HWND>(static_cast<QWidget*>(this)); }
    void SelecionaPagina(int pagina) override;
    void HabilitaPagina(int pagina, bool habilita) override;
    bool PaginaHabilitada(int pagina) override;
    void FocaControlePagina(int pagina, int controle) override;
    void Encerra(bool confirmado) override;

    void reject() override;   // Esc
    CPainelControle& Painel() { return m_painel; }
    QTabWidget* Abas() const { return m_abas; }
    CVendaroTabPrincipal* Principal() const { return m_principal; }
    CVendaroTabCancelamentos* Cancelamentos() const { return m_cancelamentos; }
    CVendaroTabParcelas* Parcelas() const { return m_parcelas; }
    CVendaroTabCheques* Cheques() const { return m_cheques; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    CPainelControle m_painel;
    QTabWidget* m_abas = nullptr;
    CVendaroTabPrincipal* m_principal = nullptr;
    CVendaroTabCancelamentos* m_cancelamentos = nullptr;
    CVendaroTabParcelas* m_parcelas = nullptr;
    CVendaroTabCheques* m_cheques = nullptr;
    // Set by Encerra and never cleared, so one panel object serves one closing.
    bool m_encerrando = false;
};

class CVendaroTabPrincipal : public QWidget {
public:
    CVendaroTabPrincipal(CPainelControle& painel, const REG_DPL_CONTROLE& controle, QWidget* pai);
    CTabPrincipal& Logica() { return *m_logica; }
    void Atualizar();

protected:
    // Tab and Shift+Tab move to the next or previous tab stop of the panel.
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    // Asks the logic for the colours of the three amounts; run again after each update.
    void Cores();
    void MoveFoco(QWidget* atual, bool proximo);
    CControlesQt m_controles{this};
    std::unique_ptr<CTabPrincipal> m_logica;
    QTreeWidget* m_lista = nullptr;
};

class CVendaroTabCancelamentos : public QWidget {
public:
    CVendaroTabCancelamentos(CPainelControle& painel, const REG_DPL_CONTROLE& controle, QWidget* pai);
    CTabCancelamentos& Logica() { return *m_logica; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    CControlesQt m_controles{this};
    std::unique_ptr<CTabCancelamentos> m_logica;
    QTreeWidget* m_lista = nullptr;
    // Stays null until the end of the constructor; the event filter compares its target with it.
    QLineEdit* m_numero = nullptr;
};

class CVendaroTabParcelas : public QWidget {
public:
    CVendaroTabParcelas(CPainelControle& painel, const REG_DPL_CONTROLE& controle, std::function<void()> finaliza,
                        QWidget* pai);
    CTabParcelas& Logica() { return *m_logica; }
    // Rebuilds the rows from the logic. To be called after any step that may have changed the
    // instalments.
    void Preenche();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    CControlesQt m_controles{this, {kParVencimento}};
    std::unique_ptr<CTabParcelas> m_logica;
    QTreeWidget* m_lista = nullptr;
    // True while a focus-loss handler runs, so that a second loss of focus inside it is not
    // handled again.
    bool m_emMensagem = false;
    // The received field (1073) takes the focus the first time it is drawn
    // when the control record's byte 1472 is set.
    QWidget* m_recebido = nullptr;
    bool m_primeiraPintura = true;
    bool m_focoNoRecebido = false;
};

class CVendaroTabCheques : public QWidget {
public:
    // `parcelas` is kept by reference in the callbacks given to the logic, so it has to outlive
    // the use of this page.
    CVendaroTabCheques(CPainelControle& painel, const REG_DPL_CONTROLE& controle, CTabParcelas& parcelas,
                       QWidget* pai);
    CTabCheques& Logica() { return *m_logica; }
    void Mostra();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void PreencheCheques();
    CControlesQt m_controles{this, {kChqData}};
    std::unique_ptr<CTabCheques> m_logica;
    QTreeWidget* m_parcelas = nullptr;
    QTreeWidget* m_cheques = nullptr;
    // The instalments as last fetched by Mostra, in the order of the list's rows.
    std::vector<SLinhaParcelaCheque> m_linhas;
};
