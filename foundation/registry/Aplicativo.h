#pragma once
// The installation's own identity as the fiscal rules ask for it, kept under
// HKLM "SOFTWARE\ZT Rezoruvi\Tovra ECF\Aplicativo\": the software house's
// CNPJ ("CNPJ", 99.999.999/9999-99) and the program's version ("Versao").
// The master-data server and the printer configuration read them here.
#include <string>

inline constexpr const char* kChaveAplicativo = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Aplicativo\\";

// The value "CNPJ"; empty when not installed.
std::string PegaCNPJAplicativo();
// "%i.%i" of the major and minor numbers of "Versao" ("2.5.1" gives "2.5",
// "7" gives "7.0"); a missing value is "1.0".
std::string PegaVersaoAplicativo();
// The PAF name: "Tovra ECF %i.%i" from the version, at most 14 characters.
std::string PegaNomePAF();

// The program's own identification under the fiscal rules, one source for
// the installed-files list (N1, N2), the PAF-ECF identification report, the
// movements file's R01 and the coupon's foot. The developer and the
// certification report number are HKLM values under kChaveTovraPAF, which
// zt-instala writes with these neutral defaults; the version is the build's.
inline constexpr const char* kChaveTovraPAF = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF";
struct SDesenvolvedorPAF {
    std::string cnpj = "00000000000000";
    std::string inscricaoEstadual = "ISENTO";
    std::string inscricaoMunicipal = "ISENTO";
    std::string razaoSocial = "ZT REZORUVI SISTEMAS";
    std::string laudo = "0000000000";
};
SDesenvolvedorPAF DesenvolvedorPAF();
// The values the installation has not written yet, with the defaults; false
// (and `erro` set) when the registry refuses one.
bool InstalaDesenvolvedorPAF(std::string* erro);
// The program's major and minor version and the ERP's.
inline constexpr int kVersaoProgramaMaior = 5, kVersaoProgramaMenor = 2, kVersaoERPMaior = 5, kVersaoERPMenor = 27;
// "5.2 ERP 5.27", or "5.2.527" for the state "AL" (any case).
std::string VersaoPAF(const std::string& uf);
// The name the printer prints in the coupon's foot: "Tovra ECF 5.2 - ERP 5.27".
std::string NomeAplicativoCupom();
