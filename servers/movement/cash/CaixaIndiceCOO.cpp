/*
 * Finds the position of a coupon's header in a day file without reading the whole file for each
 * question. A question opens the file and takes its size and identity, then under the process-wide
 * lock reads in blocks the headers not yet indexed and looks the pair up in a hash map. The
 * positions held for a file cover its headers from 1 up to a stored count, and that count lets the
 * next question read just what was appended.
 */
#include "servers/movement/cash/CaixaIndiceCOO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/Descritor.h"
#include "servers/movement/cash/CaixaArquivos.h"

namespace {

constexpr int64_t kTamanho = sizeof(REG_CX_CC_DISCO);
constexpr size_t kArquivosGuardados = 64;   // day files the process keeps an index of
constexpr int64_t kBloco = 512;             // headers read at once

struct Indice {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    // Headers 1 to this number are in posicoes, with no gap; the next scan resumes right after it.
    int64_t registros = 0;
    std::unordered_map<uint64_t, uint32_t> posicoes;
};

std::mutex g_trava;
std::unordered_map<std::string, Indice> g_indices;
uint64_t g_lidos = 0;

// The ECF fills the low 16 bits, so two different pairs cannot share a key: COO 101 on ECF 2 gives
// 101 * 65536 + 2 = 6619138.
uint64_t Chave(uint32_t coo, uint16_t ecf) { return (static_cast<uint64_t>(coo) << 16) | ecf; }

}  // namespace

bool CIndiceCOO::Procura(const std::string& caminho, int32_t quantidade, uint32_t coo, uint16_t ecf,
                         uint32_t* posicao) {
    *posicao = 0;
    const CDescritor d(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!d.Aberto()) return false;
    struct stat st {};
    if (::fstat(d.Fd(), &st) != 0) return false;
    // The records the caller counted: the file's length may still hold a
    // header whose write never answered, which the next write replaces.
    const int64_t registros = std::max<int64_t>(quantidade, 0);
    // Slot 0 holds no coupon: with slots of 208 bytes, a file of 1456 bytes has 1456 / 208 - 1 = 6
    // headers.
    if (registros > st.st_size / kTamanho - 1) return false;

    std::lock_guard trava(g_trava);
    auto it = g_indices.find(caminho);
    if (it == g_indices.end()) {
        if (g_indices.size() >= kArquivosGuardados) g_indices.clear();
        it = g_indices.emplace(caminho, Indice{}).first;
    }
    Indice& ix = it->second;
    if (ix.dispositivo != st.st_dev || ix.inode != st.st_ino || registros < ix.registros) {
        ix = Indice{};
        ix.dispositivo = st.st_dev;
        ix.inode = st.st_ino;
    }
    std::vector<REG_CX_CC_DISCO> bloco(static_cast<size_t>(kBloco));
    while (ix.registros < registros) {
        const int64_t primeiro = ix.registros + 1;
        const int64_t n = std::min(kBloco, registros - ix.registros);
        const ssize_t lido = ::pread(d.Fd(), bloco.data(), static_cast<size_t>(n * kTamanho), primeiro * kTamanho);
        if (lido != n * kTamanho) {
            g_indices.erase(it);
            return false;
        }
        for (int64_t k = 0; k < n; ++k) {
            const REG_CX_CC_DISCO& c = bloco[static_cast<size_t>(k)];
            // emplace keeps an entry already there and positions only rise, so a repeated pair
            // stays at its lowest position.
            ix.posicoes.emplace(Chave(c.lNumeroCupom, c.iPonteiroECF), static_cast<uint32_t>(primeiro + k));
        }
        ix.registros += n;
        g_lidos += static_cast<uint64_t>(n);
    }
    const auto achado = ix.posicoes.find(Chave(coo, ecf));
    if (achado != ix.posicoes.end()) *posicao = achado->second;
    return true;
}

void CIndiceCOO::Esquece(const std::string& caminho) {
    std::lock_guard trava(g_trava);
    g_indices.erase(caminho);
}

uint64_t CIndiceCOO::CabecalhosLidos() {
    std::lock_guard trava(g_trava);
    return g_lidos;
}
