#pragma once
// The installed-files list of the PAF-ECF rules: its settings and the helpers
// the document's list builder and the installer share.
#include <string>
#include <vector>

#include "foundation/registry/Aplicativo.h"

// The list of installed files (one name per line), in the installation folder.
inline constexpr const char* kListaArquivosPAF = "ArquivosPAF.txt";
// The signed list the document writes there.
inline constexpr const char* kArquivoListaPAF = "Tovra ECF.txt";
inline constexpr const char* kNomeProgramaPAF = "TOVRA ECF";
// The developer identification, the certification report number and the
// version text: foundation/registry/Aplicativo.h.
// A listed name must be a plain file name: no path separator, no "..".
bool NomeArquivoPAFValido(const std::string& nome);
// The names of the list file, blank lines skipped; false (and no names) when
// it cannot be read, is empty or holds a name that is not plain.
bool LeListaArquivosPAF(const std::string& caminho, std::vector<std::string>& nomes);
