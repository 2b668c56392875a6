#pragma once
// For the tests of a write that fails: while an object lives, no file of the
// process can grow past `limite` bytes (the write fails with EFBIG instead of
// the signal), so whatever a writer puts under any temporary name fails.
#include <sys/resource.h>

#include <csignal>

class CFalhaDeGravacao {
public:
    explicit CFalhaDeGravacao(rlim_t limite = 64) {
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = getrlimit(RLIMIT_FSIZE, &m_antes) == 0;
        rlimit pequeno = m_antes;
        pequeno.rlim_cur = limite;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &pequeno) == 0;
    }
    ~CFalhaDeGravacao() {
        if (m_ok) setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }
    CFalhaDeGravacao(const CFalhaDeGravacao&) = delete;
    CFalhaDeGravacao& operator=(const CFalhaDeGravacao&) = delete;
    // False when the limit could not be set (the test then proves nothing).
    bool Ativa() const { return m_ok; }

private:
    rlimit m_antes{};
    void (*m_sinal)(int) = nullptr;
    bool m_ok = false;
};
