#include "suite/pradex/ConexaoCadastros.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"

namespace {

const HRESULT kArgumentoInvalido = static_cast<HRESULT>(0x80040858u);

void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura));
}

}  // namespace

HRESULT CConexaoVendedor::Le(int32_t ponteiro, ZT_VENDEDOR* vendedor) {
    if (!vendedor) return kArgumentoInvalido;
    std::memset(vendedor, 0, sizeof *vendedor);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, nome;
        m_base->Sessao() << "SELECT codigo, nome FROM vendedor WHERE empresa = :e AND ponteiro = :p", soci::use(e),
            soci::use(p), soci::into(codigo), soci::into(nome);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(vendedor->cDados, kVendedorNome, nome, kVendedorTamanhoNome);
        PoeTexto(vendedor->cDados, kVendedorCodigo, codigo, kVendedorTamanhoCodigo);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(vendedor, 0, sizeof *vendedor);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoCondicaoPagamento::Le(int32_t ponteiro, _REG_COND_PAGTOPS* condicao) {
    if (!condicao) return kArgumentoInvalido;
    std::memset(condicao, 0, sizeof *condicao);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, nome;
        m_base->Sessao() << "SELECT codigo, descricao FROM cond_pgto WHERE empresa = :e AND ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(nome);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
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
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long g = grade, i = item;
        std::string descricao;
        m_base->Sessao() << "SELECT descricao FROM grade_item WHERE empresa = :e AND identificador1 = :g"
                            " AND ponteiro = :i ORDER BY identificador2, ordem LIMIT 1",
            soci::use(e), soci::use(g), soci::use(i), soci::into(descricao);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(registro->cDados, kItemGradeCodigo, std::to_string(item), kItemGradeTamanhoCodigo);
        PoeTexto(registro->cDados, kItemGradeDescricao, descricao, kItemGradeTamanhoDescricao);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(registro, 0, sizeof *registro);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoServico::Le(int32_t ponteiro, _REG_SERVICOSPS* servico, uint16_t) {
    if (!servico) return kArgumentoInvalido;
    std::memset(servico, 0, sizeof *servico);
    if (!m_base) return kPradexNaoAberta;
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro;
        std::string codigo, descricao;
        long long unidade = 0;
        m_base->Sessao() << "SELECT s.codigo, s.descricao, COALESCE(u.unidade, 0) FROM servico s"
                            " LEFT JOIN servico_unidade u ON u.empresa = s.empresa AND u.servico = s.ponteiro"
                            " WHERE s.empresa = :e AND s.ponteiro = :p",
            soci::use(e), soci::use(p), soci::into(codigo), soci::into(descricao), soci::into(unidade);
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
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
