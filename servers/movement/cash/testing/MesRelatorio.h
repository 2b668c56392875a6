#pragma once
// A busy month of the demo company for the cash server's report benchmarks:
// the demo seed with 300 products, 30 services, 200 customers and 10 sellers,
// and 15,000 coupons over the month's days (5 items each, a product or a
// service, a tenth from pre-sales, 1 or 2 instalments, some paid by cheques).
// Everything lands in the ZT_ROOT of the calling process.
#include <cstdint>
#include <string>

#include "servers/movement/cash/ZTJQ_Caixa.h"

struct MesRelatorio {
    std::string pasta;          // the company's data folder
    std::string empresa;        // "DEMO"
    uint16_t usuario = 0;
    int32_t sessao = 0;
    uint16_t primeiroDia = 0;
    uint16_t ultimoDia = 0;
    int cupons = 0;
};

// Prepares the month once per process (the demo seed in the embedded central
// database, the company folder, the coupons); aborts when it cannot.
const MesRelatorio& PreparaMesRelatorio(int cupons = 15000);

// Binds a cash server object to the month's company (fixed PIS/COFINS rates).
void LigaCaixaMes(CZTJQ_Caixa& cx);
