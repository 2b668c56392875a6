#pragma once
// A sale's export read back by the day's checks: its lines, each split into
// its quoted fields ("" inside a field is one quote).

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> LinhasCSV(const std::string& texto) {
    std::vector<std::vector<std::string>> linhas;
    std::istringstream e(texto);
    for (std::string linha; std::getline(e, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty()) continue;
        std::vector<std::string> campos;
        std::string campo;
        bool aspas = false;
        for (size_t i = 0; i < linha.size(); ++i) {
            const char c = linha[i];
            if (aspas && c == '"' && i + 1 < linha.size() && linha[i + 1] == '"') {
                campo += '"';
                ++i;
            } else if (c == '"') {
                aspas = !aspas;
            } else if (c == ',' && !aspas) {
                campos.push_back(campo);
                campo.clear();
            } else {
                campo += c;
            }
        }
        campos.push_back(campo);
        linhas.push_back(campos);
    }
    return linhas;
}
