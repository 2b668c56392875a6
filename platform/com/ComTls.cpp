/*
 * Sets up mutually authenticated TLS 1.3 over TCP and carries the same length-prefixed frames
 * through it. The settings come from the registry and lead to an SSL_CTX built from a PEM bundle,
 * which a CZtComTls joins to a connected socket. The order is DefineHost at the connecting end,
 * then Handshake, then frames, then Encerra, or TerminaSessao and SoltaFd when the socket is to
 * outlive the session. Sockets are non-blocking: an OpenSSL call that can't go on returns to
 * Espera, which waits up to an absolute deadline or records the failure in m_falha and m_motivo.
 * Contexts are shared, so one replaced in the cache lives on while connections use it.
 */
#include "platform/com/ComTls.h"

#include "platform/com/ComCertificados.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/com/ComCertificados.h"
#include "platform/win/Registry.h"
#include "platform/win/ZtRoot.h"

namespace {

// What the operator fixes for the refusals a certificate causes, after
// OpenSSL's own words (an alert names what the other end found).
std::string OQueFazer(const std::string& motivo) {
    // The first match wins, so the order of the tests counts: the narrower text for a revoked
    // certificate found by this end must come before the general one, which it also contains. Text
    // that matches nothing gets no advice.
    auto tem = [&](const char* parte) { return motivo.find(parte) != std::string::npos; };
    if (tem("certificate is not yet valid"))
        return " - o certificado do outro lado só vale a partir de uma data futura: foi emitido com o relógio da "
               "retaguarda adiantado, ou o relógio deste computador está atrasado. Acerte os relógios; se o "
               "certificado foi emitido com o relógio adiantado, emita outro com o relógio certo (na retaguarda, "
               "zt-instala --certificado-servico ENDERECO para o serviço, --certificado-cliente NOME para um caixa)";
    if (tem("alert unknown ca"))
        return " - o outro lado não confia nesta autoridade: o pacote do caixa é de outra instalação";
    if (tem("alert bad certificate") || tem("alert certificate unknown"))
        return " - o outro lado recusou o certificado: o nome ou endereço do certificado do serviço não confere com o "
               "usado pelo caixa (se o certificado do serviço foi emitido para outro endereço, reinicie o serviço de "
               "ativação, que passa a ouvir no novo, e aponte cada caixa para ele com zt-instala --servidor-remoto "
               "ENDERECO ARQUIVO; se o caixa usa um nome que o certificado não tem, emita-o com esse nome por "
               "zt-instala --certificado-servico), ou o pacote do caixa não é desta autoridade";
    // This end found the other's certificate on the list: at a till, the
    // service's, retired by a renewal.
    if (tem("certificate revoked (") && tem("certificate verify failed"))
        return " - o certificado do outro lado está na lista de revogados da autoridade: num caixa, é um certificado "
               "do serviço substituído na retaguarda, e quem o mostra não é o serviço";
    // An alert means the other end refused ours. The plain words also catch other texts about
    // revocation that the test above let through.
    if (tem("alert certificate revoked") || tem("certificate revoked"))
        return " - certificado revogado: o computador precisa de um novo pacote (zt-instala --certificado-cliente)";
    if (tem("alert certificate expired") || tem("certificate has expired"))
        return " - certificado vencido: emita outro (zt-instala --certificado-cliente ou --certificado-servico)";
    if (tem("mismatch"))
        return " - o nome ou endereço do certificado do serviço não confere com o usado para chegar a ele: se o "
               "certificado do serviço foi emitido para outro endereço, reinicie o serviço de ativação (ele passa a "
               "ouvir no novo) e aponte cada caixa para ele (zt-instala --servidor-remoto ENDERECO ARQUIVO); se o "
               "caixa usa um nome que o certificado não tem, emita-o com esse nome (zt-instala --certificado-servico)";
    if (tem("alert handshake failure"))
        return " - o serviço não pôde conferir este computador: veja o log do serviço de ativação (a lista de "
               "revogados ausente ou ilegível recusa todos os clientes)";
    if (tem("unable to get local issuer certificate") || tem("self-signed certificate in certificate chain"))
        return " - certificado de outra autoridade: os dois lados não são da mesma instalação";
    return {};
}


// Reads one value under kZtComChaveRemota as text, number or both, whichever pointer is not null.
// Numbers may be stored as REG_DWORD or as decimal text, so 8443 and "8443" read alike. False
// leaves *numero untouched, which lets callers keep their defaults.
bool LeValor(const char* nome, std::string* texto, uint32_t* numero) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kZtComChaveRemota, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    char buf[4096];
    // One byte is held back because a registry string may be stored without its closing NUL, which
    // is added below.
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS) return false;
    if (tipo == REG_DWORD && n == sizeof(uint32_t)) {
        uint32_t v = 0;
        std::memcpy(&v, buf, sizeof v);
        if (numero) *numero = v;
        if (texto) *texto = std::to_string(v);
        return true;
    }
    if (tipo != REG_SZ && tipo != REG_EXPAND_SZ) return false;
    buf[n < sizeof buf ? n : sizeof buf - 1] = 0;
    std::string s(buf);
    if (texto) *texto = s;
    if (numero) {
        char* fim = nullptr;
        unsigned long v = std::strtoul(s.c_str(), &fim, 10);
        // The whole text must be a number that fits 32 bits: "30s" and an empty text are refused.
        if (s.empty() || *fim || v > 0xFFFFFFFFul) return false;
        *numero = static_cast<uint32_t>(v);
    }
    return true;
}

