#pragma once
// The one holder of a library loaded by its Windows name ("X.dll" is
// libx.so, Library.h): loaded when the holder is made, freed with it. A
// library that did not load leaves the holder empty and every entry null, so
// each caller decides what a missing library means to it. Entries are looked
// up at each call and never kept here: an older library that lacks one entry
// fails only what needs that entry.
//
//     const CBiblioteca biblioteca("BemaFI32.dll");
//     auto vende = biblioteca.Entrada<VendeItemFn>("Bematech_FI_VendeItem");
//     if (!vende) return 1;   // missing library or entry
#include <string>

#include "platform/win/Library.h"

class CBiblioteca {
public:
    // `prefixo` goes before every entry's name (a library whose exports all
    // carry one, such as the bridge's).
    explicit CBiblioteca(std::string nomeWindows, std::string prefixo = {});
    ~CBiblioteca();
    CBiblioteca(const CBiblioteca&) = delete;
    CBiblioteca& operator=(const CBiblioteca&) = delete;

    bool Carregada() const { return m_modulo != nullptr; }
    HMODULE Modulo() const { return m_modulo; }
    const std::string& Nome() const { return m_nome; }

    // Null when the library is not loaded or has no such entry.
    FARPROC Procura(const char* nome) const;
    template <class Fn>
    Fn Entrada(const char* nome) const {
        return reinterpret_cast<Fn>(Procura(nome));
    }

private:
    const std::string m_nome;
    const std::string m_prefixo;
    HMODULE m_modulo = nullptr;
};

// The routine of a library that writes the MD5 of a text as 32 hexadecimal
// characters and a zero (`void rotina(const char* texto, char* saida)`), the
// one way a program reaches it. Before it is used the routine digests a text
// whose MD5 is known; a routine whose answer does not match (another
// routine under that name, a damaged library) is refused as if it were
// missing, with one diagnostic line naming the library: a digest nobody can
// check is never written. A missing library or entry is no error here and
// is not logged; the caller's records then carry empty digests.
class CRotinaMD5Texto {
public:
    CRotinaMD5Texto(const char* biblioteca, const char* entrada);

    bool Disponivel() const { return m_rotina != nullptr; }
    // True when the library answered a wrong digest and its routine is not used.
    bool Recusada() const { return m_recusada; }
    // `saida33` (33 bytes) all zero, then, with the routine, the text's 32
    // hexadecimal characters.
    void Gera(const char* texto, char* saida33) const;

private:
    using Rotina = void (*)(const char*, char*);
    CBiblioteca m_biblioteca;
    Rotina m_rotina = nullptr;
    bool m_recusada = false;
};
