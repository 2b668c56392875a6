#include "platform/win/ZtRoot.h"
#include "platform/win/ContaInstalacao.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// The account's home from the password database, never from a shared folder
// another user could have made first; empty when the account has none.
std::string PastaPessoal() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd conta{};
    passwd* achada = nullptr;
    if (getpwuid_r(getuid(), &conta, buffer.data(), buffer.size(), &achada) != 0 || !achada || !conta.pw_dir ||
        conta.pw_dir[0] != '/')
        return {};
    return conta.pw_dir;
}

// Everything the installation's programs create is the owner's only: the
// umask gains 077 once per process (it never loses a bit), and is never
// cleared, not even for a moment, since other threads may be creating files.
void MantemArquivosDoDono() {
    static std::once_flag uma;
    std::call_once(uma, [] {
        const mode_t antes = umask(077);
        if ((antes | 077) != 077) umask(antes | 077);
    });
}

// The account of a user id, for messages: "retaguarda (uid 1000)".
std::string NomeDaConta(uid_t uid, std::string* nome = nullptr) {
    passwd pw{}, *achado = nullptr;
    char buf[2048];
    const std::string numero = "uid " + std::to_string(uid);
    const bool conhecida = getpwuid_r(uid, &pw, buf, sizeof buf, &achado) == 0 && achado;
    if (nome) *nome = conhecida ? std::string(pw.pw_name) : "#" + std::to_string(uid);
    return conhecida ? std::string(pw.pw_name) + " (" + numero + ")" : numero;
}

}  // namespace

std::string ZtInstalacaoDeOutraConta(const std::string& comando) {
    const uid_t eu = geteuid();
    for (const std::string& pasta : {ZtRoot(), ZtPath("pki/")}) {
        struct stat st {};
        if (stat(pasta.c_str(), &st) != 0 || st.st_uid == eu) continue;
        std::string conta;
        const std::string dono = NomeDaConta(st.st_uid, &conta);
        return "a instalação " + pasta + " pertence à conta " + dono + ", não a esta (" + NomeDaConta(eu) +
               "): os arquivos que este passo gravasse seriam desta conta, e os servidores e o "
               "serviço daquela não os leriam. Execute-o como aquela conta, com o mesmo ZT_ROOT (por exemplo: "
               "sudo -u " + conta + " env ZT_ROOT=" + ZtRoot() + " " + comando + "); nada foi alterado";
    }
    return {};
}

std::string ZtRoot() {
    MantemArquivosDoDono();
    std::string root;
    if (const char* env = std::getenv("ZT_ROOT"); env && *env) {
        root = env;
    } else {
        const std::string home = PastaPessoal();
        if (home.empty()) {
            std::fprintf(stderr, "ZT_ROOT is not set and this account has no home folder: refusing to start\n");
            std::exit(78);
        }
        root = home + "/.local/share/zt-rezoruvi";
    }
    if (root.back() != '/') root += '/';
    // The folder is made once per distinct root: the clock asks for it on every call.
    thread_local std::string made;
    if (made != root) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        // A root made before (or by hand) with room for others is tightened.
        struct stat st {};
        if (!ec && stat(root.c_str(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
            chmod(root.c_str(), st.st_mode & 0700);
        if (!ec) made = root;
    }
    return root;
}

std::string ZtPath(const std::string& relative) {
    std::string rel = relative;
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    return ZtRoot() + rel;
}
