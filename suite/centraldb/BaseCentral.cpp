#include "suite/centraldb/BaseCentral.h"

#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <cctype>
#include <set>
#include <utility>
#include <filesystem>

#include "foundation/registry/ZTRegistry.h"
#include "suite/centraldb/Migracoes.h"
#include "platform/win/CodePage.h"
#include "platform/win/ZtRoot.h"

namespace {

bool ComecaSemCaixa(const std::string& texto, const std::string& prefixo) {
    if (texto.size() < prefixo.size()) return false;
    for (size_t i = 0; i < prefixo.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(texto[i])) != prefixo[i]) return false;
    return true;
}

// A URI's scheme in any case is a PostgreSQL text too: libpq then refuses
// what it does not read, and the text is never taken for a file's path.
bool EhConexaoPostgres(const std::string& conexao) {
    return ComecaSemCaixa(conexao, "postgresql://") || ComecaSemCaixa(conexao, "postgres://") ||
           conexao.find('=') != std::string::npos;
}

// True when a PostgreSQL connection text (keywords or URI) carries a
// password; a text libpq cannot parse is left to the connection to refuse.
bool ConexaoTemSenha(const std::string& conexao) {
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(conexao.c_str(), &erro);
    if (erro) PQfreemem(erro);
    if (!opcoes) return false;
    bool senha = false;
    for (const PQconninfoOption* o = opcoes; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) senha = true;
    PQconninfoFree(opcoes);
    return senha;
}

// The bounds every PostgreSQL connection gets unless its text names them:
// the connection given up after 10 s (a server that accepts nothing, a
// stopped postmaster), a peer that vanished from the network found in about
// a minute by TCP keepalives (and data it never acknowledges by the user
// timeout), and each statement cancelled by the server after a minute (a
// lock held by another session). The operator then gets the retry box.
constexpr std::pair<const char*, const char*> kLimitesPostgres[] = {
    {"connect_timeout", "10"}, {"keepalives", "1"},          {"keepalives_idle", "30"},
    {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "60000"},
};
constexpr const char* kLimiteComandoPostgres = "SET statement_timeout = 60000";

// The connection text with the bounds it does not name added: keywords as
// keywords ahead of the text's own (a value ending in a lone backslash would
// take in what follows it), a URI's as its parameters (after a query that
// already ends in its separator, none added). A text libpq cannot parse is
// left as it is, for the connection to refuse.
std::string ConexaoComLimites(const std::string& conexao) {
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(conexao.c_str(), &erro);
    if (erro) PQfreemem(erro);
    if (!opcoes) return conexao;
    std::set<std::string> dados;
    for (const PQconninfoOption* o = opcoes; o->keyword; ++o)
        if (o->val && *o->val) dados.insert(o->keyword);
    PQconninfoFree(opcoes);
    const bool uri = conexao.find('=') == std::string::npos || ComecaSemCaixa(conexao, "postgresql://") ||
                     ComecaSemCaixa(conexao, "postgres://");
    std::string texto = uri ? conexao : std::string();
    for (const auto& [chave, valor] : kLimitesPostgres) {
        if (dados.count(chave)) continue;
        if (uri) {
            if (texto.find('?') == std::string::npos)
                texto += '?';
            else if (texto.back() != '?' && texto.back() != '&')
                texto += '&';
            texto += std::string(chave) + "=" + valor;
        } else {
            texto += std::string(chave) + "=" + valor + " ";
        }
    }
    return uri ? texto : texto + conexao;
}

// SQLite waits for a writer of another till instead of failing at once, and
// enforces nothing it was not asked to.
void PreparaSQLite(soci::session& sessao) {
    sessao << "PRAGMA busy_timeout = 10000";
    // The journal mode stays in the file once set. Setting it does not wait
    // for a busy database: when another program holds it, that program is
    // setting it (or has), and this one goes on with the mode it finds.
    try {
        sessao << "PRAGMA journal_mode = WAL";
    } catch (const std::exception&) {
    }
    sessao << "PRAGMA synchronous = NORMAL";
}

}  // namespace

CBaseCentral::CBaseCentral() = default;
CBaseCentral::~CBaseCentral() = default;

std::string CBaseCentral::ConexaoConfigurada() {
    return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
}

