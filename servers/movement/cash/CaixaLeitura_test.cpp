// The cash server's readers and searches: the filter, the position lists,
// reading by position and by number, the (COO, ECF) index, the movement day.
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <utility>

#include <soci/soci.h>

#include "platform/com/ComServidor.h"
#include "suite/centraldb/BaseCentral.h"

#include "servers/movement/cash/CaixaIndiceCOO.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"

namespace {

const uint16_t kDia = MontaDMA(5, 3, 2014);

class CaixaLeitura : public CaixaLeituraBase {
protected:
    // The fixture day: six coupons, each made to pass or fail one criterion.
    void GravaDiaDoFiltro() {
        tagREG_JQ_CX_CCPS c = Cupom(100, 1, kDia);   // 1: product 42, grid 2, table 3, tax 'T', not in stock
        c.iPonteiroVendedor = 5;
        c.lPonteiroCliente = 7;
        tagREG_JQ_CX_CIPS i = Item(42);
        i.regPosProduto.iPonteiroItemGrade1 = 2;
        i.iPonteiroTabelaPrecos = 3;
        i.cSitTributariaECF = 'T';
        PoeItens(c, {i});
        // The returned position is checked each time because the tests name the coupons by
        // position.
        ASSERT_EQ(Grava(c), 1);
        c = Cupom(101, 2, kDia);   // 2: service 900, table 4, in stock
        c.iPonteiroVendedor = 6;
        i = Item(900, 1);
        i.iPonteiroTabelaPrecos = 4;
        i.cIntegrouEstoque = 1;
        PoeItens(c, {i});
        ASSERT_EQ(Grava(c), 2);
        c = Cupom(102, 1, kDia);   // 3: cancelled, product 43 in stock
        c.cStatus = 1;
        i = Item(43);
        i.cIntegrouEstoque = 1;
        PoeItens(c, {i});
        ASSERT_EQ(Grava(c), 3);
        ASSERT_EQ(Grava(Cupom(103, 1, kDia)), 4);   // 4: no items
        c = Cupom(104, 1, kDia);                    // 5: an item of kind 2
        // Product 42 again, but of a kind that is neither product nor service: a search for
        // product 42 must not find it.
        PoeItens(c, {Item(42, 2)});
        ASSERT_EQ(Grava(c), 5);
        c = Cupom(105, 1, kDia);   // 6: emitted the day before, product 42 of grid 3
        // Emitted on the eve but kept in this day's files, which separates the emission criteria
        // from the choice of file.
        c.iDataEmissao = static_cast<uint16_t>(kDia - 1);
        i = Item(42);
        i.regPosProduto.iPonteiroItemGrade1 = 3;
        PoeItens(c, {i});
        ASSERT_EQ(Grava(c), 6);
    }
    // Runs a filter through the plain or the Fisco search, so that one table of cases serves both,
    // and checks that the count agrees with the list.
    std::vector<uint16_t> Posicoes(const tagREG_FITLRO_JQ_CX_CCPS& f, bool fisco = false) {
        tagREG_PTRS_JQ_CXCCPS p;
        const HRESULT hr = fisco ? m_cx.BuscaPonteirosFisco(f, &p) : m_cx.BuscaPonteiros(f, &p);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(static_cast<size_t>(p.iQtd), p.pPonteiros.size());
        return p.pPonteiros;
    }
    static tagREG_FITLRO_JQ_CX_CCPS Filtro(uint16_t dia = kDia) {
        tagREG_FITLRO_JQ_CX_CCPS f;
        // Zero means no restriction, so a cleared filter accepts all but cancelled coupons and
        // each case sets only what it tests.
        std::memset(&f, 0, sizeof f);
        f.iDMA = dia;
        return f;
    }
};

TEST_F(CaixaLeitura, FiltroCriterioACriterio) {
    GravaDiaDoFiltro();
    using P = std::vector<uint16_t>;
    // The expected lists are positions of the fixture day. Coupon 3 appears only where cancelled
    // ones are shown. Coupons 4 and 5 drop out as soon as an item criterion is set, one for having
    // no items and the other for its item of kind 2.
    struct Caso {
        const char* nome;
        void (*ajusta)(tagREG_FITLRO_JQ_CX_CCPS&);
        P esperado;
    } casos[] = {
        {"none", [](tagREG_FITLRO_JQ_CX_CCPS&) {}, P{1, 2, 4, 5, 6}},
        {"cancelled shown", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.cMostrarCancelados = 1; }, P{1, 2, 3, 4, 5, 6}},
        {"first day", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iDataInicial = kDia; }, P{1, 2, 4, 5}},
        {"last day", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iDataFinal = kDia - 1; }, P{6}},
        {"first COO", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.lCupomInicial = 102; }, P{4, 5, 6}},
        {"last COO", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.lCupomFinal = 101; }, P{1, 2}},
        {"ECF", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iPonteiroECF = 2; }, P{2}},
        {"seller", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iPonteiroVendedor = 5; }, P{1}},
        {"customer", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.lPonteiroCliente = 7; }, P{1}},
        {"tax situation", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.cSitTributariaECF = 'T'; }, P{1}},
        // Product criteria do not restrict service items, nor service criteria product items.
        {"product table", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iPonteiroTabelaPrecosPro = 3; }, P{1, 2}},
        {"service table", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.iPonteiroTabelaPrecosSer = 4; }, P{1, 2, 6}},
        {"service", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.lPosServico = 901; }, P{1, 6}},
        {"product", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.regPosProduto.lPonteiroProduto = 42; }, P{1, 2, 6}},
        {"grid match",
         [](tagREG_FITLRO_JQ_CX_CCPS& f) {
             // Coupon 1 sells product 42 in grid 2 and falls out, coupon 6 has grid 3 and stays,
             // and coupon 2 stays because its item is a service.
             f.regPosProduto.lPonteiroProduto = 42;
             f.regPosProduto.iPonteiroItemGrade1 = 3;
         },
         P{2, 6}},
        {"grid mismatch",
         [](tagREG_FITLRO_JQ_CX_CCPS& f) {
             // No product item has grid 9, so what remains is the service coupon, which product
             // criteria do not touch.
             f.regPosProduto.lPonteiroProduto = 42;
             f.regPosProduto.iPonteiroItemGrade1 = 9;
         },
         P{2}},
        {"in stock", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.cMostrarIntegrados = 1; }, P{2}},
        {"in stock, cancelled shown",
         [](tagREG_FITLRO_JQ_CX_CCPS& f) {
             // Coupon 3 is cancelled and in stock, so it takes both settings together to bring it
             // back.
             f.cMostrarIntegrados = 1;
             f.cMostrarCancelados = 1;
         },
         P{2, 3}},
        {"not in stock", [](tagREG_FITLRO_JQ_CX_CCPS& f) { f.cMostrarIntegrados = 2; }, P{1, 6}},
    };
    for (const Caso& k : casos) {
        // Starts from a cleared filter in each round, so one case's criterion does not carry over
        // to the next.
        tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
        k.ajusta(f);
        EXPECT_EQ(Posicoes(f), k.esperado) << k.nome;
        EXPECT_EQ(Posicoes(f, true), k.esperado) << k.nome;
    }
    // A day without a header file: an empty list.
    EXPECT_EQ(Posicoes(Filtro(kDia + 3)), P{});
    tagREG_PTRS_JQ_CXCCPS* nulo = nullptr;
    // The output pointer is checked before anything else, so a null one gives an error and not a
    // crash.
    EXPECT_EQ(m_cx.Base().BuscaPonteiros(Filtro(), nulo), kHrPonteiro);
}

