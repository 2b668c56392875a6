/*
 * Checks where the local base folder ends up, how file names are built from it, which company
 * codes are refused, which instance is current and how the control record is stored on disk. The
 * fixture provides m_app, already built over its own installation folder. The constructor is what
 * looks up the folder, so tests that need another installation drop m_app, register the new folder
 * and then build their own CZTAppInfo. The control file tests go through CVendaroDados and take
 * the path from m_app.
 */
#include "pos/store/ZTAppInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/errors/ZTException.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace fs = std::filesystem;

namespace {

class AppInfo : public LojaLocalTeste {
protected:
    // The closing slash belongs to the path kept for a newly created folder; a folder that already
    // existed is kept without one.
    std::string Base() const { return m_instalacao + "Base-ECF-Duplano/"; }
};

}  // namespace

TEST_F(AppInfo, CriaPastaBaseComSubpastasNaInstalacao) {
    EXPECT_EQ(m_app->GetDiretorioBase(), Base());
    EXPECT_TRUE(fs::is_directory(Base() + "Cadastros"));
    EXPECT_TRUE(fs::is_directory(Base() + "Movimentos"));
    // The control record starts zeroed, and a zero first byte in the company code means no company
    // is open.
    EXPECT_FALSE(m_app->EmpresaAberta());
    EXPECT_EQ(CZTAppInfo::GetAtual(), m_app.get());
}

