#pragma once
// An amount in Portuguese words with the currency names real/reais and
// centavo/centavos, as promissory notes require.
#include <string>

#include "platform/win/WinTypes.h"

// "Cento e vinte e três reais e quarenta e cinco centavos"; empty (or "Menos ")
// when the amount cannot be written. Decimals beyond the cents are cut.
std::string ValorPorExtenso(CURRENCY valor);

// The words of an amount text ("-1234,56", "15", "0,5"): up to 18 integer
// digits and two of cents after a ','. The text is padded in place to its
// working form (18 digits, ',' and two cents digits). Answers false when the
// text is not accepted; `saida` then holds only "menos " for a negative text.
// Without the currency names (comMoeda false), a non-zero integer part is
// followed by a blank instead of " real(s) " and the cents by nothing.
bool EscreveValorPorExtenso(std::string& valor, std::string& saida, bool comMoeda = true);
