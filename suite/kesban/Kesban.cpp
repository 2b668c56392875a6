/*
 * Reads weights from a scale on a serial port by sending one request byte and collecting the
 * answer until its end mark or a deadline. Opening a port configures the line and hands the caller
 * a pointer, also kept in a process-wide set under a mutex. Reading and closing accept only
 * pointers found in that set, so a handle must come from a successful open and is refused once
 * closed. Ending the library's use deletes whatever the set still holds.
 */
#include "suite/kesban/Kesban.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"

namespace {

constexpr char kENQ = 0x05, kSTX = 0x02, kETX = 0x03;

// What a handle points to. The wait is read from the registry once, at opening, so a changed
// setting reaches only ports opened later.
struct Porta {
    CDescritor fd;
    std::string dispositivo;
    unsigned esperaMs = kKesbanEsperaPadrao;
};

// The ports this process has open; FinalizaBalanca closes what is left.
std::mutex g_mutex;
std::set<Porta*> g_portas;

// A null destination is skipped, so callers may leave out texts they don't want. Otherwise the
// whole 260 bytes are cleared and at most 259 copied, which keeps a final zero after a cut text.
void Escreve(char* destino, const std::string& texto) {
    if (!destino) return;
    std::memset(destino, 0, kKesbanTamanhoTexto);
    std::memcpy(destino, texto.data(), std::min(texto.size(), kKesbanTamanhoTexto - 1));
}

bool Falha(char* mensagem, const std::string& texto) {
    Escreve(mensagem, texto);
    return false;
}

unsigned EsperaLeitura() {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesbanChave, 0, KEY_READ, &chave) != ERROR_SUCCESS)
        return kKesbanEsperaPadrao;
    DWORD valor = 0, tipo = 0, tamanho = sizeof valor;
    // A value of another type, or zero, gives the default: with zero the reading would stop before
    // its first poll.
    const bool lido = RegQueryValueExA(chave, kKesbanValorEspera, nullptr, &tipo, reinterpret_cast<BYTE*>(&valor),
                                       &tamanho) == ERROR_SUCCESS &&
                      tipo == REG_DWORD && valor > 0;
    RegCloseKey(chave);
    // A setting of minutes would freeze the till as surely as no limit.
    return lido ? std::min<DWORD>(valor, 10000) : kKesbanEsperaPadrao;
}

// B0 stands for an unsupported speed; to termios it means hang up, so the caller must reject it
// before configuring the line.
speed_t Velocidade(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// What a person can read of the scale's bytes: control bytes dropped.
std::string Legivel(const std::string& bytes) {
    std::string texto;
    // Without the cast, accented letters would be negative where char is signed and would be
    // dropped as control bytes.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) texto += c;
    return texto;
}

bool PesoValido(const std::string& peso) {
    if (peso.empty()) return false;
    for (char c : peso)
        if (!((c >= '0' && c <= '9') || c == ',' || c == '.')) return false;
    return true;
}

// Looks the pointer up by value without following it, so a handle already closed can be asked
// about.
bool Registrada(Porta* porta) {
    std::scoped_lock trava(g_mutex);
    return g_portas.count(porta) != 0;
}

}  // namespace

bool InicializaBalanca() { return true; }

bool FinalizaBalanca() {
    std::scoped_lock trava(g_mutex);
    for (Porta* porta : g_portas) delete porta;
    g_portas.clear();
    return true;
}

