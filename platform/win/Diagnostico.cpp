/*
 * Builds the complete line in memory, then hands the same bytes to stderr and to the log file. The
 * Windows-1252 entry point converts origin and text and goes through the UTF-8 one, so both give
 * lines of one shape.
 */
#include "platform/win/Diagnostico.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

void ZtDiagnosticoUtf8(std::string_view origem, std::string_view texto) {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&agora, &local);
    char quando[32];
    std::strftime(quando, sizeof quando, "%Y-%m-%d %H:%M:%S", &local);
    std::string linha = std::string(quando) + ' ' + program_invocation_short_name + '[' +
                        std::to_string(::getpid()) + "] ";
    linha.append(origem).append(": ").append(texto);
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
    // Line ends at the text's tail are gone by now, so "gravado\r\n" gives one line and no blank
    // one after it.
    linha += '\n';

    ssize_t escrito = ::write(STDERR_FILENO, linha.data(), linha.size());
    const std::string pasta = ZtPath("log");
    ::mkdir(pasta.c_str(), 0700);
    const std::string arquivo = pasta + '/' + program_invocation_short_name + ".log";
    // O_APPEND puts each write at the file's current end, so programs sharing the log do not
    // overwrite each other.
    const CDescritor fd(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd.Aberto()) escrito = ::write(fd.Fd(), linha.data(), linha.size());
    (void)escrito;
}

void ZtDiagnostico(std::string_view origem, std::string_view texto) {
    ZtDiagnosticoUtf8(Cp1252ToUtf8(std::string(origem)), Cp1252ToUtf8(std::string(texto)));
}
