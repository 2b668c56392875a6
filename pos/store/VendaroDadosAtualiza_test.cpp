/*
 * Refreshes the till's local master files from a demo central base and checks what lands on disk,
 * both through the till's own readers and by loading the raw records. The refresh operations share
 * one central session, and a session the base does not know must fail before a file is created. A
 * second fixture works on a local installation alone: it checks which numbered files the removal
 * deletes, and starts a helper process placed beside an incomplete bridge library, or none, to see
 * how far the failure spreads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/wait.h>

#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "pos/store/testing/LojaDemoTeste.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "suite/verificador/VerificadorSenha.h"

namespace {

class VendaroDadosAtualizaTest : public LojaDemoTeste {
protected:
    // The 40 is the basis of the record counts expected below, such as 41 products and 81 rates:
    // change them together.
    bool Prepara() { return PreparaDemo(40, 6); }
};

TEST_P(VendaroDadosAtualizaTest, TodosOsGruposGravadosELidosPelosLeitoresDoCaixa) {
    ZT_PREPARA(Prepara());
    using Op = bool (CVendaroDados::*)(const std::string&, uint16_t, int32_t);
    // Each operation is called through a member pointer with the same company, branch and session.
    // EXPECT instead of ASSERT lets the remaining groups run when one fails.
    for (Op op : {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                  &CVendaroDados::AtualizaCadClientes, &CVendaroDados::AtualizaCadVendedores,
                  &CVendaroDados::AtualizaCadFormaPgto, &CVendaroDados::AtualizaCadCondPgto,
                  &CVendaroDados::AtualizaCadMensagens, &CVendaroDados::AtualizaCadProdutos,
                  &CVendaroDados::AtualizaCadTabPrePro, &CVendaroDados::AtualizaCadServicos,
                  &CVendaroDados::AtualizaCadTabPreSer, &CVendaroDados::AtualizaCadGradesPro,
                  &CVendaroDados::AtualizaCadAliqFil, &CVendaroDados::AtualizaCadUsuarios,
                  &CVendaroDados::AtualizaLogoEmpresa})
        EXPECT_TRUE((m_dados.*op)(kDemo, 1, m_sessao));

    REG_DPL_MESTRE_ECF mestre{};
    ASSERT_TRUE(m_dados.LeMestreECF(kDemo, &mestre));
    EXPECT_EQ(mestre.iFormaPgto, 1);
    REG_DPL_ECF ecf{};
    std::vector<REG_DPL_ECF_ALIQ> aliquotas;
    ASSERT_TRUE(m_dados.LeEmissor(kDemo, 1, &ecf, &aliquotas));
    EXPECT_EQ(aliquotas.size(), 5u);
    ASSERT_TRUE(m_dados.LeEmissorPorSerie(kDemo, "  besim000001 ", &ecf, &aliquotas));
    EXPECT_EQ(ecf.iFilial, 1);
    REG_DPL_MENSAGENS mensagem{};
    ASSERT_TRUE(m_dados.LeMensagem(kDemo, mestre.iMensagemCupom, &mensagem));
    EXPECT_EQ(std::string(mensagem.cTexto), "Obrigado pela preferência! Volte sempre.");

    // Each group's files in the order of its operation: told apart by layout
    // and contents.
    EXPECT_EQ(LeTodos<REG_DPL_CONDPGTO>(Caminho(17, kDemo)).size(), 6u);
    // A loaded list includes the zero record that opens the file, so 15 items give 16 and index 1
    // is the first real record.
    EXPECT_EQ(LeTodos<REG_DPL_CONDPGTO_ITENS>(Caminho(18, kDemo)).size(), 16u);   // 1 + 2 + 3 + 4 + 5 items
    const auto resumido = LeTodos<REG_DPL_FECHA_RESUMIDO_FPGTO>(Caminho(37, kDemo));
    ASSERT_EQ(resumido.size(), 2u);
    EXPECT_EQ(resumido[1].iPtrFPgtoDinheiro, 1);
    const auto cartoes = LeTodos<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>(Caminho(38, kDemo));
    ASSERT_EQ(cartoes.size(), 3u);
    EXPECT_EQ(cartoes[1].iPtrFPgtoCartao, 3);
    EXPECT_EQ(LeTodos<REG_DPL_FECHA_RESUMIDO_CNDPGTO>(Caminho(39, kDemo)).size(), 2u);
    const auto produtos = LeTodos<REG_DPL_PRODUTOS>(Caminho(20, kDemo));
    ASSERT_EQ(produtos.size(), 41u);
    // 80 rate records for the 40 products, plus the zero record, make 81.
    EXPECT_EQ(LeTodos<REG_DPL_PRODUTOS_ALIQUOTAS>(Caminho(23, kDemo)).size(), 81u);
    EXPECT_EQ(LeTodos<REG_DPL_PRODUTOS_IPI>(Caminho(24, kDemo)).size(), 5u);
    EXPECT_EQ(LeTodos<REG_DPL_PIS_COFINS>(Caminho(25, kDemo)).size(), 41u);
    EXPECT_EQ(LeTodos<REG_DPL_COMP_KIT_PRODUTOS>(Caminho(36, kDemo)).size(), 1u);   // no kit under 50 products
    const auto usuarios = LeTodos<REG_DPL_USUARIOS>(Caminho(40, kDemo));
    ASSERT_EQ(usuarios.size(), 2u);
    EXPECT_TRUE(ConfereSenhaUsuario(usuarios[1], "abc-123"));
    EXPECT_FALSE(ConfereSenhaUsuario(usuarios[1], "abc-124"));
    REG_DPL_TIPOS_SISTEMAS tipos{};
    EXPECT_FALSE(m_dados.LeTiposSistemas(kDemo, &tipos));   // file 41 is the company opening's
    // Looked for with and without a slash, so the check holds whether or not the base directory
    // ends in one.
    EXPECT_TRUE(std::filesystem::exists(m_app->GetDiretorioBase() + "/__ECFDPL-DEMO-LOGOTIPO.BMP") ||
                std::filesystem::exists(m_app->GetDiretorioBase() + "__ECFDPL-DEMO-LOGOTIPO.BMP"));
}

TEST_P(VendaroDadosAtualizaTest, SessaoQueOBancoNaoConheceFalhaSemTocarArquivos) {
    ZT_PREPARA(Prepara());
    EXPECT_FALSE(m_dados.AtualizaCadProdutos(kDemo, 1, m_sessao + 1));
    EXPECT_FALSE(std::filesystem::exists(Caminho(20, kDemo)));
}

INSTANTIATE_TEST_SUITE_P(Backends, VendaroDadosAtualizaTest,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

class RemoveCadastrosTest : public LojaLocalTeste {};

TEST_F(RemoveCadastrosTest, ApagaOsArquivos11A41EMaisNada) {
    // One byte is no valid record in these files, so the removal has to work by file name and not
    // by contents.
    for (uint16_t n = 0; n < kQuantidadeArquivosLocais; ++n) std::ofstream(Caminho(n)) << "x";
    CVendaroDados dados;
    EXPECT_TRUE(dados.RemoveArquivosCadastros(kEmpresa, 0, 0));
    for (uint16_t n = 0; n < kQuantidadeArquivosLocais; ++n)
        EXPECT_EQ(std::filesystem::exists(Caminho(n)), n < kPrimeiroArquivoCadastro) << n;
    EXPECT_TRUE(dados.RemoveArquivosCadastros(kEmpresa, 0, 0));   // nothing left: still true
}

// Runs the refresh helper placed beside a given bridge (or none) and collects
// each operation's result.
std::map<std::string, int> RodaAjudante(const std::string& pasta, const std::string& instalacao) {
    std::map<std::string, int> resultados;
    const std::string comando = ZtBinDir() + pasta + "/zt_atualiza_ajudante '" + instalacao + "'";
    FILE* saida = popen(comando.c_str(), "r");
    // An empty map makes the callers' size check fail, so a helper that could not start is not
    // taken for a pass.
    if (!saida) return resultados;
    // 63 characters and the terminator: the size goes with the %63s width in the scan below.
    char nome[64];
    int valor = 0;
    while (std::fscanf(saida, "%63s %d", nome, &valor) == 2) resultados[nome] = valor;
    // The wait status is 0 only for a normal exit with code 0, so a helper that printed its
    // results and then crashed still fails the test.
    EXPECT_EQ(pclose(saida), 0);
    return resultados;
}

TEST_F(RemoveCadastrosTest, BibliotecaSemUmaEntradaFalhaSoAqueleGrupo) {
    const auto resultados = RodaAjudante("rostal_incompleto", m_instalacao);
    // Asserted before the loop, which would pass without a single check on an empty map.
    ASSERT_EQ(resultados.size(), 15u);
    for (const auto& [nome, valor] : resultados) EXPECT_EQ(valor, nome == "AtualizaCadProdutos" ? 0 : 1) << nome;
}

TEST_F(RemoveCadastrosTest, SemBibliotecaTodosFalham) {
    const auto resultados = RodaAjudante("sem_rostal", m_instalacao);
    ASSERT_EQ(resultados.size(), 15u);
    for (const auto& [nome, valor] : resultados) EXPECT_EQ(valor, 0) << nome;
}

}  // namespace
