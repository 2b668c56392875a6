/*
 * Checks the scale at two levels: Resposta alone, as a table of control lines and wire bytes, and
 * the running scale through its terminal. For the latter, Pede plays the client on the device link
 * while the test changes the control file between requests.
 */
#include "devices/scale/BalancaSimulada.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/System.h"

namespace {

// One request through the terminal as a client sees it: ENQ out, whatever
// arrives within `ms` back.
std::string Pede(const std::string& dispositivo, int ms = 300) {
    const int fd = open(dispositivo.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // No answer looks like this, so a failed open shows up as a mismatch and not as a silent
    // scale.
    if (fd < 0) return "<open>";
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    const char enq = 0x05;
    std::string recebido;
    if (write(fd, &enq, 1) == 1) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The limit applies to each wait, not to the whole answer, which may arrive in several
            // pieces.
            if (poll(&p, 1, ms) <= 0) break;
            char b[64];
            const ssize_t n = read(fd, b, sizeof b);
            if (n <= 0) break;
            recebido.append(b, static_cast<size_t>(n));
            // Each non-empty answer ends in ETX, so only a silent scale costs the full wait.
            if (recebido.back() == 0x03) break;
        }
    }
    close(fd);
    return recebido;
}

class BalancaSimulada : public ZtRootTest {};

}  // namespace

TEST(CBalancaSimulada, RespostaDeCadaLinhaDeControle) {
    struct Caso {
        const char* controle;
        std::string resposta;
    };
    // The literals are split after \x02 and before CONTROLE because a hex escape swallows every
    // hex digit that follows, and 0 to 9 and C are such digits.
    const Caso casos[] = {
        {"weight 01250", "\x02" "01250\x03"},
        {"  weight   00735 \r", "\x02" "00735\x03"},
        {"", "\x02" "00000\x03"},
        {"silent", ""},
        {"unstable", "\x15PESO INSTAVEL\x03"},
        {"outra coisa", "\x15" "CONTROLE INVALIDO\x03"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.controle);
        EXPECT_EQ(CBalancaSimulada::Resposta(c.controle), c.resposta);
    }
}

TEST_F(BalancaSimulada, RegistraSeuDispositivoNoMapaSerial) {
    CBalancaSimulada balanca;
    std::string erro;
    ASSERT_TRUE(balanca.Inicia(&erro)) << erro;
    ASSERT_FALSE(balanca.Porta().empty());
    EXPECT_EQ(SerialDeviceForCom(balanca.Porta()), CBalancaSimulada::CaminhoDispositivo());
    balanca.Para();
    struct stat st {};
    // lstat looks at the link itself; stat would also fail on a link left dangling, and hide that
    // it was still there.
    EXPECT_NE(lstat(CBalancaSimulada::CaminhoDispositivo().c_str(), &st), 0);
}

TEST_F(BalancaSimulada, RespondeCadaPedidoPeloControleDaquelaHora) {
    CBalancaSimulada balanca;
    ASSERT_TRUE(balanca.Inicia());
    const std::string dispositivo = CBalancaSimulada::CaminhoDispositivo();
    EXPECT_EQ(Pede(dispositivo), "\x02" "00000\x03");   // no control file yet
    CBalancaSimulada::Controle("weight 01250");
    EXPECT_EQ(Pede(dispositivo), "\x02" "01250\x03");
    CBalancaSimulada::Controle("unstable");
    EXPECT_EQ(Pede(dispositivo), "\x15PESO INSTAVEL\x03");
    CBalancaSimulada::Controle("silent");
    EXPECT_EQ(Pede(dispositivo, 100), "");
    // The silent request counts as well: zero weight, weight, unstable and silent make four.
    EXPECT_EQ(balanca.Pedidos(), 4);
}
