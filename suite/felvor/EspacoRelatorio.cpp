#include "suite/felvor/EspacoRelatorio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <map>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"
#include "suite/felvor/PastaRelatorio.h"

namespace felvor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChave = "SOFTWARE\\ZT Rezoruvi\\Relatorios";
constexpr HRESULT kDiscoCheio = static_cast<HRESULT>(0x80070070u);

uint64_t Kb(const char* nome, DWORD padrao) {
    return uint64_t(LeDWordRegistry(HKEY_LOCAL_MACHINE, kChave, nome, padrao)) << 10;
}

// What a regular file takes on its disk; 0 for anything else or nothing.
uint64_t Ocupa(const std::string& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_blocks) * 512 : 0;
}

// The file number of a regular file; 0 for anything else or nothing.
ino_t Numero(const std::string& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_ino : 0;
}

uint64_t UsoDaPasta(const std::string& raiz) {
    uint64_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(raiz, fs::directory_options::skip_permission_denied, ec), fim;
         !ec && it != fim; it.increment(ec))
        n += Ocupa(it->path().string());
    return n;
}

// The client's list of the reports it wrote, kept beside the installation's
// data (a client's name is a folder name, as a company's).
std::string Livro(const std::string& cliente) { return ZtPath("relatorios-clientes/") + cliente; }

// The files the list names that are still the ones the client wrote (the
// same file, not one another client wrote since under that name), each with
// its file number; a name listed again counts as last listed.
std::map<std::string, ino_t> LeLivro(int fd, const std::string& raiz, size_t* linhas) {
    std::string texto;
    char bloco[8192];
    for (ssize_t n; (n = ::pread(fd, bloco, sizeof bloco, static_cast<off_t>(texto.size()))) > 0;)
        texto.append(bloco, static_cast<size_t>(n));
    std::map<std::string, ino_t> listados;
    *linhas = 0;
    for (size_t i = 0, fim; i < texto.size(); i = fim + 1) {
        fim = texto.find('\n', i);
        if (fim == std::string::npos) break;
        ++*linhas;
        const std::string linha = texto.substr(i, fim - i);
        const size_t tab = linha.rfind('\t');
        if (tab == std::string::npos || tab == 0) continue;
        listados[linha.substr(0, tab)] = static_cast<ino_t>(std::strtoull(linha.c_str() + tab + 1, nullptr, 10));
    }
    std::map<std::string, ino_t> vivos;
    for (const auto& [rel, numero] : listados)
        if (Numero(raiz + rel) == numero && Ocupa(raiz + rel) > 0) vivos.emplace(rel, numero);
    return vivos;
}

// The list opened and locked (shared or exclusive); -1 when it cannot be.
CDescritor AbreLivro(const std::string& cliente, int trava) {
    const std::string pasta = ZtPath("relatorios-clientes");
    ::mkdir(pasta.c_str(), 0700);
    CDescritor fd(::open(Livro(cliente).c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Aberto() && ::flock(fd.Fd(), trava) != 0) fd.Fecha();
    return fd;
}

}  // namespace

HRESULT EspacoParaRelatorio(int pasta, const std::string& raiz, const std::string& cliente, EspacoRelatorio* espaco,
                            std::string* motivo) {
    const uint64_t porCliente = Kb("EspacoPorClienteKB", 65536), total = Kb("EspacoTotalKB", 1048576);
    espaco->reserva = Kb("ReservaDiscoKB", 65536);
    struct statvfs sv {};
    if (::fstatvfs(pasta, &sv) != 0 || uint64_t(sv.f_bavail) * sv.f_frsize <= espaco->reserva) {
        *motivo = "o disco de " + raiz + " tem menos que a reserva de " + std::to_string(espaco->reserva >> 10) +
                  " KB (ReservaDiscoKB) livres";
        return kDiscoCheio;
    }
    const uint64_t uso = UsoDaPasta(raiz);
    if (uso >= total) {
        *motivo = "os relatórios em " + raiz + " ocupam " + std::to_string(uso >> 10) + " KB, o limite é " +
                  std::to_string(total >> 10) + " KB (EspacoTotalKB)";
        return kDiscoCheio;
    }
    espaco->maximo = total - uso;
    if (cliente.empty()) return S_OK;
    CDescritor livro;
    if (!NomePastaValido(cliente) || !(livro = AbreLivro(cliente, LOCK_SH)).Aberto()) {
        *motivo = "a lista de relatórios do cliente " + cliente + " não abre";
        return kDiscoCheio;
    }
    size_t linhas = 0;
    uint64_t doCliente = 0;
    for (const auto& vivo : LeLivro(livro.Fd(), raiz, &linhas)) doCliente += Ocupa(raiz + vivo.first);
    if (doCliente >= porCliente) {
        *motivo = "os relatórios do cliente " + cliente + " ocupam " + std::to_string(doCliente >> 10) +
                  " KB, o limite é " + std::to_string(porCliente >> 10) +
                  " KB (EspacoPorClienteKB): apague relatórios antigos dele";
        return kDiscoCheio;
    }
    espaco->maximo = std::min(espaco->maximo, porCliente - doCliente);
    return S_OK;
}

void AnotaRelatorioDoCliente(const std::string& raiz, const std::string& cliente, const std::string& relativo) {
    if (cliente.empty() || !NomePastaValido(cliente) || relativo.find_first_of("\t\n") != std::string::npos) return;
    CDescritor livro = AbreLivro(cliente, LOCK_EX);
    if (!livro.Aberto()) return;
    const ino_t numero = Numero(raiz + relativo);
    if (numero == 0) return;
    size_t linhas = 0;
    std::map<std::string, ino_t> vivos = LeLivro(livro.Fd(), raiz, &linhas);
    vivos[relativo] = numero;
    // Rewritten without the files gone, replaced or named twice once they
    // are most of it: over the list's start, then cut to that, so a crash
    // in between leaves the old lines after the new ones, none forgotten.
    if (linhas + 1 > 2 * vivos.size() + 16) {
        std::string texto;
        for (const auto& [rel, n] : vivos) texto += rel + '\t' + std::to_string(n) + '\n';
        const int modo = ::fcntl(livro.Fd(), F_GETFL);
        if (modo < 0 || ::fcntl(livro.Fd(), F_SETFL, modo & ~O_APPEND) != 0 ||
            ::pwrite(livro.Fd(), texto.data(), texto.size(), 0) != static_cast<ssize_t>(texto.size()) ||
            ::ftruncate(livro.Fd(), static_cast<off_t>(texto.size())) != 0)
            return;
        ::fdatasync(livro.Fd());
        return;
    }
    const std::string linha = relativo + '\t' + std::to_string(numero) + '\n';
    if (::write(livro.Fd(), linha.data(), linha.size()) == static_cast<ssize_t>(linha.size())) ::fdatasync(livro.Fd());
}

}  // namespace felvor
