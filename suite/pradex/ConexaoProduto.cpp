/*
 * Answers a PIS/COFINS query with one SELECT and a choice made in memory. The database narrows the
 * rows to the company, the kind, the product or service, the branch and the day; Considera then
 * keeps one row for PIS and one for COFINS, and the winners are written at fixed offsets. The
 * answer is cleared first and again on an exception, so a failure never leaves half of it filled.
 */
#include "suite/pradex/ConexaoProduto.h"

#include <soci/soci.h>

#include <cstring>
#include <exception>

#include "suite/centraldb/BaseCentral.h"

namespace {

// Callers name T explicitly, so the width written is the field's and not that of the long long
// read from the row.
template <class T>
void Poe(uint8_t* destino, size_t offset, T valor) {
    std::memcpy(destino + offset, &valor, sizeof valor);
}

// achada is needed because a valid row may hold zeros throughout: branch 0, open start, rate 0.
struct Escolhida {
    bool achada = false;
    long long filial = 0, inicio = 0, aliquota = 0, cst = 0;
};

// A branch's own row wins over a general one; among equals the latest start.
void Considera(Escolhida& e, long long filial, long long inicio, long long aliquota, long long cst) {
    // With rows (branch 0, start 9050), (2, 9000), (2, 9020) and (0, 9090) in that order, the
    // second wins as the branch's own, the third by its later start, and the fourth loses. On a
    // full tie the row read first stays.
    const bool melhor = !e.achada || (filial != 0 && e.filial == 0) ||
                        ((filial != 0) == (e.filial != 0) && inicio > e.inicio);
    if (!melhor) return;
    e = Escolhida{true, filial, inicio, aliquota, cst};
}

}  // namespace

HRESULT CConexaoProduto::LePisCofins(bool produto, const REG_HV_PIS_COFINS_PEDIDO& pedido,
                                     REG_HV_PIS_COFINS_RESPOSTA* resposta) {
    if (!resposta) return static_cast<HRESULT>(0x80040858u);
    std::memset(resposta, 0, sizeof *resposta);
    if (pedido.lConsulta != kConsultaPisCofins) return E_INVALIDARG;
    // Must live until the last row is read: m_base reaches the database through the connection
    // this object holds for the thread.
    const CUsoBase uso = UsaBase();
    if (!uso) return uso.Falha();
    try {
        const std::string e = ParaBase(m_empresa);
        const std::string tipo = produto ? "P" : "S";
        const long long ponteiro = pedido.lPonteiro, filial = pedido.iFilial, dia = pedido.iDMA;
        // Rows are fetched while the loop runs, so the bound locals must outlive it. The day is
        // bound twice, once for each end of the validity.
        soci::rowset<soci::row> linhas =
            (m_base->Sessao().prepare << "SELECT filial, data_inicio, tipo_contribuicao, aliquota, cst"
                                         " FROM pis_cofins WHERE empresa = :e AND tipo = :t AND ponteiro = :p"
                                         " AND (filial = 0 OR filial = :f)"
                                         " AND (data_inicio = 0 OR data_inicio <= :d1)"
                                         " AND (data_fim = 0 OR data_fim >= :d2)",
             soci::use(e, "e"), soci::use(tipo, "t"), soci::use(ponteiro, "p"), soci::use(filial, "f"),
             soci::use(dia, "d1"), soci::use(dia, "d2"));
        Escolhida pis, cofins;
        for (const soci::row& r : linhas) {
            const long long tipoContribuicao = r.get<long long>(2);
            Considera(tipoContribuicao == 0 ? pis : cofins, r.get<long long>(0), r.get<long long>(1),
                      r.get<long long>(3), r.get<long long>(4));
        }
        // Rates are kept in hundredths of a percent; the answer gives them as
        // currency values of a percentage.
        uint8_t* d = resposta->cDados;
        if (pis.achada) {
            Poe<uint16_t>(d, kPisCofinsFilialPis, static_cast<uint16_t>(pis.filial));
            Poe<uint16_t>(d, kPisCofinsInicioPis, static_cast<uint16_t>(pis.inicio));
            // A currency value has four decimals: a stored 165 (1.65 %) becomes 16500, which reads
            // as 1.6500.
            Poe<int64_t>(d, kPisCofinsAliquotaPis, pis.aliquota * 100);
            Poe<uint16_t>(d, kPisCofinsCSTPis, static_cast<uint16_t>(pis.cst));
        }
        if (cofins.achada) {
            Poe<uint16_t>(d, kPisCofinsFilialCofins, static_cast<uint16_t>(cofins.filial));
            Poe<uint16_t>(d, kPisCofinsInicioCofins, static_cast<uint16_t>(cofins.inicio));
            Poe<int64_t>(d, kPisCofinsAliquotaCofins, cofins.aliquota * 100);
            Poe<uint16_t>(d, kPisCofinsCSTCofins, static_cast<uint16_t>(cofins.cst));
        }
        return S_OK;
    } catch (const std::exception&) {
        std::memset(resposta, 0, sizeof *resposta);
        return kPradexBaseIndisponivel;
    }
}
