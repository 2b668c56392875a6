/*
 * Checks due-day rules in two stages. A table of rules and days goes through CalculaVencimento
 * with mode 0, so the business-day step stays out and only weekday, fixed-day and added-day steps
 * count. The DiaUtil fixture then writes a holiday file for one company, points the registry at
 * its folder and repeats the calculation with modes 'A' and 'P'. The last test follows the loaded
 * flag through a first load, a second Inicializa, a refused company and a calculator that does not
 * adjust. Each calculator gets its company through Inicializa before it is used.
 */
#include "pos/payment/ZTCalculaVencimento.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// The defaults add up to the empty rule, so a case names just the parts it tests. At most four
// fixed days may be given, because they are written straight into cDiasFixos.
CZTCalculaVencimentoDados Regra(std::initializer_list<int> fixos = {}, int semana = 0, int adicionar = 0,
                                bool pulaUm = false, char modo = 0) {
    CZTCalculaVencimentoDados r;
    int k = 0;
    for (int f : fixos) r.cDiasFixos[k++] = static_cast<int8_t>(f);
    r.cDiaSemana = static_cast<int8_t>(semana);
    r.cDiasAdicionar = static_cast<int8_t>(adicionar);
    r.bPulaUm = pulaUm;
    r.cModo = modo;
    return r;
}

// The day goes through MontaDMA, which cuts one past the end of the month, so a mistyped date in a
// case would not fail by itself.
DMA D(int dia, int mes, int ano) { return MontaDMA(uint16_t(dia), uint16_t(mes), uint16_t(ano)); }

// One row of the table; an expected day of 0 means that the calculator must refuse the day or the
// result.
struct Caso {
    const char* nome;
    CZTCalculaVencimentoDados regra;
    DMA dia;
    DMA esperado;
};

// 15/04/2026 is a Wednesday, 13/04/2026 a Monday, 31/12/2026 a Thursday.
const Caso kCasos[] = {
    {"regra vazia: o dia volta", Regra(), D(15, 4, 2026), D(15, 4, 2026)},
    {"regra vazia: dia 0 da 0", Regra(), 0, 0},
    {"segunda a partir de quarta: +5", Regra({}, 2), D(15, 4, 2026), D(20, 4, 2026)},
    {"segunda a partir de segunda: o mesmo dia", Regra({}, 2), D(13, 4, 2026), D(13, 4, 2026)},
    {"segunda pulando uma, de quarta: +7 a mais", Regra({}, 2, 0, true), D(15, 4, 2026), D(27, 4, 2026)},
    {"segunda pulando uma, de segunda", Regra({}, 2, 0, true), D(13, 4, 2026), D(20, 4, 2026)},
    {"dias 10 e 25 a partir do dia 12: o 25", Regra({10, 25}), D(12, 4, 2026), D(25, 4, 2026)},
    {"dias 10 e 25 pulando um: o 10 do mes seguinte", Regra({10, 25}, 0, 0, true), D(12, 4, 2026),
     D(10, 5, 2026)},
    {"dia 31 em abril: o 30", Regra({31}), D(12, 4, 2026), D(30, 4, 2026)},
    {"dia 30 a partir de 31/01: fevereiro atravessado, 30/03", Regra({30}), D(31, 1, 2026), D(30, 3, 2026)},
    {"dia 45 a partir de 12/04: rebaixado a 30/04", Regra({45}), D(12, 4, 2026), D(30, 4, 2026)},
    {"primeiro dia fixo -1: como sem dia fixo", Regra({-1, 20}, 0, 5), D(12, 4, 2026), D(17, 4, 2026)},
    {"dias a somar -3", Regra({}, 0, -3), D(15, 4, 2026), D(12, 4, 2026)},
    {"dias a somar 127", Regra({}, 0, 127), D(1, 1, 2026), D(8, 5, 2026)},
    {"dia fixo 10 depois de 20/12/2026: fora do calendario", Regra({10}), D(20, 12, 2026), 0},
    {"segunda depois de 31/12/2026: fora do calendario", Regra({}, 2), D(31, 12, 2026), 0},
    {"um dia depois de 31/12/2026: fora do calendario", Regra({}, 0, 1), D(31, 12, 2026), 0},
    {"tres dias antes de 01/01/1927: fora do calendario", Regra({}, 0, -3), D(1, 1, 1927), 0},
};

class CasosDoVencimento : public ::testing::TestWithParam<Caso> {};

TEST_P(CasosDoVencimento, CalculaVencimento) {
    const Caso& c = GetParam();
    CZTCalculaVencimento calculo;
    calculo.Inicializa("DEMO", 1, 1);
    EXPECT_EQ(calculo.CalculaVencimento(c.regra, c.dia), c.esperado);
}

// gtest takes only letters, digits and underscores in these names, so the index is used instead of
// the case's text: Caso3 is the fourth row, the Monday that stays where it is.
INSTANTIATE_TEST_SUITE_P(Borda, CasosDoVencimento, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& p) { return "Caso" + std::to_string(p.index); });

