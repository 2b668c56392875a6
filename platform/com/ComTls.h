#pragma once
// TLS 1.3 for remote activation, through OpenSSL: the settings of HKLM
// SOFTWARE\ZT Rezoruvi\COM, the contexts of both ends (mutual certificates of
// the installation's own authority), and frames over a connection whose every
// wait has a deadline.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComSocket.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

inline constexpr const char* kZtComChaveRemota = "SOFTWARE\\ZT Rezoruvi\\COM";
inline constexpr uint16_t kZtComPortaPadrao = 4790;

struct ZtComConfiguracaoRemota {
    std::string endereco = "127.0.0.1";  // Endereco: where the service listens
    uint16_t porta = kZtComPortaPadrao;  // Porta: where it listens and where clients connect
    uint32_t esperaConexaoMs = 5000;     // EsperaConexao
    uint32_t esperaHandshakeMs = 5000;   // EsperaHandshake
    uint32_t esperaChamadaMs = 60000;    // EsperaChamada
    std::string certificado;             // Certificado: this client computer's bundle
    std::string certificadoServico;      // CertificadoServico: the service's bundle
    std::string revogados;               // Revogados: the authority's revocation list
};
// The values present in the registry over the defaults; missing file values
// name the usual places under $ZT_ROOT/pki/.
ZtComConfiguracaoRemota ZtComLeConfiguracaoRemota();

using ZtComPrazo = std::chrono::steady_clock::time_point;
inline ZtComPrazo ZtComPrazoEm(uint32_t ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

// A TLS context of one end. The bundle holds this end's certificate, its key
// and the authority's certificate, which is the only one trusted. The service
// demands a client certificate and checks it against the revocation list when
// one is given; both ends speak TLS 1.3 only and resume no session.
std::shared_ptr<SSL_CTX> ZtComContextoTls(bool servico, const std::string& pacote, const std::string& revogados,
                                          std::string* erro);

// How a wait on a TLS connection ended.
enum class ZtComTlsFalha { Nenhuma, Tempo, Fim, Protocolo, Sistema };

// A TLS connection over a non-blocking TCP socket; owns both.
class CZtComTls {
public:
    CZtComTls(std::shared_ptr<SSL_CTX> contexto, int fd);
    ~CZtComTls();
    CZtComTls(const CZtComTls&) = delete;
    CZtComTls& operator=(const CZtComTls&) = delete;

    bool Valida() const { return m_ssl != nullptr; }
    // The client checks that the service's certificate names this host.
    bool DefineHost(const std::string& host);
    bool Handshake(bool servico, ZtComPrazo prazo);
    bool Escreve(const void* dados, size_t n, ZtComPrazo prazo);
    // At least one byte, at most n: > 0 bytes read, 0 at the end or a failure.
    size_t LeAlgum(void* destino, size_t n, ZtComPrazo prazo);
    bool EnviaQuadro(const void* dados, size_t n, ZtComPrazo prazo);
    // A frame of at most `maximo` bytes; a larger one is an error.
    ZtComRecepcao RecebeQuadro(std::vector<uint8_t>& dados, ZtComPrazo prazo, uint32_t maximo = kZtComQuadroMax);
    // What is there now, without waiting: > 0 bytes, 0 when nothing is, -1 at
    // the end or on a failure.
    long LeSemEsperar(void* destino, size_t n);
    // Decrypted bytes wait to be read (poll would not see them).
    bool TemDecifrados() const;
    // Says goodbye (close_notify) without waiting for the answer.
    void Encerra();
    // Bytes already read from the connection and decrypted but not yet taken.
    size_t Pendentes() const;
    // Takes what Pendentes counts.
    std::vector<uint8_t> TiraPendentes();

    ZtComTlsFalha UltimaFalha() const { return m_falha; }
    // OpenSSL's words for the last failure (or the certificate check's).
    const std::string& Motivo() const { return m_motivo; }
    // The common name of the peer's certificate; empty without one.
    std::string NomePar() const;
    int Fd() const { return m_fd; }
    SSL* Ssl() const { return m_ssl; }

private:
    // After an OpenSSL call returned `r`: waits for what it needs, within the
    // deadline. False (with the failure noted) when the call cannot go on.
    bool Espera(int r, ZtComPrazo prazo);
    bool Enche(ZtComPrazo prazo);

    std::shared_ptr<SSL_CTX> m_contexto;
    SSL* m_ssl = nullptr;
    int m_fd = -1;
    std::vector<uint8_t> m_buf;
    size_t m_ini = 0, m_fim = 0;
    ZtComTlsFalha m_falha = ZtComTlsFalha::Nenhuma;
    std::string m_motivo;
};

// Waits for `eventos` on fd until the deadline; false on time out.
bool ZtComEsperaFd(int fd, short eventos, ZtComPrazo prazo);
// A TCP connection to host:port within the deadline, non-blocking, no delay,
// with keep-alive probes; -1 when none.
int ZtComConectaTcp(const std::string& host, uint16_t porta, ZtComPrazo prazo);
// Keep-alive probes and no Nagle delay on a TCP socket.
void ZtComAjustaTcp(int fd);
