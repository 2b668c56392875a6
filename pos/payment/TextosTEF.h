#pragma once
// What the till tells the operator about the TEF manager, in the same words
// in the closing, the bill payment and the administrative function.

inline constexpr const char* kGerenciadorInativo = "Gerenciador padrão não está ativo!";
inline constexpr const char* kGerenciadorInativoPergunta = "Gerenciador padrão não está ativo! Tentar novamente?";
inline constexpr const char* kCancelamentosPergunta =
    "Não foi possivel efetuar os cancelamentos de TEF. Tentar novamente?";
