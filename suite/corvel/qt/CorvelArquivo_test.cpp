// The file edit: its check of an existing folder and the remembered location.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "suite/corvel/qt/CorvelArquivo.h"

namespace {

class ArquivoEditTest : public ZtRootTest {
protected:
    // The key holds for the whole process, so TearDown clears it for the tests that follow.
    void SetUp() override { AfxSetRegistryKey("ZT Rezoruvi"); }
    void TearDown() override { AfxSetRegistryKey(nullptr); }
};

TEST_F(ArquivoEditTest, FolderModeAcceptsOnlyAnExistingFolderAndRemembersIt) {
    const std::string pasta = ZtPath("saida");
    std::filesystem::create_directories(pasta);
    CZTArquivoEditLogica a;
    a.Inicializa("DEMO", 1, 7);
    a.SetTipo(1);
    a.SetSelecionarDiretorio(true);
    a.SetConsistirSeExiste(true);
    a.SetDiretorioPadrao("");
    a.SetSalvarUltimoLocal(true, "(JQCSintegra) Geração arquivos Sintegra");
    EXPECT_EQ(a.TextoInicial(), "");
    EXPECT_FALSE(a.Consiste(""));
    EXPECT_FALSE(a.Consiste(ZtPath("nao-existe")));
    // Neither refused text was remembered: the starting text is still empty.
    EXPECT_EQ(a.TextoInicial(), "");
    EXPECT_TRUE(a.Consiste(pasta));

    // A second object with the same label starts from the folder the first one accepted, so the
    // location lives outside the object, under its label.
    CZTArquivoEditLogica outra;
    outra.SetSelecionarDiretorio(true);
    outra.SetSalvarUltimoLocal(true, "(JQCSintegra) Geração arquivos Sintegra");
    EXPECT_EQ(outra.TextoInicial(), pasta);
    // With no label there is no remembered location to prefer, and the default folder comes back.
    CZTArquivoEditLogica semRotulo;
    semRotulo.SetDiretorioPadrao("/padrao");
    EXPECT_EQ(semRotulo.TextoInicial(), "/padrao");
}

TEST_F(ArquivoEditTest, WidgetRefusesAMissingFolderWithItsBox) {
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    CZTArquivoEdit edit;
    edit.SetSelecionarDiretorio(true);
    edit.SetConsistirSeExiste(true);
    edit.Prepara();
    edit.SetTexto(ZtPath("nao-existe"));
    EXPECT_FALSE(edit.ConsisteTexto());
    // One refusal shows one box, with the wording for folder mode (true).
    ASSERT_EQ(caixas->count(), 1u);
    EXPECT_EQ(caixas->last().text, TextoArquivoRecusado(true));
    edit.Edit()->clear();
    // Typed key by key, as an operator would, and accepted because folder mode passes an existing
    // folder.
    QTest::keyClicks(edit.Edit(), QString::fromStdString(ZtPath("")));
    EXPECT_TRUE(edit.ConsisteTexto());
    // Acceptance adds no box, so the count is still the 1 from the refusal.
    EXPECT_EQ(caixas->count(), 1u);
}

}  // namespace
