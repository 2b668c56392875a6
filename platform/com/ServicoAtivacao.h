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

// The network a peer address belongs to, for the limits per network: an IPv4
// address's /24 ("192.168.0.0/24"), an IPv6 address's /64 ("[2001:db8:0:1::]/64";
// an IPv4 address written as IPv6 is taken as IPv4). The address itself when
// it is neither.
std::string ZtComRedeDe(const std::string& endereco);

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

    // A connection being activated. Until its handshake ends it is pending,
    // and counted against its address, its network and the pending slots.
    // Until it sends something it waits in the accepting thread's own poll
    // (no thread of its own); then a thread of its own serves it.
    struct Vaga {
        std::string par, endereco, rede;
        Relogio::time_point inicio;
        CDescritor espera;          // the socket while it waits for the peer's first bytes
        CDescritor copia;           // a copy, once it is served, to close a slow one from the accepting thread
        bool autenticada = false;   // the handshake ended: no longer pending
        std::string certificado;    // then the client certificate's serial, counted against it
        bool despejada = false;     // closed to make room: no longer counted
    };

    void Atende(int fd, uint64_t vaga, const std::string& par);
    // Admits a new pending connection, making room when a limit is reached
    // by closing an older pending one of the same address, network or
    // service that has sent nothing yet (or has not ended its handshake in
    // kIdadeDespejo), taken from the network and the address that hold the
    // most of them; the reason for refusing it otherwise.
    const char* Admite(uint64_t vaga, Vaga nova);
    // Hands a connection whose peer has spoken to a thread of its own.
    void Entrega(uint64_t vaga);
    void Desconta(Vaga& v);
    // Notes that the handshake ended with the client certificate of serial
    // `certificado`; false when the connection was closed to make room, or
    // (`demais`) when that certificate holds its share of connections already.
    bool Autenticada(uint64_t vaga, const std::string& certificado, bool* demais);
    bool Despejada(uint64_t vaga);
    void Termina(uint64_t vaga);
    void Log(const std::string& linha);
    // A refusal's or an activation's log line (antes + peer + depois), in
    // bounded form: the first of an address and text in a minute is written
    // whole, the others of that minute are counted and written as one line
    // when the minute ends (ContaRecusas) or the service stops; past
    // kMaxRegistrosRecusas texts in a minute, only counted.
    void LogRecusa(const std::string& par, const std::string& antes, const std::string& depois);
    void ContaRecusas(bool todas);

    ZtComConfiguracaoRemota m_cfg;
    uint32_t m_maxConexoes;
    // Connections that have not ended their handshake: at most three
    // quarters of the whole (the rest is kept for authenticated clients), an
    // eighth from one address and a quarter from one network (/24 or /64),
    // so that no peer, nor one with many addresses, takes the slots of the others.
    uint32_t m_maxPendentes;
    uint32_t m_maxPorEndereco;
    uint32_t m_maxPorRede;
    // Connections past their handshake, per client certificate: a sixteenth
    // of the whole, so that one till's bundle (stolen, or a till gone wrong)
    // never takes the slots of the others.
    uint32_t m_maxPorCertificado;
    std::map<std::string, uint32_t> m_porCertificado;
    std::mutex m_mutexPares;
    std::map<uint64_t, Vaga> m_vagas;               // by order of arrival
    uint64_t m_proximaVaga = 1;
    uint32_t m_pendentes = 0;
    std::map<std::string, uint32_t> m_porEndereco;  // pending connections per address
    std::map<std::string, uint32_t> m_porRede;      // pending connections per network
    std::map<std::string, Recusas> m_recusas;       // by address and reason
    uint64_t m_recusasSemRegistro = 0;              // refusals past the table's size, counted only
    Relogio::time_point m_inicioSemRegistro{};      // since when they are counted
    CDescritor m_fdEscuta;
    CDescritor m_fdAcorda;
    uint16_t m_porta = 0;
    uint32_t m_conexoes = 0;
    std::function<void(const std::string&)> m_log;
};
