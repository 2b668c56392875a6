#pragma once
// The top README's "A first day on the demo" as the tests that follow it read
// it: each numbered step's text, its code spans (what the operator types) and
// its quoted texts (menus, fields, questions), in order. The offscreen test
// and the one on the VNC display take their keys from here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

struct SPassoReadme {
    std::string texto;
    std::vector<std::string> codigos, citacoes;
};

inline std::vector<SPassoReadme> PassosDoReadme() {
    std::ifstream f(ZtSourceDir() + "README.md", std::ios::binary);
    const std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t inicio = t.find("## A first day on the demo");
    if (inicio == std::string::npos) return {};
    const std::string secao = t.substr(inicio, t.find("\n## ", inicio + 1) - inicio);
    std::vector<size_t> posicoes;
    const std::regex numero("\n(\\d+)\\. \\*\\*");
    for (std::sregex_iterator it(secao.begin(), secao.end(), numero), fim; it != fim; ++it)
        posicoes.push_back(static_cast<size_t>(it->position()));
    // The section's text after the last step (the brands' paragraph) is not a step.
    const size_t fimPassos = secao.find("\n\n", secao.find("\n10. "));
    std::vector<SPassoReadme> passos;
    for (size_t i = 0; i < posicoes.size(); ++i) {
        SPassoReadme p;
        p.texto = secao.substr(posicoes[i], (i + 1 < posicoes.size() ? posicoes[i + 1] : fimPassos) - posicoes[i]);
        const std::regex codigo("`([^`]+)`"), citacao("\"([^\"]+)\"");
        // A span broken over lines reads as one line.
        const std::regex brancos("\\s+");
        for (std::sregex_iterator it(p.texto.begin(), p.texto.end(), codigo), fim; it != fim; ++it)
            p.codigos.push_back(std::regex_replace((*it)[1].str(), brancos, " "));
        for (std::sregex_iterator it(p.texto.begin(), p.texto.end(), citacao), fim; it != fim; ++it)
            p.citacoes.push_back(std::regex_replace((*it)[1].str(), brancos, " "));
        passos.push_back(p);
    }
    return passos;
}

// The code span of step `passo` (1 to 10) at `i`; empty, with a failure, when the README has none there.
inline std::string Codigo(const std::vector<SPassoReadme>& passos, size_t passo, size_t i) {
    if (passo - 1 < passos.size() && i < passos[passo - 1].codigos.size()) return passos[passo - 1].codigos[i];
    ADD_FAILURE() << "README, passo " << passo << ": sem o código " << i;
    return {};
}
