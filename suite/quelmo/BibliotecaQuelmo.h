#pragma once
// The trace library as a program that does not link it reaches it: loaded by
// name ("quelmo.dll") on the first trace and kept for the process's life, so
// a trace written while the program ends still finds it. Without the library
// or its entry a trace is dropped: tracing never stops the caller.
#include "platform/win/Biblioteca.h"
#include "suite/quelmo/Quelmo.h"

class CBibliotecaQuelmo {
public:
    static const CBibliotecaQuelmo& Processo() {
        // Never destroyed: a trace from another object's destructor at exit
        // must not call into a library already freed.
        static const CBibliotecaQuelmo* const biblioteca = new CBibliotecaQuelmo;
        return *biblioteca;
    }

    // Appends the text to quelmo.log (the library's first entry).
    void Rastro(const char* texto) const {
        if (m_rastro) m_rastro(texto);
    }
    // Appends the text to trace.log.
    void RastroTexto(const char* texto) const {
        if (m_rastroTexto) m_rastroTexto(texto);
    }

private:
    CBibliotecaQuelmo() = default;

    const CBiblioteca m_biblioteca{"quelmo.dll"};
    const FuncaoRastroQuelmo m_rastro = m_biblioteca.Entrada<FuncaoRastroQuelmo>(kEntradaRastroQuelmo);
    const FuncaoRastroTextoQuelmo m_rastroTexto =
        m_biblioteca.Entrada<FuncaoRastroTextoQuelmo>(kEntradaRastroTextoQuelmo);
};
