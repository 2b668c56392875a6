#include "printer/core/Diagnostico.h"

#include <cstdio>

#include "platform/win/CodePage.h"

void RegistraLogLumeta(const std::string& texto) {
    std::fprintf(stderr, "[Lumeta] %s\n", Cp1252ToUtf8(texto).c_str());
}
