#pragma once
// The installation's own identity as the fiscal rules ask for it: the
// software house's CNPJ and the program's version, kept under HKLM
// "SOFTWARE\ZT Rezoruvi\Tovra ECF\Aplicativo\" (values "CNPJ" and "Versao",
// the version as "major.minor"). The master-data server and the printer
// configuration read them here.
#include <string>

inline constexpr const char* kChaveAplicativo = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Aplicativo\\";

struct DadosAplicativo {
    std::string cnpj;   // 99.999.999/9999-99; empty when not installed
    int versaoMaior = 1;
    int versaoMenor = 0;
};

// Reads both values; a missing or unreadable version is 1.0.
DadosAplicativo PegaDadosAplicativo();
// The PAF name: "Tovra ECF %i.%i" from the version, at most 14 characters.
std::string PegaNomePAF(const DadosAplicativo& dados);
