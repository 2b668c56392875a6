/*
 * Reads one ECF's coupons, Mapa Resumo records and COO log back from the central database and
 * hands them one by one to a callback until it answers false. Parents and children come from
 * separate queries sorted by the same key, and are joined by walking them in step. Whatever the
 * local keys already name is skipped, so those keys must be complete before a reader runs and must
 * outlive this object, which keeps only a reference to them.
 */
#include "suite/nuvrel/NuvrelMovimentosCentrais.h"

#include <soci/soci.h>

#include <stdexcept>
#include <utility>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"

namespace {

template <class R>
R Registro(const soci::row& linha, std::size_t coluna) {
    R r{};
    if (!DeHex(ZtTextoBruto(linha, coluna), &r, sizeof r))
        throw std::runtime_error("registro ilegível na base de dados central");
    return r;
}

using Chave = std::pair<long long, long long>;   // day, COO

// Walks a child table ordered by day, COO and order alongside its parents:
// `Filhos(chave, f)` hands f every row of that parent and leaves the rows
// of the parents after it for the next call.
class CFilhos {
public:
    explicit CFilhos(soci::rowset<soci::row>& linhas) : m_it(linhas.begin()), m_fim(linhas.end()) {}
    template <class F>
    void Filhos(const Chave& chave, F&& f) {
        // Moves forward only, so parents must come in ascending key order. Rows below the key have
        // no parent and are dropped; the first row above it stays current. With children at COO 5,
        // 7 and 9 of one day, the call for 5 stops at 7, and the call for 9 drops 7 and delivers
        // 9.
        for (; m_it != m_fim; ++m_it) {
            const Chave linha{ZtInteiro(*m_it, 0), ZtInteiro(*m_it, 1)};
            if (linha > chave) return;
            if (linha == chave) f(*m_it);
        }
    }

private:
    soci::rowset<soci::row>::const_iterator m_it, m_fim;
};

}  // namespace

CMovimentosCentrais::CMovimentosCentrais(CBaseCentral& base, const std::string& empresa, uint16_t ecf,
                                         uint32_t inicio, uint32_t fim, const CChavesLocais& locais)
    : m_base(base), m_empresa(ParaBase(empresa)), m_ecf(ecf), m_inicio(inicio), m_fim(fim), m_locais(locais) {}

// The rows of one ECF's table over days [inicio, fim], in `ordem`.
soci::rowset<soci::row> CMovimentosCentrais::Linhas(const std::string& colunas, const std::string& tabela,
                                                    const std::string& ordem, const long long& fim) {
    // Both ends of the period are included. The names are joined into the SQL as text, so callers
    // pass literals; values are bound.
    return (m_base.Sessao().prepare << "SELECT " + colunas + " FROM " + tabela +
                                           " WHERE empresa = :e AND ecf = :ecf AND data BETWEEN :i AND :f ORDER BY " +
                                           ordem,
            soci::use(m_empresa, "e"), soci::use(m_ecf, "ecf"), soci::use(m_inicio, "i"), soci::use(fim, "f"));
}

void CMovimentosCentrais::Cupons(const std::function<bool(const SCupomCentral&)>& f) {
    soci::rowset<soci::row> cupons = Linhas("data, coo, registro, texto", "cupom", "data, coo", m_fim);
    soci::rowset<soci::row> itens = Linhas("data, coo, registro", "cupom_item", "data, coo, ordem", m_fim);
    soci::rowset<soci::row> parcelas = Linhas("data, coo, registro", "cupom_parcela", "data, coo, ordem", m_fim);
    CFilhos deItens(itens), deParcelas(parcelas);
    SCupomCentral c;
    for (const soci::row& linha : cupons) {
        const Chave chave{ZtInteiro(linha, 0), ZtInteiro(linha, 1)};
        c.itens.clear();
        c.parcelas.clear();
        deItens.Filhos(chave, [&](const soci::row& r) { c.itens.push_back(Registro<REG_DPL_CX_CI>(r, 2)); });
        deParcelas.Filhos(chave, [&](const soci::row& r) { c.parcelas.push_back(Registro<REG_DPL_CX_CP>(r, 2)); });
        // Tested before the header is decoded, but after the children: an unreadable item throws
        // even for a coupon held locally.
        if (m_locais.TemCupom(m_ecf, chave.first, chave.second)) continue;
        c.cupom = Registro<REG_DPL_CX_CC>(linha, 2);
        c.texto = ZtTexto(linha, 3);
        if (!f(c)) return;
    }
}

void CMovimentosCentrais::Mapas(const std::function<bool(const SMapaCentral&)>& f) {
    // The constant 0 stands in the COO column, so the day alone pairs a record with its rates.
    soci::rowset<soci::row> mapas = Linhas("data, 0, registro", "mapa_resumo", "data", m_fim);
    soci::rowset<soci::row> aliquotas =
        Linhas("data, 0, aliquota, valor, icms", "mapa_resumo_aliquota", "data, ordem", m_fim);
    CFilhos deAliquotas(aliquotas);
    SMapaCentral z;
    for (const soci::row& linha : mapas) {
        const Chave chave{ZtInteiro(linha, 0), 0};
        z.aliquotas.clear();
        deAliquotas.Filhos(chave, [&](const soci::row& r) {
            REG_DPL_MR_ALIQ a{};
            a.iAliq = static_cast<uint16_t>(ZtInteiro(r, 2));
            a.vValorAliq = ZtInteiro(r, 3);
            a.cEhAliquotaDeICMS = static_cast<uint8_t>(ZtInteiro(r, 4));
            z.aliquotas.push_back(a);
        });
        if (m_locais.TemMapa(m_ecf, chave.first)) continue;
        z.mapa = Registro<REG_DPL_MAPA_RESUMO>(linha, 2);
        if (!f(z)) return;
    }
}

void CMovimentosCentrais::LogCOO(const std::function<bool(const REG_DPL_LOGCOO&)>& f) {
    // A named variable, because the query binds it by reference while rows are fetched. Being 64
    // bits wide, it takes day 65535 to 65536 without wrapping.
    const long long ultimo = m_fim + 1;
    soci::rowset<soci::row> linhas = Linhas("data, hora, coo, tipo, registro", "log_coo", "data, hora, coo, tipo", ultimo);
    for (const soci::row& linha : linhas) {
        // Several entries can share a COO, hence the four-part key.
        if (m_locais.TemLog(m_ecf, ZtInteiro(linha, 0), ZtInteiro(linha, 1), ZtInteiro(linha, 2),
                            ZtInteiro(linha, 3)))
            continue;
        if (!f(Registro<REG_DPL_LOGCOO>(linha, 4))) return;
    }
}
