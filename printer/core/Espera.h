#pragma once
// Every timed wait of the printer layer (a status window left up, the pause
// between retries, the TEF manager's answer) goes through EsperaLumeta, so
// tests replace the clock's passing instead of sleeping.
#include <functional>

#include "platform/win/WinTypes.h"
#include "printer/core/LumetaApi.h"

using FuncaoEspera = std::function<void(DWORD milissegundos)>;

// Blocks the calling thread for that long (Sleep), or runs the installed wait.
LUMETA_API void EsperaLumeta(DWORD milissegundos);
// Installs a wait for the whole process; an empty function restores Sleep.
// Returns the wait installed before.
LUMETA_API FuncaoEspera DefineEsperaLumeta(FuncaoEspera espera);

// Replaces the wait for its lifetime.
class LUMETA_API CEsperaSubstituta {
public:
    explicit CEsperaSubstituta(FuncaoEspera espera) : m_anterior(DefineEsperaLumeta(std::move(espera))) {}
    ~CEsperaSubstituta() { DefineEsperaLumeta(std::move(m_anterior)); }
    CEsperaSubstituta(const CEsperaSubstituta&) = delete;
    CEsperaSubstituta& operator=(const CEsperaSubstituta&) = delete;

private:
    FuncaoEspera m_anterior;
};
