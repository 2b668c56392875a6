#pragma once
// The suite's message library: a numbered message of a module's message file
// shown in a box, and a Yes/No question. Both go through the message-box
// stand-in, so a test scripts the answers and a headless run never blocks.
#include <cstdint>
#include <string>

#include "suite/wobrel/Mensagens.h"

// Shows message `numero` of the module with the two-letter code (the till
// passes "JQ"), with the module's title as caption. A number that the file
// lacks shows "Erro desconhecido encontrado. Código (n)". Returns the box's
// answer (IDOK).
int ZTMensagem(int32_t numero, const std::string& siglaModulo);
// The same for a named message (suite/wobrel/Mensagens.h): ZTMensagem(kMsgECFBloqueado).
int ZTMensagem(const MensagemNumerada& mensagem);

// Asks a Yes/No question: 6 (IDYES) for Yes, 7 (IDNO) for anything else.
// The three trailing numbers are accepted as callers pass them and not used.
int ZTConfirmacao(const std::string& texto, const std::string& titulo, int32_t reservado1 = 0,
                  int32_t reservado2 = 0, int32_t reservado3 = 0);
