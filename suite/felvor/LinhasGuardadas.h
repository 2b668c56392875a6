#pragma once
// The lines a report was handed, kept as records until its document is
// written: in memory up to a bound, then in an unnamed temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/registry/Caminhos.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/felvor/SaidaRelatorio.h"

// The lines handed over, one record after the other (the line's kind, its
// bytes' length, its bytes) in blocks filled up to their capacity and never
// grown, so the store is not copied as it grows. Past the memory bound the
// blocks held go, in order, to an unnamed temporary file in the
// installation's temporary folder (open to this process only, gone when it
// is closed or the process ends), and their memory takes the next lines: a
// year's report holds no more than a month's. The first failure of the file
// is kept; the report then fails.
//
// Blocks of kBlocoDireto bytes or more go to a file whose file system takes
// direct writes around the page cache (O_DIRECT), as the document does: each
// copied into an aligned buffer of the store's own and written padded with
// zeros to whole blocks, so each starts at a block's start. Through the
// cache, copying a year's lines (some 200 MB) into fresh cached pages cost
// the report's own thread 1 to 4.5 % of the report's processor time on a loaded
// virtual machine, for a file that is read back only when the document
// could not be written as its lines closed. A direct write refused (EINVAL)
// switches the file to ordinary writes from there on (the padding of the
// blocks before stays); so does reading the blocks back, which goes through
// the cache (only a report written after its last line reads them).
class CLinhasGuardadas {
public:
    explicit CLinhasGuardadas(size_t memoria)
        : m_bloco(std::clamp<size_t>(memoria / kBlocosNaMemoria, 64, size_t(1) << 20)) {}
    ~CLinhasGuardadas() {
        for (std::string& bloco : m_blocos) felvor::CBlocosLivres::Devolve(std::move(bloco));
        for (std::string& bloco : m_livres) felvor::CBlocosLivres::Devolve(std::move(bloco));
        felvor::CBlocosLivres::Devolve(std::move(m_direto));
    }
    CLinhasGuardadas(const CLinhasGuardadas&) = delete;
    CLinhasGuardadas& operator=(const CLinhasGuardadas&) = delete;

    // A record's head: the line's kind and its bytes' length; its size.
    static size_t Cabeca(char (&cabeca)[11], CMontaRelatorio::Linha::Tipo tipo, size_t tamanho) {
        cabeca[0] = static_cast<char>(tipo);
        return static_cast<size_t>(felvor::PoeNumero(cabeca + 1, tamanho) - cabeca);
    }

    void Poe(CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes) {
        char cabeca[11];
        const size_t n = Cabeca(cabeca, tipo, bytes.size());
        const size_t tamanho = n + bytes.size();
        if (m_blocos.empty() || m_blocos.back().size() + tamanho > m_blocos.back().capacity()) NovoBloco(tamanho);
        std::string& bloco = m_blocos.back();
        bloco.append(cabeca, n);
        bloco.append(bytes);
    }

    // f(const Linha&) for each line in order; false when the temporary file
    // could not be read back (the lines after the failure are not given).
    template <class F>
    bool ParaCada(F&& f) const {
        std::string lido = m_derramados.empty() ? std::string() : felvor::CBlocosLivres::Toma(m_bloco);
        struct Devolve {
            std::string& s;
            ~Devolve() { felvor::CBlocosLivres::Devolve(std::move(s)); }
        } devolve{lido};
        if (m_alinhamento != 0 && !DesligaDireta()) m_erro = errno ? errno : EIO;
        off_t de = 0;
        for (const auto& [tamanho, ocupado] : m_derramados) {
            if (m_erro != 0) return false;
            lido.resize(tamanho);
            size_t feito = 0;
            while (feito < tamanho) {
                const ssize_t n = ::pread(m_fd.Fd(), lido.data() + feito, tamanho - feito, de + static_cast<off_t>(feito));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    m_erro = n < 0 ? errno : EIO;
                    return false;
                }
                feito += static_cast<size_t>(n);
            }
            de += static_cast<off_t>(ocupado);
            Percorre(lido, f);
        }
        for (const std::string& bloco : m_blocos) Percorre(bloco, f);
        return m_erro == 0;
    }
    int Erro() const { return m_erro; }

    // f(const Linha&) for each record of a block (or chunk) in order.
    template <class F>
    static void Percorre(std::string_view bloco, F&& f) {
        const char* p = bloco.data();
        const char* const fim = p + bloco.size();
        while (p < fim) {
            CMontaRelatorio::Linha l;
            l.tipo = static_cast<CMontaRelatorio::Linha::Tipo>(*p++);
            const auto n = static_cast<size_t>(felvor::LeNumero(p));
            l.bytes = std::string_view(p, n);
            p += n;
            f(static_cast<const CMontaRelatorio::Linha&>(l));
        }
    }