TEST_F(CaixaLeitura, RegistrosDeUmaListaEVariantesFisco) {
    GravaDiaDoFiltro();
    tagREG_PTRS_JQ_CXCCPS lista;
    tagREG_TAB_JQ_CX_CCPS tab;
    EXPECT_EQ(m_cx.BuscaRegistros(kDia, lista, &tab), S_OK);
    EXPECT_EQ(tab.iQtd, 0);
    EXPECT_TRUE(tab.RegCXCCPs.empty());
    // The day is checked before the empty list is accepted, so day 0 fails even with nothing to
    // read.
    EXPECT_EQ(m_cx.BuscaRegistros(0, lista, &tab), kHrArgumento);

    lista.iQtd = 3;
    // Out of order on purpose: the result must follow the list, not the file.
    lista.pPonteiros = {6, 1, 3};
    ASSERT_EQ(m_cx.BuscaRegistros(kDia, lista, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 3);
    // Positions 6, 1 and 3 hold COOs 105, 100 and 102. The last is cancelled and comes back all
    // the same, because reading by position applies no filter.
    const uint32_t coos[] = {105, 100, 102};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tab.RegCXCCPs[k].lNumeroCupom, coos[k]);
        EXPECT_EQ(tab.RegCXCCPs[k].lPosFisica, lista.pPonteiros[k]);
        EXPECT_EQ(tab.RegCXCCPs[k].iDataMovimento, kDia);
        EXPECT_EQ(tab.RegCXCCPs[k].cChaveMD5EhValida, 1);
    }
    tagREG_TAB_JQ_CX_CCPS fisco;
    ASSERT_EQ(m_cx.BuscaRegistrosFisco(kDia, lista, &fisco), S_OK);
    ASSERT_EQ(fisco.iQtd, 3);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(MesmoCupom(tab.RegCXCCPs[k], fisco.RegCXCCPs[k])) << k;
    tagREG_JQ_CX_CCPS um, outro;
    ASSERT_EQ(m_cx.LeCX(1, kDia, &um), S_OK);
    ASSERT_EQ(m_cx.LeCXFisco(1, kDia, &outro), S_OK);
    EXPECT_TRUE(MesmoCupom(um, outro));
    // Index 1 of the table is position 1, so the list and the single read must give the same
    // coupon.
    EXPECT_TRUE(MesmoCupom(um, tab.RegCXCCPs[1]));

    // A count that does not match the positions, a position past the end.
    lista.iQtd = 2;
    // The list still has three positions, so a count of 2 is refused before any coupon is read.
    EXPECT_EQ(m_cx.BuscaRegistros(kDia, lista, &tab), kHrArgumento);
    EXPECT_EQ(tab.iQtd, 0);
    lista.iQtd = 1;
    // The day has six coupons, so position 9 lies past the end.
    lista.pPonteiros = {9};
    EXPECT_EQ(m_cx.BuscaRegistros(kDia, lista, &tab), kHrFimArquivo);
    // The same position on a day without a file gives the missing-file error, because existence is
    // checked first.
    EXPECT_EQ(m_cx.BuscaRegistros(kDia + 9, lista, &tab), kHrSemArquivo);
}