// Identity, size and time of a file: its version for the caches of contexts.
std::string VersaoArquivo(const std::string& caminho) {
    // A file replaced by renaming another over it gets a new inode, so the version changes even
    // when size and time happen to agree. A file that can't be examined has the version "-", so
    // its later appearance is a change too.
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string ErroOpenSsl() {
    std::string texto;
    // Taking the errors empties this thread's queue, so a second call in a row returns an empty
    // text.
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!texto.empty()) texto += "; ";
        texto += buf;
    }
    return texto;
}

// Owns the OpenSSL objects read from one bundle and frees them however the reading ends. The
// SSL_CTX and its store take references of their own, so this can go once the context is built. It
// is passed by reference because a copy would free the same objects again.
struct Pacote {
    X509* certificado = nullptr;
    EVP_PKEY* chave = nullptr;
    std::vector<X509*> autoridades;
    ~Pacote() {
        X509_free(certificado);
        EVP_PKEY_free(chave);
        for (X509* a : autoridades) X509_free(a);
    }
};

// The bundle: this end's certificate first, its key, then the authority's certificate.
bool LePacote(bool servico, const std::string& caminho, Pacote& p, std::string* erro) {
    BIO* bio = BIO_new_file(caminho.c_str(), "r");
    if (!bio) {
        *erro = "sem o arquivo de certificado " + caminho;
        ERR_clear_error();
        return false;
    }
    p.certificado = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // The file is opened anew for the key and again for the authorities, because each PEM read
    // moves forward past blocks of other kinds. The key is thus found wherever it stands in the
    // file.
    bio = BIO_new_file(caminho.c_str(), "r");
    p.chave = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    bio = BIO_new_file(caminho.c_str(), "r");
    if (bio) {
        bool primeiro = true;
        while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            // The first certificate is this end's own, already kept above; those after it are the
            // authorities.
            if (primeiro)
                X509_free(x);
            else
                p.autoridades.push_back(x);
            primeiro = false;
        }
        BIO_free(bio);
    }
    // The loop ends by failing to find another certificate, and that leaves an error in the queue
    // that must not be blamed on a later call.
    ERR_clear_error();
    if (!p.certificado || !p.chave || p.autoridades.empty()) {
        // What belongs in that file, and the step that makes it.
        *erro = "arquivo de certificado incompleto: " + caminho +
                (servico ? " (deve ser o pacote do serviço de ativação: o certificado do serviço, a sua chave e o "
                           "certificado da autoridade, feito nesta retaguarda por zt-instala --certificado-servico "
                           "ENDERECO)"
                         : " (deve ser o pacote deste computador: o seu certificado, a sua chave e o certificado da "
                           "autoridade, feito na retaguarda por zt-instala --certificado-cliente COMPUTADOR e posto "
                           "aqui por zt-instala --servidor-remoto HOST ARQUIVO)");
        return false;
    }
    return true;
}

// The socket under OpenSSL: send() with MSG_NOSIGNAL, so that a peer that is
// gone gives an error instead of ending the whole process with SIGPIPE
// (OpenSSL's own socket BIO writes with write()).
struct SocketBio {
    int fd;
    bool fim = false;
};

int EscreveBio(BIO* b, const char* dados, size_t n, size_t* feitos) {
    auto* s = static_cast<SocketBio*>(BIO_get_data(b));
    BIO_clear_retry_flags(b);
    for (;;) {
        ssize_t k = send(s->fd, dados, n, MSG_NOSIGNAL);
        if (k >= 0) {
            *feitos = static_cast<size_t>(k);
            return 1;
        }
        if (errno == EINTR) continue;
        // The retry flag is what turns this failure into SSL_ERROR_WANT_WRITE, so that Espera
        // waits for room; without it a full socket buffer would count as a broken connection.
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(b);
        return 0;
    }
}

int LeBio(BIO* b, char* destino, size_t n, size_t* lidos) {
    auto* s = static_cast<SocketBio*>(BIO_get_data(b));
    BIO_clear_retry_flags(b);
    for (;;) {
        ssize_t k = recv(s->fd, destino, n, 0);
        if (k > 0) {
            *lidos = static_cast<size_t>(k);
            return 1;
        }
        if (k == 0) {
            // OpenSSL asks for this through BIO_CTRL_EOF to tell the peer's close from an error.
            // With SSL_OP_IGNORE_UNEXPECTED_EOF set on the context, such a close then ends the
            // session as a close_notify would.
            s->fim = true;
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(b);
        return 0;
    }
}

long ControleBio(BIO* b, int comando, long, void*) {
    switch (comando) {
        // Nothing is buffered here, so there is nothing to flush, but OpenSSL flushes during the
        // handshake and takes any other answer as a failure.
        case BIO_CTRL_FLUSH: return 1;
        case BIO_CTRL_EOF: return static_cast<SocketBio*>(BIO_get_data(b))->fim ? 1 : 0;
        default: return 0;
    }
}

int DestroiBio(BIO* b) {
    // SSL_free reaches this through the BIO. The socket stays open, since CZtComTls holds it in
    // m_fd and may have handed it on.
    delete static_cast<SocketBio*>(BIO_get_data(b));
    BIO_set_data(b, nullptr);
    return 1;
}

BIO_METHOD* MetodoSocket() {
    // Built once, at the first connection; the initialisation of a local static is safe between
    // threads. The method serves every later BIO and is not freed.
    static BIO_METHOD* metodo = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zt-com socket");
        BIO_meth_set_write_ex(m, EscreveBio);
        BIO_meth_set_read_ex(m, LeBio);
        BIO_meth_set_ctrl(m, ControleBio);
        BIO_meth_set_destroy(m, DestroiBio);
        return m;
    }();
    return metodo;
}

