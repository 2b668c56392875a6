/*
 * Checks GUID-to-text conversion and back, the refusal of malformed text, and the version and
 * variant bits of new GUIDs.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <set>

TEST(Guid, TextoDoRegistroEmMaiusculasComChaves) {
    // Data4's first two bytes print as the fourth group, 9E21, the other six as the last.
    const GUID g = {0x6A1F2C40, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, 0x01}};
    EXPECT_EQ(GuidParaTexto(g), "{6A1F2C40-1B7E-4C1D-9E21-3C550A7B1201}");
    EXPECT_EQ(GuidParaTexto(g, false), "6A1F2C40-1B7E-4C1D-9E21-3C550A7B1201");
}

TEST(Guid, LeOTextoComOuSemChavesEmQualquerCaixa) {
    const GUID g = {0x6A1F2C40, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, 0x01}};
    for (const char* texto : {"{6A1F2C40-1B7E-4C1D-9E21-3C550A7B1201}", "6a1f2c40-1b7e-4c1d-9e21-3c550a7b1201"}) {
        SCOPED_TRACE(texto);
        GUID lido{};
        ASSERT_TRUE(TextoParaGuid(texto, &lido));
        EXPECT_EQ(lido, g);
    }
}

TEST(Guid, RecusaTextosQueNaoSaoIdentificadores) {
    // In order: empty, closing brace missing, G as a digit, first hyphen missing though the length
    // is still 36, two digits short.
    for (const char* texto : {"", "{6A1F2C40-1B7E-4C1D-9E21-3C550A7B1201", "6A1F2C40-1B7E-4C1D-9E21-3C550A7B120G",
                              "6A1F2C401B7E-4C1D-9E21-3C550A7B12011", "{6A1F2C40-1B7E-4C1D-9E21-3C550A7B12}"}) {
        SCOPED_TRACE(texto);
        GUID lido{};
        EXPECT_FALSE(TextoParaGuid(texto, &lido));
    }
}

TEST(Guid, NovosIdentificadoresSaoDistintosEDeVersao4) {
    std::set<GUID> vistos;
    for (int i = 0; i < 100; ++i) {
        GUID g = NovoGuid();
        EXPECT_EQ(g.Data3 >> 12, 4);
        // The top two bits must be 10, the RFC 4122 variant: 0x9E would pass.
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        vistos.insert(g);
    }
    // The set drops duplicates, so one repeat would leave fewer than 100.
    EXPECT_EQ(vistos.size(), 100u);
}
