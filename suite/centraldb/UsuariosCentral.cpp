/*
 * Keeps the central database's users, the companies they may work for, their passwords and their
 * sessions. A password lives in its usuario row in two forms: a salted PBKDF2 hash, which
 * ConfereSenhaCentral checks, and a verifier under a salt of its own for the till, which
 * ConfereSenhaCaixa checks. DefineSenhaUsuario writes both, but only into an existing row, so
 * GravaUsuarioCentral has to come first. The lookups by company and SessaoValida find a user only
 * after LiberaEmpresaUsuario has linked him to the company. Database errors are caught here and
 * come back as false or 0, so a caller cannot tell them from a plain refusal.
 */
#include "suite/centraldb/UsuariosCentral.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <soci/soci.h>

#include <vector>

#include "foundation/text/Texto.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/verificador/VerificadorSenha.h"

namespace {

// Used for new passwords only: the check takes the salt's size from the stored hex, so rows with
// another salt length stay readable.
constexpr int kTamanhoSal = 16;
// Storing and checking both use this size, so hashes already stored depend on it.
constexpr int kTamanhoHash = 32;

// PBKDF2 with HMAC-SHA256; saida must have room for kTamanhoHash bytes. The same password, salt
// and iteration count give the same bytes, which is what lets a stored hash be checked.
bool Pbkdf2(const std::string& senha, const std::vector<unsigned char>& sal, int iteracoes, unsigned char* saida) {
    return PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), sal.data(), static_cast<int>(sal.size()),
                             iteracoes, EVP_sha256(), kTamanhoHash, saida) == 1;
}

void LeLinhaUsuario(const soci::row& linha, UsuarioCentral* usuario) {
    usuario->codigo = static_cast<uint32_t>(ZtInteiro(linha, 0));
    usuario->nome = ZtTexto(linha, 1);
    usuario->todosDireitos = ZtInteiro(linha, 2) != 0;
    usuario->enterComoTab = ZtInteiro(linha, 3) != 0;
    usuario->permissoes = ZtTextoBruto(linha, 4);
}

