/*
 * Runs one table of state, byte and total through ExigeConsumidorSC; each row that must be false
 * breaks a single condition, so a failure points at the condition at fault.
 */
#include "pos/store/ConsumidorSC.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ConsumidorSC, AppliesAboveTwoHundredInSantaCatarinaWithTheByteOn) {
    struct Caso {
        const char* uf;
        uint8_t byte1503;
        int64_t total;  // 4 decimals
        bool exige;
    };
    for (const Caso c : {Caso{"SC", 1, 2000100, true},    // 200,01
                         Caso{"sc", 1, 2000100, true},    // case ignored
                         Caso{"Sc ", 1, 2000100, true},   // trailing space
                         Caso{"SC", 1, 2000000, false},   // exactly 200,00
                         Caso{"SC", 0, 9990000, false},   // byte off
                         Caso{"SP", 1, 9990000, false},
                         Caso{"S", 1, 9990000, false},
                         Caso{"SCX", 1, 9990000, false},
                         Caso{"", 1, 9990000, false}}) {
        // A fresh zeroed record per row keeps the previous row's state out.
        REG_DPL_CONTROLE controle{};
        std::strncpy(controle.cUF, c.uf, sizeof controle.cUF);
        controle.cIdentificaConsumidorSC = c.byte1503;
        // The rows share this expectation, so the message prints the values that identify the
        // failing one.
        EXPECT_EQ(ExigeConsumidorSC(controle, c.total), c.exige) << c.uf << " " << int(c.byte1503) << " " << c.total;
    }
}
