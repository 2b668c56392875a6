// The remote display that ./run.sh starts when there is no display: TigerVNC
// on loopback only, with the password made at installation.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "pos/front/Instalador.h"

namespace {

bool LeTudo(int fd, char* buffer, size_t n) {
    size_t lido = 0;
    while (lido < n) {
        const ssize_t r = ::recv(fd, buffer + lido, n - lido, 0);
        if (r <= 0) return false;
        lido += static_cast<size_t>(r);
    }
    return true;
}

// Listening sockets on the port, as "address" texts in hex from /proc.
std::vector<std::string> EnderecosEscutando(int porta) {
    std::vector<std::string> enderecos;
    for (const char* tabela : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream f(tabela);
        std::string linha;
        std::getline(f, linha);
        while (std::getline(f, linha)) {
            std::istringstream campos(linha);
            std::string sl, local, remoto, estado;
            campos >> sl >> local >> remoto >> estado;
            const auto doisPontos = local.rfind(':');
            if (estado != "0A" || doisPontos == std::string::npos) continue;
            if (std::stoi(local.substr(doisPontos + 1), nullptr, 16) == porta)
                enderecos.push_back(local.substr(0, doisPontos));
        }
    }
    return enderecos;
}

class TelaRemotaTeste : public ZtRootTest {
protected:
    void TearDown() override {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }
    // scripts/vnc-display on this installation: its first line, or empty.
    std::string Inicia() {
        std::string erro;
        ::mkdir((m_root.path() + "vnc").c_str(), 0700);
        if (!CriaSenhaTela(m_root.path() + "vnc/senha", &erro)) return {};
        const std::string comando = ZtSourceDir() + "scripts/vnc-display '" + m_root.path() + "'";
        FILE* saida = ::popen(comando.c_str(), "r");
        if (!saida) return {};
        char linha[128] = {};
        const bool leu = std::fgets(linha, sizeof linha, saida) != nullptr;
        ::pclose(saida);
        return leu ? linha : "";
    }
    int m_pid = 0;
};

bool TemTigerVnc() { return ::access("/usr/bin/Xvnc", X_OK) == 0 && ::access("/usr/bin/vncpasswd", X_OK) == 0; }

// Another local account, when this test can act as one.
std::string MotivoSemOutraConta() {
    if (::geteuid() != 0) return "needs root to act as a second local account (setpriv)";
    if (::access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is not installed";
    return {};
}

std::string ComoNobody(const std::string& comando) {
    return "/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups -- /usr/bin/env -i HOME=/nonexistent "
           "PATH=/usr/bin:/bin " + comando;
}

TEST_F(TelaRemotaTeste, LoopbackOnlyAndPasswordRequired) {
    if (!TemTigerVnc()) GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    const std::string linha = Inicia();
    char tela[16] = {};
    int porta = 0;
    ASSERT_EQ(std::sscanf(linha.c_str(), "%15s %d %d", tela, &porta, &m_pid), 3) << linha;

    for (const auto& endereco : EnderecosEscutando(porta))
        EXPECT_TRUE(endereco == "0100007F" || endereco == "00000000000000000000000001000000") << endereco;
    EXPECT_FALSE(EnderecosEscutando(porta).empty());

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(porta));
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino), 0);
    char saudacao[12];
    ASSERT_TRUE(LeTudo(fd, saudacao, sizeof saudacao));
    EXPECT_EQ(std::string(saudacao, 8), "RFB 003.");
    ASSERT_EQ(::send(fd, "RFB 003.008\n", 12, 0), 12);
    unsigned char quantos = 0;
    ASSERT_TRUE(LeTudo(fd, reinterpret_cast<char*>(&quantos), 1));
    std::vector<char> tipos(quantos);
    ASSERT_TRUE(LeTudo(fd, tipos.data(), tipos.size()));
    EXPECT_EQ(tipos, std::vector<char>{2}) << "only the VNC password";
    const char escolha = 2;
    ASSERT_EQ(::send(fd, &escolha, 1, 0), 1);
    char desafio[16];
    ASSERT_TRUE(LeTudo(fd, desafio, sizeof desafio));
    char resposta[16] = {};
    ASSERT_EQ(::send(fd, resposta, sizeof resposta, 0), 16);
    unsigned char resultado[4] = {};
    ASSERT_TRUE(LeTudo(fd, reinterpret_cast<char*>(resultado), 4));
    EXPECT_EQ(resultado[3], 1) << "a client without the password is refused";
    ::close(fd);
}

