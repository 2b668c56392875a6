#pragma once
// The activation service: the one door of this computer's servers to clients
// on other computers. It listens on TCP, speaks TLS 1.3 only and demands a
// client certificate of the installation's authority (not expired, not
// revoked); for each connection it reads one activation request, refuses a
// class that is not registered here or is registered for local activation
// only, starts the server as a local client would and hands the connection
// to it, which makes its own TLS session with the client. It keeps no server
// alive: each ends by its own idle rule.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/com/ComTls.h"
#include "platform/win/Descritor.h"

class CZtComServicoAtivacao {
public:
    explicit CZtComServicoAtivacao(ZtComConfiguracaoRemota cfg, uint32_t maxConexoes = 256);
    ~CZtComServicoAtivacao();
    CZtComServicoAtivacao(const CZtComServicoAtivacao&) = delete;
    CZtComServicoAtivacao& operator=(const CZtComServicoAtivacao&) = delete;

    // Checks the certificates and binds the address; false with the reason.
    bool Inicia(std::string* erro);
    uint16_t Porta() const { return m_porta; }
    // Accepts connections until Para.
    void Serve();
    void Para();

    // Where the log lines go (default: stderr).
    void DefineLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

private:
    using Relogio = std::chrono::steady_clock;
    // Refusals seen from one address for one reason within a minute.
    struct Recusas {
        Relogio::time_point inicio;
        uint64_t outras = 0;
        std::string linha;  // the reason with the address, for the minute's count
    };

    void Atende(int fd, const std::string& par);
    void Termina(const std::string& endereco);
    void Log(const std::string& linha);
    // A refusal's log line (antes + peer + depois), in bounded form: the
    // first of an address and reason in a minute is written whole, the
    // others of that minute are counted and written as one line when the
    // minute ends (ContaRecusas) or the service stops.
    void LogRecusa(const std::string& par, const std::string& antes, const std::string& depois);
    void ContaRecusas(bool todas);

    ZtComConfiguracaoRemota m_cfg;
    uint32_t m_maxConexoes;
    // Connections one peer address may have in activation at once: an
    // eighth of the whole, so one peer never takes the slots of the others.
    uint32_t m_maxPorEndereco;
    std::mutex m_mutexPares;
    std::map<std::string, uint32_t> m_porEndereco;  // connections in activation per address
    std::map<std::string, Recusas> m_recusas;       // by address and reason
    uint64_t m_recusasSemRegistro = 0;              // refusals past the table's size, counted only
    Relogio::time_point m_inicioSemRegistro{};      // since when they are counted
    CDescritor m_fdEscuta;
    CDescritor m_fdAcorda;
    uint16_t m_porta = 0;
    std::atomic<uint32_t> m_conexoes{0};
    std::function<void(const std::string&)> m_log;
};
