/*
 * Drives CZTEnter with simulated key presses on real dialogs and checks where the focus and the
 * selected page end up. One fixture is a plain dialog, the other a tab widget of three pages, each
 * page with its own CZTEnter, followed by a button outside it. Tests first activate the window and
 * then set the focus, because the filter accepts a key only when its target is the application's
 * focus widget. The last test nests one tab widget in another.
 */
#include "foundation/ui/qt/ZTEnter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "foundation/ui/qt/IdControle.h"

namespace {

// QApplication::focusWidget is null while no window of the application is active, so the keys
// would be passed over. A failed ASSERT here leaves this helper but does not end the calling test.
void Ativa(QWidget* janela) {
    janela->show();
    QApplication::setActiveWindow(janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
}

void Foca(QWidget* controle) {
    controle->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), controle);
}

// The parent must already have a layout. Qt appends new widgets to the focus chain, so the order
// of these calls is the order in which Enter visits the fields.
QLineEdit* Campo(QWidget* pai, int32_t id) {
    auto* campo = new QLineEdit(pai);
    DefineIdControle(campo, id);
    pai->layout()->addWidget(campo);
    return campo;
}

// A dialog of two edit boxes and a check box; the OK button is its default
// button and takes no focus, so the check box is the last control.
struct DialogoSimples {
    QDialog dialogo;
    QLineEdit* a;
    QLineEdit* b;
    QCheckBox* marca;
    QPushButton* ok;
    // Declared after the dialog and so destroyed before it, while the property on the dialog can
    // still be cleared.
    CZTEnter enter;
    DialogoSimples() {
        new QVBoxLayout(&dialogo);
        a = Campo(&dialogo, 101);
        b = Campo(&dialogo, 102);
        marca = new QCheckBox(QStringLiteral("Marca"), &dialogo);
        dialogo.layout()->addWidget(marca);
        ok = new QPushButton(QStringLiteral("&OK"), &dialogo);
        ok->setDefault(true);
        ok->setFocusPolicy(Qt::NoFocus);
        dialogo.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialogo, &QDialog::accept);
        enter.SetEnterComoTab(true);
        enter.Inicializa(&dialogo);
    }
};

TEST(CZTEnter, EnterPercorreOsCamposEAcionaOBotaoPadraoNoUltimo) {
    DialogoSimples d;
    EXPECT_FALSE(d.enter.EhPastaTab());
    Ativa(&d.dialogo);
    Foca(d.a);
    QTest::keyClick(d.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.b);
    // Key_Enter is the key of the numeric keypad, so this step covers the second of the two Enter
    // keys.
    QTest::keyClick(d.b, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), d.marca);
    EXPECT_TRUE(d.dialogo.isVisible());
    // Enter on a check box moves on without toggling it; here it is the last
    // control, so Enter goes to the dialog, whose default button acts.
    QTest::keyClick(d.marca, Qt::Key_Return);
    EXPECT_FALSE(d.marca->isChecked());
    EXPECT_EQ(d.dialogo.result(), QDialog::Accepted);
}

TEST(CZTEnter, ShiftEnterVoltaEEnterNumCheckBoxNaoMarca) {
    DialogoSimples d;
    // This field is created after Inicializa has run, yet it is found because the stops are
    // collected anew at each key press.
    auto* depois = Campo(&d.dialogo, 103);   // the check box is no longer last
    Ativa(&d.dialogo);
    Foca(d.marca);
    QTest::keyClick(d.marca, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), depois);
    EXPECT_FALSE(d.marca->isChecked());
    QTest::keyClick(depois, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), d.marca);
}

TEST(CZTEnter, EnterNumBotaoClicaELetrasSeguemAdiante) {
    DialogoSimples d;
    auto* botao = new QPushButton(QStringLiteral("Faz"), &d.dialogo);
    d.dialogo.layout()->addWidget(botao);
    int cliques = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    Ativa(&d.dialogo);
    Foca(d.a);
    QTest::keyClicks(d.a, "ab1");
    EXPECT_EQ(d.a->text(), QStringLiteral("ab1"));
    Foca(botao);
    QTest::keyClick(botao, Qt::Key_Return);
    // The click is queued rather than made during the key press, so the event loop must run before
    // the count is read. A count of exactly 1 also shows that the dialog did not press the button
    // again.
    QApplication::processEvents();
    EXPECT_EQ(cliques, 1);
    EXPECT_TRUE(d.dialogo.isVisible());
}

