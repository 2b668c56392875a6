#pragma once
// A file written through a temporary name: the one way this system replaces
// a whole file. The temporary lies in the file's own folder (so the rename
// stays on one file system) and is created exclusively without following a
// link (O_CREAT | O_EXCL | O_NOFOLLOW): a name already taken or a link
// planted under it is never written through. Its name is unpredictable
// ("." + name + ".XXXXXX") unless the caller needs a fixed one (a journal
// that names its work files); a fixed name first removes what is there (the
// name itself, never a link's target). Fecha syncs and closes it; Conclui
// renames it over the file and syncs the folder, so a reader or a crash meets
// the old file or the new one whole. A temporary not concluded is removed by
// the destructor. The whole-write, sync and rename steps are also offered
// alone, for a temporary another writer fills by its name and for files
// written in place.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/win/Descritor.h"

class CArquivoTemporario {
public:
    // `caminho` is the file to replace; `pasta` an open folder that `caminho`
    // (then a bare name) is relative to, or -1 for a path.
    explicit CArquivoTemporario(std::string caminho, mode_t modo = 0600, std::string temporarioFixo = "",
                                int pasta = -1);
    ~CArquivoTemporario();
    CArquivoTemporario(const CArquivoTemporario&) = delete;
    CArquivoTemporario& operator=(const CArquivoTemporario&) = delete;

    // False when the temporary could not be created (Erro() says why).
    bool Aberto() const { return m_fd.Aberto(); }
    int Fd() const { return m_fd.Fd(); }
    const std::string& Temporario() const { return m_temporario; }
    // The errno of the first failure, 0 while none.
    int Erro() const { return m_erro; }

    bool Escreve(const void* dados, size_t tamanho);
    bool Escreve(const std::string& bytes) { return Escreve(bytes.data(), bytes.size()); }
    // Syncs and closes the temporary (it stays under its name).
    bool Fecha();
    // Fecha when still open, then renames over the file and syncs the folder.
    bool Conclui();
    // Leaves the temporary where it is for another to rename (no removal).
    void Solta() { m_solto = true; }

private:
    bool Falha(int erro);

    std::string m_caminho, m_temporario;
    int m_pasta;
    CDescritor m_fd;
    int m_erro = 0;
    bool m_criado = false, m_concluido = false, m_solto = false;
};

// Writes `bytes` as the whole file `caminho` through a CArquivoTemporario;
// false (errno-like reason in *erro when given) with nothing left behind.
bool GravaPorTemporario(const std::string& caminho, const std::string& bytes, mode_t modo = 0600,
                        int* erro = nullptr);

// Writes all `tamanho` bytes to `fd`, again after a signal cuts a write
// short; false with errno set on failure (ENOSPC for a write that writes
// nothing).
bool EscreveTudo(int fd, const void* dados, size_t tamanho);
inline bool EscreveTudo(int fd, const std::string& bytes) { return EscreveTudo(fd, bytes.data(), bytes.size()); }
// fsync of a file by its name (a link is not followed); false when it cannot
// be opened or synced.
bool SincronizaArquivo(const std::string& caminho);
// fsync of the folder holding `caminho` (a name in it), so a rename or a new
// name reaches the disk; false when it cannot be opened or synced.
bool SincronizaPastaDe(const std::string& caminho);
// The last step of a replacement whose temporary another writer filled (by
// its name): renames `temporario` over `caminho` and syncs the folder. False
// (errno set) when the rename fails; the temporary is then left to the caller.
bool ConcluiTemporario(const std::string& temporario, const std::string& caminho);