// The authority's revocation list into the store, checked at every
// certificate. False, with the reason and what to do, when the file is not
// there, holds no list of the store's authority, or holds one older than the
// newest the authority issued (a copy restored from before a revocation).
bool CarregaRevogados(X509_STORE* loja, const std::vector<X509*>& autoridades, const std::string& revogados,
                      std::string* erro) {
    const std::string comoRefazer =
        "; todo cliente é recusado até que ela seja restaurada de uma cópia atual ou refeita a partir do registro de "
        "revogações (zt-instala --refaz-revogados)";
    FILE* f = std::fopen(revogados.c_str(), "r");
    if (!f) {
        *erro = (errno == ENOENT ? "lista de revogados ausente: " : "lista de revogados ilegível: ") + revogados +
                " (" + std::strerror(errno) + ")" + comoRefazer;
        return false;
    }
    X509_CRL* crl = PEM_read_X509_CRL(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    ERR_clear_error();
    X509* dona = nullptr;
    // A list counts only when one of the bundle's authorities signed it. A file that does not
    // parse leaves crl null, so dona stays null and both cases end in the same refusal.
    for (X509* a : autoridades)
        if (crl && !dona && X509_CRL_verify(crl, X509_get0_pubkey(a)) == 1) dona = a;
    ERR_clear_error();
    if (!dona) {
        X509_CRL_free(crl);
        *erro = "lista de revogados ilegível ou de outra autoridade: " + revogados + comoRefazer;
        return false;
    }
    uint64_t ultima = 0;
    const uint64_t numero = ZtComNumeroDaLista(crl);
    // If the newest list issued was number 7, a file holding number 5 is refused and one holding 7
    // passes. When the lookup fails and leaves ultima at 0, the second test is false and *erro
    // keeps what that call put there.
    if (!ZtComUltimaListaEmitida(revogados, dona, &ultima, erro) || numero < ultima) {
        if (numero < ultima)
            *erro = "lista de revogados mais antiga (número " + std::to_string(numero) +
                    ") que a última emitida pela autoridade (número " + std::to_string(ultima) + "): " + revogados +
                    comoRefazer;
        X509_CRL_free(crl);
        return false;
    }
    X509_STORE_add_crl(loja, crl);
    X509_CRL_free(crl);
    // The store took its own reference to the list. The flag is set on the store, not on the
    // SSL_CTX, so that ParAindaValido, which checks against the store alone, obeys the list too.
    // It applies to the peer's own certificate, not to the authorities above it.
    X509_STORE_set_flags(loja, X509_V_FLAG_CRL_CHECK);
    return true;
}

// The revocation list a till's bundle carries, when it is its authority's.
bool CarregaListaDoPacote(X509_STORE* loja, const std::vector<X509*>& autoridades, const std::string& pacote) {
    BIO* bio = BIO_new_file(pacote.c_str(), "r");
    X509_CRL* crl = bio ? PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    bool dela = false;
    // Without a list signed by one of the authorities this returns false and adds nothing, and the
    // caller then leaves revocation checking off: with the flag set and no list, OpenSSL would
    // refuse every certificate.
    for (X509* a : autoridades) dela = dela || (crl && X509_CRL_verify(crl, X509_get0_pubkey(a)) == 1);
    ERR_clear_error();
    if (dela) X509_STORE_add_crl(loja, crl);
    X509_CRL_free(crl);
    return dela;
}

}  // namespace

uint32_t ZtComEsperaChamada() {
    uint32_t v = 0;
    // Zero counts as not set, so the default of ZtComConfiguracaoRemota applies.
    if (LeValor("EsperaChamada", nullptr, &v) && v > 0) return v;
    return ZtComConfiguracaoRemota{}.esperaChamadaMs;
}

ZtComConfiguracaoRemota ZtComLeConfiguracaoRemota() {
    ZtComConfiguracaoRemota c;
    LeValor("Endereco", &c.endereco, nullptr);
    // One variable serves all the numbers: each is used only right after LeValor has succeeded for
    // it, so a value left from an earlier setting never carries over.
    uint32_t v = 0;
    // 0: the service takes any free port (and says which in run/ativacao.porta).
    if (LeValor("Porta", nullptr, &v) && v < 65536) c.porta = static_cast<uint16_t>(v);
    if (LeValor("EsperaConexao", nullptr, &v) && v > 0) c.esperaConexaoMs = v;
    if (LeValor("EsperaHandshake", nullptr, &v) && v > 0) c.esperaHandshakeMs = v;
    c.esperaChamadaMs = ZtComEsperaChamada();
    if (LeValor("EsperaSaudacao", nullptr, &v) && v > 0) c.esperaSaudacaoMs = v;
    if (LeValor("EsperaPedido", nullptr, &v) && v > 0) c.esperaPedidoMs = v;
    if (LeValor("LogMaximoKB", nullptr, &v) && v > 0) c.logMaximoKb = v;
    // An empty text is treated like a missing value, so a path is never left blank.
    if (!LeValor("Certificado", &c.certificado, nullptr) || c.certificado.empty())
        c.certificado = ZtPath("pki/cliente.pem");
    if (!LeValor("CertificadoServico", &c.certificadoServico, nullptr) || c.certificadoServico.empty())
        c.certificadoServico = ZtPath("pki/servico.pem");
    if (!LeValor("Revogados", &c.revogados, nullptr) || c.revogados.empty())
        c.revogados = ZtPath("pki/revogados.pem");
    return c;
}

