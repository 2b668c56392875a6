/*
 * Checks how an operator change and its payment forms are stored in two linked files and read
 * back. The tests write with GravaTrocaOperador, or put records directly in the files where the
 * writer could not produce them, and then read through LeTrocaOperador and
 * LeFormasPgtoTrocaOperador. They cover the link between the files, the marking and counting of
 * sent changes, and writes that break off partway. Record 0 of each file is the zero record, so
 * the first stored change or form is record 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/files/ZTArqEx.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace {

REG_DPL_TROCA_OPERADOR Troca(uint32_t coo) {
    REG_DPL_TROCA_OPERADOR t{};
    t.lCOO = coo;
    t.vGrandeTotal = 5550000;
    t.iData = 64000;
    t.iPonteiroECF = 3;
    t.iUsuario = 12;
    t.cTipo = 2;
    // Wrong on purpose: 99 must not reach the file, and the checks on the stored link and count
    // would show it.
    t.lPonteiroFormasPgto = 99;   // the writer sets first and count
    t.iQtdFormasPgto = 99;
    return t;
}

// Builds n forms numbered from primeiro, with values 10000, 20000 and so on. A different start
// tells the forms of one change from those of another.
std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> Formas(int n, uint16_t primeiro = 1) {
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[i].iPtrFPgto = static_cast<uint16_t>(primeiro + i);
        v[i].vVlrFPgto = 10000 * (i + 1);
    }
    return v;
}

class TrocaOperador : public LojaLocalTeste {
protected:
    CVendaroDados m_dados;
};

}  // namespace

TEST_F(TrocaOperador, TresFormasEmArquivosVaziosEDepoisNenhuma) {
    const auto tres = Formas(3);
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(100), &tres));
    const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> nenhuma;
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(101), &nenhuma));

    const auto trocas = LeTodos<REG_DPL_TROCA_OPERADOR>(Caminho(ARQ_DPL_TROCA_OPERADOR));
    const auto formas = LeTodos<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>(Caminho(ARQ_DPL_TROCA_OPERADOR_FPGTO));
    // Two changes and three forms plus the zero record of each file give 3 and 4. The first change
    // links to form 1 with count 3, the second has 0 and 0.
    ASSERT_EQ(trocas.size(), 3u);
    ASSERT_EQ(formas.size(), 4u);
    EXPECT_EQ(trocas[1].lPonteiroFormasPgto, 1);
    EXPECT_EQ(trocas[1].iQtdFormasPgto, 3);
    EXPECT_EQ(trocas[2].lPonteiroFormasPgto, 0);
    EXPECT_EQ(trocas[2].iQtdFormasPgto, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(formas[i].iPtrFPgto, i);
        // The stored forms do not know their change; LeTrocaOperador supplies the number when
        // reading.
        EXPECT_EQ(formas[i].lPtrTrocaOperador, 0);
    }

    REG_DPL_TROCA_OPERADOR lida{};
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> lidas;
    ASSERT_TRUE(m_dados.LeTrocaOperador(kEmpresa, 2, &lida, &lidas));
    EXPECT_EQ(lida.lCOO, 101u);
    EXPECT_TRUE(lidas.empty());
    ASSERT_TRUE(m_dados.LeFormasPgtoTrocaOperador(kEmpresa, lida, &lidas));
    EXPECT_TRUE(lidas.empty());
    EXPECT_FALSE(m_dados.GravaTrocaOperador(kEmpresa, Troca(102), nullptr));
}

// A change whose forms would start at the zero record names no form: false,
// the zero record is never read as one.
TEST_F(TrocaOperador, FormasAPartirDoRegistroZeroRespondemFalso) {
    REG_DPL_TROCA_OPERADOR troca = Troca(100);
    troca.lPonteiroFormasPgto = 0;
    troca.iQtdFormasPgto = 2;
    // Written directly, because GravaTrocaOperador would set the link and count itself.
    EscreveArquivo(Caminho(ARQ_DPL_TROCA_OPERADOR), std::vector<REG_DPL_TROCA_OPERADOR>{troca});
    EscreveArquivo(Caminho(ARQ_DPL_TROCA_OPERADOR_FPGTO), Formas(2));
    REG_DPL_TROCA_OPERADOR lida{};
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> lidas;
    EXPECT_FALSE(m_dados.LeTrocaOperador(kEmpresa, 1, &lida, &lidas));
    EXPECT_TRUE(lidas.empty());
    EXPECT_EQ(lida.lCOO, 0u);
}

TEST_F(TrocaOperador, LeituraPreencheORegistroDaTrocaNasFormas) {
    const auto tres = Formas(3);
    const auto duas = Formas(2, 7);
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(100), &tres));
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(101), &duas));

    REG_DPL_TROCA_OPERADOR lida{};
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> lidas;
    ASSERT_TRUE(m_dados.LeTrocaOperador(kEmpresa, 2, &lida, &lidas));
    // The first change took form records 1 to 3, so the second one's forms start at 4.
    EXPECT_EQ(lida.lPonteiroFormasPgto, 4);
    ASSERT_EQ(lidas.size(), 2u);
    EXPECT_EQ(lidas[0].iPtrFPgto, 7);
    EXPECT_EQ(lidas[1].iPtrFPgto, 8);
    EXPECT_EQ(lidas[0].lPtrTrocaOperador, 2);
    EXPECT_EQ(lidas[1].lPtrTrocaOperador, 2);

    // One open file for the forms of several changes: it stays open.
    CZTArqEx arquivo;
    REG_DPL_TROCA_OPERADOR primeira{};
    ASSERT_TRUE(m_dados.LeTrocaOperador(kEmpresa, 1, &primeira, &lidas));
    // The same list is passed again and is replaced, not extended. This reader does not know the
    // number of the change, so lPtrTrocaOperador goes back to the stored 0.
    ASSERT_TRUE(m_dados.LeFormasPgtoTrocaOperador(kEmpresa, primeira, &lidas, &arquivo));
    EXPECT_EQ(lidas.size(), 3u);
    EXPECT_EQ(lidas[0].lPtrTrocaOperador, 0);   // as stored
    EXPECT_TRUE(arquivo.EstaAberto());
    // The open file now serves another change, with link 4 and count 2, which also shows that a
    // read does not depend on where the previous one ended.
    ASSERT_TRUE(m_dados.LeFormasPgtoTrocaOperador(kEmpresa, lida, &lidas, &arquivo));
    EXPECT_EQ(lidas.size(), 2u);

    EXPECT_FALSE(m_dados.LeTrocaOperador(kEmpresa, 0, &lida, &lidas));
    // Only records 1 and 2 exist, and the company in the next line has no files at all.
    EXPECT_FALSE(m_dados.LeTrocaOperador(kEmpresa, 3, &lida, &lidas));
    EXPECT_FALSE(m_dados.LeTrocaOperador("OUTRA", 1, &lida, &lidas));
}

TEST_F(TrocaOperador, MarcaDeEnvioEContagem) {
    const auto uma = Formas(1);
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(100), &uma));
    ASSERT_TRUE(m_dados.GravaTrocaOperador(kEmpresa, Troca(101), &uma));
    // Record 0 is the zero record and cannot be marked as sent.
    EXPECT_FALSE(m_dados.MarcaTrocaOperadorEnviada(kEmpresa, 0));
    ASSERT_TRUE(m_dados.MarcaTrocaOperadorEnviada(kEmpresa, 2));
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    ASSERT_TRUE(m_dados.ContaMovimentos(kEmpresa, &contagem));
    // The zero record is not counted: of two changes, the marked one is sent and the other
    // pending.
    EXPECT_EQ(contagem.iTrocaOperador[kContagemTotal], 2);
    EXPECT_EQ(contagem.iTrocaOperador[kContagemPendente], 1);
    EXPECT_EQ(contagem.iTrocaOperador[kContagemEnviado], 1);
    EXPECT_EQ(contagem.iTrocaOperador[kContagemInvalido], 0);
}

TEST_F(TrocaOperador, FalhaAntesDoRegistroNaoDeixaTrocaVisivel) {
    const auto tres = Formas(3);
    // k runs up to 4, the number of records one call appends: three forms and the change.
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Each round uses a company of its own, so it starts without files and leftovers of one
        // failure do not affect the next.
        const std::string empresa = "T" + std::to_string(k);
        int n = 0;
        // The injector makes the k-th write it is asked about a partial one and lets the others
        // pass. It is replaced by an empty one right after the call, so the later writes of the
        // round run normally.
        ZtSetInjetorGravacaoLocal(
            [&] { return ++n == k ? ZtFalhaGravacaoLocal::parcial : ZtFalhaGravacaoLocal::nenhuma; });
        EXPECT_FALSE(m_dados.GravaTrocaOperador(empresa, Troca(100), &tres));
        ZtSetInjetorGravacaoLocal({});
        REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
        ASSERT_TRUE(m_dados.ContaMovimentos(empresa, &contagem));
        EXPECT_EQ(contagem.iTrocaOperador[kContagemTotal], 0);
        // The next change takes record 1, as if the failed one had not been tried. Its link must
        // lead to its own three forms even if the failed call left some in the file, which the
        // last form, number 3, confirms.
        ASSERT_TRUE(m_dados.GravaTrocaOperador(empresa, Troca(101), &tres));
        REG_DPL_TROCA_OPERADOR lida{};
        std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> lidas;
        ASSERT_TRUE(m_dados.LeTrocaOperador(empresa, 1, &lida, &lidas));
        EXPECT_EQ(lida.lCOO, 101u);
        ASSERT_EQ(lidas.size(), 3u);
        EXPECT_EQ(lidas[2].iPtrFPgto, 3);
    }
}
