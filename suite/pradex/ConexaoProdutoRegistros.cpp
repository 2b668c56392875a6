// The product connection's price tables, IPI, units and the product records
// that the reports read.
#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoProduto.h"

namespace {

// Answered when the output pointer is null, before the record is cleared or a connection is taken
// from the pool.
const HRESULT kArgumentoInvalido = static_cast<HRESULT>(0x80040858u);

// The explicit T at each call fixes how many bytes are written, and memcpy allows offsets that are
// not aligned for T.
template <class T>
void Poe(uint8_t* destino, size_t offset, T valor) {
    std::memcpy(destino + offset, &valor, sizeof valor);
}

// Writes at most largura bytes, measured after the conversion by DaBase, and adds no terminator.
// The zeros after a shorter text come from the caller's memset, so the record must be cleared
// first: "KG" in a field of 11 writes 2 bytes and leaves 9 zero, while a text of 12 loses its last
// byte.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

// A product's light record, prepared once per connection.
struct ConsultaProdutoLight {
    // The statement is bound to these fields by reference, so they are set before each run and the
    // object must stay at one address; Consulta keeps it behind a shared_ptr.
    std::string e;
    long long p = 0;
    std::string codigo, descricao, unidade, classificacao, situacao;
    long long g1 = 0, g2 = 0, g3 = 0, especial = 0;
    // Declared last so that the bound fields exist before the statement is built and are still
    // there when it is destroyed.
    soci::statement st;

    // The LEFT JOIN keeps a product that has no classification row, and COALESCE turns its missing
    // columns into '' and 0; a null read into a plain variable would make soci throw. The into
    // list must follow the order of the SELECT columns.
    explicit ConsultaProdutoLight(CBaseCentral& base)
        : st((base.Sessao().prepare
                  << "SELECT p.codigo, p.descricao, p.unidade, p.grade1, p.grade2, p.grade3,"
                     " COALESCE(k.classificacao, ''), COALESCE(k.especial, 0), COALESCE(k.sit_tributaria, '')"
                     " FROM produto p LEFT JOIN produto_classificacao k ON k.empresa = p.empresa"
                     " AND k.produto = p.ponteiro WHERE p.empresa = :e AND p.ponteiro = :p",
              soci::use(e), soci::use(p), soci::into(codigo), soci::into(descricao), soci::into(unidade),
              soci::into(g1), soci::into(g2), soci::into(g3), soci::into(classificacao), soci::into(especial),
              soci::into(situacao))) {}
};

// Whether a product exists, and its texts: prepared once per connection.
struct ConsultaProdutoExiste {
    std::string e;
    long long p = 0;
    // COUNT yields a row even for an unknown product, so the answer is in this value and not in
    // whether a row came.
    long long existe = 0;
    soci::statement st;

    explicit ConsultaProdutoExiste(CBaseCentral& base)
        : st((base.Sessao().prepare << "SELECT COUNT(*) FROM produto WHERE empresa = :e AND ponteiro = :p",
              soci::use(e), soci::use(p), soci::into(existe))) {}
};

// Kept apart from the existence check because a product may have no row in produto_texto.
struct ConsultaProdutoTexto {
    std::string e;
    long long p = 0;
    std::string t1, t2, t3;
    soci::statement st;

    explicit ConsultaProdutoTexto(CBaseCentral& base)
        : st((base.Sessao().prepare
                  << "SELECT texto1, texto2, texto3 FROM produto_texto WHERE empresa = :e AND produto = :p",
              soci::use(e), soci::use(p), soci::into(t1), soci::into(t2), soci::into(t3))) {}
};

}  // namespace

