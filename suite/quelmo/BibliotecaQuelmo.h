#pragma once
// The trace library as a program that does not link it reaches it: loaded by
// name ("quelmo.dll") on the first trace and kept for the process's life, so
// a trace written while the program ends still finds it. Without the library
// or its entry a trace is dropped: tracing never stops the caller.
#include "platform/win/Library.h"
#include "suite/quelmo/Quelmo.h"

class CBibliotecaQuelmo {
public:
    static const CBibliotecaQuelmo& Processo() {
        static const CBibliotecaQuelmo biblioteca;
        return biblioteca;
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
    CBibliotecaQuelmo() : m_modulo(LoadLibraryA("quelmo.dll")) {
        if (!m_modulo) return;
        m_rastro = reinterpret_cast<FuncaoRastroQuelmo>(GetProcAddress(m_modulo, kEntradaRastroQuelmo));
        m_rastroTexto =
            reinterpret_cast<FuncaoRastroTextoQuelmo>(GetProcAddress(m_modulo, kEntradaRastroTextoQuelmo));
    }

    HMODULE m_modulo;
    FuncaoRastroQuelmo m_rastro = nullptr;
    FuncaoRastroTextoQuelmo m_rastroTexto = nullptr;
};
