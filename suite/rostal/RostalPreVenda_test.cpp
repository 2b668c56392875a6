/*
 * Exercises reading, rewriting and order cancelling of pre-sales through the bridge entries, once
 * per database backend. Prepara stores one pre-sale built by PreVenda; the tests read it with Le,
 * change the copy as a till would, send it back with Grava or CancelaPedido, and read again to see
 * what the central database kept. Results are compared byte for byte, or counted straight in the
 * tables when the entry's answer is not enough. Together they pin down which fields a till may
 * change, when a write is refused, and that the stored order decides.
 */
#include <gtest/gtest.h>

#include <soci/soci.h>

#include <cstring>
#include <string>

#include "foundation/dates/DMA.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/rostal/testing/RostalTeste.h"

namespace {

class RostalPreVendaTest : public RostalTeste {
protected:
    // Place of the pre-sale, used in its record, in its items and parcels and in the reads; one
    // direct query repeats it as sequencia = 7.
    static constexpr uint32_t kPosicao = 7;
    static constexpr uint32_t kPedido = 4321;

    void SetUp() override {
        RostalTeste::SetUp();
        m_emissao = MontaDMA(15, 7, 2014);
        // Reads look the pre-sale up by place and month, so this has to be the month of m_emissao.
        m_ma = MontaMA(7, 2014);
    }

    // A pre-sale of July 2014 with three items and two parcels.
    tagREG_JQ_APLPS PreVenda(uint32_t pedido = kPedido) const {
        tagREG_JQ_APLPS p{};
        p.vValorDescItens = 15000;
        p.vValorAcrescimos = 2500;
        p.vValorTotal = 1234500;
        p.iDataEmissao = m_emissao;
        p.iDataUltimaAlteracao = m_emissao;
        p.iPonteiroVendedor = 3;
        p.iPonteiroECF = 1;
        p.iPonteiroCondPgto = 2;
        p.iPonteiroFilial = 1;
        p.lPonteiroItens = 40;
        p.lPonteiroParcelas = 20;
        p.lPosFisica = kPosicao;
        p.lPonteiroMensagem = 16;
        p.lNumeroSeqAPL = 918;
        p.lChavePedido = pedido;
        p.lPonteiroCliente = 5;
        std::strcpy(p.cMensagemVendedor, "Entregar à tarde, cliente avisado");
        p.cMesclado = 1;
        for (int i = 1; i <= 3; ++i) {
            tagREG_JQ_ITENS_APLPS item{};
            item.vQuantidade = i * 10000;
            item.vValorUnitario = 250000000LL * i;
            item.vValorDescUnit = 1000000;
            item.vValorFinalVenda = 24900 * i;
            item.vValorTotalIPI = 300;
            item.lPonteiroAPL = static_cast<int32_t>(kPosicao);
            item.regPosProduto = {static_cast<uint32_t>(10 + i), 1, 2, 0};
            item.iPonteiroTabelaPrecos = 1;
            // Only the third item has cTipo 1 and only the second is cancelled, so each item has
            // its own mix of flags and a swap shows in the comparison.
            item.cTipo = i == 3 ? 1 : 0;
            std::strcpy(item.cComplemento, "cor azul");
            item.cCancelado = i == 2 ? 1 : 0;
            p.pRegItensAPLps.push_back(item);
        }
        for (int i = 1; i <= 2; ++i) {
            tagREG_JQ_PARCELAS_APLPS parcela{};
            // Two parcels of 617250 add up to vValorTotal, 1234500.
            parcela.vValorParcela = 617250;
            parcela.lPonteiroAPL = static_cast<int32_t>(kPosicao);
            parcela.iPonteiroFormaPgto = static_cast<uint16_t>(i);
            parcela.iDataVencimento = static_cast<uint16_t>(m_emissao + 30 * i);
            p.pRegParcelasAPLps.push_back(parcela);
        }
        p.iQtdItens = 3;
        p.iQtdParcelas = 2;
        return p;
    }

