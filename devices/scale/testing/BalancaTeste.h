#pragma once
// The simulated scale as the till's tests drive it: started in the test's own
// process on the test's ZT_ROOT, scripted through its control file.
#include <string>

#include "devices/scale/BalancaSimulada.h"

class CBalancaTeste : public CBalancaSimulada {
public:
    // Starts the scale; empty on success, else the reason.
    std::string IniciaTeste() {
        std::string erro;
        return Inicia(&erro) ? std::string() : (erro.empty() ? std::string("falhou") : erro);
    }
    // The port number of the COM name the map gave it (COM3 -> 3).
    int NumeroPorta() const { return Porta().size() > 3 ? std::stoi(Porta().substr(3)) : 0; }
};
