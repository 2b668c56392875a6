// zt-instala --base-central CONEXAO: the central database of a shop with
// several tills. The PostgreSQL connection text goes to HKLM "Base
// Central"/"Conexao"; its password belongs in ~/.pgpass, never in the text
// (refused here). An empty text goes back to the embedded database.
#include "pos/front/InstalaBaseCentral.h"

#include "foundation/registry/ZTRegistry.h"
#include "suite/centraldb/BaseCentral.h"

ResultadoInstalacao InstalaConexaoBaseCentral(const std::string& conexao) {
    ResultadoInstalacao r;
    // As the programs read the text: its keywords or its URI.
    if (ConexaoBaseCentralTemSenha(conexao)) {
        r.erro = "A senha da base central não vai no texto da conexão: guarde-a em ~/.pgpass.";
        return r;
    }
    // Not shown back: what libpq could not read may be a password.
    if (!ConexaoBaseCentralLegivel(conexao)) {
        r.erro = "O texto da conexão da base central não é uma conexão PostgreSQL válida (palavras-chave em "
                 "minúsculas, como host=... dbname=..., ou um endereço postgresql://); nada foi gravado. A senha vai "
                 "em ~/.pgpass.";
        return r;
    }
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao) != ERROR_SUCCESS) {
        r.erro = "Não foi possível gravar a conexão da base central.";
        return r;
    }
    r.feito.push_back(conexao.empty() ? "Base central: a base embutida."
                                      : "Base central: " + conexao + " (a senha em ~/.pgpass).");
    r.ok = true;
    return r;
}
