#pragma once
// TLS 1.3 for remote activation, through OpenSSL: the settings of HKLM
// SOFTWARE\ZT Rezoruvi\COM, the contexts of both ends (mutual certificates of
// the installation's own authority), and frames over a connection whose every
// wait has a deadline.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComSocket.h"
#include "platform/win/Descritor.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

inline constexpr const char* kZtComChaveRemota = "SOFTWARE\\ZT Rezoruvi\\COM";
inline constexpr uint16_t kZtComPortaPadrao = 4790;
// On a client computer: the service's certificate seen most recently.
inline constexpr const char* kZtComCertificadoDoServico = "CertificadoDoServico";

struct ZtComConfiguracaoRemota {
    std::string endereco = "127.0.0.1";  // Endereco: where the service listens
    uint16_t porta = kZtComPortaPadrao;  // Porta: where it listens and where clients connect
    uint32_t esperaConexaoMs = 5000;     // EsperaConexao
    uint32_t esperaHandshakeMs = 5000;   // EsperaHandshake
    uint32_t esperaSaudacaoMs = 1000;    // EsperaSaudacao: the service's wait for a new connection's first bytes
    uint32_t esperaPedidoMs = 1000;      // EsperaPedido: the service's wait for the request after the handshake
    uint32_t esperaChamadaMs = 60000;    // EsperaChamada
    uint32_t logMaximoKb = 16384;        // LogMaximoKB: the service's log file, then it is rotated
    std::string certificado;             // Certificado: this client computer's bundle
    std::string certificadoServico;      // CertificadoServico: the service's bundle
    std::string revogados;               // Revogados: the authority's revocation list
};
// The values present in the registry over the defaults; missing file values
// name the usual places under $ZT_ROOT/pki/.
ZtComConfiguracaoRemota ZtComLeConfiguracaoRemota();
// "EsperaChamada" alone: the limit of a call and of an activation's answer,
// local or remote.
uint32_t ZtComEsperaChamada();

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
    // A frame of at most `maximo` bytes; a larger one is an error, found at
    // its length. The frame's memory grows as its bytes arrive; when given,
    // `reserva` is asked before each growth (the bytes it adds) and a refusal
    // ends the frame as an error.
    ZtComRecepcao RecebeQuadro(std::vector<uint8_t>& dados, ZtComPrazo prazo, uint32_t maximo = kZtComQuadroMax,
                               const std::function<bool(size_t)>& reserva = {});
    // Decrypted bytes wait to be read (poll would not see them).
    bool TemDecifrados() const;
    // Says goodbye (close_notify) without waiting for the answer.
    void Encerra();
    // Ends the TLS session cleanly on a connection that goes on: sends
    // close_notify and reads the peer's, within the deadline. False when the
    // peer sent anything else first or did not answer in time. No byte after
    // the peer's close_notify is read, so the connection can carry a new
    // session.
    bool TerminaSessao(ZtComPrazo prazo);
    // Gives the socket up: it stays open when this object goes. The session
    // must be over (TerminaSessao).
    int SoltaFd();

    ZtComTlsFalha UltimaFalha() const { return m_falha; }
    // OpenSSL's words for the last failure (or the certificate check's).
    const std::string& Motivo() const { return m_motivo; }
    // The common name of the peer's certificate; empty without one.
    std::string NomePar() const;
    // When the peer's certificate was issued (its start of validity, in
    // seconds since 1970) and its serial number in hexadecimal; false
    // without a certificate.
    bool EmissaoPar(int64_t* segundos, std::string* serie) const;
    // The peer's certificate checked again against `contexto`'s authority
    // and revocation list (a client's); the reason when it no longer passes.
    bool ParAindaValido(SSL_CTX* contexto, std::string* motivo) const;
    int Fd() const { return m_fd.Fd(); }

private:
    // After an OpenSSL call returned `r`: waits for what it needs, within the
    // deadline. False (with the failure noted) when the call cannot go on.
    bool Espera(int r, ZtComPrazo prazo);
    bool Enche(ZtComPrazo prazo);

    std::shared_ptr<SSL_CTX> m_contexto;
    SSL* m_ssl = nullptr;
    CDescritor m_fd;
    std::vector<uint8_t> m_buf;
    size_t m_ini = 0, m_fim = 0;
    ZtComTlsFalha m_falha = ZtComTlsFalha::Nenhuma;
    std::string m_motivo;
};

// The service end's TLS context of this installation (CertificadoServico,
// Revogados), made again when either file changed on disk; null (with the
// reason) when they do not load, so that a broken revocation list refuses
// everyone until it is mended.
std::shared_ptr<SSL_CTX> ZtComContextoServico(const ZtComConfiguracaoRemota& cfg, std::string* erro);

// A service end's context that ends every handshake by refusing the
// client's certificate (the client gets a TLS alert, not a silent close):
// for when the service cannot check clients, e.g. its revocation list is
// missing. Null when even the service's bundle does not load.
std::shared_ptr<SSL_CTX> ZtComContextoRecusaTodos(const std::string& pacoteServico);

// The peer's address and port of a TCP socket, for logs ("?" when unknown).
std::string ZtComEnderecoPar(int fd);

// Hands a socket to the process at the other end of a local socket (one byte
// carrying it); the sender's copy stays open.
bool ZtComEnviaFd(int canal, int fd);
// The socket handed over `canal` within the deadline (close-on-exec); -1 when
// none came, the channel ended or the message carried anything else.
int ZtComRecebeFd(int canal, ZtComPrazo prazo);

// Waits for `eventos` on fd until the deadline; false on time out.
bool ZtComEsperaFd(int fd, short eventos, ZtComPrazo prazo);
// A TCP connection to host:port within the deadline, non-blocking, no delay,
// with keep-alive probes; -1 when none.
int ZtComConectaTcp(const std::string& host, uint16_t porta, ZtComPrazo prazo);
// Keep-alive probes and no Nagle delay on a TCP socket.
void ZtComAjustaTcp(int fd);
