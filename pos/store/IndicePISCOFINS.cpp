/*
 * Builds a sorted list of (pointer, record) pairs from an open record file and keeps it in memory
 * by path, so later lookups need not read every record again. The caller takes a state with
 * ZtEstadoArquivoPISCOFINS and passes it to ZtIndicePISCOFINSDe, which returns the kept index if
 * state and record count match, and otherwise reads and sorts the records and takes the state once
 * more. Registros then finds one pointer's run by binary search. The map of kept indexes is
 * touched only under the mutex from Trava.
 */
#include "pos/store/IndicePISCOFINS.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/files/ZTArqEx.h"

namespace {

std::atomic<int64_t> g_idadeMinimaNs{2'000'000'000};

std::mutex& Trava() {
    static auto* m = new std::mutex;
    return *m;
}

// One kept index per file path; never destroyed, as a lookup may run at exit.
std::map<std::string, std::shared_ptr<const ZtIndicePISCOFINS>>& Guardados() {
    static auto* g = new std::map<std::string, std::shared_ptr<const ZtIndicePISCOFINS>>;
    return *g;
}

bool EstadoDe(const std::string& caminho, ZtEstadoPISCOFINS::Arquivo* a) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return false;
    a->dispositivo = st.st_dev;
    a->inode = st.st_ino;
    a->tamanho = static_cast<uint64_t>(st.st_size);
    a->modificacaoNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    a->mudancaNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return true;
}

int64_t AgoraNs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool ZtEstadoArquivoPISCOFINS(const std::string& caminho, ZtEstadoPISCOFINS* estado) {
    *estado = {};
    if (!EstadoDe(caminho, &estado->arquivo)) return false;
    // A missing list is recorded as zeros, so its later appearance changes the state and retires
    // the index.
    if (!EstadoDe(caminho + "-RASGADOS", &estado->rasgados)) estado->rasgados = {};
    return true;
}

void ZtSetIdadeMinimaIndicePISCOFINS(int64_t ns) { g_idadeMinimaNs = ns; }

std::pair<const std::pair<uint32_t, int32_t>*, const std::pair<uint32_t, int32_t>*> ZtIndicePISCOFINS::Registros(
    uint32_t ponteiro) const {
    // Records count from 1, so (ponteiro, 0) sorts just before the pointer's first entry. With
    // (5,1), (5,3), (7,2), pointer 5 yields two entries and pointer 6 an empty range. The result
    // points into chaves and lasts only as long as the index.
    const auto inicio = std::lower_bound(chaves.begin(), chaves.end(), std::make_pair(ponteiro, int32_t{0}));
    auto fim = inicio;
    while (fim != chaves.end() && fim->first == ponteiro) ++fim;
    return {chaves.data() + (inicio - chaves.begin()), chaves.data() + (fim - chaves.begin())};
}

std::shared_ptr<const ZtIndicePISCOFINS> ZtIndicePISCOFINSDe(const std::string& caminho,
                                                            const ZtEstadoPISCOFINS& estado, int32_t quantidade,
                                                            CZTArqEx& aberto) {
    {
        std::scoped_lock trava(Trava());
        const auto it = Guardados().find(caminho);
        if (it != Guardados().end() && it->second->estado == estado && it->second->quantidade == quantidade)
            return it->second;
    }
    // Built without the lock, so slow reads hold up no other thread. Two threads may index one
    // path at once; the last to finish decides what is kept.
    auto novo = std::make_shared<ZtIndicePISCOFINS>();
    novo->estado = estado;
    novo->quantidade = quantidade;
    novo->chaves.reserve(static_cast<size_t>(std::max(quantidade, 0)));
    for (int32_t r = 1; r <= quantidade; ++r) {
        REG_DPL_PIS_COFINS c{};
        if (aberto.LeRegistro(r, &c) != 0) {
            novo->primeiroIlegivel = r;
            break;
        }
        novo->chaves.emplace_back(c.lPonteiro, r);
    }
    std::sort(novo->chaves.begin(), novo->chaves.end());
    // The file or its list changed while it was read: this index serves no lookup.
    ZtEstadoPISCOFINS depois;
    if (!ZtEstadoArquivoPISCOFINS(caminho, &depois) || !(depois == estado)) return nullptr;
    const int64_t limite = AgoraNs() - g_idadeMinimaNs.load();
    // Built at second 10 with the 2 s default, the limit is 8: a change at 7.9 lets the index be
    // kept, one at 8.5 does not. A missing list has zero times and passes.
    const bool maduro = std::max(estado.arquivo.modificacaoNs, estado.arquivo.mudancaNs) <= limite &&
                        std::max(estado.rasgados.modificacaoNs, estado.rasgados.mudancaNs) <= limite;
    std::scoped_lock trava(Trava());
    if (maduro)
        Guardados()[caminho] = novo;
    else
        Guardados().erase(caminho);
    return novo;
}

void ZtEsqueceIndicePISCOFINS(const std::string& caminho) {
    std::scoped_lock trava(Trava());
    Guardados().erase(caminho);
}
