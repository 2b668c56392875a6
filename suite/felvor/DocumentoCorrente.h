#pragma once
#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/threads/FilaLimitada.h"
#include "platform/win/Descritor.h"
#include "suite/felvor/EscritaCorrente.h"
#include "suite/felvor/EspacoRelatorio.h"
#include "suite/felvor/GravaDocumento.h"
#include "suite/felvor/LinhasGuardadas.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/SaidaRelatorio.h"
#include "suite/felvor/TemporarioRelatorio.h"

// A report's document written while its lines are made. The lines go, a
// chunk at a time, to a thread of its own that writes them (a CEscritaCorrente
// made on its output) to the document's temporary file, so when the last
// line is made the document is all but written. The report keeps it only
// while it is still what the report would write (the same CSV header, the
// same page mould); else the document is written again from the stored
// lines, and this temporary removed. Nothing replaces the report's file
// before Termina.
class CDocumentoCorrente {
public:
    using Cria = std::function<std::unique_ptr<CEscritaCorrente>(CSaidaRelatorio&)>;
    CDocumentoCorrente(int pasta, const std::string& nome, const felvor::EspacoRelatorio& espaco, const Cria& cria)
        : m_tmp(pasta, nome) {
        if (!m_tmp.Aberto()) {
            m_erro = m_tmp.Erro();
            return;
        }
        m_saida = std::make_unique<CSaidaRelatorio>(m_tmp.Fd());
        m_saida->Limita(espaco.maximo, espaco.reserva);
        m_escrita = cria(*m_saida);
        m_atual.reserve(kPedaco);
        try {
            m_escritor = std::jthread([this] { Escreve(); });
        } catch (const std::system_error&) {
            return;   // no thread to spare: the stored lines serve
        }
        m_escrevendo = true;
    }
    // Stops the writer without writing what waits; the temporary is removed.
    ~CDocumentoCorrente() {
        m_fila.Abandona();
        Para();
    }
    CDocumentoCorrente(const CDocumentoCorrente&) = delete;
    CDocumentoCorrente& operator=(const CDocumentoCorrente&) = delete;

    // Whether the lines are being written (else the stored lines serve).
    bool Escrevendo() const { return m_escrevendo; }

    // A closed line, as the line store keeps it.
    void Poe(CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes) {
        if (!m_escritor.joinable()) return;
        char cabeca[11];
        m_atual.append(cabeca, CLinhasGuardadas::Cabeca(cabeca, tipo, bytes.size()));
        m_atual.append(bytes);
        if (m_atual.size() >= kPedaco) Envia();
    }

    // The rest of the lines and the final texts written, the temporary
    // renamed over the file (ConcluiDocumento).
    HRESULT Termina(int pasta, const std::string& nome, const std::vector<std::string>& finais,
                    CDescritor* substituida) {
        Envia();
        Para();
        if (m_erro != 0) return felvor::HResultErrno(m_erro);
        for (const std::string& f : finais) m_escrita->Final(f);
        m_escrita.reset();
        m_saida->Esvazia();
        if (m_saida->Erro() != 0) return felvor::HResultErrno(m_saida->Erro());
        m_saida.reset();
        return felvor::ConcluiDocumento(pasta, nome, m_tmp, substituida);
    }

private:
    static constexpr size_t kPedaco = size_t(256) << 10;
    static constexpr size_t kFila = 4;

    // Hands the chunk to the writer, waiting while it has kFila to write.
    void Envia() {
        if (m_atual.empty() || !m_escritor.joinable()) return;
        if (!m_fila.Poe(std::move(m_atual))) {   // the writer stopped
            m_atual.clear();
            return;
        }
        if (auto livre = m_livres.TentaTomar()) {
            m_atual = std::move(*livre);
        } else {
            m_atual.clear();   // moved from
            m_atual.reserve(kPedaco);
        }
    }

    // Ends the writer once it wrote what was handed to it.
    void Para() {
        if (!m_escritor.joinable()) return;
        m_fila.Fecha();
        m_escritor.join();
    }

    // A failure abandons the queue, so Envia waits no more.
    void Escreve() {
        try {
            while (auto pedaco = m_fila.Toma()) {
                CLinhasGuardadas::Percorre(*pedaco, [&](const CMontaRelatorio::Linha& l) { m_escrita->Linha(l); });
                pedaco->clear();
                m_livres.TentaPor(std::move(*pedaco));
            }
        } catch (const std::bad_alloc&) {
            m_erro = ENOMEM;
        } catch (...) {
            m_erro = EIO;
        }
        m_fila.Abandona();
    }

    CTemporarioRelatorio m_tmp;
    std::unique_ptr<CSaidaRelatorio> m_saida;
    std::unique_ptr<CEscritaCorrente> m_escrita;
    int m_erro = 0;   // written by the writer until it stops
    std::string m_atual;
    CFilaLimitada<std::string> m_fila{kFila};
    CFilaLimitada<std::string> m_livres{kFila + 1};   // written chunks' buffers, for the next ones
    bool m_escrevendo = false;
    std::jthread m_escritor;
};
