#include "printer/core/BibliotecaFornecedor.h"

#include "printer/core/Diagnostico.h"

CBibliotecaFornecedor::CBibliotecaFornecedor(const char* nomeWindows) : CBiblioteca(nomeWindows ? nomeWindows : "") {
    // A missing library is no failure here: the driver exists all the same and
    // each operation that needs the library fails on its own.
    if (!Carregada()) RegistraLogLumeta("Biblioteca do fabricante não carregada: " + Nome());
}