HRESULT CConexaoProduto::LeTabelaPreco(bool produto, uint16_t tabela, REG_HV_TABELA_PRECOPS* registro) {
    if (!registro) return kArgumentoInvalido;
    std::memset(registro, 0, sizeof *registro);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const std::string tipo = produto ? "P" : "S";
        const long long t = tabela;
        std::string nome;
        long long comIPI = 0;
        // The parameters are bound by position, so the order of the use calls must match :e, :t,
        // :p.
        m_base->Sessao() << "SELECT descricao, ipi_no_preco FROM tabela_preco WHERE empresa = :e AND tipo = :t"
                            " AND ponteiro = :p",
            soci::use(e), soci::use(tipo), soci::use(t), soci::into(nome), soci::into(comIPI);
        // Counted before the test for a row, so a table that does not exist also counts as a read.
        ContaLeituraPradex("tabela_preco");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(registro->cDados, kTabelaPrecoNome, nome, 51);
        // The code is the number asked for, written in decimal, and not a column: table 12 gives
        // "12". The largest, 65535, takes 5 of the 11 bytes.
        PoeTexto(registro->cDados, kTabelaPrecoCodigo, std::to_string(tabela), 11);
        registro->cDados[kTabelaPrecoComIPI] = comIPI != 0 ? 1 : 0;
        return S_OK;
    } catch (const std::exception&) {
        std::memset(registro, 0, sizeof *registro);
        return kPradexBaseIndisponivel;
    }
}

// Fills either the rate or the value, never both, so the caller can tell by the nonzero field
// which one applies.
HRESULT CConexaoProduto::ConsultaIPI(REG_HV_IPI_PEDIDO pedido, REG_HV_IPI_RESPOSTA* resposta) {
    if (!resposta) return kArgumentoInvalido;
    std::memset(resposta, 0, sizeof *resposta);
    if (pedido.lConsulta != 0) return E_INVALIDARG;
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = pedido.lPonteiroProduto, f = pedido.iFilial;
        long long aliquota = 0, valor = 0, usaAliquota = 0;
        // The branch's own row sorts before the row of every branch.
        m_base->Sessao() << "SELECT aliquota, valor_fixo, usa_aliquota FROM produto_ipi WHERE empresa = :e"
                            " AND produto = :p AND (filial = :f OR filial = 0) ORDER BY filial DESC LIMIT 1",
            soci::use(e), soci::use(p), soci::use(f), soci::into(aliquota), soci::into(valor), soci::into(usaAliquota);
        // A product without an IPI row is a normal answer of zeros here, unlike the other reads,
        // which return kPradexNaoEncontrado.
        if (!m_base->Sessao().got_data()) return S_OK;
        // The rate is held to the range of its u16 field: 500 (5.00 %) passes unchanged, 70000
        // becomes 65535 and a negative rate becomes 0. A plain cast would wrap 70000 to 4464.
        if (usaAliquota != 0)
            Poe<uint16_t>(resposta->cDados, kIPIRespostaAliquota, static_cast<uint16_t>(std::clamp(aliquota, 0LL, 65535LL)));
        else
            Poe<int64_t>(resposta->cDados, kIPIRespostaValor, valor);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(resposta, 0, sizeof *resposta);
        return kPradexBaseIndisponivel;
    }
}

// Also serves LeUnidadeRelatorio, which relies on the record being cleared before a connection is
// asked for.
HRESULT CConexaoProduto::LeUnidade(uint16_t unidade, REG_HV_UNIDADEPS* registro) {
    if (!registro) return kArgumentoInvalido;
    std::memset(registro, 0, sizeof *registro);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long u = unidade;
        std::string sigla;
        m_base->Sessao() << "SELECT sigla FROM unidade_medida WHERE empresa = :e AND ponteiro = :u", soci::use(e),
            soci::use(u), soci::into(sigla);
        ContaLeituraPradex("unidade");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(registro->cDados, kUnidadeSigla, sigla, 11);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(registro, 0, sizeof *registro);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoProduto::LeLight(int32_t ponteiro, uint16_t, _REG_PRODUTOLITEPS* produto) {
    if (!produto) return kArgumentoInvalido;
    std::memset(produto, 0, sizeof *produto);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        // Needs the connection held by uso, since prepared reads belong to a connection of the
        // pool and not to this object.
        ConsultaProdutoLight& q = Consulta<ConsultaProdutoLight>();
        // Both parameters are set on every call: the prepared read may last have served another
        // object, with another company and product.
        q.e = ParaBase(m_empresa);
        q.p = ponteiro;
        const bool achou = m_base->LePrimeiraLinha(q.st);
        ContaLeituraPradex("produto_light");
        if (!achou) return kPradexNaoEncontrado;
        // These names refer to the fields of the prepared read, so they hold this product only
        // until the statement runs again.
        const std::string &codigo = q.codigo, &descricao = q.descricao, &unidade = q.unidade,
                          &classificacao = q.classificacao, &situacao = q.situacao;
        const long long g1 = q.g1, g2 = q.g2, g3 = q.g3, especial = q.especial;
        PoeTexto(produto->cDados, kProdutoLiteClassificacao, classificacao, kProdutoLiteTamanhoClassificacao);
        produto->cDados[kProdutoLiteNaturezaEspecial] = static_cast<uint8_t>(especial);
        // An empty situation leaves the byte at the zero set by the memset.
        if (!situacao.empty()) produto->cDados[kProdutoLiteSitTributaria] = static_cast<uint8_t>(situacao[0]);
        Poe<uint16_t>(produto->cDados, kProdutoLiteGrade1, static_cast<uint16_t>(g1));
        Poe<uint16_t>(produto->cDados, kProdutoLiteGrade2, static_cast<uint16_t>(g2));
        Poe<uint16_t>(produto->cDados, kProdutoLiteGrade3, static_cast<uint16_t>(g3));
        // The field ends just short of the next: 80 + 121 is 201, and the classification starts at
        // 202, so a full description still has a zero byte after it.
        PoeTexto(produto->cDados, kProdutoLiteDescricao, descricao, 121);
        PoeTexto(produto->cDados, kProdutoLiteCodigo, codigo, 19);
        PoeTexto(produto->cDados, kProdutoLiteUnidade, unidade, 11);
        return S_OK;
    } catch (const std::exception&) {
        // uso is declared outside the try, so the connection is still held here and its prepared
        // reads can be dropped. The next read then prepares new ones instead of running a
        // statement that failed.
        EsqueceConsultas();
        std::memset(produto, 0, sizeof *produto);
        return kPradexBaseIndisponivel;
    }
}

