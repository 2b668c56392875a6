#include "platform/com/ComCertificados.h"

#include <arpa/inet.h>
#include <dirent.h>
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

#include "platform/win/Descritor.h"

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
    bool soNumeros = true;
    for (unsigned char c : nome) {
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':')) return false;
        soNumeros = soNumeros && (std::isdigit(c) || c == '.');
    }
    // Digits and dots are an address or nothing ("999.1.1.1").
    in_addr a4{};
    if (soNumeros && inet_pton(AF_INET, nome.c_str(), &a4) != 1) return false;
    return nome.front() != '.' && nome.front() != '-';
}

// The serial number of a certificate in hexadecimal: the name of its copy
// with the authority.
std::string SerieTexto(X509* x) {
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(x), nullptr);
    char* hex = bn ? BN_bn2hex(bn) : nullptr;
    std::string texto = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(bn);
    return texto;
}

// Every certificate issued to a client computer of that name: each one under
// emitidos/<nome>/, and the one file emitidos/<nome>.pem of installations
// that kept only the last.
std::vector<X509Ptr> EmitidosPara(const std::string& pasta, const std::string& nome) {
    std::vector<X509Ptr> certificados;
    if (X509Ptr antigo = LeCertificado(pasta + "emitidos/" + nome + ".pem")) certificados.push_back(std::move(antigo));
    const std::string pastaNome = pasta + "emitidos/" + nome + "/";
    if (DIR* d = opendir(pastaNome.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string arquivo = e->d_name;
            if (arquivo.size() > 4 && arquivo.compare(arquivo.size() - 4, 4, ".pem") == 0)
                if (X509Ptr x = LeCertificado(pastaNome + arquivo)) certificados.push_back(std::move(x));
        }
        closedir(d);
    }
    ERR_clear_error();
    return certificados;
}

// The revocation list at `lista` with the certificates `novos` added, signed
// by the authority. The entries already there stay: a list that is there but
// is not one this authority signed is an error, never silently replaced by
// a shorter one.
bool GravaRevogados(X509* ac, EVP_PKEY* acChave, const std::vector<X509Ptr>& novos, const std::string& lista,
                    std::string* erro) {
    CrlPtr crl(X509_CRL_new());
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(ac));
    ASN1_TIME* agora = X509_gmtime_adj(nullptr, 0);
    ASN1_TIME* proxima = X509_gmtime_adj(nullptr, 20L * 366 * 24 * 3600);
    X509_CRL_set1_lastUpdate(crl.get(), agora);
    X509_CRL_set1_nextUpdate(crl.get(), proxima);
    std::vector<const ASN1_INTEGER*> series;
    auto revoga = [&](const ASN1_INTEGER* serie, const ASN1_TIME* quando) {
        for (const ASN1_INTEGER* s : series)
            if (ASN1_INTEGER_cmp(s, serie) == 0) return;
        X509_REVOKED* r = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(r, const_cast<ASN1_INTEGER*>(serie));
        X509_REVOKED_set_revocationDate(r, const_cast<ASN1_TIME*>(quando));
        X509_CRL_add0_revoked(crl.get(), r);
        series.push_back(X509_REVOKED_get0_serialNumber(r));
    };
    CrlPtr antiga;
    struct stat st {};
    if (stat(lista.c_str(), &st) == 0) {
        if (FILE* f = std::fopen(lista.c_str(), "r")) {
            antiga.reset(PEM_read_X509_CRL(f, nullptr, nullptr, nullptr));
            std::fclose(f);
        }
        if (!antiga || X509_CRL_verify(antiga.get(), acChave) != 1) {
            ERR_clear_error();
            ASN1_TIME_free(agora);
            ASN1_TIME_free(proxima);
            *erro = "a lista de revogados " + lista +
                    " está danificada ou não é desta autoridade; restaure-a de uma cópia antes de revogar";
            return false;
        }
        STACK_OF(X509_REVOKED)* revogados = X509_CRL_get_REVOKED(antiga.get());
        for (int i = 0; i < sk_X509_REVOKED_num(revogados); ++i) {
            const X509_REVOKED* r = sk_X509_REVOKED_value(revogados, i);
            revoga(X509_REVOKED_get0_serialNumber(r), X509_REVOKED_get0_revocationDate(r));
        }
    } else if (errno != ENOENT) {
        ASN1_TIME_free(agora);
        ASN1_TIME_free(proxima);
        *erro = "não foi possível ler " + lista + ": " + std::strerror(errno);
        return false;
    }
    for (const X509Ptr& x : novos) revoga(X509_get_serialNumber(x.get()), agora);
    ASN1_TIME_free(agora);
    ASN1_TIME_free(proxima);
    X509_CRL_sort(crl.get());
    if (X509_CRL_sign(crl.get(), acChave, EVP_sha256()) == 0) {
        *erro = ErroOpenSsl("não foi possível assinar a lista de revogados");
        return false;
    }
    const std::string pem = EmPem([&](BIO* b) { return PEM_write_bio_X509_CRL(b, crl.get()); });
    return ZtComGravaArquivoSeguro(lista, pem, 0600, erro);
}

}  // namespace

bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo,
                             std::string* erro) {
    const std::string temporario = caminho + ".tmp";
    unlink(temporario.c_str());
    CDescritor fd(open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo));
    if (!fd.Aberto()) {
        *erro = "não foi possível criar " + temporario + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd.Fd(), modo);
    size_t feito = 0;
    while (feito < conteudo.size()) {
        ssize_t k = write(fd.Fd(), conteudo.data() + feito, conteudo.size() - feito);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        feito += static_cast<size_t>(k);
    }
    bool ok = feito == conteudo.size() && fsync(fd.Fd()) == 0;
    ok = fd.Fecha() && ok;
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
        !ZtComGravaArquivoSeguro(certificado, CertificadoPem(x.get()), 0600, erro))
        return false;
    if (criada) *criada = true;
    return true;
}

bool ZtComEmiteCertificado(const std::string& pastaAutoridadeDada, const ZtComPedidoCertificado& pedido,
                           const std::string& destino, std::string* erro, int* anterioresRevogados) {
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
    if (pedido.servico) {
        // The service's certificates are kept apart: a client computer of the
        // same name must not revoke them, nor they it.
        mkdir((pasta + "servico").c_str(), 0700);
        if (!ZtComGravaArquivoSeguro(pasta + "servico/" + SerieTexto(x.get()) + ".pem", pem, 0600, erro)) return false;
        return ZtComGravaArquivoSeguro(destino, pem + ChavePem(k.get()) + CertificadoPem(ac.get()), 0600, erro);
    }
    // A client computer has one certificate in force: the earlier ones of the
    // name go on the revocation list before the new bundle exists, so a list
    // that cannot be rewritten leaves nothing new issued.
    std::vector<X509Ptr> anteriores = EmitidosPara(pasta, pedido.nome);
    if (!anteriores.empty() &&
        !GravaRevogados(ac.get(), acChave.get(), anteriores, pedido.listaRevogados.empty() ? pasta + kZtComListaRevogados
                                                                                         : pedido.listaRevogados,
                        erro))
        return false;
    const std::string pastaNome = pasta + "emitidos/" + pedido.nome + "/";
    mkdir((pasta + "emitidos").c_str(), 0700);
    mkdir(pastaNome.c_str(), 0700);
    if (!ZtComGravaArquivoSeguro(pastaNome + SerieTexto(x.get()) + ".pem", pem, 0600, erro)) return false;
    if (!ZtComGravaArquivoSeguro(destino, pem + ChavePem(k.get()) + CertificadoPem(ac.get()), 0600, erro)) return false;
    if (anterioresRevogados) *anterioresRevogados = static_cast<int>(anteriores.size());
    return true;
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
    if (!ac || !acChave) {
        ERR_clear_error();
        *erro = "sem a autoridade em " + pasta;
        return false;
    }
    std::vector<X509Ptr> alvos = EmitidosPara(pasta, nome);
    if (alvos.empty()) {
        *erro = "nenhum certificado emitido para " + nome;
        return false;
    }
    return GravaRevogados(ac.get(), acChave.get(), alvos, lista, erro);
}
