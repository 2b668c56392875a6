// zt-instala: installs the till on this computer (ZT_ROOT). Usage:
//   zt-instala [pasta-de-dados] [--relogio-simulado] [--base-central CONEXAO] [--impressora MARCA]
// A back office that serves clients on other computers, one step at a time:
//   zt-instala --autoridade                            (server, once)
//   zt-instala --certificado-servico ENDERECO [NOME...] (server)
//   zt-instala --certificado-cliente COMPUTADOR [ARQUIVO] (server, per client)
//   zt-instala --revoga-cliente COMPUTADOR             (server)
//   zt-instala --revoga-serie SERIE | --revoga-certificado ARQUIVO (server)
//   zt-instala --refaz-revogados                       (server)
//   zt-instala --servidor-remoto HOST ARQUIVO          (client computer)
// Settings, on either computer:
//   zt-instala --porta PORTA                           (remote activation's TCP port)
//   zt-instala --pasta-relatorios PASTA                (the servers' reports folder)
//   zt-instala --base-central CONEXAO                  (the central database only)
// A copy of an installation made in another folder (or on another computer),
// run in the copy, with the original's till closed:
//   zt-instala --adota-copia
// The data folder defaults to the one of the build's sources. With
// --relogio-simulado, when this computer's date, or the last due date the
// demo's payment conditions reach from it, lies outside 1927-2026 (the
// system's dates end on 31/12/2026), the clock of the installation is set to
// run from a moment in 2026; on that simulated clock, a start after the day's
// Z moves it to the next working day. With --base-central, the tills of a shop share
// the PostgreSQL database of that connection text (password in ~/.pgpass);
// given alone, --base-central sets that and runs no installation.
// With --impressora, the simulated printer of that brand (Bematech, Daruma,
// Elgin, Epson or Sweda, each its own serial) is the till's: each till of a
// shop names its own. Every brand's simulated printer is programmed with the
// payment forms of the demo (demo/forma_pgto.txt of the data folder).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "platform/win/CodePage.h"
#include "pos/front/InstalaBaseCentral.h"
#include "pos/front/Instalador.h"
#include "pos/front/InstaladorCom.h"
#include "suite/centraldb/SementeDemo.h"

#ifndef ZT_DADOS_PADRAO
#define ZT_DADOS_PADRAO "data"
#endif