std::shared_ptr<SSL_CTX> ZtComContextoTls(bool servico, const std::string& pacote, const std::string& revogados,
                                          std::string* erro) {
    std::string local;
    // Gives the helpers a place to write when the caller wants no reason, so they need not test
    // the pointer.
    if (!erro) erro = &local;
    Pacote p;
    if (!LePacote(servico, pacote, p, erro)) return nullptr;
    std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(servico ? TLS_server_method() : TLS_client_method()), SSL_CTX_free);
    if (!ctx) {
        *erro = ErroOpenSsl();
        return nullptr;
    }
    SSL_CTX* c = ctx.get();
    SSL_CTX_set_min_proto_version(c, TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(c, TLS1_3_VERSION);
    // Every connection proves itself with its certificate: no resumed sessions.
    SSL_CTX_set_session_cache_mode(c, SSL_SESS_CACHE_OFF);
    // A peer that closes without a word is an end, not a protocol fault: frames carry their length.
    SSL_CTX_set_options(c, SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);
    // In TLS 1.3 a server sends session tickets right after the handshake unless their number is
    // set to zero.
    if (servico) SSL_CTX_set_num_tickets(c, 0);
    // Lets a write that had to wait be repeated from another address with the same bytes; OpenSSL
    // otherwise refuses the retry.
    SSL_CTX_set_mode(c, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate(c, p.certificado) != 1 || SSL_CTX_use_PrivateKey(c, p.chave) != 1 ||
        SSL_CTX_check_private_key(c) != 1) {
        *erro = "certificado ou chave inválidos em " + pacote + ": " + ErroOpenSsl();
        return nullptr;
    }
    // Only the installation's authority is trusted, never the system's.
    X509_STORE* loja = X509_STORE_new();
    // The store takes its own reference to each authority, and the context then becomes the owner
    // of the store, so loja is not freed here. It remains usable below for as long as the context
    // lives.
    for (X509* a : p.autoridades) X509_STORE_add_cert(loja, a);
    SSL_CTX_set_cert_store(c, loja);
    if (servico) {
        // The authority writes its list when it is made: a list that is
        // missing or does not read refuses everyone rather than no one.
        if (!revogados.empty() && !CarregaRevogados(loja, p.autoridades, revogados, erro)) return nullptr;
        // Without FAIL_IF_NO_PEER_CERT a client that sends no certificate at all would complete
        // the handshake.
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // The peer's certificate must be fit for a client. With the opposite setting in the other
        // branch, a certificate limited to one role can't be used in the other.
        SSL_CTX_set_purpose(c, X509_PURPOSE_SSL_CLIENT);
    } else {
        // A till checks the service's certificate against the authority's
        // list as the service checks the till's: the list its bundle carries
        // (the newest it has met), so that a service certificate retired by
        // a renewal is refused even by a till that never met the new one.
        if (CarregaListaDoPacote(loja, p.autoridades, pacote)) X509_STORE_set_flags(loja, X509_V_FLAG_CRL_CHECK);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_purpose(c, X509_PURPOSE_SSL_SERVER);
    }
    return ctx;
}

// Returns the service's context, rebuilding it when one of the files behind it changes, so that a
// new certificate or revocation list takes effect without a restart. Connections already made keep
// their old context through the shared pointer.
std::shared_ptr<SSL_CTX> ZtComContextoServico(const ZtComConfiguracaoRemota& cfg, std::string* erro) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<std::string, std::shared_ptr<SSL_CTX>>> cache;
    const std::string chave = cfg.certificadoServico + "|" + cfg.revogados;
    // The record beside the list too: a list is checked against the newest
    // the authority issued.
    const size_t barra = cfg.revogados.rfind('/');
    // The record lies in the list's folder: for /x/pki/revogados.pem the name is looked for in
    // /x/pki/, and for a path without a slash in the current folder.
    const std::string registro =
        (barra == std::string::npos ? std::string() : cfg.revogados.substr(0, barra + 1)) + kZtComRegistroRevogacoes;
    // The versions are taken before the files are read. If one changes while the context is being
    // built, the older version is stored and the next call sees the difference and builds again.
    const std::string versao = VersaoArquivo(cfg.certificadoServico) + "|" + VersaoArquivo(cfg.revogados) + "|" +
                               VersaoArquivo(registro);
    // Held while the context is built, so callers arriving together wait for one build and share
    // its result.
    std::lock_guard trava(mutex);
    auto& entrada = cache[chave];
    if (entrada.second && entrada.first == versao) return entrada.second;
    std::shared_ptr<SSL_CTX> novo = ZtComContextoTls(true, cfg.certificadoServico, cfg.revogados, erro);
    // A failure is not remembered: the empty entry makes the next call try again, and the context
    // from before the change is no longer given out.
    entrada.first = novo ? versao : std::string();
    entrada.second = novo;
    return novo;
}

