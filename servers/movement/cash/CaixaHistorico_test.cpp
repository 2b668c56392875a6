// A customer's sales history and the invoice report's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "servers/movement/cash/testing/CaixaLeituraTeste.h"

namespace {

// Writes coupons through the base fixture, then alters their bytes on disk where a test needs a
// state that it sets directly in the file.
class HistoricoVendas : public CaixaLeituraBase {
protected:
    // Overwrites bytes of a record of a day file (position p at p * 208).
    void Remenda(uint16_t dia, const char* tipo, int posicao, size_t offset, const void* dados, size_t n) {
        // Opening for both reading and writing keeps the rest of the file; writing alone would
        // empty it. The file must already exist, so the coupon is saved first.
        std::fstream f(m_pasta + NomeArquivoDiaCaixa(dia, tipo), std::ios::in | std::ios::out | std::ios::binary);
        // Record 1 starts at byte 208, not at 0. Offset 64 of record 3 is 3 * 208 + 64 = 688.
        f.seekp(static_cast<std::streamoff>(posicao) * 208 + static_cast<std::streamoff>(offset));
        f.write(static_cast<const char*>(dados), static_cast<std::streamsize>(n));
    }
    static tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS Filtro(uint16_t inicio, uint16_t fim, int32_t cliente,
                                                         bool comerciais, bool ultimas) {
        tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS f{};
        f.iDataInicial = inicio;
        f.iDataFinal = fim;
        f.lPonteiroCliente = cliente;
        f.bLerInformacoesComerciais = comerciais ? 1 : 0;
        f.bLerUltimasCompras = ultimas ? 1 : 0;
        return f;
    }
    const uint16_t d1 = MontaDMA(1, 3, 2026);
};

// Checks that the limit of six touches the documents alone, while products and totals cover all
// ten coupons.
TEST_F(HistoricoVendas, DezCuponsDoClienteDaoSeisDocumentosDoDiaMaisNovo) {
    // Ten coupons of customer 7 over five days (two a day), one of customer 8.
    for (int k = 0; k < 10; ++k) {
        // k / 2 puts two coupons on each day: 100 and 101 on d1, up to 108 and 109 on d1 + 4.
        tagREG_JQ_CX_CCPS c = Cupom(100 + k, 1, static_cast<uint16_t>(d1 + k / 2));
        c.lPonteiroCliente = 7;
        c.vValorTotal = 10000 * (k + 1);
        c.vValorDescItens = 100;
        c.vValorDescEspeciais = 20;
        c.iPonteiroVendedor = 2;
        PoeItens(c, {Item(40 + k)});
        Grava(c);
    }
    // Lies on a day inside the range, so only the customer filter can keep it out.
    tagREG_JQ_CX_CCPS outro = Cupom(999, 1, d1);
    outro.lPonteiroCliente = 8;
    PoeItens(outro, {Item(1)});
    Grava(outro);

    tagREG_HV_HISTORICO_VENDAS_ECFPS h;
    // The end lies six days after the last coupon, so the walk begins with days that have no file.
    ASSERT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, d1 + 10, 7, true, true), &h), S_OK);
    ASSERT_EQ(h.iQuantidadeDocumentos, 6);
    ASSERT_EQ(h.pRegDocs.size(), 6u);
    // Newest day first, file order within a day.
    const int esperados[] = {108, 109, 106, 107, 104, 105};
    // Coupons 100 to 103 are missing here because the six places were filled by newer days.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(h.pRegDocs[k].lNrDocumento, esperados[k]) << k;
    EXPECT_STREQ(h.pRegDocs[0].cDocumento, "Cupom Fiscal");
    EXPECT_EQ(h.pRegDocs[0].iDataEmissao, d1 + 4);
    EXPECT_EQ(h.pRegDocs[0].iDataSaida, d1 + 4);
    // Coupon 108 has k = 8, hence 10000 * 9, and its discounts are 100 + 20.
    EXPECT_EQ(h.pRegDocs[0].vValorVenda, 90000);
    EXPECT_EQ(h.pRegDocs[0].vValorDescontos, 120);
    EXPECT_EQ(h.pRegDocs[0].iPonteiroVendedor, 2);
    EXPECT_EQ(h.pRegDocs[0].iPtrECF, 1);
    // Every coupon's item, a purchase each, the customer's total.
    EXPECT_EQ(h.iQtdCompras, 10);
    // 10000 * (1 + 2 + ... + 10) = 550000; coupon 999 adds nothing.
    EXPECT_EQ(h.vValorVendas, 550000);
    ASSERT_EQ(h.iQuantidadeProdutos, 10);
    // Products follow the same order as the documents, so the first is that of coupon 108: 40 + 8.
    EXPECT_EQ(h.pRegProds[0].regPosProduto.lPonteiroProduto, 48u);
    EXPECT_EQ(h.pRegProds[0].vQuantidadeProduto, 10000);
    EXPECT_EQ(h.pRegProds[0].vValorTotalProdutos, 25000);   // 2,50 at four decimals
}

