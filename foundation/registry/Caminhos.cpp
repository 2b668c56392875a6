/*
 * Groups path handling, temporary files, file system checks and a checksum. The path functions
 * work on text alone, with '/' as separator, and never look at the disk. The others go to the file
 * system and report failure through their result, as false, an empty string or an HRESULT, without
 * throwing on the usual errors. ExtraiDiretorio keeps the trailing separator, and the functions
 * that build on a folder rely on such details.
 */
#include "foundation/registry/Caminhos.h"

#include "platform/win/ArquivoTemporario.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Descritor.h"
#include "platform/win/FileShare.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSep = '/';

bool Termina(const std::string& s, char c) { return !s.empty() && s.back() == c; }

HRESULT ErroComoHResult(int err) {
    // Packs a Win32 code into the low 16 bits of a failure HRESULT: code 5 gives 0x80070005.
    return static_cast<HRESULT>(0x80070000u | (Win32ErrorFromErrno(err) & 0xFFFFu));
}

bool EhPasta(const std::string& caminho) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ConcatenaCaminho(const char* pasta, const char* nome) {
    // A null part counts as absent and the other is returned alone; two nulls give an empty
    // string.
    if (!nome) return pasta ? pasta : "";
    if (!pasta) return nome;
    return ConcatenaCaminho(std::string(pasta), std::string(nome));
}

std::string ConcatenaCaminho(const std::string& pasta, const std::string& nome) {
    // An empty folder must not add a separator, or a relative name would turn into one at the
    // root.
    if (pasta.empty()) return nome;
    // Exactly one separator is wanted at the join: "a/" with "/b" drops one, "a" with "b" gains
    // one, and the mixed cases already have it. An empty name still gives "a/".
    const bool barraPasta = Termina(pasta, kSep);
    const bool barraNome = !nome.empty() && nome.front() == kSep;
    if (barraPasta && barraNome) return pasta + nome.substr(1);
    if (!barraPasta && !barraNome) return pasta + kSep + nome;
    return pasta + nome;
}

std::string TrocaExtensao(const char* caminho, const char* extensao) {
    if (!caminho || !extensao) return "";
    return TrocaExtensao(std::string(caminho), std::string(extensao));
}

std::string TrocaExtensao(const std::string& caminho, const std::string& extensao) {
    if (caminho.empty()) return "";
    std::string base = caminho;
    const size_t ponto = caminho.rfind('.');
    if (ponto != std::string::npos) {
        // A separator after the last dot means the dot belongs to a folder, not to the file name.
        // "a.b/c" with "txt" therefore gives "a.b/c.txt", while "a.txt" with "bak" gives "a.bak".
        const size_t barra = caminho.find(kSep, ponto);
        if (barra == std::string::npos) {
            base = caminho.substr(0, ponto);
        } else if (barra + 1 == caminho.size()) {
            return caminho;   // a folder whose name holds the dot
        }
    }
    // The dot is optional in the argument. An empty extension still leaves a final dot, so "a.txt"
    // becomes "a.".
    if (extensao.empty() || extensao.front() != '.') base += '.';
    return base + extensao;
}

