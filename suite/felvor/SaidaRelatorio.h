#pragma once
// Where a report's document goes: a string, or a file through a buffer
// written in whole blocks, with the disk asked to keep what is written as
// it goes; and the large buffers kept between a process's reports.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win/ArquivoTemporario.h"
#include "foundation/threads/FilaLimitada.h"
#include "suite/felvor/MontaRelatorio.h"

namespace felvor {

// The large buffers of the process's last report (its line store's blocks,
// its document's buffer), kept for the next one up to kGuardados bytes. A
// report asking the kernel for fresh pages each time paid for finding,
// zeroing and at the end returning some 2,400 of them: on a virtual machine
// a fifth of a month's sales report. The process's peak is not raised;
// between reports it keeps at most kGuardados bytes.
class CBlocosLivres {
public:
    // A buffer, empty, with room for `capacidade` bytes at least and not
    // twice as much (a store held to a small bound stays within it).
    static std::string Toma(size_t capacidade) {
        std::string bloco;
        {
            const std::lock_guard<std::mutex> trava(Mutex());
            std::vector<std::string>& livres = Livres();
            for (size_t i = livres.size(); i-- > 0;) {
                if (livres[i].capacity() < capacidade || livres[i].capacity() / 2 >= capacidade) continue;
                bloco = std::move(livres[i]);
                livres.erase(livres.begin() + static_cast<std::ptrdiff_t>(i));
                Total() -= bloco.capacity();
                break;
            }
        }
        bloco.clear();
        if (bloco.capacity() < capacidade) {
            bloco.reserve(capacidade);
            TornaPresente(bloco);
        }
        return bloco;
    }
    // Keeps `bloco`'s memory for a later Toma, while within the bound.
    static void Devolve(std::string&& bloco) {
        if (bloco.capacity() < kMinimo) return;
        const std::lock_guard<std::mutex> trava(Mutex());
        if (Total() + bloco.capacity() > kGuardados) return;
        Total() += bloco.capacity();
        Livres().push_back(std::move(bloco));
    }

private:
    static constexpr size_t kMinimo = size_t(64) << 10;
    // A line store at its usual bound, a document's buffer and a read-back buffer.
    static constexpr size_t kGuardados = CMontaRelatorio::kMemoriaLinhas + (size_t(4) << 20);

    // The room a new buffer reserved, made present in one call rather than
    // a page fault at each page's first touch (a hint: a kernel without it
    // leaves the pages to fault in).
    static void TornaPresente(std::string& s) {
#ifdef MADV_POPULATE_WRITE
        const auto pagina = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        uintptr_t inicio = reinterpret_cast<uintptr_t>(s.data());
        const uintptr_t fim = (inicio + s.capacity()) & ~(pagina - 1);
        inicio = (inicio + pagina - 1) & ~(pagina - 1);
        if (fim > inicio) ::madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_POPULATE_WRITE);
#else
        (void)s;
#endif
    }
    // Never destroyed: a report's buffers may be given back while the
    // program's statics are being torn down.
    static std::mutex& Mutex() {
        static auto* const m = new std::mutex;
        return *m;
    }
    static std::vector<std::string>& Livres() {
        static auto* const v = new std::vector<std::string>;
        return *v;
    }
    static size_t& Total() {
        static size_t t = 0;
        return t;
    }
};

// Asks the disk, on a thread of its own, to keep what a file holds so far
// (fdatasync) each time Avisa is called, at most one such request waiting.
// A disk that buffers writes (a virtual machine's) otherwise keeps them all
// until the final fsync, which then waits for the whole file; this way it
// waits for the last part only. A hint: a failure here leaves everything to
// the final fsync, which reports it; no thread to spare, no hint.
class CForcaDisco {
public:
    explicit CForcaDisco(int fd) : m_fd(fd) {}
    ~CForcaDisco() {
        if (!m_forcador.joinable()) return;
        m_pedidos.Abandona();   // a request still waiting is not needed
        m_forcador.join();
    }
    CForcaDisco(const CForcaDisco&) = delete;
    CForcaDisco& operator=(const CForcaDisco&) = delete;

