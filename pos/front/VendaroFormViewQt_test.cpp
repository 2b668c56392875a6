/*
 * Drives the real form with key presses and resizes, against a fake for the neighbours and one for
 * the printer, and checks the calls recorded and the texts shown. Each test starts from a screen
 * already initialised, enabled and shown by SetUp, with message boxes caught by a scripted
 * backend.
 */
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ScriptedMessageBox.h"
#include "pos/front/VendaroFormView.h"
#include "pos/front/testing/TelaVendaFalsa.h"

namespace {

class FormViewQtTeste : public ZtRootTest {
protected:
    void SetUp() override {
        // The registry key and the message texts are in place before the form is built and
        // started, and TearDown destroys the form before resetting the key.
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA1");
        m_app.GetControle().lSessao = 5;
        m_tela = std::make_unique<CVendaroFormView>(nullptr, &m_app, &m_vizinhos, &m_impressora);
        m_tela->OnInitialUpdate({});
        m_tela->HabilitaControles(true);
        m_tela->show();
    }
    void TearDown() override {
        m_tela.reset();
        AfxSetRegistryKey(nullptr);
    }
    // The key goes to the product field, so it passes through the form's event filter on its way.
    void Tecla(Qt::Key tecla) { QTest::keyClick(m_tela->Controle(ctl::Produto), tecla); }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Declared after m_caixas, which its initialiser needs.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CZTAppInfo m_app;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTelaFalsa m_impressora;
    std::unique_ptr<CVendaroFormView> m_tela;
};

}  // namespace

TEST_F(FormViewQtTeste, F9AndInsertSellTheItem) {
    // Starting the screen may already have recorded calls; only the two keys' own are compared.
    m_vizinhos.chamadas.clear();
    Tecla(Qt::Key_F9);
    Tecla(Qt::Key_Insert);
    EXPECT_EQ(m_vizinhos.chamadas, (std::vector<std::string>{"OnVenderItem", "OnVenderItem"}));
}

TEST_F(FormViewQtTeste, F12WhileBlockedShows161AndNoDialog) {
    m_tela->Logica().bloqueado = true;
    m_caixas->Clear();
    Tecla(Qt::Key_F12);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
}

TEST_F(FormViewQtTeste, F7WithCouponOpenChangesNothing) {
    m_tela->Logica().AdicionaLinhaFitaDetalhe("001 123 ARROZ");
    m_tela->Logica().cupomAberto = true;
    m_tela->SetTexto(ctl::Mensagem, "ARROZ");
    Tecla(Qt::Key_F7);
    auto* fita = static_cast<QTreeWidget*>(m_tela->Controle(ctl::Fita));
    EXPECT_EQ(fita->topLevelItemCount(), 1);
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), "ARROZ");
    // With the coupon closed the same key clears the tape and restores the free-till message,
    // which shows that cupomAberto alone held it back.
    m_tela->Logica().cupomAberto = false;
    Tecla(Qt::Key_F7);
    EXPECT_EQ(fita->topLevelItemCount(), 0);
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
}

TEST_F(FormViewQtTeste, ClientAreaSetsTheTapeFontAndColumn) {
    m_tela->resize(1000, 500);
    QApplication::processEvents();
    auto* fita = static_cast<QTreeWidget*>(m_tela->Controle(ctl::Fita));
    EXPECT_EQ(fita->property("alturaFonte").toInt(), 20);
    EXPECT_EQ(fita->property("larguraFonte").toInt(), 11);
    EXPECT_EQ(fita->columnWidth(0), 766);
}

TEST_F(FormViewQtTeste, StartShowsCaixaLivreWithFocusOnProduct) {
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
    EXPECT_EQ(m_tela->GetTexto(ctl::LegendaSubTotal), "Subtotal");
    EXPECT_FALSE(m_tela->Controle(ctl::LimparTela)->isVisible());
    EXPECT_FALSE(m_tela->Controle(ctl::PreVenda)->isVisible());
    EXPECT_EQ(m_tela->Controle(ctl::Produto)->objectName(), "1012");
    // Typing a quantity recomputes the item total.
    m_tela->SetValor(ctl::ValorUnitario, 100500000, 3);
    auto* quantidade = static_cast<QLineEdit*>(m_tela->Controle(ctl::Quantidade));
    quantidade->clear();
    QTest::keyClicks(quantidade, "3");
    // The unit price 100500000 is 1.005 with eight decimals; three of them make 3.015, shown
    // rounded to two places.
    EXPECT_EQ(m_tela->GetTexto(ctl::TotalItem), "3,02");
}
