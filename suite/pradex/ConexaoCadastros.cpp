/*
 * Reads one register row by company and pointer and lays it out in a fixed-size byte record. The
 * four reads share one path: refuse a null record, zero it, obtain the database through UsaBase,
 * run one query, then copy the columns to the offsets given in the header. A missing row answers
 * kPradexNaoEncontrado, and an exception becomes kPradexBaseIndisponivel, both with the record
 * zeroed. The company comes from m_empresa, so the connection must have been initialised before a
 * read.
 */
#include "suite/pradex/ConexaoCadastros.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"

namespace {

// The answer to a null record pointer, given before the database is touched.
const HRESULT kArgumentoInvalido = static_cast<HRESULT>(0x80040858u);

// Copies at most `largura` bytes, counted after DaBase's conversion, and writes no terminator. A
// shorter text ends in zeros because the callers clear the record first. The seller's name takes
// bytes 82 to 130, so byte 131 stays zero even when the name fills its field.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

}  // namespace

HRESULT CConexaoVendedor::Le(int32_t ponteiro, ZT_VENDEDOR* vendedor) {
    if (!vendedor) return kArgumentoInvalido;
    // Done before the database is asked for, so the early returns below also leave a zeroed record
    // instead of the caller's old bytes.
    std::memset(vendedor, 0, sizeof *vendedor);
    // Held in a local until the method returns, so it spans the whole use of m_base. When it tests
    // false, it carries the code to answer.
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        // The bound values are named locals because soci::use keeps a reference to them until the
        // statement has run.
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, nome;
        long long c1 = 0, c2 = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, semana = 0;
        // The LEFT JOIN keeps a seller without a commission row, and COALESCE turns the missing
        // columns into 0. SOCI throws on a NULL fetched without an indicator, which would end in
        // the catch below.
        m_base->Sessao() << "SELECT v.codigo, v.nome, COALESCE(c.comissao1, 0), COALESCE(c.comissao2, 0),"
                            " COALESCE(c.dia1, 0), COALESCE(c.dia2, 0), COALESCE(c.dia3, 0), COALESCE(c.dia4, 0),"
                            " COALESCE(c.dia_semana, 0) FROM vendedor v LEFT JOIN vendedor_comissao c"
                            " ON c.empresa = v.empresa AND c.vendedor = v.ponteiro"
                            " WHERE v.empresa = :e AND v.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome), soci::into(c1), soci::into(c2),
            soci::into(d1), soci::into(d2), soci::into(d3), soci::into(d4), soci::into(semana);
        // Comes before the row check, so a read that finds no seller is passed on as well.
        ContaLeituraPradex("vendedor");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(vendedor->cDados, kVendedorNome, nome, kVendedorTamanhoNome);
        PoeTexto(vendedor->cDados, kVendedorCodigo, codigo, kVendedorTamanhoCodigo);
        // Narrowed to the record's 16-bit fields: 250 stands for 2.50 percent. They are copied
        // with memcpy because the record is a plain byte array with no alignment promised.
        const uint16_t r1 = static_cast<uint16_t>(c1), r2 = static_cast<uint16_t>(c2);
        std::memcpy(vendedor->cDados + kVendedorComissao1, &r1, sizeof r1);
        std::memcpy(vendedor->cDados + kVendedorComissao2, &r2, sizeof r2);
        const long long dias[4] = {d1, d2, d3, d4};
        // The four payment days take bytes 176 to 179, one each.
        for (int i = 0; i < 4; ++i) vendedor->cDados[kVendedorDiasPagamento + i] = static_cast<uint8_t>(dias[i]);
        vendedor->cDados[kVendedorDiaSemana] = static_cast<uint8_t>(semana);
        return S_OK;
    } catch (const std::exception&) {
        // The exception may come after some fields were copied; clearing again keeps a partly
        // filled record from reaching the caller.
        std::memset(vendedor, 0, sizeof *vendedor);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoCondicaoPagamento::Le(int32_t ponteiro, _REG_COND_PAGTOPS* condicao) {
    if (!condicao) return kArgumentoInvalido;
    std::memset(condicao, 0, sizeof *condicao);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, nome;
        long long valor = 0, usaValor = 0;
        // A condition without a cond_pgto_valor row reads usa_valor as 0: its valor4 is still
        // copied, but the flag byte says it does not apply.
        m_base->Sessao() << "SELECT c.codigo, c.descricao, c.valor4, COALESCE(v.usa_valor, 0) FROM cond_pgto c"
                            " LEFT JOIN cond_pgto_valor v ON v.empresa = c.empresa AND v.cond_pgto = c.ponteiro"
                            " WHERE c.empresa = :e AND c.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome), soci::into(valor), soci::into(usaValor);
        ContaLeituraPradex("condicao");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        const int16_t v = static_cast<int16_t>(valor);
        std::memcpy(condicao->cDados + kCondicaoValor, &v, sizeof v);
        condicao->cDados[kCondicaoUsaValor] = static_cast<uint8_t>(usaValor);
        PoeTexto(condicao->cDados, kCondicaoCodigo, codigo, kCondicaoTamanhoCodigo);
        PoeTexto(condicao->cDados, kCondicaoNome, nome, kCondicaoTamanhoNome);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(condicao, 0, sizeof *condicao);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoGradesProduto::LeItemGrade(uint16_t grade, uint16_t item, _REG_ITENS_GRADE_PRODUTOPS* registro) {
    if (!registro) return kArgumentoInvalido;
    std::memset(registro, 0, sizeof *registro);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long g = grade, i = item;
        std::string descricao;
        // A pointer may match several rows of a grid. The order by identificador2 and then ordem
        // makes the one row taken the same on each read.
        m_base->Sessao() << "SELECT descricao FROM grade_item WHERE empresa = :e AND identificador1 = :g"
                            " AND ponteiro = :i ORDER BY identificador2, ordem LIMIT 1",
            soci::use(e), soci::use(g), soci::use(i), soci::into(descricao);
        ContaLeituraPradex("item_grade");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        // The code is not a column but the pointer asked for, in decimal. A 16-bit number has at
        // most five digits (65535), which is exactly the field's width.
        PoeTexto(registro->cDados, kItemGradeCodigo, std::to_string(item), kItemGradeTamanhoCodigo);
        PoeTexto(registro->cDados, kItemGradeDescricao, descricao, kItemGradeTamanhoDescricao);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(registro, 0, sizeof *registro);
        return kPradexBaseIndisponivel;
    }
}

// The price table parameter has no name because nothing here reads it.
HRESULT CConexaoServico::Le(int32_t ponteiro, _REG_SERVICOSPS* servico, uint16_t) {
    if (!servico) return kArgumentoInvalido;
    std::memset(servico, 0, sizeof *servico);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, descricao, classificacao;
        long long unidade = 0;
        // The unit is the number held in servico_unidade, not a text from servico. Both joins are
        // outer, so a service without a unit or a classification is still found, with unit 0.
        m_base->Sessao() << "SELECT s.codigo, s.descricao, COALESCE(u.unidade, 0), COALESCE(k.classificacao, '')"
                            " FROM servico s"
                            " LEFT JOIN servico_unidade u ON u.empresa = s.empresa AND u.servico = s.ponteiro"
                            " LEFT JOIN servico_classificacao k ON k.empresa = s.empresa AND k.servico = s.ponteiro"
                            " WHERE s.empresa = :e AND s.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(descricao), soci::into(unidade),
            soci::into(classificacao);
        ContaLeituraPradex("servico");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(servico->cDados, kServicoClassificacao, classificacao, kServicoTamanhoClassificacao);
        const uint16_t u = static_cast<uint16_t>(unidade);
        std::memcpy(servico->cDados + kServicoUnidade, &u, sizeof u);
        PoeTexto(servico->cDados, kServicoCodigo, codigo, kServicoTamanhoCodigo);
        PoeTexto(servico->cDados, kServicoDescricao, descricao, kServicoTamanhoDescricao);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(servico, 0, sizeof *servico);
        return kPradexBaseIndisponivel;
    }
}
