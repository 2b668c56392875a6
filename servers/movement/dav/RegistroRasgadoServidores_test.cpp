// An item file that lost the last bytes of its last record (a copy cut short,
// a damaged disk), read and written through the cash and pre-sale server
// programs over the COM stand-in: the document whose item was cut answers an
// error instead of the item with zeros, and the next document's items go
// after the torn record, so the first never shows another's item as its own.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

constexpr HRESULT kIncompleto = static_cast<HRESULT>(0x80043E96u);   // 16022

void Encurta(const std::string& caminho, off_t bytes) {
    ASSERT_EQ(::truncate(caminho.c_str(), static_cast<off_t>(std::filesystem::file_size(caminho)) - bytes), 0);
}

tagREG_JQ_CX_CCPS Cupom(uint32_t numero, uint16_t dia) {
    tagREG_JQ_CX_CCPS c{};
    c.lNumeroCupom = numero;
    c.iPonteiroECF = 1;
    c.iDataEmissao = c.iDataMovimento = dia;
    c.pRegItensCXps.resize(2);
    for (int i = 0; i < 2; ++i) {
        c.pRegItensCXps[i].regPosProduto.lPonteiroProduto = numero * 10 + i;
        c.pRegItensCXps[i].vQuantidade = 10000;
    }
    c.iQtdItens = 2;
    return c;
}

tagREG_JQ_APLPS PreVenda(int64_t quantidade, uint16_t dia) {
    tagREG_JQ_APLPS a{};
    a.iPonteiroFilial = 1;
    a.iPonteiroECF = 1;
    a.iDataEmissao = dia;
    a.pRegItensAPLps.resize(2);
    for (auto& item : a.pRegItensAPLps) item.vQuantidade = quantidade;
    a.iQtdItens = 2;
    return a;
}

TEST_F(QuatroServidores, RegistroRasgadoEhErroENaoCedeOLugar) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());

    int32_t cupomA = 0, cupomB = 0;
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(1, dia), m_sessao, &cupomA), S_OK);
    ASSERT_NO_FATAL_FAILURE(Encurta(m_pasta + "140731CI.DAT", 100));
    tagREG_JQ_CX_CCPS lido;
    EXPECT_EQ(m_caixa->LeCX(cupomA, dia, &lido), kIncompleto);
    ASSERT_EQ(m_caixa->GravaCX(0, Cupom(2, dia), m_sessao, &cupomB), S_OK);
    ASSERT_EQ(m_caixa->LeCX(cupomB, dia, &lido), S_OK);
    ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
    EXPECT_EQ(lido.pRegItensCXps[0].regPosProduto.lPonteiroProduto, 20u);
    EXPECT_EQ(lido.pRegItensCXps[1].regPosProduto.lPonteiroProduto, 21u);
    EXPECT_EQ(m_caixa->LeCX(cupomA, dia, &lido), kIncompleto);

    const uint16_t mes = static_cast<uint16_t>(DMAParaMA(dia));
    int32_t preA = 0, preB = 0;
    ASSERT_EQ(m_apl->GravaAPL(0, PreVenda(10000, dia), m_sessao, &preA), S_OK);
    ASSERT_NO_FATAL_FAILURE(Encurta(m_pasta + "JQIA0714.DAT", 100));
    tagREG_JQ_APLPS pre;
    EXPECT_EQ(m_apl->LeAPL(preA, mes, &pre), kIncompleto);
    ASSERT_EQ(m_apl->GravaAPL(0, PreVenda(30000, dia), m_sessao, &preB), S_OK);
    ASSERT_EQ(m_apl->LeAPL(preB, mes, &pre), S_OK);
    ASSERT_EQ(pre.pRegItensAPLps.size(), 2u);
    EXPECT_EQ(pre.pRegItensAPLps[0].vQuantidade, 30000);
    EXPECT_EQ(pre.pRegItensAPLps[1].vQuantidade, 30000);
    EXPECT_EQ(m_apl->LeAPL(preA, mes, &pre), kIncompleto);
}

}  // namespace
