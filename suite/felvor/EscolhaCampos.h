#pragma once
// The fields a user chose for a report (HKCU "Software\\ZT Rezoruvi\\Relatorios\\<module>\\<id>",
// value "Campos"): the catalogue's fields named there, once each, in that
// order; without any, every field of the catalogue (*escolhida false).
#include <cstdint>
#include <string>
#include <vector>

#include "suite/felvor/CatalogoCampos.h"

namespace felvor {

std::vector<int32_t> LeEscolha(const std::string& modulo, const std::string& id, const CCatalogoCampos& catalogo,
                               bool* escolhida);

}  // namespace felvor
