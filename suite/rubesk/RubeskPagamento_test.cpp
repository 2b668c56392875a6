/*
 * Checks the two payment lookups without Qt, on small binary files written under the test root.
 * Each test writes a zero record and two real ones, sets positions directly, then types codes and
 * resolves them. The same object is used throughout a test, so each step also shows that the
 * previous record's name or position was replaced.
 */
#include "suite/rubesk/RubeskPagamento.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

namespace {

// A local file: its zero record 0, then the records.
template <class R>
void GravaLocal(const std::string& caminho, const std::vector<R>& registros) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    const R zero{};
    f.write(reinterpret_cast<const char*>(&zero), sizeof zero);
    f.write(reinterpret_cast<const char*>(registros.data()), static_cast<std::streamsize>(registros.size() * sizeof(R)));
}

class RubeskPagamento : public ZtRootTest {
protected:
    std::string Arq(const std::string& nome) { return m_root.path() + nome; }
};

}  // namespace

TEST_F(RubeskPagamento, CondicaoPorCodigoENomeNoRotulo) {
    REG_DPL_CONDPGTO a{}, b{};
    a.iPonteiroCondPgto = 20;
    std::snprintf(a.cTexto8, sizeof a.cTexto8, "%s", "3060");
    std::snprintf(a.cTexto20, sizeof a.cTexto20, "%s", "30/60 DIAS");
    // This condition gets no code text, so it can be reached by its number alone.
    b.iPonteiroCondPgto = 21;
    std::snprintf(b.cTexto20, sizeof b.cTexto20, "%s", "A VISTA");
    GravaLocal(Arq("17.dat"), std::vector{a, b});
    CEditCondPgtoDplLogica c;
    c.SetNomeArqCondPgto(Arq("17.dat"));
    EXPECT_TRUE(c.SetPosicaoCondPgto(20));
    EXPECT_EQ(c.GetCodigo(), "3060");
    EXPECT_EQ(c.GetNome(), "30/60 DIAS");
    // The failed lookup must also drop the name left by condition 20.
    EXPECT_FALSE(c.SetPosicaoCondPgto(99));
    EXPECT_EQ(c.GetNome(), "");
    c.SetTextoDigitado("3060");
    c.ResolveDigitado();
    EXPECT_EQ(c.GetPosicaoCondPgto(), 20);
    // No record has the text "21", so the match comes from the number.
    c.SetTextoDigitado("21");
    c.ResolveDigitado();
    EXPECT_EQ(c.GetPosicaoCondPgto(), 21);
    EXPECT_EQ(c.GetNome(), "A VISTA");
    c.SetTextoDigitado("XYZ");
    c.ResolveDigitado();
    EXPECT_EQ(c.GetPosicaoCondPgto(), 0);
    EXPECT_EQ(c.GetNome(), "");
}

TEST_F(RubeskPagamento, FormaPorPosicaoEPorCodigo) {
    REG_DPL_FORMAPGTO d{}, c{};
    d.iPonteiroFormaPgto = 10;
    std::snprintf(d.cNome, sizeof d.cNome, "%s", "DINHEIRO");
    c.iPonteiroFormaPgto = 11;
    std::snprintf(c.cNome, sizeof c.cNome, "%s", "CHEQUE");
    GravaLocal(Arq("16.dat"), std::vector{d, c});
    CEditFormaPgtoDplLogica f;
    f.SetNomeArqFormaPgto(Arq("16.dat"));
    // Position 2 is the second record after the zero record, the one with code 11.
    EXPECT_TRUE(f.SetPosicaoFormaPgto(2));
    EXPECT_EQ(f.GetCodigo(), "11");
    EXPECT_EQ(f.GetNome(), "CHEQUE");
    EXPECT_FALSE(f.SetPosicaoFormaPgto(3));
    EXPECT_EQ(f.GetPosicaoFormaPgto(), 0);
    // The typed 10 is a form's code, and it resolves to position 1.
    f.SetTextoDigitado("10");
    f.ResolveDigitado();
    EXPECT_EQ(f.GetPosicaoFormaPgto(), 1);
    EXPECT_EQ(f.GetNome(), "DINHEIRO");
}