// Builds a service context that completes no handshake. It needs the bundle but no revocation
// list, so the service can still answer a client with a TLS alert when ZtComContextoServico gives
// nothing. It is built anew at each call.
std::shared_ptr<SSL_CTX> ZtComContextoRecusaTodos(const std::string& pacoteServico) {
    std::string erro;
    std::shared_ptr<SSL_CTX> ctx = ZtComContextoTls(true, pacoteServico, "", &erro);
    if (!ctx) return nullptr;
    // OpenSSL calls this for good certificates as well as bad ones, and 0 ends the verification
    // either way. The error set here reaches the client as a handshake failure alert, for which
    // OQueFazer has its advice.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, [](int, X509_STORE_CTX* x) {
        X509_STORE_CTX_set_error(x, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    });
    return ctx;
}

std::string ZtComEnderecoPar(int fd) {
    sockaddr_storage end{};
    socklen_t n = sizeof end;
    char host[NI_MAXHOST] = {}, porta[NI_MAXSERV] = {};
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&end), &n) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&end), n, host, sizeof host, porta, sizeof porta,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    return end.ss_family == AF_INET6 ? "[" + std::string(host) + "]:" + porta : std::string(host) + ":" + porta;
}

bool ZtComEnviaFd(int canal, int fd) {
    // On a stream socket a descriptor must travel with at least one byte of ordinary data. Its
    // value carries no meaning: ZtComRecebeFd checks that one byte came, not which.
    char marca = 'S';
    iovec iov{&marca, 1};
    alignas(cmsghdr) char controle[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = controle;
    m.msg_controllen = sizeof controle;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN counts the header and the data without the padding at the end, while the buffer
    // above is sized by CMSG_SPACE, which includes it.
    c->cmsg_len = CMSG_LEN(sizeof(int));
    // The kernel gives the receiver a descriptor of its own for the same open socket, so the
    // caller's fd stays open and is still the caller's to close.
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    for (;;) {
        const ssize_t k = sendmsg(canal, &m, MSG_NOSIGNAL);
        if (k == 1) return true;
        if (k < 0 && errno == EINTR) continue;
        return false;
    }
}

// Takes one descriptor from the channel and returns it, owned by the caller, or -1 on a timeout,
// an error, a closed channel or a message of another shape.
int ZtComRecebeFd(int canal, ZtComPrazo prazo) {
    for (;;) {
        if (!ZtComEsperaFd(canal, POLLIN, prazo)) return -1;
        char marca = 0;
        iovec iov{&marca, 1};
        // There is room for four descriptors though one is expected, so a message with two is seen
        // as such and refused instead of being cut down to fit.
        alignas(cmsghdr) char controle[CMSG_SPACE(4 * sizeof(int))] = {};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = controle;
        m.msg_controllen = sizeof controle;
        // MSG_DONTWAIT keeps the deadline in force if the data is gone by the time of the read;
        // the loop then waits again for what is left of prazo. CLOEXEC is set on arrival, leaving
        // no moment in which a child program could inherit the descriptor.
        const ssize_t k = recvmsg(canal, &m, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (k < 0) return -1;
        std::vector<CDescritor> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            // The length of the control message tells how many came: with 4-byte integers, 8 bytes
            // after the header are two descriptors.
            const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < n; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                fds.emplace_back(fd);
            }
        }
        // Each descriptor is already in a CDescritor, and only a lone one from a complete message
        // is released to the caller. A closed channel gives k = 0 and ends in the -1 below.
        if (k == 1 && fds.size() == 1 && !(m.msg_flags & MSG_CTRUNC)) return fds[0].Solta();
        return -1;
    }
}

// Waits for events until a fixed moment, so interrupted waits and repeated calls with the same
// prazo do not add up to more time. True may also mean an error or a hang-up on fd, which the
// caller learns from its next operation.
bool ZtComEsperaFd(int fd, short eventos, ZtComPrazo prazo) {
    for (;;) {
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
        if (resta.count() < 0) return false;
        pollfd pf{fd, eventos, 0};
        // The remainder is rounded down to whole milliseconds, so one is added: with 0.4 ms left
        // poll waits 1 ms instead of spinning on 0. The cap keeps the value within an int, and a
        // longer wait simply goes round the loop again.
        int r = poll(&pf, 1, static_cast<int>(std::min<int64_t>(resta.count() + 1, 1 << 30)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r > 0) return true;
    }
}

void ZtComAjustaTcp(int fd) {
    int um = 1;
    // Frames are requests and answers that the other end waits for, so small ones must not be held
    // back to be joined with later data.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &um, sizeof um);
    // A peer gone silent while its object sits idle is dropped within about
    // a minute and a half.
    int ocioso = 60, intervalo = 10, sondas = 3;
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &ocioso, sizeof ocioso);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalo, sizeof intervalo);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &sondas, sizeof sondas);
    // The deadlines of CZtComTls rest on this: only a socket that answers EAGAIN brings control
    // back to Espera, while a blocking one would wait inside recv or send.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int ZtComConectaTcp(const std::string& host, uint16_t porta, ZtComPrazo prazo) {
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const std::string servico = std::to_string(porta);
    if (getaddrinfo(host.c_str(), servico.c_str(), &dicas, &lista) != 0) return -1;
    int fd = -1;
    // The addresses are tried in the order getaddrinfo gave them until one connects. They share
    // one deadline, so time spent on the first is gone for the next.
    for (addrinfo* a = lista; a && fd < 0; a = a->ai_next) {
        CDescritor s(socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!s.Aberto()) continue;
        int r = connect(s.Fd(), a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS && ZtComEsperaFd(s.Fd(), POLLOUT, prazo)) {
            // A socket becomes writable when the connect has failed as well as when it has
            // succeeded; SO_ERROR tells which.
            int e = 0;
            socklen_t n = sizeof e;
            r = getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &e, &n) == 0 && e == 0 ? 0 : -1;
        }
        if (r == 0) fd = s.Solta();
    }
    freeaddrinfo(lista);
    if (fd >= 0) ZtComAjustaTcp(fd);
    return fd;
}

