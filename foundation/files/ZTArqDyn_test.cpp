/*
 * Exercises the record files through both the class and the C-style functions, comparing the raw
 * bytes on disk as well as the returned codes and offsets. Each test works on its own file under
 * the fixture's root. The expected offsets follow from the layout: two bytes of magic, then two of
 * length before each record's bytes.
 */
#include "foundation/files/ZTArqDyn.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "foundation/errors/ZTException.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

std::string Conteudo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Escreve(const std::string& caminho, const std::string& dados) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << dados;
}

// The length is given because the expected bytes contain zeros, at which a plain C string would
// end.
std::string B(const char* s, size_t n) { return std::string(s, n); }

// Opens an existing file without emptying it, or makes a new one.
constexpr unsigned kGrava = CZTArqDyn::modeCreate | CZTArqDyn::modeNoTruncate | CZTArqDyn::shareDenyWrite |
                            CZTArqDyn::modeReadWrite;
constexpr unsigned kLe = CZTArqDyn::modeRead | CZTArqDyn::shareDenyNone;

class CZTArqDynTest : public ZtRootTest {
protected:
    std::string Caminho(const char* nome) const { return m_root.path() + nome; }
};

TEST_F(CZTArqDynTest, BytesDoArquivoAoGravarReescreverEAcrescentar) {
    const std::string caminho = Caminho("TEXTOS.DAT");
    CZTArqDyn arq;
    ASSERT_EQ(AbreArqDyn(caminho, &arq, kGrava, TRUE), S_OK);

    unsigned offset = 0;
    ASSERT_EQ(GravaArqDyn(&arq, "abc", &offset), S_OK);
    EXPECT_EQ(offset, 2u);
    // The literal is split after \x00 because a, b and c are hex digits and would be taken into
    // the escape.
    EXPECT_EQ(Conteudo(caminho), B("ZT\x03\x00" "abc", 7));

    ASSERT_EQ(GravaArqDyn(&arq, "xy", &offset), S_OK);
    EXPECT_EQ(offset, 2u);
    // Two bytes fit in the three stored, so the record stays at 2 and the old "c" remains after
    // it.
    EXPECT_EQ(Conteudo(caminho), B("ZT\x02\x00" "xyc", 7));

    ASSERT_EQ(GravaArqDyn(&arq, "wxyz", &offset), S_OK);
    // Four bytes exceed the stored length of 2, so the record goes to the end: 2 of magic, 2 of
    // length and 3 bytes make 7.
    EXPECT_EQ(offset, 7u);
    EXPECT_EQ(Conteudo(caminho), B("ZT\x02\x00" "xyc" "\x04\x00" "wxyz", 13));

    // Offset 7 names a real record. Writing an empty text resets the offset only, and the file
    // keeps its 13 bytes.
    unsigned vazio = 7;
    ASSERT_EQ(GravaArqDyn(&arq, "", &vazio), S_OK);
    EXPECT_EQ(vazio, 0u);
    EXPECT_EQ(Conteudo(caminho).size(), 13u);

    std::string lido;
    ASSERT_EQ(LeArqDyn(&arq, 2, &lido), S_OK);
    EXPECT_EQ(lido, "xy");
    ASSERT_EQ(LeArqDyn(&arq, 7, &lido), S_OK);
    EXPECT_EQ(lido, "wxyz");
    // 13 is the file's size, the first offset past its last byte.
    EXPECT_EQ(LeArqDyn(&arq, 13, &lido), ZTARQDYN_E_FALHA);
    EXPECT_EQ(lido, "");
    EXPECT_EQ(FechaArqDyn(&arq), S_OK);
}

TEST_F(CZTArqDynTest, ClasseLancaParaPonteiroInvalidoEBufferCurto) {
    const std::string caminho = Caminho("CLASSE.DAT");
    CZTArqDyn arq(caminho.c_str(), kGrava);
    unsigned offset = 0;
    arq.GravaRegistro(&offset, "abcdef", 6);
    EXPECT_EQ(arq.GetTamanhoRegistro(2), 6);
    // Four bytes, too few for the record of six.
    char buffer[4];
    try {
        arq.LeRegistro(2, buffer, sizeof(buffer));
        FAIL();
    } catch (const CZTException& e) {
        EXPECT_EQ(e.GetErroSO(), 8);
        EXPECT_EQ(e.GetModulo(), 1);
    }
    try {
        // The file has 2 + 2 + 6 = 10 bytes, so 10 is out of range. The offset is checked before
        // the buffer, hence the other error.
        arq.LeRegistro(10, buffer, sizeof(buffer));
        FAIL();
    } catch (const CZTException& e) {
        EXPECT_EQ(e.GetTexto(), "O ponteiro para o registro não é válido");
        EXPECT_EQ(e.GetErroSO(), 0);
    }
}

