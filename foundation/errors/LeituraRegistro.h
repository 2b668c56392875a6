#pragma once
// A string value read straight from the registry store, for the few places of
// the library below the registry helpers (the clock override, the messages
// folder). Not part of the library's interface.
#include <string>

#include "platform/win/Registry.h"

namespace zt_interno {

// The text of a REG_SZ or REG_EXPAND_SZ value (not expanded); empty when the
// key or the value is missing or has another type.
std::string LeTextoRegistro(HKEY raiz, const char* subchave, const char* valor);

}  // namespace zt_interno
