#pragma once
// The product file's index: a file beside it (its name + ".IDX") that gives,
// for each product pointer (at 20) and for each trimmed, upper-cased code
// text (at 42), the number of the first record that holds it. It only speeds
// the product lookups up; their answers stay those of the scan:
//  - the index counts only when its header names the identity (device,
//    inode, size, modification time in ns) of the product file that the
//    lookup opened, else it is rebuilt from that open file and replaced
//    atomically (a new file renamed over the old one);
//  - the record it names is read from the open file and its key checked;
//  - a key the index does not hold, an index that cannot be read or built,
//    or a product file that changed while it was being opened: the caller
//    scans.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/Descritor.h"

class CZTArqEx;

struct ZtIdentidadeArquivo {
    uint64_t dispositivo = 0;
    uint64_t inode = 0;
    uint64_t tamanho = 0;
    int64_t modificacaoNs = 0;
    bool operator==(const ZtIdentidadeArquivo&) const = default;
};

// The identity of the file at `caminho`; false when it cannot be read.
bool ZtIdentidadeCaminho(const std::string& caminho, ZtIdentidadeArquivo* identidade);

// The index file of a product file.
std::string ZtCaminhoIndiceProdutos(const std::string& caminhoProdutos);

// A code text as the index keeps it: cut at its terminator, trimmed, upper-cased.
std::string ZtChaveCodigoProduto(const std::string& codigo);

// What the index answers for one key.
enum class ZtRespostaIndice {
    registro,   // the key's first record is `*registro`
    duvida,     // no usable answer: scan
};

class CZTIndiceProdutos {
public:
    // Reads the index of `caminhoProdutos` when it names `identidade`;
    // otherwise builds it from `aberto` (the product file opened for this
    // lookup, of that identity), replaces the index file and keeps the built
    // tables. False when neither works.
    bool Prepara(const std::string& caminhoProdutos, const ZtIdentidadeArquivo& identidade, CZTArqEx& aberto);
    ~CZTIndiceProdutos();

    ZtRespostaIndice ProcuraPonteiro(uint32_t ponteiro, int32_t* registro) const;
    ZtRespostaIndice ProcuraCodigo(const std::string& chave, int32_t* registro) const;

private:
    bool Mapeia(const std::string& caminhoIndice, const ZtIdentidadeArquivo& identidade);
    template <typename E, typename Compara>
    ZtRespostaIndice ProcuraTabela(uint64_t base, size_t quantidade, Compara compara, int32_t* registro) const;
    bool Constroi(const std::string& caminhoIndice, const ZtIdentidadeArquivo& identidade, CZTArqEx& aberto);
    void Libera();

    ZtIdentidadeArquivo m_identidade;
    // Reads `n` bytes at `posicao` of the index in use; false past its end.
    bool Le(uint64_t posicao, void* destino, size_t n) const;

    CDescritor m_fd;                           // the index file read, or
    std::vector<unsigned char> m_construido;   // the tables built by this call
    uint64_t m_tamanhoDados = 0;
    // The tables' entry counts, from the header checked when the index was
    // taken (each lookup no longer reads the header again).
    uint32_t m_qtdPonteiros = 0, m_qtdCodigos = 0;
    bool m_pronto = false;
};

// Whether the product lookups use the index (on by default). Off, they scan
// as before: the benchmark and the tests compare both.
void ZtSetIndiceProdutosAtivo(bool ativo);
bool ZtIndiceProdutosAtivo();
