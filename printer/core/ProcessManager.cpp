/*
 * Takes a snapshot of the running processes and hands out its entries by index. Atualiza gets the
 * list from the installed function, or from the system when none is installed, normalises the
 * names and adds figures from /proc. The entries stay as read until the next Atualiza, so
 * PegaProcesso has nothing to give before the first. The mutex guards the installed function
 * alone, not an object's entries.
 */
#include "printer/core/ProcessManager.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/text/Texto.h"
#include "platform/win/System.h"

namespace {

std::mutex g_mutexLista;
FuncaoListaProcessos g_lista;

std::vector<RunningProcess> ProcessosListados() {
    FuncaoListaProcessos lista;
    {
        std::scoped_lock trava(g_mutexLista);
        // Copied under the lock and called after it is released, so a list function may itself
        // call DefineListaProcessos without deadlock.
        lista = g_lista;
    }
    return lista ? lista() : RunningProcesses();
}

std::string PrimeiraLinha(const std::string& caminho) {
    std::ifstream in(caminho);
    std::string linha;
    std::getline(in, linha);
    return linha;
}

// Windows' process names: lower case, without extension.
std::string NomeNormalizado(std::string nome) {
    // Cuts at the first dot: "a.b.exe" gives "a", and ".x" gives an empty name, which Atualiza
    // skips.
    const size_t ponto = nome.find('.');
    if (ponto != std::string::npos) nome.resize(ponto);
    return ParaMinusculas(nome);
}

// Priority (nice) and thread count from /proc/<pid>/stat; zeros when unreadable.
void LeEstado(const std::string& pasta, int32_t& prioridade, uint32_t& threads) {
    prioridade = 0;
    threads = 0;
    const std::string linha = PrimeiraLinha(pasta + "/stat");
    // The name may itself hold spaces and parentheses, as in "12 (a) b) S 1", so fields are
    // counted from the last ')'.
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

FuncaoListaProcessos DefineListaProcessos(FuncaoListaProcessos lista) {
    std::scoped_lock trava(g_mutexLista);
    return std::exchange(g_lista, std::move(lista));
}

CProcessManager::~CProcessManager() {
    m_processos.clear();
}

int32_t CProcessManager::Atualiza() {
    m_processos.clear();
    for (const auto& processo : ProcessosListados()) {
        const std::string nome = NomeNormalizado(processo.name);
        if (nome.empty() || processo.id == 0) continue;
        REG_PROCESSO p{};
        CopiaParaCampo(p.cNome, sizeof p.cNome, nome);
        p.lIdProcesso = processo.id;
        // Read into locals: the record is packed, and its fields are not bound to references.
        int32_t prioridade = 0;
        uint32_t threads = 0;
        // A process that has ended since the listing stays in the list, with zeros here.
        LeEstado("/proc/" + std::to_string(processo.id), prioridade, threads);
        p.lPrioridade = prioridade;
        p.lQtdThreads = threads;
        m_processos.push_back(p);
    }
    return Quantidade();
}

bool CProcessManager::PegaProcesso(int32_t indice, REG_PROCESSO* processo) const {
    // On false, *processo is left untouched.
    if (indice < 0 || indice >= Quantidade() || !processo) return false;
    *processo = m_processos[static_cast<size_t>(indice)];
    return true;
}
