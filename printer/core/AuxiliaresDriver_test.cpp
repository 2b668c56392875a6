/*
 * Exercises the driver helpers with plain values, tables of accepted and refused texts, and real
 * files in a temporary folder. The tables carry the expected verdict beside each input, and the
 * converted value is compared only where the input is to be accepted. The cases lean towards the
 * edges: wrong widths, impossible days, the smallest number, exact halves, zero sizes and null
 * pointers.
 */
#include "printer/core/AuxiliaresDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/testing/ZtTestRoot.h"

namespace {

using lumeta_driver::CBufferResposta;

// A date or time a printer answered is whole only as its digits of a real
// day or time; the day comes out as the date functions read it.
TEST(AuxiliaresDriver, DataEHoraInteirasSoDeDigitosDeUmDiaReal) {
    struct Data {
        const char* texto;
        size_t largura;
        // Whether all zeros count as an answer; the same "000000" is accepted with it and refused
        // without it.
        bool zerosValem;
        bool inteira;
        DMA dia;
    };
    // Widths 6 and 8 name the same day, with a two-digit or four-digit year. The refusals cover a
    // month 13, a month 00, a 31 November, a 29 February outside a leap year, and a text one digit
    // too long or too short for its width.
    const Data datas[] = {
        {"110326", 6, false, true, MontaDMA(11, 3, 2026)},  {"11032026", 8, false, true, MontaDMA(11, 3, 2026)},
        {"290224", 6, false, true, MontaDMA(29, 2, 2024)},  {"000000", 6, true, true, 0},
        {"00000000", 8, true, true, 0},                      {"000000", 6, false, false, 0},
        {"110327", 6, false, true, 0},                        // a real day past the system's last
        {"11032", 6, false, false, 0},                        // cut
        {"110", 6, false, false, 0},                          {"", 6, true, false, 0},
        {"11O326", 6, false, false, 0},                       // a letter for a digit
        {"bbadcg", 6, false, false, 0},                       {"320326", 6, false, false, 0},
        {"311126", 6, false, false, 0},                       {"291325", 6, false, false, 0},
        {"290225", 6, false, false, 0},                       {"001026", 6, false, false, 0},
        {"1103261", 6, false, false, 0},                      {"110326", 8, false, false, 0},
        {"11/03/26", 8, false, false, 0},
    };
    for (const Data& d : datas) {
        SCOPED_TRACE(std::string(d.texto) + " " + std::to_string(d.largura));
        // Starts at a value no row expects, so an accepted date that left the output unwritten
        // would show, above all where 0 is expected.
        DMA dia = 12345;
        EXPECT_EQ(lumeta_driver::DataInteira(d.texto, d.largura, d.zerosValem, &dia), d.inteira);
        if (d.inteira) {
            EXPECT_EQ(dia, d.dia);
        }
    }
    struct Hora {
        const char* texto;
        bool inteira;
        uint32_t hhmmss;
    };
    // The time comes out as one number, so "090000" reads as 90000. Hour 24, minute 60 and second
    // 60 each fail in a row of their own, with the other parts valid.
    const Hora horas[] = {{"090000", true, 90000}, {"000000", true, 0},      {"235959", true, 235959},
                          {"240000", false, 0},    {"126000", false, 0},     {"120060", false, 0},
                          {"090", false, 0},       {"", false, 0},           {"j90000", false, 0},
                          {"0900000", false, 0},   {"09:00:00", false, 0}};
    for (const Hora& h : horas) {
        SCOPED_TRACE(h.texto);
        // 777 is no expected time, so an output left unwritten is noticed for midnight too, which
        // reads as 0.
        uint32_t hhmmss = 777;
        EXPECT_EQ(lumeta_driver::HoraInteira(h.texto, &hhmmss), h.inteira);
        if (h.inteira) {
            EXPECT_EQ(hhmmss, h.hhmmss);
        }
    }
}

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
    // A width smaller than the number cuts nothing: 12345 with width 2 stays whole. The smallest
    // long long is written as a subtraction because its digits alone do not fit the type as a
    // positive literal.
    const Caso casos[] = {
        {7, 4, "0007"}, {12345, 2, "12345"}, {0, 0, "0"}, {-5, 3, "-005"},
        {-9223372036854775807LL - 1, 0, "-9223372036854775808"},
    };
    for (const auto& c : casos) EXPECT_EQ(lumeta_driver::ComZeros(c.numero, c.largura), c.esperado) << c.numero;
}

