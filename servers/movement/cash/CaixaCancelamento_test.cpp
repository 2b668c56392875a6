// Cancellation, the financial mark, cheque withdrawal and the stock question
// of the cash server.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "servers/movement/cash/testing/CupomTeste.h"

namespace {

const uint16_t kDia = MontaDMA(5, 3, 2014);

// The tests store coupons through the inherited Grava helper, change them through m_cx and then
// compare both the coupon read back and the raw bytes of the day's files.
class CaixaCancelamento : public CaixaLeituraBase {
protected:
    // Gives a coupon on ECF 1 with two items and two cheques in one instalment. Item 42 starts as
    // taken over by stock, so a cancellation has a mark to clear, and the key position 77 is a
    // value the test can recognise in the answer.
    tagREG_JQ_CX_CCPS CupomComCheques(uint32_t coo) {
        tagREG_JQ_CX_CCPS c = Cupom(coo, 1, kDia);
        c.lPosChave = 77;
        tagREG_JQ_CX_CIPS i = Item(42);
        i.cIntegrouEstoque = 1;
        PoeItens(c, {i, Item(43)});
        PoeCheques(c, 2);
        return c;
    }
    // Reads from ECF 1. A missing coupon also passes the check inside, with lPosFisica 0, so tests
    // that depend on its presence look at the fields.
    tagREG_JQ_CX_CCPS Le(uint32_t coo, uint16_t dia = kDia) {
        tagREG_JQ_CX_CCPS c;
        EXPECT_EQ(m_cx.LeCXNrCupom(static_cast<int32_t>(coo), 1, dia, &c), S_OK);
        return c;
    }
};

// Goes through the refusals first, then the accepted cancellation, then the accepted mark,
// repeating both to see that the second call changes no byte.
TEST_F(CaixaCancelamento, RespostasDoCancelamentoEDaMarca) {
    Grava(CupomComCheques(10));
    tagREG_JQ_CX_CCPS nota = CupomComCheques(11);
    nota.cEmitiuNotaFiscal = 1;
    Grava(nota);
    Grava(CupomComCheques(12));
    const std::string antes = ArquivosDoDia(kDia);

    int32_t chave = -1;
    EXPECT_EQ(m_cx.Base().CancelarCX(kDia, 1, 10, m_sessao, nullptr), kHrPonteiro);
    // The rows cover a zero day, ECF and number, then an unknown number, another ECF and the
    // following day, and last coupon 11, which has a nota fiscal.
    struct {
        uint16_t dia;
        int32_t ecf, coo;
        HRESULT esperado;
    } recusas[] = {{0, 1, 10, kHrArgumento},  {kDia, 0, 10, kHrArgumento}, {kDia, 1, 0, kHrArgumento},
                   {kDia, 1, 99, kHrNaoEncontrado}, {kDia, 2, 10, kHrNaoEncontrado}, {static_cast<uint16_t>(kDia + 1), 1, 10, kHrNaoEncontrado},
                   {kDia, 1, 11, kHrNaoPermitido}};
    for (const auto& k : recusas) {
        // Starting from -1 shows that a refusal clears the output rather than leaving it alone.
        chave = -1;
        EXPECT_EQ(m_cx.CancelarCX(k.dia, k.ecf, k.coo, m_sessao, &chave), k.esperado) << k.coo;
        EXPECT_EQ(chave, 0);
        // The mark gives the same answer to each row except coupon 11, since only the cancellation
        // looks at cEmitiuNotaFiscal.
        EXPECT_EQ(m_cx.MarcarCupomIntegradoFN(k.dia, k.ecf, k.coo, m_sessao),
                  k.coo == 11 ? S_OK : k.esperado)
            << k.coo;
        if (k.coo == 11) {
            EXPECT_EQ(Le(11).cIntegrouFinanceiro, 1);
            ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 11, m_sessao, &chave), kHrNaoPermitido);
        }
    }
    // Records start at position times record size, so the first 416 bytes hold slot 0 and the
    // header of coupon 10. The snapshot has three characters ahead of the CC content, which the
    // offset skips. Coupon 11 was rewritten meanwhile at position 2, outside this range.
    EXPECT_EQ(Dia(kDia, "CC").substr(0, 208 * 2), antes.substr(3, 208 * 2));   // header 1 untouched

    ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 10, m_sessao, &chave), S_OK);
    EXPECT_EQ(chave, 77);
    tagREG_JQ_CX_CCPS c = Le(10);
    EXPECT_EQ(c.cStatus, 1);
    // The header was overwritten where it stood; an append would have given position 4 after the
    // three stored coupons.
    EXPECT_EQ(c.lPosFisica, 1u);
    for (const tagREG_JQ_CX_CIPS& i : c.pRegItensCXps) {
        EXPECT_EQ(i.cStatus, 1);
        EXPECT_EQ(i.cIntegrouEstoque, 0);
    }
    const std::string cancelado = ArquivosDoDia(kDia);
    // The second cancellation succeeds without writing, which is why the key comes back as 0 and
    // not as 77 again.
    ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 10, m_sessao, &chave), S_OK);
    EXPECT_EQ(chave, 0);
    EXPECT_EQ(m_cx.MarcarCupomIntegradoFN(kDia, 1, 10, m_sessao), kHrNaoPermitido);
    EXPECT_EQ(ArquivosDoDia(kDia), cancelado);

    ASSERT_EQ(m_cx.MarcarCupomIntegradoFN(kDia, 1, 12, m_sessao), S_OK);
    c = Le(12);
    EXPECT_EQ(c.cIntegrouFinanceiro, 1);
    ASSERT_EQ(c.pRegParcelasCXps.size(), 1u);
    EXPECT_EQ(c.pRegParcelasCXps[0].cIntegrouFinanceiro, 1);
    for (const tagREG_JQ_CX_CP_CHQPS& q : c.pRegParcelasCXps[0].pRegChequesParcelasCXps)
        EXPECT_EQ(q.cIntegrouFinanceiro, 1);
    const std::string marcado = ArquivosDoDia(kDia);
    // Marking again is accepted without a rewrite, and the mark now blocks the cancellation; the
    // comparison below covers both calls.
    EXPECT_EQ(m_cx.MarcarCupomIntegradoFN(kDia, 1, 12, m_sessao), S_OK);
    EXPECT_EQ(m_cx.CancelarCX(kDia, 1, 12, m_sessao, &chave), kHrNaoPermitido);
    EXPECT_EQ(ArquivosDoDia(kDia), marcado);
    // None of these writes a log line.
    EXPECT_EQ(Arquivo("JQCXLog.dat"), "");
}

