#pragma once
// The parts of printing a TEF receipt that do not depend on the brand: the
// receipt file's lines, the operator's question about the printer, and the
// wait for the TEF manager after a receipt is given up.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

class CImpressora;

namespace lumeta_driver {

// How long the printer is given before a receipt is printed again.
inline constexpr DWORD kEsperaReimpressaoTEF = 8000;
// How often the operator is told that the TEF manager is not active before
// the wait ends anyway, so a manager that never comes back cannot hold the
// till for ever.
inline constexpr int kVerificacoesGerenciadorTEF = 30;
inline constexpr const char* kTituloStatusImpressora = "Tovra ECF - Status Impressora Fiscal";
inline constexpr const char* kPerguntaImpressoraNaoResponde =
    "A impressora fiscal não está respondendo, tentar imprimir novamente?";

// The receipt's lines as the TEF manager wrote them, without their line ends;
// false when there is no file to read.
bool LeLinhasComprovanteTEF(const char* caminho, std::vector<std::string>* linhas);
// Asks the operator, Yes or No, about the printer's state (system modal).
int PerguntaStatusImpressora(HWND pai, const std::string& texto);
// Before a receipt is printed again: keyboard and mouse locked, the printer
// given its pause, and whichever document it has open (linked receipt or
// managerial report) closed. What the new pass prints into is the brand's.
void PreparaReimpressaoTEF(CImpressora& impressora);
// After a receipt is given up: while the TEF manager of the network does not
// answer, the operator is told so, at most kVerificacoesGerenciadorTEF times;
// Cancel stops waiting.
void AguardaGerenciadorTEF(HWND pai, char redeTEF);

}  // namespace lumeta_driver
