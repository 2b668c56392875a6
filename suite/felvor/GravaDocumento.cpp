/*
 * Puts a finished temporary in a document's place and hands back the copy it replaced.
 */
#include "suite/felvor/GravaDocumento.h"

#include <fcntl.h>

#include <utility>

namespace felvor {

HRESULT ConcluiDocumento(int pasta, const std::string& nome, CTemporarioRelatorio& tmp, CDescritor* substituida) {
    // Opened first: after Conclui the name leads to the new document.
    CDescritor anterior(::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!tmp.Conclui()) return HResultErrno(tmp.Erro());
    *substituida = std::move(anterior);
    return S_OK;
}

}  // namespace felvor
