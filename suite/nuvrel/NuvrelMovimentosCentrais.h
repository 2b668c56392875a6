#pragma once
// The movements the synchronisation and the day closing already took to the
// central database. Once there, the till removes its local files, so a fiscal
// file over a period reads those days back from the central database and the
// days not yet uploaded from the local files. A movement the local files
// still hold (pending, or uploaded but not yet removed) is taken from the
// local files only: `CChavesLocais` names them and the central copy is
// skipped.
//
// The central database keeps each record whole (hexadecimal) beside the
// columns it is searched by; the records come back as the till wrote them,
// their pointers into the local files meaningless: the caller places the
// children and sets the pointers. An instalment names its payment form by
// the form's pointer (the local record number is the till's own).
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "contracts/local/RegistrosDPL.h"

class CBaseCentral;
namespace soci {
class row;
template <typename T>
class rowset;
}  // namespace soci

// Movements the local files hold, by the central database's keys.
// The records are packed: their fields are read out as values (emplace would
// bind references to them).
class CChavesLocais {
public:
    void Cupom(const REG_DPL_CX_CC& c) {
        m_cupons.emplace(int64_t{c.iPonteiroECF}, int64_t{c.iDataEmissao}, int64_t{c.lNumeroCupom});
    }
    void Mapa(const REG_DPL_MAPA_RESUMO& z) { m_mapas.emplace(int64_t{z.iPonteiroECF}, int64_t{z.iDataMovimento}); }
    void Log(const REG_DPL_LOGCOO& l) {
        m_log.emplace(int64_t{l.iPonteiroECF}, int64_t{l.iData}, int64_t{l.lHora}, static_cast<int64_t>(l.lCOO),
                      int64_t{l.cTipoOperacao});
    }
    bool TemCupom(int64_t ecf, int64_t data, int64_t coo) const { return m_cupons.count({ecf, data, coo}) != 0; }
    bool TemMapa(int64_t ecf, int64_t data) const { return m_mapas.count({ecf, data}) != 0; }
    bool TemLog(int64_t ecf, int64_t data, int64_t hora, int64_t coo, int64_t tipo) const {
        return m_log.count({ecf, data, hora, coo, tipo}) != 0;
    }

private:
    std::set<std::tuple<int64_t, int64_t, int64_t>> m_cupons;
    std::set<std::pair<int64_t, int64_t>> m_mapas;
    std::set<std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>> m_log;
};

struct SCupomCentral {
    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;   // iPonteiroFormaPgto: the form's pointer
    std::string texto;                     // the coupon's text (customer), Windows-1252
};

struct SMapaCentral {
    REG_DPL_MAPA_RESUMO mapa{};
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
};

// One ECF's movements of a company over days [inicio, fim], read a row at a
// time. Each reader hands its records in the order of day and number and
// stops when `f` answers false; it throws on a database error or a stored
// record that cannot be read back.
class CMovimentosCentrais {
public:
    CMovimentosCentrais(CBaseCentral& base, const std::string& empresa, uint16_t ecf, uint32_t inicio, uint32_t fim,
                        const CChavesLocais& locais);

    // Coupons by day and COO, each with its items and instalments in order.
    void Cupons(const std::function<bool(const SCupomCentral&)>& f);
    // Mapa Resumo records by day, each with its rates.
    void Mapas(const std::function<bool(const SMapaCentral&)>& f);
    // COO log entries by day and time, from the first day to the day after
    // the last (a day's Z may be issued after midnight).
    void LogCOO(const std::function<bool(const REG_DPL_LOGCOO&)>& f);

private:
    // `fim` is bound by reference: it must outlive the rows.
    soci::rowset<soci::row> Linhas(const std::string& colunas, const std::string& tabela, const std::string& ordem,
                                   const long long& fim);

    CBaseCentral& m_base;
    std::string m_empresa;   // as the database keeps it
    long long m_ecf, m_inicio, m_fim;
    const CChavesLocais& m_locais;
};
