#pragma once
// The TEF answer reader of Nuvrel: reads a payment manager's answer file
// ("NNN-PPP = value" lines) and gives its fields and the receipt's two copies.
// The layout of the receipt fields is ours (docs/tef.md):
//   028-000 = number of lines of the first copy, 029-001 ... its lines;
//   712-000 = number of lines of the second copy, 713-001 ... its lines;
//   without 713 lines the second copy is the first. A value in double quotes
//   is text (the quotes are removed).
// An answer counts as read only when its last line is the "999-999" field:
// a file still being written is refused, never half taken.
#include <string>
#include <vector>

#include "contracts/local/LinhaArqTEF.h"
#include "foundation/text/T_Lista.h"

class __attribute__((visibility("default"))) CJQLArquivoTEF {
public:
    explicit CJQLArquivoTEF(std::string arquivo);
    ~CJQLArquivoTEF();
    CJQLArquivoTEF(const CJQLArquivoTEF&) = delete;
    CJQLArquivoTEF& operator=(const CJQLArquivoTEF&) = delete;

    bool LerArquivo();
    // True when the answer holds lines of that field code; they are appended to `linhas`.
    bool PossuiCampo(WORD campo, T_Lista<CLinhaArqTEF>& linhas) const;
    bool GetTextoViasImpressao(std::string& primeiraVia, std::string& segundaVia) const;

private:
    std::string m_sArquivo;
    std::vector<CLinhaArqTEF> m_linhas;
};