// The rewrite keeps each item's PIS/COFINS pair: the product service is not
// asked, whatever its rates are now and even when it fails.
TEST_F(CaixaCancelamento, ParesPisCofinsFicamComoNaVenda) {
    Grava(CupomComCheques(10));
    Grava(CupomComCheques(11));
    const std::string pc = Dia(kDia, "PC");
    // Two coupons of two items need four pairs, which is eight records of 44 bytes, and slot 0
    // makes nine.
    ASSERT_EQ(pc.size(), 44u * 9);
    const tagREG_JQ_CX_CCPS antes = Le(10);
    // The counter starts again after the sales, and the new rates would show in the pairs if a
    // rewrite asked for them.
    m_consultas = 0;
    m_taxaPis = 9900;
    m_taxaCofins = 12300;
    int32_t chave = 0;
    ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 10, m_sessao, &chave), S_OK);
    // From here a product query would fail, so the success of the next cancellation depends on the
    // stored pair being kept.
    m_falhaProduto = E_FAIL;
    ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 11, m_sessao, &chave), S_OK);
    ASSERT_EQ(m_cx.MarcarCupomIntegradoFN(kDia, 1, 11, m_sessao), kHrNaoPermitido);
    EXPECT_EQ(m_consultas, 0);
    EXPECT_EQ(Dia(kDia, "PC"), pc);
    const tagREG_JQ_CX_CCPS depois = Le(10);
    ASSERT_EQ(depois.pRegItensCXps.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(depois.pRegItensCXps[k].lPonteiroPisCofins, antes.pRegItensCXps[k].lPonteiroPisCofins);
        // Items are appended again by a rewrite, so their positions move while their pair pointers
        // stay.
        EXPECT_NE(depois.pRegItensCXps[k].lPosFisica, antes.pRegItensCXps[k].lPosFisica);   // a new copy
    }
    REG_JQ_PIS_COFINS_ITEM_PS par;
    // The pair read through the new item copy still has 165 and 760, the rates it had before the
    // service's values were changed.
    ASSERT_EQ(m_cx.LePisCofins({kDia, static_cast<uint32_t>(depois.pRegItensCXps[0].lPonteiroPisCofins)}, &par), S_OK);
    EXPECT_EQ(par.pis.iAliquota, 165);
    EXPECT_EQ(par.cofins.iAliquota, 760);
}

