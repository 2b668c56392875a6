#pragma once
// The password field of the users file (40) holds a verifier, never the
// password: "$" and the first 12 bytes of PBKDF2-HMAC-SHA256 over the
// upper-cased password (the till compares passwords without regard to letter
// case) in as many rounds as the central login's hash, with a per-user random
// salt kept in the record's bytes 75-79, Base64-encoded into 16 characters,
// and the terminator. The bridge writes it; the till's user check compares
// against it. A verifier of the earlier form (the 16 characters alone, 20,000
// rounds) is still accepted until the central database replaces it.
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"

inline constexpr int kTamanhoSalVerificador = 5;
inline constexpr int kIteracoesVerificador = 100000;
inline constexpr int kIteracoesVerificadorAntigo = 20000;
inline constexpr char kMarcaVerificador = '$';

// True for a verifier of the earlier, weaker form.
bool VerificadorAntigo(const std::string& verificador);

// The 17-character verifier of a password under a salt.
std::string CalculaVerificadorSenha(const std::string& senha, const uint8_t (&sal)[kTamanhoSalVerificador]);

// Fills a fresh random salt; false when the system's generator fails.
bool SorteiaSalVerificador(uint8_t (&sal)[kTamanhoSalVerificador]);

// Writes a verifier and its salt into a user record.
void GravaVerificadorUsuario(REG_DPL_USUARIOS& usuario, const std::string& verificador,
                             const uint8_t (&sal)[kTamanhoSalVerificador]);

// True when the typed password, in any letter case, is the user's.
bool ConfereSenhaUsuario(const REG_DPL_USUARIOS& usuario, const std::string& senha);