TEST_F(AppInfo, NomesDosArquivosNumerados) {
    struct Caso {
        uint16_t numero;
        const char* empresa;
        std::string esperado;
    };
    // 10 and 11 lie on either side of the change from Movimentos to Cadastros. 42 is one past the
    // last file, so its suffix is empty and the name ends with the company code. Codes come out in
    // upper case, accented letters included: "filial-ção" becomes "FILIAL-ÇÃO".
    const Caso casos[] = {
        {0, "LOJA1", Base() + "Movimentos/__ZT_ECF_DPL-LOJA1-MOVRVER.DAT"},
        {10, "LOJA1", Base() + "Movimentos/__ZT_ECF_DPL-LOJA1-MOVETOFP.DAT"},
        {11, "LOJA1", Base() + "Cadastros/__ZT_ECF_DPL-LOJA1-CADECFM.DAT"},
        {20, "loja1", Base() + "Cadastros/__ZT_ECF_DPL-LOJA1-CADPRO.DAT"},
        {41, "LOJA1", Base() + "Cadastros/__ZT_ECF_DPL-LOJA1-CADTIPSIS.DAT"},
        {42, "x", Base() + "Cadastros/__ZT_ECF_DPL-X"},
        {2, "filial-ção", Base() + "Movimentos/__ZT_ECF_DPL-FILIAL-ÇÃO-MOVJQCXNC.DAT"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(m_app->GetNomeArquivo(c.numero, c.empresa), c.esperado);
    }
    // The control file sits directly in the base folder and carries no company code.
    EXPECT_EQ(m_app->GetNomeArquivoControle(), Base() + "__ZT_ECF_DPL-CTRLECFDPL.DAT");
}

TEST_F(AppInfo, CodigoDeEmpresaQueSairiaDaPastaERecusado) {
    // The separator check comes first, so "../LOJA1" is refused for its slash; ".." and "LO..JA"
    // are refused for the double dot.
    for (const char* codigo : {"../LOJA1", "a/b", "a\\b", "..", "LO..JA"}) {
        SCOPED_TRACE(codigo);
        std::string erro;
        EXPECT_FALSE(ValidaCodigoEmpresa(codigo, &erro));
        EXPECT_FALSE(erro.empty());
        EXPECT_THROW(m_app->GetNomeArquivo(1, codigo), CZTException);
        REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
        // The data operations report a refused code by returning false, where GetNomeArquivo
        // throws.
        EXPECT_FALSE(CVendaroDados().ContaMovimentos(codigo, &contagem));
        int32_t registro = 0;
        EXPECT_FALSE(CVendaroDados().GravaLogCOO(codigo, REG_DPL_LOGCOO{}, &registro, TRUE));
    }
    EXPECT_TRUE(ValidaCodigoEmpresa("LOJA.1"));
    // An empty code contains nothing forbidden and passes; AbreEmpresa deals with it separately.
    EXPECT_TRUE(ValidaCodigoEmpresa(""));
}

TEST_F(AppInfo, PastaBaseEmOutraCaixaEUsadaSemCriarOutra) {
    m_app.reset();
    const std::string outra = m_root.path() + "outra/";
    // The folder has to exist before `app` is built, because the constructor searches for it.
    fs::create_directories(outra + "BASE-ECF-DUPLANO");
    RegistraInstalacao(outra);
    CZTAppInfo app;
    EXPECT_EQ(app.GetDiretorioBase(), outra + "BASE-ECF-DUPLANO");
    // Holds on a file system that tells letter cases apart; elsewhere both names would mean the
    // same folder.
    EXPECT_FALSE(fs::exists(outra + "Base-ECF-Duplano"));
    EXPECT_TRUE(fs::is_directory(outra + "BASE-ECF-DUPLANO/Cadastros"));
    EXPECT_EQ(app.GetNomeArquivo(9, "L"), outra + "BASE-ECF-DUPLANO/Movimentos/__ZT_ECF_DPL-L-MOVETOCX.DAT");
}

TEST_F(AppInfo, InstalacaoOndeNaoSeCriaPastaUsaAPastaFixaDaRaiz) {
    m_app.reset();
    // A folder below a plain file cannot be created, whoever runs the test.
    std::ofstream(m_root.path() + "arquivo").put('x');
    // Creating the base folder under this path fails, so the constructor falls back to the fixed
    // folder, which ZtPath places below the test's root. The fallback creates missing parents too,
    // so "c/" need not exist.
    RegistraInstalacao(m_root.path() + "arquivo/tovra/");
    CZTAppInfo app;
    const std::string fixa = m_root.path() + "c/Base-ECF-Duplano/";
    EXPECT_EQ(app.GetDiretorioBase(), fixa);
    EXPECT_TRUE(fs::is_directory(fixa + "Cadastros"));
    EXPECT_TRUE(fs::is_directory(fixa + "Movimentos"));
}

TEST_F(AppInfo, InstalacaoVaziaDeixaNomesRelativos) {
    m_app.reset();
    RegistraInstalacao("");
    CZTAppInfo app;
    // An empty installation folder ends the search before anything is stored, so the base stays
    // empty and names start at "Cadastros/" with no leading slash.
    EXPECT_EQ(app.GetDiretorioBase(), "");
    EXPECT_EQ(app.GetNomeArquivo(11, "x"), "Cadastros/__ZT_ECF_DPL-X-CADECFM.DAT");
}

TEST_F(AppInfo, UltimaInstanciaEAAtualEAAnteriorVoltaAoFim) {
    {
        // Its constructor remembers m_app's instance as the previous one, and its destructor at
        // the end of this block makes that one current again.
        CZTAppInfo segunda;
        EXPECT_EQ(CZTAppInfo::GetAtual(), &segunda);
    }
    EXPECT_EQ(CZTAppInfo::GetAtual(), m_app.get());
}

TEST_F(AppInfo, ControleIdaEVoltaEArquivoVazioGanhaRegistros0E1) {
    CVendaroDados dados;
    REG_DPL_CONTROLE lido{};
    // Nothing has been written yet, so there is no record to read; a null destination is answered
    // with false as well.
    EXPECT_FALSE(dados.LeControle(&lido));
    EXPECT_FALSE(dados.LeControle(nullptr));

    REG_DPL_CONTROLE controle{};
    std::strcpy(controle.cCodigoEmpresa, "LOJA1");
    controle.lSessao = 77;
    controle.iUsuario = 5;
    controle.iPonteiroECF = 3;
    controle.cIdentificaConsumidorSC = 1;
    ASSERT_TRUE(dados.GravaControle(controle));
    const std::string caminho = m_app->GetNomeArquivoControle();
    auto registros = LojaLocalTeste::LeTodos<REG_DPL_CONTROLE>(caminho);
    // The first write creates two records: record 0 all zeros and record 1 with the data.
    ASSERT_EQ(registros.size(), 2u);
    const REG_DPL_CONTROLE zero{};
    EXPECT_EQ(std::memcmp(&registros[0], &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&registros[1], &controle, sizeof controle), 0);

    ASSERT_TRUE(dados.LeControle(&lido));
    EXPECT_EQ(std::memcmp(&lido, &controle, sizeof controle), 0);

    controle.lSessao = 78;
    ASSERT_TRUE(dados.GravaControle(controle));
    registros = LojaLocalTeste::LeTodos<REG_DPL_CONTROLE>(caminho);
    // The second write replaces record 1 instead of appending: still two records, with the session
    // now 78 instead of 77.
    ASSERT_EQ(registros.size(), 2u);
    EXPECT_EQ(registros[1].lSessao, 78);

    EXPECT_TRUE(dados.ApagaControle());
    EXPECT_FALSE(fs::exists(caminho));
    // The file is already gone, and removing it again reports false.
    EXPECT_FALSE(dados.ApagaControle());
}

TEST_F(AppInfo, ControleQueNaoSeCriaAvisaEFalha) {
    auto caixa = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend escopo(caixa);
    // A folder with the control file's own name makes creating the file fail.
    fs::create_directories(m_app->GetNomeArquivoControle());   // a folder in the file's place
    EXPECT_FALSE(CVendaroDados().GravaControle(REG_DPL_CONTROLE{}));
    ASSERT_EQ(caixa->count(), 1u);
    EXPECT_EQ(caixa->last().text, "Não foi possivel criar localmente o Arquivo de Controle do ECF Duplano");
    EXPECT_EQ(caixa->last().caption, "Tovra ECF - Duplano");
    // Masking with both flags checks that each is set while leaving other bits of the type free.
    EXPECT_EQ(caixa->last().type & (MB_ICONERROR | MB_SYSTEMMODAL), MB_ICONERROR | MB_SYSTEMMODAL);
}