TEST_F(CaixaCancelamento, RetiradaDeCheques) {
    Grava(CupomComCheques(10));
    Grava(CupomComCheques(11));
    tagREG_JQ_CX_CCPS c;
    // Header position 2 is coupon 11. Coupon 10 took cheque positions 1 and 2, so these two
    // cheques are at 3 and 4.
    ASSERT_EQ(m_cx.LeCX(2, kDia, &c), S_OK);
    const std::vector<tagREG_JQ_CX_CP_CHQPS> cheques = c.pRegParcelasCXps.at(0).pRegChequesParcelasCXps;
    ASSERT_EQ(cheques.size(), 2u);
    EXPECT_EQ(cheques[0].lPosFisica, 3);

    ASSERT_EQ(m_cx.RetirarChequeCX(kDia, cheques[0]), S_OK);
    // The financial flag is byte 298 of a 352-byte cheque record. Position 3 has it at 1354 and
    // position 4 at 1706, so the pair of checks shows that only the named cheque changed.
    EXPECT_EQ(Dia(kDia, "CQ").at(352 * 3 + 298), 1);
    EXPECT_EQ(Dia(kDia, "CQ").at(352 * 4 + 298), 0);

    // Positions read before a cancellation stay the live cheques.
    int32_t chave = 0;
    ASSERT_EQ(m_cx.CancelarCX(kDia, 1, 11, m_sessao, &chave), S_OK);
    // Slot 0 and four cheques: the cancellation wrote the two cheques of coupon 11 over themselves
    // instead of adding copies.
    EXPECT_EQ(Dia(kDia, "CQ").size(), 352u * 5);
    ASSERT_EQ(m_cx.RetirarChequeCX(kDia, cheques[1]), S_OK);
    ASSERT_EQ(m_cx.LeCX(2, kDia, &c), S_OK);
    ASSERT_EQ(c.pRegParcelasCXps.at(0).pRegChequesParcelasCXps.size(), 2u);
    // The flag set before the cancellation survives it, because the rewrite stores the cheques as
    // they were read and CancelarCX does not touch them.
    EXPECT_EQ(c.pRegParcelasCXps[0].pRegChequesParcelasCXps[0].cIntegrouFinanceiro, 1);
    EXPECT_EQ(c.pRegParcelasCXps[0].pRegChequesParcelasCXps[1].cIntegrouFinanceiro, 1);
    EXPECT_EQ(c.pRegParcelasCXps[0].pRegChequesParcelasCXps[1].lPosFisica, 4);
    EXPECT_STREQ(c.pRegParcelasCXps[0].pRegChequesParcelasCXps[1].cMensagem, "11:1");

    const std::string cq = Dia(kDia, "CQ");
    tagREG_JQ_CX_CP_CHQPS outro = cheques[0];
    // The position is valid but the stored cheque belongs to another instalment, so the request
    // must be refused.
    outro.lPonteiroParcela = 5;
    EXPECT_EQ(m_cx.RetirarChequeCX(kDia, outro), kHrNaoEncontrado);
    outro = cheques[0];
    // Zero and -1 lie before the first record, 5 is one past the four stored, and 99 is far
    // outside.
    for (int32_t pos : {0, -1, 5, 99}) {
        outro.lPosFisica = pos;
        EXPECT_EQ(m_cx.RetirarChequeCX(kDia, outro), kHrNaoEncontrado) << pos;
    }
    EXPECT_EQ(m_cx.RetirarChequeCX(0, cheques[0]), kHrArgumento);
    // A day without a cheque file gives the file error, not the not-found answer, because the file
    // is opened before the position is looked at.
    EXPECT_EQ(m_cx.RetirarChequeCX(kDia + 1, cheques[0]), kHrSemArquivo);
    EXPECT_EQ(Dia(kDia, "CQ"), cq);
}

