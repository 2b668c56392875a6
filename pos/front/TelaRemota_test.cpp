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
#include <sys/time.h>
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
    // `ambiente`: assignments put before the command ("ZT_VNC_GEOMETRIA=...").
    std::string Inicia(const std::string& ambiente = "") {
        std::string erro;
        ::mkdir((m_root.path() + "vnc").c_str(), 0700);
        if (!CriaSenhaTela(m_root.path() + "vnc/senha", &erro)) return {};
        const std::string comando = ambiente + " " + ZtSourceDir() + "scripts/vnc-display '" + m_root.path() + "' 2>/dev/null";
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

namespace {

bool EnviaTudo(int fd, const void* dados, size_t n) {
    return ::send(fd, dados, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// A VNC session on loopback `porta` with the password `senha`, up to the
// server's init message; the desktop's width and height out. -1 on failure.
int AbreSessaoVnc(int porta, const std::string& senha, const std::string& pasta, int& largura, int& altura,
                  int* bitsPorPixel = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval espera{30, 0};   // a server that stops answering fails the test instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    destino.sin_port = htons(static_cast<uint16_t>(porta));
    destino.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char buffer[64];
    unsigned char quantos = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0 || !LeTudo(fd, buffer, 12) ||
        !EnviaTudo(fd, "RFB 003.008\n", 12) || !LeTudo(fd, reinterpret_cast<char*>(&quantos), 1) ||
        !LeTudo(fd, buffer, quantos) || !EnviaTudo(fd, "\x02", 1) || !LeTudo(fd, buffer, 16)) {
        ::close(fd);
        return -1;
    }
    // The VNC password's answer: the challenge under DES with the password
    // (8 bytes, zero-padded, each byte's bits reversed) as its key.
    char chave[17] = {};
    for (size_t i = 0; i < 8; ++i) {
        unsigned char b = i < senha.size() ? static_cast<unsigned char>(senha[i]) : 0, r = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1 << bit)) r = static_cast<unsigned char>(r | (0x80 >> bit));
        std::snprintf(chave + 2 * i, 3, "%02x", r);
    }
    std::ofstream(pasta + "desafio", std::ios::binary).write(buffer, 16);
    const std::string des = "openssl enc -des-ecb -nopad -provider legacy -provider default -K " + std::string(chave) +
                            " -in '" + pasta + "desafio' -out '" + pasta + "resposta' 2>/dev/null";
    char resposta[16] = {};
    if (std::system(des.c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    std::ifstream(pasta + "resposta", std::ios::binary).read(resposta, 16);
    unsigned char resultado[4] = {};
    unsigned char init[24] = {};
    if (!EnviaTudo(fd, resposta, 16) || !LeTudo(fd, reinterpret_cast<char*>(resultado), 4) || resultado[3] != 0 ||
        !EnviaTudo(fd, "\x01", 1) || !LeTudo(fd, reinterpret_cast<char*>(init), 24)) {
        ::close(fd);
        return -1;
    }
    largura = init[0] << 8 | init[1];
    altura = init[2] << 8 | init[3];
    if (bitsPorPixel) *bitsPorPixel = init[4];
    const uint32_t nome = static_cast<uint32_t>(init[20]) << 24 | init[21] << 16 | init[22] << 8 | init[23];
    std::vector<char> texto(nome);
    if (!LeTudo(fd, texto.data(), texto.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A viewer that asks the display for another size (as TigerVNC's viewer
// does when its window is smaller than the display) is refused: the display
// keeps the 1280x800 the till laid its window out for, so the till never
// loses its F6/F8/F9 buttons off the display's edge.
TEST_F(TelaRemotaTeste, ViewerCannotShrinkTheDisplay) {
    if (!TemTigerVnc()) GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    if (std::system("openssl enc -des-ecb -provider legacy -provider default -K 0000000000000000 -nopad "
                    "-in /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl with DES (the VNC password's cipher) is not available";
    const std::string linha = Inicia();
    char tela[16] = {};
    int porta = 0;
    ASSERT_EQ(std::sscanf(linha.c_str(), "%15s %d %d", tela, &porta, &m_pid), 3) << linha;
    std::string senha;
    std::getline(std::ifstream(m_root.path() + "vnc/senha"), senha);
    int largura = 0, altura = 0, bits = 0;
    const int fd = AbreSessaoVnc(porta, senha, m_root.path(), largura, altura, &bits);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(largura, 1280);
    EXPECT_EQ(altura, 800);
    // The extended desktop size (-308), then 1280x760 asked for one screen.
    const unsigned char codificacoes[] = {2, 0, 0, 1, 0xFF, 0xFF, 0xFE, 0xCC};
    const unsigned char tamanho[] = {251, 0, 0x05, 0x00, 0x02, 0xF8, 1, 0,        // 1280 x 760, one screen
                                     0,   0, 0,    0,    0,    0,    0, 0,        // id 0 at 0,0
                                     0x05, 0x00, 0x02, 0xF8, 0, 0, 0, 0};         // 1280 x 760, no flags
    ASSERT_TRUE(EnviaTudo(fd, codificacoes, sizeof codificacoes));
    ASSERT_TRUE(EnviaTudo(fd, tamanho, sizeof tamanho));
    // The answer comes with the next frame update, asked for one pixel.
    const unsigned char pedido[] = {3, 0, 0, 0, 0, 0, 0, 1, 0, 1};
    ASSERT_TRUE(EnviaTudo(fd, pedido, sizeof pedido));
    // The server's answer: a rectangle of the extended desktop size whose x
    // is the reason (1, this client's request) and y the status (0 done).
    int motivo = -1, estado = -1;
    for (int mensagens = 0; motivo != 1; ++mensagens) {
        ASSERT_LT(mensagens, 10) << "no answer to the size asked";
        unsigned char cabecalho[4] = {};
        ASSERT_TRUE(LeTudo(fd, reinterpret_cast<char*>(cabecalho), 4));
        ASSERT_EQ(cabecalho[0], 0) << "a message other than a frame update";
        const int retangulos = cabecalho[2] << 8 | cabecalho[3];
        for (int r = 0; r < retangulos; ++r) {
            unsigned char ret[12] = {};
            ASSERT_TRUE(LeTudo(fd, reinterpret_cast<char*>(ret), 12));
            const int32_t codificacao = static_cast<int32_t>(static_cast<uint32_t>(ret[8]) << 24 | ret[9] << 16 |
                                                             ret[10] << 8 | ret[11]);
            if (codificacao == 0) {   // the pixel asked for, raw
                std::vector<char> pixels(static_cast<size_t>((ret[4] << 8 | ret[5]) * (ret[6] << 8 | ret[7])) *
                                         static_cast<size_t>(bits / 8));
                ASSERT_TRUE(LeTudo(fd, pixels.data(), pixels.size()));
                continue;
            }
            ASSERT_EQ(codificacao, -308) << "no other rectangle was asked for";
            unsigned char telas[4] = {};
            ASSERT_TRUE(LeTudo(fd, reinterpret_cast<char*>(telas), 4));
            std::vector<char> descricao(16u * telas[0]);
            ASSERT_TRUE(LeTudo(fd, descricao.data(), descricao.size()));
            // The server also tells the size it keeps (reason 0).
            if ((ret[0] << 8 | ret[1]) == 1) {
                motivo = 1;
                estado = ret[2] << 8 | ret[3];
            }
        }
    }
    ::close(fd);
    EXPECT_NE(estado, 0) << "the display took the viewer's size";
    const int outra = AbreSessaoVnc(porta, senha, m_root.path(), largura, altura);
    ASSERT_GE(outra, 0);
    ::close(outra);
    EXPECT_EQ(largura, 1280);
    EXPECT_EQ(altura, 800);
}

// A smaller screen's display: ZT_VNC_GEOMETRIA sets its size, never below the
// 1024x768 the till is laid out for; a size below that, or a text that is no
// size, starts nothing.
TEST_F(TelaRemotaTeste, DisplaySizeSetForASmallerScreen) {
    if (!TemTigerVnc()) GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    if (std::system("openssl enc -des-ecb -provider legacy -provider default -K 0000000000000000 -nopad "
                    "-in /dev/null >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl with DES (the VNC password's cipher) is not available";
    for (const char* recusado : {"800x600", "1024x700", "1024x768;true", "grande"})
        EXPECT_EQ(Inicia(std::string("ZT_VNC_GEOMETRIA='") + recusado + "'"), "") << recusado;
    const std::string linha = Inicia("ZT_VNC_GEOMETRIA=1024x768");
    char tela[16] = {};
    int porta = 0;
    ASSERT_EQ(std::sscanf(linha.c_str(), "%15s %d %d", tela, &porta, &m_pid), 3) << linha;
    std::string senha;
    std::getline(std::ifstream(m_root.path() + "vnc/senha"), senha);
    int largura = 0, altura = 0;
    const int fd = AbreSessaoVnc(porta, senha, m_root.path(), largura, altura);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(largura, 1024);
    EXPECT_EQ(altura, 768);
}
