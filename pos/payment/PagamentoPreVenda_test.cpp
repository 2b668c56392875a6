// The pre-sale exchange of the till with the central database through the
// bridge, on both backends.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/rostal/testing/RostalTeste.h"

namespace {

// Runs the pre-sale calls of CVendaroPagamento and compares the central database before and after.
// Prepara stores one pre-sale with one item there directly and fills m_controle with the company,
// user and session that the calls send. Central reads the record back without CVendaroPagamento,
// so an error in the calls under test cannot hide itself. Each test needs Prepara first and runs
// once per backend.
class PreVendaPagamentoTeste : public RostalTeste {
protected:
    static constexpr uint32_t kPosicao = 9;
    static constexpr uint32_t kPedido = 555;

    bool Prepara() {
        if (!RostalTeste::Prepara(4)) return false;
        m_ma = MontaMA(11, 2026);
        tagREG_JQ_APLPS p{};
        p.vValorTotal = 250000;
        p.iDataEmissao = MontaDMA(20, 11, 2026);
        p.lPosFisica = kPosicao;
        p.lChavePedido = kPedido;
        p.iPonteiroFilial = 1;
        p.iPonteiroECF = 1;
        tagREG_JQ_ITENS_APLPS item{};
        item.vQuantidade = 10000;
        item.vValorFinalVenda = 250000;
        // Ties the item to its pre-sale by position.
        item.lPonteiroAPL = kPosicao;
        item.regPosProduto = {11, 1, 2, 0};
        p.pRegItensAPLps.push_back(item);
        p.iQtdItens = 1;
        EXPECT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, p));
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresaDemo);
        m_controle.iUsuario = kGerente;
        m_controle.lSessao = m_sessao;
        // A failed expectation above does not stop this method, so it is turned into the return
        // value to tell the test that the setup is incomplete.
        return !HasFailure();
    }

    tagREG_JQ_APLPS Central() {
        tagREG_JQ_APLPS r{};
        EXPECT_TRUE(LePreVendaCentral(m_base, kEmpresaDemo, kPosicao, m_ma, &r));
        return r;
    }

    MA m_ma = 0;
    REG_DPL_CONTROLE m_controle{};
    CTelaVendaFalsa m_tela;
};

TEST_P(PreVendaPagamentoTeste, LidaMarcadaEGravadaMudaSoOsDoisBytes) {
    ZT_PREPARA(Prepara());
    CVendaroPagamento pagamento(m_tela, m_controle);
    const tagREG_JQ_APLPS antes = Central();
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(pagamento.LePreVendaECF(static_cast<int32_t>(MontaChaveMA(m_ma, kPosicao)), &lido));
    EXPECT_EQ(lido.lChavePedido, kPedido);
    ASSERT_EQ(lido.pRegItensAPLps.size(), 1u);
    lido.cECFNF = 1;
    lido.cStatus = 2;
    ASSERT_TRUE(pagamento.GravaPreVendaECF(lido));
    tagREG_JQ_APLPS depois = Central();
    EXPECT_EQ(depois.cECFNF, 1);
    EXPECT_EQ(depois.cStatus, 2);
    // The two marked bytes get their old values back, so a single memcmp over the fixed part shows
    // that nothing else changed.
    depois.cECFNF = antes.cECFNF;
    depois.cStatus = antes.cStatus;
    EXPECT_EQ(std::memcmp(&depois.Fixo(), &antes.Fixo(), sizeof(tagREG_JQ_APLPS_FIXO)), 0);
    ASSERT_EQ(depois.pRegItensAPLps.size(), 1u);
    EXPECT_EQ(std::memcmp(&depois.pRegItensAPLps[0], &antes.pRegItensAPLps[0], sizeof(tagREG_JQ_ITENS_APLPS)), 0);

    EXPECT_FALSE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));
    // The checks on either side show that this call marks order 555 as cancelled, and that
    // GravaPreVendaECF had not done so.
    ASSERT_TRUE(pagamento.AtualizaPedidoCancelado(lido));
    EXPECT_TRUE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));
    EXPECT_TRUE(m_tela.Chamadas().empty());
}

TEST_P(PreVendaPagamentoTeste, BibliotecaOuEntradaAusenteEhFalsoSemMudanca) {
    ZT_PREPARA(Prepara());
    const tagREG_JQ_APLPS antes = Central();
    for (const char* nome : {"ausente.dll", "nuvrel.dll"}) {
        CVendaroPagamento pagamento(m_tela, m_controle);
        // The library is opened anew in each call, so the changed name counts from the next one.
        pagamento.SetBibliotecaRostal(nome);
        tagREG_JQ_APLPS lido{};
        // A marker: 77 must survive, as a failed read leaves the caller's record alone.
        lido.lChavePedido = 77;
        EXPECT_FALSE(pagamento.LePreVendaECF(static_cast<int32_t>(MontaChaveMA(m_ma, kPosicao)), &lido)) << nome;
        EXPECT_EQ(lido.lChavePedido, 77u);
        tagREG_JQ_APLPS marcado = antes;
        // Differs from the stored record, so a write that got through would show in the comparison
        // after the loop.
        marcado.cECFNF = 1;
        marcado.cStatus = 2;
        EXPECT_FALSE(pagamento.GravaPreVendaECF(marcado)) << nome;
        EXPECT_FALSE(pagamento.AtualizaPedidoCancelado(marcado)) << nome;
    }
    const tagREG_JQ_APLPS depois = Central();
    EXPECT_EQ(std::memcmp(&depois.Fixo(), &antes.Fixo(), sizeof(tagREG_JQ_APLPS_FIXO)), 0);
    EXPECT_FALSE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));
}

TEST_P(PreVendaPagamentoTeste, SessaoRecusadaEhFalso) {
    ZT_PREPARA(Prepara());
    // Not the session number the setup obtained, so the read must return false although the
    // pre-sale exists.
    m_controle.lSessao = m_sessao + 1000;
    CVendaroPagamento pagamento(m_tela, m_controle);
    tagREG_JQ_APLPS lido{};
    EXPECT_FALSE(pagamento.LePreVendaECF(static_cast<int32_t>(MontaChaveMA(m_ma, kPosicao)), &lido));
}

INSTANTIATE_TEST_SUITE_P(Backends, PreVendaPagamentoTeste,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