// Shows the two ways an item's coupon field can differ from the header's position: 0 is accepted,
// another number stops the chain.
TEST_F(HistoricoVendas, ItensGravadosComPonteiroZeroSaoListados) {
    tagREG_JQ_CX_CCPS c = Cupom(100, 1, d1);
    c.lPonteiroCliente = 7;
    PoeItens(c, {Item(1), Item(2), Item(3)});
    const int32_t pos = Grava(c);
    tagREG_JQ_CX_CCPS lido;
    // Read back to learn where the items lie in the item file, which the patches below need.
    ASSERT_EQ(m_cx.LeCX(pos, d1, &lido), S_OK);
    // The client sent 0 in the items' coupon field.
    const uint32_t zero = 0;
    for (int k = 0; k < 3; ++k) Remenda(d1, "CI", static_cast<int>(lido.pRegItensCXps[k].lPosFisica), 64, &zero, 4);
    // A coupon after it whose items name another coupon ends its own chain.
    tagREG_JQ_CX_CCPS d = Cupom(101, 1, d1);
    d.lPonteiroCliente = 7;
    PoeItens(d, {Item(4), Item(5)});
    const int32_t pos2 = Grava(d);
    ASSERT_EQ(m_cx.LeCX(pos2, d1, &lido), S_OK);
    const uint32_t outro = 99;
    // Only the second item of this coupon is changed, so its first one is still listed.
    Remenda(d1, "CI", static_cast<int>(lido.pRegItensCXps[1].lPosFisica), 64, &outro, 4);

    tagREG_HV_HISTORICO_VENDAS_ECFPS h;
    ASSERT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, d1, 7, true, false), &h), S_OK);
    // Three items of the first coupon and one of the second.
    ASSERT_EQ(h.pRegProds.size(), 4u);
    EXPECT_EQ(h.pRegProds[2].regPosProduto.lPonteiroProduto, 3u);
    EXPECT_EQ(h.pRegProds[3].regPosProduto.lPonteiroProduto, 4u);
    // The shortened chain does not take away the purchase, since that is counted by header.
    EXPECT_EQ(h.iQtdCompras, 2);
    EXPECT_EQ(h.iQuantidadeDocumentos, 0);
    EXPECT_TRUE(h.pRegDocs.empty());
}

// Covers the edges of the filter: no flags, an open start, dates out of range and a reversed
// range.
TEST_F(HistoricoVendas, LimitesSemBandeirasEInicioZero) {
    tagREG_JQ_CX_CCPS c = Cupom(100, 1, d1);
    c.lPonteiroCliente = 7;
    PoeItens(c, {Item(1)});
    Grava(c);
    Grava(Cupom(101, 1, static_cast<uint16_t>(d1 - 400)));   // an older day, no customer

    tagREG_HV_HISTORICO_VENDAS_ECFPS h;
    // A leftover value, to prove that the call clears the output even when nothing is asked for.
    h.iQtdCompras = 5;
    ASSERT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, d1, 7, false, false), &h), S_OK);
    EXPECT_EQ(h.iQtdCompras, 0);
    EXPECT_EQ(h.vValorVendas, 0);
    EXPECT_TRUE(h.pRegProds.empty());
    EXPECT_TRUE(h.pRegDocs.empty());
    // A start of 0 reaches the oldest day file, and returns.
    ASSERT_EQ(m_cx.LeHistoricoVendas(Filtro(0, d1, 0, true, true), &h), S_OK);
    // Customer 0 filters nothing, so the coupon without a customer counts too.
    EXPECT_EQ(h.iQtdCompras, 2);
    ASSERT_EQ(h.pRegDocs.size(), 2u);
    // The older coupon comes second, as the newest day is read first.
    EXPECT_EQ(h.pRegDocs[1].lNrDocumento, 101);
    // Other bounds outside the days there can be.
    EXPECT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, 0, 0, true, true), &h), kHrArgumento);
    // 100 is below the lowest day accepted, and 65381 in the next call is above the highest.
    EXPECT_EQ(m_cx.LeHistoricoVendas(Filtro(100, d1, 0, true, true), &h), kHrArgumento);
    EXPECT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, 65381, 0, true, true), &h), kHrArgumento);
    // An end before the start reads no day.
    ASSERT_EQ(m_cx.LeHistoricoVendas(Filtro(d1, d1 - 1, 0, true, true), &h), S_OK);
    EXPECT_EQ(h.iQtdCompras, 0);
    EXPECT_EQ(m_cx.Base().LeHistoricoVendas(Filtro(d1, d1, 0, true, true), nullptr), kHrPonteiro);
}

