/*
 * Opens a pseudo-terminal, publishes its slave under a fixed link that the serial map turns into a
 * COM name, and answers requests on a thread. Inicia takes the steps in order and calls Para to
 * undo them when one fails; Executa waits on the master and on a pipe that Para writes to. The
 * control file is the channel for scripting answers, so Controle may be called while the thread
 * runs.
 */
#include "devices/scale/BalancaSimulada.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/win/Registry.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"

namespace {

constexpr char kENQ = 0x05, kSTX = 0x02, kETX = 0x03, kNAK = 0x15;
constexpr const char* kChaveSerial = "SOFTWARE\\ZT Rezoruvi\\Serial";
constexpr const char* kValorExtra = "Extra";

std::string Aparado(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    return s.substr(inicio, s.find_last_not_of(" \t\r\n") - inicio + 1);
}

bool Falha(std::string* erro, const std::string& texto) {
    // The system's reason is added only when errno is set, so Inicia clears it where no system
    // call explains the failure.
    if (erro) *erro = texto + (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
}

std::string LeExtra() {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChaveSerial, 0, KEY_READ, &chave) != ERROR_SUCCESS) return {};
    char texto[4096] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the value was
    // stored without its NUL.
    DWORD tipo = 0, tamanho = sizeof texto - 1;
    std::string valor;
    if (RegQueryValueExA(chave, kValorExtra, nullptr, &tipo, reinterpret_cast<BYTE*>(texto), &tamanho) ==
            ERROR_SUCCESS &&
        tipo == REG_SZ)
        valor = texto;
    RegCloseKey(chave);
    return valor;
}

