// A whole day at the till on each printer brand, through the real main
// window: company opening, day opening, four coupons (cash with change and an
// item cancelled, card through the TEF manager, instalments with a cheque,
// one cancelled), supply, withdrawal, X reading, synchronisation and the day
// closing with its Z reduction, Mapa Resumo and upload. Then the day is
// checked from the outside: the printer's tape, journal and counters, the
// local movement files, the central database, the TEF manager's ledger and
// the per-sale export files. The screens' pictures go to the build folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "printer/core/Lumeta.h"

namespace {

class DiaCompletoTeste : public ZtRootTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_P(DiaCompletoTeste, TheScriptedDayPasses) {
    SOpcoesDia opcoes;
    opcoes.marca = GetParam();
    opcoes.pastaFotos = ZtBinDir() + "../telas";
    ::mkdir(opcoes.pastaFotos.c_str(), 0755);
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    const bool passou = dia.Executa(0, CDiaRoteiro::Passos().size());
    std::string caixas;
    for (const std::string& c : dia.CaixasMostradas()) caixas += c + "\n";
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;
    EXPECT_EQ(CDiaRoteiro::PassosFeitos(), CDiaRoteiro::Passos().size());
}

INSTANTIATE_TEST_SUITE_P(Marcas, DiaCompletoTeste,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
