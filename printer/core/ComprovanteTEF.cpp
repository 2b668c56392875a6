/*
 * Reads a receipt file into lines and handles the pauses and questions around printing it again.
 * The steps work through the printer object, the registry helper and message boxes that hold the
 * caller until they are answered.
 */
#include "printer/core/ComprovanteTEF.h"

#include <fstream>

#include "platform/win/MessageBox.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Impressora.h"

namespace lumeta_driver {

bool LeLinhasComprovanteTEF(const char* caminho, std::vector<std::string>* linhas) {
    if (!caminho || !*caminho) return false;
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) return false;
    std::string linha;
    // getline drops the line feed and the loop below the carriage return; blank lines stay as
    // empty entries. Lines are added behind whatever the vector already holds.
    while (std::getline(arquivo, linha)) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == '\n')) linha.pop_back();
        linhas->push_back(linha);
    }
    return true;
}

int PerguntaStatusImpressora(HWND pai, const std::string& texto) {
    return MessageBoxA(pai, texto.c_str(), kTituloStatusImpressora, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
}

void PreparaReimpressaoTEF(CImpressora& impressora) {
    impressora.TravarTeclado(true);
    EsperaLumeta(kEsperaReimpressaoTEF);
    impressora.FechaComprovanteNaoFiscalVinculado();
    impressora.FechaRelatorioGerencial();
}

void AguardaGerenciadorTEF(HWND pai, char redeTEF) {
    CAcessaRegistry registro;
    // The manager is asked before each box, so an active one shows none.
    for (int i = 0; i < kVerificacoesGerenciadorTEF && !registro.OnVerificaGP_TEF_Ativo_ViaATV(redeTEF); ++i) {
        if (MessageBoxA(pai, "Gerenciador Padrão não está ativo!", "Tovra ECF", MB_OKCANCEL | MB_ICONWARNING) ==
            IDCANCEL)
            break;
    }
}

}  // namespace lumeta_driver
