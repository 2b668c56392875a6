/*
 * Exercises the start-up check for pending TEF transactions using the fixture's simulated manager,
 * its answer folder and the registry values. Controle sets how the manager behaves, and the tests
 * then judge the result by the files left, the message boxes and the calls recorded on the screen.
 */
#include "pos/payment/VendaroPagamento.h"

#include "pos/payment/tef/testing/TesteTEF.h"

using tef_teste::Existe;
using tef_teste::Grava;

class VerificaTEFPendenteTeste : public TesteTEF {
protected:
    REG_DPL_CONTROLE m_controle{};
};

// With no module in the setting or the registry, the check returns before closing any printer
// report, hence the empty call list.
TEST_F(VerificaTEFPendenteTeste, SemModuloNadaAVerificar) {
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.VerificaTEFPendente());
    EXPECT_TRUE(m_tela.Chamadas().empty());
}

TEST_F(VerificaTEFPendenteTeste, ModuloDeixadoVenceAConfiguracaoEDesfazARespostaDeixada) {
    m_controle.cModuloTEF = 1;
    SalvaTEFRegistry("ModuloTEF", "2");
    Controle("aprova\n");
    {
        // The inner scope destroys this client before the check, like a run that ended with its
        // approval unconfirmed.
        CVendaroTEF tef(&m_tela, 2);
        bool comprovante = false;
        ASSERT_TRUE(tef.EnviaRequisicaoCartao("1000", "1", comprovante));
    }
    // Set again because the client built above rewrote the value.
    SalvaTEFRegistry("ModuloTEF", "2");
    CVendaroPagamento pagamento(m_tela, m_controle);
    // Opened on purpose, so that the false expected below proves the check closed it.
    m_tela.GetVenda().cupomAberto = true;
    EXPECT_TRUE(pagamento.VerificaTEFPendente());
    EXPECT_EQ(m_controle.cModuloTEF, 2);
    EXPECT_EQ(Razao(), (std::vector<std::string>{"APROVADA", "DESFEITA"}));
    EXPECT_FALSE(Existe(m_res + "IntPos.001"));   // TECBAN's answer folder
    EXPECT_FALSE(m_tela.GetVenda().cupomAberto);
    EXPECT_EQ(m_tela.Chamadas("RegistraLogCOO"), std::vector<std::string>{"RegistraLogCOO 7"});
    EXPECT_EQ(RecuperaTEFRegistry("QtdTEF", 0), "0");
}

TEST_F(VerificaTEFPendenteTeste, GerenciadorInativoComPendente) {
    m_controle.cModuloTEF = 2;
    Grava(m_res + "IntPos.001", "000-000 = CRT\r\n001-000 = 1\r\n003-000 = 100\r\n010-000 = R\r\n012-000 = 1\r\n"
                                "999-999 = 0\r\n");
    Controle("inativo\n");
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_FALSE(pagamento.VerificaTEFPendente());
    EXPECT_EQ(m_caixas->last().text, "O Gerenciador Padrão não está ativo!");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Duplano");
    EXPECT_TRUE(Existe(m_res + "IntPos.001"));   // kept for the next attempt
    EXPECT_TRUE(m_tela.Chamadas("RegistraLogCOO").empty());

    // The same object tries again with the manager answering, as the screen's repeated call would.
    Controle("");
    EXPECT_TRUE(pagamento.VerificaTEFPendente());
    EXPECT_FALSE(Existe(m_res + "IntPos.001"));
}

TEST_F(VerificaTEFPendenteTeste, SemPendenteNaoFalaComOGerenciador) {
    m_controle.cModuloTEF = 2;
    // The manager is inactive on purpose: had the check gone as far as asking it, a warning box
    // would have been counted.
    Controle("inativo\n");
    CVendaroPagamento pagamento(m_tela, m_controle);
    EXPECT_TRUE(pagamento.VerificaTEFPendente());
    EXPECT_EQ(m_caixas->count(), 0u);
}
