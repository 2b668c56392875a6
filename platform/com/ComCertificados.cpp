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
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "platform/com/ComTls.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/Registry.h"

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

// A service certificate's serial number: a marker byte, its order number
// (8 bytes, big-endian) and 9 random bytes; 18 bytes, longer than any
// random serial (127 bits), so the two never meet.
constexpr unsigned char kMarcaOrdem = 0x5A;
constexpr size_t kBytesSerieOrdenada = 18;

// A new certificate of `chave`, named `nome`, valid in the given window, with
// a random 127-bit serial number, or, given an order number, a service
// certificate's serial carrying it. Signed by the caller.
X509Ptr NovoCertificado(EVP_PKEY* chave, const std::string& nome, int64_t inicio, int64_t fim, uint64_t ordem) {
    X509Ptr x(X509_new());
    if (!x) return nullptr;
    X509_set_version(x.get(), 2);
    BIGNUM* bn = BN_new();
    bool ok = bn != nullptr;
    if (ok && ordem == 0) {
        ok = BN_rand(bn, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1;
    } else if (ok) {
        unsigned char bytes[kBytesSerieOrdenada];
        bytes[0] = kMarcaOrdem;
        for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<unsigned char>(ordem >> (56 - 8 * i));
        ok = RAND_bytes(bytes + 9, 9) == 1 && BN_bin2bn(bytes, sizeof bytes, bn) != nullptr;
    }
    ok = ok && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get())) != nullptr;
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

// A serial number in hexadecimal as the authority writes it (upper case,
// whole bytes); false for anything else.
bool SerieValida(const std::string& serie) {
    if (serie.empty() || serie.size() > 40 || serie.size() % 2 != 0) return false;
    for (char c : serie)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    return true;
}

// One line of the authority's index: a certificate it issued.
struct Emitido {
    std::string serie;  // hexadecimal
    bool servico = false;
    std::string nome;
};

const char* Tipo(bool servico) { return servico ? "servico" : "cliente"; }

std::string TextoIndice(const std::vector<Emitido>& emitidos) {
    std::string texto;
    for (const Emitido& e : emitidos) texto += e.serie + "\t" + Tipo(e.servico) + "\t" + e.nome + "\n";
    return texto;
}

