#include "servers/movement/presale/SequenciaJQ.h"

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"

namespace {

// What the process knows of one journal: records [desde, ate] have been read,
// and `ultimo` holds the last record of every branch seen there.
struct Conhecido {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    int32_t desde = 1;
    int32_t ate = 0;
    std::map<uint16_t, REG_SEQ_DISCO> ultimo;
};

std::mutex g_trava;
std::map<std::string, Conhecido> g_conhecidos;

constexpr int32_t kBloco = 4096;

// Reads records [primeiro, primeiro + n) in one read.
int LeBloco(CZTArqEx& arquivo, int32_t primeiro, int32_t n, std::vector<REG_SEQ_DISCO>* saida, int32_t* falha) {
    saida->resize(static_cast<size_t>(n));
    int ignorado = 0;
    int r = arquivo.Posiciona('P', primeiro * static_cast<int>(sizeof(REG_SEQ_DISCO)), &ignorado);
    if (r == 0) r = arquivo.LeDados(n * static_cast<int>(sizeof(REG_SEQ_DISCO)), saida->data());
    if (r != 0) *falha = primeiro;
    return r;
}

}  // namespace

void CZTSequenciaJQ::EsqueceTudo() {
    std::lock_guard t(g_trava);
    g_conhecidos.clear();
}

int CZTSequenciaJQ::Obtem(const std::string& pasta, uint16_t filial, uint16_t ecf, Forma forma, uint32_t* numero,
                          const Log& log) const {
    *numero = 0;
    const std::string caminho = ConcatenaCaminho(pasta, m_nome);
    CZTArqEx arquivo;
    // The journal keeps its own rule below (a torn tail is no record and is
    // written over), not the record layer's whole-record refusal.
    arquivo.SetRegistrosInteiros(false);
    int r = arquivo.Abre(caminho.c_str(), 'G', sizeof(REG_SEQ_DISCO), 1, 1);
    if (r != 0) return r;
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return ZTARQ_NAO_ENCONTRADO;
    // Whole records only: a torn tail is no record, and the append lands over it.
    const int32_t total = std::max(0, arquivo.GetQuantidadeRegistros());

    std::lock_guard t(g_trava);
    Conhecido& c = g_conhecidos[caminho];
    if (c.dispositivo != st.st_dev || c.inode != st.st_ino || total < c.ate) {
        c = Conhecido{};
        c.dispositivo = st.st_dev;
        c.inode = st.st_ino;
        c.desde = total + 1;
        c.ate = total;
    }
    std::vector<REG_SEQ_DISCO> bloco;
    int32_t falha = 0;
    // Records appended since the last look, oldest first: each is its branch's last.
    for (int32_t p = c.ate + 1; p <= total && r == 0; p += kBloco) {
        const int32_t n = std::min(kBloco, total - p + 1);
        r = LeBloco(arquivo, p, n, &bloco, &falha);
        if (r == 0) {
            // The branch read out of the packed record (the map takes its key by reference).
            for (const REG_SEQ_DISCO& s : bloco) c.ultimo[static_cast<decltype(s.iPonteiroFilial)>(s.iPonteiroFilial)] = s;
            c.ate = p + n - 1;
        }
    }
    // The branch not seen yet: search back from the oldest record read.
    while (r == 0 && c.ultimo.find(filial) == c.ultimo.end() && c.desde > 1) {
        const int32_t n = std::min(kBloco, c.desde - 1);
        const int32_t primeiro = c.desde - n;
        r = LeBloco(arquivo, primeiro, n, &bloco, &falha);
        if (r != 0) break;
        for (int32_t i = n - 1; i >= 0; --i)
            c.ultimo.emplace(static_cast<decltype(bloco[0].iPonteiroFilial)>(bloco[static_cast<size_t>(i)].iPonteiroFilial),
                             bloco[static_cast<size_t>(i)]);
        c.desde = primeiro;
    }
    if (r != 0) {
        c = Conhecido{};
        if (log) {
            char linha[1200];
            std::snprintf(linha, sizeof linha, "Tentativa de ler: %s, Posicao %d, Erro: %d", caminho.c_str(), falha, r);
            log(linha);
        }
        return r;
    }

    REG_SEQ_DISCO novo{};
    const auto achado = c.ultimo.find(filial);
    if (forma == Forma::CopiaUltimo && achado != c.ultimo.end()) {
        novo = achado->second;
        novo.lNumero += 1;
    } else {
        novo.lNumero = achado != c.ultimo.end() ? achado->second.lNumero + 1 : 1;
        novo.iPonteiroECF = ecf;
        novo.iPonteiroFilial = filial;
    }
    novo.iData = PegaDMAHoje();
    int posicao = 0;
    r = arquivo.GravaRegistro(&novo, &posicao);
    if (r != 0) {
        c = Conhecido{};
        if (log) {
            char linha[1200];
            std::snprintf(linha, sizeof linha, "Tentativa de gravar: %s, Posicao: %d, Erro: %d", caminho.c_str(), 0, r);
            log(linha);
        }
        return r;
    }
    // Keep what was written only when it follows what is known.
    if (posicao == c.ate + 1) {
        c.ate = posicao;
        c.ultimo[filial] = novo;
    } else {
        c = Conhecido{};
    }
    *numero = novo.lNumero;
    return 0;
}
