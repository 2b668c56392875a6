#pragma once
// The suite's window classes for its main windows. No program of the system
// creates these windows; only their classes are registered at start-up, and
// the marked-up texts of the tip window can be read and drawn.
#include <cstdint>
#include <string>
#include <vector>

// Registers the class once per process; true when it is registered afterwards.
bool RegistraClasseTip();        // "ZT_TOOLTIP_WND"
bool RegistraClasseAnimacao();   // "WNDBMPANIMATE"
void RegistraClassesJanela();
// Registers a program's own window class by name; false when it was already
// registered (nothing is done then).
bool RegistraClasseJanela(const std::string& nome);
bool ClasseJanelaRegistrada(const std::string& nome);

// A piece of marked-up text with the style that the tags in front of it set.
// Tags: [B] [I] [U] and [Crrggbb] switch on, [/B] [/I] [/U] [/C] switch off
// (nesting); a bracket that starts no valid tag is text.
struct TrechoMarcado {
    std::string texto;   // CP1252
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool temCor = false;
    uint32_t cor = 0;    // 0xRRGGBB
};
std::vector<TrechoMarcado> AnalisaTextoMarcado(const std::string& texto);
std::string RemoveMarcacao(const std::string& texto);
// Drawing the pieces is a window's business: foundation/ui/qt/TextoMarcadoQt.h.
