#pragma once
// The bridge library for one operation of the local store: loaded by name
// ("rostal.dll") when built, freed on every way out. An entry is looked up
// under the bridge's prefix; a library that did not load has no entries. A
// caller that was given another file name for the bridge loads that one.
#include <string>

#include "contracts/bridge/Rostal.h"
#include "platform/win/Library.h"

// The bridge's file name in this process: "rostal.dll" unless a test named
// another (by its full path) to run the till against a bridge of its own.
inline std::string& NomeBibliotecaRostal() {
    static std::string nome = kBibliotecaRostal;
    return nome;
}

class CBibliotecaRostal {
public:
    CBibliotecaRostal() : m_modulo(LoadLibraryA(NomeBibliotecaRostal().c_str())) {}
    explicit CBibliotecaRostal(const std::string& nome) : m_modulo(LoadLibraryA(nome.c_str())) {}
    ~CBibliotecaRostal() {
        if (m_modulo) FreeLibrary(m_modulo);
    }
    CBibliotecaRostal(const CBibliotecaRostal&) = delete;
    CBibliotecaRostal& operator=(const CBibliotecaRostal&) = delete;

    template <typename F>
    F Entrada(const char* nome) const {
        if (!m_modulo) return nullptr;
        return reinterpret_cast<F>(GetProcAddress(m_modulo, (std::string(kPrefixoRostal) + nome).c_str()));
    }
    bool Carregada() const { return m_modulo != nullptr; }

private:
    HMODULE m_modulo;
};
