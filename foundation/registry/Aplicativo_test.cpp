/*
 * Checks the identity read from the registry, first with nothing installed and then with written
 * values. The functions read the registry again on each call, so a test can write a value and see
 * it at once.
 */
#include "foundation/registry/Aplicativo.h"

#include <gtest/gtest.h>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// Adds nothing to its base. SemInstalacao relies on starting without the values that the other
// test writes.
class Aplicativo : public ZtRootTest {};

TEST_F(Aplicativo, SemInstalacao) {
    EXPECT_EQ(PegaCNPJAplicativo(), "");
    EXPECT_EQ(PegaVersaoAplicativo(), "1.0");
    EXPECT_EQ(PegaNomePAF(), "Tovra ECF 1.0");
}

TEST_F(Aplicativo, CNPJEVersaoDaInstalacao) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ", "12.345.678/0001-95");
    EXPECT_EQ(PegaCNPJAplicativo(), "12.345.678/0001-95");
    struct Caso {
        const char* gravada;
        const char* versao;
        const char* paf;
    } casos[] = {
        {"3.12", "3.12", "Tovra ECF 3.12"},
        {"2.5.1", "2.5", "Tovra ECF 2.5"},
        {"7", "7.0", "Tovra ECF 7.0"},
        {"x", "0.0", "Tovra ECF 0.0"},
        {"123.4567", "123.4567", "Tovra ECF 123."},   // at most 14 characters
    };
    for (const Caso& c : casos) {
        // Each pass replaces the previous version. The row "x" shows that an unreadable value
        // gives "0.0", not the "1.0" of a missing one.
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", c.gravada);
        EXPECT_EQ(PegaVersaoAplicativo(), c.versao) << c.gravada;
        EXPECT_EQ(PegaNomePAF(), c.paf) << c.gravada;
    }
}

}  // namespace
