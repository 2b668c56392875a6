// The item area's controls as the product and service entry sees them: the
// mapping onto the suite's lookup controls, and the Qt form handing them to
// its logic, running the entry handlers when a field is left and switching
// Enter as Tab.
#include "pos/front/qt/ControlesItemQt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/ui/qt/ZTEnter.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/qt/VendaroFormView.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "suite/rubesk/Rubesk.h"
#include "suite/rubesk/RubeskQt.h"

TEST(ControlesItemQt, CallsReachTheirLookupControl) {
    CEditTabPrecoProDplLogica tabPro;
    CEditTabPrecoSerDplLogica tabSer;
    CEditProdutoDplLogica produto;
    CEditGradeProItensDplLogica grades[3];
    CEditServicoDplLogica servico;
    CControlesItemQt::Controles c;
    c.tabPrecoProduto = &tabPro;
    c.tabPrecoServico = &tabSer;
    c.produto = &produto;
    for (int n = 0; n < 3; ++n) c.grades[n] = &grades[n];
    c.servico = &servico;
    CControlesItemQt controles(c);

    controles.SetTabPreco(4);
    EXPECT_EQ(produto.GetTabPreco(), 4);
    EXPECT_EQ(controles.GetTabPreco(), 4);
    controles.SetTeclouF4(true);
    EXPECT_TRUE(produto.GetTeclouF4());
    EXPECT_TRUE(controles.GetTeclouF4());
    EXPECT_FALSE(controles.IsModoCodigoBarras());
    for (int n = 1; n <= 3; ++n) controles.SetGradePro(n, static_cast<uint16_t>(10 + n));
    EXPECT_EQ(grades[0].GetGradePro(), 11);
    EXPECT_EQ(grades[1].GetGradePro(), 12);
    EXPECT_EQ(grades[2].GetGradePro(), 13);
    controles.SetGradePro(4, 99);   // no fourth grade field: nothing changes
    controles.SetGradePro(0, 99);
    EXPECT_EQ(controles.GetPosicaoGradeProItem(4), 0);
    controles.SetTabPrecoSer(6);
    EXPECT_EQ(servico.GetTabPreco(), 6);
    EXPECT_EQ(controles.GetTabPrecoSer(), 6);
    // Positions whose record cannot be read are kept by the controls.
    controles.SetPosicaoSer(3);
    EXPECT_EQ(servico.GetPosicaoSer(), 3u);
    EXPECT_EQ(controles.GetPosicaoSer(), 3u);
    tabPro.SetPosicaoTabPrePro(2);
    tabSer.SetPosicaoTabPreSer(5);
    EXPECT_EQ(controles.GetCodigoTabPrecoProduto(), tabPro.GetPosicaoTabPrePro());
    EXPECT_EQ(controles.GetCodigoTabPrecoServico(), tabSer.GetPosicaoTabPreSer());
    EXPECT_FALSE(controles.GetConsiderarIPIPrecoVenda());
    controles.SetPosicaoPro(7);
    _REG_POSICAO_PRODUTOPS lida{};
    controles.GetGradesPro(lida);
    _REG_POSICAO_PRODUTOPS esperada{};
    produto.GetGradesPro(esperada);
    EXPECT_EQ(std::memcmp(&lida, &esperada, sizeof lida), 0);
}

TEST(ControlesItemQt, MissingControlsReadZeroAndIgnoreCalls) {
    CControlesItemQt controles({});
    controles.SetTabPreco(4);
    controles.SetPosicaoPro(1);
    controles.SetTeclouF4(true);
    controles.SetGradePro(1, 2);
    controles.SetPosicaoGradeProItem(2, 3);
    controles.SetTabPrecoSer(5);
    controles.SetPosicaoSer(6);
    _REG_POSICAO_PRODUTOPS p{};
    p.lPonteiroProduto = 9;
    controles.GetGradesPro(p);
    EXPECT_EQ(p.lPonteiroProduto, 0u);
    p.lPonteiroProduto = 9;
    controles.GetPosicaoGrades(p);
    EXPECT_EQ(p.lPonteiroProduto, 0u);
    EXPECT_EQ(controles.GetCodigoTabPrecoProduto(), 0);
    EXPECT_EQ(controles.GetCodigoTabPrecoServico(), 0);
    EXPECT_FALSE(controles.GetConsiderarIPIPrecoVenda());
    EXPECT_EQ(controles.GetTabPreco(), 0);
    EXPECT_FALSE(controles.IsModoCodigoBarras());
    EXPECT_FALSE(controles.GetTeclouF4());
    EXPECT_EQ(controles.GetPosicaoGradeProItem(1), 0);
    EXPECT_EQ(controles.GetTabPrecoSer(), 0);
    EXPECT_EQ(controles.GetPosicaoSer(), 0u);
}