TEST_F(CaixaLeitura, ItensDasPosicoes10A12) {
    // Three coupons of three items each fill item positions 1 to 9, so the fourth coupon's items
    // start at 10. Its position in the header file and those of its items thus differ, and a
    // mix-up would show.
    for (uint32_t k = 0; k < 3; ++k) {
        tagREG_JQ_CX_CCPS c = Cupom(10 + k, 1, kDia);
        PoeItens(c, {Item(1), Item(2), Item(3)});
        Grava(c);
    }
    tagREG_JQ_CX_CCPS c = Cupom(20, 1, kDia);
    PoeItens(c, {Item(7), Item(8), Item(9)});
    PoeCheques(c, 2);
    ASSERT_EQ(Grava(c), 4);
    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(m_cx.LeCX(4, kDia, &lido), S_OK);
    ASSERT_EQ(lido.iQtdItens, 3);
    ASSERT_EQ(lido.pRegItensCXps.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(lido.pRegItensCXps[k].lPosFisica, 10 + k);
        EXPECT_EQ(lido.pRegItensCXps[k].regPosProduto.lPonteiroProduto, 7 + k);
        EXPECT_EQ(lido.pRegItensCXps[k].cChaveMD5EhValida, 1);
    }
    ASSERT_EQ(lido.pRegParcelasCXps.size(), 1u);
    // Instalments and cheques are numbered in files of their own. Here the first instalment of the
    // day is at position 1 and its second cheque at position 2.
    EXPECT_EQ(lido.pRegParcelasCXps[0].lPosFisica, 1);
    ASSERT_EQ(lido.pRegParcelasCXps[0].pRegChequesParcelasCXps.size(), 2u);
    EXPECT_EQ(lido.pRegParcelasCXps[0].pRegChequesParcelasCXps[1].lPosFisica, 2);
    EXPECT_STREQ(lido.pRegParcelasCXps[0].pRegChequesParcelasCXps[1].cMensagem, "20:1");

    // A digest changed outside the server reads back as not valid.
    std::string ci = Dia(kDia, "CI");
    // Records take 208 bytes and slot 0 comes before the first, so position 11 starts at byte 208
    // * 11 = 2288 and the changed byte is 2424. Position 11 is this coupon's second item, which is
    // why index 0 stays valid and index 1 does not.
    ci[208 * 11 + 136] ^= 1;
    // The temporary stream closes at the end of the statement, so the whole file is written before
    // the next read.
    std::ofstream(m_pasta + NomeArquivoDiaCaixa(kDia, "CI"), std::ios::binary) << ci;
    ASSERT_EQ(m_cx.LeCX(4, kDia, &lido), S_OK);
    EXPECT_EQ(lido.pRegItensCXps[0].cChaveMD5EhValida, 1);
    EXPECT_EQ(lido.pRegItensCXps[1].cChaveMD5EhValida, 0);
}

