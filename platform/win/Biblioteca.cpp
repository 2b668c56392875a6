/*
 * Opens a shared library by name, looks entries up in it, and wraps one kind of entry, a
 * text-to-MD5 routine, behind a check. The CRotinaMD5Texto constructor resolves the routine, runs
 * it on a known text and stores the pointer only when the answer matches. Gera then needs no more
 * than a null test of the routine, since a refused and a missing one both leave m_rotina null.
 */
#include "platform/win/Biblioteca.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "platform/win/Diagnostico.h"

namespace {

// MD5("abc") as RFC 1321's test suite gives it.
constexpr const char* kTextoConhecido = "abc";
constexpr const char* kMD5Conhecido = "900150983cd24fb0d6963f7d28e17f72";

// The routine writes into a buffer wider than its 33 bytes, so one that
// writes past them cannot touch the caller's memory; only 32 are kept.
void ChamaRotina(void (*rotina)(const char*, char*), const char* texto, char* saida33) {
    // Starting from zeros, a routine that writes nothing yields 32 zero bytes and fails the
    // comparison. The 33rd byte of saida33 is not written here, so the caller must have zeroed it.
    char buffer[64] = {};
    rotina(texto, buffer);
    std::memcpy(saida33, buffer, 32);
}

bool IguaisSemCaixa(const char* a, const char* b, size_t largura) {
    for (size_t i = 0; i < largura; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

CBiblioteca::CBiblioteca(std::string nomeWindows, std::string prefixo)
    : m_nome(std::move(nomeWindows)), m_prefixo(std::move(prefixo)) {
    if (!m_nome.empty()) m_modulo = LoadLibraryA(m_nome.c_str());
}

CBiblioteca::~CBiblioteca() {
    if (m_modulo) FreeLibrary(m_modulo);
}

FARPROC CBiblioteca::Procura(const char* nome) const {
    if (!m_modulo || !nome) return nullptr;
    if (m_prefixo.empty()) return GetProcAddress(m_modulo, nome);
    // Prefix "SysTestLib" and name "Double" look up "SysTestLibDouble".
    return GetProcAddress(m_modulo, (m_prefixo + nome).c_str());
}

CRotinaMD5Texto::CRotinaMD5Texto(const char* biblioteca, const char* entrada)
    : m_biblioteca(biblioteca ? biblioteca : "") {
    const auto rotina = m_biblioteca.Entrada<Rotina>(entrada);
    if (!rotina) return;
    char conhecido[33] = {};
    ChamaRotina(rotina, kTextoConhecido, conhecido);
    if (!IguaisSemCaixa(conhecido, kMD5Conhecido, 32)) {
        m_recusada = true;
        ZtDiagnostico("MD5", "A rotina " + std::string(entrada) + " de " + m_biblioteca.Nome() +
                                 " deu um MD5 errado; os digestos ficam vazios");
        return;
    }
    m_rotina = rotina;
}

void CRotinaMD5Texto::Gera(const char* texto, char* saida33) const {
    if (!saida33) return;
    std::memset(saida33, 0, 33);
    if (!m_rotina || !texto) return;
    ChamaRotina(m_rotina, texto, saida33);
}