std::string ExtraiDiretorio(const std::string& caminho) {
    const size_t barra = caminho.rfind(kSep);
    // The separator stays in the result, so "/x/y" gives "/x/" and a file at the root gives "/". A
    // bare name gives an empty string.
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

std::string ExtraiNomeArquivo(const char* caminho) { return caminho ? ExtraiNomeArquivo(std::string(caminho)) : ""; }

std::string ExtraiNomeArquivo(const std::string& caminho) {
    const size_t barra = caminho.rfind(kSep);
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::string ExtraiNomeSemExtensao(const std::string& caminho) {
    const std::string nome = ExtraiNomeArquivo(caminho);
    // The search runs on the name alone, so a dot in a folder is not mistaken for an extension. A
    // name such as ".abc" gives an empty string.
    const size_t ponto = nome.rfind('.');
    return ponto == std::string::npos ? nome : nome.substr(0, ponto);
}

std::string ExtraiExtensao(const std::string& caminho) {
    const size_t ponto = caminho.rfind('.');
    if (ponto == std::string::npos || caminho.find(kSep, ponto) != std::string::npos) return "";
    return caminho.substr(ponto + 1);
}

bool TemExtensao(const std::string& caminho) {
    const size_t ponto = caminho.rfind('.');
    // "a." counts as having an extension, although ExtraiExtensao returns an empty string for it.
    return ponto != std::string::npos && caminho.find(kSep, ponto) == std::string::npos;
}

std::string ExtraiUnidade(const std::string& caminho) {
    // A double separator marks a machine name: "//srv/x/y" gives "//srv/", and "//srv" gains the
    // closing separator. Other absolute paths give "/" and relative ones give nothing.
    if (caminho.size() > 2 && caminho[0] == kSep && caminho[1] == kSep) {
        const size_t barra = caminho.find(kSep, 2);
        return barra == std::string::npos ? caminho + kSep : caminho.substr(0, barra + 1);
    }
    if (!caminho.empty() && caminho[0] == kSep) return std::string(1, kSep);
    return "";
}

std::string CaminhoRemoto(const std::string& maquina, const std::string& caminho) {
    if (maquina.empty()) return caminho;
    std::string nomeMaquina;
    for (char c : maquina)
        if (c != kSep && c != '\\') nomeMaquina += c;
    std::string resto = caminho;
    // A machine name already in the path is replaced, not nested: "//old/d/f" for machine "new"
    // gives "//new/d/f".
    if (resto.size() > 2 && resto[0] == kSep && resto[1] == kSep) {
        const size_t barra = resto.find(kSep, 2);
        resto = barra == std::string::npos ? std::string() : resto.substr(barra + 1);
    }
    while (!resto.empty() && resto.front() == kSep) resto.erase(0, 1);
    return std::string(2, kSep) + nomeMaquina + kSep + resto;
}

std::string PegaDiretorioTemporario() {
    const std::string pasta = ZtPath("tmp/");
    std::error_code ec;
    fs::create_directories(pasta, ec);
    return pasta;
}

std::string GeraArquivoTemporario(const char* prefixo) {
    // Like the platform's unique names: at most three characters of the prefix.
    std::string p = prefixo ? std::string(prefixo).substr(0, 3) : std::string("ZT");
    // A separator in the prefix would send the file to another folder, so it is replaced.
    for (char& c : p)
        if (c == kSep) c = '_';
    std::string modelo = PegaDiretorioTemporario() + p + "XXXXXX.tmp";
    // mkstemps fills in the six X's inside `modelo` and creates the file in one step, so two
    // callers cannot get the same name. The 4 is the length of ".tmp", which must stay untouched.
    CDescritor fd(::mkstemps(modelo.data(), 4));
    if (!fd.Aberto()) return "";
    // The empty file stays on disk to hold its name; deleting it is up to the caller.
    fd.Fecha();
    return modelo;
}

std::string GeraNomeTemporario(const std::string& prefixo) {
    // The counter makes names with the same prefix differ within the process even when the three
    // random characters repeat. It is atomic because threads share it, while each thread has its
    // own generator. No file is created here.
    static std::atomic<int> contador{0};
    static const char kCaracteres[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::mt19937 gerador{std::random_device{}()};
    std::uniform_int_distribution<int> sorteio(0, 35);
    std::string nome = prefixo;
    for (int i = 0; i < 3; ++i) nome += kCaracteres[sorteio(gerador)];
    return nome + std::to_string(++contador) + ".tmp";
}

void GeraNomeTemporario(const char* prefixo, char* buffer, size_t tamanho) {
    if (!buffer || tamanho == 0) return;
    const std::string nome = GeraNomeTemporario(std::string(prefixo ? prefixo : ""));
    // One byte is kept for the terminator, so a buffer of 8 receives at most 7 characters. A short
    // buffer can lose the counter that tells names apart.
    const size_t n = std::min(nome.size(), tamanho - 1);
    std::memcpy(buffer, nome.data(), n);
    buffer[n] = '\0';
}

bool GravaArquivoAtomico(const std::string& caminho, const std::string& conteudo) {
    return GravaPorTemporario(caminho, conteudo);
}

bool ArquivoExiste(const std::string& caminho) {
    if (caminho.empty()) return false;
    DWORD erro = 0;
    SharedFile f = SharedFile::Open(caminho, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, &erro);
    if (f.valid()) return true;
    // Only "file not found" can mean absent. A file that is locked or denied to this user still
    // exists, so other errors count as true.
    if (erro != ERROR_FILE_NOT_FOUND) return true;
    // Linux answers ENOENT also when a folder of the path is missing; that case
    // is "path not found", which counts as existing.
    const std::string pasta = ExtraiDiretorio(caminho);
    return !pasta.empty() && !EhPasta(pasta);
}

bool DiretorioExiste(const std::string& caminho) {
    if (caminho.empty()) return false;
    CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.Aberto();
}

bool CriaDiretorios(const std::string& caminho) {
    if (caminho.empty()) return false;
    std::error_code ec;
    fs::create_directories(caminho, ec);
    // create_directories returns false when the folder was already there, so its result is ignored
    // and the error code and the folder itself decide.
    return !ec && EhPasta(caminho);
}

bool PodeGravar(const std::string& caminho) {
    if (caminho.empty()) return false;
    if (EhPasta(caminho)) {
        // Writing into a folder is tested by really creating a file, which covers permissions and
        // read-only volumes alike.
        const std::string prova = ConcatenaCaminho(caminho, std::string("HV0001.tmp"));
        // Remembers whether the probe file was there before, so that a file belonging to someone
        // else is not deleted below. Opening without truncation also keeps its contents.
        const bool existia = ::access(prova.c_str(), F_OK) == 0;
        CDescritor fd(::open(prova.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!fd.Aberto()) return false;
        fd.Fecha();
        if (!existia) ::unlink(prova.c_str());
        return true;
    }
    // A missing file gives false and is not created by the test.
    if (::access(caminho.c_str(), F_OK) != 0) return false;
    CDescritor fd(::open(caminho.c_str(), O_RDWR | O_CLOEXEC));
    return fd.Aberto();
}

bool MoveArquivo(const std::string& origem, const std::string& destino, bool falhaSeExiste) {
    std::error_code ec;
    const auto opcao = falhaSeExiste ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    // Copying and then deleting also works between file systems, where a plain rename fails. The
    // source is removed only after a complete copy, so a failed copy leaves it in place.
    if (!fs::copy_file(origem, destino, opcao, ec) || ec) return false;
    ::unlink(origem.c_str());
    return true;
}

HRESULT ApagaDiretorio(const std::string& pasta) {
    const std::string raiz = Termina(pasta, kSep) ? pasta : pasta + kSep;
    std::error_code ec;
    fs::directory_iterator it(raiz, ec);
    if (ec) return ErroComoHResult(ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const std::string nome = it->path().string();
        // A link to a folder is removed as a link and not entered, so the contents of its target
        // survive.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            const HRESULT hr = ApagaDiretorio(nome);
            // The first failure in a subfolder stops the work, and what was already deleted stays
            // deleted.
            if (hr != 0) return hr;
        } else if (::unlink(nome.c_str()) != 0) {
            break;   // the folder removal below reports the failure
        }
    }
    // The trailing separator is removed unless the path is the root itself, which would become
    // empty.
    const std::string alvo = raiz.size() > 1 ? raiz.substr(0, raiz.size() - 1) : raiz;
    if (::rmdir(alvo.c_str()) == 0) return 0;
    // A file closed a moment ago by another program may still hold the folder.
    Sleep(500);
    if (::rmdir(alvo.c_str()) == 0) return 0;
    // The code comes from the second removal. An entry that could not be deleted therefore shows
    // up as a folder that is not empty, not with its own error.
    return ErroComoHResult(errno);
}

uint32_t CalculaCRC32(const void* dados, size_t tamanho, uint32_t* inicio) {
    std::array<uint32_t, 256> tabela{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Builds the table for the reflected CRC-32 polynomial, eight shifts for each byte value;
        // entry 1 becomes 0x77073096.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tabela[i] = c;
    }
    // Starts at zero and skips the final inversion, so results differ from the common CRC-32,
    // which starts with all bits set and inverts at the end. Passing the previous result through
    // `inicio` continues the sum, so two calls over consecutive halves equal one over the whole.
    uint32_t crc = inicio ? *inicio : 0;
    const auto* p = static_cast<const unsigned char*>(dados);
    // Null data is skipped whatever the size, and the starting value comes back unchanged.
    for (size_t i = 0; p && i < tamanho; ++i) crc = tabela[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    if (inicio) *inicio = crc;
    return crc;
}
