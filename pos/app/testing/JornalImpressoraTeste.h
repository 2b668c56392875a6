#pragma once
// The simulated printer's journal as the day's tests read it: one document per
// "@DOC kind coo ccf gnf crg cdc date time" block of
// $ZT_ROOT/ecfsim/<folder>/mfd.txt, and the pieces of its lines.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/ZtRoot.h"

struct SDocumentoJornal {
    std::string tipo;    // CF, CC, CN, CD, RG, LX, RZ ...
    int coo = 0, ccf = 0;
    std::string texto;   // the block up to @END
};

// The pieces of a line of the simulated printer's journal or state between
// the separators ('\x1f' between a structured line's fields, ' ' in a
// document's head): a separator at the end leaves an empty last piece, an
// empty text no piece.
inline std::vector<std::string> Divide(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    std::string parte;
    std::istringstream e(texto);
    while (std::getline(e, parte, separador)) partes.push_back(parte);
    if (!texto.empty() && texto.back() == separador) partes.emplace_back();
    return partes;
}

inline std::vector<SDocumentoJornal> JornalImpressora(const std::string& pasta) {
    std::ifstream e(ZtPath("ecfsim/" + pasta + "/mfd.txt"), std::ios::binary);
    const std::string j((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    std::vector<SDocumentoJornal> docs;
    for (size_t p = j.find("@DOC "); p != std::string::npos; p = j.find("@DOC ", p + 1)) {
        std::istringstream cabeca(j.substr(p + 5, j.find('\n', p) - p - 5));
        SDocumentoJornal d;
        cabeca >> d.tipo >> d.coo >> d.ccf;
        d.texto = j.substr(p, j.find("@END", p) - p);
        docs.push_back(d);
    }
    return docs;
}
