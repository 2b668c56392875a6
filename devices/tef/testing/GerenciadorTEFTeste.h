#pragma once
// The simulated TEF payment manager as the till's tests drive it: in the test's
// own process, one pass at each of the till's waits, scripted through its
// control file, its ledger read back.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/tef/GerenciadorTEFSimulado.h"

class CGerenciadorTEFTeste : public CGerenciadorTEFSimulado {
public:
    using CGerenciadorTEFSimulado::CGerenciadorTEFSimulado;

    // Replaces the control file's script.
    static void Controle(const std::string& linhas) {
        std::ofstream(CaminhoControle(), std::ios::binary | std::ios::trunc) << linhas;
    }
    // The kinds of the ledger's entries, in order ("APROVADA", "CONFIRMADA" ...).
    static std::vector<std::string> TiposRazao() {
        std::vector<std::string> tipos;
        for (const auto& l : LeRazao()) tipos.push_back(l.tipo);
        return tipos;
    }
    // The ledger as a person reads it.
    static std::string TextoRazao() {
        std::ifstream e(CaminhoRazao(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    }
};
