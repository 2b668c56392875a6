// The letters a cashier drives the till with, typed through the running
// program's main window on the demo as ./run.sh installs it (Bematech): the
// instalments page's field letters, and every menu entry's letter and the
// command it reaches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/payment/TabParcelas.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company, the fiscal day and the till handed to the cashier.
constexpr size_t kAberturas = 3;
// The company and the fiscal day opened: the manager holds the till.
constexpr size_t kAberturasGerente = 2;

QWidget* Foco(Estado& e) {
    QWidget* foco = QApplication::focusWidget();
    return foco ? foco : static_cast<QWidget*>(e.Frame());
}

// One key as a person presses it where the keyboard is: "Alt+M" (held), "Alt"
// (pressed and released alone), "Down", "Return", "Esc", or a letter.
void Pressiona(Estado& e, const QString& tecla) {
    QApplication::processEvents();
    QWidget* alvo = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Foco(e);
    if (tecla == QLatin1String("Alt")) {
        QTest::sendKeyEvent(QTest::Press, alvo, Qt::Key_Alt, QString(), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, alvo, Qt::Key_Alt, QString(), Qt::NoModifier);
    } else if (tecla.startsWith(QLatin1String("Alt+"))) {
        const QChar letra = tecla.at(4);
        QTest::sendKeyEvent(QTest::Click, alvo, static_cast<Qt::Key>(letra.toUpper().unicode()), letra.toLower(),
                            Qt::AltModifier);
    } else if (tecla == QLatin1String("Down")) {
        QTest::keyClick(alvo, Qt::Key_Down);
    } else if (tecla == QLatin1String("Return")) {
        QTest::keyClick(alvo, Qt::Key_Return);
    } else if (tecla == QLatin1String("Esc")) {
        QTest::keyClick(alvo, Qt::Key_Escape);
    } else {
        const QChar letra = tecla.at(0);
        QTest::sendKeyEvent(QTest::Click, alvo, static_cast<Qt::Key>(letra.toUpper().unicode()), letra.toLower(),
                            Qt::NoModifier);
    }
    QApplication::processEvents();
}

class LetrasDoCaixaTeste : public CDiaRoteiroTeste {};

}  // namespace