TEST_F(CaixaLeitura, LeCXFalhasELinhaDoLog) {
    GravaDiaDoFiltro();
    tagREG_JQ_CX_CCPS lido;
    EXPECT_EQ(m_cx.LeCX(0, kDia, &lido), kHrArgumento);
    EXPECT_EQ(m_cx.LeCX(1, 0, &lido), kHrArgumento);
    EXPECT_EQ(m_cx.Base().LeCX(1, kDia, nullptr), kHrPonteiro);
    // Calls refused for their arguments return before the read that would be logged.
    EXPECT_EQ(Arquivo("JQCXLog.dat"), "");
    EXPECT_EQ(m_cx.LeCX(9, kDia, &lido), kHrFimArquivo);
    // Shows that a failed read hands back a cleared coupon.
    EXPECT_EQ(lido.lPosFisica, 0u);
    // The line carries the record layer's code, not the HRESULT that LeCX returned.
    EXPECT_EQ(Arquivo("JQCXLog.dat"), "(14/12/26 09:05) Bolvar: Tentativa de ler: " + m_pasta + NomeArquivoDiaCaixa(kDia, "CC") +
                                          ", Posicao 9, Erro: 16021\r\n");
    EXPECT_EQ(m_cx.LeCX(1, kDia + 1, &lido), kHrSemArquivo);
}

