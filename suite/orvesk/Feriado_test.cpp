/*
 * Checks the holiday calendar from the pure date rules up to loads from real files. The first
 * tests call the static functions with known dates. The fixture then points the registry's holiday
 * folder at a temporary one, where each test writes a company's file before loading it and asking
 * for business days. The last tests load without a folder setting and with the demonstration file
 * of the source tree.
 */
#include "suite/orvesk/Feriado.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// Day number of a written date; the casts spare the tables below from narrowing errors.
DMA D(int dia, int mes, int ano) { return MontaDMA(uint16_t(dia), uint16_t(mes), uint16_t(ano)); }

TEST(CFeriado, Pascoa) {
    struct Linha {
        uint16_t ano, dia, mes;
    };
    // 1927 and 2026 are the ends of the calendar, and 25 April, as in 1943, is the latest date
    // Easter can fall on.
    const Linha linhas[] = {{1927, 17, 4}, {2000, 23, 4}, {2024, 31, 3}, {2026, 5, 4}, {2025, 20, 4}, {1943, 25, 4}};
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.ano);
        uint16_t dia = 0, mes = 0;
        CFeriado::Pascoa(l.ano, dia, mes);
        EXPECT_EQ(dia, l.dia);
        EXPECT_EQ(mes, l.mes);
    }
}

TEST(CFeriado, FeriadosNacionais) {
    struct Linha {
        int dia, mes, ano;
        bool feriado;
    };
    // 20 November changes between 2023 and 2024. 18/02/2026, the day after Carnival Tuesday, is no
    // holiday. The two movable dates of 2024 check the distance from Easter in a leap year: 30 May
    // is day 151 and Easter day 91, 60 apart.
    const Linha linhas[] = {
        {1, 1, 2026, true},    {21, 4, 2026, true},  {1, 5, 2026, true},   {7, 9, 2026, true},
        {12, 10, 2026, true},  {2, 11, 2026, true},  {15, 11, 2026, true}, {20, 11, 2026, true},
        {20, 11, 2023, false}, {20, 11, 2024, true}, {25, 12, 2026, true}, {16, 2, 2026, true},
        {17, 2, 2026, true},   {18, 2, 2026, false}, {3, 4, 2026, true},   {4, 6, 2026, true},
        {29, 3, 2024, true},   {30, 5, 2024, true},  {15, 4, 2026, false}, {24, 12, 2026, false},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(testing::Message() << l.dia << "/" << l.mes << "/" << l.ano);
        EXPECT_EQ(CFeriado::EhFeriadoNacional(uint16_t(l.dia), uint16_t(l.mes), uint16_t(l.ano)), l.feriado);
    }
}

class CFeriadoEmpresa : public ZtRootTest {
protected:
    void SetUp() override {
        // The trailing slash matters, since Escreve appends the file name directly.
        m_pasta = m_root.path() + "feriados/";
        std::filesystem::create_directories(m_pasta);
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Feriados", m_pasta),
                  ERROR_SUCCESS);
    }
    void Escreve(const std::string& empresa, const std::string& texto) {
        // Binary mode keeps the line endings as the test wrote them. The unnamed stream closes at
        // the end of the statement, so the text is on disk before a load reads it.
        std::ofstream(m_pasta + empresa + ".txt", std::ios::binary) << texto;
    }
    std::string m_pasta;
};

TEST_F(CFeriadoEmpresa, DiaUtilAntesOuDepois) {
    // Mixes the accepted forms: a comment, a blank line, leading blanks, a tab before the
    // description, dates with and without a year, and CRLF endings. Four lines hold holidays,
    // hence the 4 expected below.
    Escreve("DEMO",
            "# feriados da empresa\r\n"
            "09/07 Revolucao Constitucionalista\r\n"
            "\r\n"
            "  24/12/2026\tVespera de Natal\r\n"
            "29/02 ano bissexto\r\n"
            "31/12/2026 Balanco\r\n");
    CFeriado feriado;
    int32_t quantidade = -1;
    ASSERT_EQ(feriado.InicializaFinanc("DEMO", &quantidade), 0);
    EXPECT_EQ(quantidade, 4);
    EXPECT_TRUE(feriado.Carregado());

    struct Linha {
        const char* nome;
        DMA dia;
        bool antecipa;
        DMA esperado;
    };
    // Some cases cross several kinds of closed day. 24/12/2026 is a Thursday and a holiday of the
    // file; after it come Christmas, Saturday and Sunday, so it moves to Monday the 28th.
    // Backwards, Christmas passes the 24th and stops at the 23rd.
    const Linha linhas[] = {
        {"Sexta-feira Santa antecipada", D(3, 4, 2026), true, D(2, 4, 2026)},
        {"sexta 20/11 adiada para segunda", D(20, 11, 2026), false, D(23, 11, 2026)},
        {"segunda de Carnaval adiada para quarta", D(16, 2, 2026), false, D(18, 2, 2026)},
        {"feriado anual da empresa", D(9, 7, 2026), false, D(10, 7, 2026)},
        {"feriado anual da empresa em outro ano", D(9, 7, 2025), true, D(8, 7, 2025)},
        {"feriado unico da empresa, Natal e fim de semana", D(24, 12, 2026), false, D(28, 12, 2026)},
        {"feriado unico so no seu ano", D(24, 12, 2025), false, D(24, 12, 2025)},
        {"29/02 nos anos bissextos", D(29, 2, 2024), false, D(1, 3, 2024)},
        {"dia util volta igual", D(15, 4, 2026), true, D(15, 4, 2026)},
        {"domingo antecipado para sexta", D(12, 4, 2026), true, D(10, 4, 2026)},
        {"sem dia util depois do ultimo do calendario", D(31, 12, 2026), false, 0},
        {"ultimo dia do calendario antecipado", D(31, 12, 2026), true, D(30, 12, 2026)},
        {"Natal antecipado passa pelo feriado unico", D(25, 12, 2026), true, D(23, 12, 2026)},
        {"dia 0 volta como esta", 0, false, 0},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(feriado.GetDiaUtilFinanc(0, l.dia, false, l.antecipa, 0), l.esperado);
    }
}

