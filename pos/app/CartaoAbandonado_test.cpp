// A card the TEF manager never answers, given up by the operator on the real
// sales screen: the operator is asked once whether to go on waiting, the
// sale is then paid in cash, and the card's approval is undone when that
// sale ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/store/Legendas.h"
#include "printer/core/Lumeta.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

class CartaoAbandonado : public CDiaRoteiroTeste {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_F(CartaoAbandonado, PerguntaUmaVezEAVendaEmDinheiroDesfazOCartao) {
    size_t razaoAntes = 0;
    bool abertoDepoisDoCartao = false;
    std::string mensagem;
    const bool passou = m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.VendeItem("1004", "", "");
        razaoAntes = CGerenciadorTEFSimulado::LeRazao().size();
        // The manager takes the card request and never answers it; the
        // operator stops waiting at the first question.
        CGerenciadorTEFTeste::Controle("ausente\n");
        e.caixas->AnswerPart("Continuar aguardando?", IDNO);
        FechaResumido(e, {{"", 'r'}});
        EsperaCartao(e);
        EsperaAdministradora(e);
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        abertoDepoisDoCartao = e.Tela()->Logica().Venda().cupomAberto;

        // The amount taken in cash.
        e.Ativa();
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom ficou aberto");
        mensagem = e.Tela()->GetTexto(ctl::Mensagem);
        return true;
    });
    ASSERT_TRUE(passou) << Falhas() << ::testing::PrintToString(m_dia.CaixasMostradas());
    EXPECT_TRUE(abertoDepoisDoCartao);
    EXPECT_EQ(mensagem, kTextoCaixaLivre);

    // One question for the one wait the operator gave up. (The boxes' texts
    // are UTF-8: the searched part is plain ASCII.)
    size_t perguntas = 0;
    for (const std::string& caixa : m_dia.CaixasMostradas())
        if (caixa.find("Continuar aguardando?") != std::string::npos) ++perguntas;
    EXPECT_EQ(perguntas, 1u) << ::testing::PrintToString(m_dia.CaixasMostradas());

    // The card's approval, undone by the cash sale's end.
    std::vector<std::string> razao;
    const auto linhas = CGerenciadorTEFSimulado::LeRazao();
    for (size_t i = razaoAntes; i < linhas.size(); ++i) razao.push_back(linhas[i].tipo);
    EXPECT_EQ(razao, (std::vector<std::string>{"APROVADA", "DESFEITA"}));
}

}  // namespace
