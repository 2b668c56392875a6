/*
 * Forwards each text to ZtDiagnostico under the fixed tag "Lumeta".
 */
#include "printer/core/Diagnostico.h"

#include <cstdio>

#include "platform/win/CodePage.h"
#include "platform/win/Diagnostico.h"

void RegistraLogLumeta(const std::string& texto) {
    ZtDiagnostico("Lumeta", texto);
}
