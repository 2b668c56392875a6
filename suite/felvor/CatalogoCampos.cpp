/*
 * Loads one report's field numbers and titles from a text file and answers lookups from memory. Le
 * finds the module's file and hands it to LeArquivo, which replaces the whole list and uses Titulo
 * to spot repeated fields. After a failed load the list is empty, not the previous one.
 */
#include "suite/felvor/CatalogoCampos.h"

#include <charconv>
#include <fstream>

#include "foundation/registry/Diretorios.h"

namespace {

// getline cuts at LF only, so the CR of a CRLF line is still there and goes with the trailing
// blanks.
std::string Apara(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

}  // namespace

std::string CCatalogoCampos::Caminho(const std::string& modulo) {
    const std::string pasta = PegaDiretorioRelatorios();
    if (pasta.empty()) return "";
    return pasta + modulo + "Campos.txt";
}

HRESULT CCatalogoCampos::Le(const std::string& modulo, const std::string& idRelatorio) {
    m_campos.clear();
    const std::string caminho = Caminho(modulo);
    if (caminho.empty()) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    return LeArquivo(caminho, idRelatorio);
}

HRESULT CCatalogoCampos::LeArquivo(const std::string& caminho, const std::string& idRelatorio) {
    m_campos.clear();
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::string linha;
    while (std::getline(f, linha)) {
        linha = Apara(linha);
        if (linha.empty() || linha[0] == '#') continue;
        const size_t p1 = linha.find(';');
        const size_t p2 = p1 == std::string::npos ? p1 : linha.find(';', p1 + 1);
        if (p2 == std::string::npos) continue;
        if (Apara(linha.substr(0, p1)) != idRelatorio) continue;
        const std::string numero = Apara(linha.substr(p1 + 1, p2 - p1 - 1));
        CampoCatalogo c;
        const auto [fim, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), c.campo);
        // The whole text must be a positive int32_t: "12a" stops before the end and an overflow
        // sets erro, and such a line is skipped without failing the load.
        if (erro != std::errc() || fim != numero.data() + numero.size() || c.campo <= 0) continue;
        if (Titulo(c.campo)) continue;   // a field listed twice keeps its first title
        // Everything after the second ';' is the title, so it may hold more of them.
        c.titulo = Apara(linha.substr(p2 + 1));
        m_campos.push_back(std::move(c));
    }
    return m_campos.empty() ? E_INVALIDARG : S_OK;
}

// The pointer goes into m_campos, so it is valid only until the next load.
const std::string* CCatalogoCampos::Titulo(int32_t campo) const {
    for (const CampoCatalogo& c : m_campos)
        if (c.campo == campo) return &c.titulo;
    return nullptr;
}