TEST_F(CaixaLeitura, LeCXNrCupomPeloIndice) {
    GravaDiaDoFiltro();
    tagREG_JQ_CX_CCPS lido;
    // The same COO and ECF again: the lower position answers.
    tagREG_JQ_CX_CCPS repetido = Cupom(100, 1, kDia);
    // Sets the copy apart from coupon 1, whose customer is 7, so the test can tell which of the
    // two was read.
    repetido.lPonteiroCliente = 99;
    ASSERT_EQ(Grava(repetido), 7);
    ASSERT_EQ(m_cx.LeCXNrCupom(100, 1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 1u);
    EXPECT_EQ(lido.lPonteiroCliente, 7u);
    tagREG_JQ_CX_CCPS porPosicao;
    ASSERT_EQ(m_cx.LeCX(1, kDia, &porPosicao), S_OK);
    // Both ways of reading must agree field by field; branch reading is off here, so that
    // difference does not arise.
    EXPECT_TRUE(MesmoCupom(lido, porPosicao));
    // Same number, other ECF; unknown number; day without coupons.
    ASSERT_EQ(m_cx.LeCXNrCupom(101, 2, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 2u);
    // COO 101 exists only on ECF 2. Asking for it on ECF 1 succeeds with an empty coupon, which
    // shows that both halves of the pair count.
    ASSERT_EQ(m_cx.LeCXNrCupom(101, 1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 0u);
    EXPECT_EQ(lido.lNumeroCupom, 0u);
    // A day without a header file answers in the same way, as not found and not as an error.
    ASSERT_EQ(m_cx.LeCXNrCupom(100, 1, kDia + 1, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 0u);
    EXPECT_EQ(m_cx.LeCXNrCupom(0, 1, kDia, &lido), kHrArgumento);
    EXPECT_EQ(m_cx.LeCXNrCupom(100, 0, kDia, &lido), kHrArgumento);
    EXPECT_EQ(m_cx.LeCXNrCupom(100, 1, 0, &lido), kHrArgumento);

    // A coupon another process appends after the index was built.
    const uint64_t antes = CIndiceCOO::CabecalhosLidos();
    const pid_t pid = IniciaPrograma({ZtBinDir() + "zt_bolvar_cliente", "local", "4", "1", "LOJA", "3",
                                      std::to_string(m_sessao), std::to_string(kDia), "0"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(EsperaPrograma(pid), 0);
    ASSERT_EQ(m_cx.LeCXNrCupom(400001, 5, kDia, &lido), S_OK);
    // The day held seven coupons, so the one from the other process is the eighth. The index had
    // stopped at 7 and must go on from there.
    EXPECT_EQ(lido.lPosFisica, 8u);
    EXPECT_EQ(CIndiceCOO::CabecalhosLidos() - antes, 1u);   // only the new header was read

    // The file replaced by another (a new inode) with two headers swapped.
    std::string cc = Dia(kDia, "CC");
    // Slot 0 fills bytes 0 to 207, so header 1 starts at byte 208 and header 2 at byte 416.
    const std::string primeiro = cc.substr(208, 208);
    cc.replace(208, 208, cc.substr(416, 208));
    cc.replace(416, 208, primeiro);
    const std::string caminho = m_pasta + NomeArquivoDiaCaixa(kDia, "CC");
    // Written beside the old file and renamed over it, which gives the path a new inode. The
    // number of headers stays at eight, so the count alone would not show that the index is out of
    // date.
    std::ofstream(caminho + ".novo", std::ios::binary) << cc;
    ASSERT_EQ(std::rename((caminho + ".novo").c_str(), caminho.c_str()), 0);
    ASSERT_EQ(m_cx.LeCXNrCupom(100, 1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 2u);
    ASSERT_EQ(m_cx.LeCXNrCupom(101, 2, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 1u);
}

TEST_F(CaixaLeitura, PeriodoELimitesDosDias) {
    GravaDiaDoFiltro();
    // Leaves the day in between without files, and the search has to step over it.
    tagREG_JQ_CX_CCPS c = Cupom(300, 1, kDia + 2);
    PoeItens(c, {Item(42)});
    Grava(c);
    // Day 0 will do, because the period search takes its days from the two bounds and does not
    // look at iDMA.
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro(0);
    f.iDataInicial = kDia - 1;
    f.iDataFinal = kDia + 2;
    f.regPosProduto.lPonteiroProduto = 42;
    tagREG_TAB_JQ_CX_CCPS tab;
    ASSERT_EQ(m_cx.BuscaCuponsPeriodo(f, &tab), S_OK);
    // The emission-day bounds are the filter's too: coupon 6 was emitted before.
    std::vector<uint32_t> coos;
    for (const tagREG_JQ_CX_CCPS& k : tab.RegCXCCPs) coos.push_back(k.lNumeroCupom);
    // COO 101 is here because its item is a service, which product 42 does not restrict. COO 102
    // is cancelled, 103 has no items and the item of 104 is of kind 2.
    EXPECT_EQ(coos, (std::vector<uint32_t>{100, 101, 105, 300}));
    ASSERT_EQ(tab.iQtd, 4);
    EXPECT_EQ(tab.RegCXCCPs[3].iDataMovimento, kDia + 2);
    // Positions start again at 1 in each day's files, so a coupon is known only by day and
    // position together.
    EXPECT_EQ(tab.RegCXCCPs[3].lPosFisica, 1u);
    ASSERT_EQ(tab.RegCXCCPs[3].pRegItensCXps.size(), 1u);

    // In turn: an end too high, no start, no end, the bounds reversed, a start below the smallest
    // day and an end above the largest.
    for (auto [inicio, fim] : {std::pair<uint16_t, uint16_t>{kDia, 65535}, {0, kDia}, {kDia, 0}, {static_cast<uint16_t>(kDia + 1), kDia},
                               {28855, kDia}, {kDia, 65381}}) {
        f.iDataInicial = inicio;
        f.iDataFinal = fim;
        EXPECT_EQ(m_cx.BuscaCuponsPeriodo(f, &tab), kHrArgumento) << inicio << " " << fim;
        // The table still held the earlier result before the first of these calls, so this proves
        // that a refused call empties it.
        EXPECT_EQ(tab.iQtd, 0);
    }
}

// The movement day: a coupon sold after midnight lies in the next day's files
// and comes back with that day, so a rewrite lands there.
TEST_F(CaixaLeitura, DiaDoMovimentoNaoDaEmissao) {
    const uint16_t d1 = kDia + 1;
    tagREG_JQ_CX_CCPS a = Cupom(200, 1, kDia);
    PoeItens(a, {Item(42)});
    PoeCheques(a, 1);
    ASSERT_EQ(Grava(a), 1);
    tagREG_JQ_CX_CCPS b = Cupom(201, 1, kDia);
    // Emitted on the first day but kept in the next day's files.
    b.iDataMovimento = d1;
    PoeItens(b, {Item(43), Item(44)});
    PoeCheques(b, 1);
    // Again position 1: the two coupons lie in different files, so a call that used the wrong day
    // would find the other coupon rather than an error.
    ASSERT_EQ(Grava(b), 1);
    // The first day's files as they stand now, to prove at the end that neither the rewrite nor
    // the cancelling touched them.
    const std::string diaD = ArquivosDoDia(kDia);

    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(m_cx.LeCX(1, d1, &lido), S_OK);
    EXPECT_EQ(lido.iDataMovimento, d1);
    EXPECT_EQ(lido.iDataEmissao, kDia);
    lido.lPonteiroCliente = 4242;
    int32_t pos = 0;
    // Writes the coupon back as it was read. Its own iDataMovimento must lead to the next day's
    // file, and position 1 must be replaced, not added to.
    ASSERT_EQ(m_cx.GravaCX(static_cast<int32_t>(lido.lPosFisica), lido, m_sessao, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(m_cx.LeCXNrCupom(201, 1, d1, &lido), S_OK);
    EXPECT_EQ(lido.iDataMovimento, d1);
    EXPECT_EQ(lido.lPonteiroCliente, 4242u);
    int32_t chave = 0;
    ASSERT_EQ(m_cx.CancelarCX(d1, 1, 201, m_sessao, &chave), S_OK);
    ASSERT_EQ(m_cx.LeCX(1, d1, &lido), S_OK);
    // Cancelling marks the coupon and keeps it in place, so reading by position still finds it.
    EXPECT_EQ(lido.cStatus, 1);
    EXPECT_EQ(lido.lNumeroCupom, 201u);
    EXPECT_EQ(ArquivosDoDia(kDia), diaD);
    ASSERT_EQ(m_cx.LeCX(1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 200u);
    EXPECT_EQ(lido.cStatus, 0);
}

// The generating document's key through the master-data server.
TEST_F(CaixaLeitura, CupomDaChaveQuemGerou) {
    GravaDiaDoFiltro();
    uint16_t dia = 0;
    int32_t posicao = 0;
    int32_t chaveGuardada = 0;
    // Stands in for the master-data server and records what it was asked. It captures by
    // reference, so changing chaveGuardada below changes the next answer.
    m_cx.Base().DefineConsultaChaveIntegracao([&](uint16_t d, int32_t p, _REG_JQ_CHAVES_INTEGRACAOPS* r) {
        dia = d;
        posicao = p;
        const int32_t cupom = 101;
        const uint16_t ecf = 2;
        // Fills the raw record at the places of the coupon number, the key, the movement day and
        // the ECF, which the reader then takes from its named fields.
        std::memcpy(r->cDados + 0, &cupom, 4);
        std::memcpy(r->cDados + 8, &chaveGuardada, 4);
        std::memcpy(r->cDados + 12, &kDia, 2);
        std::memcpy(r->cDados + 14, &ecf, 2);
        return S_OK;
    });
    // Sequence 25 in the month of the fixture day.
    const int32_t chave = static_cast<int32_t>(MontaChaveMA(DMAParaMA(kDia), 25));
    tagREG_JQ_CX_CCPS lido;
    chaveGuardada = 24;   // the master record holds another key
    ASSERT_EQ(m_cx.LeCXCHVQuemGerou(chave, &lido), S_OK);
    // The question names the first of the month although the fixture day is the 5th, since the key
    // holds only month and sequence.
    EXPECT_EQ(dia, MontaDMA(1, 3, 2014));
    EXPECT_EQ(posicao, 25);
    EXPECT_EQ(lido.lPosFisica, 0u);
    EXPECT_EQ(lido.lNumeroCupom, 0u);
    chaveGuardada = 25;
    // Now the stored key agrees, and COO 101 on ECF 2 leads to position 2.
    ASSERT_EQ(m_cx.LeCXCHVQuemGerou(chave, &lido), S_OK);
    EXPECT_EQ(lido.lPosFisica, 2u);
    EXPECT_EQ(lido.lNumeroCupom, 101u);
    m_cx.Base().DefineConsultaChaveIntegracao([](uint16_t, int32_t, _REG_JQ_CHAVES_INTEGRACAOPS*) {
        return static_cast<HRESULT>(0x80040859u);
    });
    // An error from the query reaches the caller unchanged and is not turned into an empty coupon.
    EXPECT_EQ(m_cx.LeCXCHVQuemGerou(chave, &lido), kHrNaoEncontrado);
}

// With branch reading on, the branch comes from the ECF register (u16 at 92).
TEST_F(CaixaLeitura, FilialDoRegistroDeECFs) {
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        // Different branches for the two ECFs, so a value taken from the wrong one would show.
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 7, 'A1')";
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 2, 9, 'A2')";
    }
    GravaDiaDoFiltro();
    Grava(Cupom(500, 3, kDia));   // an ECF the register does not know
    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(m_cx.LeCX(1, kDia, &lido), S_OK);
    // Branch reading is off at first, so the register is not asked and the branch stays 0.
    EXPECT_EQ(lido.iPonteiroFilial, 0);
    ASSERT_EQ(m_cx.SetLerFilial(1), S_OK);
    ASSERT_EQ(m_cx.LeCX(1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.iPonteiroFilial, 7);
    tagREG_PTRS_JQ_CXCCPS lista;
    lista.iQtd = 2;
    // Coupon 2 is from ECF 2 and coupon 1 from ECF 1, so the branches must come back as 9 and then
    // 7.
    lista.pPonteiros = {2, 1};
    tagREG_TAB_JQ_CX_CCPS tab;
    ASSERT_EQ(m_cx.BuscaRegistros(kDia, lista, &tab), S_OK);
    EXPECT_EQ(tab.RegCXCCPs.at(0).iPonteiroFilial, 9);
    EXPECT_EQ(tab.RegCXCCPs.at(1).iPonteiroFilial, 7);
    // Position 7 was sold on ECF 3, which has no row in the register: the read fails as a whole.
    EXPECT_EQ(m_cx.LeCX(7, kDia, &lido), kHrNaoEncontrado);
    // Neither the number reader nor the period search reads the branch.
    ASSERT_EQ(m_cx.LeCXNrCupom(100, 1, kDia, &lido), S_OK);
    EXPECT_EQ(lido.iPonteiroFilial, 0);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro(0);
    f.iDataInicial = f.iDataFinal = kDia;
    ASSERT_EQ(m_cx.BuscaCuponsPeriodo(f, &tab), S_OK);
    ASSERT_GT(tab.iQtd, 0);
    EXPECT_EQ(tab.RegCXCCPs[0].iPonteiroFilial, 0);
}

// A position list holds at most 32 767 positions of at most 65 535: a day
// beyond that is refused, never listed cut or wrapped.
TEST_F(CaixaLeitura, ListaDePosicoesNoLimite) {
    const std::string caminho = m_pasta + NomeArquivoDiaCaixa(kDia, "CC");
    // Each header carries its COO (a header of only zero bytes is a torn record).
    auto escreve = [&](int cabecalhos, int ecfNaUltima) {
        // One slot more than the headers, because slot 0 comes before the first coupon. What is
        // not filled below stays 0, status included, so each header counts as not cancelled.
        std::string cc(static_cast<size_t>(208) * static_cast<size_t>(cabecalhos + 1), '\0');
        for (uint32_t k = 1; k <= static_cast<uint32_t>(cabecalhos); ++k)
            std::memcpy(cc.data() + 208 * static_cast<size_t>(k) + 48, &k, 4);
        // Marks only the last header with an ECF, so a filter on that ECF picks a single coupon at
        // a high position.
        if (ecfNaUltima) {
            const uint16_t ecf = static_cast<uint16_t>(ecfNaUltima);
            std::memcpy(cc.data() + 208 * static_cast<size_t>(cabecalhos) + 102, &ecf, 2);
        }
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << cc;
    };
    tagREG_PTRS_JQ_CXCCPS p;
    escreve(32767, 0);
    ASSERT_EQ(m_cx.BuscaPonteiros(Filtro(), &p), S_OK);
    EXPECT_EQ(p.iQtd, 32767);
    // The largest count a signed 16-bit field can hold, reached with no coupon left out.
    EXPECT_EQ(p.pPonteiros.back(), 32767);
    // One coupon more and the call fails, and the list from the previous call must be gone as
    // well.
    escreve(32768, 0);
    EXPECT_EQ(m_cx.BuscaPonteiros(Filtro(), &p), kHrArgumento);
    EXPECT_EQ(p.iQtd, 0);
    EXPECT_TRUE(p.pPonteiros.empty());
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro();
    f.iPonteiroECF = 5;
    escreve(65535, 5);
    ASSERT_EQ(m_cx.BuscaPonteiros(f, &p), S_OK);
    // The day has more coupons than a list can name, but only one matches, and 65535 is the last
    // position that fits in 16 bits.
    EXPECT_EQ(p.pPonteiros, std::vector<uint16_t>{65535});
    // The match now lies at 65536, which cut to 16 bits would read as position 0.
    escreve(65536, 5);
    EXPECT_EQ(m_cx.BuscaPonteiros(f, &p), kHrArgumento);
    EXPECT_EQ(p.iQtd, 0);
}

// The reports' period walk: each day in order with its own coupons (a day
// without any handed empty), while the next day is read on another thread.
// The first failure ends it: of a day's lines, of an exception thrown there,
// or of a day that cannot be read, after the days before it.
TEST_F(CaixaLeitura, PeriodoDiaADiaAteAPrimeiraFalha) {
    for (uint32_t k = 0; k < 2; ++k) {
        tagREG_JQ_CX_CCPS c = Cupom(400 + k, 1, kDia);
        PoeItens(c, {Item(42)});
        Grava(c);
    }
    tagREG_JQ_CX_CCPS c = Cupom(410, 1, kDia + 2);
    PoeItens(c, {Item(42), Item(43)});
    Grava(c);
    c = Cupom(420, 1, kDia + 3);
    PoeItens(c, {Item(44)});
    Grava(c);
    tagREG_FITLRO_JQ_CX_CCPS f = Filtro(0);
    f.iDataInicial = kDia;
    // Four days, the second without any files, so the walk has to hand over an empty day in the
    // middle.
    f.iDataFinal = kDia + 3;
    using Dias = std::vector<std::pair<uint16_t, std::vector<uint32_t>>>;
    Dias vistos;
    // Runs on the thread that called PercorrePeriodo, so the list of days seen needs no lock.
    const auto anota = [&](uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& t) {
        std::vector<uint32_t> coos;
        for (const tagREG_JQ_CX_CCPS& k : t.RegCXCCPs) {
            EXPECT_EQ(k.iDataMovimento, dia);
            coos.push_back(k.lNumeroCupom);
        }
        EXPECT_EQ(static_cast<size_t>(t.iQtd), coos.size());
        vistos.emplace_back(dia, coos);
        return S_OK;
    };
    CCaixaBase& cx = m_cx.Base();
    ASSERT_EQ(cx.PercorrePeriodo(f, anota), S_OK);
    const auto diaMais = [](int k) { return static_cast<uint16_t>(kDia + k); };
    const Dias todos = {{kDia, {400, 401}}, {diaMais(1), {}}, {diaMais(2), {410}}, {diaMais(3), {420}}};
    EXPECT_EQ(vistos, todos);

    // The first day, the one without coupons and the last, so the walk is stopped while the reader
    // may still be at work and also when it has nothing left to read.
    for (const uint16_t falha : {kDia, static_cast<uint16_t>(kDia + 1), static_cast<uint16_t>(kDia + 3)}) {
        SCOPED_TRACE(falha);
        vistos.clear();
        EXPECT_EQ(cx.PercorrePeriodo(f, [&](uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& t) {
                      // Notes the day before failing, so the failing day itself is part of what
                      // was seen.
                      anota(dia, t);
                      return dia == falha ? E_ABORT : S_OK;
                  }),
                  E_ABORT);
        // A failure on the second day gives 1 + 1 = 2 entries: the days up to and including the
        // failing one, and none that were read ahead.
        EXPECT_EQ(vistos, Dias(todos.begin(), todos.begin() + (falha - kDia + 1)));
        vistos.clear();
        // The exception must reach the caller with its own type, after the reader thread has
        // ended.
        EXPECT_THROW(cx.PercorrePeriodo(f,
                                        [&](uint16_t dia, const tagREG_TAB_JQ_CX_CCPS& t) -> HRESULT {
                                            anota(dia, t);
                                            if (dia == falha) throw std::runtime_error("linhas");
                                            return S_OK;
                                        }),
                     std::runtime_error);
        EXPECT_EQ(vistos, Dias(todos.begin(), todos.begin() + (falha - kDia + 1)));
    }

    // The second item of coupon 410 cut off its day's file.
    const std::string ci = Dia(kDia + 2, "CI");
    // Slot 0 and the two items of coupon 410.
    ASSERT_EQ(ci.size(), 208u * 3);
    std::ofstream(m_pasta + NomeArquivoDiaCaixa(kDia + 2, "CI"), std::ios::binary | std::ios::trunc)
        << ci.substr(0, 208 * 2);
    vistos.clear();
    {
        // As served to a client of another computer: the reading thread's
        // log line names it too.
        const CZtComClienteDaThread servindo("caixa-02.loja");
        // The error arises on the reader thread, when it asks for the second item past the new end
        // of the file.
        EXPECT_EQ(cx.PercorrePeriodo(f, anota), kHrFimArquivo);
    }
    // Only the first two days: the day that could not be read is not handed to the callback.
    EXPECT_EQ(vistos, Dias(todos.begin(), todos.begin() + 2));
    EXPECT_NE(Arquivo("JQCXLog.dat").find("Bolvar: [caixa-02.loja] Erro ao ler itens de cupom: Data: " +
                                          std::to_string(kDia + 2)),
              std::string::npos);
    // The walk over, the object reads on this thread as before.
    tagREG_JQ_CX_CCPS lido;
    // Reads the day after the failed one, which shows that the broken walk left the object usable.
    ASSERT_EQ(m_cx.LeCX(1, kDia + 3, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 420u);
}

}  // namespace
