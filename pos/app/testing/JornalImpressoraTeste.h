#pragma once
// The simulated printer's journal as the day's tests read it: one document per
// "@DOC kind coo ccf gnf crg cdc date time" block of
// $ZT_ROOT/ecfsim/<folder>/mfd.txt.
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
