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
    int m_pid = 0;
};

TEST_F(TelaRemotaTeste, LoopbackOnlyAndPasswordRequired) {
    if (::access("/usr/bin/Xvnc", X_OK) != 0 || ::access("/usr/bin/vncpasswd", X_OK) != 0)
        GTEST_SKIP() << "TigerVNC is not installed (scripts/bootstrap installs it)";
    std::string erro;
    ::mkdir((m_root.path() + "vnc").c_str(), 0700);
    ASSERT_TRUE(CriaSenhaTela(m_root.path() + "vnc/senha", &erro)) << erro;

    const std::string comando = ZtSourceDir() + "scripts/vnc-display '" + m_root.path() + "'";
    FILE* saida = ::popen(comando.c_str(), "r");
    ASSERT_NE(saida, nullptr);
    char linha[128] = {};
    const bool leu = std::fgets(linha, sizeof linha, saida) != nullptr;
    ::pclose(saida);
    ASSERT_TRUE(leu);
    char tela[16] = {};
    int porta = 0;
    ASSERT_EQ(std::sscanf(linha, "%15s %d %d", tela, &porta, &m_pid), 3) << linha;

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

}  // namespace