    // Hides RostalTeste::Prepara and calls it first. EXPECT_TRUE only records a failed insertion,
    // so HasFailure turns it into a false answer.
    bool Prepara() {
        if (!RostalTeste::Prepara(4)) return false;
        EXPECT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, PreVenda()));
        return !HasFailure();
    }

    // sessao 0 stands for m_sessao, since a default argument cannot name a non-static member; the
    // helper therefore cannot send a session of 0. Grava and CancelaPedido do the same.
    bool Le(uint32_t posicao, uint16_t ma, tagREG_JQ_APLPS* registro, int32_t sessao = 0, uint16_t usuario = kGerente) {
        return Entrada<RostalLePreVendaFn>("LePreVendaECF")(kEmpresaDemo, usuario, sessao ? sessao : m_sessao, posicao, ma,
                                                            registro);
    }
    bool Grava(const tagREG_JQ_APLPS& registro, int32_t sessao = 0, uint16_t usuario = kGerente) {
        return Entrada<RostalPreVendaFn>("GravaPreVendaECF")(kEmpresaDemo, usuario, sessao ? sessao : m_sessao, registro);
    }
    bool CancelaPedido(const tagREG_JQ_APLPS& registro, int32_t sessao = 0, uint16_t usuario = kGerente) {
        return Entrada<RostalPreVendaFn>("AtualizaPedidoCancelado")(kEmpresaDemo, usuario, sessao ? sessao : m_sessao,
                                                                    registro);
    }

    long long Conta(const std::string& sql) {
        // Stays -1 if the query yields no row, so a missing row cannot pass for a 0.
        long long n = -1;
        m_base.Sessao() << sql, soci::into(n);
        return n;
    }

    // memcmp also covers padding and fields no test names, so the records have to start zeroed
    // with {}. The ASSERTs on the sizes come before the loops, which index both lists; a failed
    // one leaves this helper only, not the test calling it.
    static void EsperaIgual(const tagREG_JQ_APLPS& lido, const tagREG_JQ_APLPS& esperado) {
        EXPECT_EQ(std::memcmp(&lido.Fixo(), &esperado.Fixo(), sizeof(tagREG_JQ_APLPS_FIXO)), 0);
        ASSERT_EQ(lido.pRegItensAPLps.size(), esperado.pRegItensAPLps.size());
        ASSERT_EQ(lido.pRegParcelasAPLps.size(), esperado.pRegParcelasAPLps.size());
        for (size_t i = 0; i < lido.pRegItensAPLps.size(); ++i)
            EXPECT_EQ(std::memcmp(&lido.pRegItensAPLps[i], &esperado.pRegItensAPLps[i], sizeof(tagREG_JQ_ITENS_APLPS)),
                      0)
                << "item " << i;
        for (size_t i = 0; i < lido.pRegParcelasAPLps.size(); ++i)
            EXPECT_EQ(std::memcmp(&lido.pRegParcelasAPLps[i], &esperado.pRegParcelasAPLps[i],
                                  sizeof(tagREG_JQ_PARCELAS_APLPS)),
                      0)
                << "parcel " << i;
    }

    DMA m_emissao = 0;
    MA m_ma = 0;
};

TEST_P(RostalPreVendaTest, LidaInteiraComItensEParcelas) {
    ZT_PREPARA(Prepara());
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    EXPECT_EQ(lido.iQtdItens, 3);
    EXPECT_EQ(lido.iQtdParcelas, 2);
    EXPECT_EQ(lido.lPosFisica, kPosicao);
    EXPECT_STREQ(lido.cMensagemVendedor, "Entregar à tarde, cliente avisado");
    EXPECT_EQ(lido.pRegItensAPLps[2].cTipo, 1);
    EXPECT_EQ(lido.pRegItensAPLps[1].regPosProduto.lPonteiroProduto, 12u);
    EXPECT_EQ(lido.pRegParcelasAPLps[1].iPonteiroFormaPgto, 2);
    EsperaIgual(lido, PreVenda());
}

