#include "platform/win/Descritor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace {

// A pipe whose write end the test hands to a CDescritor: the read end tells
// whether that end is closed (end of file) or still open (nothing to read
// yet), whatever number another thread's open may take meanwhile.
struct Tubo {
    int leitura = -1;
    int escrita = -1;
    Tubo() {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
        leitura = fds[0];
        escrita = fds[1];
    }
    ~Tubo() { ::close(leitura); }
    bool EscritaFechada() const {
        char c = 0;
        return ::read(leitura, &c, 1) == 0;
    }
};

TEST(CDescritor, FechaAoSairDoEscopoMesmoPorExcecao) {
    Tubo t;
    EXPECT_THROW(
        {
            CDescritor d(t.escrita);
            EXPECT_FALSE(t.EscritaFechada());
            throw std::bad_alloc();
        },
        std::bad_alloc);
    EXPECT_TRUE(t.EscritaFechada());
}

TEST(CDescritor, MoverPassaODonoSoltarDevolveFecharResponde) {
    Tubo um, dois;
    CDescritor a(um.escrita);
    CDescritor b(std::move(a));
    EXPECT_FALSE(a.Aberto());
    EXPECT_EQ(b.Fd(), um.escrita);
    int solto = -1;
    {
        CDescritor c(dois.escrita);
        c = std::move(b);   // c's own descriptor closed, b's taken
        EXPECT_TRUE(dois.EscritaFechada());
        EXPECT_EQ(c.Fd(), um.escrita);
        solto = c.Solta();
    }
    EXPECT_EQ(solto, um.escrita);
    EXPECT_FALSE(um.EscritaFechada());   // given up: its owner did not close it
    CDescritor d(solto);
    EXPECT_TRUE(d.Fecha());
    EXPECT_TRUE(um.EscritaFechada());
    EXPECT_TRUE(d.Fecha());   // nothing left to close
}

}  // namespace
