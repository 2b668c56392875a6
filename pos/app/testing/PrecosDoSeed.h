#pragma once
// The demo seed's prices of what README's first day sells, worked out by
// hand (not read from the seed or the till), and cents written as the printer
// and the closing write a figure. The tests that follow README check the
// till's totals against these.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Cents as the printer writes a figure ("5,69").
inline std::string Figura(long centavos) {
    char t[32];
    std::snprintf(t, sizeof t, "%ld,%02ld", centavos / 100, centavos % 100);
    return t;
}

// The demo seed's retail prices (table 1, the company's and CLI1001's), in
// cents, of the codes README's steps sell: product n (code 1000 + n, bar code
// 7891000000000 + n) costs 1,50 + (n x 0,37 mod 48,50). A README naming
// another code fails here, where its price is to be worked out.
inline long PrecoDoSeed(const std::string& codigo) {
    if (codigo == "1004") return 150 + 4 * 37;            // 2,98
    if (codigo == "7891000000005") return 150 + 5 * 37;   // 3,35
    ADD_FAILURE() << "no hand-worked price for the code " << codigo;
    return 0;
}
// Product 1 (code 1001, 1,87 the kg) on the simulated scale's 1,250 kg:
// 2,3375, charged 2,34.
constexpr long kPesado1001 = 234;
