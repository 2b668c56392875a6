// Digests and signatures of the utility library (OpenSSL EVP).
//
// A signed file is its original bytes, ended by a line break (CR LF added
// when the file did not end with one), followed by one line: the Base64 of
// the RSA/SHA-256 signature of everything before it, and CR LF.
//
// The private key is a PEM file named by the registry. It is used only when it
// is a regular file of this user with no rights for group or others (mode
// 0600 or stricter) and an RSA key of at least 2048 bits.
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/ExcecaoCapturada.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"

namespace {

struct LiberaPKey {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PKey = std::unique_ptr<EVP_PKEY, LiberaPKey>;
struct LiberaMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, LiberaMdCtx>;

// The digest `ctx` holds, as 32 hex digits and a NUL.
bool FinalHex(EVP_MD_CTX* ctx, char* saida) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &n) != 1 || n != 16) return false;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < 16; ++i) {
        saida[2 * i] = kHex[digest[i] >> 4];
        saida[2 * i + 1] = kHex[digest[i] & 15];
    }
    saida[32] = '\0';
    return true;
}

bool Md5Hex(const void* dados, size_t tamanho, char* saida) {
    MdCtx ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), dados, tamanho) == 1 && FinalHex(ctx.get(), saida);
}

// The key of `caminho`, only when the file is safe to use (see above).
PKey CarregaChave(const std::string& caminho) {
    if (caminho.empty()) return nullptr;
    {
        const CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.Aberto()) return nullptr;
        struct stat st {};
        if (::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != ::geteuid())
            return nullptr;
    }
    auto pem = JQLLeArquivo(caminho.c_str(), O_NOFOLLOW);
    if (!pem) return nullptr;
    BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
    if (!bio) return nullptr;
    PKey chave(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    OPENSSL_cleanse(pem->data(), pem->size());
    if (!chave || EVP_PKEY_get_base_id(chave.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(chave.get()) < 2048)
        return nullptr;
    return chave;
}

PKey ChaveDoRegistro() {
    return CarregaChave(LeStringRegistry(HKEY_LOCAL_MACHINE, kNuvrelChaveRegistro, kNuvrelValorChave));
}

// The Base64 signature of every byte of the open file `fd` from its start,
// and of `acrescimo` when the file does not end with a line break (which then
// tells, through `precisa`, that it must be appended). Read a block at a
// time: a fiscal file of a busy month is tens of megabytes.
std::optional<std::string> AssinaArquivo(EVP_PKEY* chave, int fd, const std::string& acrescimo, bool* precisa) {
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave) != 1) return std::nullopt;
    std::vector<char> bloco(1 << 16);
    char ultimo = '\n';
    for (off_t posicao = 0;;) {
        const ssize_t n = ::pread(fd, bloco.data(), bloco.size(), posicao);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (EVP_DigestSignUpdate(ctx.get(), bloco.data(), static_cast<size_t>(n)) != 1) return std::nullopt;
        ultimo = bloco[static_cast<size_t>(n) - 1];
        posicao += n;
    }
    *precisa = ultimo != '\n';
    if (*precisa && EVP_DigestSignUpdate(ctx.get(), acrescimo.data(), acrescimo.size()) != 1) return std::nullopt;
    size_t tamanho = 0;
    if (EVP_DigestSignFinal(ctx.get(), nullptr, &tamanho) != 1) return std::nullopt;
    std::string assinatura(tamanho, '\0');
    if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho) != 1)
        return std::nullopt;
    assinatura.resize(tamanho);
    std::string base64(4 * ((tamanho + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                  reinterpret_cast<const unsigned char*>(assinatura.data()), static_cast<int>(tamanho));
    if (n < 0) return std::nullopt;
    base64.resize(static_cast<size_t>(n));
    return base64;
}

bool Confere(EVP_PKEY* chave, const std::string& dados, const std::string& base64) {
    if (base64.empty() || base64.size() % 4 != 0) return false;
    std::string bruto(base64.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bruto.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    if (n < 0) return false;
    if (base64.back() == '=') --n;
    if (base64.size() >= 2 && base64[base64.size() - 2] == '=') --n;
    bruto.resize(static_cast<size_t>(n));
    MdCtx ctx(EVP_MD_CTX_new());
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, chave) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(bruto.data()), bruto.size(),
                            reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
}


// Makes a new RSA-2048 key file, created with mode 0600; never replaces a file.
bool CriaChave(const std::string& caminho) {
    std::error_code ec;
    const auto pasta = std::filesystem::path(caminho).parent_path();
    if (!pasta.empty()) std::filesystem::create_directories(pasta, ec);
    PKey chave(EVP_RSA_gen(2048));
    if (!chave) return false;
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return false;
    bool ok = PEM_write_bio_PrivateKey(bio, chave.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    if (ok) {
        CDescritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        ok = fd.Aberto();
        if (ok) {
            ok = ::fchmod(fd.Fd(), 0600) == 0 &&
                 EscreveTudo(fd.Fd(), std::string(dados, static_cast<size_t>(tamanho))) && ::fsync(fd.Fd()) == 0;
            fd.Fecha();
            if (!ok) ::unlink(caminho.c_str());
        }
    }
    if (dados && tamanho > 0) OPENSSL_cleanse(dados, static_cast<size_t>(tamanho));
    BIO_free(bio);
    return ok;
}

// Splits a signed file into the signed bytes and the Base64 of the last line.
bool SeparaAssinatura(const std::string& conteudo, std::string& dados, std::string& base64) {
    size_t fim = conteudo.size();
    while (fim > 0 && (conteudo[fim - 1] == '\n' || conteudo[fim - 1] == '\r')) --fim;
    if (fim == 0) return false;
    const size_t quebra = conteudo.rfind('\n', fim - 1);
    const size_t inicio = quebra == std::string::npos ? 0 : quebra + 1;
    dados = conteudo.substr(0, inicio);
    base64 = conteudo.substr(inicio, fim - inicio);
    return true;
}

}  // namespace

std::optional<std::string> JQLLeArquivo(const char* caminho, int flagsExtras) {
    if (!caminho || !*caminho) return std::nullopt;
    const CDescritor fd(::open(caminho, O_RDONLY | O_CLOEXEC | flagsExtras));
    if (!fd.Aberto()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string conteudo;
    conteudo.reserve(static_cast<size_t>(st.st_size));
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd(), bloco, sizeof bloco);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        conteudo.append(bloco, static_cast<size_t>(n));
    }
    return conteudo;
}

