/*
 * Checks the match with a table of names and patterns, and the listing with a real folder that
 * holds matching files, other files and a directory with a matching name.
 */
#include "foundation/files/ListaPadrao.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/testing/ZtTestRoot.h"

namespace {

// Some pairs appear with soDigitos on and off, so that only the digit rule decides: the X of
// 26121XCC.DAT fails a '?' in one and passes in the other. 2612145CC.DAT fails because the pattern
// wants 'C' after six digits and finds '5'. The row ending in "-ECF" shows that the pattern must
// use up the whole name.
TEST(ListaPadrao, NomeConferePadrao) {
    struct Caso {
        const char* nome;
        const char* padrao;
        bool soDigitos;
        bool esperado;
    } casos[] = {
        {"261214CC.DAT", "??????CC.DAT", true, true},
        {"261214cc.dat", "??????CC.DAT", true, true},
        {"26121XCC.DAT", "??????CC.DAT", true, false},
        {"26121XCC.DAT", "??????CC.DAT", false, true},
        {"2612145CC.DAT", "??????CC.DAT", true, false},
        {"JQAP1226.DAT", "JQAP*.DAT", true, true},
        {"JQAPLLog.dat", "JQAP*.DAT", true, false},
        {"JQAPLLog.dat", "JQAP????.DAT", true, false},
        {"JQAPLLog.dat", "JQAP*.DAT", false, true},
        {"JQAPLLog.dat", "JQAP????.DAT", false, true},
        {"2612LCOO.DAT", "*LCOO.DAT", true, true},
        {"261214CI.DAT", "*CI.DAT", true, true},
        {"261214CI.DAT-V5_V6-ECF", "*CI.DAT", true, false},
        {"JQMESTRE.DAT", "jqmestre.dat", true, true},
        {"JQMESTRE.DA", "JQMESTRE.DAT", true, false},
        {"", "*", true, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeConferePadrao(c.nome, c.padrao, c.soDigitos), c.esperado) << c.nome << " " << c.padrao;
}

class ListaPadraoPasta : public ZtRootTest {};

TEST_F(ListaPadraoPasta, ListaOrdenadaSemPastasNemOutrosNomes) {
    const std::string pasta = m_root.path() + "d";
    ::mkdir(pasta.c_str(), 0755);
    for (const char* n : {"261215CC.DAT", "261214cc.dat", "JQAPLLog.dat", "X.TXT"}) std::ofstream(pasta + "/" + n) << "x";
    ::mkdir((pasta + "/261216CC.DAT").c_str(), 0755);
    // Files were made in the opposite order, and 261216CC.DAT is absent because it is a directory.
    const std::vector<std::string> esperado{"261214cc.dat", "261215CC.DAT"};
    EXPECT_EQ(ListaArquivosPadrao(pasta, "*CC.DAT", true), esperado);
    // A folder given with its final slash must list the same.
    EXPECT_EQ(ListaArquivosPadrao(pasta + "/", "??????CC.DAT", true), esperado);
    EXPECT_TRUE(ListaArquivosPadrao(pasta, "JQAP*.DAT", true).empty());
    EXPECT_TRUE(ListaArquivosPadrao(m_root.path() + "nada", "*", false).empty());
}

}  // namespace
