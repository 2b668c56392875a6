#include "platform/com/ComWire.h"

#include <gtest/gtest.h>

#include "servers/shell/testing/TesteCom.h"

namespace {

tagREG_TESTE Exemplo() {
    tagREG_TESTE r{};
    r.lCodigo = 42;
    r.bsNome = "Pão de queijo";
    r.partes = {{"primeira", {{1, 10, "um"}, {2, 20, "dois"}}}, {"", {}}, {"terceira", {{3, -30, "três"}}}};
    r.iQtdPartes = 3;
    r.vTotal.int64 = 123456789;
    return r;
}

void EsperaIgual(const tagREG_TESTE& a, const tagREG_TESTE& b) {
    EXPECT_EQ(a.lCodigo, b.lCodigo);
    EXPECT_EQ(a.bsNome, b.bsNome);
    EXPECT_EQ(a.iQtdPartes, b.iQtdPartes);
    EXPECT_EQ(a.vTotal.int64, b.vTotal.int64);
    ASSERT_EQ(a.partes.size(), b.partes.size());
    for (size_t i = 0; i < a.partes.size(); ++i) {
        EXPECT_EQ(a.partes[i].bsNome, b.partes[i].bsNome);
        ASSERT_EQ(a.partes[i].itens.size(), b.partes[i].itens.size());
        for (size_t j = 0; j < a.partes[i].itens.size(); ++j) {
            EXPECT_EQ(a.partes[i].itens[j].lCodigo, b.partes[i].itens[j].lCodigo);
            EXPECT_EQ(a.partes[i].itens[j].vValor, b.partes[i].itens[j].vValor);
            EXPECT_STREQ(a.partes[i].itens[j].cDescricao, b.partes[i].itens[j].cDescricao);
        }
    }
}

}  // namespace

TEST(ComWire, RegistroComTextosEListasAninhadasVoltaIgual) {
    CZtComEscrita w;
    ZtComEscreve(w, Exemplo());
    tagREG_TESTE lido{};
    CZtComLeitura r(w.Dados());
    ASSERT_TRUE(ZtComLe(r, lido));
    EXPECT_TRUE(r.Fim());
    EsperaIgual(lido, Exemplo());
}

TEST(ComWire, RegistroSimplesViajaComoSeusBytes) {
    tagREG_BLOCO_TESTE b{};
    b.lNumero = 7;
    std::memset(b.cDados, 'x', sizeof b.cDados);
    CZtComEscrita w;
    ZtComEscreve(w, b);
    EXPECT_EQ(w.Dados().size(), sizeof b);
    tagREG_BLOCO_TESTE lido{};
    CZtComLeitura r(w.Dados());
    ASSERT_TRUE(ZtComLe(r, lido));
    EXPECT_EQ(std::memcmp(&lido, &b, sizeof b), 0);
}

TEST(ComWire, MensagemCortadaEmQualquerPontoFalha) {
    CZtComEscrita w;
    ZtComEscreve(w, Exemplo());
    const auto& dados = w.Dados();
    for (size_t n = 0; n < dados.size(); ++n) {
        SCOPED_TRACE(n);
        CZtComLeitura r(dados.data(), n);
        tagREG_TESTE lido{};
        EXPECT_FALSE(ZtComLe(r, lido));
    }
}

TEST(ComWire, ContagemMaiorQueOQueRestaFalhaSemAlocar) {
    CZtComEscrita w;
    w.Pod<uint32_t>(0xFFFFFFF0u);  // a list that claims four billion elements
    std::vector<tagREG_PARTE_TESTE> lista;
    CZtComLeitura r(w.Dados());
    EXPECT_FALSE(ZtComLe(r, lista));
    EXPECT_TRUE(lista.empty());
    std::string texto;
    CZtComLeitura r2(w.Dados());
    EXPECT_FALSE(ZtComLe(r2, texto));
}

TEST(ComWire, BoolLidoDeQualquerByteEhValido) {
    uint8_t byte = 7;
    CZtComLeitura r(&byte, 1);
    bool b = false;
    ASSERT_TRUE(ZtComLe(r, b));
    EXPECT_TRUE(b);
}

// A count is believed only as far as that many elements could fit, each in
// its smallest form, in the bytes that follow: a list of records holding a
// text and a list (at least 4 + 4 bytes each) claiming one element per byte
// fails before anything is allocated for it.
TEST(ComWire, ContagemAcimaDoMinimoDeCadaElementoFalhaSemAlocar) {
    struct Caso {
        uint32_t quantos;
        size_t bytes;  // what follows the count
        bool cabe;
    };
    // Eight bytes per element at the least: a text's length and a list's count.
    const Caso casos[] = {{1000, 1000, false}, {125, 1000, true}, {126, 1000, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantos);
        CZtComEscrita w;
        w.Pod<uint32_t>(c.quantos);
        const std::vector<uint8_t> zeros(c.bytes, 0);
        w.Bytes(zeros.data(), zeros.size());
        std::vector<tagREG_PARTE_TESTE> lista;
        CZtComLeitura r(w.Dados());
        EXPECT_EQ(ZtComLe(r, lista), c.cabe);
        EXPECT_EQ(lista.size(), c.cabe ? c.quantos : 0u);
    }
}