bool _JQL_GerarMD5_Arquivo(const char* caminho, char* saida) {
    if (!saida) return false;
    try {
        // Read and digested a block at a time: the installed programs are
        // large and the till digests them all at every start.
        if (!caminho || !*caminho) return false;
        const CDescritor fd(::open(caminho, O_RDONLY | O_CLOEXEC));
        if (!fd.Aberto()) return false;
        struct stat st {};
        MdCtx ctx(EVP_MD_CTX_new());
        bool ok = ::fstat(fd.Fd(), &st) == 0 && S_ISREG(st.st_mode) && ctx &&
                  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1;
        std::vector<char> bloco(1 << 20);
        while (ok) {
            const ssize_t n = ::read(fd.Fd(), bloco.data(), bloco.size());
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = EVP_DigestUpdate(ctx.get(), bloco.data(), static_cast<size_t>(n)) == 1;
        }
        char hex[33];
        if (!ok || !FinalHex(ctx.get(), hex)) return false;
        std::memcpy(saida, hex, sizeof hex);
        return true;
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: _JQL_GerarMD5_Arquivo");
        return false;
    }
}

// The MD5 of a short text, as Md5Hex gives it. The cash server digests
// every record it reads (a year's report some million keys of 50 to 80
// characters): looking the algorithm up and making a context each time cost
// several times the digest itself. The algorithm is fetched once per process
// and each thread keeps one context, started again for every text.
static bool Md5HexTexto(const char* texto, size_t tamanho, char* saida) {
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    thread_local const MdCtx ctx(EVP_MD_CTX_new());
    if (!md5 || !ctx) return Md5Hex(texto, tamanho, saida);
    return EVP_DigestInit_ex2(ctx.get(), md5, nullptr) == 1 && EVP_DigestUpdate(ctx.get(), texto, tamanho) == 1 &&
           FinalHex(ctx.get(), saida);
}

