#pragma once
// A driver's tie to its printer maker's library. The library is loaded by its
// Windows file name when the driver is made and freed with it; a missing
// library leaves the handle null, and every lookup then fails. Functions are
// looked up by name at each call and never kept, so an older library that
// lacks one function fails only the operations that need it.
//
//     CBibliotecaFornecedor m_biblioteca{"BemaFI32.dll"};
//     using VendeItemFn = int (*)(const char*, ...);
//     auto vende = m_biblioteca.Funcao<VendeItemFn>("Bematech_FI_VendeItem");
//     if (!vende) return 1;   // missing library or function: the operation fails
#include <string>

#include "platform/win/Library.h"
#include "printer/core/LumetaApi.h"

// Sets `funcao` to null, then, when the handle is not null, to the library's
// export of that name; true when it is not null.
LUMETA_API bool PegaFuncaoFornecedor(HMODULE biblioteca, FARPROC* funcao, const char* nome);

template <class Fn>
bool PegaFuncaoFornecedor(HMODULE biblioteca, Fn* funcao, const char* nome) {
    FARPROC achada = nullptr;
    const bool ok = PegaFuncaoFornecedor(biblioteca, &achada, nome);
    *funcao = reinterpret_cast<Fn>(achada);
    return ok;
}

class LUMETA_API CBibliotecaFornecedor {
public:
    explicit CBibliotecaFornecedor(const char* nomeWindows);
    ~CBibliotecaFornecedor();
    CBibliotecaFornecedor(const CBibliotecaFornecedor&) = delete;
    CBibliotecaFornecedor& operator=(const CBibliotecaFornecedor&) = delete;

    HMODULE GetHandle() const { return m_handle; }
    bool EstaCarregada() const { return m_handle != nullptr; }
    const std::string& GetNome() const { return m_nome; }

    // Null when the library is not loaded or has no such export.
    template <class Fn>
    Fn Funcao(const char* nome) const {
        Fn funcao = nullptr;
        PegaFuncaoFornecedor(m_handle, &funcao, nome);
        return funcao;
    }

private:
    std::string m_nome;
    HMODULE m_handle = nullptr;
};
