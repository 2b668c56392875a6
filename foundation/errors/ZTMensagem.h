#pragma once
// Numbered message texts: one plain-text file "ZT<code>Mens.txt" per suite
// module in the messages folder (registry value "Mensagens"). Each line holds
// the number in columns 1-8 and the text from column 9 on; "\n" in the text
// stands for a line break. The file is read anew on every call.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// The text of message `numero` of module `modulo` (12 is this point of sale,
// code "JQ"). Empty when no line carries the number; empty too when the file
// cannot be opened, after a message box "Erro" that names the file.
std::string CarregaMensagem(int32_t numero, int32_t modulo);
// The same for a module given by its two-letter code ("JQ").
std::string CarregaMensagem(int32_t numero, const std::string& siglaModulo);
// The same into an output text.
void CarregaMensagem(std::string& texto, int32_t numero, int32_t modulo);

// Shows the message in a box without owner, with the system's text for the OS
// error on a second line when erroSO is not 0.
void MostraMensagemErro(int32_t numero, int32_t modulo, int32_t erroSO, UINT tipo);

// The system's own text for a Windows error number; empty when it has none.
std::string PegaTextoErroSO(int32_t erroSO);

// "Erro desconhecido encontrado. Código (n)": the text shown for a number
// that the message file lacks.
std::string TextoErroDesconhecido(int32_t numero);
// The text of a failure as shown to the operator: `texto` (or the unknown-error
// text of `numero` when empty), plus "\nErro do SO: e - <system text>" when the
// OS error is not 0 and the system has a text for it.
std::string MontaTextoErro(const std::string& texto, int32_t numero, int32_t erroSO);

// The suite's message class; it holds nothing.
class CZTMensagem {
public:
    virtual ~CZTMensagem() = default;
};
