#pragma once
// The installation of the till on this computer (zt-instala): message texts
// and help files into the folders the registry names, the till's installation
// folder (module 12's "Path"), the program's identification under the fiscal
// rules (neutral defaults, foundation/registry/Aplicativo.h), the simulated
// printer on COM1 (the Bematech, or the brand asked for), the signing key of
// the utility library and the password of the remote display.
// Running it again changes nothing: values are written with the same texts,
// files copied with the same content, a key or password kept once made.
#include <string>
#include <utility>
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

// The simulated printers an installation may take, one per brand, each on
// COM1 with its brand's serial (the demo company holds an ECF of each).
struct SImpressoraSimulada {
    const char* marca;    // as zt-instala --impressora takes it
    const char* modelo;   // the configuration's "Modelo"
    const char* serie;    // the serial the simulated printer of that brand reports
};
const std::vector<SImpressoraSimulada>& ImpressorasSimuladas();
// The printer of `marca` (without regard to case), or null.
const SImpressoraSimulada* ImpressoraSimulada(const std::string& marca);

// The installation's identity (drawn once by the installation): kept in this
// file of its folder and in the settings store under kChaveTovra.
inline constexpr const char* kArquivoIdentidadeInstalacao = "instalacao.id";
inline constexpr const char* kValorIdentidadeInstalacao = "Identidade da Instalação";

// The till's installation folder as the installation makes it
// ($ZT_ROOT/c/ZT Rezoruvi/Tovra ECF/, ending with '/').
std::string PastaInstalacaoTovra();

// What the till says at its start, before anything opens the registry store
// (which would make an empty one): empty when the store is whole and holds
// this till's installation, or when no installation was ever made here (a new
// computer: the start goes on as before). Otherwise the operator's text: the
// store unreadable (zero-filled, cut, another file), absent or without the
// till's installation while the installation folder exists, or another
// installation's (its identity is not the one this installation's folder
// keeps: both named, with the folders), with what that
// means (the printer, the central database's connection and the installation
// are written there) and what to do: restore the store from the last backup
// with the till closed, or run the installation again with the options of the
// first time. The till then ends and sells nothing.
std::string TextoConfiguracoesPerdidas();

// A copy of the installation (its folder copied whole to another path, or
// to another computer) keeps a store that names the original's folder; the
// till refuses it at its start. `zt-instala --adota-copia`, run on the copy,
// makes the store the copy's: every path of the store under the original's
// folder (ZT_ROOT) is moved to the same path under this one. Refused, with
// nothing written, when the store is not this installation's (another
// identity), already names this folder, names a folder that is no
// installation's, or when the original's till is running (its folder lock
// held).
inline constexpr const char* kOpcaoAdotaCopia = "--adota-copia";
ResultadoInstalacao AdotaCopiaInstalacao();

// `pastaDados` holds "Mensagens" and "Ajuda" (the repository's data folder).
// With `pastaProgramas`, the files the installed-files list names are copied
// from there into the installation folder (the list itself always is). With
// `marca`, the simulated printer of that brand becomes the configured one (as
// its model chosen in "Modelo" with its port on COM1); without it a model
// chosen before is kept, and a new installation takes the Bematech. A brand
// the list does not hold fails the installation before anything is written.
ResultadoInstalacao InstalaTovra(const std::string& pastaDados, const std::string& pastaProgramas = "",
                                 const std::string& marca = "");
// Every simulated printer (each brand's, on COM1) programmed with the
// payment forms a company uses (name, and whether it is paid with a linked
// receipt), as a shop's printer is programmed for its forms: a form a
// printer holds already is left as it is. Its line for the operator, or the
// printer and the reason it failed.
ResultadoInstalacao InstalaFormasPagamentoSimuladas(const std::vector<std::pair<std::string, bool>>& formas);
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
// The demo's next day (zt-instala --relogio-simulado, which every start of
// ./run.sh runs): on a simulated clock, once a simulated printer of the
// installation has made its Z on the clock's day, the clock moves to 08:00 of
// the next working day (Monday to Saturday), printer and computer alike, so
// the next start sells on a new fiscal day. Nothing moves on the machine's own
// clock, before any Z of the day, or past 31/12/2026. `feito` gets the line
// that says so; false with `erro` when the clock could not be set.
bool AvancaDiaDemoAposReducaoZ(std::vector<std::string>& feito, std::string* erro);
