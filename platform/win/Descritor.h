#pragma once
// One owned POSIX file descriptor: closed when its owner goes, on every way
// out (an allocation that throws between open and close included).
#include <unistd.h>

#include <utility>

class CDescritor {
public:
    CDescritor() noexcept = default;
    explicit CDescritor(int fd) noexcept : m_fd(fd) {}
    CDescritor(CDescritor&& outro) noexcept : m_fd(outro.Solta()) {}
    CDescritor& operator=(CDescritor&& outro) noexcept {
        if (this != &outro) Troca(outro.Solta());
        return *this;
    }
    CDescritor(const CDescritor&) = delete;
    CDescritor& operator=(const CDescritor&) = delete;
    ~CDescritor() { Troca(-1); }

    int Fd() const noexcept { return m_fd; }
    bool Aberto() const noexcept { return m_fd >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int Solta() noexcept { return std::exchange(m_fd, -1); }
    // Closes it now; false when close reports an error (a write not kept).
    bool Fecha() noexcept {
        const int fd = Solta();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void Troca(int fd) noexcept {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

    int m_fd = -1;
};