    void Avisa() {
        if (!m_forcador.joinable()) {
            if (m_semThread) return;
            try {
                m_forcador = std::jthread([this] { Forca(); });
            } catch (const std::system_error&) {
                m_semThread = true;
                return;
            }
        }
        m_pedidos.TentaPor(Pedido{});   // one waiting already covers this one
    }

private:
    struct Pedido {};

    void Forca() {
        while (m_pedidos.Toma()) ::fdatasync(m_fd);
    }

    const int m_fd;
    CFilaLimitada<Pedido> m_pedidos{1};
    bool m_semThread = false;
    std::jthread m_forcador;
};

}  // namespace felvor

// Where a document's bytes go: a string, or a file through a buffer of
// kBloco bytes written in whole blocks, the disk asked to keep them every
// kAdianta bytes (CForcaDisco). The first failed write is kept and ends the
// writing.
//
// A file whose file system takes direct writes (it reports their alignment)
// is written around the page cache (O_DIRECT): the kernel then hands the
// buffer to the disk instead of copying every byte into cached pages first,
// which for a year's 1.4 GB text was most of the report's processor time on
// a loaded machine. Direct writes take whole aligned blocks from an aligned
// address, so the buffer's first bytes (m_inicio) are left unused to align
// its start, each block write takes the whole aligned blocks it holds and
// keeps the rest for the next, and the last bytes of the file go as an
// ordinary write. A file system that refuses them (tmpfs reports no
// alignment; a write refused with EINVAL) gets ordinary writes from there
// on. The bytes written, the temporary and its sync are the same either way.
class CSaidaRelatorio {
public:
    explicit CSaidaRelatorio(std::string* destino) : m_destino(destino), m_forca(-1) {}
    explicit CSaidaRelatorio(int fd);
    ~CSaidaRelatorio() { felvor::CBlocosLivres::Devolve(std::move(m_buffer)); }
    CSaidaRelatorio(const CSaidaRelatorio&) = delete;
    CSaidaRelatorio& operator=(const CSaidaRelatorio&) = delete;

    // Append here, then call Talvez.
    std::string& Buffer() { return m_destino ? *m_destino : m_buffer; }
    // Writes the buffer once it holds a block.
    void Talvez() {
        if (!m_destino && m_buffer.size() - m_inicio >= kBloco) Escreve(false);
    }
    // Writes what the buffer holds (the end of the document).
    void Esvazia() { Escreve(true); }
    int Erro() const { return m_erro; }
    // Bounds the file's bytes at `maximo` (a write past it fails with
    // EDQUOT) and keeps `reserva` bytes free on its disk (a write that would
    // leave less fails with ENOSPC), each checked before every write.
    void Limita(uint64_t maximo, uint64_t reserva) {
        m_maximo = maximo;
        m_reserva = reserva;
    }
    // Whether the file is being written around the page cache.
    bool Direta() const { return m_alinhamento != 0; }

private:
    static constexpr size_t kBloco = size_t(1) << 20;
    static constexpr size_t kAdianta = size_t(32) << 20;

    // The buffer's bytes past m_inicio: with `tudo`, all of them; else
    // those a direct write takes (all of them for an ordinary one).
    void Escreve(bool tudo);
    // Writes `n` bytes, a direct write refused once going on as an ordinary one.
    bool EscreveBytes(const char* p, size_t n);
    // The file written as an ordinary one from here on.
    bool DesligaDireta();
    // The buffer's bytes moved to a new buffer whose first aligned place
    // they start at.
    void Realinha();

    std::string* m_destino = nullptr;
    size_t m_escrito = 0;   // bytes written to the file
    size_t m_avisado = 0;   // bytes written when the disk was last asked to keep them
    int m_fd = -1;
    int m_erro = 0;
    uint64_t m_maximo = UINT64_MAX;
    uint64_t m_reserva = 0;
    size_t m_alinhamento = 0;   // of a direct write's address and size; 0: ordinary writes
    size_t m_inicio = 0;        // the buffer's unused leading bytes
    std::string m_buffer;
    felvor::CForcaDisco m_forca;   // last: stopped before the rest goes
};
