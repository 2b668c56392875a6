#include "pos/app/testing/InstalacaoModelo.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

namespace fs = std::filesystem;

namespace {

std::string SemBarra(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Name, size and modification time of every file below `pasta` (sorted).
void Descreve(const fs::path& pasta, std::ostringstream& selo) {
    std::error_code ec;
    std::vector<std::string> linhas;
    for (fs::recursive_directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ef;
        if (!it->is_regular_file(ef)) continue;
        const auto tamanho = it->file_size(ef);
        const auto quando = it->last_write_time(ef).time_since_epoch().count();
        linhas.push_back(it->path().string() + '\t' + std::to_string(tamanho) + '\t' + std::to_string(quando));
    }
    std::sort(linhas.begin(), linhas.end());
    for (const std::string& l : linhas) selo << l << '\n';
}

// What the installation is made of: the build's programs and libraries and
// the installation's data. A change to any of them makes the folder again.
std::string Selo() {
    std::ostringstream selo;
    Descreve(ZtBinDir(), selo);
    Descreve(ZtSourceDir() + "data", selo);
    return selo.str();
}

std::string Le(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The folder of this build's installation, as long as a test's root
// (ZtTempRoot: "<temp>/zt-test-XXXXXX/"), named after the build's folder.
std::string PastaModelo() {
    const std::string chave = ZtBinDir() + '\n' + ZtSourceDir();
    size_t h = std::hash<std::string>{}(chave);
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string sufixo;
    for (int i = 0; i < 6; ++i, h /= 36) sufixo += kLetras[h % 36];
    return fs::temp_directory_path().string() + "/zt-modl-" + sufixo + "/";
}

// Every occurrence of `de` in the files below `raiz` replaced by `para`
// (both as long, so no file changes its length or layout).
bool TrocaCaminho(const fs::path& raiz, const std::string& de, const std::string& para) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(raiz, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ef;
        if (!it->is_regular_file(ef)) continue;
        std::string bytes = Le(it->path());
        bool mudou = false;
        for (size_t p = bytes.find(de); p != std::string::npos; p = bytes.find(de, p + para.size())) {
            bytes.replace(p, de.size(), para);
            mudou = true;
        }
        if (!mudou) continue;
        std::ofstream f(it->path(), std::ios::binary | std::ios::trunc);
        if (!(f << bytes) || !f.flush()) return false;
    }
    return !ec;
}

bool Vazia(const fs::path& pasta) {
    std::error_code ec;
    return fs::is_directory(pasta, ec) && fs::directory_iterator(pasta, ec) == fs::directory_iterator();
}

void Esvazia(const fs::path& pasta) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) fs::remove_all(e.path(), ec);
}

// Held while the folder is checked, made and copied: the tests of one build
// running side by side make it once and never copy it half made.
class CTrava {
public:
    explicit CTrava(const std::string& caminho) : m_fd(::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CTrava() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CTrava(const CTrava&) = delete;
    CTrava& operator=(const CTrava&) = delete;
    bool Presa() const { return m_fd >= 0; }

private:
    int m_fd;
};

}  // namespace

bool CopiaInstalacaoModelo(const std::function<bool(const std::string& raiz)>& monta) {
    const char* atual = std::getenv("ZT_ROOT");
    if (!atual || !*atual) return false;
    const std::string destino = SemBarra(atual);
    const std::string pasta = PastaModelo();
    const std::string modelo = SemBarra(pasta);
    if (destino.size() != modelo.size() || !Vazia(destino)) return false;

    CTrava trava(modelo + ".trava");
    if (!trava.Presa()) return false;
    const std::string caminhoSelo = modelo + ".selo";
    const std::string selo = Selo();
    std::error_code ec;
    if (Le(caminhoSelo) != selo || !fs::is_directory(modelo, ec)) {
        fs::remove(caminhoSelo, ec);
        fs::remove_all(modelo, ec);
        if (!fs::create_directory(modelo, ec) || !monta(pasta)) {
            fs::remove_all(modelo, ec);
            return false;
        }
        std::ofstream f(caminhoSelo, std::ios::binary | std::ios::trunc);
        if (!(f << selo) || !f.flush()) return false;
    }
    fs::copy(modelo, destino, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec || !TrocaCaminho(destino, modelo, destino)) {
        Esvazia(destino);
        return false;
    }
    return true;
}
