#include "printer/core/ProcessManager.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/text/Texto.h"
#include "platform/win/CodePage.h"

namespace {

std::string PrimeiraLinha(const std::string& caminho) {
    std::ifstream in(caminho);
    std::string linha;
    std::getline(in, linha);
    return linha;
}

std::string NomeBase(std::string_view caminho) {
    const size_t barra = caminho.rfind('/');
    return std::string(barra == std::string_view::npos ? caminho : caminho.substr(barra + 1));
}

// The kernel keeps 15 characters of a name; a longer one comes from the
// program's file when that starts the same.
std::string NomeDoProcesso(const std::string& pasta) {
    std::string nome = PrimeiraLinha(pasta + "/comm");
    if (nome.size() < 15) return nome;
    char destino[4096];
    const ssize_t n = readlink((pasta + "/exe").c_str(), destino, sizeof destino - 1);
    if (n > 0) {
        const std::string programa = NomeBase(std::string_view(destino, static_cast<size_t>(n)));
        if (programa.starts_with(nome)) return programa;
    }
    return nome;
}

// Windows' process names: lower case, without folder and extension.
std::string NomeNormalizado(const std::string& nome) {
    std::string base = NomeBase(nome);
    const size_t ponto = base.find('.');
    if (ponto != std::string::npos) base.resize(ponto);
    return ParaMinusculas(Utf8ToCp1252(base));
}

// Priority (nice) and thread count from /proc/<pid>/stat; zeros when unreadable.
void LeEstado(const std::string& pasta, int32_t& prioridade, uint32_t& threads) {
    prioridade = 0;
    threads = 0;
    const std::string linha = PrimeiraLinha(pasta + "/stat");
    const size_t fim = linha.rfind(')');
    if (fim == std::string::npos) return;
    std::istringstream campos(linha.substr(fim + 1));
    std::string campo;
    // After the name: state is field 3; nice is 19 and num_threads 20.
    for (int i = 3; i <= 20 && campos >> campo; ++i) {
        if (i == 19) std::from_chars(campo.data(), campo.data() + campo.size(), prioridade);
        if (i == 20) std::from_chars(campo.data(), campo.data() + campo.size(), threads);
    }
}

}  // namespace

CProcessManager::~CProcessManager() {
    m_processos.clear();
}

int32_t CProcessManager::Atualiza() {
    m_processos.clear();
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (const dirent* e = readdir(proc)) {
        uint32_t id = 0;
        const char* fim = e->d_name + std::strlen(e->d_name);
        const auto r = std::from_chars(e->d_name, fim, id);
        if (r.ec != std::errc() || r.ptr != fim || id == 0) continue;
        const std::string pasta = std::string("/proc/") + e->d_name;
        const std::string nome = NomeNormalizado(NomeDoProcesso(pasta));
        if (nome.empty()) continue;   // gone meanwhile
        REG_PROCESSO p{};
        std::strncpy(p.cNome, nome.c_str(), sizeof p.cNome - 1);
        p.lIdProcesso = id;
        LeEstado(pasta, p.lPrioridade, p.lQtdThreads);
        m_processos.push_back(p);
    }
    closedir(proc);
    return Quantidade();
}

bool CProcessManager::PegaProcesso(int32_t indice, REG_PROCESSO* processo) const {
    if (indice < 0 || indice >= Quantidade() || !processo) return false;
    *processo = m_processos[static_cast<size_t>(indice)];
    return true;
}
