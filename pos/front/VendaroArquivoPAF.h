#pragma once
// The installed-files list of the PAF-ECF rules: its settings and the helpers
// the document's list builder and the installer share.
#include <string>
#include <vector>

// The list of installed files (one name per line), in the installation folder.
inline constexpr const char* kListaArquivosPAF = "ArquivosPAF.txt";
// The signed list the document writes there.
inline constexpr const char* kArquivoListaPAF = "Tovra ECF.txt";
inline constexpr const char* kNomeProgramaPAF = "TOVRA ECF";
// Where the developer identification settings live (HKLM).
inline constexpr const char* kChaveTovraPAF = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF";

// The developer identification and the certification report number:
// installation settings, with these defaults.
struct SDesenvolvedorPAF {
    std::string cnpj = "00000000000000";
    std::string inscricaoEstadual = "ISENTO";
    std::string inscricaoMunicipal = "ISENTO";
    std::string razaoSocial = "ZT REZORUVI SISTEMAS";
    std::string laudo = "0000000000";
};
SDesenvolvedorPAF DesenvolvedorPAF();

// "5.2 ERP 5.27", or "5.2.527" for the state "AL" (any case).
std::string VersaoPAF(const std::string& uf);
// A listed name must be a plain file name: no path separator, no "..".
bool NomeArquivoPAFValido(const std::string& nome);
// The names of the list file, blank lines skipped; false (and no names) when
// it cannot be read, is empty or holds a name that is not plain.
bool LeListaArquivosPAF(const std::string& caminho, std::vector<std::string>& nomes);