// Takes over fd in either case. If OpenSSL can't supply its objects, m_ssl stays null, and
// Handshake then reports the failure, so it must succeed before frames are sent or read.
CZtComTls::CZtComTls(std::shared_ptr<SSL_CTX> contexto, int fd) : m_contexto(std::move(contexto)), m_fd(fd) {
    if (m_contexto) m_ssl = SSL_new(m_contexto.get());
    BIO* bio = m_ssl ? BIO_new(MetodoSocket()) : nullptr;
    if (!bio) {
        if (m_ssl) SSL_free(m_ssl);
        m_ssl = nullptr;
        return;
    }
    BIO_set_data(bio, new SocketBio{fd});
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    // The same BIO serves both directions; SSL takes ownership of it, and SSL_free releases it
    // together with its SocketBio.
    SSL_set_bio(m_ssl, bio, bio);
}

CZtComTls::~CZtComTls() {
    if (m_ssl) SSL_free(m_ssl);
}

// Sets the name or address that the service's certificate must carry. It must come before
// Handshake: without it the chain is still checked, but a certificate of the same authority issued
// for any other host would pass.
bool CZtComTls::DefineHost(const std::string& host) {
    if (!m_ssl) return false;
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    in6_addr a6{};
    in_addr a4{};
    // A literal address is compared with the addresses in the certificate and is not announced to
    // the server, since the server name extension carries only host names.
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1)
        return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    if (SSL_set_tlsext_host_name(m_ssl, host.c_str()) != 1) return false;
    return X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
}

// Decides what follows an OpenSSL call that did not succeed. True means that the socket is ready
// and the same call should be repeated; false means that m_falha and m_motivo now say why it is
// over. Callers clear the error queue and errno before each call, because SSL_get_error also looks
// at that queue and a leftover entry would be taken for this failure.
bool CZtComTls::Espera(int r, ZtComPrazo prazo) {
    const int e = SSL_get_error(m_ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        // The direction comes from OpenSSL, not from the caller: a read may have to wait for room
        // to write, and a write for data to read.
        if (ZtComEsperaFd(m_fd.Fd(), e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, prazo)) return true;
        m_falha = ZtComTlsFalha::Tempo;
        m_motivo = "tempo esgotado";
        return false;
    }
    if (e == SSL_ERROR_ZERO_RETURN) {
        m_falha = ZtComTlsFalha::Fim;
        m_motivo = "conexão encerrada";
    } else if (e == SSL_ERROR_SSL) {
        m_falha = ZtComTlsFalha::Protocolo;
        long v = SSL_get_verify_result(m_ssl);
        m_motivo = ErroOpenSsl();
        // The verification result is the clearer reason and goes first, as in "certificate revoked
        // (error:...)". OQueFazer looks for that very form, so the two must change together.
        if (v != X509_V_OK) m_motivo = std::string(X509_verify_cert_error_string(v)) + " (" + m_motivo + ")";
        m_motivo += OQueFazer(m_motivo);
    } else {
        // A syscall failure with nothing queued is the peer closing without a word.
        m_falha = ERR_peek_error() ? ZtComTlsFalha::Protocolo : errno && r < 0 ? ZtComTlsFalha::Sistema : ZtComTlsFalha::Fim;
        // The kind of failure is settled before the text, because ErroOpenSsl empties the queue
        // that both tests look at.
        m_motivo = ERR_peek_error() ? ErroOpenSsl() : m_falha == ZtComTlsFalha::Fim ? "conexão encerrada" : std::strerror(errno);
    }
    ERR_clear_error();
    return false;
}

// Runs the handshake as server or client until it completes or prazo passes. At a client, success
// does not yet mean that the service accepted its certificate: in TLS 1.3 the client finishes
// first, and a refusal arrives as an alert in a later read.
bool CZtComTls::Handshake(bool servico, ZtComPrazo prazo) {
    if (!m_ssl) {
        m_falha = ZtComTlsFalha::Protocolo;
        m_motivo = "sem contexto TLS";
        return false;
    }
    if (servico)
        SSL_set_accept_state(m_ssl);
    else
        SSL_set_connect_state(m_ssl);
    for (;;) {
        ERR_clear_error();
        errno = 0;
        int r = SSL_do_handshake(m_ssl);
        if (r == 1) return true;
        if (!Espera(r, prazo)) return false;
    }
}

