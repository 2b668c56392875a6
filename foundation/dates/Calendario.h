#pragma once
// Proleptic Gregorian day arithmetic shared by the date and clock code of this
// folder. Not part of the library's interface.
#include <cstdint>

namespace zt_interno {

constexpr bool AnoBissextoGregoriano(int64_t ano) {
    return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

constexpr int DiasNoMesGregoriano(int64_t ano, int mes) {
    constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12) return 0;
    return mes == 2 && AnoBissextoGregoriano(ano) ? 29 : kDias[mes - 1];
}

// Days from 1 January 1970 to the given date (negative before it).
constexpr int64_t DiasDesde1970(int64_t ano, int mes, int dia) {
    ano -= mes <= 2;
    const int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
    const int64_t anoDaEra = ano - era * 400;
    const int64_t diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    return era * 146097 + diaDaEra - 719468;
}

struct DataCivil {
    int64_t ano;
    int mes;
    int dia;
};

constexpr DataCivil DataDeDias1970(int64_t dias) {
    dias += 719468;
    const int64_t era = (dias >= 0 ? dias : dias - 146096) / 146097;
    const int64_t diaDaEra = dias - era * 146097;
    const int64_t anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    const int64_t mp = (5 * diaDoAno + 2) / 153;
    const int dia = static_cast<int>(diaDoAno - (153 * mp + 2) / 5 + 1);
    const int mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {anoDaEra + era * 400 + (mes <= 2), mes, dia};
}

// 0 = Sunday .. 6 = Saturday (1 January 1970 was a Thursday).
constexpr int DiaDaSemana1970(int64_t dias) {
    const int64_t r = (dias + 4) % 7;
    return static_cast<int>(r < 0 ? r + 7 : r);
}

}  // namespace zt_interno
