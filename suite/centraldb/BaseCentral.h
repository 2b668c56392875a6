#pragma once
// The back office's central database as the till's bridge and the servers see
// it: one schema, run to its newest version at first use, over SQLite (a file
// under ZT_ROOT, no set-up) or PostgreSQL (a connection setting). Both run
// the same statements.
#include <cstdint>
#include <memory>
#include <string>

namespace soci {
class session;
class statement;
}

// Where the connection setting lives: HKLM, this key, value "Conexao". Empty
// or absent: the embedded SQLite file. A libpq connection text (keywords such
// as "host=... dbname=..." or a "postgresql://" address) selects PostgreSQL;
// its password belongs in the user's ~/.pgpass, never in the setting.
inline constexpr const char* kChaveBaseCentral = "SOFTWARE\\ZT Rezoruvi\\Base Central";
inline constexpr const char* kValorConexaoBaseCentral = "Conexao";
// A PostgreSQL password goes in the user's ~/.pgpass, never in the connection
// text (a registry value any of the installation's programs can show).
inline constexpr const char* kErroSenhaNaConexao =
    "A conexão da base central não pode conter a senha: guarde-a em ~/.pgpass";

// Whether a connection text is a PostgreSQL one carrying a password (its
// keywords or its URI, as libpq reads them): such a text is refused, by the
// connection and by the installer alike.
bool ConexaoBaseCentralTemSenha(const std::string& conexao);
// Whether libpq reads a PostgreSQL connection text (keywords it knows, in
// their case, or a URI); any other text is an embedded database's path. A
// text it does not read may hide a password under a keyword it does not
// know (PASSWORD=...): the installer stores none.
bool ConexaoBaseCentralLegivel(const std::string& conexao);

// Newest schema version this build knows.
int UltimaVersaoBaseCentral();

class CBaseCentral {
public:
    CBaseCentral();
    ~CBaseCentral();
    CBaseCentral(const CBaseCentral&) = delete;
    CBaseCentral& operator=(const CBaseCentral&) = delete;

    // Opens the configured database (or the one given) and brings its schema
    // to the newest version. False with the reason in `erro`; the reason
    // never carries the connection text.
    bool Abre(std::string* erro = nullptr);
    bool Abre(const std::string& conexao, std::string* erro);
    void Fecha();

    bool Aberta() const { return m_sessao != nullptr; }
    bool EhPostgres() const { return m_postgres; }
    soci::session& Sessao() { return *m_sessao; }
    int VersaoEsquema();
    // Runs a statement prepared on this session (its values bound) and reads
    // its first row into its results: true when there is one. It leaves no
    // read open: on SQLite a statement left mid-way keeps its snapshot, and
    // the session's later reads would miss what other programs write.
    bool LePrimeiraLinha(soci::statement& consulta);

    // The setting read from the registry store.
    static std::string ConexaoConfigurada();
    // Path of the embedded database file.
    static std::string CaminhoSQLite();

private:
    bool Migra(std::string* erro);

    std::unique_ptr<soci::session> m_sessao;
    bool m_postgres = false;
};

// A transaction that writes. On SQLite it takes the write lock when it begins,
// so one that reads before it writes waits for another program's write (the
// busy timeout) instead of failing when that write lands between its read
// and its own. Rolled back unless confirmed.
class CTransacaoEscrita {
public:
    explicit CTransacaoEscrita(soci::session& sessao);
    ~CTransacaoEscrita();
    CTransacaoEscrita(const CTransacaoEscrita&) = delete;
    CTransacaoEscrita& operator=(const CTransacaoEscrita&) = delete;
    void Confirma();

private:
    soci::session& m_sessao;
    bool m_aberta = true;
};

// Text crosses the database in UTF-8 (a PostgreSQL database refuses stray
// Windows-1252 bytes); inside the system it is Windows-1252.
std::string ParaBase(const std::string& cp1252);
std::string DaBase(const std::string& utf8);

// Raw bytes as a hexadecimal text and back (records kept whole).
std::string ParaHex(const void* dados, size_t tamanho);
bool DeHex(const std::string& texto, void* dados, size_t tamanho);
