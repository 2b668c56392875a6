/*
 * Checks the message file rules through the public functions: columns, line ends, long lines,
 * repeated numbers and a missing file. The fixture points the registry at an empty messages
 * folder, and each test writes the file it needs before the first lookup. Boxes are recorded by a
 * scripted backend, so a test can also prove that none was shown.
 */
#include "foundation/errors/ZTMensagem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"

namespace {

class Mensagens : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = m_root.path() + "Mensagens/";
        std::filesystem::create_directories(m_pasta);
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens", m_pasta), ERROR_SUCCESS);
    }

    // Binary mode keeps CR LF and LF exactly as the test gives them. The stream closes on return,
    // so the content is on disk before the lookup opens the file.
    void Escreve(const std::string& sigla, const std::string& conteudo) {
        std::ofstream arquivo(m_pasta + "ZT" + sigla + "Mens.txt", std::ios::binary);
        arquivo << conteudo;
    }

    std::string m_pasta;
    // Must stay above m_backend, which is initialised from it.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_backend{m_caixas};
};

// The order matters: the first line has no number and so answers a search for 0, and the second
// 16057 must come after the first. The last line has no line end on purpose.
const std::string kArquivo =
    "Linha sem número no começo\r\n"
    "00016055Arquivo não encontrado.\r\n"
    "16056   Registro além do fim do arquivo.\n"
    "16057   Primeira linha\\nSegunda linha\r\n"
    "16057   Repetida: não vale\r\n"
    "16058\r\n"
    "   16059Com brancos à frente\r\n"
    "16060abcCurto\r\n"
    "-42     Negativo\n" +
    std::string("16061   ") + std::string(1100, 'x') + "\r\n" +
    "16062   Última linha sem fim de linha";

}  // namespace

TEST_F(Mensagens, RegrasDasColunas) {
    Escreve("JQ", kArquivo);
    struct Caso { int32_t numero; const char* texto; };
    const Caso casos[] = {
        {16055, "Arquivo não encontrado."},           // three leading zeros
        {16056, "Registro além do fim do arquivo."},  // three blanks, LF only
        {16058, ""},                                  // only the number
        {16059, "Com brancos à frente"},
        {16060, "Curto"},                             // anything after the digits is ignored
        {-42, "Negativo"},
        {16062, "Última linha sem fim de linha"},
        {0, "m número no começo"},                    // the first line without a number
        {99999, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(CarregaMensagem(c.numero, 12), c.texto);
    }
    // Neither an empty text nor an unknown number opens a box.
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(Mensagens, BarraNViraQuebraDeLinhaEValeAPrimeira) {
    Escreve("JQ", kArquivo);
    EXPECT_EQ(CarregaMensagem(16057, 12), "Primeira linha\nSegunda linha");
    std::string texto;
    CarregaMensagem(texto, 16057, 12);
    EXPECT_EQ(texto, "Primeira linha\nSegunda linha");
    EXPECT_EQ(CarregaMensagem(16057, std::string("JQ")), "Primeira linha\nSegunda linha");
}

TEST_F(Mensagens, LinhaLongaEhLidaEmPedacos) {
    Escreve("JQ", kArquivo);
    // The first piece has 1023 characters, eight of them the number columns, which leaves 1015 of
    // the 1100.
    EXPECT_EQ(CarregaMensagem(16061, 12), std::string(1023 - 8, 'x'));
}

TEST_F(Mensagens, LinhaDeExatamente1023CaracteresNaoGeraLinhaVazia) {
    // 8 + 1015 characters fill one piece exactly. If its line feed counted as another line, that
    // empty line would answer the search for 0 before "zero" does.
    Escreve("JQ", "1       " + std::string(1015, 'y') + "\n0       zero\n");
    EXPECT_EQ(CarregaMensagem(1, 12), std::string(1015, 'y'));
    EXPECT_EQ(CarregaMensagem(0, 12), "zero");
}

// Module 1 has the code HV, so its texts come from a file of their own.
TEST_F(Mensagens, ArquivoDeOutroModulo) {
    Escreve("HV", "00000001Mensagem do módulo central\r\n");
    EXPECT_EQ(CarregaMensagem(1, 1), "Mensagem do módulo central");
}

TEST_F(Mensagens, ArquivoAusenteMostraCaixaEDevolveVazio) {
    EXPECT_EQ(CarregaMensagem(16055, 12), "");
    ASSERT_EQ(m_caixas->count(), 1u);
    const auto caixa = m_caixas->last();
    EXPECT_EQ(caixa.caption, "Erro");
    EXPECT_EQ(caixa.text, "Não foi possível abrir o arquivo texto de Mensagens " + m_pasta +
                              "ZTJQMens.txt. Caso o caminho esteja correto, atualize o arquivo.");
    // The mask keeps only the icon bits of the type.
    EXPECT_EQ(caixa.type & 0xF0u, MB_ICONEXCLAMATION);
}

TEST_F(Mensagens, MostraMensagemErroComErroDoSistema) {
    Escreve("JQ", kArquivo);
    MostraMensagemErro(16055, 12, 2, MB_OK | MB_ICONSTOP);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Arquivo não encontrado.\nErro do SO: 2 - " + PegaTextoErroSO(2));
    EXPECT_EQ(m_caixas->last().type, MB_OK | MB_ICONSTOP);
    // Without an OS error there is no second line, and the unknown number falls back to the
    // general text.
    MostraMensagemErro(4242, 12, 0, MB_OK);
    EXPECT_EQ(m_caixas->last().text, "Erro desconhecido encontrado. Código (4242)");
}

TEST(TextoErroSO, ConhecidosEDesconhecidos) {
    EXPECT_FALSE(PegaTextoErroSO(2).empty());
    EXPECT_FALSE(PegaTextoErroSO(32).empty());
    EXPECT_EQ(PegaTextoErroSO(0), "");
    EXPECT_EQ(PegaTextoErroSO(987654), "");
}