TEST_P(RostalPreVendaTest, RegravadaMudaSoOsBytesDoCaixa) {
    ZT_PREPARA(Prepara());
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    tagREG_JQ_APLPS regravado = lido;
    // Writes by offset instead of by field name, so the test also depends on the layout of the
    // fixed part: moving a field changes what bytes 596 and 597 hold.
    auto* bytes = reinterpret_cast<uint8_t*>(&regravado.Fixo());
    bytes[596] = 1;
    bytes[597] = 2;
    ASSERT_TRUE(Grava(regravado));

    tagREG_JQ_APLPS relido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EsperaIgual(relido, regravado);
    const auto* antes = reinterpret_cast<const uint8_t*>(&lido.Fixo());
    const auto* depois = reinterpret_cast<const uint8_t*>(&relido.Fixo());
    for (size_t i = 0; i < sizeof(tagREG_JQ_APLPS_FIXO); ++i) {
        if (i != 596 && i != 597) {
            EXPECT_EQ(antes[i], depois[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(depois[596], 1);
    EXPECT_EQ(depois[597], 2);
    // The column follows the record: with the two bytes written, the stored row is marked
    // cancelled.
    EXPECT_EQ(Conta("SELECT cancelado FROM pre_venda WHERE empresa = 'DEMO' AND sequencia = 7"), 1);
}

TEST_P(RostalPreVendaTest, RegravacaoLevaSoOQueOCaixaMuda) {
    ZT_PREPARA(Prepara());
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    // The coupon issued from it, and fields the till has no say on.
    tagREG_JQ_APLPS enviado = lido;
    enviado.cECFNF = 1;
    enviado.lNumeroCupom = 5512;
    enviado.iDataEmissaoCupom = static_cast<uint16_t>(m_emissao + 2);
    enviado.vValorTotal = 1;
    enviado.lChavePedido = 99;
    std::strcpy(enviado.cMensagemVendedor, "outra");
    // An emptied item list does not delete the stored items: esperado below still has all three,
    // and the first parcel keeps 617250.
    enviado.pRegItensAPLps.clear();
    enviado.iQtdItens = 0;
    enviado.pRegParcelasAPLps[0].vValorParcela = 0;
    ASSERT_TRUE(Grava(enviado));

    // Starts from the stored pre-sale and not from enviado, so only the three coupon fields may
    // have moved.
    tagREG_JQ_APLPS esperado = PreVenda();
    esperado.cECFNF = 1;
    esperado.lNumeroCupom = 5512;
    esperado.iDataEmissaoCupom = static_cast<uint16_t>(m_emissao + 2);
    tagREG_JQ_APLPS relido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EsperaIgual(relido, esperado);

    // A kind of document only grows: a fiscal note is not turned back into a coupon.
    m_base.Sessao() << "DELETE FROM pre_venda";
    tagREG_JQ_APLPS nota = PreVenda();
    nota.cECFNF = 2;
    ASSERT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, nota));
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    // The write is accepted, yet the kind stays 2: the lower value 1 is ignored rather than
    // refused.
    lido.cECFNF = 1;
    lido.lNumeroCupom = 5513;   // written back with the till's coupon
    ASSERT_TRUE(Grava(lido));
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EXPECT_EQ(relido.cECFNF, 2);

    // A pre-sale the back office deleted while the till sold it stays deleted.
    m_base.Sessao() << "DELETE FROM pre_venda";
    ASSERT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, PreVenda()));
    // Read before the deletion is stored, so lido carries cStatus 0 and goes back later as an
    // outdated copy.
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    tagREG_JQ_APLPS excluida = PreVenda();
    excluida.cStatus = 1;
    ASSERT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, excluida));
    lido.cECFNF = 1;
    lido.lNumeroCupom = 5514;   // written back with the till's coupon
    ASSERT_TRUE(Grava(lido));
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EXPECT_EQ(relido.cStatus, 1);
    // The coupon still counts: cECFNF moves to 1 while cStatus keeps the back office's 1.
    EXPECT_EQ(relido.cECFNF, 1);
}

// Taking a pre-sale is a write that succeeds only while it is open: of two
// tills that read it open, the second is refused. Only its own coupon is
// written back over it; a take without a coupon can be given back.
TEST_P(RostalPreVendaTest, TomadaSoEnquantoAbertaEUmaVez) {
    ZT_PREPARA(Prepara());
    tagREG_JQ_APLPS a{}, b{}, relido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &a));
    ASSERT_TRUE(Le(kPosicao, m_ma, &b));
    // From here a and b are identical, so the refusal of b comes from the stored state and not
    // from anything in its record.
    a.cECFNF = b.cECFNF = 1;
    ASSERT_TRUE(Grava(a));
    EXPECT_FALSE(Grava(b));
    // Given back before its coupon: open again, and taken by the other.
    tagREG_JQ_APLPS devolvida = a;
    devolvida.cECFNF = 0;
    ASSERT_TRUE(Grava(devolvida));
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EXPECT_EQ(relido.cECFNF, 0);
    ASSERT_TRUE(Grava(b));
    EXPECT_FALSE(Grava(a));
    // A taken pre-sale still accepts its first coupon number; after 7 is stored, 8 is refused and
    // 7 passes again, as the cancelling write below shows.
    b.lNumeroCupom = 7;
    ASSERT_TRUE(Grava(b));
    tagREG_JQ_APLPS outroCupom = b;
    outroCupom.lNumeroCupom = 8;
    EXPECT_FALSE(Grava(outroCupom));
    EXPECT_FALSE(Grava(devolvida));   // it names a coupon now
    b.cStatus = 2;                    // its coupon cancelled
    ASSERT_TRUE(Grava(b));
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EXPECT_EQ(relido.cECFNF, 1);
    EXPECT_EQ(relido.cStatus, 2);
    EXPECT_EQ(relido.lNumeroCupom, 7u);
}