bool CZtComTls::Escreve(const void* dados, size_t n, ZtComPrazo prazo) {
    const auto* p = static_cast<const uint8_t*>(dados);
    while (n > 0) {
        ERR_clear_error();
        errno = 0;
        size_t feitos = 0;
        // Partial writes are not enabled, so success normally means that all n bytes were taken.
        // After a wait the same p and n are passed again, as OpenSSL requires of a repeated write.
        int r = SSL_write_ex(m_ssl, p, n, &feitos);
        if (r == 1) {
            p += feitos;
            n -= feitos;
            continue;
        }
        if (!Espera(r, prazo)) return false;
    }
    return true;
}

// Adds at least one decrypted byte to m_buf or returns false with the failure recorded. LeAlgum
// calls it with the buffer drained, so reading starts at the front again.
bool CZtComTls::Enche(ZtComPrazo prazo) {
    if (m_buf.empty()) m_buf.resize(64 * 1024);
    if (m_ini == m_fim) m_ini = m_fim = 0;
    if (m_fim == m_buf.size()) {
        std::memmove(m_buf.data(), m_buf.data() + m_ini, m_fim - m_ini);
        m_fim -= m_ini;
        m_ini = 0;
    }
    for (;;) {
        ERR_clear_error();
        errno = 0;
        size_t lidos = 0;
        int r = SSL_read_ex(m_ssl, m_buf.data() + m_fim, m_buf.size() - m_fim, &lidos);
        if (r == 1) {
            m_fim += lidos;
            return true;
        }
        if (!Espera(r, prazo)) return false;
    }
}

// Gives up to n bytes, often fewer, and reads from the connection only when nothing is buffered.
// Zero means failure or end, with m_falha telling which, so n must not be zero.
size_t CZtComTls::LeAlgum(void* destino, size_t n, ZtComPrazo prazo) {
    if (m_fim == m_ini && !Enche(prazo)) return 0;
    size_t k = std::min(n, m_fim - m_ini);
    std::memcpy(destino, m_buf.data() + m_ini, k);
    m_ini += k;
    return k;
}

// Such bytes have already left the socket, so a poll on it would not report them; whoever waits on
// the descriptor must ask here first.
bool CZtComTls::TemDecifrados() const { return m_fim > m_ini || (m_ssl && SSL_pending(m_ssl) > 0); }

// Sends this end's close_notify if it can go at once and does not wait for the peer's. The result
// is dropped because the connection is being given up anyway.
void CZtComTls::Encerra() {
    if (!m_ssl) return;
    ERR_clear_error();
    SSL_shutdown(m_ssl);
    ERR_clear_error();
}

// Ends the TLS session in both directions while leaving the socket open, so that SoltaFd can pass
// it on for other use. Each side's close_notify marks where the encrypted stream stops.
bool CZtComTls::TerminaSessao(ZtComPrazo prazo) {
    if (!m_ssl) return false;
    // Decrypted bytes that nobody read belong to the session and would be lost with it, so they
    // are a failure here.
    if (m_fim > m_ini || SSL_pending(m_ssl) > 0) {
        m_falha = ZtComTlsFalha::Protocolo;
        m_motivo = "dados antes do fim da sessão";
        return false;
    }
    while (!(SSL_get_shutdown(m_ssl) & SSL_SENT_SHUTDOWN)) {
        ERR_clear_error();
        errno = 0;
        const int r = SSL_shutdown(m_ssl);
        // Zero already means that this end's close_notify has gone out; the peer's is awaited
        // below.
        if (r >= 0) break;
        if (!Espera(r, prazo)) return false;
    }
    // OpenSSL reads a record at a time (no read-ahead): what follows the
    // peer's close_notify stays in the socket.
    while (!(SSL_get_shutdown(m_ssl) & SSL_RECEIVED_SHUTDOWN)) {
        ERR_clear_error();
        errno = 0;
        uint8_t byte = 0;
        size_t lidos = 0;
        const int r = SSL_read_ex(m_ssl, &byte, 1, &lidos);
        if (r == 1) {
            m_falha = ZtComTlsFalha::Protocolo;
            m_motivo = "dados antes do fim da sessão";
            return false;
        }
        // Tested before Espera, which would record the peer's close_notify as a failure, whereas
        // here it is the awaited outcome.
        if (SSL_get_error(m_ssl, r) == SSL_ERROR_ZERO_RETURN) break;
        if (!Espera(r, prazo)) return false;
    }
    ERR_clear_error();
    return true;
}

// Gives the socket to the caller. The SSL object still knows its number, so nothing more may be
// read or written through this object; destroying it leaves the socket open.
int CZtComTls::SoltaFd() {
    return m_fd.Solta();
}

bool CZtComTls::EnviaQuadro(const void* dados, size_t n, ZtComPrazo prazo) {
    if (n > kZtComQuadroMax) return false;
    // One write for the length and the body: one TLS record for a small frame.
    std::vector<uint8_t> quadro(sizeof(uint32_t) + n);
    // The limit checked above keeps n well within 32 bits. A body of 10 bytes makes a buffer of
    // 14.
    const uint32_t tamanho = static_cast<uint32_t>(n);
    std::memcpy(quadro.data(), &tamanho, sizeof tamanho);
    if (n) std::memcpy(quadro.data() + sizeof tamanho, dados, n);
    return Escreve(quadro.data(), quadro.size(), prazo);
}

