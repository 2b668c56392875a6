/*
 * Checks the receipt helpers without a real printer, operator or pause: files are written under
 * the test root, a scripted message box answers, a substitute wait records its length, and a fake
 * printer records the calls it gets.
 */
#include "printer/core/ComprovanteTEF.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/BlockInput.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/testing/ImpressoraFalsa.h"

namespace {

class ComprovanteTEF : public ZtRootTest {
protected:
    // Writes the content byte for byte and reads it back through the reader; binary mode keeps the
    // line ends as each case spells them.
    std::vector<std::string> Linhas(const std::string& conteudo) {
        const std::string caminho = ZtPath("comprovante.txt");
        std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
        std::vector<std::string> linhas;
        EXPECT_TRUE(lumeta_driver::LeLinhasComprovanteTEF(caminho.c_str(), &linhas));
        return linhas;
    }
};

TEST_F(ComprovanteTEF, LinhasSemSeusFinais) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Linhas("UM\r\nDOIS\r\nTRES\r\n"), (V{"UM", "DOIS", "TRES"}));
    EXPECT_EQ(Linhas("UM\nDOIS"), (V{"UM", "DOIS"}));
    // The blank line in the middle must survive as an empty entry, or the receipt would lose its
    // spacing.
    EXPECT_EQ(Linhas("UM\r\n\r\nTRES"), (V{"UM", "", "TRES"}));
    // An empty file is still a file: reading succeeds with no lines, unlike the missing file in
    // the next test.
    EXPECT_EQ(Linhas(""), V{});
}

TEST_F(ComprovanteTEF, SemArquivoNaoHaComprovante) {
    std::vector<std::string> linhas;
    EXPECT_FALSE(lumeta_driver::LeLinhasComprovanteTEF(nullptr, &linhas));
    EXPECT_FALSE(lumeta_driver::LeLinhasComprovanteTEF("", &linhas));
    EXPECT_FALSE(lumeta_driver::LeLinhasComprovanteTEF(ZtPath("nao-existe.txt").c_str(), &linhas));
    EXPECT_TRUE(linhas.empty());
}

TEST_F(ComprovanteTEF, PerguntaSobreAImpressora) {
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    // Queued before the question is asked, as the call returns only with an answer.
    caixas->QueueAnswer(IDNO);
    EXPECT_EQ(lumeta_driver::PerguntaStatusImpressora(nullptr, lumeta_driver::kPerguntaImpressoraNaoResponde), IDNO);
    ASSERT_EQ(caixas->count(), 1u);
    EXPECT_EQ(caixas->last().text, "A impressora fiscal não está respondendo, tentar imprimir novamente?");
    EXPECT_EQ(caixas->last().caption, "Tovra ECF - Status Impressora Fiscal");
}

TEST_F(ComprovanteTEF, ReimpressaoTravaEsperaEFechaODocumentoAberto) {
    std::vector<DWORD> esperas;
    // Records the pause instead of sleeping, so the test does not take the eight seconds.
    CEsperaSubstituta espera([&](DWORD ms) { esperas.push_back(ms); });
    CImpressoraFalsa impressora;
    lumeta_driver::PreparaReimpressaoTEF(impressora);
    // The whole record is compared, so an extra, missing or reordered call fails.
    EXPECT_EQ(impressora.m_chamadas, (std::vector<int>{89, 31, 76}));
    EXPECT_EQ(esperas, std::vector<DWORD>{8000});
    EXPECT_TRUE(InputBlocked());
    // The lock outlives the call under test, so it is lifted here before other tests run.
    BlockInput(FALSE);
}

}  // namespace