TEST(CZTEnter, ControleIgnoradoDeixaOEnterComODialogo) {
    DialogoSimples d;
    // Id 101 is the first field. Enter there would otherwise move to the second one and leave the
    // dialog open.
    d.enter.AdicionaControleIgnorado(101);
    Ativa(&d.dialogo);
    Foca(d.a);
    QTest::keyClick(d.a, Qt::Key_Return);
    EXPECT_EQ(d.dialogo.result(), QDialog::Accepted);   // the default button took it
}

TEST(CZTEnter, SemEnterComoTabOEnterNaoMove) {
    DialogoSimples d;
    d.enter.SetEnterComoTab(false);
    // Without a default or auto-default button, Enter cannot accept the dialog, which leaves the
    // focus as the thing under test.
    d.ok->setDefault(false);
    d.ok->setAutoDefault(false);
    Ativa(&d.dialogo);
    Foca(d.a);
    QTest::keyClick(d.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.a);
}

// A page that can ask to be skipped or to be kept.
class Pagina : public QWidget, public IZTEnterPagina {
public:
    // The ids follow from the base: 100 gives 101 and 102, 200 gives 201 and 202.
    explicit Pagina(int32_t base) {
        new QVBoxLayout(this);
        primeiro = Campo(this, base + 1);
        ultimo = Campo(this, base + 2);
    }
    bool PodeSetarFocoTab() override { return pular; }
    bool EhUltimaTab() override { return manter; }
    QLineEdit* primeiro;
    QLineEdit* ultimo;
    bool pular = false;
    bool manter = false;
    CZTEnter enter;
};

struct DialogoComPaginas {
    QDialog dialogo;
    QTabWidget* tab;
    Pagina* paginas[3];
    QPushButton* depois;
    DialogoComPaginas() {
        new QVBoxLayout(&dialogo);
        tab = new QTabWidget(&dialogo);
        dialogo.layout()->addWidget(tab);
        for (int i = 0; i < 3; ++i) {
            paginas[i] = new Pagina(100 * (i + 1));
            tab->addTab(paginas[i], QString::number(i + 1));
        }
        // The button is the one stop outside the tab widget, so leaving the tab widget in either
        // direction leads to it.
        depois = new QPushButton(QStringLiteral("Depois"), &dialogo);
        dialogo.layout()->addWidget(depois);
        for (Pagina* p : paginas) {
            p->enter.SetEnterComoTab(true);
            p->enter.SetFocoPrimeiroControle(true);
            // This has to come after addTab, since a page without its tab widget would be bound as
            // a plain dialog and return false.
            EXPECT_TRUE(p->enter.Inicializa(p));
        }
    }
};

TEST(CZTEnter, EnterNoUltimoCampoDaPaginaSegueParaAProxima) {
    DialogoComPaginas d;
    Ativa(&d.dialogo);
    // Page 1 has two stops, so Enter on the second wraps to index 0, the first control, and that
    // is read as the end of the page.
    d.tab->setCurrentIndex(1);
    Foca(d.paginas[1]->ultimo);
    QTest::keyClick(d.paginas[1]->ultimo, Qt::Key_Return);
    EXPECT_EQ(d.tab->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), d.paginas[2]->primeiro);
    // On the last page the focus leaves the tab widget.
    Foca(d.paginas[2]->ultimo);
    QTest::keyClick(d.paginas[2]->ultimo, Qt::Key_Return);
    EXPECT_EQ(d.tab->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), d.depois);
}

