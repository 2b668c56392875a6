#pragma once
// The till's sleep, and the named points where a crash test kills the till.
// Every sleep and poll of the TEF exchange goes through Aguarda, so tests
// install a wait of their own instead of sleeping.
#include <functional>

#include "foundation/errors/PontoMorte.h"
#include "platform/win/WinTypes.h"

using FuncaoAguarda = std::function<void(WORD milissegundos)>;

// Sleeps that long (taken as 16 bits) without processing window messages, or
// runs the installed wait.
void Aguarda(WORD milissegundos);
// Installs a wait for the whole process (empty: a real sleep); returns the one before.
FuncaoAguarda DefineAguarda(FuncaoAguarda espera);

class CAguardaSubstituta {
public:
    explicit CAguardaSubstituta(FuncaoAguarda espera) : m_anterior(DefineAguarda(std::move(espera))) {}
    ~CAguardaSubstituta() { DefineAguarda(std::move(m_anterior)); }
    CAguardaSubstituta(const CAguardaSubstituta&) = delete;
    CAguardaSubstituta& operator=(const CAguardaSubstituta&) = delete;

private:
    FuncaoAguarda m_anterior;
};

// Kills the process at once (SIGKILL) when the environment variable
// ZT_TEF_PONTO_MORTE names this point; otherwise does nothing (the observer of
// foundation/errors/PontoMorte.h sees it too).
inline void PontoMorteTEF(const char* nome) { PontoMorte(nome, "ZT_TEF_PONTO_MORTE"); }