TEST_F(CFeriadoEmpresa, ArquivoAusenteOuCodigoComCaminho) {
    Escreve("x", "09/07 fora da pasta\n");
    CFeriado feriado;
    // This load succeeds and sets the flag, so the first refused code below must turn it off on
    // the same object.
    EXPECT_EQ(feriado.InicializaFinanc("SEMARQUIVO", nullptr), 0);   // no file: no company holidays
    EXPECT_TRUE(feriado.Carregado());
    for (const char* codigo : {"../x", "a/b", "a\\b", "..", ""}) {
        SCOPED_TRACE(codigo);
        // Starts at -1 to show that a refused load writes the 0 itself.
        int32_t quantidade = -1;
        EXPECT_LT(feriado.InicializaFinanc(codigo, &quantidade), 0);
        EXPECT_EQ(quantidade, 0);
        EXPECT_FALSE(feriado.Carregado());
        // Not loaded, it still answers from weekends and national holidays.
        EXPECT_EQ(feriado.GetDiaUtilFinanc(0, D(20, 11, 2026), false, false, 0), D(23, 11, 2026));
        EXPECT_EQ(feriado.GetDiaUtilFinanc(0, D(9, 7, 2026), false, false, 0), D(9, 7, 2026));
    }
}

TEST_F(CFeriadoEmpresa, LinhaMalFormadaFalhaACarga) {
    // One broken rule each: no slash, day 32, a day February never has, 29/02 in a common year,
    // month 13, a two-digit year, text joined to the date, and no digits at all.
    const char* linhas[] = {"9-7 errado", "32/01 dia demais", "30/02 nunca", "29/02/2025 ano comum",
                            "01/13 mes demais", "01/01/26 ano curto", "01/01x colado", "texto"};
    for (const char* linha : linhas) {
        SCOPED_TRACE(linha);
        Escreve("RUIM", std::string("09/07 bom\n") + linha + "\n");
        CFeriado feriado;
        int32_t quantidade = -1;
        // The diagnostic is expected on stderr. Each pass starts a new capture, and reading it
        // ends that capture.
        testing::internal::CaptureStderr();
        EXPECT_EQ(feriado.InicializaFinanc("RUIM", &quantidade), CFeriado::kErroLinha);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("RUIM.txt:2:"), std::string::npos);
        EXPECT_EQ(quantidade, 0);
        EXPECT_FALSE(feriado.Carregado());
        EXPECT_EQ(feriado.GetDiaUtilFinanc(0, D(9, 7, 2026), false, false, 0), D(9, 7, 2026));
    }
}

TEST(CFeriado, SemPastaDeFeriadosNaoHaFeriadosDaEmpresa) {
    // No "Feriados" value is written here, so the load is expected to find no folder and answer 0.
    ZtTempRoot raiz;
    CFeriado feriado;
    EXPECT_EQ(feriado.InicializaFinanc("DEMO", nullptr), 0);
    EXPECT_TRUE(feriado.EhDiaUtil(D(9, 7, 2026)));
    EXPECT_FALSE(feriado.EhDiaUtil(D(11, 7, 2026)));   // Saturday
    EXPECT_FALSE(feriado.EhDiaUtil(0));
}

}  // namespace

namespace {

TEST(CFeriado, ArquivoDeDemonstracaoCarrega) {
    ZtTempRoot raiz;
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Feriados",
                                  ZtSourceDir() + "data/Feriados/"),
              ERROR_SUCCESS);
    CFeriado feriado;
    int32_t quantidade = 0;
    ASSERT_EQ(feriado.InicializaFinanc("DEMO", &quantidade), 0);
    EXPECT_EQ(quantidade, 4);
    // Day numbers are consecutive, so one less than 26 January is the 25th.
    EXPECT_FALSE(feriado.EhDiaUtil(D(26, 1, 2026) - 1));   // 25/01: Sunday anyway
    EXPECT_FALSE(feriado.EhDiaUtil(D(9, 7, 2026)));
    // 9 July and 24 December 2026 are both Thursdays and no national holidays, so these two
    // answers depend on the file's lines.
    EXPECT_FALSE(feriado.EhDiaUtil(D(24, 12, 2026)));
}

}  // namespace