// Another local account neither sees nor drives the till's display: the X
// server asks for the cookie only the installation's user can read.
TEST_F(TelaRemotaTeste, OutroUsuarioNaoUsaATela) {
    if (!TemTigerVnc()) GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    if (const std::string motivo = MotivoSemOutraConta(); !motivo.empty()) GTEST_SKIP() << motivo;
    if (::access("/usr/bin/xdpyinfo", X_OK) != 0) GTEST_SKIP() << "xdpyinfo is not installed";
    ASSERT_EQ(::chmod(m_root.path().c_str(), 0755), 0);
    const std::string linha = Inicia();
    char tela[16] = {};
    int porta = 0;
    ASSERT_EQ(std::sscanf(linha.c_str(), "%15s %d %d", tela, &porta, &m_pid), 3) << linha;
    const std::string xdpyinfo = "/usr/bin/xdpyinfo -display " + std::string(tela) + " >/dev/null 2>&1";
    EXPECT_NE(std::system(ComoNobody(xdpyinfo).c_str()), 0) << "another user opened the display";
    EXPECT_NE(std::system(("env -u XAUTHORITY HOME=/nonexistent " + xdpyinfo).c_str()), 0);
    EXPECT_EQ(std::system(("XAUTHORITY='" + m_root.path() + "vnc/Xauthority' " + xdpyinfo).c_str()), 0)
        << "the till, with the cookie, does";
}

// A local user who listens on the VNC port the moment Xvnc starts, before
// Xvnc takes it, does not get the till: the script either finds
// a display and port its own Xvnc holds, or starts nothing.
TEST_F(TelaRemotaTeste, PortaTomadaPorOutroUsuario) {
    if (!TemTigerVnc()) GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    if (const std::string motivo = MotivoSemOutraConta(); !motivo.empty()) GTEST_SKIP() << motivo;
    if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    // The other user's program: listens on the VNC port of each Xvnc started,
    // the moment it sees the process.
    const std::string atacante = m_root.path() + "atacante.py";
    std::ofstream(atacante) << R"(import os, socket, sys, time
print(os.getpid(), flush=True)
livres = set(range(5911, 5916))
tomadas = []
fim = time.time() + 10
while time.time() < fim and livres:
    for pid in os.listdir("/proc"):
        try:
            args = open("/proc/%s/cmdline" % pid, "rb").read().split(b"\0")
        except OSError:
            continue
        if args and args[0].endswith(b"Xvnc") and b"-rfbport" in args:
            p = int(args[args.index(b"-rfbport") + 1])
            if p in livres:
                livres.discard(p)
                s = socket.socket()
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                try:
                    s.bind(("127.0.0.1", p))
                    s.listen(5)
                    tomadas.append(s)
                except OSError:
                    pass
    time.sleep(0.001)
time.sleep(10)
)";
    ASSERT_EQ(::chmod(m_root.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(atacante.c_str(), 0644), 0);
    FILE* outro = ::popen(ComoNobody("/usr/bin/python3 " + atacante).c_str(), "r");
    ASSERT_NE(outro, nullptr);
    char pronto[16] = {};
    ASSERT_NE(std::fgets(pronto, sizeof pronto, outro), nullptr);
    const pid_t pidOutro = std::atoi(pronto);
    ASSERT_GT(pidOutro, 0);

    const std::string linha = Inicia();
    char tela[16] = {};
    int porta = 0;
    if (std::sscanf(linha.c_str(), "%15s %d %d", tela, &porta, &m_pid) == 3) {
        // Every listener on the port it reports is its own Xvnc.
        FILE* ss = ::popen(("ss -ltnpH '( sport = :" + std::to_string(porta) + " )'").c_str(), "r");
        ASSERT_NE(ss, nullptr);
        char l[512];
        int linhas = 0;
        while (std::fgets(l, sizeof l, ss)) {
            ++linhas;
            EXPECT_NE(std::string(l).find("pid=" + std::to_string(m_pid) + ","), std::string::npos) << l;
        }
        ::pclose(ss);
        EXPECT_GT(linhas, 0);
    }
    ::kill(pidOutro, SIGTERM);
    ::pclose(outro);
}

}  // namespace