// The instalments page reached from the sales screen (1004 sold, F8): Alt+C
// puts the focus in "Condições:", "C2" typed over the condition and Tab
// choose the demo's condition 2 ("2 vezes de 30 em 30 dias" in two
// instalments, data/demo/cond_pgto.txt).
TEST_F(LetrasDoCaixaTeste, AltCOnTheInstalmentsPageChoosesTheConditionTyped) {
    bool visto = false;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.VendeItem("1004", "", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) {
            e.Falha("1004 não foi vendido");
            return false;
        }
        e.Espera("102", [&](QDialog* d) {
            auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
            if (!abas) return;
            if (abas->currentIndex() != kPagParcelas) QTest::keyClick(Foco(e), Qt::Key_F9);
            QWidget* pagina = abas->widget(kPagParcelas);
            QWidget* condicao = e.Controle(pagina, kParCondicao);
            Pressiona(e, QStringLiteral("Alt+C"));
            EXPECT_EQ(QApplication::focusWidget(), condicao);
            e.DigitaNoFoco("C2");
            QTest::keyClick(Foco(e), Qt::Key_Tab);
            QApplication::processEvents();
            if (auto* nome = e.Controle<QLabel>(pagina, kParNomeCondicao)) {
                EXPECT_EQ(nome->text().toStdString(), "2 vezes de 30 em 30 dias");
            }
            if (auto* lista = e.Controle<QTreeWidget>(pagina, kParLista)) {
                EXPECT_EQ(lista->topLevelItemCount(), 2);
            }
            visto = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        e.Ativa();
        QTest::keyClick(Foco(e), Qt::Key_F8);
        QApplication::processEvents();
        FechaResumido(e, {{"", 'd'}});
        e.Ativa();
        QTest::keyClick(Foco(e), Qt::Key_F6);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_TRUE(visto);
}

// The supervisor's box names what it is asked for: the cashier cancels his
// coupon from the control panel (F8, F8, "Cupom", OK), and the box that asks
// for a supervisor says "Autorizar: Cancelamento" in its frame.
TEST_F(LetrasDoCaixaTeste, TheSupervisorsBoxNamesTheActionItAuthorises) {
    std::string titulo;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.VendeItem("1004", "", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) {
            e.Falha("1004 não foi vendido");
            return false;
        }
        e.caixas->AnswerPart("cancel", IDYES);
        e.Espera("102", [&e](QDialog* d) {
            auto* abas = e.Controle<QTabWidget>(d, kCtrlTabPainel);
            if (!abas) return;
            QTest::keyClick(Foco(e), Qt::Key_F8);
            QWidget* pagina = abas->widget(kPagCancelamentos);
            e.Clica(e.Controle(pagina, kCanCupom));
            e.Clica(e.Controle(pagina, kCanOK));
        });
        e.Espera("124", [&e, &titulo](QDialog* d) {
            for (QGroupBox* g : d->findChildren<QGroupBox*>()) titulo += g->title().toStdString();
            e.Digita(e.Controle(d, 1264), dia_roteiro::kSupervisor);
            e.Digita(e.Controle(d, 1265), dia_roteiro::kSenhaSupervisor);
            e.Clica(e.Controle(d, 1));
        });
        e.Ativa();
        QTest::keyClick(Foco(e), Qt::Key_F8);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_EQ(titulo, "Autorizar: Cancelamento");
}

// Every entry of the main window's menus, reached by the keys a person types
// on the sales screen: the menu's letter with Alt held (or, where a field of
// the screen shows the same letter, Alt pressed alone and then the letter),
// then the entry's letter. A letter two entries share highlights one after
// the other and Return takes the one highlighted; an entry without a letter
// is reached with the arrows. The commands themselves do not run (the
// entries' own signals are held): what is checked is which entry the keys
// reach. Entries the till's state greys are made selectable once their menu
// is open, so every entry's letter is typed whatever the day's state.
TEST_F(LetrasDoCaixaTeste, EveryMenuEntrysLetterReachesItsCommand) {
    struct Linha {
        const char* menu;
        const char* entrada;
        int comando;
    };
    const Linha tabela[] = {
        {"Alt+A", "A", cmd::AbrirEmpresa},
        {"Alt+A", "F", cmd::FecharEmpresa},
        {"Alt+A", "G", cmd::AbrirGaveta},
        {"Alt+A", "C", cmd::ConfigurarImpressoraFiscal},
        {"Alt+A", "T", cmd::FuncoesAdministrativasTEF},
        {"Alt+A", "S", cmd::Sair},
        {"Alt E", "F", cmd::BarraFerramentas},
        {"Alt E", "S", cmd::BarraStatus},
        {"Alt E", "B", cmd::VendaBalanca},
        {"Alt E", "Down Down Down Return", cmd::InformacoesImpressora},
        {"Alt E", "C", cmd::CuponsFiscaisEmitidos},
        {"Alt E", "M", cmd::MapaResumo},
        {"Alt E", "L", cmd::LogCOO},
        {"Alt+M", "A", cmd::AberturaDia},
        {"Alt+M", "F", cmd::FechamentoDia},
        {"Alt+M", "N", cmd::Sangrias},
        {"Alt+M", "S", cmd::Suprimentos},
        {"Alt+M", "T", cmd::TrocaOperador},
        {"Alt+M", "B", cmd::Sincronizar},
        {"Alt+M", "C", cmd::IntegracaoComercial},
        {"Alt+F", "L", cmd::LeituraX},
        {"Alt+F", "M Return", cmd::LMFC},
        {"Alt+F", "F", cmd::LMFS},
        {"Alt+F", "E Return", cmd::EspelhoMFD},
        {"Alt+F", "A", cmd::ArqMFD},
        {"Alt+F", "T", cmd::TabelaProdutos},
        {"Alt+F", "E E Return", cmd::Estoque},
        {"Alt+F", "Down Down Down Down Down Down Down Return", cmd::DAVEmitidos},
        {"Alt+F", "M M Return", cmd::MovimentosECF},
        {"Alt+F", "M M M Return", cmd::MeiosPagamento},
        {"Alt+F", "I", cmd::IdentificacaoPAFECF},
        {"Alt+F", "V", cmd::VendasPeriodo},
        {"Alt+F", "Í", cmd::IndiceTecnicoProducao},
        {"Alt+F", "Down Down Down Down Down Down Down Down Down Down Down Down Down Return",
         cmd::ParametrosConfiguracao},
        {"Alt R", "I", cmd::RelatorioInformacoesImpressora},
        {"Alt R", "P", cmd::NotaPromissoria},
        {"Alt R", "A", cmd::Sintegra},
        {"Alt R", "M", cmd::DownloadMemoriaFiscal},
        {"Alt+J", "A", cmd::Ajuda},
        {"Alt+J", "C", cmd::ConteudoIndice},
        {"Alt+J", "S", cmd::Sobre},
    };
    // The table names every entry of the menus.
    std::set<int> naTabela, noMenu;
    for (const Linha& l : tabela) EXPECT_TRUE(naTabela.insert(l.comando).second) << l.comando;
    for (const SComandoMenu& c : TabelaMenu()) noMenu.insert(c.id);
    EXPECT_EQ(naTabela, noMenu);

    size_t vistas = 0;
    EXPECT_TRUE(m_dia.ExecutaCom(kAberturasGerente, [&](Estado& e) {
        e.fechaInesperadas = true;
        std::vector<std::unique_ptr<QSignalBlocker>> presos;
        int alcancado = 0;
        for (QMenu* menu : e.Frame()->menuBar()->findChildren<QMenu*>())
            for (QAction* acao : menu->actions()) presos.push_back(std::make_unique<QSignalBlocker>(acao));
        // The menu bar says which entry was chosen, even with its signals held.
        QObject::connect(e.Frame()->menuBar(), &QMenuBar::triggered, e.Frame(),
                         [&alcancado](QAction* acao) { alcancado = acao->objectName().toInt(); });
        for (const Linha& l : tabela) {
            SCOPED_TRACE(std::string(l.menu) + " " + l.entrada);
            e.Ativa();
            alcancado = 0;
            for (const QString& tecla : QString::fromUtf8(l.menu).split(QLatin1Char(' '))) Pressiona(e, tecla);
            auto* aberto = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!aberto) {
                ADD_FAILURE() << "o menu não abriu";
                continue;
            }
            for (QAction* acao : aberto->actions()) acao->setEnabled(true);
            for (const QString& tecla : QString::fromStdString(Cp1252ToUtf8(l.entrada)).split(QLatin1Char(' ')))
                Pressiona(e, tecla);
            EXPECT_EQ(alcancado, l.comando);
            ++vistas;
            // A menu left open (the letter only highlighted) is closed.
            for (int vez = 0; vez < 3 && QApplication::activePopupWidget(); ++vez) Pressiona(e, QStringLiteral("Esc"));
            if (e.Frame()->menuBar()->hasFocus()) Pressiona(e, QStringLiteral("Esc"));
        }
        return true;
    })) << Falhas();
    EXPECT_EQ(vistas, std::size(tabela));
}
