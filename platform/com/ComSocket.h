#pragma once
// The transport between clients and server programs: Unix stream sockets
// under $ZT_ROOT/run/, one length-prefixed frame per request and per answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/Guid.h"

// A frame larger than this is a broken or hostile peer.
constexpr uint32_t kZtComQuadroMax = 64u << 20;
// A request (activation or call) larger than this is refused at its length,
// before any of its body is read. The interfaces' calls take numbers, fixed
// records, texts and lists of keys or records: the largest a till sends is a
// list of keys or records of a few hundred kilobytes. Answers (reports,
// lists) keep kZtComQuadroMax.
constexpr uint32_t kZtComPedidoMax = 4u << 20;

// $ZT_ROOT/run/, created owner-only when missing.
std::string ZtComPastaRun();
// The socket of the program that serves the class.
std::string ZtComCaminhoSocket(const CLSID& clsid);

bool ZtComEnviaQuadro(int fd, const void* dados, size_t n);

enum class ZtComRecepcao { Ok, Fim, Erro };
// Waits without limit for a frame to begin; once it has begun, the rest must
// arrive within `esperaRestoMs` or the frame counts as truncated (Erro).
// A frame longer than `maximo` is an error, found at its length.
ZtComRecepcao ZtComRecebeQuadro(int fd, std::vector<uint8_t>& dados, int esperaRestoMs = 10000,
                                uint32_t maximo = kZtComQuadroMax);

// Frames of one connection read through a buffer, so that a whole small
// frame usually takes one system call. Bytes past the frame stay for the next.
class CZtComLeitorQuadros {
public:
    explicit CZtComLeitorQuadros(int fd) : m_fd(fd) {}
    // Same rules as ZtComRecebeQuadro.
    ZtComRecepcao Recebe(std::vector<uint8_t>& dados, int esperaRestoMs = 10000, uint32_t maximo = kZtComQuadroMax);

private:
    // Reads what is there (at least one byte); waits without limit when
    // `semLimite`, else up to `esperaMs`. False at the end or on an error.
    bool Enche(bool semLimite, int esperaMs);

    int m_fd;
    std::vector<uint8_t> m_buf;
    size_t m_ini = 0, m_fim = 0;
};

// True when the process at the other end of the socket runs as this process's
// effective user. File modes do not hold root back, so both ends check.
bool ZtComMesmoUsuario(int fd);

// Connects to the socket at `caminho`; -1 with errno set on failure.
// esperaMs >= 0 bounds the wait of a connect to a program whose listening
// queue is full (it fails with EAGAIN); the socket given back has no limit.
int ZtComConectaSocket(const std::string& caminho, int esperaMs = -1);