bool CBaseCentral::LePrimeiraLinha(soci::statement& consulta) {
    const bool linha = consulta.execute(true);
    // The session is SQLite's whenever it is not PostgreSQL's, and so is the statement made on it.
    if (!m_postgres)
        if (auto* sqlite = static_cast<soci::sqlite3_statement_backend*>(consulta.get_backend()); sqlite->stmt_)
            sqlite_api::sqlite3_reset(sqlite->stmt_);
    return linha;
}

std::string CBaseCentral::CaminhoSQLite() { return ZtPath("centraldb/central.db"); }

bool ConexaoBaseCentralTemSenha(const std::string& conexao) {
    return EhConexaoPostgres(conexao) && ConexaoTemSenha(conexao);
}

bool ConexaoBaseCentralLegivel(const std::string& conexao) {
    if (!EhConexaoPostgres(conexao)) return true;
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(conexao.c_str(), &erro);
    if (erro) PQfreemem(erro);
    if (!opcoes) return false;
    PQconninfoFree(opcoes);
    return true;
}

bool CBaseCentral::Abre(std::string* erro) { return Abre(ConexaoConfigurada(), erro); }

bool CBaseCentral::Abre(const std::string& conexao, std::string* erro) {
    Fecha();
    try {
        if (EhConexaoPostgres(conexao)) {
            if (ConexaoTemSenha(conexao)) {
                if (erro) *erro = kErroSenhaNaConexao;
                return false;
            }
            m_sessao = std::make_unique<soci::session>(soci::postgresql, ConexaoComLimites(conexao));
            m_postgres = true;
            *m_sessao << "SET client_min_messages = warning";
            *m_sessao << kLimiteComandoPostgres;
        } else {
            const std::string caminho = conexao.empty() ? CaminhoSQLite() : conexao;
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(caminho).parent_path(), ec);
            m_sessao = std::make_unique<soci::session>(soci::sqlite3, "db=\"" + caminho + "\"");
            m_postgres = false;
            PreparaSQLite(*m_sessao);
        }
    } catch (const std::exception& e) {
        // libpq's own text names the host at most, never the password.
        if (erro) *erro = std::string("Não foi possível conectar à base central: ") + e.what();
        m_sessao.reset();
        return false;
    }
    return Migra(erro);
}

bool CBaseCentral::Migra(std::string* erro) {
    // Two tills opening a new database at once both try the first step: the
    // one that loses finds the step's version row taken and fails. Trying
    // once more, it sees the step done.
    for (int tentativa = 1;; ++tentativa) {
        try {
            MigraBaseCentral(*m_sessao);
            return true;
        } catch (const std::exception& e) {
            if (tentativa < 2) continue;
            if (erro) *erro = std::string("Não foi possível atualizar a base central: ") + e.what();
            m_sessao.reset();
            return false;
        }
    }
}

void CBaseCentral::Fecha() { m_sessao.reset(); }

int CBaseCentral::VersaoEsquema() { return m_sessao ? VersaoEsquemaBaseCentral(*m_sessao) : 0; }

std::string ParaBase(const std::string& cp1252) { return Cp1252ToUtf8(cp1252); }
std::string DaBase(const std::string& utf8) { return Utf8ToCp1252(utf8); }

std::string ParaHex(const void* dados, size_t tamanho) {
    static const char digitos[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(dados);
    std::string texto(tamanho * 2, '0');
    for (size_t i = 0; i < tamanho; ++i) {
        texto[2 * i] = digitos[p[i] >> 4];
        texto[2 * i + 1] = digitos[p[i] & 15];
    }
    return texto;
}

bool DeHex(const std::string& texto, void* dados, size_t tamanho) {
    if (texto.size() != tamanho * 2) return false;
    auto valor = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    auto* p = static_cast<unsigned char*>(dados);
    for (size_t i = 0; i < tamanho; ++i) {
        const int alto = valor(texto[2 * i]), baixo = valor(texto[2 * i + 1]);
        if (alto < 0 || baixo < 0) return false;
        p[i] = static_cast<unsigned char>(alto * 16 + baixo);
    }
    return true;
}

CTransacaoEscrita::CTransacaoEscrita(soci::session& sessao) : m_sessao(sessao) {
    m_sessao << (m_sessao.get_backend_name() == "postgresql" ? "BEGIN" : "BEGIN IMMEDIATE");
}

CTransacaoEscrita::~CTransacaoEscrita() {
    if (!m_aberta) return;
    try {
        m_sessao << "ROLLBACK";
    } catch (const std::exception&) {
    }
}

void CTransacaoEscrita::Confirma() {
    m_sessao << "COMMIT";
    m_aberta = false;
}
