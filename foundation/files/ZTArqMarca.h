#pragma once
// The servers' folder mark: a writer creates "XXMARCA<kind>.DAT" in the data
// folder with no sharing and holds it while it writes; a second writer of the
// same kind waits for it. The lock vanishes with its holder, even a killed one.
#include <string>

#include "platform/win/FileShare.h"
#include "platform/win/WinTypes.h"

class CZTArqMarca {
public:
    CZTArqMarca() = default;
    // Marks at once and stores the result of Marca in *resultado.
    CZTArqMarca(int* resultado, const char* pasta, BYTE tipo);
    virtual ~CZTArqMarca();
    CZTArqMarca(const CZTArqMarca&) = delete;
    CZTArqMarca& operator=(const CZTArqMarca&) = delete;

    // 0 when the mark is taken; 17396 when this object already holds one;
    // 16080 when creating the file stayed denied; the kind's busy number when
    // another writer kept it past the time limit; 0x80070000 | error otherwise.
    // The user number and module code are accepted for the callers' sake.
    int Marca(const char* pasta, BYTE tipo, int usuario = 0, const char* siglaModulo = "JQ");
    int Desmarca();
    bool EstaMarcado() const { return m_arquivo.valid(); }
    const std::string& GetCaminho() const { return m_caminho; }

private:
    std::string m_caminho;
    SharedFile m_arquivo;
};
