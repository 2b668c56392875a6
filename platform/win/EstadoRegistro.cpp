#include "platform/win/EstadoRegistro.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/win/ZtRoot.h"

std::string CaminhoArmazenamentoRegistro() { return ZtRoot() + "registry.db"; }

EEstadoRegistro EstadoArmazenamentoRegistro(std::string* motivo) {
    const std::string caminho = CaminhoArmazenamentoRegistro();
    struct stat st {};
    if (::lstat(caminho.c_str(), &st) != 0) return EEstadoRegistro::Ausente;
    const auto ilegivel = [motivo](const std::string& texto) {
        if (motivo) *motivo = texto;
        return EEstadoRegistro::Ilegivel;
    };
    if (!S_ISREG(st.st_mode)) return ilegivel("não é um arquivo comum");
    // An empty file is a new SQLite database, but no store: the store's
    // tables are asked for below, so it is unreadable as well.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(caminho.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string texto = db ? sqlite3_errmsg(db) : "não pôde ser aberto";
        sqlite3_close(db);
        return ilegivel(texto);
    }
    sqlite3_busy_timeout(db, 10000);
    // A look that changes nothing: closed as the last connection, SQLite
    // would fold a log a killed till left into the file, so a store the
    // start then refuses would not be left as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string erro;
    // quick_check reads every page; the counts find a file that is some
    // other database, without the store's tables.
    const auto consulta = [&](const char* sql, bool esperaOk) {
        sqlite3_stmt* pedido = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &pedido, nullptr) != SQLITE_OK) {
            erro = sqlite3_errmsg(db);
            return false;
        }
        bool ok = true;
        for (int r = sqlite3_step(pedido); ok && r != SQLITE_DONE; r = sqlite3_step(pedido)) {
            if (r != SQLITE_ROW) {
                erro = sqlite3_errmsg(db);
                ok = false;
            } else if (esperaOk) {
                const auto* linha = reinterpret_cast<const char*>(sqlite3_column_text(pedido, 0));
                if (!linha || std::string(linha) != "ok") {
                    erro = linha ? linha : "verificação falhou";
                    ok = false;
                }
            }
        }
        sqlite3_finalize(pedido);
        return ok;
    };
    const bool integro = consulta("PRAGMA quick_check", true) && consulta("SELECT count(*) FROM keys", false) &&
                         consulta("SELECT count(*) FROM vals", false);
    sqlite3_close(db);
    return integro ? EEstadoRegistro::Integro : ilegivel(erro);
}
