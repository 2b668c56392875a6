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
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/ComTls.h"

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
    void Atende(int fd, const std::string& par);
    void Log(const std::string& linha);

    ZtComConfiguracaoRemota m_cfg;
    uint32_t m_maxConexoes;
    int m_fdEscuta = -1;
    int m_fdAcorda = -1;
    uint16_t m_porta = 0;
    std::atomic<uint32_t> m_conexoes{0};
    std::function<void(const std::string&)> m_log;
};
