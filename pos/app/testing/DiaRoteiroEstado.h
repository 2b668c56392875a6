#pragma once
// The running day's state, for the day's own steps and for tests that drive
// the same running program with steps of their own (CDiaRoteiro::ExecutaCom):
// the program, its main window and sales screen, the windows a step expects
// and the message-box rules, and the operator's gestures (typing, keys,
// clicks, menu commands).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "platform/win/CodePage.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/AmbienteApp.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/qt/VendaroFormView.h"

namespace dia_roteiro {

inline std::string U(const QString& texto) { return texto.toStdString(); }

// The program's environment: one copy running; the printer layer's and the
// TEF client's waits turned into passes of the simulated TEF manager.
class CAmbienteDia : public CAmbienteApp {
public:
    explicit CAmbienteDia(CGerenciadorTEFSimulado& gerenciador) : m_gerenciador(gerenciador) {}
    void Aguarda(int) override { m_gerenciador.Varre(); }
    void Encerra(int codigo) override { encerrado = codigo; }
    int encerrado = -1;

private:
    CGerenciadorTEFSimulado& m_gerenciador;
};

}  // namespace dia_roteiro

// ---------------------------------------------------------------- state

struct CDiaRoteiro::Estado : public QObject {
    using CAmbienteDia = dia_roteiro::CAmbienteDia;
    static std::string U(const QString& texto) { return dia_roteiro::U(texto); }
    SOpcoesDia opcoes;
    const SMarcaDia* marca = nullptr;
    std::vector<std::string> falhas;
    // Message boxes: answered by the rows of the running step (AnswerPart:
    // a part of the box's text or caption, in the system's code page), else
    // with the box's default button. The same question over and over: the
    // operator gives up (No, or Cancel) instead of retrying for ever, a
    // failure. Each box answered is kept in `caixasMostradas` ("caption |
    // text -> answer", UTF-8) and appended to dia/caixas.txt for a person to
    // read after a run, killed or not.
    std::shared_ptr<ScriptedMessageBox> caixas = std::make_shared<ScriptedMessageBox>();
    std::vector<std::string> caixasMostradas;

    Estado() {
        caixas->giveUpOnRepeat = 20;
        caixas->aoDesistir = [this](const std::string& texto) { Falha("caixa repetida: " + Cp1252ToUtf8(texto)); };
        caixas->aoResponder = [this](const ScriptedMessageBox::Shown& caixa, int resposta) {
            const std::string linha =
                Cp1252ToUtf8(caixa.caption) + " | " + Cp1252ToUtf8(caixa.text) + " -> " + std::to_string(resposta);
            caixasMostradas.push_back(linha);
            std::ofstream(ZtPath("dia/caixas.txt"), std::ios::app) << linha << "\n";
        };
    }

    // While the program runs.
    CAmbienteDia* ambiente = nullptr;
    CVendaroApp* app = nullptr;
    std::string passo;

    // The windows the running step expects, in order: a key (the dialog's
    // number or a part of its title) and what the operator does in it.
    struct Janela {
        std::string chave;
        std::function<void(QDialog*)> acao;
    };
    std::deque<Janela> janelas;
    std::vector<std::string> janelasVistas;
    // A test that only needs to see which windows opened: an unexpected
    // window is noted in janelasVistas and closed, not a failure.
    bool fechaInesperadas = false;

    void Falha(const std::string& texto) {
        falhas.push_back(passo + ": " + texto);
        std::ofstream(ZtPath("dia/falhas.txt"), std::ios::app) << marca->nome << " " << passo << ": " << texto << "\n";
    }

