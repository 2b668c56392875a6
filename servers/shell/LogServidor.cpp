/*
 * Builds each log line whole in memory and hands it to the file in a single append, opening the
 * file anew on every call, so calls share no buffer; the folder check reports its reason through
 * the same routine.
 */
#include "servers/shell/LogServidor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/dates/Relogio.h"
#include "platform/com/ComServidor.h"
#include "platform/win/Descritor.h"

void CLogServidor::GravaLog(const char* formato, ...) const {
    const std::string caminho = CaminhoLog();
    if (caminho.empty()) return;
    // A longer message is cut to 2047 characters plus the ending zero; vsnprintf then returns the
    // full length, so only a formatting error, which is negative, drops the line.
    char mensagem[2048];
    va_list args;
    va_start(args, formato);
    const int n = std::vsnprintf(mensagem, sizeof mensagem, formato, args);
    va_end(args);
    if (n < 0) return;
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    char prefixo[32];
    std::snprintf(prefixo, sizeof prefixo, "(%.2u/%.2u/%.2u %.2u:%.2u) ", unsigned(agora.wDay), unsigned(agora.wMonth),
                  unsigned(agora.wYear % 100), unsigned(agora.wHour), unsigned(agora.wMinute));
    const std::string cliente = ZtComClienteRemoto();
    const std::string linha = std::string(prefixo) + m_servidor + ": " + (cliente.empty() ? "" : "[" + cliente + "] ") +
                              mensagem + "\r\n";
    const CDescritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd.Aberto()) return;
    const ssize_t escrito = ::write(fd.Fd(), linha.data(), linha.size());
    (void)escrito;
}

bool CLogServidor::PastaNaVersaoAtual(const std::string& pasta) const {
    const std::string motivo = MotivoPastaForaDaVersao(pasta);
    if (motivo.empty()) return true;
    // Passed as an argument, so a percent sign in the reason is not read as a format.
    GravaLog("%s", motivo.c_str());
    return false;
}