TEST_F(CaixaCancelamento, ItensForaDoEstoque) {
    tagREG_FITLRO_JQ_CX_CCPS f, saida;
    std::memset(&f, 0, sizeof f);
    f.iPonteiroECF = 1;
    f.iDataInicial = kDia - 2;
    f.iDataFinal = kDia + 2;
    // No day of the period has a file yet, so the days are skipped and the answer is success with
    // a record of zeros.
    ASSERT_EQ(m_cx.VerificaIntegracoesES(f, &saida), S_OK);
    tagREG_FITLRO_JQ_CX_CCPS zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&saida, &zero, sizeof zero), 0);

    auto cupom = [&](uint32_t coo, uint16_t dia, uint16_t ecf, std::vector<tagREG_JQ_CX_CIPS> itens) {
        tagREG_JQ_CX_CCPS c = Cupom(coo, ecf, dia);
        PoeItens(c, std::move(itens));
        Grava(c);
    };
    // Each of these fails one part of the item test: one is already in stock, one is of another
    // type and one is cancelled. Coupon 10 combines them and must not count.
    tagREG_JQ_CX_CIPS noEstoque = Item(1), servico = Item(2, 1), cancelado = Item(3);
    noEstoque.cIntegrouEstoque = 1;
    cancelado.cStatus = 1;
    cupom(10, kDia - 1, 1, {noEstoque, servico, cancelado});   // nothing left for stock
    cupom(11, kDia - 1, 2, {Item(4)});                          // another ECF
    cupom(12, kDia, 1, {noEstoque, Item(5)});                   // counts
    cupom(13, kDia, 1, {});                                     // no items
    cupom(14, kDia + 1, 1, {Item(6)});                          // counts
    cupom(15, kDia + 3, 1, {Item(7)});                          // after the period
    // Coupon 12 counts through its second item although the first is in stock. Coupon 14 is the
    // last inside the five days, since coupon 15 lies one day beyond them.
    ASSERT_EQ(m_cx.VerificaIntegracoesES(f, &saida), S_OK);
    EXPECT_EQ(saida.lCupomInicial, 12u);
    EXPECT_EQ(saida.iDataInicial, kDia);
    EXPECT_EQ(saida.lCupomFinal, 14u);
    EXPECT_EQ(saida.iDataFinal, kDia + 1);
    int32_t chave = 0;
    ASSERT_EQ(m_cx.CancelarCX(kDia + 1, 1, 14, m_sessao, &chave), S_OK);
    ASSERT_EQ(m_cx.VerificaIntegracoesES(f, &saida), S_OK);
    // With coupon 14 cancelled, coupon 12 is left as both the first and the last.
    EXPECT_EQ(saida.lCupomFinal, 12u);

    EXPECT_EQ(m_cx.Base().VerificaIntegracoesES(f, nullptr), kHrPonteiro);
    // Each pair has one end outside the system's days. The 9 put in beforehand must turn to 0, as
    // the output is cleared before the period is checked.
    for (auto [inicio, fim] : {std::pair<uint16_t, uint16_t>{kDia, 65535}, {0, kDia}, {28855, kDia}}) {
        f.iDataInicial = inicio;
        f.iDataFinal = fim;
        saida.lCupomInicial = 9;
        EXPECT_EQ(m_cx.VerificaIntegracoesES(f, &saida), kHrArgumento);
        EXPECT_EQ(saida.lCupomInicial, 0u);
    }
    // Start after the end: no day, nothing found.
    f.iDataInicial = kDia + 1;
    f.iDataFinal = kDia;
    EXPECT_EQ(m_cx.VerificaIntegracoesES(f, &saida), S_OK);
    EXPECT_EQ(saida.lCupomInicial, 0u);
}

