/*
 * Checks the saved sale against a real profile section: what the save functions write must come
 * back record for record, and values of a wrong length, written directly with WriteProfileBinary,
 * must be refused or cut to whole records. Each test runs under the registry key that the fixture
 * sets and then clears.
 */
#include "pos/front/CupomPerfil.h"

#include <gtest/gtest.h>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"

namespace {

class CupomPerfilTeste : public ZtRootTest {
protected:
    void SetUp() override { AfxSetRegistryKey("ZT Rezoruvi"); }
    void TearDown() override { AfxSetRegistryKey(nullptr); }
};

}  // namespace

TEST_F(CupomPerfilTeste, SaleRoundTrips) {
    REG_DPL_CX_CC cabecalho{};
    cabecalho.lNumeroCupom = 4711;
    cabecalho.iPonteiroECF = 3;
    std::vector<REG_DPL_CX_CI> itens(3);
    // Quantities 10000, 20000 and 30000 differ, so the check of the third item also proves the
    // order.
    for (size_t i = 0; i < itens.size(); ++i) itens[i].vQuantidade = static_cast<int64_t>(i + 1) * 10000;
    std::vector<REG_DPL_CX_CP> parcelas(2);
    parcelas[1].vValorParcela = 12345;
    std::vector<REG_DPL_CX_CP_CHQ> cheques(1);
    std::vector<_tagRegLinhaFitaDelhate> linhas;
    for (const char* t : {"a", "b", "c", "d"}) linhas.push_back(MontaRegistroLinhaFita(t));

    ASSERT_TRUE(GravaCupomCabecalho(cabecalho));
    ASSERT_TRUE(GravaCupomItens(itens));
    ASSERT_TRUE(GravaCupomParcelas(parcelas));
    ASSERT_TRUE(GravaCupomCheques(cheques));
    ASSERT_TRUE(GravaCupomFitaDetalhe(linhas));

    EXPECT_EQ(LeCupomCabecalho().lNumeroCupom, 4711);
    EXPECT_EQ(LeCupomCabecalho().iPonteiroECF, 3);
    const auto lidos = LeCupomItens();
    // Stops the test on a short list, before lidos[2] would read past its end.
    ASSERT_EQ(lidos.size(), 3u);
    EXPECT_EQ(lidos[2].vQuantidade, 30000);
    ASSERT_EQ(LeCupomParcelas().size(), 2u);
    EXPECT_EQ(LeCupomParcelas()[1].vValorParcela, 12345);
    EXPECT_EQ(LeCupomCheques().size(), 1u);
    const auto fita = LeCupomFitaDetalhe();
    ASSERT_EQ(fita.size(), 4u);
    EXPECT_STREQ(fita[3].cLinha, "d");

    // The printer layer's TEF values of the same section stay.
    ASSERT_TRUE(WriteProfileStringA(kSecaoCupomVenda, "QtdTEF", "1"));
    // An empty list must replace the three saved items without touching QtdTEF beside it.
    ASSERT_TRUE(GravaCupomItens({}));
    EXPECT_TRUE(LeCupomItens().empty());
    EXPECT_EQ(GetProfileStringA(kSecaoCupomVenda, "QtdTEF", ""), "1");
}

TEST_F(CupomPerfilTeste, HeaderOfAnyOtherLengthReadsAsZeros) {
    // One byte short of the 124-byte header and one byte over; the 0x11 fill would show up as
    // nonzero fields if anything were copied.
    for (UINT tamanho : {123u, 125u}) {
        std::vector<BYTE> dados(tamanho, 0x11);
        ASSERT_TRUE(WriteProfileBinary(kSecaoCupomVenda, "Cabecalho", dados.data(), tamanho));
        const REG_DPL_CX_CC lido = LeCupomCabecalho();
        EXPECT_EQ(lido.lNumeroCupom, 0) << tamanho;
        EXPECT_EQ(lido.vValorTotal, 0) << tamanho;
    }
}

TEST_F(CupomPerfilTeste, ListsHoldWholeRecordsOnly) {
    // 181 bytes: two item records of 88 and 5 left over, which must not become a third.
    std::vector<BYTE> dados(88 * 2 + 5, 0);
    ASSERT_TRUE(WriteProfileBinary(kSecaoCupomVenda, "ItensCupom", dados.data(), static_cast<UINT>(dados.size())));
    EXPECT_EQ(LeCupomItens().size(), 2u);
    EXPECT_TRUE(LeCupomCheques().empty());   // missing value
}
