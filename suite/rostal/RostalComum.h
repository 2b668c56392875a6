#pragma once
// What every entry of the bridge shares: the central database opened for one
// call with the caller's session checked, texts into fixed fields, the local
// files of a refresh written whole under temporary names and renamed into
// place together, and the rule that no exception leaves an entry.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/text/Texto.h"
#include "suite/centraldb/BaseCentral.h"

// The central database for one entry; open when the session is the caller's.
class CConexaoRostal {
public:
    // Opens the configured database; with `exigeSessao`, also checks that
    // session L exists for U in the company.
    CConexaoRostal(const std::string& empresa, uint16_t usuario, int32_t sessao, bool exigeSessao = true);
    explicit CConexaoRostal();
    bool Ok() const { return m_ok; }
    CBaseCentral& Base() { return m_base; }
    soci::session& Sessao() { return m_base.Sessao(); }
    const std::string& EmpresaBase() const { return m_empresa; }   // as stored (UTF-8)

private:
    CBaseCentral m_base;
    std::string m_empresa;
    bool m_ok = false;
};

// Copies at most largura - 1 bytes and zero-fills the rest of the field.
inline void RostalCopiaTexto(char* campo, size_t largura, const std::string& texto) {
    CopiaParaCampo(campo, largura, texto);
}

// The bytes of one fixed-record file, built where they go: a zero record 0,
// then each record as it is added, numbered from 1 (or, with `dadosNoZero`,
// the first one as record 0). Room for `previstos` records is taken at once,
// so a file whose size is known is never copied while it grows.
template <typename R>
class CArquivoRegistros {
    static_assert(std::is_trivially_copyable_v<R>);

public:
    explicit CArquivoRegistros(size_t previstos = 0, bool dadosNoZero = false) : m_zero(dadosNoZero ? 0 : 1) {
        m_bytes.reserve((previstos + m_zero) * sizeof(R));
        m_bytes.append(m_zero * sizeof(R), '\0');
    }
    void Acrescenta(const R& registro) { Acrescenta(&registro, 1); }
    void Acrescenta(const R* registros, size_t quantidade) {
        m_bytes.append(reinterpret_cast<const char*>(registros), quantidade * sizeof(R));
    }
    // Records added so far (the last one's number when they start at 1).
    size_t Quantidade() const { return m_bytes.size() / sizeof(R) - m_zero; }
    std::string Bytes() && { return std::move(m_bytes); }

private:
    size_t m_zero;
    std::string m_bytes;
};

// The files of one refresh group. Each is written in full under a temporary
// name beside its final one; only when all are written are they renamed over
// the old files, so a failure leaves every old file as it was.
class CArquivosNovos {
public:
    ~CArquivosNovos();
    // A fixed-record file: a zero record 0, then the records from 1 (or, with
    // `dadosNoZero`, the one data record as record 0).
    template <typename R>
    void Registros(const std::string& caminho, const std::vector<R>& registros, bool dadosNoZero = false) {
        CArquivoRegistros<R> arquivo(registros.size(), dadosNoZero);
        arquivo.Acrescenta(registros.data(), registros.size());
        Registros(caminho, std::move(arquivo));
    }
    template <typename R>
    void Registros(const std::string& caminho, CArquivoRegistros<R>&& arquivo) {
        Bytes(caminho, std::move(arquivo).Bytes());
    }
    void Bytes(const std::string& caminho, std::string bytes);
    // Writes and renames; false (every temporary removed) when anything fails.
    bool Conclui();

private:
    struct Arquivo {
        std::string caminho, temporario, bytes;
    };
    std::vector<Arquivo> m_arquivos;
    std::vector<std::string> m_temporarios;
};

void RostalRegistraFalha(const char* entrada, const char* motivo);
// A record refused because the central database holds another one under its
// key: logged as a failure, and kept (this thread's last refusal) for
// `UltimaRecusa`, so the till tells a refusal from a connection lost.
void RostalRegistraRecusa(const char* entrada, const char* motivo);
// Forgets the last refusal: every entry starts so.
void RostalEsqueceRecusa();

// Runs an entry's body; an exception becomes a logged false.
template <typename F>
bool RostalProtegido(const char* entrada, F&& corpo) noexcept {
    RostalEsqueceRecusa();
    try {
        return corpo();
    } catch (const std::exception& e) {
        RostalRegistraFalha(entrada, e.what());
    } catch (...) {
        RostalRegistraFalha(entrada, "exceção desconhecida");
    }
    return false;
}

#define ROSTAL_ENTRADA(nome) extern "C" __attribute__((visibility("default"))) bool _ROSTAL_DPL_##nome
