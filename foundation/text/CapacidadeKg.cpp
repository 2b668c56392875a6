/*
 * Checks the trimmed text's integer and decimal parts before converting either, then joins them
 * into one integer counted in ten-thousandths.
 */
#include "foundation/text/CapacidadeKg.h"

namespace {

bool SoDigitos(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

}  // namespace

int64_t LeCapacidadeKg(const std::string& texto) {
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos) return 0;
    const std::string t = texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
    const size_t separador = t.find_first_of(",.");
    const std::string inteiros = t.substr(0, separador);
    const std::string decimais = separador == std::string::npos ? "" : t.substr(separador + 1);
    // SoDigitos is true for an empty text, so emptiness needs its own test.
    if (inteiros.empty() || inteiros.size() > 6 || !SoDigitos(inteiros)) return -1;
    if (separador != std::string::npos && (decimais.empty() || decimais.size() > 3 || !SoDigitos(decimais)))
        return -1;
    int64_t valor = 0;
    for (char c : inteiros) valor = valor * 10 + (c - '0');
    int64_t fracao = 0;
    // Missing decimals count as zeros: "5" gives 5000, so "20,5" becomes 20 * 10000 + 5000 =
    // 205000.
    for (size_t i = 0; i < 4; ++i) fracao = fracao * 10 + (i < decimais.size() ? decimais[i] - '0' : 0);
    valor = valor * 10000 + fracao;
    return valor > 0 ? valor : -1;
}
