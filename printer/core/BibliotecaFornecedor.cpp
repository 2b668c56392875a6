#include "printer/core/BibliotecaFornecedor.h"

#include "printer/core/Diagnostico.h"

bool PegaFuncaoFornecedor(HMODULE biblioteca, FARPROC* funcao, const char* nome) {
    if (!funcao) return false;
    *funcao = nullptr;
    if (biblioteca && nome) *funcao = GetProcAddress(biblioteca, nome);
    return *funcao != nullptr;
}

CBibliotecaFornecedor::CBibliotecaFornecedor(const char* nomeWindows) : m_nome(nomeWindows ? nomeWindows : "") {
    // A missing library is no failure here: the driver exists all the same and
    // each operation that needs the library fails on its own.
    if (!m_nome.empty()) m_handle = AfxLoadLibrary(m_nome.c_str());
    if (!m_handle) RegistraLogLumeta("Biblioteca do fabricante não carregada: " + m_nome);
}

CBibliotecaFornecedor::~CBibliotecaFornecedor() {
    if (m_handle) AfxFreeLibrary(m_handle);
}
