#include "foundation/files/GrupoArquivos.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"


namespace fs = std::filesystem;

namespace {

constexpr const char* kSufixoDiario = ".diario";
constexpr const char* kFimDiario = "fim";

// A kill point of the group's steps: kills the process when ZT_PONTO_MORTE
// names it. Unlike PontoMorte it tells no observer: a synchronisation passes
// some sixty of them, which would crowd every other point out of the day
// soak's window of counted points.
void MorreSe(const std::string& nome) {
    const char* ponto = std::getenv("ZT_PONTO_MORTE");
    if (ponto && nome == ponto) std::raise(SIGKILL);
}

// The journal goes into place whole (written aside, flushed, renamed), so a
// journal found is always complete.
bool GravaDiario(const std::string& diario, const std::vector<ZtArquivoDoGrupo>& arquivos) {
    std::string texto;
    for (const ZtArquivoDoGrupo& a : arquivos) texto += a.temporario + "\n" + a.caminho + "\n";
    texto += std::string(kFimDiario) + "\n";
    CArquivoTemporario parcial(diario, 0600, diario + ".parcial");
    return parcial.Escreve(texto) && parcial.Conclui();
}

// The pairs of a journal. A journal that is not whole, or that names a file
// outside its own folder or a temporary that is not that file's, is refused.
bool LeDiario(const std::string& diario, const std::string& marcador, std::vector<ZtArquivoDoGrupo>* arquivos) {
    std::ifstream f(diario, std::ios::binary);
    if (!f) return false;
    std::vector<std::string> linhas;
    for (std::string linha; std::getline(f, linha);) linhas.push_back(linha);
    if (linhas.empty() || linhas.back() != kFimDiario || linhas.size() % 2 != 1) return false;
    const fs::path pasta = fs::path(diario).parent_path();
    for (size_t i = 0; i + 1 < linhas.size(); i += 2) {
        const std::string& temporario = linhas[i];
        const std::string& caminho = linhas[i + 1];
        if (fs::path(caminho).parent_path() != pasta || temporario.rfind(caminho + marcador, 0) != 0 ||
            temporario.find('/', caminho.size()) != std::string::npos)
            return false;
        arquivos->push_back({temporario, caminho});
    }
    return true;
}

// A temporary already gone was renamed before.
bool Renomeia(const std::vector<ZtArquivoDoGrupo>& arquivos) {
    for (size_t i = 0; i < arquivos.size(); ++i) {
        MorreSe("grupo-antes-renomear-" + std::to_string(i));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(arquivos[i].temporario, ec))) continue;
        if (::rename(arquivos[i].temporario.c_str(), arquivos[i].caminho.c_str()) != 0) return false;
    }
    // One sync of each folder makes every rename in it durable.
    std::set<fs::path> pastas;
    for (const ZtArquivoDoGrupo& a : arquivos)
        if (pastas.insert(fs::path(a.caminho).parent_path()).second) SincronizaPastaDe(a.caminho);
    return true;
}

// The process that wrote a piece named "<name><marker><pid>..."; 0 when the
// name is not such a piece.
pid_t DonoDoNome(const std::string& nome, const std::string& marcador) {
    const size_t p = nome.rfind(marcador);
    if (p == std::string::npos || marcador.empty()) return 0;
    size_t fim = p + marcador.size();
    while (fim < nome.size() && nome[fim] >= '0' && nome[fim] <= '9') ++fim;
    if (fim == p + marcador.size() || fim - p - marcador.size() > 9) return 0;
    return static_cast<pid_t>(std::atol(nome.substr(p + marcador.size(), fim - p - marcador.size()).c_str()));
}

bool Vivo(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

bool TerminaCom(const std::string& texto, const std::string& fim) {
    return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

}  // namespace

std::string ZtDiarioDoGrupo(const std::string& primeiro, const std::string& marcador) {
    return primeiro + marcador + std::to_string(::getpid()) + kSufixoDiario;
}

bool ZtRenomeiaGrupo(const std::vector<ZtArquivoDoGrupo>& arquivos, const std::string& diario) {
    MorreSe("grupo-antes-diario");
    if (!GravaDiario(diario, arquivos)) return false;
    if (!Renomeia(arquivos)) return false;
    MorreSe("grupo-antes-apagar-diario");
    ::unlink(diario.c_str());
    SincronizaPastaDe(diario);
    return true;
}

void ZtConcluiGruposInterrompidos(const std::string& pasta, const std::string& marcador) {
    std::vector<std::string> diarios, temporarios;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ecTipo;
        if (!it->is_regular_file(ecTipo) || it->is_symlink(ecTipo)) continue;
        const std::string nome = it->path().filename().string();
        const pid_t dono = DonoDoNome(nome, marcador);
        if (dono <= 0 || Vivo(dono)) continue;
        (TerminaCom(nome, kSufixoDiario) ? diarios : temporarios).push_back(it->path().string());
    }
    for (const std::string& diario : diarios) {
        std::vector<ZtArquivoDoGrupo> arquivos;
        // A rename that fails leaves the journal for the next time.
        if (LeDiario(diario, marcador, &arquivos) && !Renomeia(arquivos)) continue;
        ::unlink(diario.c_str());
    }
    // What is left of those processes was never in a journal: the groups it
    // belonged to stayed old.
    for (const std::string& temporario : temporarios) {
        std::error_code ecExiste;
        if (fs::exists(fs::symlink_status(temporario, ecExiste))) ::unlink(temporario.c_str());
    }
    if (!diarios.empty() || !temporarios.empty()) SincronizaPastaDe((fs::path(pasta) / "x").string());
}
