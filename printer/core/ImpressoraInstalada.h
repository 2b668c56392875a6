#pragma once
// What liblumeta.so offers an installer: the configured printer stored as the
// configuration dialog stores it, and a printer programmed with a shop's
// payment forms.
#include <string>
#include <utility>
#include <vector>

#include "printer/core/LumetaApi.h"

// The configured printer as the configuration dialog's OK stores a model and
// its serial port: "Modelo" and "Cheque", and the port where that model's
// maker library reads it (Bematech's and Elgin's settings files, Daruma's
// registry key; Epson's and Sweda's libraries find their port themselves).
// False when a value could not be written.
LUMETA_API bool GravaModeloPortaImpressora(const std::string& modelo, const std::string& porta);

// The printer of `modelo` (its maker library on the port its settings name)
// programmed with every payment form of `formas` it does not hold yet: each
// form's name and whether it takes a linked receipt (a card's). A form the
// printer holds already, by its name with letter case and the blanks around
// it aside, is left as it is. False with the reason (a model without a
// driver, a printer that does not answer or refuses a form).
LUMETA_API bool ProgramaFormasPagtoImpressora(const std::string& modelo,
                                             const std::vector<std::pair<std::string, bool>>& formas,
                                             std::string* erro);
