#pragma once
// The fiscal printer models the configuration offers, the brand page each one
// selects and the cheque flag stored with it.
#include <cstddef>
#include <string>
#include <vector>

enum PaginaMarca : int { kPaginaBematech = 0, kPaginaDaruma = 1, kPaginaElgin = 2, kPaginaEpson = 3, kPaginaSweda = 4 };
inline constexpr int kTotalPaginasMarca = 5;

// The 29 models, in the order of the sorted model list.
const std::vector<std::string>& ModelosImpressoraFiscal();
// The first brand named in the model text; Bematech when none is.
PaginaMarca PaginaDaMarca(const std::string& modelo);
// "1" when the model prints cheques, else "0".
const char* ChequeDoModelo(const std::string& modelo);

// A sorted list's order (CP1252 letters compared without case).
void OrdenaLista(std::vector<std::string>& lista);
// The first entry that begins with the text, without regard to case (a sorted
// list box's selection by text); npos when none does or the text is empty.
size_t ProcuraPorPrefixo(const std::vector<std::string>& lista, const std::string& texto);
