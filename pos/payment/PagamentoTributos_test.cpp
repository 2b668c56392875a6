// The approximate-taxes line of the closing: each item's PIS and COFINS rates
// from the PIS/COFINS files (products' and services'), figures worked by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TelaVendaFalsa.h"
#include "pos/store/IndicePISCOFINS.h"
#include "pos/store/testing/LojaLocalTeste.h"

namespace {

REG_DPL_PIS_COFINS Reg(uint32_t ponteiro, uint16_t filial, uint16_t de, uint16_t ate, uint16_t aliquota,
                       uint8_t tipo) {
    REG_DPL_PIS_COFINS r{};
    r.lPonteiro = ponteiro, r.iFilial = filial, r.iDataInicio = de, r.iDataFim = ate, r.iAliquota = aliquota;
    r.cTipoContribuicao = tipo;
    return r;
}

REG_DPL_CX_CI Item(uint32_t ponteiro, uint8_t tipo, int64_t valor, uint8_t cancelado = 0) {
    REG_DPL_CX_CI i{};
    i.lPonteiroProduto = ponteiro;
    i.cTipo = tipo;
    i.vValorFinalVenda = valor;
    i.cCancelado = cancelado;
    return i;
}

const uint16_t kDia = MontaDMA(14, 12, 2026);

struct CasoTributos {
    const char* nome;
    std::vector<REG_DPL_PIS_COFINS> produtos, servicos;   // files 25 and 30 (none when empty)
    std::vector<int32_t> rasgados;                        // records of file 25 listed as torn
    std::vector<REG_DPL_CX_CI> itens;
    const char* linha;
};

class TributosAproximados : public LojaLocalTeste, public ::testing::WithParamInterface<CasoTributos> {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        m_controle.iFilial = 2;
        m_tela.GetVenda().cupom.iDataEmissao = kDia;
    }
    void TearDown() override {
        ZtSetIdadeMinimaIndicePISCOFINS(2'000'000'000);
        LojaLocalTeste::TearDown();
    }
    void Escreve(const CasoTributos& c) {
        if (!c.produtos.empty()) EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS), c.produtos);
        if (!c.servicos.empty()) EscreveArquivo(Caminho(ARQ_DPL_SERVICOS_PIS_COFINS), c.servicos);
        if (!c.rasgados.empty()) {
            FILE* f = std::fopen((Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS) + "-RASGADOS").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.rasgados.data(), sizeof(int32_t), c.rasgados.size(), f);
            std::fclose(f);
        }
    }
    std::string Linha(const std::vector<REG_DPL_CX_CI>& itens) {
        m_tela.GetVenda().itens = itens;
        CVendaroPagamento pagamento(m_tela, m_controle);
        return pagamento.ImprimeTributosAproximados();
    }

    REG_DPL_CONTROLE m_controle{};
    CTelaVendaFalsa m_tela;
};

// Product 5 (R$ 100,00): branch 2's PIS 2,00 % replaces the general 1,65 %,
// COFINS 7,60 %; product 7 (R$ 50,00): the PIS of 1,00 % ended the day
// before, 3,00 % holds; product 9 (R$ 20,00) has no record; service 5
// (R$ 10,00): PIS 5 %, COFINS 10 %; a cancelled item of product 5 counts for nothing.
//   PIS    = 100,00 x 2 % + 50,00 x 3 % + 10,00 x 5 % = 2,00 + 1,50 + 0,50 = 4,00
//   COFINS = 100,00 x 7,6 % + 10,00 x 10 %            = 7,60 + 1,00        = 8,60
const std::vector<REG_DPL_PIS_COFINS> kProdutos = {
    Reg(7, 0, 0, static_cast<uint16_t>(kDia - 1), 100, 0),
    Reg(5, 0, 0, 0, 165, 0),
    Reg(8, 0, 0, 0, 999, 0),
    Reg(5, 2, 0, 0, 200, 0),
    Reg(7, 0, kDia, kDia, 300, 0),
    Reg(5, 0, 0, 0, 760, 1),
    Reg(5, 3, 0, 0, 900, 1),   // another branch's
};
const std::vector<REG_DPL_CX_CI> kItens = {Item(5, 0, 1000000), Item(7, 0, 500000), Item(9, 0, 200000),
                                           Item(5, 1, 100000), Item(5, 0, 10000000, 1)};

