#include "platform/com/ComCertificados.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <memory>

namespace {

template <class T, void (*F)(T*)>
struct Libera {
    void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Libera<X509, X509_free>>;
using ChavePtr = std::unique_ptr<EVP_PKEY, Libera<EVP_PKEY, EVP_PKEY_free>>;
using CrlPtr = std::unique_ptr<X509_CRL, Libera<X509_CRL, X509_CRL_free>>;

std::string ErroOpenSsl(const std::string& contexto) {
    std::string texto = contexto;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        texto += ": ";
        texto += buf;
    }
    return texto;
}

std::string Barra(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return stat(caminho.c_str(), &st) == 0;
}

template <class F>
std::string EmPem(F escreve) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    std::string texto;
    if (escreve(bio) == 1) {
        char* dados = nullptr;
        long n = BIO_get_mem_data(bio, &dados);
        if (n > 0) texto.assign(dados, static_cast<size_t>(n));
    }
    BIO_free(bio);
    return texto;
}

std::string CertificadoPem(X509* x) { return EmPem([x](BIO* b) { return PEM_write_bio_X509(b, x); }); }
std::string ChavePem(EVP_PKEY* k) {
    return EmPem([k](BIO* b) { return PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr); });
}

X509Ptr LeCertificado(const std::string& caminho) {
    BIO* bio = BIO_new_file(caminho.c_str(), "r");
    if (!bio) return nullptr;
    X509Ptr x(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return x;
}

ChavePtr LeChave(const std::string& caminho) {
    BIO* bio = BIO_new_file(caminho.c_str(), "r");
    if (!bio) return nullptr;
    ChavePtr k(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return k;
}

bool Extensao(X509* x, X509* emissor, int nid, const std::string& valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
    if (!e) return false;
    bool ok = X509_add_ext(x, e, -1) == 1;
    X509_EXTENSION_free(e);
    return ok;
}

// A new certificate of `chave`, named `nome`, valid in the given window, with
// a random 128-bit serial number. Signed by the caller.
X509Ptr NovoCertificado(EVP_PKEY* chave, const std::string& nome, int64_t inicio, int64_t fim) {
    X509Ptr x(X509_new());
    if (!x) return nullptr;
    X509_set_version(x.get(), 2);
    BIGNUM* bn = BN_new();
    bool ok = bn && BN_rand(bn, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get())) != nullptr;
    BN_free(bn);
    if (!ok) return nullptr;
    X509_gmtime_adj(X509_getm_notBefore(x.get()), static_cast<long>(inicio));
    X509_gmtime_adj(X509_getm_notAfter(x.get()), static_cast<long>(fim));
    X509_set_pubkey(x.get(), chave);
    X509_NAME* n = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(n, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("ZT Rezoruvi"), -1, -1, 0);
    if (X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(nome.c_str()), -1,
                                   -1, 0) != 1)
        return nullptr;
    return x;
}

ChavePtr NovaChave() { return ChavePtr(EVP_EC_gen("P-256")); }

// A name a certificate may carry: letters, digits, '.', '-', '_' (and ':' in an address).
bool NomeValido(const std::string& nome) {
    if (nome.empty() || nome.size() > 64) return false;
    for (unsigned char c : nome)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
    return nome.front() != '.' && nome.front() != '-';
}

}  // namespace

bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo,
                             std::string* erro) {
    const std::string temporario = caminho + ".tmp";
    unlink(temporario.c_str());
    int fd = open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0) {
        *erro = "não foi possível criar " + temporario + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, modo);
    size_t feito = 0;
    while (feito < conteudo.size()) {
        ssize_t k = write(fd, conteudo.data() + feito, conteudo.size() - feito);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        feito += static_cast<size_t>(k);
    }
    bool ok = feito == conteudo.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporario.c_str(), caminho.c_str()) != 0) {
        *erro = "não foi possível gravar " + caminho + ": " + std::strerror(errno);
        unlink(temporario.c_str());
        return false;
    }
    return true;
}

