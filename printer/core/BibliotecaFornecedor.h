#pragma once
// A driver's tie to its printer maker's library: the platform's holder,
// loaded by its Windows file name when the driver is made and freed with it.
// A missing library leaves it empty (one line in the printer layer's log)
// and every lookup then fails. Entries are looked up by name at each call and
// never kept, so an older library that lacks one function fails only the
// operations that need it.
//
//     CBibliotecaFornecedor m_biblioteca{"BemaFI32.dll"};
//     using VendeItemFn = int (*)(const char*, ...);
//     auto vende = m_biblioteca.Entrada<VendeItemFn>("Bematech_FI_VendeItem");
//     if (!vende) return 1;   // missing library or function: the operation fails
#include "platform/win/Biblioteca.h"
#include "printer/core/LumetaApi.h"

class LUMETA_API CBibliotecaFornecedor : public CBiblioteca {
public:
    explicit CBibliotecaFornecedor(const char* nomeWindows);
};
