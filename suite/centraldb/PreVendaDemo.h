#pragma once
// An open pre-sale of the demo company, for a shop's tills to sell
// (zt-centraldb-demo --pre-venda) and for the scripted day's coupon 3.
#include <cstdint>
#include <string>

class CBaseCentral;

// Stored as the back office stores one: seller 1, branch 1, three of product
// 9 (code 1009) and one of product 11 (code 1011) at price table 1's prices,
// payment condition 2 in two instalments 30 and 60 days after `dia` (the
// first on the cheque, form 2, the second on the ticket, form 5), no customer
// (the till's operator types one), for the ECF `ecf` (0: none named). It is
// stored at `posicao` of the month of `dia`, replacing what is there, or with
// `posicao` 0 at the first position of that month that holds none; `*gravada`
// gets the position. False with the reason when the demo's prices are not in
// the database or the write fails.
bool GravaPreVendaDemo(CBaseCentral& base, uint16_t dia, uint32_t posicao, uint16_t ecf, uint32_t* gravada,
                       std::string* erro);
