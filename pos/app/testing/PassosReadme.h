#pragma once
// The top README's "A first day on the demo" as the tests that follow it read
// it: each numbered step's text, its code spans (what the operator types) and
// its quoted texts (menus, fields, questions), in order. The offscreen test
// and the one on the VNC display take their keys from here, and the controls
// a step names ("click "Cliente"") with the letter the program gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// The quoted text right after `verbo` in step `passo` (1 to 10): the control
// README has the operator use ("click", "choose", "typed in"); empty, with a
// failure, when the step says no such thing.
inline std::string CitacaoApos(const std::vector<SPassoReadme>& passos, size_t passo, const std::string& verbo) {
    if (passo - 1 < passos.size()) {
        const std::string texto = std::regex_replace(passos[passo - 1].texto, std::regex("\\s+"), " ");
        const size_t p = texto.find(verbo + " \"");
        if (p != std::string::npos) {
            const size_t inicio = p + verbo.size() + 2;
            const size_t fim = texto.find('"', inicio);
            if (fim != std::string::npos) return texto.substr(inicio, fim - inicio);
        }
    }
    ADD_FAILURE() << "README, passo " << passo << ": nada citado depois de \"" << verbo << "\"";
    return {};
}

// The letter (lower case) the program's source `fonte` (relative to the
// sources' root) gives the caption `legenda`: the one string literal there
// that reads `legenda` once its "&" is taken out ("C&liente:" for
// "Cliente:"); 0, with a failure, when there is none or more than one. A
// field is reached by its caption's letter ("Cliente:"), a choice by its own
// ("Item").
inline char LetraDaLegenda(const std::string& fonte, const std::string& legenda) {
    // The code without its line comments (which quote captions too).
    std::ifstream f(ZtSourceDir() + fonte, std::ios::binary);
    std::string t;
    for (std::string linha; std::getline(f, linha);) {
        bool literal = false;
        for (size_t i = 0; i < linha.size(); ++i) {
            if (linha[i] == '\\') ++i;
            else if (linha[i] == '"') literal = !literal;
            else if (!literal && linha[i] == '\'' && i + 2 < linha.size())   // a character: '"', '\''
                i = std::min(linha.size(), linha.find('\'', i + (linha[i + 1] == '\\' ? 3 : 2)));
            else if (!literal && linha.compare(i, 2, "//") == 0) linha.resize(i);
        }
        t += linha + "\n";
    }
    std::vector<char> letras;
    const std::regex literal("\"([^\"\\\\\n]*&[^\"\\\\\n]*)\"");
    for (std::sregex_iterator it(t.begin(), t.end(), literal), fim; it != fim; ++it) {
        std::string texto = (*it)[1].str();
        const size_t e = texto.find('&');
        if (e + 1 >= texto.size()) continue;
        const char letra = static_cast<char>(std::tolower(static_cast<unsigned char>(texto[e + 1])));
        texto.erase(e, 1);
        if (texto == legenda) letras.push_back(letra);
    }
    if (letras.size() == 1) return letras[0];
    ADD_FAILURE() << fonte << ": " << letras.size() << " legendas \"" << legenda << "\" com letra";
    return 0;
}

// The keys step `passo` (1 to 10) names, in the order it names them: F1 to
// F12 and Tab, as xdotool and a person call them ("F9", "Tab"). A test
// presses README's keys by their place here, so a step that names another
// key is typed as it now reads.
inline std::vector<std::string> TeclasDoPasso(const std::vector<SPassoReadme>& passos, size_t passo) {
    std::vector<std::string> teclas;
    if (passo - 1 >= passos.size()) {
        ADD_FAILURE() << "README: sem o passo " << passo;
        return teclas;
    }
    const std::string& t = passos[passo - 1].texto;
    const std::regex tecla("\\b(F1[0-2]|F[1-9]|Tab)\\b");
    for (std::sregex_iterator it(t.begin(), t.end(), tecla), fim; it != fim; ++it) teclas.push_back((*it)[1].str());
    return teclas;
}

// The key at `i` of TeclasDoPasso; empty, with a failure, when the step names fewer.
inline std::string TeclaDoPasso(const std::vector<SPassoReadme>& passos, size_t passo, size_t i) {
    const std::vector<std::string> teclas = TeclasDoPasso(passos, passo);
    if (i < teclas.size()) return teclas[i];
    ADD_FAILURE() << "README, passo " << passo << ": sem a tecla " << i;
    return {};
}
