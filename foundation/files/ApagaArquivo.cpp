/*
 * Unlinks one file; ENOENT counts as success, an empty name fails.
 */
#include "foundation/files/ApagaArquivo.h"

#include <cerrno>
#include <unistd.h>

bool ApagaArquivo(const std::string& caminho) {
    if (caminho.empty()) return false;
    return ::unlink(caminho.c_str()) == 0 || errno == ENOENT;
}
