#pragma once
// A document goes to its file whole or not at all: written to a temporary
// beside the file and renamed over it, the copy it replaces handed back.
#include <string>

#include "platform/win/Descritor.h"
#include "platform/win/System.h"
#include "platform/win/WinTypes.h"
#include "suite/felvor/EspacoRelatorio.h"
#include "suite/felvor/SaidaRelatorio.h"
#include "suite/felvor/TemporarioRelatorio.h"

namespace felvor {

inline HRESULT HResultErrno(int erro) { return HRESULT_FROM_WIN32(Win32ErrorFromErrno(erro)); }

// Renames the written temporary over the file (it is forced to disk first,
// the folder after). The copy this one replaces, opened before (not
// following a link, not waiting on a pipe: such a name was refused when
// opened), goes to *substituida, for the caller to close off its own time.
HRESULT ConcluiDocumento(int pasta, const std::string& nome, CTemporarioRelatorio& tmp, CDescritor* substituida);

// Writes the document through a temporary of its own in the open folder
// (created exclusively, no link followed) as `escreve` produces it (answering
// 0, or the errno of what it could not read), then ConcluiDocumento. A
// failure before the rename removes the temporary and leaves the old file.
template <class Escreve>
HRESULT GravaAtomico(int pasta, const std::string& nome, const EspacoRelatorio& espaco, CDescritor* substituida,
                     Escreve&& escreve) {
    CTemporarioRelatorio tmp(pasta, nome);
    if (!tmp.Aberto()) return HResultErrno(tmp.Erro());
    int erro = 0;
    {
        CSaidaRelatorio saida(tmp.Fd());
        saida.Limita(espaco.maximo, espaco.reserva);
        const int falha = escreve(saida);
        saida.Esvazia();
        erro = falha != 0 ? falha : saida.Erro();
    }
    if (erro != 0) return HResultErrno(erro);
    return ConcluiDocumento(pasta, nome, tmp, substituida);
}

}  // namespace felvor
