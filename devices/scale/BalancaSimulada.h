#pragma once
// A simulated scale on a pseudo-terminal. It links the terminal's slave at
// $ZT_ROOT/dev/balanca, adds that path to the serial map's extra devices
// (HKLM "SOFTWARE\ZT Rezoruvi\Serial", value "Extra") so the map gives it a
// COM name, and answers every ENQ it receives from the control file
// $ZT_ROOT/balanca/control, read again at every request:
//   weight <text>   answers STX <text> ETX
//   silent          answers nothing
//   unstable        answers NAK "PESO INSTAVEL" ETX
// No control file answers a zero weight ("00000").
#include <atomic>
#include <string>
#include <thread>

#include "platform/win/Descritor.h"

class CBalancaSimulada {
public:
    CBalancaSimulada() = default;
    ~CBalancaSimulada();
    CBalancaSimulada(const CBalancaSimulada&) = delete;
    CBalancaSimulada& operator=(const CBalancaSimulada&) = delete;

    // Opens the terminal, links and registers it and starts answering on a
    // thread of its own. False (with the reason) when any step fails.
    bool Inicia(std::string* erro = nullptr);
    // Stops answering, closes the terminal and removes the link.
    void Para();

    // The COM name the serial map gave the scale ("COM1"); empty before Inicia.
    const std::string& Porta() const { return m_porta; }
    // The link the map names: $ZT_ROOT/dev/balanca.
    static std::string CaminhoDispositivo();
    static std::string CaminhoControle();
    // Replaces the control file with one line.
    static void Controle(const std::string& linha);
    // Requests (ENQ bytes) received so far.
    int Pedidos() const { return m_pedidos.load(); }

    // The answer to one request for a control line, as bytes on the wire.
    static std::string Resposta(const std::string& controle);

private:
    void Executa();

    CDescritor m_mestre;
    CDescritor m_escravo;   // kept open so the master never sees a hang-up
    CDescritor m_acorda[2];
    std::string m_porta;
    std::thread m_thread;
    std::atomic<int> m_pedidos{0};
};