namespace {

// The Qt form over local files: table 1 sells product 1 at 10.12345678.
class FormItemQtTeste : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        std::strcpy(m_app->GetControle().cCodigoEmpresa, kEmpresa);
        REG_DPL_PRODUTOS p{};
        p.lPonteiroProduto = 1;
        std::snprintf(p.cCodigo, sizeof p.cCodigo, "P1");
        p.iIndicadorDecimais = 0;   // two decimals
        EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS), std::vector<REG_DPL_PRODUTOS>{p});
        REG_DPL_TAB_PRECO t{};
        t.iPonteiroTabela = 1;
        t.lQtdItens = 1;
        t.lPonteiroItens = 1;
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO), std::vector<REG_DPL_TAB_PRECO>{t});
        REG_DPL_TAB_PRECO_PRO_ITENS i{};
        i.vPreco8 = 1012345678;
        i.lPonteiroProduto = 1;
        EscreveArquivo(Caminho(ARQ_DPL_TAB_PRECO_PRO_ITENS), std::vector<REG_DPL_TAB_PRECO_PRO_ITENS>{i});
        m_tela = std::make_unique<CVendaroFormView>(nullptr, m_app.get(), &m_vizinhos, &m_impressora);
        m_tela->OnInitialUpdate({});
        m_tela->HabilitaControles(true);
        m_tela->Logica().InicializaControlesEmpresa();
        m_tela->Logica().DefineArquivosControles();
        m_tela->show();
        m_tela->activateWindow();
        // Focus moves reach the fields only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_tela.get()));
    }
    void TearDown() override {
        m_tela.reset();
        AfxSetRegistryKey(nullptr);
        LojaLocalTeste::TearDown();
    }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CVizinhosFalsos m_vizinhos;
    CImpressoraTelaFalsa m_impressora;
    std::unique_ptr<CVendaroFormView> m_tela;
};

}  // namespace

TEST_F(FormItemQtTeste, TheFormHandsItsLookupControlsToTheLogic) {
    IControlesItem* controles = m_tela->Logica().ControlesItem();
    ASSERT_NE(controles, nullptr);
    auto* produto = dynamic_cast<CEditProdutoDpl*>(m_tela->Controle(ctl::Produto));
    ASSERT_NE(produto, nullptr);
    controles->SetTabPreco(3);
    EXPECT_EQ(produto->GetTabPreco(), 3);
    controles->SetGradePro(2, 8);
    EXPECT_EQ(dynamic_cast<CEditGradeProItensDpl*>(m_tela->Controle(ctl::Grade2))->GetGradePro(), 8);
}

TEST_F(FormItemQtTeste, LeavingTheProductFieldShowsItsPrice) {
    m_tela->SetPosicaoBusca(ctl::TabPrecoProduto, 1);
    m_tela->SetPosicaoBusca(ctl::Produto, 1);
    m_tela->Foca(ctl::Produto);
    m_tela->Foca(ctl::Quantidade);
    EXPECT_EQ(m_tela->GetValor(ctl::ValorUnitario), 1012000000);
    EXPECT_EQ(m_tela->GetValor(ctl::Quantidade), 100000000);
    // An emptied product field clears the unit value when it is left.
    m_tela->Foca(ctl::Produto);
    static_cast<QLineEdit*>(m_tela->Controle(ctl::Produto))->clear();
    m_tela->Foca(ctl::Quantidade);
    EXPECT_EQ(m_tela->GetValor(ctl::ValorUnitario), 0);
}

TEST_F(FormItemQtTeste, SetEnterComoTabSwitchesTheFormsEnterHandling) {
    m_tela->SetEnterComoTab(true);
    ASSERT_NE(m_tela->Enter(), nullptr);
    EXPECT_TRUE(m_tela->Enter()->GetEnterComoTab());
    m_tela->SetEnterComoTab(false);
    EXPECT_FALSE(m_tela->Enter()->GetEnterComoTab());
}
