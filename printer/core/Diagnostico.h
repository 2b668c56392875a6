#pragma once
// The printer layer's log: one line on standard error, converted from the
// system's Windows-1252 text.
#include <string>

#include "printer/core/LumetaApi.h"

LUMETA_API void RegistraLogLumeta(const std::string& texto);
