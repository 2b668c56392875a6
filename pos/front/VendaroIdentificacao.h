#pragma once
// Helpers of the printer identification and the COO log writer (the members
// themselves are on CVendaroFormViewLogica).
#include <cstdint>

// A printer total read as money (4 implied decimals): a text without a comma
// has one put before its last two characters ("12345" is 123,45).
int64_t ValorTotalImpressora(const char* texto);
