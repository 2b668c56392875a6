// zt-com-ativacao: the activation service of this computer's servers for
// clients on other computers (settings under HKLM SOFTWARE\ZT Rezoruvi\COM).
// Logs to stderr and to $ZT_ROOT/log/zt-com-ativacao.log; writes the port it
// listens on to $ZT_ROOT/run/ativacao.porta. Ends with SIGTERM or SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/ComCertificados.h"
#include "platform/com/ComSocket.h"
#include "platform/com/ServicoAtivacao.h"
#include "platform/win/CodePage.h"
#include "platform/win/EstadoRegistro.h"
#include "platform/win/Registry.h"
#include "platform/win/ContaInstalacao.h"
#include "platform/win/ZtRoot.h"

namespace {

std::mutex g_mutexLog;
int g_fdLog = -1;
// Past this the log file becomes zt-com-ativacao.log.1 (the one there
// before goes) and a new one starts: at most twice this on the disk.
off_t g_logMaximo = off_t(16) << 20;

int AbreLog() {
    return open(ZtPath("log/zt-com-ativacao.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// With g_mutexLog held.
void RodaLog() {
    struct stat st {};
    if (g_fdLog < 0 || fstat(g_fdLog, &st) != 0 || st.st_size < g_logMaximo) return;
    const std::string log = ZtPath("log/zt-com-ativacao.log");
    if (rename(log.c_str(), (log + ".1").c_str()) != 0) return;
    close(g_fdLog);
    g_fdLog = AbreLog();
}

void Log(const std::string& linha) {
    std::time_t agora = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&agora, &tm);
    char quando[32];
    std::strftime(quando, sizeof quando, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The service's texts are Windows-1252 like the rest of the system; logs are UTF-8.
    const std::string texto = std::string(quando) + " " + Cp1252ToUtf8(linha) + "\n";
    std::lock_guard trava(g_mutexLog);
    (void)!write(2, texto.data(), texto.size());
    if (g_fdLog >= 0) (void)!write(g_fdLog, texto.data(), texto.size());
    RodaLog();
}

// What keeps the service from serving anyone, read before the registry is
// opened (opening it makes an empty one where none is): the registry lost
// or damaged, or one without the service's address (made anew after a
// loss). Empty when it can start.
std::string RegistroPerdido() {
    const std::string arquivo = CaminhoArmazenamentoRegistro();
    std::string motivo;
    std::string falta;
    switch (EstadoArmazenamentoRegistro(&motivo)) {
    case EEstadoRegistro::Ausente:
        falta = "não existe";
        break;
    case EEstadoRegistro::Ilegivel:
        falta = "está danificado (" + motivo + ")";
        break;
    case EEstadoRegistro::Integro: {
        HKEY k = nullptr;
        DWORD tipo = 0, tamanho = 0;
        const bool temEndereco = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, KEY_READ, &k) == ERROR_SUCCESS &&
                                 RegQueryValueExA(k, "Endereco", nullptr, &tipo, nullptr, &tamanho) == ERROR_SUCCESS &&
                                 tamanho > 1;
        if (k) RegCloseKey(k);
        if (temEndereco) return {};
        falta = "não tem o endereço do serviço (zt-instala --certificado-servico não foi feito nele)";
        break;
    }
    }
    // Without it the service would listen elsewhere and know none of the
    // servers: every till would be refused while it said it had started.
    return "o registro " + arquivo + " " + falta +
           ": nele estão o endereço e a porta do serviço, os servidores registrados e o número da última lista de "
           "revogados. Restaure-o da última cópia de segurança (com registry.db-wal e registry.db-shm da mesma "
           "cópia, se houver); sem cópia, refaça na retaguarda os passos da instalação que o gravam: zt-instala, "
           "zt-instala --base-central, scripts/registra-tabrin e scripts/registra-bolvar, zt-instala --porta (se não "
           "for a padrão) e zt-instala --certificado-servico ENDERECO";
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    // Before anything is written there (not even the log).
    if (const std::string outra = ZtInstalacaoDeOutraConta("zt-com-ativacao"); !outra.empty()) {
        std::fprintf(stderr, "zt-com-ativacao: não iniciado: %s\n", Cp1252ToUtf8(outra).c_str());
        return 1;
    }
    mkdir(ZtPath("log/").c_str(), 0700);
    g_fdLog = AbreLog();

    // SIGTERM and SIGINT are taken by a thread of their own, which stops the service.
    sigset_t fim;
    sigemptyset(&fim);
    sigaddset(&fim, SIGTERM);
    sigaddset(&fim, SIGINT);
    pthread_sigmask(SIG_BLOCK, &fim, nullptr);

    if (const std::string perdido = RegistroPerdido(); !perdido.empty()) {
        Log("não iniciado: " + perdido);
        return 1;
    }
    const ZtComConfiguracaoRemota cfg = ZtComLeConfiguracaoRemota();
    {
        std::lock_guard trava(g_mutexLog);
        g_logMaximo = off_t(cfg.logMaximoKb) << 10;
    }
    CZtComServicoAtivacao servico(cfg);
    servico.DefineLog(Log);
    std::string erro;
    if (!servico.Inicia(&erro)) {
        Log("não iniciado: " + erro);
        return 1;
    }
    std::string semErro;
    ZtComGravaArquivoSeguro(ZtComPastaRun() + "ativacao.porta", std::to_string(servico.Porta()) + "\n", 0600,
                            &semErro);
    Log("ouvindo na porta " + std::to_string(servico.Porta()));
    std::thread([&servico, fim] {
        int sinal = 0;
        sigwait(&fim, &sinal);
        servico.Para();
    }).detach();
    servico.Serve();
    Log("encerrado");
    // Connections still being relayed end with the process, without running
    // the library's exit handlers under their feet.
    _exit(0);
}