TEST(AuxiliaresDriver, CabeRecusaSoOQuePassaDaLargura) {
    EXPECT_TRUE(lumeta_driver::Cabe("1234", 4));
    // An empty text fits even a field of width 0.
    EXPECT_TRUE(lumeta_driver::Cabe("", 0));
    EXPECT_FALSE(lumeta_driver::Cabe("12345", 4));
}

TEST(AuxiliaresDriver, TotalDoItemCortadoOuArredondado) {
    // 1,5 x 7,99 = 11,985
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(79900, 15000, true), 119800);
    // 1198.5 cents lie exactly on the half, so this case tells rounding up from cutting.
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(79900, 15000, false), 119900);
    // 3 x 0,33 = 0,99 exactly either way
    EXPECT_EQ(lumeta_driver::TotalItemCalculado(3300, 30000, false), 9900);
}

TEST(AuxiliaresDriver, NumeroDoTextoZeroQuandoNaoENumero) {
    EXPECT_EQ(lumeta_driver::TextoUI2("1800"), 1800);
    EXPECT_EQ(lumeta_driver::TextoUI2("abc"), 0);
    // 70000 is past 65535, the largest 16-bit value, and gives 0 rather than a wrapped number; the
    // 32-bit reader below takes it whole.
    EXPECT_EQ(lumeta_driver::TextoUI2("70000"), 0);
    EXPECT_EQ(lumeta_driver::TextoUI4("70000"), 70000u);
    EXPECT_EQ(lumeta_driver::TextoUI4("1-2"), 0u);
}

TEST(AuxiliaresDriver, BufferLeAteOTamanhoDocumentado) {
    CBufferResposta inteira(4, CBufferResposta::Leitura::Inteira, 16);
    // Same documented size as above, but one place is kept for the zero, so only three characters
    // are read back.
    CBufferResposta semZero(4, CBufferResposta::Leitura::SemTerminador, 16);
    EXPECT_EQ(inteira.Texto(), "");
    // An answer longer than documented lands in the spare room, and only the
    // documented part is read back.
    std::strcpy(inteira.Dados(), "ABCDEFGH");
    // The eight letters and their zero take 9 of the 20 bytes that size and spare room make
    // together.
    std::strcpy(semZero.Dados(), "ABCDEFGH");
    EXPECT_EQ(inteira.Texto(), "ABCD");
    EXPECT_EQ(semZero.Texto(), "ABC");
    // A shorter answer written over a longer one ends at its own zero, though older letters still
    // lie behind it.
    std::strcpy(inteira.Dados(), "AB");
    EXPECT_EQ(inteira.Texto(), "AB");
    // With size 0 the written letter lands wholly in the spare room and nothing is read back.
    CBufferResposta vazio(0, CBufferResposta::Leitura::SemTerminador, 8);
    std::strcpy(vazio.Dados(), "X");
    EXPECT_EQ(vazio.Texto(), "");
}

TEST(AuxiliaresDriver, CopiaParaCallerComZeroENadaSemBuffer) {
    char buffer[8];
    // Filled beforehand so that a byte written past the copied zero can be seen.
    std::memset(buffer, 'X', sizeof buffer);
    lumeta_driver::CopiaParaCaller(buffer, "ABC");
    EXPECT_STREQ(buffer, "ABC");
    // "ABC" takes places 0 to 2 and its zero place 3; place 4 must be untouched.
    EXPECT_EQ(buffer[4], 'X');
    lumeta_driver::CopiaParaCaller(nullptr, "ABC");   // nothing to write into
}

TEST(AuxiliaresDriver, CopiaSobreSubstituiODestino) {
    ZtTempRoot raiz;
    const std::string origem = raiz.path() + "origem.txt", destino = raiz.path() + "destino.txt";
    std::ofstream(origem, std::ios::binary) << "NOVO";
    // The old content is longer than the new, so a copy that did not replace the whole file would
    // leave a tail.
    std::ofstream(destino, std::ios::binary) << "VELHO E MAIS LONGO";
    ASSERT_TRUE(lumeta_driver::CopiaSobre(origem, destino));
    std::ifstream lido(destino, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << lido.rdbuf();
    EXPECT_EQ(conteudo.str(), "NOVO");
    EXPECT_FALSE(lumeta_driver::CopiaSobre(raiz.path() + "nao-existe.txt", destino));
    EXPECT_FALSE(lumeta_driver::CopiaSobre("", destino));
    EXPECT_FALSE(lumeta_driver::CopiaSobre(origem, ""));
    // Copying a file onto itself is an error for copy_file, even when overwriting is allowed.
    EXPECT_FALSE(lumeta_driver::CopiaSobre(origem, origem));
}

}  // namespace