private:
    // Blocks held in memory before they go to the file.
    static constexpr size_t kBlocosNaMemoria = 8;
    // Blocks from this size on go around the page cache where the file
    // system allows it (smaller ones, of a store held to a small bound,
    // would grow by half a block of padding each or more).
    static constexpr size_t kBlocoDireto = size_t(64) << 10;

    void NovoBloco(size_t tamanho) {
        if (m_blocos.size() >= kBlocosNaMemoria && m_erro == 0) Derrama();
        std::string novo;
        if (!m_livres.empty()) {
            novo = std::move(m_livres.back());
            m_livres.pop_back();
        }
        novo.clear();
        // A line longer than a block gets a block of its own size.
        if (novo.capacity() < std::max(m_bloco, tamanho))
            novo = felvor::CBlocosLivres::Toma(std::max(m_bloco, tamanho));
        m_blocos.push_back(std::move(novo));
    }

    // The blocks held go to the end of the file; their memory is kept for
    // the next ones.
    void Derrama() {
        if (!m_fd.Aberto()) {
            const std::string pasta = PegaDiretorioTemporario();
            m_fd = CDescritor(::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
            if (!m_fd.Aberto() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
                // A file system without unnamed files: a new file of its own, unlinked at once.
                std::string modelo = pasta + "FelvorXXXXXX";
                m_fd = CDescritor(::mkostemp(modelo.data(), O_CLOEXEC));
                if (m_fd.Aberto()) ::unlink(modelo.c_str());
            }
            if (!m_fd.Aberto()) {
                m_erro = errno;
                return;
            }
            if (m_bloco >= kBlocoDireto) m_alinhamento = felvor::LigaEscritaDireta(m_fd.Fd());
        }
        for (std::string& bloco : m_blocos) {
            size_t ocupado = bloco.size();
            bool escrito = false;
            if (m_alinhamento != 0) {
                ocupado = (bloco.size() + m_alinhamento - 1) / m_alinhamento * m_alinhamento;
                char* const alinhado = Alinhado(ocupado);
                std::memcpy(alinhado, bloco.data(), bloco.size());
                std::memset(alinhado + bloco.size(), 0, ocupado - bloco.size());
                escrito = EscreveDireto(alinhado, ocupado);
            } else {
                escrito = EscreveTudo(m_fd.Fd(), bloco);
            }
            if (!escrito) {
                m_erro = errno ? errno : EIO;
                return;
            }
            m_derramados.emplace_back(bloco.size(), ocupado);
            // Only blocks of the usual size are kept for reuse.
            if (bloco.capacity() <= m_bloco) m_livres.push_back(std::move(bloco));
        }
        m_blocos.clear();
    }

    // Room for `n` bytes at an address aligned for a direct write.
    char* Alinhado(size_t n) {
        if (m_direto.size() < n + m_alinhamento) {
            // From the buffers kept between reports: fresh pages cost more.
            if (m_direto.capacity() < n + m_alinhamento) {
                felvor::CBlocosLivres::Devolve(std::move(m_direto));
                m_direto = felvor::CBlocosLivres::Toma(n + m_alinhamento);
            }
            m_direto.resize(n + m_alinhamento);
        }
        const auto endereco = reinterpret_cast<uintptr_t>(m_direto.data());
        return m_direto.data() + (m_alinhamento - endereco % m_alinhamento) % m_alinhamento;
    }

    // Writes `n` bytes (whole blocks from an aligned address); a direct
    // write refused goes on as an ordinary one.
    bool EscreveDireto(const char* p, size_t n) {
        while (n > 0) {
            const ssize_t r = ::write(m_fd.Fd(), p, n);
            if (r > 0) {
                p += r;
                n -= static_cast<size_t>(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && errno == EINVAL && m_alinhamento != 0 && DesligaDireta()) continue;
            if (r == 0) errno = ENOSPC;
            return false;
        }
        return true;
    }

    // The file written and read the ordinary way from here on.
    bool DesligaDireta() const {
        const int flags = ::fcntl(m_fd.Fd(), F_GETFL);
        if (flags < 0 || ::fcntl(m_fd.Fd(), F_SETFL, flags & ~O_DIRECT) != 0) return false;
        m_alinhamento = 0;
        return true;
    }

    const size_t m_bloco;
    std::vector<std::string> m_blocos;   // held, after those in the file
    std::vector<std::string> m_livres;   // memory of blocks written out
    // The blocks in the file, in order: each one's bytes and the room it
    // takes there (padded to whole blocks when written directly).
    std::vector<std::pair<size_t, size_t>> m_derramados;
    CDescritor m_fd;
    mutable int m_erro = 0;
    mutable size_t m_alinhamento = 0;   // of the file's direct writes; 0: ordinary ones
    std::string m_direto;               // the aligned copy a direct write takes
};
