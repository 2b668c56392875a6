/*
 * Trims text and moves it into and out of fixed-width byte fields, where zero bytes fill the
 * unused end.
 */
#include "platform/win/Brancos.h"

#include <algorithm>
#include <cstring>

std::string TextoAparado(std::string_view texto, std::string_view brancos) {
    const size_t inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    const size_t fim = texto.find_last_not_of(brancos);
    // For "  abc \t" inicio is 2 and fim is 4, so 3 characters are kept.
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

void CopiaParaCampo(char* campo, size_t largura, std::string_view texto) {
    if (largura == 0) return;
    const size_t n = std::min(texto.size(), largura - 1);
    std::memcpy(campo, texto.data(), n);
    std::memset(campo + n, 0, largura - n);
}

std::string TextoDoCampo(const char* campo, size_t largura) { return std::string(campo, ::strnlen(campo, largura)); }
