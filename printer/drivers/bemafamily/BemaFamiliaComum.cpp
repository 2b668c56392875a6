/*
 * Cuts texts inside the caller's own buffer and splits the printer's answers into pieces at a
 * separator.
 */
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

namespace bemafamilia_interno {

std::string CortaDeVolta(char* buffer, int n) {
    std::string cortado = Corta(buffer, n);
    EscreveDeVolta(buffer, cortado);
    return cortado;
}

// Empty pieces count too: "a,,b" gives three, and an empty text gives one empty piece.
std::vector<std::string> Divide(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    size_t ini = 0;
    while (true) {
        const size_t pos = texto.find(separador, ini);
        if (pos == std::string::npos) {
            partes.push_back(texto.substr(ini));
            return partes;
        }
        partes.push_back(texto.substr(ini, pos - ini));
        ini = pos + 1;
    }
}

}  // namespace bemafamilia_interno
