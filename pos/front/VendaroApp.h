#pragma once
// The till's application object: start-up (one copy per computer, the open
// company restored from the control file, the main window, the command line,
// the printer layer and its countdown, the master-data check of the open
// company) and shutdown. What it asks of the printer layer, of the process
// list and of its windows goes through CAmbienteVendaro, so the start-up is
// tested without a printer, a screen or other processes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"
#include "pos/store/Legendas.h"
#include "pos/store/ZTAppInfo.h"

inline constexpr const char* kTituloTovra = "Tovra ECF";
inline constexpr const char* kEdicaoDuplano = "Duplano";

class CAmbienteVendaro {
public:
    virtual ~CAmbienteVendaro() = default;

    // Printer layer (defaults: liblumeta.so).
    virtual bool InicializaImpressora();
    virtual bool FinalizaImpressora();
    virtual bool DataHoraImpressora(char* data, char* hora);
    virtual void ExibeMensagem(const std::string& texto, WORD milissegundos);
    virtual bool PegaModeloPorta(std::string* modelo, std::string* porta, std::string* cheque);
    virtual bool ConfiguraImpressora(bool tef);
    virtual bool GerenciadorTEFAtivo(char rede);

    // Windows (defaults: none, nothing to do).
    // Prepares the window libraries the windows draw with, once at the start.
    virtual void IniciaJanelas() {}
    // Creates the main frame and the sales screen; false when that fails.
    virtual bool CriaJanelaPrincipal() { return true; }
    virtual void MostraJanelaPrincipal() {}
    virtual void MaximizaJanelaPrincipal() {}
    virtual void AtualizaTitulo() {}
    virtual void HabilitaControles(bool) {}
    // True while the sales screen still holds a coupon (its cancellation at
    // the start of the screen failed).
    virtual bool CupomAberto() { return false; }
    virtual void CalculaTotalCupom() {}
    // Before the program ends: what the sales screen still owes the settings
    // store (the clearing of a closing it finished) is written.
    virtual void ConcluiVenda() {}
    // Runs again, once a company is open, the restart of a sale left open
    // that the sales screen could not run because the printer did not answer.
    virtual void RepeteReinicioCupom() {}
    // Checks the coupon files, against the printer's counters where the sales
    // screen reads them, and says in a box what is damaged or missing; false
    // when something is (default: the files alone).
    virtual bool ConfereArquivosCupons(const std::string& empresa);
    virtual void MostraSobre() {}
    // Opens the command line's company as the menu's opening does (the
    // document's); false when it stays closed.
    virtual bool AbreEmpresaLinhaComando() { return true; }
    // Ends the program at once with the code (default std::exit).
    virtual void Encerra(int codigo);
};

class CZTParametros;

class CVendaroApp {
public:
    explicit CVendaroApp(std::shared_ptr<CAmbienteVendaro> ambiente = nullptr);
    virtual ~CVendaroApp();
    CVendaroApp(const CVendaroApp&) = delete;
    CVendaroApp& operator=(const CVendaroApp&) = delete;

    // The start-up; false ends the program.
    virtual bool InitInstance(int argc, const char* const* argv);
    virtual int ExitInstance();
    void OnAppAbout();

    CZTAppInfo* GetAppInfo() { return &m_appInfo; }
    CAmbienteVendaro& Ambiente() { return *m_ambiente; }

    // The one application object of the program (null outside its life).
    static CVendaroApp* GetAtual();

private:
    void Encerra(int codigo);
    // Steps of InitInstance: the control file read at the start; with no
    // company open, the command line and the printer's settings applied
    // (false ends the program).
    void LeControleNaPartida();
    bool AplicaLinhaDeComando(const CZTParametros& parametros);
    void AguardaImpressora();
    // At the start: the box that says the computer's or the printer's date
    // lies outside the system's days, when one does.
    void AvisaDatasForaDaJanela(const char* dataImpressora);
    bool ConfereArquivosCadastro();
    // At the start of an open company: the box that names each damaged
    // coupon file and the COOs at stake (the sales screen then opens no
    // coupon until the files are restored).
    void AvisaArquivosCuponsDanificados();

    // Takes the installation folder's lock for the program's life; false,
    // after the box naming the folder, when another till of this
    // installation holds it (or it cannot be taken).
    bool TravaInstalacao();

    std::shared_ptr<CAmbienteVendaro> m_ambiente;
    CZTAppInfo m_appInfo;
    CVendaroApp* m_anterior = nullptr;
    // The installation folder, open and locked while this till runs (-1: not).
    int m_travaInstalacao = -1;
    // The installation folder the settings store names, the same way (-1: not).
    int m_travaPastaInstalacao = -1;
};

// The title of the main window and the text of its user/company pane, from
// the control record: "Tovra ECF - Duplano - <company name>" and
// "Usuário: <user> Empresa: <code>".
std::string MontaTituloJanela(const REG_DPL_CONTROLE& controle);
std::string MontaPainelUsuario(const REG_DPL_CONTROLE& controle);
// The text of a printer date and time ("141226", "102030") as the countdown
// shows it: "Data e Hora da Impressora Fiscal: 14/12/26 10:20:30".
std::string MontaTextoDataHora(const char* data, const char* hora);
// The company's logo file in the base folder; empty when the code could
// leave the folder or is empty.
std::string CaminhoLogotipo(const std::string& pastaBase, const std::string& empresa);
