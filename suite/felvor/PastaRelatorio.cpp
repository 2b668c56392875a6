#include "suite/felvor/PastaRelatorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Descritor.h"
#include "platform/win/ZtRoot.h"

namespace felvor {

namespace fs = std::filesystem;

namespace {

// The components of a path, without empty ones and ".".
std::vector<std::string> Componentes(const std::string& caminho) {
    std::vector<std::string> partes;
    size_t i = 0;
    while (i <= caminho.size()) {
        size_t fim = caminho.find('/', i);
        if (fim == std::string::npos) fim = caminho.size();
        std::string parte = caminho.substr(i, fim - i);
        if (!parte.empty() && parte != ".") partes.push_back(std::move(parte));
        i = fim + 1;
    }
    return partes;
}

// A company's name as one folder name: nothing that could leave the folder.
// A control character (below 32, or DEL) in a name would make a file that a
// terminal or a listing acts on (a line feed, an escape sequence).
bool TemControle(const std::string& nome) {
    return std::any_of(nome.begin(), nome.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 127; });
}

}  // namespace

bool NomePastaValido(const std::string& nome) {
    return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string::npos && !TemControle(nome);
}

// The client's file name as the folders below the company's subfolder and
// the file's own name; false for "..", a name that ends in a folder, or an
// absolute name outside the subfolder (spelled as configured or with its
// links resolved).
bool PartesDoArquivo(const std::string& arquivo, const std::string& pastaEmpresa, std::vector<std::string>* partes) {
    if (arquivo.empty() || arquivo.back() == '/' || TemControle(arquivo)) return false;
    std::vector<std::string> nome = Componentes(arquivo);
    if (nome.empty() || std::find(nome.begin(), nome.end(), "..") != nome.end()) return false;
    if (Componentes(fs::path(arquivo).filename().string()).empty()) return false;   // ends in "."
    if (arquivo[0] == '/') {
        std::error_code ec;
        const std::string formas[] = {fs::path(pastaEmpresa).lexically_normal().string(),
                                      fs::weakly_canonical(fs::path(pastaEmpresa), ec).string()};
        bool dentro = false;
        for (const std::string& forma : formas) {
            const std::vector<std::string> pasta = Componentes(forma);
            if (nome.size() > pasta.size() && std::equal(pasta.begin(), pasta.end(), nome.begin())) {
                nome.erase(nome.begin(), nome.begin() + static_cast<ptrdiff_t>(pasta.size()));
                dentro = true;
                break;
            }
        }
        if (!dentro) return false;
    }
    *partes = std::move(nome);
    return true;
}

namespace {

// Creates the folder and the missing ones above it, each 0700.
void CriaPastas(const std::string& pasta) {
    std::string caminho;
    for (const std::string& parte : Componentes(pasta)) {
        caminho += '/' + parte;
        ::mkdir(caminho.c_str(), 0700);
    }
}

// Whether the way to `pasta`, as written and with its links resolved, is
// out of other accounts' reach: each folder holding a step is root's or
// the account's and no other may write in it (unless the sticky bit keeps
// its entries their owners'), and a link on the way is root's or the
// account's. Else false and why in `porque`. A step that cannot be read
// is left to the opening that follows, which fails.
bool CaminhoSeguro(const std::string& pasta, std::string* porque) {
    const uid_t eu = ::geteuid();
    std::error_code ec;
    const std::string resolvido = fs::canonical(pasta, ec).string();
    for (const std::string& forma : {pasta, resolvido}) {
        std::string acima = "/";
        for (const std::string& parte : Componentes(forma)) {
            const std::string caminho = (acima == "/" ? acima : acima + "/") + parte;
            struct stat pai {}, st {};
            if (::stat(acima.c_str(), &pai) != 0 || ::lstat(caminho.c_str(), &st) != 0) return true;
            if ((pai.st_uid != 0 && pai.st_uid != eu) ||
                ((pai.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (pai.st_mode & S_ISVTX) == 0)) {
                *porque = "a pasta " + acima + ", no caminho de " + pasta + ", pode ser alterada por outras contas";
                return false;
            }
            if (S_ISLNK(st.st_mode) && st.st_uid != 0 && st.st_uid != eu) {
                *porque = "a ligação " + caminho + ", no caminho de " + pasta + ", pertence a outra conta";
                return false;
            }
            acima = caminho;
        }
    }
    return true;
}

}  // namespace

// Opens the folder the report goes to, one component at a time without
// following a link: the company's subfolder (created 0700 when missing) and
// the client's folders below it (which must exist). -1 when one is missing,
// a link or no folder.
int AbrePastaRelatorio(const std::string& raiz, const std::string& empresa, const std::vector<std::string>& pastas,
                       std::string* alheia) {
    CriaPastas(raiz);
    std::string porque;
    if (!CaminhoSeguro(raiz, &porque)) {
        if (alheia) *alheia = porque + ": só a conta da instalação pode alterá-la (chmod go-w)";
        return -1;
    }
    CDescritor fd(::open(raiz.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Aberto()) return -1;
    // Another account's folder, or one others may write in, would let them
    // replace a report the company reads: refused, each folder on the way.
    std::string caminho = raiz;
    auto daConta = [&] {
        struct stat st {};
        if (::fstat(fd.Fd(), &st) != 0) return false;
        if (st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
        if (alheia)
            *alheia = "a pasta " + caminho + (st.st_uid != ::geteuid() ? " pertence a outra conta (uid " +
                                                                             std::to_string(st.st_uid) + ")"
                                                                       : " pode ser alterada por outras contas") +
                      ": deve ser da conta da instalação e só ela pode gravar nela (chmod go-w)";
        return false;
    };
    if (!daConta()) return -1;
    if (::mkdirat(fd.Fd(), empresa.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    std::vector<std::string> partes{empresa};
    partes.insert(partes.end(), pastas.begin(), pastas.end());
    for (const std::string& parte : partes) {
        // The folder above is closed once the next one is open.
        fd = CDescritor(::openat(fd.Fd(), parte.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Aberto()) return -1;
        caminho += parte + "/";
        if (!daConta()) return -1;
    }
    return fd.Solta();
}

}  // namespace felvor

std::string PastaRelatorios() {
    std::string pasta = LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "Pasta");
    if (pasta.empty()) pasta = ZtPath("relatorios/");
    if (pasta.back() != '/') pasta += '/';
    return pasta;
}