// Only coupons that pass every filter yield a key, and the dates are checked before any file is
// read.
TEST_F(HistoricoVendas, ChavesDaNotaFiscalSemCanceladosNemComNota) {
    const uint16_t d2 = d1 + 1;
    struct Caso {
        uint32_t coo;
        uint16_t dia;
        uint8_t status;
        uint8_t comNota;
        uint16_t vendedor;
        uint32_t cliente;
    };
    // Each rejected row differs from the taken ones in one tested field, so every condition is
    // proved by itself.
    const Caso casos[] = {
        {100, d1, 0, 0, 2, 7},   // taken
        {101, d1, 1, 0, 2, 7},   // cancelled
        {102, d1, 0, 1, 2, 7},   // with a fiscal note
        {103, d2, 0, 0, 3, 7},   // another seller
        {104, d2, 0, 0, 2, 8},   // another customer
        {105, d2, 0, 0, 2, 7},   // taken
    };
    for (const Caso& k : casos) {
        tagREG_JQ_CX_CCPS c = Cupom(k.coo, 1, k.dia);
        c.iPonteiroVendedor = k.vendedor;
        c.lPonteiroCliente = k.cliente;
        c.lHoraEmissao = 101500 + k.coo;
        const int32_t pos = Grava(c);
        // Status and note flag are written straight into the saved header, one byte each, so the
        // search meets exactly the values of the table.
        Remenda(k.dia, "CC", pos, 112, &k.status, 1);
        Remenda(k.dia, "CC", pos, 114, &k.comNota, 1);
    }
    tagREG_REL_NOTA_FISCALPS r;
    r.iDataInicial = d1;
    r.iDataFinal = d2;
    r.iPonteiroVendedor = 2;
    r.lPonteiroClienteFornecedor = 7;
    tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS t;
    ASSERT_EQ(m_cx.BuscaPonteirosRelatorioNF(r, &t), S_OK);
    ASSERT_EQ(t.ulQuantidadeChaves, 2u);
    ASSERT_EQ(t.pRegChaves.size(), 2u);
    // Coupon 100 is the first record of its day, and its hour is 101500 + 100.
    EXPECT_EQ(t.pRegChaves[0].lPonteiroMovimento, 1);
    EXPECT_EQ(t.pRegChaves[0].iDMA, d1);
    EXPECT_EQ(t.pRegChaves[0].lHora, 101600);
    EXPECT_EQ(t.pRegChaves[0].iModulo, 12);
    // Coupon 105 is the third record of d2, after 103 and 104; positions start again in each day's
    // file.
    EXPECT_EQ(t.pRegChaves[1].lPonteiroMovimento, 3);
    EXPECT_EQ(t.pRegChaves[1].iDMA, d2);
    // An end of 0 is refused here, and so is the reversed range that follows.
    r.iDataFinal = 0;
    EXPECT_EQ(m_cx.BuscaPonteirosRelatorioNF(r, &t), kHrArgumento);
    r.iDataInicial = d2;
    r.iDataFinal = d1;
    EXPECT_EQ(m_cx.BuscaPonteirosRelatorioNF(r, &t), kHrArgumento);
    EXPECT_EQ(m_cx.Base().BuscaPonteirosRelatorioNF(r, nullptr), kHrPonteiro);
}

}  // namespace
