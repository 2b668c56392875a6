#pragma once
// Context help: one XML index per suite module ("JQ.ContextHelp" in the help
// folder) maps a program file to its help and, within it, to the topics of the
// contents page, the main page and each dialog control's F1 help.
//
// In this port a program's "helpFile" names a folder of HTML topics inside the
// help folder, and a topic is shown in a help browser window.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTextBrowser;
class QWidget;

// A node of a loaded XML document: an element with its attributes and
// children, or another kind of child (text, comment) that only holds a place.
struct CNoXML {
    bool elemento = false;
    std::string nome;                                          // CP1252
    std::vector<std::pair<std::string, std::string>> atributos;
    std::vector<CNoXML> filhos;
};

// The document's root element, or the failure: 2 the file cannot be opened,
// 13 (ERROR_INVALID_DATA) the text is not well-formed XML.
struct CDocumentoXML {
    int32_t erro = 0;
    CNoXML raiz;
};
CDocumentoXML CarregaXML(const std::string& caminho);
std::string PegaAtributoTexto(const CNoXML& elemento, const std::string& nome);
uint32_t PegaAtributoNumero(const CNoXML& elemento, const std::string& nome);

// Help file path and topic; both empty when nothing was found.
using ParAjuda = std::pair<std::string, std::string>;
ParAjuda BuscaAjudaPrograma(const char* modulo, const char* programa, const char* atributo);
ParAjuda BuscaAjudaControle(const char* programa, int32_t controle, const char* modulo);

// 0 when nothing is shown, else 1 (the help window is up).
int MostraAjudaConteudo(const char* modulo);
int MostraAjudaPrincipal(const char* modulo);
// F1 on a control: the program is the one that owns the control's window (the
// property below on the control or an ancestor; the running program otherwise).
int MostraAjudaContexto(QWidget* item, const char* modulo);

// Name of the dynamic property through which a window tells which program file
// holds it ("liblumeta.so" for the printer layer's dialogs).
inline constexpr const char* kPropriedadeProgramaAjuda = "ztProgramaAjuda";
// The file name (without folder) of the running program, or of the shared
// library that holds the address.
std::string NomeProgramaAtual();
std::string NomeModuloDoEndereco(const void* endereco);

// The help window shown last (null when none is up); kept for tests.
QTextBrowser* JanelaAjuda();
