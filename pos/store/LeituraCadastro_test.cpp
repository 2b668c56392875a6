/*
 * Runs the master-data readers against a small sellers file on disk. The fixture rewrites the same
 * three records before each test, so a test may empty the file without disturbing the next. The
 * searches check which record wins and what a miss leaves behind; the child reads check what stays
 * in the list when records run out.
 */
#include "pos/store/LeituraCadastro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pos/store/testing/LojaLocalTeste.h"

namespace {

REG_DPL_VENDEDORES Vendedor(uint16_t ponteiro, const char* codigo, const char* nome) {
    REG_DPL_VENDEDORES v{};
    v.iPonteiroVendedor = ponteiro;
    std::strcpy(v.cCodigo, codigo);
    std::strcpy(v.cNome, nome);
    return v;
}

class LeituraCadastro : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // Records 1 and 3 share pointer 4 and, once trimmed and compared without case, the code
        // "ana". A scan that did not stop at the first match would give Ana Lima.
        EscreveArquivo(Caminho(ARQ_DPL_VENDEDORES),
                       std::vector<REG_DPL_VENDEDORES>{Vendedor(4, " ana ", "Ana Souza"), Vendedor(9, "BETO", "Beto"),
                                                       Vendedor(4, "ANA", "Ana Lima")});
    }
};

}  // namespace

TEST_F(LeituraCadastro, ChaveNumericaDevolveOPrimeiroComSeuNumeroDeRegistro) {
    REG_DPL_VENDEDORES v{};
    int32_t registro = 0;
    ASSERT_TRUE(ZtProcuraCadastro<REG_DPL_VENDEDORES>(
        ARQ_DPL_VENDEDORES, kEmpresa, [](const REG_DPL_VENDEDORES& r) { return r.iPonteiroVendedor == 4; }, &v,
        &registro));
    EXPECT_STREQ(v.cNome, "Ana Souza");
    EXPECT_EQ(registro, 1);
    // No seller has pointer 5, so the scan passes all three records before it fails.
    EXPECT_FALSE(ZtProcuraCadastro<REG_DPL_VENDEDORES>(
        ARQ_DPL_VENDEDORES, kEmpresa, [](const REG_DPL_VENDEDORES& r) { return r.iPonteiroVendedor == 5; }, &v));
}

TEST_F(LeituraCadastro, ChaveDeTextoAparadaESemCaixa) {
    struct Caso {
        const char* argumento;
        int32_t registro;
    };
    // A record of 0 means no match is expected. "BET" is only the start of "BETO" and must not
    // find record 2, since keys match whole.
    const Caso casos[] = {{"Ana", 1}, {"  aNa\t", 1}, {"beto", 2}, {"BET", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumento);
        const std::string chave = ZtAparaTexto(c.argumento);
        REG_DPL_VENDEDORES v{};
        int32_t registro = 0;
        const bool achou = ZtProcuraCadastro<REG_DPL_VENDEDORES>(
            ARQ_DPL_VENDEDORES, kEmpresa,
            [&](const REG_DPL_VENDEDORES& r) { return ZtChaveTextoIgual(r.cCodigo, sizeof r.cCodigo, chave); }, &v,
            &registro);
        EXPECT_EQ(achou, c.registro != 0);
        // On a miss the number stays at its initial 0, because the search writes it only when a
        // record matches.
        EXPECT_EQ(registro, c.registro);
    }
}

TEST_F(LeituraCadastro, ArquivoSemRegistrosOuAusenteNaoAchaNada) {
    REG_DPL_VENDEDORES v{};
    // Accepts whatever record it is shown, so a false result can only come from having no record
    // to show.
    const auto qualquer = [](const REG_DPL_VENDEDORES&) { return true; };
    EXPECT_FALSE(ZtProcuraCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, "OUTRA", qualquer, &v));
    // A length of 0 is a whole number of records: the file opens as undamaged and the scan makes
    // no round.
    EscreveArquivo(Caminho(ARQ_DPL_VENDEDORES), std::vector<REG_DPL_VENDEDORES>{});
    EXPECT_FALSE(ZtProcuraCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, kEmpresa, qualquer, &v));
}

TEST_F(LeituraCadastro, FilhosSeguidosMantemOsLidosAntesDaFalha) {
    std::vector<REG_DPL_VENDEDORES> lista;
    ASSERT_TRUE(ZtLeFilhosCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, kEmpresa, 2, 2, lista));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_STREQ(lista[1].cNome, "Ana Lima");
    // The reader appends, so the two sellers already read would spoil the count below.
    lista.clear();
    // Two records are asked for from record 3, the last one: it is read, record 4 does not exist,
    // and the call fails with one seller in the list.
    EXPECT_FALSE(ZtLeFilhosCadastro<REG_DPL_VENDEDORES>(ARQ_DPL_VENDEDORES, kEmpresa, 3, 2, lista));
    ASSERT_EQ(lista.size(), 1u);
}