// The certificates of the copies kept before the authority had an index, each
// one read: under emitidos/<nome>/ (named by serial), the single
// emitidos/<nome>.pem of older installations, and servico/. A copy that does
// not read, or whose name is not its serial, is an error: a certificate the
// authority cannot account for could never be revoked.
bool EmitidosDasCopias(const std::string& pasta, std::vector<Emitido>* emitidos, std::string* erro) {
    auto le = [&](const std::string& caminho, bool servico, const std::string& nome, const std::string& serieDoNome) {
        X509Ptr x = LeCertificado(caminho);
        ERR_clear_error();
        if (!x) {
            *erro = "a cópia do certificado " + caminho + " está ilegível; restaure-a de uma cópia de segurança";
            return false;
        }
        Emitido e{SerieTexto(x.get()), servico, nome};
        if (e.nome.empty()) {
            char cn[256] = {};
            if (X509_NAME_get_text_by_NID(X509_get_subject_name(x.get()), NID_commonName, cn, sizeof cn) > 0) e.nome = cn;
        }
        if ((!serieDoNome.empty() && serieDoNome != e.serie) || !NomeValido(e.nome)) {
            *erro = "a cópia do certificado " + caminho + " não confere com o seu nome; restaure-a de uma cópia de segurança";
            return false;
        }
        emitidos->push_back(std::move(e));
        return true;
    };
    auto arquivosPem = [](const std::string& pastaPem) {
        std::vector<std::string> nomes;
        if (DIR* d = opendir(pastaPem.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string arquivo = e->d_name;
                if (arquivo.size() > 4 && arquivo.compare(arquivo.size() - 4, 4, ".pem") == 0) nomes.push_back(arquivo);
            }
            closedir(d);
        }
        return nomes;
    };
    const std::string pastaEmitidos = pasta + "emitidos/";
    if (DIR* d = opendir(pastaEmitidos.c_str())) {
        std::vector<std::string> entradas;
        while (dirent* e = readdir(d)) entradas.emplace_back(e->d_name);
        closedir(d);
        for (const std::string& entrada : entradas) {
            if (entrada == "." || entrada == "..") continue;
            struct stat st {};
            if (stat((pastaEmitidos + entrada).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                for (const std::string& arquivo : arquivosPem(pastaEmitidos + entrada + "/"))
                    if (!le(pastaEmitidos + entrada + "/" + arquivo, false, entrada,
                            arquivo.substr(0, arquivo.size() - 4)))
                        return false;
            } else if (entrada.size() > 4 && entrada.compare(entrada.size() - 4, 4, ".pem") == 0) {
                if (!le(pastaEmitidos + entrada, false, entrada.substr(0, entrada.size() - 4), "")) return false;
            }
        }
    }
    for (const std::string& arquivo : arquivosPem(pasta + "servico/"))
        if (!le(pasta + "servico/" + arquivo, true, "", arquivo.substr(0, arquivo.size() - 4))) return false;
    return true;
}

// ---- The revocation record and the numbered list ----

std::string PastaDe(const std::string& caminho) {
    const size_t p = caminho.rfind('/');
    return p == std::string::npos ? std::string() : caminho.substr(0, p + 1);
}
std::string CaminhoRegistro(const std::string& lista) { return PastaDe(lista) + kZtComRegistroRevogacoes; }

// Reads lines of three tab-separated fields (the last may hold tabs), each
// line's fields given to `campo`. False at the first line that is cut, lacks
// a field or that `campo` refuses, and on a read error; `numero` is the line
// reached, for the message.
template <class Campo>
bool LeLinhasTresCampos(FILE* f, int* numero, Campo campo) {
    char linha[512];
    *numero = 0;
    while (std::fgets(linha, sizeof linha, f)) {
        ++*numero;
        std::string texto(linha);
        if (texto.empty() || texto.back() != '\n') return false;
        texto.pop_back();
        const size_t t1 = texto.find('\t'), t2 = t1 == std::string::npos ? t1 : texto.find('\t', t1 + 1);
        if (t2 == std::string::npos) return false;
        if (!campo(texto.substr(0, t1), texto.substr(t1 + 1, t2 - t1 - 1), texto.substr(t2 + 1))) return false;
    }
    return !std::ferror(f);
}

// One line of the record: a serial the list `numero` added ("-" for a list
// that added none).
struct EntradaRegistro {
    uint64_t numero = 0;
    std::string serie, nome;
};
struct RegistroRevogacoes {
    bool existe = false;
    uint64_t maior = 0;
    std::vector<EntradaRegistro> linhas;
};

bool LeRegistroRevogacoes(const std::string& lista, RegistroRevogacoes* r, std::string* erro) {
    const std::string caminho = CaminhoRegistro(lista);
    *r = {};
    FILE* f = std::fopen(caminho.c_str(), "r");
    if (!f) {
        if (errno == ENOENT) return true;
        *erro = "não foi possível ler " + caminho + ": " + std::strerror(errno);
        return false;
    }
    r->existe = true;
    int numero = 0;
    const bool ok = LeLinhasTresCampos(f, &numero, [r](const std::string& n, const std::string& serie,
                                                        const std::string& nome) {
        if (n.empty() || n.size() > 19) return false;
        for (char c : n)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        EntradaRegistro e{std::strtoull(n.c_str(), nullptr, 10), serie, nome};
        if (e.numero == 0 || !(e.serie == "-" ? e.nome == "-" : SerieValida(e.serie)) ||
            !(e.nome == "-" || e.nome == "?" || NomeValido(e.nome)))
            return false;
        r->maior = std::max(r->maior, e.numero);
        r->linhas.push_back(std::move(e));
        return true;
    });
    std::fclose(f);
    if (!ok) {
        *erro = "o registro de revogações " + caminho + " está danificado (linha " + std::to_string(numero) +
                "); restaure-o de uma cópia de segurança";
        return false;
    }
    return true;
}

std::string TextoRegistro(const std::vector<EntradaRegistro>& linhas) {
    std::string texto;
    for (const EntradaRegistro& e : linhas) texto += std::to_string(e.numero) + "\t" + e.serie + "\t" + e.nome + "\n";
    return texto;
}

// The registry keeps the newest list number of each authority (by its
// certificate's fingerprint), apart from the files of pki/.
std::string ChaveNumeros() { return std::string(kZtComChaveRemota) + "\\Revogacoes"; }
std::string IdAutoridade(X509* ac) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(ac, EVP_sha256(), md, &n) != 1) return "?";
    static const char* hex = "0123456789ABCDEF";
    std::string texto;
    for (unsigned int i = 0; i < n; ++i) {
        texto += hex[md[i] >> 4];
        texto += hex[md[i] & 15];
    }
    return texto;
}
// The newest service certificate's order number issued, per authority, beside
// the list numbers: an index restored from an old copy cannot make the
// authority give an order number twice.
std::string ChaveOrdensServico() { return std::string(kZtComChaveRemota) + "\\OrdemServico"; }
uint64_t NumeroNoRegistry(X509* ac, const std::string& chave = ChaveNumeros()) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
    char buf[64] = {};
    DWORD tipo = 0, n = sizeof buf - 1;
    uint64_t v = 0;
    if (RegQueryValueExA(k, IdAutoridade(ac).c_str(), nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n) ==
            ERROR_SUCCESS &&
        tipo == REG_SZ)
        v = std::strtoull(buf, nullptr, 10);
    RegCloseKey(k);
    return v;
}
bool GravaNumeroNoRegistry(X509* ac, uint64_t numero, std::string* erro, const std::string& chave = ChaveNumeros()) {
    HKEY k = nullptr;
    const std::string valor = std::to_string(numero);
    bool ok = RegCreateKeyExA(HKEY_LOCAL_MACHINE, chave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, &k, nullptr) == ERROR_SUCCESS;
    if (ok) {
        ok = RegSetValueExA(k, IdAutoridade(ac).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                            static_cast<DWORD>(valor.size() + 1)) == ERROR_SUCCESS;
        RegCloseKey(k);
    }
    if (!ok) *erro = "não foi possível gravar " + chave;
    return ok;
}

