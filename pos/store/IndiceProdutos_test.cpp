#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/testing/FalhaDeGravacao.h"
#include "platform/testing/DescritoresAbertos.h"
#include "pos/store/IndiceProdutos.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace fs = std::filesystem;

namespace {

REG_DPL_PRODUTOS Produto(uint32_t ponteiro, const char* codigo, const char* descricao) {
    REG_DPL_PRODUTOS p{};
    p.lPonteiroProduto = ponteiro;
    std::strncpy(p.cCodigo, codigo, sizeof p.cCodigo - 1);
    std::strncpy(p.cDescricao, descricao, sizeof p.cDescricao - 1);
    return p;
}

struct Resposta {
    bool achou = false;
    int32_t registro = 0;
    std::string descricao;
    bool operator==(const Resposta&) const = default;
};

class IndiceProdutos : public LojaLocalTeste {
protected:
    void TearDown() override {
        ZtSetIndiceProdutosAtivo(true);
        LojaLocalTeste::TearDown();
    }
    // Writes file 20 as the refresh does: a new file renamed over the old one.
    void Substitui(const std::vector<REG_DPL_PRODUTOS>& produtos, const std::string& sufixo = ".novo") {
        const std::string novo = Caminho(ARQ_DPL_PRODUTOS) + sufixo;
        EscreveArquivo(novo, produtos);
        fs::rename(novo, Caminho(ARQ_DPL_PRODUTOS));
    }
    Resposta PorPonteiro(int32_t ponteiro) {
        REG_DPL_PRODUTOS p{};
        Resposta r;
        _REG_POSICAO_PRODUTOPS pos{static_cast<uint32_t>(ponteiro), 0, 0, 0};
        r.achou = m_dados.LeProdutoAliquotas(kEmpresa, pos, &r.registro, &p, nullptr);
        r.descricao = p.cDescricao;
        REG_DPL_PRODUTOS q{};
        EXPECT_EQ(m_dados.LeProduto(kEmpresa, ponteiro, &q), ponteiro >= 1 && r.achou);
        return r;
    }
    Resposta PorCodigo(const std::string& codigo) {
        REG_DPL_PRODUTOS p{};
        Resposta r;
        r.achou = m_dados.LocalizaProdutoPorTexto(kEmpresa, codigo, &r.registro, &p);
        r.descricao = p.cDescricao;
        return r;
    }
    CVendaroDados m_dados;
};

}  // namespace

TEST_F(IndiceProdutos, AsRespostasSaoAsDaVarredura) {
    Substitui({Produto(5, "ABC", "1"), Produto(7, " abc ", "2"), Produto(5, "X", "3"), Produto(9, "", "4"),
               Produto(11, "", "5"), Produto(12, "Abc", "6"), Produto(13, "A B", "7"), Produto(14, "ççç", "8"),
               Produto(0, "ZERO", "9"), Produto(15, "CODIGO-COM-22-LETRAS-X", "10")});
    const std::vector<int32_t> ponteiros = {5, 7, 9, 11, 12, 13, 14, 15, 0, 1, 99, -3};
    const std::vector<std::string> codigos = {"abc",  " ABC", "x", "", "  ", "a b", "A  B", "ÇÇÇ", "zero",
                                              "nada", "CODIGO-COM-22-LETRAS-X", "codigo-com-22-letras-x "};
    std::vector<Resposta> varredura;
    ZtSetIndiceProdutosAtivo(false);
    for (int32_t p : ponteiros) varredura.push_back(PorPonteiro(p));
    for (const auto& c : codigos) varredura.push_back(PorCodigo(c));
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_PRODUTOS) + ".IDX"));
    ZtSetIndiceProdutosAtivo(true);
    for (int volta = 0; volta < 2; ++volta) {   // built by the first call, read by the others
        size_t i = 0;
        for (int32_t p : ponteiros) EXPECT_EQ(PorPonteiro(p), varredura[i++]) << "pointer " << p;
        for (const auto& c : codigos) EXPECT_EQ(PorCodigo(c), varredura[i++]) << "code '" << c << "'";
    }
    EXPECT_TRUE(fs::exists(Caminho(ARQ_DPL_PRODUTOS) + ".IDX"));
    EXPECT_EQ(PorCodigo(" abc ").registro, 1);
    EXPECT_EQ(PorPonteiro(5).descricao, "1");
    EXPECT_EQ(PorCodigo("").registro, 4);
}

// Tables larger than the page a lookup reads at once (1,000 pointers and
// 1,000 codes): the steps that read one entry each, then the page searched in
// memory, give the scan's answers at both ends, in the middle and between
// keys, without the index and with it (built, then read from its file). The
// file holds pointer 2k+1 with code "P" and those five digits in reverse
// order: pointer 1 is the last record (1,000), 1999 the first, 1001 the
// 500th, 999 the 501st.
TEST_F(IndiceProdutos, TabelasMaioresQueUmaPaginaDaoAsRespostasDaVarredura) {
    std::vector<REG_DPL_PRODUTOS> produtos;
    for (uint32_t k = 1000; k-- > 0;) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "P%05u", 2 * k + 1);
        produtos.push_back(Produto(2 * k + 1, codigo, codigo));
    }
    Substitui(produtos);
    const struct {
        int32_t ponteiro;
        Resposta esperada;
    } porPonteiro[] = {
        {1, {true, 1000, "P00001"}}, {1999, {true, 1, "P01999"}}, {1001, {true, 500, "P01001"}},
        {999, {true, 501, "P00999"}}, {2, {}}, {1000, {}}, {2001, {}},
    };
    const struct {
        const char* codigo;
        Resposta esperada;
    } porCodigo[] = {
        {"P00001", {true, 1000, "P00001"}}, {"p01999", {true, 1, "P01999"}}, {" P01001 ", {true, 500, "P01001"}},
        {"P00999", {true, 501, "P00999"}},  {"P00002", {}},                  {"P02001", {}},
        {"A", {}},
    };
    for (bool ativo : {false, true, true}) {
        ZtSetIndiceProdutosAtivo(ativo);
        for (const auto& c : porPonteiro) EXPECT_EQ(PorPonteiro(c.ponteiro), c.esperada) << c.ponteiro << " " << ativo;
        for (const auto& c : porCodigo) EXPECT_EQ(PorCodigo(c.codigo), c.esperada) << c.codigo << " " << ativo;
    }
    EXPECT_TRUE(fs::exists(Caminho(ARQ_DPL_PRODUTOS) + ".IDX"));
}

