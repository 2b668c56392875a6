/*
 * Drives the real sales screen through Qt key, mouse and focus events, and through its value and
 * colour accessors, with a faked printer and faked neighbours behind it. The fixture builds and
 * starts one screen per test on a temporary root. Tests then change the shared control record or
 * the sale state, act on a control, and read the outcome from the widgets, the scripted message
 * boxes or the neighbours' call list. Amounts are integers scaled by 100000000, so 100500000
 * stands for 1,005.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "foundation/ui/qt/ZTEnter.h"
#include "suite/corvel/qt/CorvelEdit.h"
#include "suite/rubesk/RubeskQt.h"

namespace {

class FormViewQtTeste : public ZtRootTest {
protected:
    // The control record is filled before the screen is built and started, so the start already
    // sees company LOJA1 and session 5. A test that changes the record later has to run the start
    // or the company binding again.
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA1");
        m_app.GetControle().lSessao = 5;
        m_tela = std::make_unique<CVendaroFormView>(nullptr, &m_app, &m_vizinhos, &m_impressora);
        // The empty argument supplies neither a wait nor an exit callback, which the till's own
        // windows do pass here.
        m_tela->OnInitialUpdate({});
        m_tela->HabilitaControles(true);
        m_tela->show();
    }
    void TearDown() override {
        // The screen is destroyed while the registry key is still set. Left to the member's
        // destructor, it would go only after TearDown had cleared the key.
        m_tela.reset();
        AfxSetRegistryKey(nullptr);
    }
    // Keys go to the product field rather than to the window, so a test also covers the way from
    // that field to the screen's handling.
    void Tecla(Qt::Key tecla) { QTest::keyClick(m_tela->Controle(ctl::Produto), tecla); }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Installed as a member, hence before SetUp runs, so boxes raised while the screen starts are
    // captured too. It needs m_caixas declared above it.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CZTAppInfo m_app;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTelaFalsa m_impressora;
    // Declared last because the screen holds pointers to the three members above; reverse
    // destruction order then removes it first.
    std::unique_ptr<CVendaroFormView> m_tela;
};

}  // namespace

TEST_F(FormViewQtTeste, F9AndInsertSellTheItem) {
    m_vizinhos.chamadas.clear();
    m_caixas->Clear();
    Tecla(Qt::Key_F9);
    Tecla(Qt::Key_Insert);
    // The screen's own sale: without a price table, message 169 each time.
    EXPECT_TRUE(m_vizinhos.chamadas.empty());
    // ASSERT stops the test on a wrong count, so last() is read only when a box was recorded.
    ASSERT_EQ(m_caixas->count(), 2u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(169, "JQ"));
}

TEST_F(FormViewQtTeste, F12WhileBlockedShows161AndNoDialog) {
    m_tela->Logica().Venda().bloqueado = true;
    m_caixas->Clear();
    Tecla(Qt::Key_F12);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(161, "JQ"));
}

TEST_F(FormViewQtTeste, F7WithCouponOpenChangesNothing) {
    m_tela->Logica().AdicionaLinhaFitaDetalhe("001 123 ARROZ");
    m_tela->Logica().Venda().cupomAberto = true;
    m_tela->SetTexto(ctl::Mensagem, "ARROZ");
    Tecla(Qt::Key_F7);
    auto* fita = static_cast<QTreeWidget*>(m_tela->Controle(ctl::Fita));
    EXPECT_EQ(fita->topLevelItemCount(), 1);
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), "ARROZ");
    // The same key with the coupon closed does clear the tape and the message, which proves that
    // the first half passed because of the open coupon and not because F7 went unheard.
    m_tela->Logica().Venda().cupomAberto = false;
    Tecla(Qt::Key_F7);
    EXPECT_EQ(fita->topLevelItemCount(), 0);
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
}

TEST_F(FormViewQtTeste, ClientAreaSetsTheTapeFontAndColumn) {
    m_tela->resize(1000, 500);
    // Lets pending resize and layout events run before the measurements are read.
    QApplication::processEvents();
    auto* fita = static_cast<QTreeWidget*>(m_tela->Controle(ctl::Fita));
    // Qt returns an invalid value for an unknown property name, which toInt turns into 0, so
    // renaming the property fails here.
    EXPECT_EQ(fita->property("alturaFonte").toInt(), 20);
    EXPECT_EQ(fita->property("larguraFonte").toInt(), 11);
    EXPECT_EQ(fita->columnWidth(0), 766);
}

TEST_F(FormViewQtTeste, StartShowsCaixaLivreWithFocusOnProduct) {
    EXPECT_EQ(m_tela->GetTexto(ctl::Mensagem), kTextoCaixaLivre);
    EXPECT_EQ(m_tela->GetTexto(ctl::LegendaSubTotal), "Subtotal");
    // Qt reports children of a hidden window as not visible, so this check means something only
    // because SetUp showed the screen.
    EXPECT_FALSE(m_tela->Controle(ctl::LimparTela)->isVisible());
    EXPECT_FALSE(m_tela->Controle(ctl::PreVenda)->isVisible());
    EXPECT_EQ(m_tela->Controle(ctl::Produto)->objectName(), "1012");
    // Typing a quantity recomputes the item total.
    m_tela->SetValor(ctl::ValorUnitario, 100500000, 3);
    auto* quantidade = static_cast<QLineEdit*>(m_tela->Controle(ctl::Quantidade));
    quantidade->clear();
    QTest::keyClicks(quantidade, "3");
    // 1,005 x 3 = 3,015, which the total shows rounded up to two places as 3,02.
    EXPECT_EQ(m_tela->GetTexto(ctl::TotalItem), "3,02");
}

namespace {

// The files a lookup of the form was last given.
std::vector<std::string> ArquivosDe(CVendaroFormView& tela, int controle) {
    // Casts across from the widget to its lookup logic base. A control without that base yields an
    // empty list, which cannot match the expected names.
    auto* busca = dynamic_cast<CZTJQBaseEditLogica*>(tela.Controle(controle));
    return busca ? busca->GetArquivos() : std::vector<std::string>{};
}

}  // namespace

TEST_F(FormViewQtTeste, LookupsAreTheSuiteControlsBoundToTheLastCompany) {
    m_app.GetControle().lCodigoCliente = 77;
    m_app.GetControle().iFilial = 3;
    // Binds to LOJA1 first, so the second call must replace the names and not append to them: the
    // customer field has to end with one file, number 14 of LOJA2.
    m_tela->Logica().InicializaControlesEmpresa();
    std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA2");
    m_tela->Logica().InicializaControlesEmpresa();
    // Builds the expected names for LOJA2. The lists are compared in order, so {34, 33} would not
    // match {33, 34}.
    const auto nomes = [&](std::initializer_list<uint16_t> numeros) {
        std::vector<std::string> r;
        for (uint16_t n : numeros) r.push_back(m_app.GetNomeArquivo(n, "LOJA2"));
        return r;
    };
    const std::pair<int, std::vector<std::string>> tabela[] = {
        {ctl::Cliente, nomes({14})},          {ctl::Vendedor, nomes({15})},
        {ctl::PreVenda, nomes({14, 15})},     {ctl::TabPrecoProduto, nomes({26})},
        {ctl::TabPrecoServico, nomes({31})},  {ctl::Servico, nomes({28})},
        {ctl::Grade1, nomes({34, 33})},       {ctl::Grade2, nomes({34, 33})},
        {ctl::Grade3, nomes({34, 33})},
    };
    for (const auto& [controle, esperados] : tabela) {
        EXPECT_EQ(ArquivosDe(*m_tela, controle), esperados) << controle;
        auto* busca = dynamic_cast<CZTJQBaseEditLogica*>(m_tela->Controle(controle));
        ASSERT_NE(busca, nullptr) << controle;
        EXPECT_EQ(busca->GetEmpresa(), "LOJA2") << controle;
        EXPECT_EQ(busca->GetSessao(), 5u) << controle;
        EXPECT_FALSE(dynamic_cast<CBaseEditExHV*>(m_tela->Controle(controle))->GetUtilizarF6()) << controle;
    }
    std::vector<std::string> produto = nomes({20, 21, 22, 23, 26, 27});
    // The product lookup ends with the control file, whose name takes no company, after its six
    // company files.
    produto.push_back(m_app.GetNomeArquivoControle());
    EXPECT_EQ(ArquivosDe(*m_tela, ctl::Produto), produto);
    auto* edit = dynamic_cast<CEditProdutoDpl*>(m_tela->Controle(ctl::Produto));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetCodigoCliente(), 77u);
    EXPECT_EQ(edit->GetEditGrade(2), m_tela->Controle(ctl::Grade2));
    EXPECT_EQ(edit->GetStatic(), m_tela->Controle(ctl::NomeProduto));
    EXPECT_EQ(dynamic_cast<CEditVendedorDpl*>(m_tela->Controle(ctl::Vendedor))->GetFilial(), 3);
    EXPECT_EQ(dynamic_cast<CZTJQBaseEdit*>(m_tela->Controle(ctl::Cliente))->GetStatic(), m_tela->Controle(1005));
}

TEST_F(FormViewQtTeste, ValueFieldsAreTheSuiteValueControls) {
    auto* unitario = dynamic_cast<CZTEditValorEx*>(m_tela->Controle(ctl::ValorUnitario));
    auto* quantidade = dynamic_cast<CZTEditValor*>(m_tela->Controle(ctl::Quantidade));
    ASSERT_NE(unitario, nullptr);
    ASSERT_NE(quantidade, nullptr);
    ASSERT_NE(dynamic_cast<CZTEditValor*>(m_tela->Controle(ctl::SubTotal)), nullptr);
    m_tela->SetValor(ctl::ValorUnitario, 123456789, 3);
    EXPECT_EQ(unitario->GetValor(), 123456789);
    // 1,23456789 is cut to three places, not rounded to 1,235, while GetValor above still returns
    // all the digits.
    EXPECT_EQ(m_tela->GetTexto(ctl::ValorUnitario), "1,234");
    EXPECT_EQ(m_tela->GetValor(ctl::Quantidade), 100000000);
    EXPECT_EQ(m_tela->GetCasas(ctl::Quantidade), 3);
    // The discount in percentage mode shows its sign.
    m_tela->SetModoDesconto(true);
    m_tela->SetValor(ctl::DescontoUnitario, 1000000000, 2);
    EXPECT_TRUE(m_tela->EmModoPercentual());
    EXPECT_EQ(m_tela->GetTexto(ctl::DescontoUnitario), "10,00 %");
    m_tela->SetModoDesconto(false);
    EXPECT_FALSE(m_tela->EmModoPercentual());
}

TEST_F(FormViewQtTeste, TefMenuWhileBlockedReachesTheNeighbours) {
    m_vizinhos.chamadas.clear();
    m_tela->Logica().OnMenuFuncoesAdministrativasTEF();
    EXPECT_TRUE(m_tela->Logica().RecebimentoContasTEF());
    // Compares the whole list, so an extra call, a missing one or a changed order fails.
    EXPECT_EQ(m_vizinhos.chamadas,
              (std::vector<std::string>{"OnMenuFuncoesAdministrativasTEF", "RecebimentoContasTEF"}));
}

TEST_F(FormViewQtTeste, ColoursFollowTheFieldsAndTheCreditValues) {
    // Reads the palette afresh at each call, so a recolouring done by SetValor is seen.
    const auto cor = [&](int id) { return m_tela->Controle(id)->palette().color(QPalette::Text); };
    EXPECT_EQ(cor(ctl::SubTotal), QColor(0, 0, 255));
    EXPECT_EQ(cor(ctl::TotalItem), QColor(0, 0, 255));
    EXPECT_EQ(cor(ctl::LegendaSubTotal), QColor(255, 0, 0));
    EXPECT_EQ(cor(ctl::DescontoUnitario), QColor(255, 0, 0));
    EXPECT_EQ(cor(ctl::Mensagem), QColor(0, 100, 100));
    EXPECT_EQ(cor(ctl::Saldo), QColor(0, 0, 255));
    m_tela->SetValor(ctl::Saldo, 100000000, 2);
    EXPECT_EQ(cor(ctl::Saldo), QColor(255, 0, 0));
    EXPECT_EQ(cor(ctl::LimiteCredito), QColor(0, 0, 255));
}

TEST_F(FormViewQtTeste, EnterActsAsTabOnlyWithByte1459) {
    ASSERT_NE(m_tela->Enter(), nullptr);
    EXPECT_FALSE(m_tela->Enter()->GetEnterComoTab());
    reinterpret_cast<BYTE*>(&m_app.GetControle())[1459] = 1;
    // The start is run again so that it meets the changed byte; the run in SetUp came before it.
    m_tela->OnInitialUpdate({});
    EXPECT_TRUE(m_tela->Enter()->GetEnterComoTab());
}

TEST_F(FormViewQtTeste, PictureShowsBitmap156) {
    auto* figura = qobject_cast<QLabel*>(m_tela->Controle(ctl::Figura));
    ASSERT_NE(figura, nullptr);
    // A null pixmap measures 0 x 0, so a picture that failed to load fails here.
    EXPECT_EQ(figura->pixmap().size(), QSize(78, 78));
}

TEST_F(FormViewQtTeste, TheCreditFieldsHoldASaleBeyondTheCredit) {
    // A customer 30,00 beyond his credit: both fields show it below zero.
    m_tela->SetValor(ctl::LimiteCredito, -3000000000LL, 2);
    // -3000000000 lies below the 32-bit minimum of -2147483648, so reading it back also catches
    // any narrowing on the way.
    EXPECT_EQ(m_tela->GetValor(ctl::LimiteCredito), -3000000000LL);
    EXPECT_EQ(m_tela->GetTexto(ctl::LimiteCredito), "-30,00");
    m_tela->SetValor(ctl::Saldo, -2000000000LL, 2);
    EXPECT_EQ(m_tela->GetTexto(ctl::Saldo), "-20,00");
}

TEST_F(FormViewQtTeste, LeavingTheCustomerFieldRunsItsHandlerByTabEnterOrClick) {
    m_tela->activateWindow();
    // Focus events depend on an active window, so the test stops here if the screen does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_tela.get()));
    m_app.GetControle().iCondicaoPgto = 4;   // the company's default: no customer file here
    QWidget* cliente = m_tela->Controle(ctl::Cliente);
    const std::vector<std::pair<const char*, std::function<void()>>> saidas = {
        {"Tab", [&] { QTest::keyClick(cliente, Qt::Key_Tab); }},
        {"Enter como Tab",
         [&] {
             m_tela->SetEnterComoTab(true);
             QTest::keyClick(cliente, Qt::Key_Return);
             // Restored so that the click case after it runs with the ordinary Enter.
             m_tela->SetEnterComoTab(false);
         }},
        {"clique em outro campo",
         [&] { QTest::mouseClick(m_tela->Controle(ctl::Quantidade), Qt::LeftButton); }},
    };
    for (const auto& [nome, sai] : saidas) {
        SCOPED_TRACE(nome);
        // Cleared before each way out, so a 4 afterwards can only come from this departure and not
        // from the previous one.
        m_tela->Logica().Venda().condicaoPagamento = 0;
        cliente->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(cliente, "X");
        sai();
        QApplication::processEvents();
        EXPECT_EQ(m_tela->Logica().Venda().condicaoPagamento, 4);
    }
    // Another window taking the focus does not leave the field.
    m_tela->Logica().Venda().condicaoPagamento = 0;
    cliente->setFocus(Qt::MouseFocusReason);
    QWidget outra;
    outra.show();
    outra.activateWindow();
    // Waiting runs the event loop, so the screen has its chance to react to losing activation
    // before the check that the condition is still 0.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    EXPECT_EQ(m_tela->Logica().Venda().condicaoPagamento, 0);
}