TEST_P(RostalPreVendaTest, SessaoForjadaRecusadaSemMudarNada) {
    ZT_PREPARA(Prepara());
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    tagREG_JQ_APLPS cancelado = lido;
    // With an accepted session this record would take and cancel the pre-sale, so an unchanged row
    // proves that the refusal kept the write out.
    cancelado.cECFNF = 1;
    cancelado.cStatus = 2;
    struct Caso {
        const char* nome;
        uint16_t usuario;
        int32_t sessao;
    };
    // Each case alters one of the two values and keeps the other good.
    const Caso casos[] = {{"outro numero", kGerente, m_sessao + 1}, {"usuario de nenhuma empresa", 99, m_sessao}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tagREG_JQ_APLPS recusado{};
        // A leftover value, so Zerado below proves the entry cleared the record although it
        // refused the call.
        recusado.lPosFisica = 55;
        EXPECT_FALSE(Le(kPosicao, m_ma, &recusado, c.sessao, c.usuario));
        EXPECT_TRUE(Zerado(recusado.Fixo()));
        EXPECT_TRUE(recusado.pRegItensAPLps.empty());
        EXPECT_FALSE(Grava(cancelado, c.sessao, c.usuario));
        EXPECT_FALSE(CancelaPedido(cancelado, c.sessao, c.usuario));
    }
    tagREG_JQ_APLPS relido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &relido));
    EsperaIgual(relido, lido);
    // An accepted CancelaPedido would have recorded order 4321 here even though the table starts
    // without it.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM pedido"), 0);
}

TEST_P(RostalPreVendaTest, PreVendaInexistenteDaFalso) {
    ZT_PREPARA(Prepara());
    struct Caso {
        const char* nome;
        uint32_t posicao;
        uint16_t ma;
    };
    const Caso casos[] = {{"outra posicao", kPosicao + 1, m_ma},
                          {"outro mes", kPosicao, static_cast<uint16_t>(m_ma + 1)},
                          {"posicao zero", 0, m_ma},
                          {"mes zero", kPosicao, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tagREG_JQ_APLPS r{};
        r.vValorTotal = 9;
        EXPECT_FALSE(Le(c.posicao, c.ma, &r));
        EXPECT_TRUE(Zerado(r.Fixo()));
    }
    EXPECT_FALSE(Le(kPosicao, m_ma, nullptr));

    // Rewriting or cancelling the order of a pre-sale that is not stored, or
    // of another pre-sale than the one stored at that place.
    tagREG_JQ_APLPS ausente = PreVenda();
    ausente.lPosFisica = kPosicao + 1;
    EXPECT_FALSE(Grava(ausente));
    EXPECT_FALSE(CancelaPedido(ausente));
    tagREG_JQ_APLPS outra = PreVenda();
    // Same place, but sequence 919 where 918 is stored: the place alone does not identify a
    // pre-sale for a write.
    outra.lNumeroSeqAPL += 1;
    outra.cStatus = 2;
    EXPECT_FALSE(Grava(outra));
    EXPECT_FALSE(CancelaPedido(outra));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM pre_venda WHERE cancelado <> 0"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM pedido"), 0);
}

TEST_P(RostalPreVendaTest, PedidoDaPreVendaFicaCancelado) {
    ZT_PREPARA(Prepara());
    m_base.Sessao() << "INSERT INTO pedido (empresa, chave, cancelado) VALUES ('DEMO', 4321, 0)";
    // The order the till will name wrongly below; it must stay uncancelled.
    m_base.Sessao() << "INSERT INTO pedido (empresa, chave, cancelado) VALUES ('DEMO', 4322, 0)";
    tagREG_JQ_APLPS lido{};
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    lido.cECFNF = 1;
    lido.cStatus = 2;
    lido.lChavePedido = 4322;   // the stored order counts, not the one sent
    ASSERT_TRUE(CancelaPedido(lido));
    EXPECT_EQ(Conta("SELECT cancelado FROM pedido WHERE empresa = 'DEMO' AND chave = 4321"), 1);
    EXPECT_EQ(Conta("SELECT cancelado FROM pedido WHERE empresa = 'DEMO' AND chave = 4322"), 0);
    EXPECT_TRUE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));
    ASSERT_TRUE(CancelaPedido(lido));   // again: still cancelled, still one row
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM pedido WHERE chave = 4321"), 1);

    // An order not yet in the central database is recorded as cancelled.
    m_base.Sessao() << "DELETE FROM pedido";
    ASSERT_TRUE(CancelaPedido(lido));
    EXPECT_TRUE(PedidoCanceladoCentral(m_base, kEmpresaDemo, kPedido));

    // A pre-sale made without an order has nothing to cancel.
    m_base.Sessao() << "DELETE FROM pedido";
    // Key 0 means no order. It goes in over the stored pre-sale, which was not deleted first.
    ASSERT_TRUE(IncluiPreVendaCentral(m_base, kEmpresaDemo, PreVenda(0)));
    ASSERT_TRUE(Le(kPosicao, m_ma, &lido));
    EXPECT_TRUE(CancelaPedido(lido));
    // A true answer with no row: 0 is not recorded as an order.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM pedido"), 0);
}

// Without this a TEST_P suite has no runs; each test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, RostalPreVendaTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
