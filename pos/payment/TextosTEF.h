#pragma once
// What the till tells the operator about the TEF manager, in the same words
// in the closing, the bill payment and the administrative function.

inline constexpr const char* kGerenciadorInativo = "Gerenciador padrão não está ativo!";
inline constexpr const char* kGerenciadorInativoPergunta = "Gerenciador padrão não está ativo! Tentar novamente?";
inline constexpr const char* kCancelamentosPergunta =
    "Não foi possivel efetuar os cancelamentos de TEF. Tentar novamente?";

// The closing's TEF steps, named in the progress window while each runs.
inline constexpr const char* kProgressoPedidoTEF =
    "TEF: enviando a transação ao gerenciador padrão e aguardando a resposta...";
inline constexpr const char* kProgressoReciboTEF = "TEF: imprimindo o comprovante da transação...";
inline constexpr const char* kProgressoConfirmaTEF = "TEF: confirmando a transação no gerenciador padrão...";