// Reads one frame, with prazo covering the wait for its beginning as well as its body. Bytes after
// the frame stay in m_buf for the next call. When reserva is given it is asked before each growth
// of dados and may refuse; nothing here gives back what it granted, even when the frame fails.
ZtComRecepcao CZtComTls::RecebeQuadro(std::vector<uint8_t>& dados, ZtComPrazo prazo, uint32_t maximo,
                                      const std::function<bool(size_t)>& reserva) {
    uint8_t cabecalho[sizeof(uint32_t)];
    size_t lidos = 0;
    while (lidos < sizeof cabecalho) {
        size_t k = LeAlgum(cabecalho + lidos, sizeof cabecalho - lidos, prazo);
        // Only an orderly end before the first byte is Fim. A timeout there, or an end inside the
        // length, is Erro.
        if (k == 0) return lidos == 0 && m_falha == ZtComTlsFalha::Fim ? ZtComRecepcao::Fim : ZtComRecepcao::Erro;
        lidos += k;
    }
    uint32_t tamanho = 0;
    std::memcpy(&tamanho, cabecalho, sizeof tamanho);
    if (tamanho > std::min(maximo, kZtComQuadroMax)) {
        m_falha = ZtComTlsFalha::Protocolo;
        m_motivo = "quadro de " + std::to_string(tamanho) + " bytes acima do limite";
        return ZtComRecepcao::Erro;
    }
    // The frame grows with the bytes that arrive: a length alone claims no
    // memory.
    constexpr size_t kPasso = 1u << 20;
    dados.clear();
    lidos = 0;
    while (lidos < tamanho) {
        // True only when all the room made so far is filled. A frame of 2.5 MiB asks reserva for 1
        // MiB, 1 MiB and 0.5 MiB, each after the part before it has arrived. An empty frame skips
        // the loop and gives Ok with dados empty.
        if (dados.size() == lidos) {
            const size_t novo = std::min<size_t>(tamanho, lidos + kPasso);
            if (reserva && !reserva(novo - lidos)) {
                m_falha = ZtComTlsFalha::Protocolo;
                m_motivo = "memória para pedidos incompletos deste cliente esgotada";
                return ZtComRecepcao::Erro;
            }
            dados.resize(novo);
        }
        size_t k = LeAlgum(dados.data() + lidos, dados.size() - lidos, prazo);
        if (k == 0) return ZtComRecepcao::Erro;
        lidos += k;
    }
    return ZtComRecepcao::Ok;
}

// Returns the common name in the peer's certificate, or an empty text when there is no session,
// certificate or name.
std::string CZtComTls::NomePar() const {
    if (!m_ssl) return {};
    X509* par = SSL_get1_peer_certificate(m_ssl);
    if (!par) return {};
    char buf[256] = {};
    int n = X509_NAME_get_text_by_NID(X509_get_subject_name(par), NID_commonName, buf, sizeof buf);
    X509_free(par);
    if (n <= 0) return {};
    // Built from the length, not up to the first NUL, so a NUL inside the name stays in the text
    // and becomes '?' below. A character of two UTF-8 bytes becomes two of them.
    std::string nome(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
    // Printable ASCII only: the name goes into logs.
    for (char& c : nome)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return nome;
}

// Gives the start of validity of the peer's certificate, in seconds since 1970, and its serial
// number in hexadecimal. Both pointers must be valid. The certificate is only borrowed from the
// session, so it is not freed.
bool CZtComTls::EmissaoPar(int64_t* segundos, std::string* serie) const {
    X509* par = m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr;
    std::tm tm{};
    if (!par || ASN1_TIME_to_tm(X509_get0_notBefore(par), &tm) != 1) return false;
    *segundos = static_cast<int64_t>(timegm(&tm));
    // The serial goes through a BIGNUM because it may be longer than any built-in integer. If the
    // conversion fails, the text is empty and the result is still true.
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(par), nullptr);
    char* hex = bn ? BN_bn2hex(bn) : nullptr;
    *serie = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    ERR_clear_error();
    return true;
}

// Checks the certificate of a connection already open again, against the store of the given
// context. With a context newer than the connection's own, a certificate revoked or expired since
// the handshake is found. *motivo is written only when the answer is false.
bool CZtComTls::ParAindaValido(SSL_CTX* contexto, std::string* motivo) const {
    X509* par = m_ssl ? SSL_get0_peer_certificate(m_ssl) : nullptr;
    X509_STORE_CTX* verificacao = X509_STORE_CTX_new();
    bool ok = par && verificacao &&
              X509_STORE_CTX_init(verificacao, SSL_CTX_get_cert_store(contexto), par, SSL_get_peer_cert_chain(m_ssl)) ==
                  1;
    if (ok) {
        // The purpose set by ZtComContextoTls belongs to the SSL_CTX and not to its store, so it
        // has to be given again here.
        X509_STORE_CTX_set_purpose(verificacao, X509_PURPOSE_SSL_CLIENT);
        ok = X509_verify_cert(verificacao) == 1;
        if (!ok) *motivo = X509_verify_cert_error_string(X509_STORE_CTX_get_error(verificacao));
    } else {
        *motivo = "sem certificado";
    }
    X509_STORE_CTX_free(verificacao);
    // A failed check may leave entries in the queue, and these would confuse the next read or
    // write on this thread.
    ERR_clear_error();
    return ok;
}
