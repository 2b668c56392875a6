/*
 * Turns a box's answer into retry or give up, and repeats the printer check on that result. Both
 * forms of the question differ only in the box they open and share one reading of the answer.
 */
#include "pos/store/PerguntaRepeticao.h"

#include "platform/win/MessageBox.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// The readings part only on answers other than IDYES and IDNO: IDCANCEL repeats under SoNaoDesiste
// and gives up under SoSimRepete.
Repeticao LeResposta(int resposta, LeituraResposta leitura) {
    if (leitura == LeituraResposta::SoNaoDesiste) return resposta == IDNO ? Repeticao::Desiste : Repeticao::Repete;
    return resposta == IDYES ? Repeticao::Repete : Repeticao::Desiste;
}

}  // namespace

Repeticao PerguntaTentarNovamente(const std::string& texto, const std::string& legenda, LeituraResposta leitura) {
    return LeResposta(ZTConfirmacao(texto, legenda), leitura);
}

Repeticao PerguntaTentarNovamente(HWND dono, const std::string& texto, const std::string& legenda, UINT estilo,
                                  LeituraResposta leitura) {
    return LeResposta(MessageBoxA(dono, texto.c_str(), legenda.c_str(), estilo), leitura);
}

bool AguardaImpressoraLigada(const std::string& legenda, LeituraResposta leitura) {
    // The printer is tested before the first question, so one that answers at once shows no box.
    while (!VerificaImpressoraLigada())
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, legenda, leitura) == Repeticao::Desiste)
            return false;
    return true;
}
