/*
 * Checks the folder lookups against a small installation written into the registry before each
 * fixture test. The values are written with GravaStringRegistry and read back through the lookup
 * functions, so the registry wrapper is exercised as well. Two plain tests make their own root and
 * leave the sample installation out: one covers lookups with nothing recorded, the other the
 * version numbers and the .NET keys.
 */
#include "foundation/registry/Diretorios.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

const std::string kSuite = "SOFTWARE\\ZT Rezoruvi";

// An installation as the setup program leaves it in the registry.
class Diretorios : public ZtRootTest {
protected:
    // Some folders are stored with a final '/' and some without, to show that it is added only
    // where needed. "Filial" has no "HV" value, and "Cadastros", "NFe" and "Imagens" are not
    // written, so the tests can count on those lookups failing.
    void SetUp() override {
        Grava(kSuite + "\\" + PegaNomeModulo(kModuloCaixa), "Path", "/opt/zt/tovra-ecf");
        Grava(kSuite + "\\" + PegaNomeModulo(kModuloCentral), "Path", "/opt/zt/central/");
        Grava(kSuite + "\\" + PegaNomeModulo(kModuloCentral), "ZTIndice", "/opt/zt/ajuda/indice");
        Grava(kSuite, "Mensagens", "/opt/zt/mensagens");
        Grava(kSuite, "Relatorios", "/opt/zt/relatorios/");
        Grava(kSuite, "Ajuda", "/opt/zt/ajuda");
        Grava(kSuite, "LocalTovra", "/var/zt/local");
        Grava(kSuite + "\\Empresas\\Loja Centro", "JQ", "/dados/loja-centro/jq");
        Grava(kSuite + "\\Empresas\\Loja Centro", "HV", "/dados/loja-centro");
        Grava(kSuite + "\\Empresas\\Filial", "JQ", "/dados/filial/jq/");
    }

    // ASSERT_EQ needs a function returning void. A failure leaves only this helper, so SetUp goes
    // on with the next value.
    static void Grava(const std::string& chave, const char* nome, const char* valor) {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, chave, nome, valor), ERROR_SUCCESS);
    }
};

}  // namespace

TEST_F(Diretorios, PastaDeInstalacaoTerminaComBarra) {
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCaixa), "/opt/zt/tovra-ecf/");
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCentral), "/opt/zt/central/");
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloNFe), "/opt/zt/central/");   // read from the central module's key
    // No key was written for module 2 or module 0, so both give an empty text.
    EXPECT_EQ(PegaDiretorioInstalacao(2), "");
    EXPECT_EQ(PegaDiretorioInstalacao(0), "");
    // Naming another machine must not fall back to this computer's folder.
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCaixa, "outra-maquina"), "");

    // The old text must not survive: the first call replaces it, and the failing calls after it
    // must leave the variable empty.
    std::string pasta = "velha";
    EXPECT_EQ(PegaDiretorioInstalacaoPorSigla("jq", pasta), 0);
    EXPECT_EQ(pasta, "/opt/zt/tovra-ecf/");
    EXPECT_EQ(PegaDiretorioInstalacaoPorSigla("ZZ", pasta), kMsgDiretorioNaoEncontrado);
    EXPECT_EQ(PegaDiretorioInstalacaoPorSigla(PegaSiglaModulo(2), pasta), kMsgDiretorioNaoEncontrado);
    EXPECT_EQ(pasta, "");
}