// Works in two steps, existence and then texts, so that an unknown product answers
// kPradexNaoEncontrado while a known one without texts answers S_OK with zeros.
HRESULT CConexaoProduto::Le(int32_t ponteiro, _REG_PRODUTOPS* produto, uint16_t) {
    if (!produto) return kArgumentoInvalido;
    std::memset(produto, 0, sizeof *produto);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        ConsultaProdutoExiste& existe = Consulta<ConsultaProdutoExiste>();
        existe.e = e;
        existe.p = ponteiro;
        // Clears the count left by the previous run, so that an old 1 cannot pass for this
        // product.
        existe.existe = 0;
        m_base->LePrimeiraLinha(existe.st);
        ContaLeituraPradex("produto");
        if (existe.existe == 0) return kPradexNaoEncontrado;
        ConsultaProdutoTexto& texto = Consulta<ConsultaProdutoTexto>();
        texto.e = e;
        texto.p = ponteiro;
        // Must return before the copies below: without a row, the fields may still hold the texts
        // of the product read before.
        if (!m_base->LePrimeiraLinha(texto.st)) return S_OK;
        const std::string &t1 = texto.t1, &t2 = texto.t2, &t3 = texto.t3;
        // The three fields start 62 bytes apart and take 61 each, so one zero byte remains after
        // each text, at 748 for the first.
        PoeTexto(produto->cDados, kProdutoTexto1, t1, kProdutoTamanhoTexto);
        PoeTexto(produto->cDados, kProdutoTexto2, t2, kProdutoTamanhoTexto);
        PoeTexto(produto->cDados, kProdutoTexto3, t3, kProdutoTamanhoTexto);
        return S_OK;
    } catch (const std::exception&) {
        EsqueceConsultas();
        std::memset(produto, 0, sizeof *produto);
        return kPradexBaseIndisponivel;
    }
}

// Takes no connection and counts no read itself; LeUnidade does both. On failure the record stays
// zero and the HRESULT is passed on.
HRESULT CConexaoProduto::LeUnidadeRelatorio(uint16_t unidade, REG_HV_UNIDADE_RELATORIOPS* registro) {
    if (!registro) return kArgumentoInvalido;
    std::memset(registro, 0, sizeof *registro);
    REG_HV_UNIDADEPS u;
    const HRESULT hr = LeUnidade(unidade, &u);
    if (FAILED(hr)) return hr;
    // Copies all 11 bytes from offset 42 to 46. The text was already converted by PoeTexto, so it
    // must not go through DaBase again.
    std::memcpy(registro->cDados + kUnidadeRelatorioSigla, u.cDados + kUnidadeSigla, 11);
    return S_OK;
}
