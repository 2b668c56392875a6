#pragma once
// A stored coupon found by its COO, ECF and day.
#include <cstdint>
#include <string>

// The record number of the newest coupon of this COO printed by this ECF
// (issued on `dia` when it is not 0) in the company's coupons file, 0 when
// there is none. COOs repeat across printers and after the counter turns:
// among several matches the newest (highest record) wins. The file is
// opened once and read from its end, so the coupon a closing just stored is
// found at the first read, however many the day holds.
int32_t LocalizaCupomFiscal(const std::string& empresa, int32_t coo, uint16_t ecf, uint16_t dia);
