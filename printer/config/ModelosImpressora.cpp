/*
 * Answers questions about printer models from three fixed tables: which models exist, which brand
 * page a model belongs to and whether it prints cheques. Brand and cheque are found by
 * case-sensitive substring search, so variants such as "C/Cheque" need no entries of their own.
 * Ordering and prefix search instead fold case first.
 */
#include "printer/config/ModelosImpressora.h"

#include <algorithm>

#include "platform/win/Registry.h"

namespace {

const char* const kModelos[] = {
    "Bematech MP-2000 TH FI",
    "Bematech MP-2100 TH FI",
    "Bematech MP-3000 TH FI",
    "Bematech MP-4000 TH FI",
    "Bematech MP-6000 TH FI C/Cheque",
    "Bematech MP-6100 TH FI C/Cheque",
    "Bematech MP-7000 TH FI C/Cheque",
    "Daruma FS 600",
    "Daruma FS 700",
    "Daruma FS 2000 C/Cheque",
    "Elgin IF MFD 1 FIT LOGGER",
    "Elgin IF MFD 6000 TH 2E",
    "Elgin IF MFD FIT 1E",
    "Epson TM-H6000 FBII",
    "Epson TM-T81 FBII",
    "Epson TM-T88 FBII",
    "Sweda IF ST100",
    "Sweda IF ST120",
    "Sweda IF ST200",
    "Sweda IF ST1000 C/Cheque",
    "Sweda IF ST2000 C/Cheque",
    "Sweda IF ST2500 C/Cheque",
    "Sweda IF S-7000II C/Cheque",
    "Sweda IF S-7000IE",
    "Sweda IF S-7000I",
    "Sweda IF S-9000IIIE C/Cheque",
    "Sweda IF S-9000IIE C/Cheque",
    "Sweda IF S-9000IE",
    "Sweda IF S-9000I",
};

// Model names that print cheques; the first two are older models that an
// installation may still hold.
const char* const kModelosComCheque[] = {
    "Bematech MP-40 FI II",   "Bematech MP-50 FI", "Bematech MP-6000 TH FI", "Bematech MP-6100 TH FI",
    "Bematech MP-7000 TH FI", "Sweda IF ST1000",   "Sweda IF ST2000",        "Sweda IF ST2500",
    "Sweda IF S-7000II",      "Sweda IF S-9000IIIE", "Sweda IF S-9000IIE",
};

// The index found here is cast to PaginaMarca, so the order must stay that of the enum.
const char* const kMarcas[kTotalPaginasMarca] = {"Bematech", "Daruma", "Elgin", "Epson", "Sweda"};

}  // namespace

const std::vector<std::string>& ModelosImpressoraFiscal() {
    // Sorted once, on the first call; later calls return the same list.
    static const std::vector<std::string> modelos = [] {
        std::vector<std::string> lista(std::begin(kModelos), std::end(kModelos));
        OrdenaLista(lista);
        return lista;
    }();
    return modelos;
}

PaginaMarca PaginaDaMarca(const std::string& modelo) {
    for (int i = 0; i < kTotalPaginasMarca; ++i)
        if (modelo.find(kMarcas[i]) != std::string::npos) return static_cast<PaginaMarca>(i);
    return kPaginaBematech;
}

// "Sweda IF S-7000II C/Cheque" contains the entry "Sweda IF S-7000II" and gives "1"; "Sweda IF
// S-7000IE" contains no entry and gives "0".
const char* ChequeDoModelo(const std::string& modelo) {
    for (const char* nome : kModelosComCheque)
        if (modelo.find(nome) != std::string::npos) return "1";
    return "0";
}

void OrdenaLista(std::vector<std::string>& lista) {
    std::stable_sort(lista.begin(), lista.end(), [](const std::string& a, const std::string& b) {
        const std::string x = RegFoldName(a), y = RegFoldName(b);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
            // Without the cast, accented CP1252 letters could be negative and sort before the
            // plain ones.
            return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
        });
    });
}

size_t ProcuraPorPrefixo(const std::vector<std::string>& lista, const std::string& texto) {
    // Every entry starts with an empty text, so without this the first would be chosen.
    if (texto.empty()) return std::string::npos;
    const std::string procurado = RegFoldName(texto);
    for (size_t i = 0; i < lista.size(); ++i)
        if (RegFoldName(lista[i]).starts_with(procurado)) return i;
    return std::string::npos;
}