TEST_F(IndiceProdutos, DepoisDeUmaAtualizacaoRespondeOArquivoNovo) {
    Substitui({Produto(1, "A", "velho"), Produto(2, "B", "velho")});
    EXPECT_EQ(PorPonteiro(2).descricao, "velho");
    EXPECT_EQ(PorCodigo("b").descricao, "velho");
    Substitui({Produto(2, "B", "novo"), Produto(1, "A", "novo")});
    EXPECT_EQ(PorPonteiro(2), (Resposta{true, 1, "novo"}));
    EXPECT_EQ(PorCodigo("a"), (Resposta{true, 2, "novo"}));
    // Removing the product files takes the index along.
    m_dados.RemoveArquivosCadastros(kEmpresa, 0, 0);
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_PRODUTOS) + ".IDX"));
    EXPECT_FALSE(PorPonteiro(2).achou);
}

TEST_F(IndiceProdutos, IndiceEstragadoDaAsRespostasDaVarredura) {
    Substitui({Produto(1, "A", "um"), Produto(2, "B", "dois"), Produto(1, "C", "tres")});
    ASSERT_TRUE(PorPonteiro(1).achou);   // builds the index
    const std::string idx = Caminho(ARQ_DPL_PRODUTOS) + ".IDX";
    const auto original = LeBytes(idx);
    ASSERT_GT(original.size(), 64u);
    std::vector<std::vector<unsigned char>> estragos;
    estragos.push_back({});                                            // empty
    estragos.push_back(std::vector<unsigned char>(original.size(), 0xAB));   // garbage
    auto truncado = original;
    truncado.resize(original.size() - 5);
    estragos.push_back(truncado);
    auto entradaTrocada = original;   // the first pointer entry names record 3
    entradaTrocada[64 + 4] = 3;
    estragos.push_back(entradaTrocada);
    auto outraIdentidade = original;
    outraIdentidade[20] ^= 0xFF;
    estragos.push_back(outraIdentidade);
    for (const auto& bytes : estragos) {
        {
            std::ofstream f(idx, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(PorPonteiro(1), (Resposta{true, 1, "um"}));
        EXPECT_EQ(PorCodigo("c"), (Resposta{true, 3, "tres"}));
        EXPECT_EQ(PorPonteiro(2), (Resposta{true, 2, "dois"}));
    }
}

// An index that cannot be written (the disk refuses it) still answers from
// memory, and its half-written file is neither left nor kept open.
TEST_F(IndiceProdutos, IndiceQueNaoSeGravaNaoFicaAberto) {
    Substitui({Produto(1, "A", "um"), Produto(2, "B", "dois")});
    // The index's temporary lies beside it under "." + its name + "." + a draw.
    const fs::path indice = Caminho(ARQ_DPL_PRODUTOS) + ".IDX";
    const std::string temporario = (indice.parent_path() / ("." + indice.filename().string() + ".")).string();
    {
        CFalhaDeGravacao falha;
        ASSERT_TRUE(falha.Ativa());
        EXPECT_EQ(PorPonteiro(2), (Resposta{true, 2, "dois"}));   // builds the index
    }
    EXPECT_FALSE(fs::exists(Caminho(ARQ_DPL_PRODUTOS) + ".IDX"));
    EXPECT_EQ(DescritoresAbertos(temporario), 0u);
}

// Another process replaces file 20 over and over, alternating two versions;
// every lookup meanwhile answers what one of the two versions holds.
TEST_F(IndiceProdutos, SubstituicaoConcorrenteNuncaDaRegistroInventado) {
    constexpr int kProdutos = 200;
    std::vector<REG_DPL_PRODUTOS> a, b;
    for (int i = 1; i <= kProdutos; ++i) {
        char codigo[16];
        std::snprintf(codigo, sizeof codigo, "C%d", i);
        a.push_back(Produto(static_cast<uint32_t>(i), codigo, ("A" + std::to_string(i)).c_str()));
        // Version B holds the products in reverse order.
        b.insert(b.begin(), Produto(static_cast<uint32_t>(i), codigo, ("B" + std::to_string(i)).c_str()));
    }
    Substitui(a);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        for (int volta = 0; volta < 300; ++volta) Substitui(volta % 2 ? a : b, ".filho");
        _exit(0);
    }
    for (int volta = 0; volta < 300; ++volta) {
        const int i = 1 + (volta * 37) % kProdutos;
        const Resposta r = volta % 2 ? PorPonteiro(i) : PorCodigo("c" + std::to_string(i));
        const Resposta deA{true, i, "A" + std::to_string(i)};
        const Resposta deB{true, kProdutos + 1 - i, "B" + std::to_string(i)};
        EXPECT_TRUE(r == deA || r == deB) << r.registro << " " << r.descricao;
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
}