TEST(CZTEnter, ShiftEnterNoPrimeiroCampoVoltaAoUltimoDaPaginaAnterior) {
    DialogoComPaginas d;
    Ativa(&d.dialogo);
    d.tab->setCurrentIndex(1);
    Foca(d.paginas[1]->primeiro);
    QTest::keyClick(d.paginas[1]->primeiro, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(d.tab->currentIndex(), 0);
    // Going back enters the page at its end, so the last field gets the focus and not the first.
    EXPECT_EQ(QApplication::focusWidget(), d.paginas[0]->ultimo);
}

TEST(CZTEnter, TeclasDePaginaDaoAVolta) {
    DialogoComPaginas d;
    Ativa(&d.dialogo);
    d.tab->setCurrentIndex(2);
    Foca(d.paginas[2]->primeiro);
    // Page keys wrap around: from page 2 forward gives (3 + 3) % 3 = 0, and from page 0 back gives
    // (-1 + 3) % 3 = 2.
    QTest::keyClick(d.paginas[2]->primeiro, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d.tab->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), d.paginas[0]->primeiro);
    QTest::keyClick(d.paginas[0]->primeiro, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(d.tab->currentIndex(), 2);
    // The key goes to whatever has the focus, because the backward move put it on the last field
    // of page 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(d.tab->currentIndex(), 0);
}

TEST(CZTEnter, PaginaQuePedeParaSerPuladaEPaginaQueSeMantem) {
    DialogoComPaginas d;
    // Page 1 is selected for a moment and then passed over, so a single key press leads from 0 to
    // 2.
    d.paginas[1]->pular = true;
    Ativa(&d.dialogo);
    Foca(d.paginas[0]->primeiro);
    QTest::keyClick(d.paginas[0]->primeiro, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d.tab->currentIndex(), 2);

    d.paginas[2]->manter = true;
    Foca(d.paginas[2]->ultimo);
    // Ctrl+PgDn would wrap to page 0, but the page holds the selection. Enter on the last page
    // does not wrap anyway: it moves the focus out and leaves the index alone.
    QTest::keyClick(d.paginas[2]->ultimo, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(d.paginas[2]->ultimo, Qt::Key_Return);
    EXPECT_EQ(d.tab->currentIndex(), 2);
}

TEST(CZTEnter, SemFocoNoPrimeiroAvisaODialogoDaTroca) {
    DialogoComPaginas d;
    std::vector<bool> avisos;
    d.paginas[0]->enter.SetFocoPrimeiroControle(false);
    // The callback is given the page that handled the key, which is the one being left, not the
    // page now shown.
    d.paginas[0]->enter.SetCallbackPagina([&](QWidget* dialogo, bool voltando) {
        EXPECT_EQ(dialogo, d.paginas[0]);
        avisos.push_back(voltando);
    });
    Ativa(&d.dialogo);
    Foca(d.paginas[0]->ultimo);
    QTest::keyClick(d.paginas[0]->ultimo, Qt::Key_Return);
    EXPECT_EQ(d.tab->currentIndex(), 1);
    // One entry with false means a single notice for a forward move.
    EXPECT_EQ(avisos, std::vector<bool>{false});
}

}  // namespace

namespace {

// A tab widget that is the only stop of its page: moving past its last page
// goes on to the next page of the tab widget around it.
TEST(CZTEnter, RegraDaPaginaExterna) {
    QDialog dialogo;
    new QVBoxLayout(&dialogo);
    auto* externo = new QTabWidget(&dialogo);
    dialogo.layout()->addWidget(externo);
    // Created without a parent, since addTab hands the page over to the tab widget.
    auto* paginaExterna = new QWidget;
    new QVBoxLayout(paginaExterna);
    auto* interno = new QTabWidget(paginaExterna);
    paginaExterna->layout()->addWidget(interno);
    externo->addTab(paginaExterna, QStringLiteral("A"));
    auto* segunda = new QWidget;
    new QVBoxLayout(segunda);
    QLineEdit* campoSegunda = Campo(segunda, 900);
    externo->addTab(segunda, QStringLiteral("B"));
    Pagina* internas[2] = {new Pagina(100), new Pagina(200)};
    for (Pagina* p : internas) interno->addTab(p, QStringLiteral("i"));
    for (Pagina* p : internas) {
        p->enter.SetEnterComoTab(true);
        p->enter.SetFocoPrimeiroControle(true);
        p->enter.Inicializa(p);
    }
    Ativa(&dialogo);
    interno->setCurrentIndex(1);
    Foca(internas[1]->ultimo);
    // The inner tab widget is on its last page and has no neighbouring stop, so the focus cannot
    // leave it sideways. The outer one then moves from page 0 to page 1 and focuses its first
    // field, even though that page has no CZTEnter of its own.
    QTest::keyClick(internas[1]->ultimo, Qt::Key_Return);
    EXPECT_EQ(interno->currentIndex(), 1);
    EXPECT_EQ(externo->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), campoSegunda);
}

}  // namespace