constexpr const char* kComoRefazer =
    "restaure-a de uma cópia atual ou refaça-a a partir do registro de revogações: zt-instala --refaz-revogados";

// The list at `lista` as an authority's step finds it, with the record
// beside it and the newest number issued.
struct EstadoLista {
    CrlPtr crl;
    uint64_t numero = 0;  // the list's own
    uint64_t ultima = 0;  // the newest the authority issued
    RegistroRevogacoes registro;
};

// The record and the newest number issued; the list is read by the caller.
bool LeUltima(X509* ac, const std::string& lista, EstadoLista* e, std::string* erro) {
    if (!LeRegistroRevogacoes(lista, &e->registro, erro)) return false;
    e->ultima = std::max(e->registro.maior, NumeroNoRegistry(ac));
    return true;
}

// The list there, this authority's; null when it is not.
CrlPtr LeListaDaAutoridade(EVP_PKEY* acChave, const std::string& lista, bool* ausente) {
    *ausente = false;
    FILE* f = std::fopen(lista.c_str(), "r");
    if (!f) {
        *ausente = errno == ENOENT;
        return nullptr;
    }
    CrlPtr crl(PEM_read_X509_CRL(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (crl && X509_CRL_verify(crl.get(), acChave) != 1) crl.reset();
    ERR_clear_error();
    return crl;
}

// The list every step that rewrites it builds on: there, this authority's,
// and not older than the newest the authority issued. Never replaced by a
// shorter one nor started anew.
bool LeListaAtual(X509* ac, EVP_PKEY* acChave, const std::string& lista, EstadoLista* e, std::string* erro) {
    if (!LeUltima(ac, lista, e, erro)) return false;
    bool ausente = false;
    e->crl = LeListaDaAutoridade(acChave, lista, &ausente);
    if (!e->crl) {
        *erro = "a lista de revogados " + lista +
                (ausente ? " não existe; " : " está danificada ou não é desta autoridade; ") + kComoRefazer;
        return false;
    }
    e->numero = ZtComNumeroDaLista(e->crl.get());
    if (e->numero < e->ultima) {
        *erro = "a lista de revogados " + lista + " é mais antiga (número " + std::to_string(e->numero) +
                ") que a última emitida pela autoridade (número " + std::to_string(e->ultima) +
                "): deixaria entrar os computadores revogados depois dela; " + kComoRefazer;
        return false;
    }
    return true;
}

// Issues the next list: the entries of the list there (when it is this
// authority's), of the record and `novas` (serial and name), numbered above
// every list issued before. The list first, then the record and the
// registry: a list newer than the record is still accepted, and the next
// step brings its entries into the record.
bool EmiteLista(X509* ac, EVP_PKEY* acChave, const std::string& lista, const EstadoLista& e,
                const std::vector<std::pair<std::string, std::string>>& novas, std::string* erro,
                int* total = nullptr) {
    CrlPtr crl(X509_CRL_new());
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(ac));
    ASN1_TIME* agora = X509_gmtime_adj(nullptr, 0);
    ASN1_TIME* proxima = X509_gmtime_adj(nullptr, 20L * 366 * 24 * 3600);
    X509_CRL_set1_lastUpdate(crl.get(), agora);
    X509_CRL_set1_nextUpdate(crl.get(), proxima);
    std::vector<std::string> series;  // hexadecimal, as in the record
    std::vector<EntradaRegistro> linhas = e.registro.linhas;
    const uint64_t numero = std::max(e.ultima, e.numero) + 1;
    auto naLista = [&](const std::string& hex) {
        return std::find(series.begin(), series.end(), hex) != series.end();
    };
    auto noRegistro = [&](const std::string& hex) {
        for (const EntradaRegistro& l : e.registro.linhas)
            if (l.serie == hex) return true;
        return false;
    };
    bool ok = true;
    auto revoga = [&](const ASN1_INTEGER* serie, const ASN1_TIME* quando, const std::string& nome) {
        BIGNUM* bn = ASN1_INTEGER_to_BN(serie, nullptr);
        char* h = bn ? BN_bn2hex(bn) : nullptr;
        const std::string hex = h ? h : "";
        OPENSSL_free(h);
        BN_free(bn);
        if (hex.empty()) {
            ok = false;
            return;
        }
        if (naLista(hex)) return;
        X509_REVOKED* r = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(r, const_cast<ASN1_INTEGER*>(serie));
        X509_REVOKED_set_revocationDate(r, const_cast<ASN1_TIME*>(quando));
        X509_CRL_add0_revoked(crl.get(), r);
        series.push_back(hex);
        if (!noRegistro(hex)) linhas.push_back({numero, hex, nome.empty() ? "?" : nome});
    };
    auto revogaHex = [&](const std::string& hex, const std::string& nome) {
        BIGNUM* bn = nullptr;
        ASN1_INTEGER* serie = BN_hex2bn(&bn, hex.c_str()) > 0 ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
        BN_free(bn);
        if (!serie) {
            *erro = "número de série inválido: " + hex;
            ok = false;
            return;
        }
        revoga(serie, agora, nome);
        ASN1_INTEGER_free(serie);
    };
    if (e.crl) {
        STACK_OF(X509_REVOKED)* revogados = X509_CRL_get_REVOKED(e.crl.get());
        for (int i = 0; i < sk_X509_REVOKED_num(revogados); ++i) {
            const X509_REVOKED* r = sk_X509_REVOKED_value(revogados, i);
            revoga(X509_REVOKED_get0_serialNumber(r), X509_REVOKED_get0_revocationDate(r), "?");
        }
    }
    for (const EntradaRegistro& l : e.registro.linhas)
        if (ok && l.serie != "-") revogaHex(l.serie, l.nome);
    for (const auto& [hex, nome] : novas)
        if (ok) revogaHex(hex, nome);
    ASN1_INTEGER* n = ASN1_INTEGER_new();
    if (ok) ok = n && ASN1_INTEGER_set_uint64(n, numero) == 1 && X509_CRL_add1_ext_i2d(crl.get(), NID_crl_number, n, 0, 0) == 1;
    ASN1_INTEGER_free(n);
    ASN1_TIME_free(agora);
    ASN1_TIME_free(proxima);
    if (!ok) {
        if (erro->empty()) *erro = ErroOpenSsl("não foi possível montar a lista de revogados");
        ERR_clear_error();
        return false;
    }
    if (linhas.size() == e.registro.linhas.size()) linhas.push_back({numero, "-", "-"});
    X509_CRL_sort(crl.get());
    if (X509_CRL_sign(crl.get(), acChave, EVP_sha256()) == 0) {
        *erro = ErroOpenSsl("não foi possível assinar a lista de revogados");
        return false;
    }
    const std::string pem = EmPem([&](BIO* b) { return PEM_write_bio_X509_CRL(b, crl.get()); });
    if (!ZtComGravaArquivoSeguro(lista, pem, 0600, erro) ||
        !ZtComGravaArquivoSeguro(CaminhoRegistro(lista), TextoRegistro(linhas), 0600, erro) ||
        !GravaNumeroNoRegistry(ac, numero, erro))
        return false;
    if (total) *total = static_cast<int>(series.size());
    return true;
}

// The revocation list at `lista` with the serial numbers `novas` added
// (serial and name), signed by the authority. The entries already there
// stay: a list that is not there, does not read, is not one this authority
// signed or is older than the newest it issued is an error, never silently
// replaced by a shorter one.
bool GravaRevogados(X509* ac, EVP_PKEY* acChave, const std::vector<std::pair<std::string, std::string>>& novas,
                    const std::string& lista, std::string* erro) {
    EstadoLista e;
    if (!LeListaAtual(ac, acChave, lista, &e, erro)) return false;
    return EmiteLista(ac, acChave, lista, e, novas, erro);
}

// The first list of an authority (or of one that never had any): numbered
// above any the record beside it knows.
bool GravaListaVazia(X509* ac, EVP_PKEY* acChave, const std::string& lista, std::string* erro) {
    EstadoLista e;
    if (!LeUltima(ac, lista, &e, erro)) return false;
    return EmiteLista(ac, acChave, lista, e, {}, erro);
}

// The authority's index of every certificate it issued (indice.txt). An
// authority made before the index had one gets it from the copies it kept,
// each of which must read, and, when it never issued a revocation list
// (nothing was ever revoked: the list was written at the first revocation,
// and there is no record of any), an empty list. A line that does not parse is an error: the index is never rebuilt
// over a damaged one.
bool LeIndice(const std::string& pasta, X509* ac, EVP_PKEY* acChave, std::vector<Emitido>* emitidos,
              std::string* erro) {
    const std::string caminho = pasta + kZtComIndiceEmitidos;
    emitidos->clear();
    FILE* f = std::fopen(caminho.c_str(), "r");
    if (!f) {
        if (errno != ENOENT) {
            *erro = "não foi possível ler " + caminho + ": " + std::strerror(errno);
            return false;
        }
        if (!EmitidosDasCopias(pasta, emitidos, erro)) return false;
        // Only an authority that never issued a list (made before the list
        // was written at its making, and before the record) gets an empty
        // one here; any other missing list is damage, rebuilt from the record.
        const std::string lista = pasta + kZtComListaRevogados;
        if (!Existe(lista)) {
            RegistroRevogacoes registro;
            if (!LeRegistroRevogacoes(lista, &registro, erro)) return false;
            if (!registro.existe && NumeroNoRegistry(ac) == 0 && !GravaListaVazia(ac, acChave, lista, erro))
                return false;
        }
        return ZtComGravaArquivoSeguro(caminho, TextoIndice(*emitidos), 0600, erro);
    }
    int numero = 0;
    const bool ok = LeLinhasTresCampos(f, &numero, [emitidos](const std::string& serie, const std::string& tipo,
                                                               const std::string& nome) {
        Emitido e{serie, tipo == "servico", nome};
        if (!SerieValida(e.serie) || !(e.servico || tipo == "cliente") || !NomeValido(e.nome)) return false;
        emitidos->push_back(std::move(e));
        return true;
    });
    std::fclose(f);
    if (!ok) {
        *erro = "o índice de certificados emitidos " + caminho + " está danificado (linha " + std::to_string(numero) +
                "); restaure-o de uma cópia de segurança";
        return false;
    }
    return true;
}

// The serial numbers the index holds for a client computer's name, or for
// the service (any name).
std::vector<std::pair<std::string, std::string>> SeriesDe(const std::vector<Emitido>& emitidos, bool servico,
                                                          const std::string& nome) {
    std::vector<std::pair<std::string, std::string>> series;
    for (const Emitido& e : emitidos)
        if (e.servico == servico && (servico || e.nome == nome)) series.emplace_back(e.serie, e.nome);
    return series;
}

// The authority of `pasta`: its certificate and key.
bool LeAutoridade(const std::string& pasta, X509Ptr* ac, ChavePtr* chave, std::string* erro) {
    *ac = LeCertificado(pasta + kZtComAutoridadeCertificado);
    *chave = LeChave(pasta + kZtComAutoridadeChave);
    ERR_clear_error();
    if (*ac && *chave) return true;
    *erro = "sem a autoridade em " + pasta;
    return false;
}

}  // namespace

