#include "suite/felvor/EspacoRelatorio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <set>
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

// The files the list names (each once) that are still there.
std::set<std::string> LeLivro(int fd, const std::string& raiz, size_t* linhas) {
    std::string texto;
    char bloco[8192];
    for (ssize_t n; (n = ::pread(fd, bloco, sizeof bloco, static_cast<off_t>(texto.size()))) > 0;)
        texto.append(bloco, static_cast<size_t>(n));
    std::set<std::string> vivos;
    *linhas = 0;
    for (size_t i = 0, fim; i < texto.size(); i = fim + 1) {
        fim = texto.find('\n', i);
        if (fim == std::string::npos) break;
        ++*linhas;
        std::string rel = texto.substr(i, fim - i);
        if (!rel.empty() && Ocupa(raiz + rel) > 0) vivos.insert(std::move(rel));
    }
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
    for (const std::string& rel : LeLivro(livro.Fd(), raiz, &linhas)) doCliente += Ocupa(raiz + rel);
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
    if (cliente.empty() || !NomePastaValido(cliente) || relativo.find('\n') != std::string::npos) return;
    CDescritor livro = AbreLivro(cliente, LOCK_EX);
    if (!livro.Aberto()) return;
    size_t linhas = 0;
    std::set<std::string> vivos = LeLivro(livro.Fd(), raiz, &linhas);
    vivos.insert(relativo);
    // Rewritten without the files gone or named twice once they are most of it.
    std::string texto;
    if (linhas + 1 > 2 * vivos.size() + 16) {
        for (const std::string& rel : vivos) texto += rel + '\n';
        if (::ftruncate(livro.Fd(), 0) != 0) return;
    } else {
        texto = relativo + '\n';
    }
    if (::write(livro.Fd(), texto.data(), texto.size()) == static_cast<ssize_t>(texto.size())) ::fdatasync(livro.Fd());
}

}  // namespace felvor