bool ZtComCriaAutoridade(const std::string& pastaDada, const std::string& nome, bool* criada, std::string* erro) {
    const std::string pasta = Barra(pastaDada);
    if (criada) *criada = false;
    mkdir(pasta.c_str(), 0700);
    const std::string certificado = pasta + kZtComAutoridadeCertificado, chave = pasta + kZtComAutoridadeChave;
    // Made once: a second authority would orphan every certificate issued.
    if (Existe(certificado) || Existe(chave)) {
        if (LeCertificado(certificado) && LeChave(chave)) return true;
        *erro = "autoridade incompleta em " + pasta;
        return false;
    }
    ChavePtr k = NovaChave();
    X509Ptr x = k ? NovoCertificado(k.get(), nome, -300, 20LL * 366 * 24 * 3600) : nullptr;
    if (!x) {
        *erro = ErroOpenSsl("não foi possível criar a autoridade");
        return false;
    }
    X509_set_issuer_name(x.get(), X509_get_subject_name(x.get()));
    if (!Extensao(x.get(), x.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !Extensao(x.get(), x.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !Extensao(x.get(), x.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(x.get(), k.get(), EVP_sha256()) == 0) {
        *erro = ErroOpenSsl("não foi possível assinar a autoridade");
        return false;
    }
    // The key first: a certificate without its key would block a new attempt.
    if (!ZtComGravaArquivoSeguro(chave, ChavePem(k.get()), 0600, erro) ||
        !ZtComGravaArquivoSeguro(certificado, CertificadoPem(x.get()), 0644, erro))
        return false;
    if (criada) *criada = true;
    return true;
}

bool ZtComEmiteCertificado(const std::string& pastaAutoridadeDada, const ZtComPedidoCertificado& pedido,
                           const std::string& destino, std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    if (!NomeValido(pedido.nome)) {
        *erro = "nome inválido para um certificado: " + pedido.nome;
        return false;
    }
    X509Ptr ac = LeCertificado(pasta + kZtComAutoridadeCertificado);
    ChavePtr acChave = LeChave(pasta + kZtComAutoridadeChave);
    if (!ac || !acChave) {
        ERR_clear_error();
        *erro = "sem a autoridade em " + pasta;
        return false;
    }
    ChavePtr k = NovaChave();
    X509Ptr x = k ? NovoCertificado(k.get(), pedido.nome, pedido.inicioSegundos, pedido.fimSegundos) : nullptr;
    if (!x) {
        *erro = ErroOpenSsl("não foi possível criar o certificado");
        return false;
    }
    X509_set_issuer_name(x.get(), X509_get_subject_name(ac.get()));
    std::string nomes;
    for (const std::string& h : pedido.nomesHost) {
        if (!NomeValido(h)) {
            *erro = "nome de host inválido: " + h;
            return false;
        }
        in6_addr a6{};
        in_addr a4{};
        const bool ip = inet_pton(AF_INET, h.c_str(), &a4) == 1 || inet_pton(AF_INET6, h.c_str(), &a6) == 1;
        if (!nomes.empty()) nomes += ",";
        nomes += (ip ? "IP:" : "DNS:") + h;
    }
    bool ok = Extensao(x.get(), ac.get(), NID_basic_constraints, "critical,CA:FALSE") &&
              Extensao(x.get(), ac.get(), NID_key_usage, "critical,digitalSignature") &&
              Extensao(x.get(), ac.get(), NID_ext_key_usage, pedido.servico ? "serverAuth" : "clientAuth") &&
              Extensao(x.get(), ac.get(), NID_authority_key_identifier, "keyid");
    if (ok && !nomes.empty()) ok = Extensao(x.get(), ac.get(), NID_subject_alt_name, nomes);
    if (!ok || X509_sign(x.get(), acChave.get(), EVP_sha256()) == 0) {
        *erro = ErroOpenSsl("não foi possível assinar o certificado");
        return false;
    }
    const std::string pem = CertificadoPem(x.get());
    mkdir((pasta + "emitidos").c_str(), 0700);
    if (!ZtComGravaArquivoSeguro(pasta + "emitidos/" + pedido.nome + ".pem", pem, 0644, erro)) return false;
    return ZtComGravaArquivoSeguro(destino, pem + ChavePem(k.get()) + CertificadoPem(ac.get()), 0600, erro);
}

bool ZtComRevogaCertificado(const std::string& pastaAutoridadeDada, const std::string& nome, const std::string& lista,
                            std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    if (!NomeValido(nome)) {
        *erro = "nome inválido: " + nome;
        return false;
    }
    X509Ptr ac = LeCertificado(pasta + kZtComAutoridadeCertificado);
    ChavePtr acChave = LeChave(pasta + kZtComAutoridadeChave);
    X509Ptr alvo = LeCertificado(pasta + "emitidos/" + nome + ".pem");
    if (!ac || !acChave || !alvo) {
        ERR_clear_error();
        *erro = !alvo ? "nenhum certificado emitido para " + nome : "sem a autoridade em " + pasta;
        return false;
    }
    CrlPtr crl(X509_CRL_new());
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(ac.get()));
    ASN1_TIME* agora = X509_gmtime_adj(nullptr, 0);
    ASN1_TIME* proxima = X509_gmtime_adj(nullptr, 20L * 366 * 24 * 3600);
    X509_CRL_set1_lastUpdate(crl.get(), agora);
    X509_CRL_set1_nextUpdate(crl.get(), proxima);
    auto revoga = [&](const ASN1_INTEGER* serie, const ASN1_TIME* quando) {
        X509_REVOKED* r = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(r, const_cast<ASN1_INTEGER*>(serie));
        X509_REVOKED_set_revocationDate(r, const_cast<ASN1_TIME*>(quando));
        X509_CRL_add0_revoked(crl.get(), r);
    };
    // The entries already revoked stay.
    if (FILE* f = std::fopen(lista.c_str(), "r")) {
        CrlPtr antiga(PEM_read_X509_CRL(f, nullptr, nullptr, nullptr));
        std::fclose(f);
        if (antiga) {
            STACK_OF(X509_REVOKED)* revogados = X509_CRL_get_REVOKED(antiga.get());
            for (int i = 0; i < sk_X509_REVOKED_num(revogados); ++i) {
                const X509_REVOKED* r = sk_X509_REVOKED_value(revogados, i);
                if (ASN1_INTEGER_cmp(X509_REVOKED_get0_serialNumber(r), X509_get_serialNumber(alvo.get())) != 0)
                    revoga(X509_REVOKED_get0_serialNumber(r), X509_REVOKED_get0_revocationDate(r));
            }
        }
    }
    revoga(X509_get_serialNumber(alvo.get()), agora);
    ASN1_TIME_free(agora);
    ASN1_TIME_free(proxima);
    X509_CRL_sort(crl.get());
    if (X509_CRL_sign(crl.get(), acChave.get(), EVP_sha256()) == 0) {
        *erro = ErroOpenSsl("não foi possível assinar a lista de revogados");
        return false;
    }
    const std::string pem = EmPem([&](BIO* b) { return PEM_write_bio_X509_CRL(b, crl.get()); });
    return ZtComGravaArquivoSeguro(lista, pem, 0644, erro);
}