    void Espera(std::string chave, std::function<void(QDialog*)> acao) {
        janelas.push_back({std::move(chave), std::move(acao)});
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show) {
            auto* dialogo = qobject_cast<QDialog*>(objeto);
            if (dialogo && dialogo->isWindow()) {
                QPointer<QDialog> p(dialogo);
                QTimer::singleShot(0, this, [this, p] {
                    if (p && p->isVisible()) Trata(p);
                });
            }
        }
        return QObject::eventFilter(objeto, evento);
    }

    void Trata(QDialog* dialogo) {
        const std::string nome = U(dialogo->objectName()), titulo = U(dialogo->windowTitle());
        janelasVistas.push_back(nome.empty() ? titulo : nome);
        // The printer layer's status windows (a step's progress, the
        // printer's answer) ask nothing of the operator: seen, left alone.
        if (nome == "3002" || nome == "3006") return;
        Foto(dialogo, nome.empty() ? "dialogo" : nome);
        // The per-sale export's control letter and number: the operator
        // takes what is proposed, whenever it is asked.
        if (nome == "126" && (janelas.empty() || janelas.front().chave != nome)) {
            if (auto* ok = dialogo->findChild<QAbstractButton*>(QStringLiteral("1"))) QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
        if (janelas.empty() ||
            (janelas.front().chave != nome && titulo.find(janelas.front().chave) == std::string::npos)) {
            if (fechaInesperadas) {
                Fecha(dialogo);
                return;
            }
            Falha("janela inesperada '" + nome + "' '" + titulo + "'");
            Fecha(dialogo);
            return;
        }
        const Janela j = janelas.front();
        janelas.pop_front();
        // The operator works in the window in front, which takes the keyboard
        // as it opens: nobody clicks it first. One that does not is a failure
        // (then activated, so the step goes on).
        if (!QTest::qWaitFor([dialogo] { return QApplication::activeWindow() == dialogo; })) {
            Falha("janela " + j.chave + " abriu sem o teclado");
            dialogo->activateWindow();
            if (!QTest::qWaitFor([dialogo] { return QApplication::activeWindow() == dialogo; }))
                Falha("janela " + j.chave + " inativa");
        }
        j.acao(dialogo);
        // A window the operator's action left open is closed, not left to hang the day.
        if (dialogo->isVisible()) {
            QPointer<QDialog> p(dialogo);
            QTimer::singleShot(0, this, [this, p, chave = j.chave] {
                if (p && p->isVisible()) {
                    Falha("janela " + chave + " ficou aberta");
                    Fecha(p);
                }
            });
        }
    }

    // A window closed as Cancel closes it; one that refuses Cancel and Esc
    // (the card's administrator) is ended all the same, or its modal loop
    // would hang the day.
    static void Fecha(QDialog* dialogo) {
        QPointer<QDialog> p(dialogo);
        p->reject();
        if (p && p->isVisible()) p->done(QDialog::Rejected);
    }

    void Foto(QWidget* janela, const std::string& nome) {
        if (opcoes.pastaFotos.empty()) return;
        QApplication::processEvents();
        janela->grab().save(QString::fromStdString(opcoes.pastaFotos + "/" + marca->nome + "-" + passo + "-" + nome + ".png"),
                            "PNG");
    }

    CMainFrame* Frame() const { return ambiente->Frame(); }
    CVendaroFormView* Tela() const { return ambiente->Tela(); }

    // A control of the sales screen or of a dialog, by its number.
    template <class T = QWidget>
    T* Controle(QWidget* pai, int id) {
        T* w = pai ? pai->findChild<T*>(QString::number(id)) : nullptr;
        if (!w) Falha("controle " + std::to_string(id) + " ausente");
        return w;
    }

    // What the operator types in a field, over what it held.
    void Digita(QWidget* campo, const std::string& texto) {
        if (!campo) return;
        campo->setFocus(Qt::MouseFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        QTest::keyClicks(campo, QString::fromStdString(texto));
    }
    // What the operator types next, into the field that holds the focus
    // (the one a Tab just reached): no click, no selection of its own.
    void DigitaNoFoco(const std::string& texto) {
        QApplication::processEvents();
        if (QWidget* foco = QApplication::focusWidget()) QTest::keyClicks(foco, QString::fromStdString(texto));
        else Falha("nenhum campo com o foco");
    }
    void Tecla(QWidget* campo, Qt::Key tecla) {
        if (campo) QTest::keyClick(campo, tecla);
    }
    void Clica(QWidget* botao) {
        if (botao) QTest::mouseClick(botao, Qt::LeftButton);
    }

    // Menu entry `id`, enabled by the document's rule, clicked.
    bool Menu(int id) {
        auto* acao = Frame()->findChild<QAction*>(QString::number(id));
        if (!acao) {
            Falha("menu " + std::to_string(id) + " ausente");
            return false;
        }
        for (QMenu* menu : Frame()->findChildren<QMenu*>())
            if (menu->actions().contains(acao)) Frame()->AtualizaMenu(menu);
        if (!acao->isEnabled()) {
            Falha("menu " + std::to_string(id) + " desabilitado");
            return false;
        }
        acao->trigger();
        QApplication::processEvents();
        return true;
    }

    // The main window active again (a dialog that closed took it away).
    void Ativa() {
        QApplication::processEvents();
        if (Frame()->isActiveWindow()) return;
        Frame()->activateWindow();
        if (!QTest::qWaitForWindowActive(Frame())) Falha("janela principal inativa");
    }

    // An item sold on the sales screen: the code typed in the product (or
    // service) field and left with Tab, the quantity and unit discount
    // typed, then F9.
    void VendeItem(const std::string& codigo, const std::string& quantidade, const std::string& desconto,
                   bool servico = false) {
        CVendaroFormView* tela = Tela();
        const size_t itensAntes = tela->Logica().Venda().itens.size();
        Ativa();
        if (auto* radio = Controle<QRadioButton>(tela, servico ? ctl::RadioServico : ctl::RadioProduto))
            Clica(radio);
        QWidget* campo = Controle(tela, servico ? ctl::Servico : ctl::Produto);
        Digita(campo, codigo);
        Tecla(campo, Qt::Key_Tab);
        // A bar code sells its item as soon as the field is left.
        if (!servico && Tela()->GetTexto(ctl::Produto).empty() && tela->Logica().Venda().itens.size() > itensAntes) return;
        // The quantity typed where the Tab left the focus, as a person types it.
        if (!quantidade.empty()) {
            QWidget* campoQuantidade = Controle(tela, ctl::Quantidade);
            if (QApplication::focusWidget() == campoQuantidade) DigitaNoFoco(quantidade);
            else Digita(campoQuantidade, quantidade);
        }
        if (!desconto.empty()) Digita(Controle(tela, ctl::DescontoUnitario), desconto);
        QWidget* foco = QApplication::focusWidget();
        Tecla(foco && tela->isAncestorOf(foco) ? foco : campo, Qt::Key_F9);
        QApplication::processEvents();
    }

    // The amount still to pay, as the summary closing shows it ("12,50"),
    // as the digits the operator types for it ("1250").
    static std::string Digitos(const std::string& texto) {
        std::string d;
        for (char c : texto)
            if (c >= '0' && c <= '9') d += c;
        return d;
    }
};

// The summary closing (F6, window 125) paid with these amounts and payment
// letters ({"5000", 'd'}; an empty amount pays what is left), closed with F9.
void FechaResumido(CDiaRoteiro::Estado& e, const std::vector<std::pair<std::string, char>>& pagamentos);
// The card list of the summary closing answered with its first row (dialog 171).
void EsperaCartao(CDiaRoteiro::Estado& e);
// The card's administrator asked before the TEF payment (dialog 130): the demo's one, OK.
void EsperaAdministradora(CDiaRoteiro::Estado& e);
// The supervisor's name and password answered in the authorisation dialog
// (124) when it opens, for what the cashier may not do alone.
void AutorizaSupervisor(CDiaRoteiro::Estado& e);
// A key pressed on the sales screen where the focus stands (the product
// field when the focus is outside the screen).
void Pressiona(CDiaRoteiro::Estado& e, Qt::Key tecla);
namespace dia_roteiro {
// The price table chosen as the operator chooses it: Alt+T reaches field
// 1014, its code typed over what it shows, Tab.
void EscolheTabela(CDiaRoteiro::Estado& e, const std::string& tabela);
// A product weighed on the simulated scale: the weight ("00750" is 0,750 kg)
// put on it, F12 on the sales screen, the page "Frente de Caixa" of dialog
// 163 (F12 there when the other page is shown), the product's code typed and
// left with Tab (the scale is read), `antesDeVender` on the dialog as it
// then stands, F9 sells the item (a failure when the scale gave no weight or
// nothing was sold, unless `deveVender` is false).
// F12 on the sales screen (the product radio chosen first): dialog 163 opens.
void AbreBalanca(CDiaRoteiro::Estado& e);
void VendeItemPesado(CDiaRoteiro::Estado& e, const std::string& codigo, const std::string& peso,
                     const std::function<void(QDialog*)>& antesDeVender = {}, bool deveVender = true);
// A bill paid by TEF as the demo's manager pays one: "Funções
// Administrativas TEF..." from the menu, the TECBAN network (which the
// demo's ECFs offer), OK, Yes to the administrative call and to "Pagamento
// de Contas pelo BanriCompras". What the TEF manager answers is the
// caller's (its control file). False when the menu was not there.
bool PagaContaTEF(CDiaRoteiro::Estado& e);
// The control panel (F8) on its cancellations page: the item of row
// `linhaItem` (from 0) or, with -1, the whole coupon, OK; the supervisor's
// authorisation (dialog 124) answered when the user holds no right of his
// own (`supervisor`); the main window active again, F8 where the focus
// stands. The box that confirms it is the caller's to answer.
void CancelaNoPainel(CDiaRoteiro::Estado& e, int linhaItem, bool supervisor);
// The synchronisation from the menu (its question answered yes), every
// group left unchecked but the one of check box `grupo` (0: none); every
// line of the sales screen's tape after it, one a line.
std::string Sincroniza(CDiaRoteiro::Estado& e, int grupo = 0);
// The open coupon closed from the control panel's instalments page (F8,
// then F9): the condition typed, the second instalment (and, asked, the
// next) by ticket, the first in cash, OK; the promissory notes printed.
void FechaEmParcelas(CDiaRoteiro::Estado& e, const std::string& codigoCondicao);
// The same closing for the control panel the caller opens (a pre-sale's
// opens on its own): only the wait for the panel.
void EsperaFechaEmParcelas(CDiaRoteiro::Estado& e, const std::string& codigoCondicao);
// What a bill payment left since the marks (the TEF manager's ledger size,
// the printer's journal documents under ecfsim/`pastaImpressora`), from
// outside the till; empty when sound. Approved: one bill approval (op
// CONTAS), its request naming the printer's next COO as the document, ended
// once, confirmed; one managerial report of that COO on the journal holding
// the manager's receipt (both its copies) twice. Refused: no approval and
// nothing printed.
std::string ConfereContaTEF(const std::string& pastaImpressora, size_t razaoAntes, size_t documentosAntes,
                            bool aprovada);
}  // namespace dia_roteiro
