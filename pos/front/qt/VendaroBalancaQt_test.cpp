// Dialog 163 offscreen: its controls by number, its keys and how it closes.
#include "pos/front/qt/VendaroBalancaQt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <memory>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "suite/corvel/qt/CorvelTab.h"

namespace {

// The base fixture supplies m_logica. Each test builds its own CVendaroBalanca from it, so no page
// contents carry over from one test to the next.
class BalancaQtTeste : public LogicaTelaFalsaTeste {};

}  // namespace

TEST_F(BalancaQtTeste, ControlesPeloNumeroEPaginas) {
    // Declared before the window, which keeps a reference to it and so has to be destroyed first.
    CVendaroBalanca logica(m_logica.VendaBalanca());
    CVendaroBalancaJanela janela(logica);
    // findChild searches by objectName, so this checks that the decimal number was set as the name
    // of each widget, pages and tab control included. The number streamed after the check tells
    // which one is absent.
    for (int id : {ctlbal::Abas, ctlbal::PaginaRetaguarda, ctlbal::PaginaFrenteCaixa, ctlbal::RtgCodigo,
                   ctlbal::RtgDescricao, ctlbal::RtgValorUnitario, ctlbal::RtgQuantidade, ctlbal::RtgTotal,
                   ctlbal::FcxCodigo, ctlbal::FcxDescricao, ctlbal::FcxValorUnitario, ctlbal::FcxQuantidade,
                   ctlbal::FcxTotal, ctlbal::VenderItem, ctlbal::LimpaTela, ctlbal::TrocaBalanca,
                   ctlbal::Cancelar})
        EXPECT_NE(janela.findChild<QWidget*>(QString::number(id)), nullptr) << id;
    EXPECT_EQ(janela.objectName(), QStringLiteral("163"));
    ASSERT_EQ(janela.Abas()->count(), 2);
    EXPECT_EQ(janela.Abas()->tabText(0), QStringLiteral("Retaguarda"));
    EXPECT_EQ(janela.Abas()->tabText(1), QStringLiteral("Frente de Caixa"));
    EXPECT_EQ(janela.Abas()->GetCurSel(), 0);
    EXPECT_EQ(janela.findChild<QPushButton*>(QStringLiteral("1224"))->text(), QStringLiteral("&Troca Balança (F12)"));
    // The quantity starts as a formatted zero with three decimals, not as an empty field.
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("1216"))->text(), QStringLiteral("0,000"));
}

TEST_F(BalancaQtTeste, F12TrocaAPaginaEEscCancela) {
    CVendaroBalanca logica(m_logica.VendaBalanca());
    CVendaroBalancaJanela janela(logica);
    janela.show();
    // Focus follows the active window, so the window is activated before setFocus.
    QApplication::setActiveWindow(&janela);
    QWidget* codigo = janela.Controle(ctlbal::RtgCodigo);
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F12);
    EXPECT_EQ(janela.Abas()->GetCurSel(), 1);
    // The key goes to the code field of the page now showing. The second F12 leads from page 1
    // back to page 0, so the key toggles between the two.
    QTest::keyClick(janela.Controle(ctlbal::FcxCodigo), Qt::Key_F12);
    EXPECT_EQ(janela.Abas()->GetCurSel(), 0);
    QTest::keyClick(codigo, Qt::Key_Escape);
    EXPECT_EQ(logica.Resultado(), IDCANCEL);
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(BalancaQtTeste, F9FechaComOKEOItemDaPagina) {
    CVendaroBalanca logica(m_logica.VendaBalanca());
    CVendaroBalancaJanela janela(logica);
    janela.show();
    logica.Item(0).lPonteiroProduto = 7;   // what the page's label read
    // 1,234 is passed as 123400000 and comes back from GetItem as 12340: the item keeps four fewer
    // decimal places than SetValor takes.
    janela.SetValor(ctlbal::RtgQuantidade, 123400000, 3);
    QTest::keyClick(janela.Controle(ctlbal::RtgCodigo), Qt::Key_F9);
    EXPECT_EQ(logica.Resultado(), IDOK);
    REG_DPL_CX_CI item{};
    logica.GetItem(&item);
    EXPECT_EQ(item.lPonteiroProduto, 7);
    EXPECT_EQ(item.vQuantidade, 12340);
}

// F7 where the focus stands on each page (its code field, or the page's tab
// bar after a click on the tab), and the "Limpa Tela (F7)" button: the page
// is cleared and the focus is in its code field, so the code typed next
// lands there.
TEST_F(BalancaQtTeste, F7DeixaOFocoNoCodigoDaPagina) {
    CVendaroBalanca logica(m_logica.VendaBalanca());
    CVendaroBalancaJanela janela(logica);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // QApplication::focusWidget() is null until the window is really active, and the loop below
    // sends keys to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    for (int pagina : {0, 1}) {
        SCOPED_TRACE(pagina);
        const int campo = pagina == 0 ? ctlbal::RtgCodigo : ctlbal::FcxCodigo;
        janela.Abas()->SetCurSel(pagina);
        QApplication::processEvents();
        auto* codigo = qobject_cast<QLineEdit*>(janela.Controle(campo));
        ASSERT_NE(codigo, nullptr);
        // Pass 0 presses F7 in the code field, pass 1 presses it on the tab bar, and pass 2 clicks
        // the button after the tab bar had the focus.
        for (int vez = 0; vez < 3; ++vez) {
            SCOPED_TRACE(vez);
            QWidget* origem = vez == 0 ? static_cast<QWidget*>(codigo) : static_cast<QWidget*>(janela.Abas());
            origem->setFocus();
            QApplication::processEvents();
            if (vez == 2)
                QTest::mouseClick(janela.findChild<QPushButton*>(QString::number(ctlbal::LimpaTela)), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), codigo);
            EXPECT_EQ(codigo->text(), QString());
            // Typed into whatever has the focus, not into codigo directly, so the text check fails
            // if the focus went elsewhere.
            QTest::keyClicks(QApplication::focusWidget(), "1001");
            EXPECT_EQ(codigo->text(), QStringLiteral("1001"));
            codigo->clear();
        }
    }
}
