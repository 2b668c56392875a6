#pragma once
// What the printer, TEF and scale configuration stores, without windows: each
// page's load and save, and the whole dialog's load and save in its order.
// The makers' settings files are read and written in the till's installation
// folder, where their libraries and the drivers read them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// kChaveAplicativo: installation settings that name the software house and
// the application in the makers' files.
#include "foundation/registry/Aplicativo.h"

inline constexpr const char* kChaveBalanca = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Balança\\";
inline constexpr const char* kChaveDaruma = "Software\\Daruma\\ECF\\";
inline constexpr int32_t kModuloFrenteCaixa = 12;
inline constexpr const char* kArquivoBematech = "BemaFI32.ini";
inline constexpr const char* kArquivoElgin = "Elgin.ini";
inline constexpr const char* kArquivoSweda = "SWC.ini";
// The folder, inside the installation folder, in which the Bematech, Elgin
// and Sweda libraries write their files when their settings name no other.
inline constexpr const char* kPastaArquivosFabricantes = "ArquivosECF";
inline constexpr const char* kNenhumaPorta = "<Nenhuma>";
inline constexpr const char* kDesligado = "Desligado";
inline constexpr const char* kLigado = "Ligado";

// "0" shows as "Desligado"; anything else, a missing value included, as "Ligado".
std::string TextoInterruptor(const std::string& gravado);
// "Ligado" (without regard to case) is stored as "1", anything else as "0".
std::string ValorInterruptor(const std::string& texto);

// The makers' settings file in the installation folder; empty when the
// installation folder is not set.
std::string CaminhoArquivoFornecedor(const char* nome);

struct DadosAplicativo {
    std::string numeroAplicativo;
    std::string cnpj;
    std::string im;
    std::string razaoSocial;
    std::string nomeAplicativo;
    std::string versao;          // "major.minor"
    std::string linha1;
    std::string mensagemDaruma;  // the banner line naming the application and its versions
};
DadosAplicativo LeDadosAplicativo();

// The machine's serial ports as the port lists show them.
std::vector<std::string> PortasSeriais();
std::vector<std::string> PortasBalanca();    // the ports and "<Nenhuma>"
std::vector<std::string> ModelosBalanca();   // "Filizola BP", "Filizola MF"
std::vector<std::string> OpcoesInterruptor();

using PastasTEF = std::array<std::string, 8>;

// Combo texts as shown; an empty text is a list left without selection.
struct CamposBematech {
    std::string porta, modoGaveta, log, logDiario;
};
struct CamposDaruma {
    std::string porta, modoGaveta, log;
};
struct CamposElgin {
    std::string porta, modoGaveta;
};

std::string CarregaModelo();
// Nothing is written without a model. False when a write failed.
bool SalvaImpressora(const std::string& modelo);
// When the eight folders are not all there, writes the default of each one
// that cannot be read (the others stay as stored) and reads again once.
bool CarregaTEF(PastasTEF& pastas);
void SalvaTEF(const PastasTEF& pastas);
// The fields of the TEF tab as the operator knows them, in the order of PastasTEF.
extern const std::array<const char*, 8> kCamposTEF;
// Whether the TEF tab's fields can be stored and read back: all empty (the
// defaults are stored), or every one a folder of at most 259 characters that
// exists or can be created. Otherwise the index of the first field that
// cannot, with the reason in `motivo`.
int VerificaPastasTEF(const PastasTEF& pastas, std::string* motivo);
// The scale: "Porta", "Modelo" and "Capacidade" (kg; empty when not set).
void CarregaBalanca(std::string& porta, std::string& modelo, std::string& capacidade);
// False (the reason shown) when a value cannot be stored or the capacity is
// no weight above zero (that one is then not stored); an empty capacity
// removes the setting (the model's default applies).
bool SalvaBalanca(const std::string& porta, const std::string& modelo, const std::string& capacidade);
// The scale model's default capacity: CapacidadePadraoBalanca (Lumeta.h).
CamposBematech CarregaBematech();
bool SalvaBematech(const CamposBematech& campos);
CamposDaruma CarregaDaruma();
bool SalvaDaruma(const CamposDaruma& campos);
CamposElgin CarregaElgin();
bool SalvaElgin(const CamposElgin& campos);
// Nothing of the page is stored (the maker's library configures itself);
// only the folder of its files is written when its settings file names none.
bool SalvaSweda();

struct ConfiguracaoImpTEF {
    std::string modelo;
    PastasTEF tef;
    std::string portaBalanca, modeloBalanca, capacidadeBalanca;
    CamposBematech bematech;
    CamposDaruma daruma;
    CamposElgin elgin;
};
// Load order: printer, TEF, scale, Daruma, Bematech, Elgin.
ConfiguracaoImpTEF CarregaConfiguracao();
// Save order: scale, TEF, printer, Bematech, Daruma, Sweda, Elgin; a page's
// failure stops neither the others nor the closing.
void SalvaConfiguracao(const ConfiguracaoImpTEF& configuracao);
