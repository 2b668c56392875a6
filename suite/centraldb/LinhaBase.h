#pragma once
// Reading a column of a result row whatever type the backend reports for it:
// SQLite and PostgreSQL do not agree on the C type of an integer column.
#include <soci/soci.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "suite/centraldb/BaseCentral.h"

inline long long ZtInteiro(const soci::row& linha, std::size_t i) {
    if (linha.get_indicator(i) == soci::i_null) return 0;
    switch (linha.get_properties(i).get_data_type()) {
    case soci::dt_integer: return linha.get<int>(i);
    case soci::dt_long_long: return linha.get<long long>(i);
    case soci::dt_unsigned_long_long: return static_cast<long long>(linha.get<unsigned long long>(i));
    case soci::dt_double: return static_cast<long long>(linha.get<double>(i));
    case soci::dt_string: {
        const std::string texto = linha.get<std::string>(i);
        long long valor = 0;
        std::from_chars(texto.data(), texto.data() + texto.size(), valor);
        return valor;
    }
    default: return 0;
    }
}

// A text column, back in Windows-1252.
inline std::string ZtTexto(const soci::row& linha, std::size_t i) {
    if (linha.get_indicator(i) == soci::i_null) return {};
    if (linha.get_properties(i).get_data_type() != soci::dt_string) return std::to_string(ZtInteiro(linha, i));
    return DaBase(linha.get<std::string>(i));
}

// A text column as stored (hexadecimal records, codes).
inline std::string ZtTextoBruto(const soci::row& linha, std::size_t i) {
    if (linha.get_indicator(i) == soci::i_null) return {};
    if (linha.get_properties(i).get_data_type() != soci::dt_string) return std::to_string(ZtInteiro(linha, i));
    return linha.get<std::string>(i);
}