// A new verifier for the till's users file, under a new salt.
bool TrocaVerificadorCaixa(CBaseCentral& base, uint32_t codigo, const std::string& senha) {
    uint8_t sal[kTamanhoSalVerificador];
    if (!SorteiaSalVerificador(sal)) return false;
    const std::string verificador = CalculaVerificadorSenha(senha, sal);
    if (verificador.empty()) return false;
    try {
        const long long c = codigo;
        const std::string salHex = ParaHex(sal, kTamanhoSalVerificador);
        // The verifier is computed from this salt, so both columns change in one statement; one
        // without the other would refuse the right password.
        base.Sessao() << "UPDATE usuario SET verificador_caixa = :v, sal_caixa = :s WHERE codigo = :c",
            soci::use(verificador), soci::use(salHex), soci::use(c);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Inserts the user or updates the one with the same code. The password columns are not touched, so
// an update keeps the current password.
bool GravaUsuarioCentral(CBaseCentral& base, const UsuarioCentral& u) {
    try {
        auto& s = base.Sessao();
        // SOCI binds variables by reference and these must outlive the statement, hence named
        // copies in a type it takes; the flags become 0 or 1.
        const long long codigo = u.codigo, todos = u.todosDireitos, tab = u.enterComoTab;
        const std::string nome = ParaBase(u.nome);
        CTransacaoEscrita tr(s);
        long long existe = 0;
        s << "SELECT COUNT(*) FROM usuario WHERE codigo = :c", soci::use(codigo), soci::into(existe);
        if (existe)
            s << "UPDATE usuario SET nome = :n, todos_direitos = :t, enter_como_tab = :e, permissoes = :p"
                 " WHERE codigo = :c",
                soci::use(nome), soci::use(todos), soci::use(tab), soci::use(u.permissoes), soci::use(codigo);
        else
            s << "INSERT INTO usuario (codigo, nome, todos_direitos, enter_como_tab, permissoes)"
                 " VALUES (:c, :n, :t, :e, :p)",
                soci::use(codigo), soci::use(nome), soci::use(todos), soci::use(tab), soci::use(u.permissoes);
        tr.Confirma();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Granting a company the user already has is no error: the conflict is ignored and the result is
// still true.
bool LiberaEmpresaUsuario(CBaseCentral& base, uint32_t codigo, const std::string& empresa) {
    try {
        const long long c = codigo;
        const std::string e = ParaBase(empresa);
        base.Sessao() << "INSERT INTO usuario_empresa (usuario, empresa) VALUES (:u, :e) ON CONFLICT DO NOTHING",
            soci::use(c), soci::use(e);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DefineSenhaUsuario(CBaseCentral& base, uint32_t codigo, const std::string& senha) {
    std::vector<unsigned char> sal(kTamanhoSal);
    uint8_t salCaixa[kTamanhoSalVerificador];
    unsigned char hash[kTamanhoHash];
    // Two independent salts, one for each stored form of the password.
    if (RAND_bytes(sal.data(), kTamanhoSal) != 1 || !SorteiaSalVerificador(salCaixa)) return false;
    if (!Pbkdf2(senha, sal, kIteracoesSenhaCentral, hash)) return false;
    const std::string verificador = CalculaVerificadorSenha(senha, salCaixa);
    if (verificador.empty()) return false;
    const std::string hashHex = ParaHex(hash, kTamanhoHash), salHex = ParaHex(sal.data(), kTamanhoSal);
    const std::string salCaixaHex = ParaHex(salCaixa, kTamanhoSalVerificador);
    OPENSSL_cleanse(hash, sizeof hash);
    try {
        // The iteration count is stored beside the hash and read back by the check, so raising the
        // constant later leaves older passwords valid.
        const long long c = codigo, iteracoes = kIteracoesSenhaCentral;
        soci::statement st = (base.Sessao().prepare
                                  << "UPDATE usuario SET senha_hash = :h, senha_sal = :s, senha_iteracoes = :i,"
                                     " verificador_caixa = :v, sal_caixa = :sc WHERE codigo = :c",
                              soci::use(hashHex), soci::use(salHex), soci::use(iteracoes), soci::use(verificador),
                              soci::use(salCaixaHex), soci::use(c));
        st.execute(true);
        // An UPDATE for an unknown code succeeds with no row changed; the count turns that into
        // false.
        return st.get_affected_rows() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// Compares names here rather than in SQL, ignoring letter case and the blanks at the end of the
// name sought: "gerente  " finds "GERENTE". If several users match, the lowest code wins. *usuario
// is written only when one is found.
bool ProcuraUsuarioEmpresa(CBaseCentral& base, const std::string& empresa, const std::string& nome,
                           UsuarioCentral* usuario) {
    try {
        const std::string e = ParaBase(empresa);
        soci::rowset<soci::row> linhas =
            (base.Sessao().prepare << "SELECT u.codigo, u.nome, u.todos_direitos, u.enter_como_tab, u.permissoes"
                                      " FROM usuario u JOIN usuario_empresa ue ON ue.usuario = u.codigo"
                                      " WHERE ue.empresa = :e ORDER BY u.codigo",
             soci::use(e));
        const std::string procurado = TiraBrancosDireitaStr(nome);
        for (const soci::row& linha : linhas) {
            UsuarioCentral u;
            LeLinhaUsuario(linha, &u);
            if (!IguaisSemCaixa(u.nome, procurado)) continue;
            *usuario = u;
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool LeUsuarioEmpresa(CBaseCentral& base, const std::string& empresa, uint32_t codigo, UsuarioCentral* usuario) {
    try {
        const std::string e = ParaBase(empresa);
        const long long c = codigo;
        soci::rowset<soci::row> linhas =
            (base.Sessao().prepare << "SELECT u.codigo, u.nome, u.todos_direitos, u.enter_como_tab, u.permissoes"
                                      " FROM usuario u JOIN usuario_empresa ue ON ue.usuario = u.codigo"
                                      " WHERE ue.empresa = :e AND u.codigo = :c",
             soci::use(e), soci::use(c));
        for (const soci::row& linha : linhas) {
            LeLinhaUsuario(linha, usuario);
            return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

// Recomputes the hash with the row's own salt and iteration count. A successful check may also
// write to the database, to renew an old till verifier; if that write fails, the answer is still
// true.
bool ConfereSenhaCentral(CBaseCentral& base, uint32_t codigo, const std::string& senha) {
    std::string hashHex, salHex, verificador;
    long long iteracoes = 0;
    try {
        const long long c = codigo;
        soci::indicator ind, indVerificador;
        base.Sessao() << "SELECT senha_hash, senha_sal, senha_iteracoes, verificador_caixa FROM usuario"
                         " WHERE codigo = :c",
            soci::use(c), soci::into(hashHex, ind), soci::into(salHex), soci::into(iteracoes),
            soci::into(verificador, indVerificador);
        if (!base.Sessao().got_data()) return false;
    } catch (const std::exception&) {
        return false;
    }
    // Two hex digits make a byte: the 32 digits of a 16-byte salt give 16. An empty salt is
    // refused below.
    std::vector<unsigned char> sal(salHex.size() / 2);
    unsigned char esperado[kTamanhoHash], calculado[kTamanhoHash];
    if (sal.empty() || iteracoes < 1 || !DeHex(salHex, sal.data(), sal.size()) ||
        !DeHex(hashHex, esperado, kTamanhoHash))
        return false;
    if (!Pbkdf2(senha, sal, static_cast<int>(iteracoes), calculado)) return false;
    // Takes the same time wherever the first difference lies, unlike memcmp.
    const bool igual = CRYPTO_memcmp(esperado, calculado, kTamanhoHash) == 0;
    OPENSSL_cleanse(calculado, sizeof calculado);
    // The till's verifier of the earlier, weaker form is replaced now that the
    // password is known; the next synchronisation takes it to the tills.
    if (igual && VerificadorAntigo(verificador)) TrocaVerificadorCaixa(base, codigo, senha);
    return igual;
}

// Fills a till user record with the stored verifier and salt and lets the till's own comparison
// decide, so the answer is the one the till would give, letter case ignored. A user without a
// verifier or salt gets false.
bool ConfereSenhaCaixa(CBaseCentral& base, uint32_t codigo, const std::string& senha) {
    std::string verificador, salHex;
    try {
        const long long c = codigo;
        soci::indicator indVerificador, indSal;
        base.Sessao() << "SELECT verificador_caixa, sal_caixa FROM usuario WHERE codigo = :c", soci::use(c),
            soci::into(verificador, indVerificador), soci::into(salHex, indSal);
        if (!base.Sessao().got_data() || indVerificador != soci::i_ok || indSal != soci::i_ok) return false;
    } catch (const std::exception&) {
        return false;
    }
    uint8_t sal[kTamanhoSalVerificador];
    if (verificador.empty() || !DeHex(salHex, sal, sizeof sal)) return false;
    REG_DPL_USUARIOS registro{};
    GravaVerificadorUsuario(registro, verificador, sal);
    return ConfereSenhaUsuario(registro, senha);
}

// Returns the new session's number, or 0 on failure. A number already taken inserts no row and
// another is drawn, up to 16 attempts; a database error ends the search at once.
int32_t CriaSessao(CBaseCentral& base, const std::string& empresa, uint32_t usuario) {
    const std::string e = ParaBase(empresa);
    const long long u = usuario;
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        uint32_t aleatorio = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&aleatorio), sizeof aleatorio) != 1) return 0;
        // Clearing the top bit keeps the number from being negative: 0xFFFFFFFF becomes
        // 2147483647. Both 0 and 0x80000000 become 0, which means failure to callers, so that draw
        // is skipped and uses up an attempt.
        const int32_t numero = static_cast<int32_t>(aleatorio & 0x7fffffffu);
        if (numero == 0) continue;
        try {
            const long long n = numero;
            soci::statement st = (base.Sessao().prepare << "INSERT INTO sessao (numero, empresa, usuario, criada_em)"
                                                           " VALUES (:n, :e, :u, CURRENT_TIMESTAMP)"
                                                           " ON CONFLICT DO NOTHING",
                                  soci::use(n), soci::use(e), soci::use(u));
            st.execute(true);
            if (st.get_affected_rows() == 1) return numero;
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// The company must match too, so one company cannot end another's session. Ending the same session
// twice gives false the second time.
bool EncerraSessao(CBaseCentral& base, int32_t numero, const std::string& empresa) {
    if (numero == 0) return false;
    try {
        const long long n = numero;
        const std::string e = ParaBase(empresa);
        soci::statement st = (base.Sessao().prepare << "DELETE FROM sessao WHERE numero = :n AND empresa = :e",
                              soci::use(n), soci::use(e));
        st.execute(true);
        return st.get_affected_rows() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

bool SessaoValida(CBaseCentral& base, int32_t numero, const std::string& empresa, uint32_t usuario) {
    if (numero == 0) return false;
    try {
        const long long n = numero, u = usuario;
        const std::string e = ParaBase(empresa);
        // EXISTS only tests the user's link to the company, so it cannot multiply the session rows
        // counted, as a join could.
        long long quantos = 0;
        // The session of a company serves any user of that company: an operator
        // change keeps the session number under a new user code.
        base.Sessao() << "SELECT COUNT(*) FROM sessao s WHERE s.numero = :n AND s.empresa = :e AND EXISTS"
                         " (SELECT 1 FROM usuario_empresa ue JOIN usuario u ON u.codigo = ue.usuario"
                         " WHERE ue.usuario = :u AND ue.empresa = s.empresa)",
            soci::use(n), soci::use(e), soci::use(u), soci::into(quantos);
        return quantos == 1;
    } catch (const std::exception&) {
        return false;
    }
}
