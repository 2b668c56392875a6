#pragma once
// The utility library as a program that does not link it reaches it: loaded by
// name ("nuvrel.dll") with the holder, freed with it. A library that did not
// load has no entries; an entry not found is nullptr.
#include <cstdint>
#include <string>

#include "platform/win/Library.h"
#include "suite/nuvrel/Nuvrel.h"

class CBibliotecaNuvrel {
public:
    CBibliotecaNuvrel() : m_modulo(LoadLibraryA("nuvrel.dll")) {}
    ~CBibliotecaNuvrel() {
        if (m_modulo) FreeLibrary(m_modulo);
    }
    CBibliotecaNuvrel(const CBibliotecaNuvrel&) = delete;
    CBibliotecaNuvrel& operator=(const CBibliotecaNuvrel&) = delete;

    bool Carregada() const { return m_modulo != nullptr; }
    HMODULE Modulo() const { return m_modulo; }

    template <typename F>
    F Entrada(const char* nome) const {
        if (!m_modulo) return nullptr;
        return reinterpret_cast<F>(GetProcAddress(m_modulo, nome));
    }

    // The description of a COO log entry's kind; empty when the library or
    // its entry is missing, or the kind has none.
    std::string DescricaoUltimoCOO(uint8_t tipo) const {
        const auto descreve = Entrada<PFN_JQL_DescricaoUltimoCOO>("_JQL_DescricaoUltimoCOO");
        if (!descreve) return {};
        const char* texto = nullptr;
        descreve(tipo, &texto);
        return texto ? texto : "";
    }

private:
    HMODULE m_modulo;
};
