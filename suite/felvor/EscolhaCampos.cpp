/*
 * Turns a comma-separated registry value into field numbers, keeping a part only if it parses
 * whole, the catalogue has it and it is not already taken, so the catalogue must be loaded first:
 * an empty one rejects every number and leaves the fallback nothing to add.
 */
#include "suite/felvor/EscolhaCampos.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "foundation/registry/ZTRegistry.h"

namespace felvor {

std::vector<int32_t> LeEscolha(const std::string& modulo, const std::string& id, const CCatalogoCampos& catalogo,
                               bool* escolhida) {
    const std::string valor =
        LeStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + id, "Campos");
    std::vector<int32_t> escolha;
    size_t i = 0;
    // With <=, an empty value or a trailing comma yields a last empty part, which from_chars
    // refuses.
    while (i <= valor.size()) {
        size_t fim = valor.find(',', i);
        if (fim == std::string::npos) fim = valor.size();
        std::string parte = valor.substr(i, fim - i);
        parte.erase(0, parte.find_first_not_of(" \t"));
        // For a blank part npos + 1 wraps to 0, which keeps it empty.
        parte = parte.substr(0, parte.find_last_not_of(" \t") + 1);
        int32_t campo = 0;
        const auto [p, e] = std::from_chars(parte.data(), parte.data() + parte.size(), campo);
        if (e == std::errc() && p == parte.data() + parte.size() && catalogo.Titulo(campo) &&
            std::find(escolha.begin(), escolha.end(), campo) == escolha.end())
            escolha.push_back(campo);
        i = fim + 1;
    }
    *escolhida = !escolha.empty();
    if (escolha.empty())
        for (const CampoCatalogo& c : catalogo.Campos()) escolha.push_back(c.campo);
    return escolha;
}

}  // namespace felvor
