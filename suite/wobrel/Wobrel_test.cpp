/*
 * Checks the message boxes against a real copy of the JQ message file, with a scripted box in
 * place of the screen. The fixture copies the file into the test root and records its folder in
 * the registry before each test body runs. Tests then call the library and read back the text,
 * caption and type flags that the box recorded. The last test stands outside the fixture because
 * it needs no backend at all.
 */
#include "suite/wobrel/Wobrel.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"
#include "platform/testing/ScriptedMessageBox.h"

namespace {

class WobrelTest : public ZtRootTest {
protected:
    void SetUp() override {
        const std::string pasta = m_root.path() + "Mensagens/";
        std::filesystem::create_directories(pasta);
        std::filesystem::copy_file(ZtSourceDir() + "data/Mensagens/ZTJQMens.txt", pasta + "ZTJQMens.txt");
        HKEY chave = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &chave, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(chave, "Mensagens", 0, REG_SZ, reinterpret_cast<const BYTE*>(pasta.data()),
                       static_cast<DWORD>(pasta.size()));
        RegCloseKey(chave);
    }
    std::shared_ptr<ScriptedMessageBox> m_caixa = std::make_shared<ScriptedMessageBox>();
    // Must stay declared after m_caixa: members initialise in declaration order, and this one
    // takes the pointer.
    ScopedMessageBoxBackend m_backend{m_caixa};
};

TEST_F(WobrelTest, MensagemNumeradaMostraOTextoDoArquivoDoModulo) {
    EXPECT_EQ(ZTMensagem(161, "JQ"), IDOK);
    ASSERT_EQ(m_caixa->count(), 1u);
    const auto caixa = m_caixa->last();
    EXPECT_FALSE(caixa.text.empty());
    EXPECT_EQ(caixa.text.find("Erro desconhecido"), std::string::npos);
    EXPECT_EQ(caixa.caption, PegaNomeModulo(12));
    // The mask keeps the icon bits: MB_OK | MB_ICONEXCLAMATION is 0x30, and 0x30 & 0xF0 is still
    // 0x30.
    EXPECT_EQ(caixa.type & 0xF0u, MB_ICONEXCLAMATION);
}

TEST_F(WobrelTest, MensagemNomeadaMostraOMesmoQueSeuNumero) {
    EXPECT_EQ(ZTMensagem(kMsgECFBloqueado), IDOK);
    ZTMensagem(161, "JQ");
    const auto caixas = m_caixa->shown();
    // ASSERT, not EXPECT, so that a wrong count ends the test before the indexing below.
    ASSERT_EQ(caixas.size(), 2u);
    EXPECT_EQ(caixas[0].text, caixas[1].text);
    EXPECT_EQ(caixas[0].caption, caixas[1].caption);
    EXPECT_EQ(caixas[0].type, caixas[1].type);
}

TEST_F(WobrelTest, NumeroSemTextoMostraErroDesconhecido) {
    ZTMensagem(99999, "JQ");
    EXPECT_EQ(m_caixa->last().text, "Erro desconhecido encontrado. Código (99999)");
}

TEST_F(WobrelTest, ConfirmacaoDevolveSeisParaSimESetePeloResto) {
    struct Caso {
        int resposta;
        int esperado;
    };
    // IDCANCEL (2) is neither button of a Yes/No box, so it exercises the fallback to 7.
    const Caso casos[] = {{IDYES, 6}, {IDNO, 7}, {IDCANCEL, 7}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        m_caixa->QueueAnswer(c.resposta);
        EXPECT_EQ(ZTConfirmacao("Deseja sair da Emissão de Cupom Fiscal?", "Tovra ECF - Duplano", 0, 0, 1),
                  c.esperado);
        EXPECT_EQ(m_caixa->last().caption, "Tovra ECF - Duplano");
        // MB_YESNO | MB_ICONQUESTION is 0x24; the low four bits hold the button set, leaving 4.
        EXPECT_EQ(m_caixa->last().type & 0x0Fu, MB_YESNO);
    }
}

// Every number the till shows has a text of its own in the installed file.
TEST_F(WobrelTest, TodoNumeroDoCaixaTemTexto) {
    const int numeros[] = {101, 102, 117, 118, 119, 120, 121, 122, 123, 124, 126, 128, 129, 130, 132,
                           134, 135, 136, 138, 141, 143, 147, 150, 151, 161, 166, 167, 168, 169, 170,
                           171, 172, 174, 176, 177, 178, 179, 180, 181, 182, 183, 184, 205, 206, 212,
                           220, 221, 222, 223, 226, 238, 239, 253, 259, 260, 261, 265, 267};
    for (const int n : numeros) {
        SCOPED_TRACE(n);
        ZTMensagem(n, "JQ");
        EXPECT_EQ(m_caixa->last().text.find("Erro desconhecido"), std::string::npos);
    }
}

TEST(WobrelSemTela, SemBackendNadaBloqueia) {
    ZtTempRoot raiz;
    // With no backend the box itself must answer IDYES, since ZTConfirmacao turns any other answer
    // into IDNO.
    SetMessageBoxBackend(nullptr);
    EXPECT_EQ(ZTConfirmacao("Pergunta?", "Tovra ECF"), IDYES);
}

}  // namespace
