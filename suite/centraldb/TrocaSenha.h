#pragma once
// A user's password changed by the shop (zt-centraldb-demo --senha): the user
// found by name among the company's users, the new password stored as every
// password is (UsuariosCentral.h), the old one refused from then on.
#include <string>

class CBaseCentral;

// The longest password the till's fields take.
inline constexpr size_t kMaiorSenha = 15;

// The new password (Windows-1252) of the company's user of that name. False
// with the reason (Windows-1252) when the password is empty, too long or the
// one the user has, when the company has no such user, or when it could not
// be stored.
bool TrocaSenhaUsuario(CBaseCentral& base, const std::string& empresa, const std::string& usuario,
                       const std::string& senha, std::string* erro);
