#pragma once
// Reads a whole text file into its lines. A file that starts with the UTF-8
// byte-order mark is converted to the system's Windows-1252 text.
#include <cstddef>
#include <string>
#include <vector>

class CArquivoTexto {
public:
    CArquivoTexto() = default;
    virtual ~CArquivoTexto() = default;

    // False when the file cannot be opened (others may read it meanwhile,
    // nobody may write it) or cannot be read whole (a read error, or a file
    // cut shorter while it was read); no lines are kept then.
    bool Le(const char* caminho);
    bool Le(const std::string& caminho) { return Le(caminho.c_str()); }
    const std::vector<std::string>& GetLinhas() const { return m_linhas; }
    // Replaces the lines with those of a buffer in memory; line ends in the
    // buffer become zeros.
    bool SeparaLinhas(size_t tamanho, char* buffer);

private:
    std::vector<std::string> m_linhas;
};