// The copy is checked at the last fixed day and the reserved byte because Limpa touches neither:
// after it days 6, 7 and 8 are still in the array, and the first day at 0 is what switches them
// off.
TEST(CZTCalculaVencimentoDados, LimpaEsvaziaARegraECopiaLevaTudo) {
    CZTCalculaVencimentoDados r = Regra({5, 6, 7, 8}, 3, 4, true, 'A');
    r.cReservado[1] = 9;
    const CZTCalculaVencimentoDados copia(r);
    EXPECT_EQ(copia.cDiasFixos[3], 8);
    EXPECT_EQ(copia.cReservado[1], 9);
    EXPECT_EQ(copia.cModo, 'A');
    r.Limpa();
    EXPECT_EQ(r.cModo, 0);
    EXPECT_EQ(r.cDiasFixos[0], 0);
    EXPECT_EQ(r.cDiaSemana, 0);
    EXPECT_EQ(r.cDiasAdicionar, 0);
    EXPECT_FALSE(r.bPulaUm);
}

// The business-day step, with the company's own holidays in its file.
class DiaUtil : public ZtRootTest {
protected:
    // The file is named after the company code, and the temporary stream closes it at the end of
    // its statement, before any test reads it. If the registry write fails, the ASSERT keeps the
    // test body from running.
    void SetUp() override {
        const std::string pasta = m_root.path() + "feriados/";
        std::filesystem::create_directories(pasta);
        std::ofstream(pasta + "DEMO.txt") << "09/07 Revolucao Constitucionalista\r\n";
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Feriados", pasta), ERROR_SUCCESS);
    }

    // A new calculator for each call, so no holidays are carried from one company to the next. The
    // rule holds nothing but the mode, so any change of the day comes from the business-day step.
    DMA Calcula(const std::string& empresa, char modo, DMA dia, bool ajusta = true) {
        CZTCalculaVencimento calculo;
        calculo.Inicializa(empresa, 1, 1);
        calculo.DefineAjuste(ajusta, false, 0);
        return calculo.CalculaVencimento(Regra({}, 0, 0, false, modo), dia);
    }
};

TEST_F(DiaUtil, AntecipaOuPostergaParaODiaUtil) {
    struct Linha {
        const char* nome;
        const char* empresa;
        char modo;
        DMA dia;
        DMA esperado;
    };
    const Linha linhas[] = {
        {"A na Sexta-feira Santa", "DEMO", 'A', D(3, 4, 2026), D(2, 4, 2026)},
        {"P na sexta 20/11: segunda 23/11", "DEMO", 'P', D(20, 11, 2026), D(23, 11, 2026)},
        {"P na segunda de Carnaval: quarta 18/02", "DEMO", 'P', D(16, 2, 2026), D(18, 2, 2026)},
        {"P no feriado da empresa", "DEMO", 'P', D(9, 7, 2026), D(10, 7, 2026)},
        {"A no feriado da empresa", "DEMO", 'A', D(9, 7, 2026), D(8, 7, 2026)},
        {"dia util fica", "DEMO", 'A', D(15, 4, 2026), D(15, 4, 2026)},
        {"outro modo: sem ajuste", "DEMO", 'X', D(20, 11, 2026), D(20, 11, 2026)},
        {"empresa sem arquivo: so feriados nacionais", "OUTRA", 'P', D(9, 7, 2026), D(9, 7, 2026)},
        {"codigo com caminho: so feriados nacionais", "../DEMO", 'P', D(9, 7, 2026), D(9, 7, 2026)},
        {"codigo com caminho: nacional ainda vale", "../DEMO", 'P', D(20, 11, 2026), D(23, 11, 2026)},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(Calcula(l.empresa, l.modo, l.dia), l.esperado);
    }
    // 20/11/2026 moves to the 23rd in the table above; with the adjustment off the same mode 'P'
    // leaves it alone.
    EXPECT_EQ(Calcula("DEMO", 'P', D(20, 11, 2026), false), D(20, 11, 2026));
}

TEST_F(DiaUtil, FeriadosCarregadosUmaVezEEsquecidosAoReinicializar) {
    CZTCalculaVencimento calculo;
    calculo.Inicializa("DEMO", 1, 1);
    EXPECT_FALSE(calculo.FeriadosCarregados());
    // Nothing is loaded by Inicializa itself; the first calculation that needs a business day does
    // it.
    calculo.CalculaVencimento(Regra({}, 0, 0, false, 'P'), D(9, 7, 2026));
    EXPECT_TRUE(calculo.FeriadosCarregados());
    calculo.Inicializa("DEMO", 1, 1);   // the first hook forgets them
    EXPECT_FALSE(calculo.FeriadosCarregados());

    CZTCalculaVencimento recusado;
    recusado.Inicializa("a/b", 1, 1);
    // Adjusting is on by default, so this call does try to load; the flag stays false because it
    // is set only when the load returns 0 or more.
    recusado.InicializaFeriados();
    EXPECT_FALSE(recusado.FeriadosCarregados());

    CZTCalculaVencimento semAjuste;
    semAjuste.Inicializa("DEMO", 1, 1);
    semAjuste.DefineAjuste(false, false, 0);
    // Here the call returns before any load, since DefineAjuste has turned the adjustment off.
    semAjuste.InicializaFeriados();
    EXPECT_FALSE(semAjuste.FeriadosCarregados());
}

}  // namespace