TEST_F(Diretorios, PastaDaEmpresaPorModulo) {
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCaixa, "Loja Centro"), "/dados/loja-centro/jq/");
    // Registry key names ignore case, so the company is found in small letters too.
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCaixa, "loja centro"), "/dados/loja-centro/jq/");
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCentral, "Loja Centro"), "/dados/loja-centro/");
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloNFe, "Loja Centro"), "/dados/loja-centro/NFe/");
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCaixa, "Filial"), "/dados/filial/jq/");
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloNFe, "Filial"), "");   // no central folder to hold it
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCaixa, "Nenhuma"), "");
    EXPECT_EQ(PegaDiretorioDadosEmpresa(kModuloCaixa, "Loja Centro", "outra-maquina"), "");

    std::string pasta;
    EXPECT_EQ(PegaDiretorioDadosEmpresa(pasta, kModuloCaixa, "Loja Centro", ""), "/dados/loja-centro/jq/");
    EXPECT_EQ(pasta, "/dados/loja-centro/jq/");

    // After the success come three separate failures: a module with no value for this company, a
    // company without a key, and a code that belongs to no module.
    EXPECT_TRUE(PegaDiretorioEmpresaModulo("JQ", "Loja Centro", pasta));
    EXPECT_EQ(pasta, "/dados/loja-centro/jq/");
    EXPECT_FALSE(PegaDiretorioEmpresaModulo(PegaSiglaModulo(2), "Loja Centro", pasta));
    EXPECT_FALSE(PegaDiretorioEmpresaModulo("JQ", "Nenhuma", pasta));
    EXPECT_FALSE(PegaDiretorioEmpresaModulo("??", "Loja Centro", pasta));
}

TEST_F(Diretorios, PastasCompartilhadas) {
    EXPECT_EQ(PegaDiretorioMensagens(), "/opt/zt/mensagens/");
    EXPECT_EQ(PegaDiretorioRelatorios(), "/opt/zt/relatorios/");
    EXPECT_EQ(PegaDiretorioAjuda(), "/opt/zt/ajuda/");
    EXPECT_EQ(PegaDiretorioLocal(), "/var/zt/local/");
    // These three values were left out in SetUp, so they stay empty instead of becoming "/".
    EXPECT_EQ(PegaDiretorioCadastros(), "");
    EXPECT_EQ(PegaDiretorioNFe(), "");
    EXPECT_EQ(PegaDiretorioImagens(), "");
    EXPECT_EQ(PegaDiretorioMensagens("outra-maquina"), "");
    EXPECT_EQ(PegaDiretorioRaiz("Mensagens"), "/opt/zt/mensagens/");

    char buffer[64];
    EXPECT_EQ(LeDiretorioMensagens(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "/opt/zt/mensagens/");
    // Five bytes take "/opt" and the terminator. The cut is not reported, so the result is still
    // 0.
    char curto[5];
    EXPECT_EQ(LeDiretorioAjuda(curto, sizeof curto), 0);
    EXPECT_STREQ(curto, "/opt");
    EXPECT_EQ(LeDiretorioRelatorios(buffer, sizeof buffer), 0);
    std::string pasta;
    EXPECT_EQ(LeDiretorioCadastros(pasta), kMsgDiretorioNaoEncontrado);
    // The stored text has no final slash and comes from the central module's key.
    EXPECT_EQ(PegaDiretorioIndice(pasta), 0);
    EXPECT_EQ(pasta, "/opt/zt/ajuda/indice/");
}

// Runs without the fixture, so none of the values from SetUp exist.
TEST(DiretoriosSemInstalacao, TudoVazioOu16217) {
    ZtTempRoot raiz;
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCaixa), "");
    EXPECT_EQ(PegaDiretorioMensagens(), "");
    // The buffer starts with other text to prove that a failed lookup overwrites it with an empty
    // one.
    char buffer[16] = "lixo";
    EXPECT_EQ(LeDiretorioMensagens(buffer, sizeof buffer), kMsgDiretorioNaoEncontrado);
    EXPECT_STREQ(buffer, "");
    std::string pasta;
    EXPECT_EQ(PegaDiretorioIndice(pasta), kMsgDiretorioNaoEncontrado);
    EXPECT_FALSE(DotNet20Instalado());
}

TEST(Versao, DaBibliotecaEDoNet) {
    ZtTempRoot raiz;
    EXPECT_EQ(VersaoBiblioteca(), 527);
    EXPECT_EQ(VersaoBibliotecaTexto(), "5.27");
    // The three states are covered: v2.0 has no key at all, v3.5 holds 1 and v4 holds 0. Only the
    // 1 counts as installed.
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5", "Install", 1);
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client", "Install", 0);
    EXPECT_FALSE(DotNet20Instalado());
    EXPECT_TRUE(DotNet35Instalado());
    EXPECT_FALSE(DotNet40Instalado());
}
