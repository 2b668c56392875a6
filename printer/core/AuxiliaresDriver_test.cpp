#include "printer/core/AuxiliaresDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/testing/ZtTestRoot.h"

namespace {

using lumeta_driver::CBufferResposta;

TEST(AuxiliaresDriver, AparaTiraBrancosDasDuasPontas) {
    EXPECT_EQ(lumeta_driver::Apara(" \t A B \r\n"), "A B");
    EXPECT_EQ(lumeta_driver::Apara(" \r\n\t"), "");
    EXPECT_EQ(lumeta_driver::Apara(""), "");
}

TEST(AuxiliaresDriver, ComZerosPreencheAteALargura) {
    struct Caso {
        long long numero;
        int largura;
        const char* esperado;
    };
    const Caso casos[] = {
        {7, 4, "0007"}, {12345, 2, "12345"}, {0, 0, "0"}, {-5, 3, "-005"},
        {-9223372036854775807LL - 1, 0, "-9223372036854775808"},
    };
    for (const auto& c : casos) EXPECT_EQ(lumeta_driver::ComZeros(c.numero, c.largura), c.esperado) << c.numero;
}

TEST(AuxiliaresDriver, CabeRecusaSoOQuePassaDaLargura) {
    EXPECT_TRUE(lumeta_driver::Cabe("1234", 4));
    EXPECT_TRUE(lumeta_driver::Cabe("", 0));
    EXPECT_FALSE(lumeta_driver::Cabe("12345", 4));
}

TEST(AuxiliaresDriver, TotalDoItemCortadoOuArredondado) {
    // 1,5 x 7,99 = 11,985
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(79900, 15000, true), 119800);
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(79900, 15000, false), 119900);
    // 3 x 0,33 = 0,99 exactly either way
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(3300, 30000, false), 9900);
}

TEST(AuxiliaresDriver, NumeroDoTextoZeroQuandoNaoENumero) {
    EXPECT_EQ(lumeta_driver::TextoUI2("1800"), 1800);
    EXPECT_EQ(lumeta_driver::TextoUI2("abc"), 0);
    EXPECT_EQ(lumeta_driver::TextoUI2("70000"), 0);
    EXPECT_EQ(lumeta_driver::TextoUI4("70000"), 70000u);
    EXPECT_EQ(lumeta_driver::TextoUI4("1-2"), 0u);
}

TEST(AuxiliaresDriver, BufferLeAteOTamanhoDocumentado) {
    CBufferResposta inteira(4, CBufferResposta::Leitura::Inteira, 16);
    CBufferResposta semZero(4, CBufferResposta::Leitura::SemTerminador, 16);
    EXPECT_EQ(inteira.Texto(), "");
    // An answer longer than documented lands in the spare room, and only the
    // documented part is read back.
    std::strcpy(inteira.Dados(), "ABCDEFGH");
    std::strcpy(semZero.Dados(), "ABCDEFGH");
    EXPECT_EQ(inteira.Texto(), "ABCD");
    EXPECT_EQ(semZero.Texto(), "ABC");
    std::strcpy(inteira.Dados(), "AB");
    EXPECT_EQ(inteira.Texto(), "AB");
    CBufferResposta vazio(0, CBufferResposta::Leitura::SemTerminador, 8);
    std::strcpy(vazio.Dados(), "X");
    EXPECT_EQ(vazio.Texto(), "");
}

TEST(AuxiliaresDriver, CopiaParaCallerComZeroENadaSemBuffer) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    lumeta_driver::CopiaParaCaller(buffer, "ABC");
    EXPECT_STREQ(buffer, "ABC");
    EXPECT_EQ(buffer[4], 'X');
    lumeta_driver::CopiaParaCaller(nullptr, "ABC");   // nothing to write into
}

TEST(AuxiliaresDriver, CopiaSobreSubstituiODestino) {
    ZtTempRoot raiz;
    const std::string origem = raiz.path() + "origem.txt", destino = raiz.path() + "destino.txt";
    std::ofstream(origem, std::ios::binary) << "NOVO";
    std::ofstream(destino, std::ios::binary) << "VELHO E MAIS LONGO";
    ASSERT_TRUE(lumeta_driver::CopiaSobre(origem, destino));
    std::ifstream lido(destino, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << lido.rdbuf();
    EXPECT_EQ(conteudo.str(), "NOVO");
    EXPECT_FALSE(lumeta_driver::CopiaSobre(raiz.path() + "nao-existe.txt", destino));
    EXPECT_FALSE(lumeta_driver::CopiaSobre("", destino));
    EXPECT_FALSE(lumeta_driver::CopiaSobre(origem, ""));
    EXPECT_FALSE(lumeta_driver::CopiaSobre(origem, origem));
}

}  // namespace
