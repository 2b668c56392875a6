#pragma once
// The printer factory: which driver class a configured model text creates.
//
// The brands are searched in a fixed order (Bematech, Daruma, Sweda, Elgin,
// Epson; Fabrica.cpp), case-sensitively, anywhere in the model text; the first
// brand found whose driver is present creates the printer. A driver joins the
// factory with one line in its own .cpp, at namespace scope:
//
//     ZT_REGISTRA_MARCA_IMPRESSORA("Bematech", CBematechMP40FI);
//
// so that no driver edits shared code. The core's factory test covers every
// brand of the order: a brand whose driver is not built yet counts as unknown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printer/core/Impressora.h"
#include "printer/core/LumetaApi.h"

using CriadorImpressora = std::function<std::unique_ptr<CImpressora>()>;

struct MarcaImpressora {
    std::string marca;            // as it occurs in the model text
    std::string classe;           // the driver class's name, for tests and logs
    CriadorImpressora criador;    // empty while the brand's driver is absent
    bool abrePortaAoCriar = false;   // the factory opens the port right after creating
};

// Registers the driver of one brand of the order; returns true so that a
// namespace-scope initialiser can call it. A brand outside the order is refused.
LUMETA_API bool RegistraMarcaImpressora(const std::string& marca, const std::string& classe,
                                        CriadorImpressora criador);
// Replaces a brand's driver (tests); returns the one it replaces.
LUMETA_API MarcaImpressora SubstituiMarcaImpressora(const std::string& marca, const std::string& classe,
                                                    CriadorImpressora criador);
// The brands in the order they are searched, with their drivers.
LUMETA_API std::vector<MarcaImpressora> MarcasImpressora();
// The entry that a model text selects; its creator is empty when the text
// names no brand whose driver is present.
LUMETA_API MarcaImpressora MarcaDoModelo(const std::string& modelo);

#define ZT_REGISTRA_MARCA_IMPRESSORA_CONCAT2(a, b) a##b
#define ZT_REGISTRA_MARCA_IMPRESSORA_CONCAT(a, b) ZT_REGISTRA_MARCA_IMPRESSORA_CONCAT2(a, b)
#define ZT_REGISTRA_MARCA_IMPRESSORA(marca, Classe)                                                      \
    namespace {                                                                                          \
    [[maybe_unused]] const bool ZT_REGISTRA_MARCA_IMPRESSORA_CONCAT(g_registroMarca, __LINE__) =        \
        RegistraMarcaImpressora(marca, #Classe,                                                          \
                                []() -> std::unique_ptr<CImpressora> { return std::make_unique<Classe>(); }); \
    }
