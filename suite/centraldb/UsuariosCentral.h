#pragma once
// Users, passwords and sessions of the central database. A password is kept
// only as PBKDF2-HMAC-SHA256 hashes: one for the central login (over the
// password as typed, random 16-byte salt), one verifier for the till's users
// file (over the upper-cased password). Sessions are created by the back
// office or by a successful login, and a till is let in by one only when it
// names that session's company and one of that company's users.
#include <cstdint>
#include <string>

class CBaseCentral;

inline constexpr int kIteracoesSenhaCentral = 100000;

struct UsuarioCentral {
    uint32_t codigo = 0;
    std::string nome;          // Windows-1252
    bool todosDireitos = false;
    bool enterComoTab = false;
    std::string permissoes;    // '1' at position i grants permission i
};

// Creates or replaces a user (without touching its password).
bool GravaUsuarioCentral(CBaseCentral& base, const UsuarioCentral& usuario);
// Lets the user work for the company.
bool LiberaEmpresaUsuario(CBaseCentral& base, uint32_t codigo, const std::string& empresa);
// Stores the hashes of a new password. The password itself is not kept.
bool DefineSenhaUsuario(CBaseCentral& base, uint32_t codigo, const std::string& senha);

// The user of the company with that name (letter case ignored); false when
// there is none.
bool ProcuraUsuarioEmpresa(CBaseCentral& base, const std::string& empresa, const std::string& nome,
                           UsuarioCentral* usuario);
bool LeUsuarioEmpresa(CBaseCentral& base, const std::string& empresa, uint32_t codigo, UsuarioCentral* usuario);
// True only for the user's password as typed; the comparison takes the same
// time whatever it finds.
bool ConfereSenhaCentral(CBaseCentral& base, uint32_t codigo, const std::string& senha);
// True when the till's users file, as the next synchronisation writes it,
// admits the password: the till's verifier ignores letter case.
bool ConfereSenhaCaixa(CBaseCentral& base, uint32_t codigo, const std::string& senha);

// A new session of the user in the company: a random positive number not in
// use; 0 on failure.
int32_t CriaSessao(CBaseCentral& base, const std::string& empresa, uint32_t usuario);
// True when session `numero` exists, belongs to that company, and the user
// is one of the company's users (not necessarily the one who opened it).
bool SessaoValida(CBaseCentral& base, int32_t numero, const std::string& empresa, uint32_t usuario);
// Ends session `numero` of the company: from then on it is refused as an
// unknown one. True when it was there.
bool EncerraSessao(CBaseCentral& base, int32_t numero, const std::string& empresa);