// Adds `caminho` to the extra serial devices unless it is listed already.
bool RegistraExtra(const std::string& caminho) {
    std::string extra = LeExtra();
    // Entries are compared whole and trimmed, so a longer path that merely contains this one
    // doesn't count. Para leaves the entry in the registry, and this check keeps later starts from
    // adding it again.
    std::stringstream partes(extra);
    for (std::string parte; std::getline(partes, parte, ';');)
        if (Aparado(parte) == caminho) return true;
    if (!extra.empty() && extra.back() != ';') extra += ';';
    extra += caminho;
    HKEY chave = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChaveSerial, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &chave, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA(chave, kValorExtra, 0, REG_SZ, reinterpret_cast<const BYTE*>(extra.c_str()),
                                   static_cast<DWORD>(extra.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(chave);
    return ok;
}

}  // namespace

CBalancaSimulada::~CBalancaSimulada() { Para(); }

std::string CBalancaSimulada::CaminhoDispositivo() { return ZtPath("dev/balanca"); }
std::string CBalancaSimulada::CaminhoControle() { return ZtPath("balanca/control"); }

void CBalancaSimulada::Controle(const std::string& linha) {
    mkdir(ZtPath("balanca").c_str(), 0755);
    // The temporary file sits in the same folder because a rename replaces its target in one step
    // only within one file system.
    const std::string temporario = CaminhoControle() + ".tmp";
    std::ofstream(temporario, std::ios::binary | std::ios::trunc) << linha << '\n';
    std::rename(temporario.c_str(), CaminhoControle().c_str());   // a request never reads half a line
}

std::string CBalancaSimulada::Resposta(const std::string& controle) {
    const std::string linha = Aparado(controle);
    if (linha.empty()) return std::string(1, kSTX) + "00000" + kETX;
    if (linha == "silent") return {};
    if (linha == "unstable") return std::string(1, kNAK) + "PESO INSTAVEL" + kETX;
    // "  weight   00735 \r" is trimmed first, then the text after the six letters is trimmed
    // again, giving STX 00735 ETX. The weight itself isn't checked, so a test can send malformed
    // ones.
    if (linha.rfind("weight", 0) == 0) return std::string(1, kSTX) + Aparado(linha.substr(6)) + kETX;
    return std::string(1, kNAK) + "CONTROLE INVALIDO" + kETX;
}

bool CBalancaSimulada::Inicia(std::string* erro) {
    if (m_mestre.Aberto()) return true;
    errno = 0;
    m_mestre = CDescritor(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!m_mestre.Aberto() || grantpt(m_mestre.Fd()) != 0 || unlockpt(m_mestre.Fd()) != 0) {
        Para();
        return Falha(erro, "Não foi possível abrir o pseudoterminal");
    }
    char nome[256] = {};
    if (ptsname_r(m_mestre.Fd(), nome, sizeof nome) != 0) {
        Para();
        return Falha(erro, "Pseudoterminal sem nome");
    }
    m_escravo = CDescritor(open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios t{};
    if (!m_escravo.Aberto() || tcgetattr(m_escravo.Fd(), &t) != 0) {
        Para();
        return Falha(erro, "Não foi possível abrir o escravo do pseudoterminal");
    }
    // In the default terminal mode the answer would be held until a newline and ETX would act as
    // the interrupt character; raw mode lets the bytes through unchanged.
    cfmakeraw(&t);
    tcsetattr(m_escravo.Fd(), TCSANOW, &t);

    const std::string link = CaminhoDispositivo();
    mkdir(ZtPath("dev").c_str(), 0755);
    // A link left by an earlier run would make symlink fail with EEXIST.
    unlink(link.c_str());
    if (symlink(nome, link.c_str()) != 0) {
        Para();
        return Falha(erro, "Não foi possível criar " + link);
    }
    if (!RegistraExtra(link)) {
        Para();
        return Falha(erro, "Não foi possível registrar " + link + " no mapa serial");
    }
    // The link is registered before this refresh because the map takes the extra devices from that
    // registry value.
    for (const SerialPort& p : RefreshSerialDeviceMap())
        if (p.device == link) m_porta = p.comName;
    if (m_porta.empty()) {
        Para();
        // No system call failed here, so a leftover errno would add a misleading reason.
        errno = 0;
        return Falha(erro, "O mapa serial não deu nome a " + link);
    }
    // The thread polls without a timeout; this pipe is what lets Para wake it.
    int acorda[2];
    if (pipe2(acorda, O_CLOEXEC) != 0) {
        Para();
        return Falha(erro, "pipe");
    }
    m_acorda[0] = CDescritor(acorda[0]);
    m_acorda[1] = CDescritor(acorda[1]);
    // Started last, because Executa uses the master and the pipe from its first step.
    m_thread = std::thread([this] { Executa(); });
    return true;
}

void CBalancaSimulada::Para() {
    // The thread is joined before any descriptor is closed, since it may still be polling or
    // answering on them. A second call finds no thread and no port name, so the destructor may
    // follow an explicit Para.
    if (m_thread.joinable()) {
        const char c = 0;
        (void)!write(m_acorda[1].Fd(), &c, 1);
        m_thread.join();
    }
    for (CDescritor* fd : {&m_acorda[0], &m_acorda[1], &m_escravo, &m_mestre}) fd->Fecha();
    if (!m_porta.empty()) {
        unlink(CaminhoDispositivo().c_str());
        m_porta.clear();
    }
}

void CBalancaSimulada::Executa() {
    for (;;) {
        pollfd p[2] = {{m_mestre.Fd(), POLLIN, 0}, {m_acorda[0].Fd(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the terminal, so a stop wins over requests that are still waiting.
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        char bloco[64];
        const ssize_t lidos = read(m_mestre.Fd(), bloco, sizeof bloco);
        if (lidos <= 0) continue;
        for (ssize_t i = 0; i < lidos; ++i) {
            // One read may bring several requests; each ENQ gets its own answer and other bytes
            // are ignored.
            if (bloco[i] != kENQ) continue;
            // Counted before the answer goes out, so a client that has its answer finds its
            // request in Pedidos, and silent requests count too.
            ++m_pedidos;
            std::ifstream e(CaminhoControle(), std::ios::binary);
            std::string linha;
            // Without a control file `linha` stays empty, which Resposta turns into the zero
            // weight.
            if (e) std::getline(e, linha);
            const std::string resposta = Resposta(linha);
            if (!resposta.empty()) (void)!write(m_mestre.Fd(), resposta.data(), resposta.size());
        }
    }
}
