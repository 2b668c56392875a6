/*
 * Runs one table of accepted and refused capacity texts through the reader, including the limits
 * of six integer and three decimal digits.
 */
#include "foundation/text/CapacidadeKg.h"

#include <gtest/gtest.h>

// The texts a capacity setting may hold, and their reading (4 decimals).
TEST(LeCapacidadeKg, PesoAcimaDeZeroOuRecusa) {
    // "1.000,5" is refused because a point is a decimal separator here, never a thousands mark.
    const struct {
        const char* texto;
        int64_t valor;
    } casos[] = {
        {"", 0},             {"  ", 0},            {"15", 150000},       {" 15,000 ", 150000},
        {"20,5", 205000},    {"20.5", 205000},     {"0,001", 10},        {"999999,999", 9999999990},
        {"5.", -1},          {"5,", -1},           {",5", -1},           {".5", -1},
        {"1,2,5", -1},       {"1.000,5", -1},      {"0", -1},            {"0,000", -1},
        {"1,2345", -1},      {"1234567", -1},      {"12a", -1},          {"-5", -1},
        {"+5", -1},          {"5 kg", -1},
    };
    // The quotes make blank-only texts visible in a failure message.
    for (const auto& c : casos) EXPECT_EQ(LeCapacidadeKg(c.texto), c.valor) << '"' << c.texto << '"';
}
