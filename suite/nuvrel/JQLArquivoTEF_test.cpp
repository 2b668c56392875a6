/*
 * Checks the answer reader on small files written under the test root: how lines become fields,
 * which files are refused, and how the two receipt copies are built. Each test writes a file with
 * Grava, reads it with a CJQLArquivoTEF and queries the result.
 */
#include "suite/nuvrel/JQLArquivoTEF.h"

#include <fstream>

#include "platform/testing/ZtTestRoot.h"

namespace {

// The temporary stream is flushed and closed when the statement ends, so a reader can open the
// file at once. Truncation lets a test reuse one path, and binary mode keeps the line ends as
// given.
void Grava(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

}  // namespace

TEST_F(ZtRootTest, LeCamposEPosicoes) {
    const std::string arq = m_root.path() + "resp.txt";
    // Field 1 appears twice, at positions 0 and 1, to show that both lines are returned in file
    // order.
    Grava(arq, "000-000 = CRT\r\n001-000 = 123\r\n001-001 = outro\r\n030-000 = \"TEXTO\"\r\nxx linha\r\n999-999 = 0\r\n");
    CJQLArquivoTEF leitor(arq);
    ASSERT_TRUE(leitor.LerArquivo());
    T_Lista<CLinhaArqTEF> linhas;
    ASSERT_TRUE(leitor.PossuiCampo(1, linhas));
    ASSERT_EQ(linhas.GetQuantidade(), 2);
    EXPECT_EQ(linhas.GetItem(0).GetTexto(), "123");
    EXPECT_EQ(linhas.GetItem(1).GetPosicao(), 1);
    T_Lista<CLinhaArqTEF> texto;
    ASSERT_TRUE(leitor.PossuiCampo(30, texto));
    EXPECT_EQ(texto.GetItem(0).GetTexto(), "TEXTO");
    EXPECT_TRUE(texto.GetItem(0).GetConteudoEhTexto());
    T_Lista<CLinhaArqTEF> semCodigo;
    EXPECT_TRUE(leitor.PossuiCampo(0, semCodigo));   // "000-000" and the line without digits
    EXPECT_EQ(semCodigo.GetQuantidade(), 2);
    T_Lista<CLinhaArqTEF> nada;
    EXPECT_FALSE(leitor.PossuiCampo(709, nada));
    std::string a, b;
    // The file was read well but has no 029 lines, so there is no receipt to give.
    EXPECT_FALSE(leitor.GetTextoViasImpressao(a, b));
}

TEST_F(ZtRootTest, RecusaArquivoAusenteOuIncompleto) {
    const std::string arq = m_root.path() + "resp.txt";
    // Nothing has been written yet, so this is the absent file. The next two are one without the
    // closing field and an empty one.
    EXPECT_FALSE(CJQLArquivoTEF(arq).LerArquivo());
    Grava(arq, "000-000 = CRT\r\n001-000 = 1\r\n");
    EXPECT_FALSE(CJQLArquivoTEF(arq).LerArquivo());
    Grava(arq, "");
    EXPECT_FALSE(CJQLArquivoTEF(arq).LerArquivo());
}

TEST_F(ZtRootTest, DuasViasDoComprovante) {
    const std::string arq = m_root.path() + "resp.txt";
    struct Caso {
        std::string linhas, primeira, segunda;
    };
    // The first case lists 029-002 before 029-001 and expects L1 before L2. The second has no 713
    // lines and expects the first copy twice.
    const Caso casos[] = {
        {"028-000 = 2\r\n029-002 = \"L2\"\r\n029-001 = \"L1\"\r\n712-000 = 1\r\n713-001 = \"C1\"\r\n", "L1\r\nL2\r\n",
         "C1\r\n"},
        {"028-000 = 1\r\n029-001 = \"SO UMA\"\r\n", "SO UMA\r\n", "SO UMA\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.primeira);
        // Every case gets the closing field, without which LerArquivo would refuse it before the
        // copies are looked at.
        Grava(arq, "000-000 = CRT\r\n" + c.linhas + "999-999 = 0\r\n");
        CJQLArquivoTEF leitor(arq);
        ASSERT_TRUE(leitor.LerArquivo());
        std::string a, b;
        ASSERT_TRUE(leitor.GetTextoViasImpressao(a, b));
        EXPECT_EQ(a, c.primeira);
        EXPECT_EQ(b, c.segunda);
    }
}
