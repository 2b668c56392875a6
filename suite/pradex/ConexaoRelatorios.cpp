/*
 * Reads single rows of the nature and unit tables into fixed-size records whose texts sit at set
 * offsets. Both reads take the same path: refuse a null record, zero it, obtain the database,
 * query by the connection's company, count the read and copy the texts. As the zeroing comes
 * before anything that can fail, a read that does not succeed leaves a record of zeros.
 */
#include "suite/pradex/ConexaoRelatorios.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "suite/centraldb/BaseCentral.h"

namespace {

// Copies at most largura - 1 bytes and writes no terminator, so the caller must have zeroed the
// record: a width of 21 takes 20 bytes and leaves the last one zero. The cut is made after the
// conversion, so it counts converted bytes and not UTF-8 ones.
void PoeTexto(uint8_t* destino, size_t offset, const std::string& utf8, size_t largura) {
    const std::string texto = DaBase(utf8);
    std::memcpy(destino + offset, texto.data(), std::min(texto.size(), largura - 1));
}

}  // namespace

HRESULT CConexaoNatureza::Le(uint16_t ponteiro, uint16_t dia, tagREG_NATUREZAPS* natureza) {
    if (!natureza) return static_cast<HRESULT>(0x80040858u);
    std::memset(natureza, 0, sizeof *natureza);
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const long long p = ponteiro, d = dia;
        std::string codigo, descricao, texto;
        // With rows starting on 0 and 45000, day 44999 matches only the first; day 45000 matches
        // both, and the descending order puts the newer one first.
        m_base->Sessao() << "SELECT codigo, descricao, texto FROM natureza WHERE empresa = :e AND ponteiro = :p"
                            " AND data_inicio <= :d ORDER BY data_inicio DESC LIMIT 1",
            soci::use(e, "e"), soci::use(p, "p"), soci::use(d, "d"), soci::into(codigo), soci::into(descricao),
            soci::into(texto);
        // Counted before the result is looked at, so a pointer without a row also counts as a
        // read.
        ContaLeituraPradex("natureza");
        if (!m_base->Sessao().got_data()) return kPradexNaoEncontrado;
        PoeTexto(natureza->cDados, kNaturezaCodigo, codigo, kNaturezaTamanhoCodigo);
        PoeTexto(natureza->cDados, kNaturezaDescricao, descricao, kNaturezaTamanhoDescricao);
        PoeTexto(natureza->cDados, kNaturezaTexto, texto, kNaturezaTamanhoTexto);
        return S_OK;
    } catch (const std::exception&) {
        // The exception may come after some texts were copied; clearing again keeps a half-filled
        // record from reaching the caller.
        std::memset(natureza, 0, sizeof *natureza);
        return kPradexBaseIndisponivel;
    }
}

HRESULT CConexaoUnidadeMedidaServico::Le(uint16_t unidade, REG_HV_UNIDADEPS* registro) {
    if (!registro) return static_cast<HRESULT>(0x80040858u);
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
        PoeTexto(registro->cDados, kUnidadeSigla, sigla, 12);
        return S_OK;
    } catch (const std::exception&) {
        std::memset(registro, 0, sizeof *registro);
        return kPradexBaseIndisponivel;
    }
}
