#include "foundation/registry/Aplicativo.h"

#include <charconv>

#include "foundation/registry/ZTRegistry.h"

std::string PegaCNPJAplicativo() { return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ"); }

std::string PegaVersaoAplicativo() {
    const std::string texto = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "1.0");
    int numeros[2] = {0, 0};
    const char* p = texto.data();
    const char* fim = texto.data() + texto.size();
    for (int i = 0; i < 2 && p < fim; ++i) {
        const auto r = std::from_chars(p, fim, numeros[i]);
        if (r.ec != std::errc()) break;
        p = r.ptr;
        if (p < fim && *p == '.')
            ++p;
        else
            break;
    }
    return std::to_string(numeros[0]) + "." + std::to_string(numeros[1]);
}

std::string PegaNomePAF() {
    std::string nome = "Tovra ECF " + PegaVersaoAplicativo();
    if (nome.size() > 14) nome.resize(14);
    return nome;
}