// The routine behind _JQL_GerarMD5_String.
static void GerarMD5String(const char* texto, char* saida) {
    if (!saida) return;
    if (!texto) texto = "";
    char hex[33];
    if (Md5HexTexto(texto, std::strlen(texto), hex)) std::memcpy(saida, hex, sizeof hex);
}

// _JQL_GerarMD5_String is an indirect function: every lookup by name asks the
// resolver, which answers null (the entry then looks missing) while the
// control file kNuvrelOcultaMD5String exists in ZT_ROOT. Plain C calls only:
// the resolver may run before the program's own start-up code.
extern "C" {
using FnMD5String = void (*)(const char*, char*);
__attribute__((no_sanitize("address", "undefined"))) static FnMD5String ResolveMD5String() {
    char caminho[4096];
    const char* raiz = std::getenv("ZT_ROOT");
    int n = 0;
    if (raiz && *raiz) {
        n = std::snprintf(caminho, sizeof caminho, "%s/%s", raiz, kNuvrelOcultaMD5String);
    } else {
        const char* home = std::getenv("HOME");
        n = std::snprintf(caminho, sizeof caminho, "%s/.local/share/zt-rezoruvi/%s", home && *home ? home : "/tmp",
                          kNuvrelOcultaMD5String);
    }
    if (n > 0 && static_cast<size_t>(n) < sizeof caminho && ::access(caminho, F_OK) == 0) return nullptr;
    return &GerarMD5String;
}
}
void _JQL_GerarMD5_String(const char* texto, char* saida) __attribute__((ifunc("ResolveMD5String")));

bool _JQL_AssinarArquivo(const char* caminho) {
    try {
        PKey chave = ChaveDoRegistro();
        if (!chave || !caminho) return false;
        const CDescritor fd(::open(caminho, O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.Aberto()) return false;
        struct stat st {};
        if (::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        bool precisa = false;
        const std::optional<std::string> assinatura = AssinaArquivo(chave.get(), fd.Fd(), "\r\n", &precisa);
        return assinatura && EscreveTudo(fd.Fd(), (precisa ? "\r\n" : "") + *assinatura + "\r\n") &&
               ::fsync(fd.Fd()) == 0;
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: _JQL_AssinarArquivo");
        return false;
    }
}

bool JQLVerificaAssinaturaArquivo(const std::string& caminho) {
    try {
        PKey chave = ChaveDoRegistro();
        if (!chave) return false;
        const auto conteudo = JQLLeArquivo(caminho.c_str());
        std::string dados, base64;
        return conteudo && SeparaAssinatura(*conteudo, dados, base64) && Confere(chave.get(), dados, base64);
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: JQLVerificaAssinaturaArquivo");
        return false;
    }
}

bool JQLGaranteChaveAssinatura(const std::string& caminho) {
    try {
        if (ChaveDoRegistro()) return true;
        if (caminho.empty()) return false;
        struct stat st {};
        if (::lstat(caminho.c_str(), &st) != 0) {
            if (!CriaChave(caminho)) return false;
        }
        // An existing file that is no usable key is left alone.
        if (!CarregaChave(caminho)) return false;
        return GravaStringRegistry(HKEY_LOCAL_MACHINE, kNuvrelChaveRegistro, kNuvrelValorChave, caminho) ==
               ERROR_SUCCESS;
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: JQLGaranteChaveAssinatura");
        return false;
    }
}