bool ZtComGravaArquivoSeguro(const std::string& caminho, const std::string& conteudo, unsigned modo,
                             std::string* erro) {
    int falha = 0;
    if (GravaPorTemporario(caminho, conteudo, static_cast<mode_t>(modo), &falha)) return true;
    *erro = "não foi possível gravar " + caminho + ": " + std::strerror(falha);
    return false;
}

bool ZtComCriaAutoridade(const std::string& pastaDada, const std::string& nome, bool* criada, std::string* erro) {
    const std::string pasta = Barra(pastaDada);
    if (criada) *criada = false;
    mkdir(pasta.c_str(), 0700);
    const std::string certificado = pasta + kZtComAutoridadeCertificado, chave = pasta + kZtComAutoridadeChave;
    // Made once: a second authority would orphan every certificate issued.
    if (Existe(certificado) || Existe(chave)) {
        X509Ptr ac;
        ChavePtr acChave;
        if (!LeAutoridade(pasta, &ac, &acChave, erro)) {
            *erro = "autoridade incompleta em " + pasta;
            return false;
        }
        // An authority made before its index gets it now; its list must be
        // there and current.
        std::vector<Emitido> emitidos;
        EstadoLista e;
        return LeIndice(pasta, ac.get(), acChave.get(), &emitidos, erro) &&
               LeListaAtual(ac.get(), acChave.get(), pasta + kZtComListaRevogados, &e, erro);
    }
    ChavePtr k = NovaChave();
    X509Ptr x = k ? NovoCertificado(k.get(), nome, -300, 20LL * 366 * 24 * 3600, 0) : nullptr;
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
    // The list and the index first, then the key: a certificate without its
    // key would block a new attempt. From here on a missing list or index is
    // damage, never "nothing revoked" or "nothing issued".
    if (!GravaListaVazia(x.get(), k.get(), pasta + kZtComListaRevogados, erro) ||
        !ZtComGravaArquivoSeguro(pasta + kZtComIndiceEmitidos, "", 0600, erro) ||
        !ZtComGravaArquivoSeguro(chave, ChavePem(k.get()), 0600, erro) ||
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
    X509Ptr ac;
    ChavePtr acChave;
    if (!LeAutoridade(pasta, &ac, &acChave, erro)) return false;
    std::vector<Emitido> emitidos;
    if (!LeIndice(pasta, ac.get(), acChave.get(), &emitidos, erro)) return false;
    // Nothing is issued while the list is missing, damaged or older than
    // the newest issued: the step says how to mend it first.
    const std::string lista = pedido.listaRevogados.empty() ? pasta + kZtComListaRevogados : pedido.listaRevogados;
    {
        EstadoLista e;
        if (!LeListaAtual(ac.get(), acChave.get(), lista, &e, erro)) return false;
    }
    // The service's certificates are ordered by the authority, not by their
    // dates: a renewal made after the clock was put back starts before the
    // one it replaces, and is still the newer.
    uint64_t ordem = 0;
    if (pedido.servico) {
        ordem = NumeroNoRegistry(ac.get(), ChaveOrdensServico());
        for (const Emitido& e : emitidos)
            if (e.servico) ordem = std::max(ordem, ZtComOrdemDoServico(e.serie));
        ++ordem;
    }
    ChavePtr k = NovaChave();
    X509Ptr x = k ? NovoCertificado(k.get(), pedido.nome, pedido.inicioSegundos, pedido.fimSegundos, ordem) : nullptr;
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
    // One certificate in force per client computer, and one for the service:
    // the earlier ones go on the revocation list before the new one exists,
    // so a list that cannot be rewritten leaves nothing new issued. The
    // service's are kept apart from the client computers': a client computer
    // named like the service's address never revokes them, nor they it.
    const auto anteriores = SeriesDe(emitidos, pedido.servico, pedido.nome);
    if (!anteriores.empty() &&
        !GravaRevogados(ac.get(), acChave.get(), anteriores, lista, erro))
        return false;
    // The index before the certificate leaves the authority: every serial
    // handed out is one the authority can revoke.
    const std::string serie = SerieTexto(x.get());
    emitidos.push_back({serie, pedido.servico, pedido.nome});
    if (!ZtComGravaArquivoSeguro(pasta + kZtComIndiceEmitidos, TextoIndice(emitidos), 0600, erro)) return false;
    if (ordem > 0 && !GravaNumeroNoRegistry(ac.get(), ordem, erro, ChaveOrdensServico())) return false;
    const std::string pastaCopia = pedido.servico ? pasta + "servico/" : pasta + "emitidos/" + pedido.nome + "/";
    if (!pedido.servico) mkdir((pasta + "emitidos").c_str(), 0700);
    mkdir(pastaCopia.c_str(), 0700);
    if (!ZtComGravaArquivoSeguro(pastaCopia + serie + ".pem", pem, 0600, erro)) return false;
    // A client computer's bundle carries the authority's list as it is now:
    // the till checks the service's certificate against it.
    std::string listaPem;
    if (!pedido.servico) {
        EstadoLista e;
        if (!LeListaAtual(ac.get(), acChave.get(), lista, &e, erro)) return false;
        listaPem = EmPem([&](BIO* b) { return PEM_write_bio_X509_CRL(b, e.crl.get()); });
    }
    if (!ZtComGravaArquivoSeguro(destino, pem + ChavePem(k.get()) + CertificadoPem(ac.get()) + listaPem, 0600, erro))
        return false;
    if (anterioresRevogados) *anterioresRevogados = static_cast<int>(anteriores.size());
    return true;
}

bool ZtComClientesEmVigor(const std::string& pastaAutoridadeDada, std::vector<std::string>* nomes, std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    nomes->clear();
    X509Ptr ac;
    ChavePtr acChave;
    std::vector<Emitido> emitidos;
    EstadoLista e;
    if (!LeAutoridade(pasta, &ac, &acChave, erro) || !LeIndice(pasta, ac.get(), acChave.get(), &emitidos, erro) ||
        !LeListaAtual(ac.get(), acChave.get(), pasta + kZtComListaRevogados, &e, erro))
        return false;
    std::set<std::string> revogados;
    const STACK_OF(X509_REVOKED)* entradas = X509_CRL_get_REVOKED(e.crl.get());
    for (int i = 0; entradas && i < sk_X509_REVOKED_num(entradas); ++i) {
        BIGNUM* bn = ASN1_INTEGER_to_BN(X509_REVOKED_get0_serialNumber(sk_X509_REVOKED_value(entradas, i)), nullptr);
        char* hex = bn ? BN_bn2hex(bn) : nullptr;
        if (hex) revogados.insert(hex);
        OPENSSL_free(hex);
        BN_free(bn);
    }
    std::set<std::string> vistos;
    for (const Emitido& c : emitidos)
        if (!c.servico && !revogados.contains(c.serie) && vistos.insert(c.nome).second) nomes->push_back(c.nome);
    std::sort(nomes->begin(), nomes->end());
    return true;
}

bool ZtComRevogaCertificado(const std::string& pastaAutoridadeDada, const std::string& nome, const std::string& lista,
                            std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    if (!NomeValido(nome)) {
        *erro = "nome inválido: " + nome;
        return false;
    }
    X509Ptr ac;
    ChavePtr acChave;
    if (!LeAutoridade(pasta, &ac, &acChave, erro)) return false;
    // From the index, not from the copies: a damaged copy does not keep its
    // certificate in force.
    std::vector<Emitido> emitidos;
    if (!LeIndice(pasta, ac.get(), acChave.get(), &emitidos, erro)) return false;
    const auto alvos = SeriesDe(emitidos, false, nome);
    if (alvos.empty()) {
        *erro = "nenhum certificado emitido para o computador " + nome +
                " no índice (se o índice e as cópias se perderam, revogue-o pelo número de série, zt-instala "
                "--revoga-serie SERIE, ou pelo arquivo do seu certificado, zt-instala --revoga-certificado ARQUIVO)";
        if (!SeriesDe(emitidos, true, "").empty())
            for (const Emitido& e : emitidos)
                if (e.servico && e.nome == nome) {
                    *erro += " (o certificado do serviço é retirado emitindo outro: zt-instala --certificado-servico, "
                             "que revoga o anterior)";
                    break;
                }
        return false;
    }
    return GravaRevogados(ac.get(), acChave.get(), alvos, lista, erro);
}

uint64_t ZtComOrdemDoServico(const std::string& serie) {
    if (serie.size() != 2 * kBytesSerieOrdenada || std::strtoul(serie.substr(0, 2).c_str(), nullptr, 16) != kMarcaOrdem)
        return 0;
    uint64_t ordem = 0;
    for (char c : serie.substr(2, 16)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
        ordem = ordem << 4 | static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return ordem;
}

uint64_t ZtComNumeroDaLista(const X509_CRL* lista) {
    auto* n = static_cast<ASN1_INTEGER*>(X509_CRL_get_ext_d2i(lista, NID_crl_number, nullptr, nullptr));
    uint64_t v = 0;
    if (n && ASN1_INTEGER_get_uint64(&v, n) != 1) v = 0;
    ASN1_INTEGER_free(n);
    ERR_clear_error();
    return v;
}

bool ZtComUltimaListaEmitida(const std::string& lista, X509* autoridade, uint64_t* numero, std::string* erro) {
    EstadoLista e;
    if (!LeUltima(autoridade, lista, &e, erro)) return false;
    *numero = e.ultima;
    return true;
}

bool ZtComRevogaSerie(const std::string& pastaAutoridadeDada, const std::string& serieDada, const std::string& lista,
                      std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    // As OpenSSL and the index write it: upper case, whole bytes, no separators.
    std::string serie;
    for (char c : serieDada)
        if (c != ':') serie += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (serie.size() % 2 != 0) serie = "0" + serie;
    while (serie.size() > 2 && serie.compare(0, 2, "00") == 0) serie.erase(0, 2);
    if (!SerieValida(serie)) {
        *erro = "número de série inválido: " + serieDada + " (hexadecimal, como o certificado o mostra)";
        return false;
    }
    X509Ptr ac;
    ChavePtr acChave;
    if (!LeAutoridade(pasta, &ac, &acChave, erro)) return false;
    // The index only names it; one that is lost or damaged does not stop a revocation.
    std::vector<Emitido> emitidos;
    std::string semIndice;
    std::string nome = "?";
    if (LeIndice(pasta, ac.get(), acChave.get(), &emitidos, &semIndice)) {
        for (const Emitido& e : emitidos) {
            if (e.serie != serie) continue;
            if (e.servico) {
                *erro = "o número de série " + serie + " é do certificado do serviço, retirado emitindo outro: "
                        "zt-instala --certificado-servico, que revoga o anterior";
                return false;
            }
            nome = e.nome;
        }
    }
    return GravaRevogados(ac.get(), acChave.get(), {{serie, nome}}, lista, erro);
}

bool ZtComRevogaArquivo(const std::string& pastaAutoridadeDada, const std::string& arquivo, const std::string& lista,
                        std::string* nome, std::string* serie, std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    X509Ptr ac;
    ChavePtr acChave;
    if (!LeAutoridade(pasta, &ac, &acChave, erro)) return false;
    X509Ptr x = LeCertificado(arquivo);
    const bool daAutoridade = x && X509_verify(x.get(), acChave.get()) == 1;
    ERR_clear_error();
    if (!x || !daAutoridade) {
        *erro = "o arquivo " + arquivo + (x ? " não traz um certificado desta autoridade" : " não traz um certificado legível");
        return false;
    }
    if ((X509_get_extension_flags(x.get()) & EXFLAG_XKUSAGE) &&
        (X509_get_extended_key_usage(x.get()) & XKU_SSL_SERVER)) {
        *erro = "o arquivo " + arquivo + " traz o certificado do serviço, retirado emitindo outro: zt-instala "
                "--certificado-servico, que revoga o anterior";
        return false;
    }
    char cn[256] = {};
    *nome = X509_NAME_get_text_by_NID(X509_get_subject_name(x.get()), NID_commonName, cn, sizeof cn) > 0 ? cn : "?";
    if (!NomeValido(*nome)) *nome = "?";
    *serie = SerieTexto(x.get());
    return GravaRevogados(ac.get(), acChave.get(), {{*serie, *nome}}, lista, erro);
}

bool ZtComRefazRevogados(const std::string& pastaAutoridadeDada, const std::string& lista, int* revogados,
                         std::string* erro) {
    const std::string pasta = Barra(pastaAutoridadeDada);
    X509Ptr ac;
    ChavePtr acChave;
    if (!LeAutoridade(pasta, &ac, &acChave, erro)) return false;
    EstadoLista e;
    if (!LeUltima(ac.get(), lista, &e, erro)) return false;
    // The list there, even an old one, only adds entries.
    bool ausente = false;
    e.crl = LeListaDaAutoridade(acChave.get(), lista, &ausente);
    if (e.crl) e.numero = ZtComNumeroDaLista(e.crl.get());
    const std::string registro = CaminhoRegistro(lista);
    if (!e.registro.existe && !e.crl) {
        *erro = "sem o registro de revogações " + registro + " nem uma lista de revogados desta autoridade em " + lista +
                ": restaure um dos dois de uma cópia de segurança";
        return false;
    }
    // A record restored from an old copy is behind the registry's number:
    // it is complete only with a list at least that new.
    const uint64_t noRegistry = NumeroNoRegistry(ac.get());
    if (e.registro.maior < noRegistry && e.numero < noRegistry) {
        *erro = "o registro de revogações " + registro + " (até a lista número " + std::to_string(e.registro.maior) +
                ") é mais antigo que a última lista emitida (número " + std::to_string(noRegistry) +
                ") e não há lista atual em " + lista + ": restaure o registro ou a lista de uma cópia atual";
        return false;
    }
    return EmiteLista(ac.get(), acChave.get(), lista, e, {}, erro, revogados);
}

namespace {

// A bundle's parts: its certificate, its key, the authorities after it and
// the revocation list, when it carries one.
struct PartesPacote {
    std::vector<X509Ptr> certificados;
    ChavePtr chave;
    CrlPtr lista;
};
bool LePartes(const std::string& caminho, PartesPacote* p) {
    BIO* bio = BIO_new_file(caminho.c_str(), "r");
    if (!bio) return false;
    while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) p->certificados.emplace_back(x);
    BIO_free(bio);
    p->chave = LeChave(caminho);
    bio = BIO_new_file(caminho.c_str(), "r");
    if (bio) p->lista.reset(PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    ERR_clear_error();
    return true;
}
// The authority of the bundle that signed its list; null when none did.
X509* DonaDaLista(const PartesPacote& p) {
    for (size_t i = 1; i < p.certificados.size(); ++i)
        if (p.lista && X509_CRL_verify(p.lista.get(), X509_get0_pubkey(p.certificados[i].get())) == 1) {
            ERR_clear_error();
            return p.certificados[i].get();
        }
    ERR_clear_error();
    return nullptr;
}

}  // namespace

bool ZtComPacoteDoCaixa(const std::string& novo, const std::string& atual, std::string* conteudo,
                        bool* mesmaAutoridade, std::string* erro) {
    *mesmaAutoridade = false;
    PartesPacote n, a;
    X509* dona = LePartes(novo, &n) && n.chave && n.certificados.size() >= 2 ? DonaDaLista(n) : nullptr;
    if (!dona) {
        *erro = "o arquivo " + novo + " não traz a lista de revogados da autoridade (um pacote feito antes dela): "
                "emita-o de novo na retaguarda com zt-instala --certificado-cliente";
        return false;
    }
    const X509_CRL* lista = n.lista.get();
    if (LePartes(atual, &a)) {
        for (size_t i = 1; i < a.certificados.size() && !*mesmaAutoridade; ++i)
            *mesmaAutoridade = X509_cmp(a.certificados[i].get(), dona) == 0;
        if (*mesmaAutoridade && DonaDaLista(a) && X509_cmp(DonaDaLista(a), dona) == 0 &&
            ZtComNumeroDaLista(a.lista.get()) > ZtComNumeroDaLista(lista))
            lista = a.lista.get();
    }
    conteudo->clear();
    for (const X509Ptr& x : n.certificados) {
        *conteudo += CertificadoPem(x.get());
        if (x == n.certificados.front()) *conteudo += ChavePem(n.chave.get());
    }
    *conteudo += EmPem([&](BIO* b) { return PEM_write_bio_X509_CRL(b, const_cast<X509_CRL*>(lista)); });
    return true;
}

bool ZtComConferePacoteCliente(const std::string& pacote, std::string* erro) {
    auto falha = [&](const std::string& motivo) {
        ERR_clear_error();
        *erro = "o arquivo " + pacote + " não é o pacote de um caixa (certificado de cliente, sua chave e a autoridade, "
                "feito com zt-instala --certificado-cliente na retaguarda): " + motivo;
        return false;
    };
    BIO* bio = BIO_new_file(pacote.c_str(), "r");
    if (!bio) return falha("não foi possível lê-lo");
    std::vector<X509Ptr> certificados;
    while (X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certificados.emplace_back(x);
    BIO_free(bio);
    ChavePtr chave = LeChave(pacote);
    if (certificados.size() < 2) return falha("faltam o certificado ou a autoridade");
    if (!chave) return falha("falta a chave");
    if (X509_check_private_key(certificados[0].get(), chave.get()) != 1)
        return falha("a chave não é a do certificado");
    X509_STORE* loja = X509_STORE_new();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    STACK_OF(X509)* nenhum = sk_X509_new_null();
    for (size_t i = 1; i < certificados.size(); ++i) X509_STORE_add_cert(loja, certificados[i].get());
    bool ok = loja && ctx && nenhum && X509_STORE_CTX_init(ctx, loja, certificados[0].get(), nenhum) == 1;
    std::string motivo = "não foi possível conferi-lo";
    if (ok) {
        // A client's purpose: the service's bundle (or an authority) is not a till's.
        X509_STORE_CTX_set_purpose(ctx, X509_PURPOSE_SSL_CLIENT);
        ok = X509_verify_cert(ctx) == 1;
        if (!ok) motivo = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx));
    }
    if (ok && (X509_get_extension_flags(certificados[0].get()) & EXFLAG_XKUSAGE) &&
        (X509_get_extended_key_usage(certificados[0].get()) & XKU_SSL_SERVER)) {
        ok = false;
        motivo = "é um certificado de serviço";
    }
    sk_X509_free(nenhum);
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(loja);
    if (!ok) return falha(motivo);
    ERR_clear_error();
    return true;
}
