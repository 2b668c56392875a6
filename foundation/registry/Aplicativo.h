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
