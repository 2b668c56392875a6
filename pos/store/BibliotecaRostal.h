#pragma once
// The bridge library for one operation of the local store: loaded by name
// ("rostal.dll") when built, freed on every way out. An entry is looked up
// under the bridge's prefix; a library that did not load has no entries. A
// caller that was given another file name for the bridge loads that one.
#include <string>

#include "contracts/bridge/Rostal.h"
#include "platform/win/Biblioteca.h"

// The bridge's file name in this process: "rostal.dll" unless a test named
// another (by its full path) to run the till against a bridge of its own.
inline std::string& NomeBibliotecaRostal() {
    static std::string nome = kBibliotecaRostal;
    return nome;
}

class CBibliotecaRostal : public CBiblioteca {
public:
    CBibliotecaRostal() : CBiblioteca(NomeBibliotecaRostal(), kPrefixoRostal) {}
    explicit CBibliotecaRostal(const std::string& nome) : CBiblioteca(nome, kPrefixoRostal) {}
};
