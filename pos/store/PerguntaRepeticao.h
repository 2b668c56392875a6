#pragma once
// The till's "Tentar novamente?" questions (the printer that does not answer,
// a record that did not save): one function asks, its answer is a named
// result. Each place keeps its own reading of the answer: where only No gives
// up, a plain message box closed without an answer retries; where only Yes
// retries, it gives up. ZTConfirmacao itself answers No to anything but Yes.
#include <string>

#include "platform/win/WinTypes.h"

// Asked whenever the printer does not answer.
inline constexpr const char* kTextoImpressoraNaoResponde = "Impressora não responde. Tentar novamente?";

enum class Repeticao { Repete, Desiste };

// How the box's answer is read.
enum class LeituraResposta {
    SoNaoDesiste,  // IDNO gives up; any other answer (Cancel, a closed box) retries
    SoSimRepete,   // IDYES retries; any other answer gives up
};

// Asked through the suite's Yes/No question (ZTConfirmacao).
Repeticao PerguntaTentarNovamente(const std::string& texto, const std::string& legenda, LeituraResposta leitura);
// Asked in a plain message box with its owner and style (MB_*).
Repeticao PerguntaTentarNovamente(HWND dono, const std::string& texto, const std::string& legenda, UINT estilo,
                                  LeituraResposta leitura);

// While the printer does not answer, asks kTextoImpressoraNaoResponde
// through ZTConfirmacao with the caption; false once the answer gives up,
// true when the printer answers.
bool AguardaImpressoraLigada(const std::string& legenda, LeituraResposta leitura);