bool AbrePortaSerial(void** handle, int porta, int baud, int bitsDados, int paridade, int bitsParada,
                     char* mensagem) {
    Escreve(mensagem, "");
    if (!handle) return Falha(mensagem, "Parâmetro inválido");
    *handle = nullptr;
    const speed_t velocidade = Velocidade(baud);
    if (velocidade == B0) return Falha(mensagem, "Velocidade não suportada: " + std::to_string(baud));
    if (bitsDados < 5 || bitsDados > 8) return Falha(mensagem, "Bits de dados não suportados: " + std::to_string(bitsDados));
    if (paridade < 0 || paridade > 2) return Falha(mensagem, "Paridade não suportada: " + std::to_string(paridade));
    // Code 1, which Windows uses for one and a half stop bits, is refused.
    if (bitsParada != 0 && bitsParada != 2)
        return Falha(mensagem, "Bits de parada não suportados: " + std::to_string(bitsParada));

    const std::string nome = "COM" + std::to_string(porta);
    const std::string dispositivo = SerialDeviceForCom(nome);
    if (porta <= 0 || dispositivo.empty()) return Falha(mensagem, "Porta " + nome + " não encontrada");

    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the process's controlling terminal.
    CDescritor fd(open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Aberto())
        return Falha(mensagem, "Não foi possível abrir a porta " + nome + " (" + dispositivo + "): " + std::strerror(errno));
    termios t{};
    if (!isatty(fd.Fd()) || tcgetattr(fd.Fd(), &t) != 0) {
        fd.Fecha();
        return Falha(mensagem, "A porta " + nome + " (" + dispositivo + ") não é uma porta serial");
    }
    cfmakeraw(&t);
    // Clears what an earlier user of the device may have left set, so only the requested settings
    // are added below.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static constexpr tcflag_t kTamanhos[] = {CS5, CS6, CS7, CS8};
    // The range check above keeps the index inside the table: 7 data bits give index 2, CS7.
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on.
    t.c_cflag |= kTamanhos[bitsDados - 5] | CLOCAL | CREAD;
    if (paridade == 1) t.c_cflag |= PARENB | PARODD;
    if (paridade == 2) t.c_cflag |= PARENB;
    if (bitsParada == 2) t.c_cflag |= CSTOPB;
    // Reads return at once with what has arrived; the waiting is left to poll, which keeps the
    // deadline.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, velocidade);
    cfsetospeed(&t, velocidade);
    if (tcsetattr(fd.Fd(), TCSANOW, &t) != 0) {
        // Saved first, since closing the descriptor may change errno.
        const int erro = errno;
        fd.Fecha();
        return Falha(mensagem, "Não foi possível configurar a porta " + nome + ": " + std::strerror(erro));
    }
    tcflush(fd.Fd(), TCIOFLUSH);

    auto* nova = new Porta{std::move(fd), dispositivo, EsperaLeitura()};
    {
        std::scoped_lock trava(g_mutex);
        g_portas.insert(nova);
    }
    *handle = nova;
    return true;
}

bool LeituraBalanca(void* handle, char* peso, char* resposta, char* dispositivo, char* reservado, char* mensagem) {
    for (char* b : {peso, resposta, dispositivo, reservado, mensagem}) Escreve(b, "");
    auto* porta = static_cast<Porta*>(handle);
    if (!porta || !Registrada(porta)) return Falha(mensagem, "Porta da balança não está aberta");
    Escreve(dispositivo, porta->dispositivo);

    // An answer left over from an earlier request must not pass for this one.
    tcflush(porta->fd.Fd(), TCIFLUSH);
    if (write(porta->fd.Fd(), &kENQ, 1) != 1) return Falha(mensagem, std::string("Erro ao enviar à balança: ") + std::strerror(errno));

    using Relogio = std::chrono::steady_clock;
    // One deadline covers the whole answer, not each piece: with 500 ms, bytes arriving after 200
    // ms leave about 300 for the rest.
    const auto limite = Relogio::now() + std::chrono::milliseconds(porta->esperaMs);
    std::string recebido;
    while (recebido.find(kETX) == std::string::npos) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
        // Also keeps a negative timeout from poll, which would wait without limit.
        if (resta <= 0) break;
        pollfd p{porta->fd.Fd(), POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(resta));
        if (n < 0 && errno == EINTR) continue;
        // Time run out or poll failed; what came so far is still judged and reported below.
        if (n <= 0) break;
        char bloco[128];
        const ssize_t lidos = read(porta->fd.Fd(), bloco, sizeof bloco);
        if (lidos > 0) {
            recebido.append(bloco, static_cast<size_t>(lidos));
        } else if (lidos < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            break;   // the device went away
        }
    }
    Escreve(resposta, Legivel(recebido));
    if (recebido.empty()) return Falha(mensagem, kKesbanNaoResponde);

    const size_t fim = recebido.find(kETX);
    if (recebido.front() == kSTX && fim != std::string::npos) {
        // For STX, "1,250", ETX the end mark is at index 6, so five characters are taken from
        // index 1. Bytes after ETX don't count towards the weight.
        const std::string texto = recebido.substr(1, fim - 1);
        if (PesoValido(texto)) {
            Escreve(peso, texto);
            return true;
        }
    }
    const std::string texto = Legivel(recebido);
    return Falha(mensagem, texto.empty() ? std::string(kKesbanNaoResponde) : texto);
}

bool FechaPortaSerial(void* handle) {
    auto* porta = static_cast<Porta*>(handle);
    std::scoped_lock trava(g_mutex);
    // The erase decides who deletes: a second close of the same handle finds nothing and returns
    // false.
    if (!porta || g_portas.erase(porta) == 0) return false;
    delete porta;   // its port closed with it
    return true;
}
