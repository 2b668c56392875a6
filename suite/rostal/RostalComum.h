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
        std::string bytes;
        bytes.reserve((registros.size() + 1) * sizeof(R));
        if (!dadosNoZero) bytes.append(sizeof(R), '\0');
        for (const R& r : registros) bytes.append(reinterpret_cast<const char*>(&r), sizeof(R));
        Bytes(caminho, std::move(bytes));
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
