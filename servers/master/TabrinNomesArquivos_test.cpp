/*
 * Checks the file names made from months and days, and the full paths made from a company's
 * registered folder. The name cases need no registry, while the path cases run on the ZtRootTest
 * fixture and register their companies under its root first. Expected paths are built from the
 * folder that RegistraEmpresa returns.
 */
#include "servers/master/TabrinNomesArquivos.h"

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/master/testing/TabrinTeste.h"

namespace {

// The year 2000 case shows that a remainder of zero still fills two digits, and the CVIN cases pin
// the month-first order.
TEST(TabrinNomesArquivos, NomesPorMesEDia) {
    struct Caso {
        std::string obtido, esperado;
    } casos[] = {
        {CTabrinNomesArquivos::NomeArquivoMes(MontaMA(12, 2009), "LCOO"), "0912LCOO.DAT"},
        {CTabrinNomesArquivos::NomeArquivoDia(MontaDMA(1, 1, 2000), "AV"), "000101AV.DAT"},
        {CTabrinNomesArquivos::NomeArquivoPrefixoMes(MontaMA(1, 2026), "CVIN"), "CVIN0126.DAT"},
        {CTabrinNomesArquivos::NomeArquivoMes(MontaMA(3, 2025), "LCOO"), "2503LCOO.DAT"},
        {CTabrinNomesArquivos::NomeArquivoDia(MontaDMA(7, 3, 2025), "AV"), "250307AV.DAT"},
        {CTabrinNomesArquivos::NomeArquivoPrefixoMes(MontaMA(3, 2025), "CVIN"), "CVIN0325.DAT"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado);
}

class TabrinCaminhos : public ZtRootTest {};

TEST_F(TabrinCaminhos, PastaComOuSemBarraDaUmaSoBarra) {
    // The two companies differ in the last argument alone; both returned folders must end with
    // '/', since the file name is appended to them directly.
    const std::string a = RegistraEmpresa(m_root.path(), "COMBARRA", true);
    const std::string b = RegistraEmpresa(m_root.path(), "SEMBARRA", false);
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoMestre("COMBARRA"), a + "JQMESTRE.DAT");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoMestre("SEMBARRA"), b + "JQMESTRE.DAT");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoLogCOO("SEMBARRA", MontaMA(12, 2009)), b + "0912LCOO.DAT");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoValoresFPagto("COMBARRA", MontaDMA(1, 1, 2000)), a + "000101AV.DAT");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoChavesIntegracao("SEMBARRA", MontaMA(1, 2026)), b + "CVIN0126.DAT");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoFilialEstado("COMBARRA"), a + "JQFILUF.DAT");
}

TEST_F(TabrinCaminhos, EmpresaSemPastaNaoTemCaminho) {
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoDados(""), "");
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoMestre(""), "");
    // Unlike the empty name, which CaminhoDados stops at once, this one goes through the folder
    // lookup and finds nothing.
    EXPECT_EQ(CTabrinNomesArquivos::CaminhoMestre("NENHUMA"), "");
}

}  // namespace
