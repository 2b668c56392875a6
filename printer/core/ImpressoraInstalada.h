#pragma once
// What liblumeta.so offers an installer: the configured printer stored as the
// configuration dialog stores it.
#include <string>

#include "printer/core/LumetaApi.h"

// The configured printer as the configuration dialog's OK stores a model and
// its serial port: "Modelo" and "Cheque", and the port where that model's
// maker library reads it (Bematech's and Elgin's settings files, Daruma's
// registry key; Epson's and Sweda's libraries find their port themselves).
// False when a value could not be written.
LUMETA_API bool GravaModeloPortaImpressora(const std::string& modelo, const std::string& porta);