namespace {
void Escreve(const std::string& cp1252) { std::printf("%s\n", Cp1252ToUtf8(cp1252).c_str()); }

// One certificate step, when the command line names one: its exit code, or -1.
int PassoCertificados(int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string passo = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    ResultadoInstalacao r;
    if (passo == "--autoridade" && args.empty())
        r = InstalaAutoridadeCom();
    else if (passo == "--certificado-servico" && !args.empty())
        r = InstalaCertificadoServicoCom(args);
    else if (passo == "--certificado-cliente" && (args.size() == 1 || args.size() == 2))
        r = InstalaCertificadoClienteCom(args[0], args.size() == 2 ? args[1] : "");
    else if (passo == "--revoga-cliente" && args.size() == 1)
        r = RevogaCertificadoClienteCom(args[0]);
    else if (passo == "--revoga-serie" && args.size() == 1)
        r = RevogaSerieCom(args[0]);
    else if (passo == "--revoga-certificado" && args.size() == 1)
        r = RevogaArquivoCertificadoCom(args[0]);
    else if (passo == "--refaz-revogados" && args.empty())
        r = RefazRevogadosCom();
    else if (passo == "--servidor-remoto" && args.size() == 2)
        r = InstalaServidorRemotoCom(args[0], args[1]);
    else if (passo == "--porta" && args.size() == 1)
        r = InstalaPortaCom(args[0]);
    else if (passo == "--pasta-relatorios" && args.size() == 1)
        r = InstalaPastaRelatorios(args[0]);
    else if (passo == "--base-central" && args.size() == 1)
        r = InstalaConexaoBaseCentral(args[0]);
    else if (passo == kOpcaoAdotaCopia && args.empty())
        r = AdotaCopiaInstalacao();
    else if (passo.rfind("--", 0) == 0 && passo != "--relogio-simulado" && passo != "--base-central" &&
             passo != "--impressora")
        r.erro = "uso: zt-instala [--autoridade | --certificado-servico ENDERECO [NOME...] | --certificado-cliente "
                 "COMPUTADOR [ARQUIVO] | --revoga-cliente COMPUTADOR | --revoga-serie SERIE | --revoga-certificado ARQUIVO | "
                 "--refaz-revogados | --servidor-remoto HOST ARQUIVO | --porta PORTA | "
                 "--pasta-relatorios PASTA | --base-central CONEXAO | --adota-copia]";
    else
        return -1;
    for (const auto& linha : r.feito) Escreve(linha);
    if (!r.ok) Escreve("Instalação interrompida: " + r.erro);
    return r.ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    // Every step writes into the installation (its pki/, its registry): run
    // by another account (root, say), it would leave files the installation's
    // own account cannot read. Refused before anything is opened.
    if (const std::string outra = InstalacaoDeOutraConta(); !outra.empty()) {
        Escreve("Instalação interrompida: " + outra);
        return 1;
    }
    if (const int passo = PassoCertificados(argc, argv); passo >= 0) return passo;
    std::string dados = ZT_DADOS_PADRAO;
    bool relogio = false;
    const char* baseCentral = nullptr;
    std::string marca;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--relogio-simulado") == 0)
            relogio = true;
        else if (std::strcmp(argv[i], "--base-central") == 0 && i + 1 < argc)
            baseCentral = argv[++i];
        else if (std::strcmp(argv[i], "--impressora") == 0 && i + 1 < argc)
            marca = argv[++i];
        else
            dados = argv[i];
    }
    // The till and its libraries are built beside the installer.
    const ResultadoInstalacao r = InstalaTovra(dados, PastaProgramaAtual(), marca);
    for (const auto& linha : r.feito) Escreve(linha);
    if (!r.ok) {
        Escreve("Instalação interrompida: " + r.erro);
        return 1;
    }
    if (baseCentral) {
        const ResultadoInstalacao base = InstalaConexaoBaseCentral(baseCentral);
        for (const auto& linha : base.feito) Escreve(linha);
        if (!base.ok) {
            Escreve("Instalação interrompida: " + base.erro);
            return 1;
        }
    }
    if (relogio) {
        SYSTEMTIME real{};
        FileTimeParaSystemTime(HoraLocalDaMaquina(), real);
        std::vector<std::string> feito;
        std::string erro;
        const bool acertado = AcertaRelogioSimulado(real, kPrazoMaximoDemo, feito, &erro) &&
                              AvancaDiaDemoAposReducaoZ(feito, &erro);
        for (const auto& linha : feito) Escreve(linha);
        if (!acertado) {
            Escreve(erro);
            return 1;
        }
    }
    // The simulated printers hold the demo company's payment forms, as a
    // shop's printer is programmed for the forms its company uses (after the
    // clock: the day's last Z is read from their states as they were).
    {
        std::vector<FormaPagtoDemo> lidas;
        std::string erro;
        if (!LeFormasPagtoDemo((std::filesystem::path(dados) / "demo").string(), &lidas, &erro)) {
            Escreve("Instalação interrompida: " + erro);
            return 1;
        }
        std::vector<std::pair<std::string, bool>> formas;
        for (const FormaPagtoDemo& f : lidas) formas.emplace_back(f.nome, f.vinculada);
        const ResultadoInstalacao programadas = InstalaFormasPagamentoSimuladas(formas);
        for (const auto& linha : programadas.feito) Escreve(linha);
        if (!programadas.ok) {
            Escreve("Instalação interrompida: " + programadas.erro);
            return 1;
        }
    }
    return 0;
}