TEST_F(CZTArqDynTest, AbrirSemCriarArquivoSemMagicaParaGravarDeixaSoAMagica) {
    // "Z" is too short to hold the magic, while the eight X's are read and compared.
    for (const char* inicial : {"Z", "XXXXXXXX"}) {
        SCOPED_TRACE(inicial);
        const std::string caminho = Caminho("SEMMAGICA.DAT");
        Escreve(caminho, inicial);
        CZTArqDyn arq;
        ASSERT_EQ(AbreArqDyn(caminho, &arq, CZTArqDyn::modeReadWrite | CZTArqDyn::shareDenyWrite, FALSE), S_OK);
        FechaArqDyn(&arq);
        EXPECT_EQ(Conteudo(caminho), "ZT");
    }
}

TEST_F(CZTArqDynTest, LeituraDeArquivoSemMagicaFalhaSemOApagar) {
    const std::string caminho = Caminho("ALHEIO.DAT");
    Escreve(caminho, "dados de outro programa");
    // A text set beforehand shows that it is cleared even when the open fails.
    std::string texto = "antes";
    EXPECT_EQ(LeArqDynArquivo(caminho, 2, &texto), ZTARQDYN_E_FALHA);
    EXPECT_EQ(texto, "");
    EXPECT_EQ(Conteudo(caminho), "dados de outro programa");
}

TEST_F(CZTArqDynTest, GravarNoOffsetUmNaoDestroiAMagica) {
    const std::string caminho = Caminho("MAGICA.DAT");
    unsigned offset = 0;
    ASSERT_EQ(GravaArqDynArquivo(caminho, "abc", &offset), S_OK);
    // A record written at 1 would overwrite the 'T' of the magic.
    unsigned um = 1;
    EXPECT_EQ(GravaArqDynArquivo(caminho, "x", &um), ZTARQDYN_E_FALHA);
    EXPECT_EQ(Conteudo(caminho), B("ZT\x03\x00" "abc", 7));
    std::string texto;
    EXPECT_EQ(LeArqDynArquivo(caminho, 0, &texto), ZTARQDYN_E_FALHA);
    EXPECT_EQ(LeArqDynArquivo(caminho, 1, &texto), ZTARQDYN_E_FALHA);
    ASSERT_EQ(LeArqDynArquivo(caminho, 2, &texto), S_OK);
    EXPECT_EQ(texto, "abc");
}

TEST_F(CZTArqDynTest, TextoAcimaDe65535BytesERecusado) {
    const std::string caminho = Caminho("LONGO.DAT");
    unsigned offset = 0;
    // One byte more than a 16-bit length can hold. The file is made before the refusal, so only
    // its magic is there, and the offset stays 0 for the next write.
    EXPECT_EQ(GravaArqDynArquivo(caminho, std::string(65536, 'a'), &offset), ZTARQDYN_E_FALHA);
    EXPECT_EQ(Conteudo(caminho), "ZT");
    ASSERT_EQ(GravaArqDynArquivo(caminho, std::string(65535, 'b'), &offset), S_OK);
    EXPECT_EQ(offset, 2u);
    std::string texto;
    ASSERT_EQ(LeArqDynArquivo(caminho, 2, &texto), S_OK);
    EXPECT_EQ(texto.size(), 65535u);
}

TEST_F(CZTArqDynTest, LeituraParaNoPrimeiroZeroEArquivoExistenteNaoERecriado) {
    const std::string caminho = Caminho("ZERO.DAT");
    unsigned offset = 0;
    ASSERT_EQ(GravaArqDynArquivo(caminho, std::string("ab\0cd", 5), &offset), S_OK);
    // Creating it again must leave the record in place.
    ASSERT_EQ(CriaArqDyn(caminho), S_OK);
    std::string texto;
    ASSERT_EQ(LeArqDynArquivo(caminho, offset, &texto), S_OK);
    EXPECT_EQ(texto, "ab");
    // All five bytes were stored, the zero included: 2 + 2 + 5 = 9. Only the reading stops early.
    EXPECT_EQ(Conteudo(caminho).size(), 9u);
}

TEST_F(CZTArqDynTest, ArquivoAusenteSemCriarFalha) {
    CZTArqDyn arq;
    EXPECT_EQ(AbreArqDyn(Caminho("NAO.DAT"), &arq, kLe, FALSE), ZTARQDYN_E_FALHA);
    EXPECT_FALSE(std::filesystem::exists(Caminho("NAO.DAT")));
    // The null object is refused before the request to create is looked at.
    EXPECT_EQ(AbreArqDyn(Caminho("NAO.DAT"), nullptr, kLe, TRUE), ZTARQDYN_E_FALHA);
}

}  // namespace
