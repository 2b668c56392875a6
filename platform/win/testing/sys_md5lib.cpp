// A library of text-digest routines for the digest holder's tests: one that
// answers the MD5 (in lower or upper case), one that answers the MD5 of
// another text, and one that writes nothing.
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

namespace {

void Md5Hex(const char* texto, char* saida, const char* formato) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(texto, std::strlen(texto), md, &n, EVP_md5(), nullptr) != 1) return;
    for (unsigned int i = 0; i < n; ++i) std::snprintf(saida + 2 * i, 3, formato, md[i]);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SysMd5Certo(const char* texto, char* saida) {
    Md5Hex(texto, saida, "%02x");
}

extern "C" __attribute__((visibility("default"))) void SysMd5Maiusculas(const char* texto, char* saida) {
    Md5Hex(texto, saida, "%02X");
}

// The digest of the text with one character more: well formed, and wrong.
extern "C" __attribute__((visibility("default"))) void SysMd5Errado(const char* texto, char* saida) {
    char outro[256];
    std::snprintf(outro, sizeof outro, "%s.", texto);
    Md5Hex(outro, saida, "%02x");
}

extern "C" __attribute__((visibility("default"))) void SysMd5Mudo(const char*, char*) {}
