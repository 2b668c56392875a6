#pragma once
// The installation of the till on this computer (zt-instala): message texts
// and help files into the folders the registry names, the till's installation
// folder (module 12's "Path"), the program's identification under the fiscal
// rules (neutral defaults, foundation/registry/Aplicativo.h), the simulated
// Bematech printer on COM1, the signing key of the utility library and the
// password of the remote display.
// Running it again changes nothing: values are written with the same texts,
// files copied with the same content, a key or password kept once made.
#include <string>
#include <vector>

#include "foundation/dates/Relogio.h"

inline constexpr const char* kChaveSuiteInstalacao = "SOFTWARE\\ZT Rezoruvi";
inline constexpr const char* kChaveTovra = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF";
inline constexpr const char* kChaveImpressoraInstalacao = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\";
inline constexpr const char* kModeloSimulado = "Bematech MP-4000 TH FI";

struct ResultadoInstalacao {
    bool ok = false;
    std::string erro;
    std::vector<std::string> feito;  // one line per step, for the operator
    std::string pastaInstalacao;     // ends with '/'
    std::string chaveAssinatura;     // path of the PEM private key
    std::string senhaTela;           // path of the remote display's password file
};

// `pastaDados` holds "Mensagens" and "Ajuda" (the repository's data folder).
// With `pastaProgramas`, the files the installed-files list names are copied
// from there into the installation folder (the list itself always is).
ResultadoInstalacao InstalaTovra(const std::string& pastaDados, const std::string& pastaProgramas = "");
// The folder of the running program.
std::string PastaProgramaAtual();

// A random password of 8 letters and digits in `caminho`, mode 0600, unless a
// file is already there.
bool CriaSenhaTela(const std::string& caminho, std::string* erro);

// The installation's clock (zt-instala --relogio-simulado): the system's dates
// end on 31/12/2026, so when `agora`, or the last due date a sale made now can
// reach (`diasAFrente` days later: the longest payment term), lies outside
// 1927-2026, the installation runs on a simulated clock from 1 June 2026 (a
// simulated clock already set is kept). `feito` gets the line that says so;
// false with `erro` when the clock could not be set.
bool AcertaRelogioSimulado(const SYSTEMTIME& agora, int diasAFrente, std::vector<std::string>& feito,
                           std::string* erro);