const CasoTributos kCasos[] = {
    {"TodosOsRegistros", kProdutos, {Reg(5, 0, 0, 0, 500, 0), Reg(5, 0, 0, 0, 1000, 1)}, {}, kItens,
     "Total aprox. de impostos: R$ 12,60\n"},
    // No file of services: the service counts nothing.
    //   PIS 2,00 + 1,50 = 3,50; COFINS 7,60; total 11,10
    {"SemArquivoDeServicos", kProdutos, {}, {}, kItens, "Total aprox. de impostos: R$ 11,10\n"},
    // Record 4 torn: the records before it count, none after it.
    //   product 5: PIS 1,65 % (record 2) = 1,65; product 7: none; service: 0,50 + 1,00
    {"ArquivoDanificado", kProdutos, {Reg(5, 0, 0, 0, 500, 0), Reg(5, 0, 0, 0, 1000, 1)}, {4}, kItens,
     "Total aprox. de impostos: R$ 3,15\n"},
    // Only keys nobody sold.
    {"ChaveAusente", {Reg(8, 0, 0, 0, 999, 0)}, {}, {}, {Item(9, 0, 200000)},
     "Total aprox. de impostos: R$ 0,00\n"},
};

}  // namespace

TEST_P(TributosAproximados, LinhaComAsAliquotasDosArquivos) {
    const CasoTributos& c = GetParam();
    Escreve(c);
    EXPECT_EQ(Linha(c.itens), c.linha);
    // The second coupon of the day, with the index the first one kept.
    ZtSetIdadeMinimaIndicePISCOFINS(0);
    EXPECT_EQ(Linha(c.itens), c.linha);
    EXPECT_EQ(Linha(c.itens), c.linha);
}

INSTANTIATE_TEST_SUITE_P(Casos, TributosAproximados, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// A file replaced after its index was kept: the next coupon reads the new one.
TEST_F(TributosAproximados, ArquivoTrocadoDepoisDoIndice) {
    ZtSetIdadeMinimaIndicePISCOFINS(0);
    Escreve(kCasos[0]);
    EXPECT_EQ(Linha(kItens), "Total aprox. de impostos: R$ 12,60\n");
    // The same size, the records moved: product 5's general PIS (1,65 %) where
    // its branch record was, product 7's records first (with COFINS 1 %);
    // product 5 without COFINS.
    //   PIS 1,65 + 1,50 + 0,50 = 3,65; COFINS 0,50 + 1,00 = 1,50; total 5,15
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS),
                   std::vector<REG_DPL_PIS_COFINS>{
                       Reg(7, 0, kDia, kDia, 300, 0), Reg(7, 0, 0, 0, 100, 1), Reg(8, 0, 0, 0, 999, 0),
                       Reg(5, 0, 0, 0, 165, 0), Reg(8, 0, 0, 0, 1, 1), Reg(9, 4, 0, 0, 1, 1), Reg(9, 4, 0, 0, 1, 0)});
    EXPECT_EQ(Linha(kItens), "Total aprox. de impostos: R$ 5,15\n");
    // Grown by one record: product 9 gets PIS 10 % (20,00 x 10 % = 2,00).
    auto maior = kProdutos;
    maior.push_back(Reg(9, 0, 0, 0, 1000, 0));
    EscreveArquivo(Caminho(ARQ_DPL_PRODUTOS_PIS_COFINS), maior);
    EXPECT_EQ(Linha(kItens), "Total aprox. de impostos: R$ 14,60\n");
}
