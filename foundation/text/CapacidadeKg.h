#pragma once
// A scale's capacity in kg as the installation stores it: the one reading
// shared by the configuration that writes the setting and the till that
// bounds weights by it.
#include <cstdint>
#include <string>

// Spaces and tabs around are ignored. Empty: no capacity set (0; the model's
// default applies). Otherwise one to six digits, then optionally one ',' or
// '.' followed by one to three digits, above zero: its value in 4 decimals
// ("15" -> 150000, "20,5" -> 205000). Anything else ("5.", ",5", "1,2,5",
// "0", "1,2345", "abc") is -1: no capacity is ever taken in its place.
int64_t LeCapacidadeKg(const std::string& texto);
