/*
 * Checks the model list, the brand page and cheque flag of each model, and the search by prefix.
 * The expected results stand in a table written out in full, and a second pass makes sure that no
 * model of the list is absent from it.
 */
#include "printer/config/ModelosImpressora.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelosImpressora, VinteENoveModelosEmOrdem) {
    const auto& modelos = ModelosImpressoraFiscal();
    ASSERT_EQ(modelos.size(), 29u);
    EXPECT_EQ(modelos.front(), "Bematech MP-2000 TH FI");
    // In the Sweda group '-' sorts before 'T', which puts the S- models ahead of the ST ones, and
    // ST2500 comes after ST2000.
    EXPECT_EQ(modelos.back(), "Sweda IF ST2500 C/Cheque");
    auto ordenada = modelos;
    OrdenaLista(ordenada);
    // Sorting an already sorted copy must change nothing.
    EXPECT_EQ(ordenada, modelos);
    // Case does not count in the list's order.
    std::vector<std::string> lista = {"b", "A", "c"};
    OrdenaLista(lista);
    EXPECT_EQ(lista, (std::vector<std::string>{"A", "b", "c"}));
}

TEST(ModelosImpressora, ChequeEPaginaDeCadaModelo) {
    // One row for each model: the text, the page it must select and the flag it must store.
    struct Caso {
        const char* modelo;
        PaginaMarca pagina;
        const char* cheque;
    };
    const Caso casos[] = {
        {"Bematech MP-2000 TH FI", kPaginaBematech, "0"},
        {"Bematech MP-2100 TH FI", kPaginaBematech, "0"},
        {"Bematech MP-3000 TH FI", kPaginaBematech, "0"},
        {"Bematech MP-4000 TH FI", kPaginaBematech, "0"},
        {"Bematech MP-6000 TH FI C/Cheque", kPaginaBematech, "1"},
        {"Bematech MP-6100 TH FI C/Cheque", kPaginaBematech, "1"},
        {"Bematech MP-7000 TH FI C/Cheque", kPaginaBematech, "1"},
        {"Daruma FS 600", kPaginaDaruma, "0"},
        {"Daruma FS 700", kPaginaDaruma, "0"},
        {"Daruma FS 2000 C/Cheque", kPaginaDaruma, "0"},
        {"Elgin IF MFD 1 FIT LOGGER", kPaginaElgin, "0"},
        {"Elgin IF MFD 6000 TH 2E", kPaginaElgin, "0"},
        {"Elgin IF MFD FIT 1E", kPaginaElgin, "0"},
        {"Epson TM-H6000 FBII", kPaginaEpson, "0"},
        {"Epson TM-T81 FBII", kPaginaEpson, "0"},
        {"Epson TM-T88 FBII", kPaginaEpson, "0"},
        {"Sweda IF ST100", kPaginaSweda, "0"},
        {"Sweda IF ST120", kPaginaSweda, "0"},
        {"Sweda IF ST200", kPaginaSweda, "0"},
        {"Sweda IF ST1000 C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF ST2000 C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF ST2500 C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF S-7000II C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF S-7000IE", kPaginaSweda, "0"},
        {"Sweda IF S-7000I", kPaginaSweda, "0"},
        {"Sweda IF S-9000IIIE C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF S-9000IIE C/Cheque", kPaginaSweda, "1"},
        {"Sweda IF S-9000IE", kPaginaSweda, "0"},
        {"Sweda IF S-9000I", kPaginaSweda, "0"},
        // Older models that an installation may still hold, and texts of no brand.
        {"Bematech MP-40 FI II", kPaginaBematech, "1"},
        {"Bematech MP-50 FI", kPaginaBematech, "1"},
        {"Outra Marca", kPaginaBematech, "0"},
        {"", kPaginaBematech, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        EXPECT_EQ(PaginaDaMarca(c.modelo), c.pagina);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(ChequeDoModelo(c.modelo), c.cheque);
    }
    // The loop above covers only the rows of the table. This one fails when a model is added to
    // the list without a row here.
    for (const auto& m : ModelosImpressoraFiscal()) {
        SCOPED_TRACE(m);
        bool noQuadro = false;
        for (const auto& c : casos) noQuadro = noQuadro || m == c.modelo;
        EXPECT_TRUE(noQuadro);
    }
}

TEST(ModelosImpressora, ProcuraPorPrefixoSemCaixa) {
    const auto& modelos = ModelosImpressoraFiscal();
    const size_t i = ProcuraPorPrefixo(modelos, "Bematech MP-4000");
    ASSERT_NE(i, std::string::npos);
    EXPECT_EQ(modelos[i], "Bematech MP-4000 TH FI");
    // S-7000IE begins with the same text, but the shorter name sorts first and so is the one
    // found.
    EXPECT_EQ(modelos[ProcuraPorPrefixo(modelos, "sweda if s-7000i")], "Sweda IF S-7000I");
    EXPECT_EQ(ProcuraPorPrefixo(modelos, ""), std::string::npos);
    // The entry must begin with the text, not the reverse, so a text longer than the entry finds
    // nothing.
    EXPECT_EQ(ProcuraPorPrefixo(modelos, "Bematech MP-4000 TH FI X"), std::string::npos);
}

}  // namespace
