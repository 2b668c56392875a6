/*
 * Turns the exception in flight into one diagnostic line, with a plain stderr line as the fallback
 * when the diagnostic itself throws.
 */
#include "platform/win/ExcecaoCapturada.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/win/Diagnostico.h"

void RegistraExcecaoCapturada(const char* onde) noexcept {
    const std::exception_ptr atual = std::current_exception();
    if (!atual) return;
    const char* texto = "exceção desconhecida";
    try {
        std::rethrow_exception(atual);
    } catch (const std::exception& e) {
        // The pointer belongs to the exception object; `atual` keeps that object alive until the
        // line is written.
        texto = e.what();
    } catch (...) {
    }
    if (!onde) onde = "";
    try {
        ZtDiagnostico(onde, texto);
    } catch (...) {
        std::fprintf(stderr, "%s: exception\n", onde);   // no memory for the conversion
    }
    std::fflush(stderr);   // out now, whatever buffering the program set
}
