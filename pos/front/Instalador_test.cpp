#include "pos/front/Instalador.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/ZtRoot.h"

namespace fs = std::filesystem;

namespace {

using InstalacaoPerdida = ZtRootTest;

void ApagaRegistro() {
    for (const char* sufixo : {"", "-wal", "-shm"}) std::remove(ZtPath(std::string("registry.db") + sufixo).c_str());
}

// The start's word on its settings store: nothing on a new computer (and no
// store made), nothing on a whole installation; the store removed, holding
// no installation of the till, or unreadable, on an installed computer, is
// named with the installation and the two ways out.
TEST_F(InstalacaoPerdida, TheStoreLostIsToldFromANewComputer) {
    const std::string registro = ZtPath("registry.db");
    EXPECT_EQ(TextoConfiguracoesPerdidas(), "");
    EXPECT_FALSE(fs::exists(registro));

    ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
    EXPECT_EQ(PastaInstalacaoTovra(), ZtPath("c/ZT Rezoruvi/Tovra ECF/"));
    EXPECT_EQ(TextoConfiguracoesPerdidas(), "");

    const auto confere = [&](const char* falta) {
        // Compared in the system's code page, shown in UTF-8.
        const std::string texto = TextoConfiguracoesPerdidas();
        EXPECT_NE(texto.find("O arquivo de configurações do caixa " + registro + " " + falta), std::string::npos)
            << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("instalado em " + PastaInstalacaoTovra()), std::string::npos) << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("restaure o arquivo da última cópia de segurança"), std::string::npos)
            << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("zt-instala"), std::string::npos) << Cp1252ToUtf8(texto);
    };
    ApagaRegistro();
    confere("não existe");
    EXPECT_FALSE(fs::exists(registro));

    // Made again by some other program's write: no installation in it.
    ASSERT_EQ(GravaStringRegistry(HKEY_CURRENT_USER, "Software\\Outro", "Valor", "1"), ERROR_SUCCESS);
    confere("não tem a instalação deste caixa");

    ApagaRegistro();
    std::ofstream(registro, std::ios::binary) << std::string(4096, '\0');
    confere("está danificado e não pode ser lido");
}

// The installation folder's identity file lost or unreadable while the
// store names an identity: the start says what happened to that file (not
// "another installation") and still refuses; a store of another
// installation keeps its own text.
TEST_F(InstalacaoPerdida, ALostIdentityFileIsNamedAsSuchAndStillRefused) {
    ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
    ASSERT_EQ(TextoConfiguracoesPerdidas(), "");
    const std::string arquivoId = PastaInstalacaoTovra() + kArquivoIdentidadeInstalacao;
    ASSERT_TRUE(fs::exists(arquivoId));
    const std::string identidade = [&] {
        std::ifstream e(arquivoId);
        std::string linha;
        std::getline(e, linha);
        return linha;
    }();
    ASSERT_FALSE(identidade.empty());

    struct SCaso {
        const char* nome;
        std::function<void()> danifica;
        const char* falta;
    };
    const SCaso casos[] = {
        {"removido", [&] { fs::remove(arquivoId); }, " não existe, e nada"},
        {"pasta", [&] { fs::create_directory(arquivoId); }, " não pode ser lido (não é um arquivo comum), e nada"},
        {"vazio", [&] { std::ofstream(arquivoId, std::ios::trunc); }, " não pode ser lido (está vazio), e nada"},
    };
    for (const SCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        fs::remove_all(arquivoId);
        caso.danifica();
        const std::string texto = TextoConfiguracoesPerdidas();
        EXPECT_NE(texto.find("o arquivo de identidade desta instalação " + arquivoId + caso.falta), std::string::npos)
            << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("instalação de identidade " + identidade), std::string::npos) << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("nada será vendido"), std::string::npos) << Cp1252ToUtf8(texto);
        EXPECT_NE(texto.find("restaure o arquivo de identidade"), std::string::npos) << Cp1252ToUtf8(texto);
        EXPECT_EQ(texto.find("outra instalação"), std::string::npos) << Cp1252ToUtf8(texto);
    }

    // Present with another identity: another installation's store.
    fs::remove_all(arquivoId);
    std::ofstream(arquivoId) << "0123456789abcdef0123456789abcdef\n";
    const std::string texto = TextoConfiguracoesPerdidas();
    EXPECT_NE(texto.find("é de outra instalação (identidade " + identidade), std::string::npos) << Cp1252ToUtf8(texto);
    EXPECT_NE(texto.find("desta instalação (identidade 0123456789abcdef0123456789abcdef"), std::string::npos)
        << Cp1252ToUtf8(texto);
}

}  // namespace
