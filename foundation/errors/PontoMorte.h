#pragma once
// Named points where a crash test kills the process. A point does nothing
// unless the environment variable names it; a test may also observe every
// point passed (e.g. to arm a simulated device just before the next command).
#include <functional>

// Kills the process at once (SIGKILL) when the environment variable
// `variavel` (ZT_PONTO_MORTE unless given) holds this point's name.
void PontoMorte(const char* nome, const char* variavel = "ZT_PONTO_MORTE");

// Installs the process's observer of every point passed (empty: none);
// returns the one before.
using FuncaoPontoMorte = std::function<void(const char* nome)>;
FuncaoPontoMorte DefineObservadorPontoMorte(FuncaoPontoMorte observador);
