/*
 * Exercises the file-per-period class on real files: names built from period codes, the way back
 * from a folder listing to codes, texts addressed by byte offset, and record counts taken from the
 * file length. A small derived class supplies the prefix, and the fixture points it at its own
 * folder before the test body runs. Empty files are created without going through the class, so
 * the listing is judged by names alone.
 */
#include "foundation/files/ZTArqEx_.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/testing/ZtTestRoot.h"

namespace {

class ArquivoVendas : public CZTArqEx_ {
public:
    std::string GetPrefixo() const override { return "JQVEN"; }
};

class CZTArqExPeriodoTest : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = m_root.path() + "periodos/";
        std::filesystem::create_directories(m_pasta);
        m_arq.SetPasta(m_pasta);
    }
    void Cria(const std::string& nome) { std::ofstream(m_pasta + nome) << ""; }
    std::string m_pasta;
    ArquivoVendas m_arq;
};

// Both codes are year x 12 + month - 22176. 2135 + 22176 = 24311 = 2025 x 12 + 11, hence 1125. The
// 1200 month codes span exactly a century, January 1927 to December 2026, so an MMYY name stands
// for one code.
TEST_F(CZTArqExPeriodoTest, NomesPorPeriodo) {
    EXPECT_EQ(m_arq.NomeArquivo(), m_pasta + "JQVEN.DAT");
    EXPECT_EQ(m_arq.NomeArquivoMes(2135), m_pasta + "JQVEN1125.DAT");   // November 2025
    EXPECT_EQ(m_arq.NomeArquivoMes(949), m_pasta + "JQVEN0127.DAT");
    EXPECT_EQ(m_arq.NomeArquivoMes(948), "");
    EXPECT_EQ(m_arq.NomeArquivoMes(2149), "");
    EXPECT_EQ(m_arq.NomeArquivoDia(1), m_pasta + "JQVEN184801.DAT");
    EXPECT_EQ(m_arq.NomeArquivoDia(0), "");
    EXPECT_EQ(m_arq.NomeArquivoDia(34441), "");
    EXPECT_EQ(m_arq.SetExtensao("TXT"), ".DAT");
    EXPECT_EQ(m_arq.NomeArquivo(), m_pasta + "JQVEN.TXT");
}

TEST_F(CZTArqExPeriodoTest, EnumeraOsPeriodosQueExistem) {
    Cria("JQVEN1125.DAT");
    Cria("JQVEN0126.DAT");
    Cria("JQVEN1325.DAT");   // no month 13
    Cria("JQVENAB25.DAT");
    Cria("OUTRO1125.DAT");
    Cria("JQVEN202512.DAT");
    std::set<uint16_t> meses;
    ASSERT_EQ(m_arq.EnumeraMeses(meses), S_OK);
    EXPECT_EQ(meses, (std::set<uint16_t>{2135, 2137}));
    EXPECT_TRUE(m_arq.ExisteArquivoMes(2135));
    EXPECT_FALSE(m_arq.ExisteArquivoMes(2136));

    std::set<uint16_t> dias;
    ASSERT_EQ(m_arq.EnumeraDias(dias), S_OK);
    // 24312 - 22176 = 2136. The same number as a month code would need JQVEN1225.DAT, which is why
    // ExisteArquivoMes(2136) is false above.
    EXPECT_EQ(dias, (std::set<uint16_t>{static_cast<uint16_t>(2025 * 12 + 12 - 22176)}));

    m_arq.SetPasta(m_root.path() + "nao-existe/");
    EXPECT_EQ(m_arq.EnumeraMeses(meses), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

TEST_F(CZTArqExPeriodoTest, TextosPorOffset) {
    const std::string caminho = m_arq.NomeArquivoMes(2135);
    int32_t primeiro = 0;
    ASSERT_EQ(m_arq.AcrescentaTexto(caminho, "abc", &primeiro), S_OK);
    EXPECT_EQ(primeiro, 4);   // after the zero block of the new file
    int32_t segundo = 0;
    ASSERT_EQ(m_arq.AcrescentaTexto(caminho, "defgh", &segundo), S_OK);
    // Four zero bytes plus "abc" and its zero end at 8; "defgh" and its zero then end at 14.
    EXPECT_EQ(segundo, 8);
    std::string texto;
    ASSERT_EQ(m_arq.LeTexto(caminho, segundo, 6, &texto), S_OK);
    EXPECT_EQ(texto, "defgh");
    int32_t offset = primeiro;
    ASSERT_EQ(m_arq.GravaBytes(caminho, &offset, "x", 1), S_OK);
    ASSERT_EQ(m_arq.LeTexto(caminho, primeiro, 4, &texto), S_OK);
    EXPECT_EQ(texto, "xbc");
    int32_t fora = 100;
    EXPECT_EQ(m_arq.GravaBytes(caminho, &fora, "x", 1), static_cast<HRESULT>(0x80040000u | 16021u));
    int32_t tamanho = 0;
    ASSERT_EQ(m_arq.TamanhoArquivo(caminho, &tamanho), S_OK);
    EXPECT_EQ(tamanho, 14);
}

TEST_F(CZTArqExPeriodoTest, VerificaEContaRegistros) {
    const std::string caminho = m_arq.NomeArquivo();
    int32_t n = -1;
    ASSERT_EQ(m_arq.QuantidadeRegistros(caminho, 16, &n), S_OK);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(m_arq.VerificaArquivo(caminho, 16, true), S_OK);
    EXPECT_EQ(std::filesystem::file_size(caminho), 16u);
    m_arq.Fecha();
    std::ofstream(caminho, std::ios::app) << std::string(40, 'x');
    EXPECT_EQ(m_arq.VerificaArquivo(caminho, 16, true), ZTARQ_E_TAMANHO_INVALIDO);
    ASSERT_EQ(m_arq.QuantidadeRegistros(caminho, 16, &n), S_OK);
    // The length is 16 + 40 = 56. 56 % 16 = 8 fails the check, while the count drops the partial
    // record and record zero: 56 / 16 - 1 = 2.
    EXPECT_EQ(n, 2);
}

}  // namespace
