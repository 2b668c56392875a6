/*
 * Appends trace texts to two files in the log folder: quelmo.log takes the bytes as given,
 * trace.log takes them converted from CP1252 to UTF-8. The entries share one helper that opens,
 * writes and closes the file on each call, so no state is kept between traces.
 */
#include "suite/quelmo/Quelmo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

namespace {

// One write per text (O_APPEND), so the texts of several processes never interleave.
void Acrescenta(const char* nome, const std::string& texto) {
    // The result of mkdir is ignored because the folder usually exists already; a real failure
    // shows up when open fails.
    const std::string pasta = ZtPath("log/");
    ::mkdir(pasta.c_str(), 0700);
    const CDescritor fd(::open((pasta + nome).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!fd.Aberto()) return;
    [[maybe_unused]] const ssize_t escritos = ::write(fd.Fd(), texto.data(), texto.size());
}

}  // namespace

extern "C" void Quelmo_Rastro(const char* texto) {
    if (!texto) return;
    Acrescenta("quelmo.log", texto);
}

extern "C" void Quelmo_RastroTexto(const char* texto) {
    if (!texto || !*texto) return;
    try {
        Acrescenta("trace.log", Cp1252ToUtf8(texto));
    } catch (...) {
    }
}

extern "C" void Quelmo_RastroFormatado(const char* formato, ...) {
    if (!formato) return;
    try {
        va_list args;
        va_start(args, formato);
        // Measuring the text uses up an argument list, so the first pass runs on a copy and args
        // stays fresh for the second.
        va_list copia;
        va_copy(copia, args);
        const int tamanho = std::vsnprintf(nullptr, 0, formato, copia);
        va_end(copia);
        std::string texto;
        if (tamanho > 0) {
            // One extra byte for the terminator: "porta 3\n" measures 8, is formatted into 9 and
            // is cut back to 8.
            texto.resize(static_cast<size_t>(tamanho) + 1);
            std::vsnprintf(texto.data(), texto.size(), formato, args);
            texto.resize(static_cast<size_t>(tamanho));
        }
        va_end(args);
        if (!texto.empty()) Acrescenta("trace.log", Cp1252ToUtf8(texto));
    } catch (...) {
    }
}
