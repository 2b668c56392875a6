#pragma once
// The utility library as a program that does not link it reaches it: loaded by
// name ("nuvrel.dll") with the holder, freed with it. A library that did not
// load has no entries; an entry not found is nullptr.
#include <cstdint>
#include <string>

#include "platform/win/Biblioteca.h"
#include "suite/nuvrel/Nuvrel.h"

inline constexpr const char* kBibliotecaNuvrel = "nuvrel.dll";

class CBibliotecaNuvrel : public CBiblioteca {
public:
    CBibliotecaNuvrel() : CBiblioteca(kBibliotecaNuvrel) {}

    // The description of a COO log entry's kind; empty when the library or
    // its entry is missing, or the kind has none.
    std::string DescricaoUltimoCOO(uint8_t tipo) const {
        const auto descreve = Entrada<PFN_JQL_DescricaoUltimoCOO>("_JQL_DescricaoUltimoCOO");
        if (!descreve) return {};
        const char* texto = nullptr;
        descreve(tipo, &texto);
        return texto ? texto : "";
    }
};

// The servers' record digests: the library's "_JQL_GerarMD5_String", loaded
// by name with the holder (each server object holds its own). Without the
// library or the routine, or with a routine whose MD5 is wrong, the digests
// are empty.
class CDigestoNuvrel : public CRotinaMD5Texto {
public:
    CDigestoNuvrel() : CRotinaMD5Texto(kBibliotecaNuvrel, "_JQL_GerarMD5_String") {}
};
