/*
 * Reads one registry string in two queries, the first for its type and size, the second for its
 * bytes. Each failure on the way leads to an empty string.
 */
#include "foundation/errors/LeituraRegistro.h"

#include <vector>

namespace zt_interno {

std::string LeTextoRegistro(HKEY raiz, const char* subchave, const char* valor) {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(raiz, subchave, 0, KEY_READ, &chave) != ERROR_SUCCESS) return {};
    std::string texto;
    DWORD tipo = 0;
    DWORD tamanho = 0;
    if (RegQueryValueExA(chave, valor, nullptr, &tipo, nullptr, &tamanho) == ERROR_SUCCESS &&
        (tipo == REG_SZ || tipo == REG_EXPAND_SZ) && tamanho > 0) {
        std::vector<BYTE> dados(tamanho + 1, 0);
        if (RegQueryValueExA(chave, valor, nullptr, &tipo, dados.data(), &tamanho) == ERROR_SUCCESS) {
            const auto* inicio = reinterpret_cast<const char*>(dados.data());
            // The search is bounded by the size read, so a value stored without a terminator is
            // still taken whole.
            size_t n = 0;
            while (n < tamanho && inicio[n] != '\0') ++n;   // the stored terminator is not text
            texto.assign(inicio, n);
        }
    }
    RegCloseKey(chave);
    return texto;
}

}  // namespace zt_interno
