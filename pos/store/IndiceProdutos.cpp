/*
 * Finds a product's record number by pointer or code through binary search in an index stored
 * beside the product file. Prepara must run first: it adopts the index file when its header
 * matches the given identity, or else builds the tables from the open product file and tries to
 * save them. Either way the layout is the same, a header, then the pointer table, then the code
 * table, and Le hides whether the bytes come from the file or from memory. ProcuraPonteiro and
 * ProcuraCodigo both go through ProcuraTabela, which recomputes an entry's check before giving out
 * its record number.
 */
#include "pos/store/IndiceProdutos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/text/Texto.h"
#include "platform/win/ArquivoTemporario.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/LeituraCadastro.h"

namespace {

constexpr char kAssinatura[8] = {'Z', 'T', 'I', 'D', 'X', 'P', '0', '1'};
// A key holds at most 23 bytes of text, since the rest is zero-filled and at least one zero must
// remain.
constexpr size_t kTamanhoChave = 24;

#pragma pack(push, 1)
// These structs are written to disk byte for byte, so a change of field order or size changes the
// file format. The asserts catch only a change of total size.
struct Cabecalho {
    char cAssinatura[8];
    uint64_t dispositivo;
    uint64_t inode;
    uint64_t tamanho;
    int64_t modificacaoNs;
    uint32_t qtdPonteiros;
    uint32_t qtdCodigos;
    uint64_t verificacao;   // of the bytes above
    // Lies after verificacao, so the header check does not cover it.
    uint8_t reservado[8];
};
static_assert(sizeof(Cabecalho) == 64);

struct EntradaPonteiro {
    uint32_t ponteiro;
    int32_t registro;
    uint32_t verificacao;   // ties the entry to the product file's identity
    uint32_t reservado;
};
static_assert(sizeof(EntradaPonteiro) == 16);

struct EntradaCodigo {
    char chave[kTamanhoChave];
    int32_t registro;
    uint32_t verificacao;
};
static_assert(sizeof(EntradaCodigo) == 32);
#pragma pack(pop)

// The parameter h lets calls be chained: passing the previous result hashes several fields as one
// sequence. A different start value or multiplier makes the stored checks fail, and existing
// indexes are then rebuilt.
uint64_t Fnv(const void* dados, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(dados);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t SementeIdentidade(const ZtIdentidadeArquivo& id) {
    uint64_t h = Fnv(&id.dispositivo, sizeof id.dispositivo);
    h = Fnv(&id.inode, sizeof id.inode, h);
    h = Fnv(&id.tamanho, sizeof id.tamanho, h);
    return Fnv(&id.modificacaoNs, sizeof id.modificacaoNs, h);
}

// Starting from the identity's hash makes the same entry check differently under another product
// file. Only the bytes before verificacao count: 8 in a pointer entry (pointer and record), 28 in
// a code entry (key and record).
uint32_t VerificaEntrada(uint64_t semente, const void* entrada, size_t semVerificacao) {
    return static_cast<uint32_t>(Fnv(entrada, semVerificacao, semente));
}

uint64_t VerificaCabecalho(const Cabecalho& c) { return Fnv(&c, offsetof(Cabecalho, verificacao)); }

bool ChaveCabe(const std::string& chave) { return chave.size() < kTamanhoChave; }

}  // namespace

bool ZtIdentidadeCaminho(const std::string& caminho, ZtIdentidadeArquivo* identidade) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identidade->dispositivo = static_cast<uint64_t>(st.st_dev);
    identidade->inode = static_cast<uint64_t>(st.st_ino);
    identidade->tamanho = static_cast<uint64_t>(st.st_size);
    identidade->modificacaoNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::string ZtCaminhoIndiceProdutos(const std::string& caminhoProdutos) { return caminhoProdutos + ".IDX"; }

// Constroi stores codes in this form and ProcuraCodigo compares bytes without normalizing, so a
// caller must pass its search text through here first.
std::string ZtChaveCodigoProduto(const std::string& codigo) { return ParaMaiusculas(ZtAparaTexto(codigo)); }

CZTIndiceProdutos::~CZTIndiceProdutos() { Libera(); }

void CZTIndiceProdutos::Libera() {
    m_fd.Fecha();
    m_construido.clear();
    m_tamanhoDados = 0;
    m_qtdPonteiros = m_qtdCodigos = 0;
    m_pronto = false;
}

bool CZTIndiceProdutos::Le(uint64_t posicao, void* destino, size_t n) const {
    // The bound check matters most for the memory copy below, which would otherwise run past
    // m_construido.
    if (!m_pronto || posicao + n > m_tamanhoDados) return false;
    if (!m_fd.Aberto()) {
        std::memcpy(destino, m_construido.data() + posicao, n);
        return true;
    }
    // A short read counts as failure. pread takes its own offset, so lookups leave no file
    // position behind for one another.
    return ::pread(m_fd.Fd(), destino, n, static_cast<off_t>(posicao)) == static_cast<ssize_t>(n);
}

bool CZTIndiceProdutos::Prepara(const std::string& caminhoProdutos, const ZtIdentidadeArquivo& identidade,
                                CZTArqEx& aberto) {
    Libera();
    // ProcuraTabela derives the entry checks from this member, so it must be the identity with
    // which the tables were written.
    m_identidade = identidade;
    const std::string caminhoIndice = ZtCaminhoIndiceProdutos(caminhoProdutos);
    if (Mapeia(caminhoIndice, identidade)) return true;
    return Constroi(caminhoIndice, identidade, aberto);
}

namespace {

// A header and tables that hang together and name `identidade`.
bool IndiceValido(const Cabecalho& c, uint64_t tamanho, const ZtIdentidadeArquivo& identidade) {
    if (tamanho < sizeof(Cabecalho)) return false;
    if (std::memcmp(c.cAssinatura, kAssinatura, sizeof kAssinatura) != 0) return false;
    if (c.verificacao != VerificaCabecalho(c)) return false;
    if (c.dispositivo != identidade.dispositivo || c.inode != identidade.inode || c.tamanho != identidade.tamanho ||
        c.modificacaoNs != identidade.modificacaoNs)
        return false;
    // Computed in 64 bits so that large counts cannot wrap. With 2 pointers and 3 codes the file
    // must have exactly 64 + 32 + 96 = 192 bytes; one byte more or less rejects it.
    const uint64_t esperado = sizeof(Cabecalho) + uint64_t{c.qtdPonteiros} * sizeof(EntradaPonteiro) +
                              uint64_t{c.qtdCodigos} * sizeof(EntradaCodigo);
    return esperado == tamanho;
}

}  // namespace

bool CZTIndiceProdutos::Mapeia(const std::string& caminhoIndice, const ZtIdentidadeArquivo& identidade) {
    // Read with a few small reads per lookup: mapping and unmapping the whole
    // index would cost more than the lookup itself.
    CDescritor fd(::open(caminhoIndice.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    struct stat st {};
    Cabecalho c{};
    // The size comes from the open descriptor, not the path, so size and header belong to the same
    // file even if another process renames a new index into place meanwhile.
    if (::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::pread(fd.Fd(), &c, sizeof c, 0) != static_cast<ssize_t>(sizeof c) ||
        !IndiceValido(c, static_cast<uint64_t>(st.st_size), identidade))
        return false;
    // Members change only after every check has passed, so a refused file leaves the cleared state
    // in which Constroi starts.
    m_fd = std::move(fd);
    m_tamanhoDados = static_cast<uint64_t>(st.st_size);
    m_qtdPonteiros = c.qtdPonteiros;
    m_qtdCodigos = c.qtdCodigos;
    m_pronto = true;
    return true;
}

bool CZTIndiceProdutos::Constroi(const std::string& caminhoIndice, const ZtIdentidadeArquivo& identidade,
                                 CZTArqEx& aberto) {
    const uint64_t semente = SementeIdentidade(identidade);
    std::vector<EntradaPonteiro> ponteiros;
    std::vector<EntradaCodigo> codigos;
    std::unordered_set<uint32_t> vistosPonteiros;
    std::unordered_set<std::string> vistosCodigos;
    const int n = ZtQuantidadeRegistros(aberto);
    // More records than the identity's size has room for means that the open file and the identity
    // do not belong together, so nothing is built.
    if (static_cast<uint64_t>(n) * sizeof(REG_DPL_PRODUTOS) > identidade.tamanho) return false;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_PRODUTOS p{};
        // One unreadable record abandons the whole build. m_pronto stays false, and searches then
        // answer duvida.
        if (aberto.LeRegistro(r, &p) != 0) return false;
        // Only the first record of a pointer enters the table: if records 1 and 3 both hold
        // pointer 5, record 1 is kept, as a scan from the start would find.
        if (vistosPonteiros.insert(static_cast<uint32_t>(p.lPonteiroProduto)).second) {
            EntradaPonteiro e{p.lPonteiroProduto, r, 0, 0};
            e.verificacao = VerificaEntrada(semente, &e, offsetof(EntradaPonteiro, verificacao));
            ponteiros.push_back(e);
        }
        const std::string chave = ZtChaveCodigoProduto(TextoDoCampo(p.cCodigo, sizeof p.cCodigo));
        // A code too long for the key is left out, and ProcuraCodigo answers duvida for it. An
        // empty code is indexed like others.
        if (ChaveCabe(chave) && vistosCodigos.insert(chave).second) {
            // The zero fill is needed: both the ordering and the check read all 24 key bytes,
            // padding included.
            EntradaCodigo e{};
            std::memcpy(e.chave, chave.data(), chave.size());
            e.registro = r;
            e.verificacao = VerificaEntrada(semente, &e, offsetof(EntradaCodigo, verificacao));
            codigos.push_back(e);
        }
    }
    std::sort(ponteiros.begin(), ponteiros.end(),
              [](const EntradaPonteiro& a, const EntradaPonteiro& b) { return a.ponteiro < b.ponteiro; });
    // This must stay the same comparison that ProcuraCodigo uses, or the binary search would turn
    // the wrong way and miss keys.
    std::sort(codigos.begin(), codigos.end(), [](const EntradaCodigo& a, const EntradaCodigo& b) {
        return std::memcmp(a.chave, b.chave, kTamanhoChave) < 0;
    });

    Cabecalho c{};
    std::memcpy(c.cAssinatura, kAssinatura, sizeof kAssinatura);
    c.dispositivo = identidade.dispositivo;
    c.inode = identidade.inode;
    c.tamanho = identidade.tamanho;
    c.modificacaoNs = identidade.modificacaoNs;
    c.qtdPonteiros = static_cast<uint32_t>(ponteiros.size());
    c.qtdCodigos = static_cast<uint32_t>(codigos.size());
    // Comes after the identity and counts are filled in, because the check covers them.
    c.verificacao = VerificaCabecalho(c);
    m_construido.resize(sizeof c + ponteiros.size() * sizeof(EntradaPonteiro) + codigos.size() * sizeof(EntradaCodigo));
    unsigned char* destino = m_construido.data();
    std::memcpy(destino, &c, sizeof c);
    destino += sizeof c;
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!ponteiros.empty()) std::memcpy(destino, ponteiros.data(), ponteiros.size() * sizeof(EntradaPonteiro));
    destino += ponteiros.size() * sizeof(EntradaPonteiro);
    if (!codigos.empty()) std::memcpy(destino, codigos.data(), codigos.size() * sizeof(EntradaCodigo));
    m_tamanhoDados = m_construido.size();
    m_qtdPonteiros = c.qtdPonteiros;
    m_qtdCodigos = c.qtdCodigos;
    // The tables in memory are usable from here on, so the result is true whether or not the file
    // gets written.
    m_pronto = true;

    // Written under a name of its own, then renamed over the old index, so
    // that a reader only ever maps a whole index. A failure here only costs
    // the next call another build.
    CArquivoTemporario indice(caminhoIndice);
    if (indice.Escreve(m_construido.data(), m_construido.size())) indice.Conclui();
    return true;
}

namespace {

// Entries of one page of the index: a search whose range fits in it reads
// the range at once instead of one entry per step.
constexpr size_t kBytesJanela = 4096;

}  // namespace

// Binary search of the table of `quantidade` entries of type E from byte
// `base` of the index: `compara(e)` below zero when e comes before the key,
// above when after. The steps read one entry each until the range left fits
// in a page, which is read whole and searched in memory, making the same
// steps. The entry found is checked against the file's identity.
template <typename E, typename Compara>
ZtRespostaIndice CZTIndiceProdutos::ProcuraTabela(uint64_t base, size_t quantidade, Compara compara,
                                                  int32_t* registro) const {
    // The window holds 256 pointer entries or 128 code entries. In a table of 1,000, a pointer
    // search takes at most two single reads before the window is loaded, a code search at most
    // three.
    constexpr size_t kJanela = kBytesJanela / sizeof(E);
    E janela[kJanela];
    size_t baixo = 0, alto = quantidade, inicioJanela = 0;
    bool naJanela = false;
    while (baixo < alto) {
        if (!naJanela && alto - baixo <= kJanela) {
            if (!Le(base + baixo * sizeof(E), janela, (alto - baixo) * sizeof(E))) return ZtRespostaIndice::duvida;
            naJanela = true;
            // From here on meio is still a table position; subtracting inicioJanela turns it into
            // a window position.
            inicioJanela = baixo;
        }
        const size_t meio = baixo + (alto - baixo) / 2;
        E lida;
        if (naJanela)
            lida = janela[meio - inicioJanela];
        else if (!Le(base + meio * sizeof(E), &lida, sizeof(E)))
            return ZtRespostaIndice::duvida;
        const int cmp = compara(lida);
        if (cmp < 0) {
            baixo = meio + 1;
        } else if (cmp > 0) {
            // alto is exclusive, so meio itself leaves the range; the range shrinks at every step
            // and the loop ends.
            alto = meio;
        } else {
            // A damaged entry, or a record number below 1, gives duvida instead of a record.
            // *registro is written only on success.
            if (lida.verificacao != VerificaEntrada(SementeIdentidade(m_identidade), &lida, offsetof(E, verificacao)) ||
                lida.registro < 1)
                return ZtRespostaIndice::duvida;
            *registro = lida.registro;
            return ZtRespostaIndice::registro;
        }
    }
    // A key that is not in the table also gives duvida, never a firm "absent", so the caller scans
    // for it.
    return ZtRespostaIndice::duvida;
}

ZtRespostaIndice CZTIndiceProdutos::ProcuraPonteiro(uint32_t ponteiro, int32_t* registro) const {
    if (!m_pronto) return ZtRespostaIndice::duvida;
    return ProcuraTabela<EntradaPonteiro>(
        sizeof(Cabecalho), m_qtdPonteiros,
        [ponteiro](const EntradaPonteiro& e) { return e.ponteiro < ponteiro ? -1 : e.ponteiro > ponteiro ? 1 : 0; },
        registro);
}

ZtRespostaIndice CZTIndiceProdutos::ProcuraCodigo(const std::string& chave, int32_t* registro) const {
    // The length test also keeps the copy below within procurada.
    if (!m_pronto || !ChaveCabe(chave)) return ZtRespostaIndice::duvida;
    // The code table follows the pointer table: with 1,000 pointers it starts at byte 64 + 16,000
    // = 16,064.
    const uint64_t base = sizeof(Cabecalho) + uint64_t{m_qtdPonteiros} * sizeof(EntradaPonteiro);
    char procurada[kTamanhoChave] = {};
    std::memcpy(procurada, chave.data(), chave.size());
    return ProcuraTabela<EntradaCodigo>(
        base, m_qtdCodigos,
        [&procurada](const EntradaCodigo& e) { return std::memcmp(e.chave, procurada, kTamanhoChave); }, registro);
}

namespace {
// CZTIndiceProdutos does not consult this switch itself; the code that uses the class has to ask
// ZtIndiceProdutosAtivo.
std::atomic<bool> g_indiceAtivo{true};
}

void ZtSetIndiceProdutosAtivo(bool ativo) { g_indiceAtivo = ativo; }
bool ZtIndiceProdutosAtivo() { return g_indiceAtivo; }
