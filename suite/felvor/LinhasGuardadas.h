#pragma once
// The lines a report was handed, kept as records until its document is
// written: in memory up to a bound, then in an unnamed temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
class CLinhasGuardadas {
public:
    explicit CLinhasGuardadas(size_t memoria)
        : m_bloco(std::clamp<size_t>(memoria / kBlocosNaMemoria, 64, size_t(1) << 20)) {}
    ~CLinhasGuardadas() {
        for (std::string& bloco : m_blocos) felvor::CBlocosLivres::Devolve(std::move(bloco));
        for (std::string& bloco : m_livres) felvor::CBlocosLivres::Devolve(std::move(bloco));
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
        off_t de = 0;
        for (size_t tamanho : m_derramados) {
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
            de += static_cast<off_t>(tamanho);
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
        }
        for (std::string& bloco : m_blocos) {
            if (!EscreveTudo(m_fd.Fd(), bloco)) {
                m_erro = errno;
                return;
            }
            m_derramados.push_back(bloco.size());
            // Only blocks of the usual size are kept for reuse.
            if (bloco.capacity() <= m_bloco) m_livres.push_back(std::move(bloco));
        }
        m_blocos.clear();
    }

    const size_t m_bloco;
    std::vector<std::string> m_blocos;   // held, after those in the file
    std::vector<std::string> m_livres;   // memory of blocks written out
    std::vector<size_t> m_derramados;    // the sizes of the blocks in the file, in order
    CDescritor m_fd;
    mutable int m_erro = 0;
};

template <class F>
void CMontaRelatorio::ParaCadaLinha(F&& f) const {
    if (m_guardadas) m_guardadas->ParaCada(f);
}
