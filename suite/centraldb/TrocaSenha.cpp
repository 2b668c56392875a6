#include "suite/centraldb/TrocaSenha.h"

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

bool TrocaSenhaUsuario(CBaseCentral& base, const std::string& empresa, const std::string& usuario,
                       const std::string& senha, std::string* erro) {
    const auto falha = [erro](const std::string& texto) {
        if (erro) *erro = texto;
        return false;
    };
    if (senha.empty()) return falha("A senha não pode ficar vazia.");
    if (senha.size() > kMaiorSenha)
        return falha("A senha tem no máximo " + std::to_string(kMaiorSenha) + " caracteres.");
    UsuarioCentral u;
    if (!ProcuraUsuarioEmpresa(base, empresa, usuario, &u))
        return falha("A empresa " + empresa + " não tem o usuário " + usuario + ".");
    // The till takes the password in any letter case: one that differs only
    // there would leave the current one opening the till.
    if (ConfereSenhaCentral(base, u.codigo, senha) || ConfereSenhaCaixa(base, u.codigo, senha))
        return falha("A nova senha é a senha atual (o caixa não distingue maiúsculas de minúsculas).");
    if (!DefineSenhaUsuario(base, u.codigo, senha)) return falha("A senha não pôde ser gravada.");
    return true;
}