// Two processes, one cancelling and one marking the same coupons at once:
// each coupon ends in exactly one of the two states.
TEST_F(CaixaCancelamento, CancelamentoEMarcaAoMesmoTempo) {
    constexpr int kCupons = 200;
    const int programa = 3;
    // The coupons depend only on these arguments, so the same call further down rebuilds what was
    // stored for comparison.
    for (int i = 0; i < kCupons; ++i) Grava(CupomDeTeste(programa, i, kDia, false));
    const std::string cancelados = m_root.path() + "cancelados.txt", marcados = m_root.path() + "marcados.txt";
    auto args = [&](const char* modo, const std::string& saida) {
        return std::vector<std::string>{ZtBinDir() + "zt_bolvar_cliente", modo, std::to_string(programa),
                                        std::to_string(kCupons), "LOJA", "3", std::to_string(m_sessao),
                                        std::to_string(kDia), saida};
    };
    // Each client waits on its own FIFO; closing both starts them together.
    const std::string fifoA = m_root.path() + "largada_a", fifoB = m_root.path() + "largada_b";
    ASSERT_EQ(mkfifo(fifoA.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(fifoB.c_str(), 0600), 0);
    const pid_t a = IniciaPrograma(args("cancelar", cancelados), {"ZT_CAIXA_LARGADA=" + fifoA});
    const pid_t b = IniciaPrograma(args("marcar", marcados), {"ZT_CAIXA_LARGADA=" + fifoB});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Opening a FIFO for writing blocks until a reader has it open. When both calls have returned,
    // both clients are at their start point, and the two closes release them almost together.
    const int wa = ::open(fifoA.c_str(), O_WRONLY | O_CLOEXEC);
    const int wb = ::open(fifoB.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(wa, 0);
    ASSERT_GE(wb, 0);
    ::close(wa);
    ::close(wb);
    ASSERT_EQ(EsperaPrograma(a), 0);
    ASSERT_EQ(EsperaPrograma(b), 0);
    // Results start at 1, which is neither success nor the refusal code, so a coupon the client
    // wrote no line for fails the comparison. An index outside the range throws through at().
    auto resultados = [](const std::string& caminho) {
        std::vector<unsigned> r(kCupons, 1);
        std::ifstream f(caminho);
        int i = 0;
        unsigned hr = 0;
        while (f >> i >> hr) r.at(static_cast<size_t>(i)) = hr;
        return r;
    };
    const std::vector<unsigned> rc = resultados(cancelados), rm = resultados(marcados);
    int canceladosQtd = 0;
    for (int i = 0; i < kCupons; ++i) {
        const tagREG_JQ_CX_CCPS e = CupomDeTeste(programa, i, kDia, false);
        tagREG_JQ_CX_CCPS c;
        ASSERT_EQ(m_cx.LeCXNrCupom(static_cast<int32_t>(e.lNumeroCupom), e.iPonteiroECF, kDia, &c), S_OK);
        ASSERT_NE(c.lPosFisica, 0u) << i;
        // The stored state decides which client must have won: its result is 0, the other's is
        // 0x80040820, and the loser's flag must not be in the coupon. A lost update would show as
        // success in both lists.
        if (c.cStatus == 1) {
            ++canceladosQtd;
            EXPECT_EQ(rc[i], 0u) << i;
            EXPECT_EQ(rm[i], 0x80040820u) << i;
            EXPECT_EQ(c.cIntegrouFinanceiro, 0) << i;
        } else {
            EXPECT_EQ(rm[i], 0u) << i;
            EXPECT_EQ(rc[i], 0x80040820u) << i;
            EXPECT_EQ(c.cIntegrouFinanceiro, 1) << i;
        }
        // Whole: every item, instalment and cheque of the coupon, in order.
        ASSERT_EQ(c.pRegItensCXps.size(), e.pRegItensCXps.size()) << i;
        for (size_t k = 0; k < e.pRegItensCXps.size(); ++k) {
            EXPECT_STREQ(c.pRegItensCXps[k].cComplemento, e.pRegItensCXps[k].cComplemento);
            // Items carry the same state as the header, so a coupon mixed from two rewrites would
            // be caught here.
            EXPECT_EQ(c.pRegItensCXps[k].cStatus, c.cStatus);
        }
        ASSERT_EQ(c.pRegParcelasCXps.size(), e.pRegParcelasCXps.size()) << i;
        for (size_t k = 0; k < e.pRegParcelasCXps.size(); ++k) {
            const auto& p = c.pRegParcelasCXps[k];
            EXPECT_EQ(p.vValorParcela, e.pRegParcelasCXps[k].vValorParcela);
            EXPECT_EQ(p.cIntegrouFinanceiro, c.cIntegrouFinanceiro);
            ASSERT_EQ(p.pRegChequesParcelasCXps.size(), e.pRegParcelasCXps[k].pRegChequesParcelasCXps.size());
            for (size_t q = 0; q < p.pRegChequesParcelasCXps.size(); ++q) {
                EXPECT_STREQ(p.pRegChequesParcelasCXps[q].cMensagem,
                             e.pRegParcelasCXps[k].pRegChequesParcelasCXps[q].cMensagem);
                EXPECT_EQ(p.pRegChequesParcelasCXps[q].cIntegrouFinanceiro, c.cIntegrouFinanceiro);
            }
        }
    }
    // How many each client won depends on scheduling, so the split is printed and not checked.
    std::printf("cancelled %d, marked %d\n", canceladosQtd, kCupons - canceladosQtd);
}

}  // namespace
