// A card approval the manager never answered does not outlive the sale: the
// sale's end, however it was paid, settles it.
#include "pos/payment/testing/TesteFechamento.h"

using namespace fechamento_teste;

namespace {

class FechamentoTEFPendente : public TesteFechamento {};

// The manager approves the card request and never answers it (its
// never-answering mode); the operator gives up waiting and the sale is paid
// in cash. The cash closing's end undoes that approval by its
// identification; when the manager does not take the undo then (it takes no
// request for a while and the operator stops waiting again), the next start
// undoes it. Either way the ledger ends with the approval undone and nothing
// is left pending.
TEST_F(FechamentoTEFPendente, AprovacaoNuncaRespondidaDesfeitaQuandoAVendaAcabaEmDinheiro) {
    for (const bool peloInicio : {false, true}) {
        SCOPED_TRACE(peloInicio ? "desfeita no proximo inicio" : "desfeita no fim da venda");
        Controle(peloInicio ? "ausente\nlento n=1000\n" : "ausente\n");
        AbreVenda({300000});
        Parcela(kCartao, 300000);
        const int32_t coo = m_telaPerfil.GetVenda().cupom.lNumeroCupom;
        const size_t razaoAntes = Razao().size();
        // "Continuar aguardando?" No: the card is given up, and nothing
        // asks again. (A second No is queued so that a second question, were
        // it asked, fails the count below instead of waiting for ever.)
        m_perguntas->answers = {IDNO, IDNO};
        const size_t perguntasAntes = m_perguntas->asked.size();
        EXPECT_FALSE(Pagamento().FechaCupomFiscal());
        EXPECT_EQ(m_perguntas->asked.size(), perguntasAntes + 1);
        EXPECT_TRUE(CupomAberto());
        auto razao = Razao();
        ASSERT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                  (std::vector<std::string>{"APROVADA"}));
        EXPECT_NE(RecuperaTEFRegistry("TEF-Abandonada", 0), "");

        // The operator takes the amount in cash.
        auto& venda = m_telaPerfil.GetVenda();
        venda.parcelas.clear();
        Parcela(kDinheiro, 300000);
        venda.cupomAberto = true;
        m_perguntas->answers = {IDNO};
        EXPECT_TRUE(Pagamento().FechaCupomFiscal()) << m_caixas->Texts();
        EXPECT_FALSE(CupomAberto());
        ASSERT_EQ(Gravados(coo).size(), 1u);
        if (peloInicio) {
            razao = Razao();
            EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                      (std::vector<std::string>{"APROVADA"}));
            Controle("");
            ProximoInicio();
        }
        razao = Razao();
        EXPECT_EQ(std::vector<std::string>(razao.begin() + static_cast<long>(razaoAntes), razao.end()),
                  (std::vector<std::string>{"APROVADA", "DESFEITA"}));
        EXPECT_EQ(RecuperaTEFRegistry("TEF-Abandonada", 0), "");
        CVendaroTEF tef(&m_telaPerfil, 2);
        EXPECT_FALSE(tef.HaPendente());
        Controle("");
        m_perguntas->answers.clear();
    }
}

}  // namespace
