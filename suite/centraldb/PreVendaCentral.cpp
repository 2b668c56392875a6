/*
 * Keeps pre-sales in the central database as one header row plus two ordered lists of items and
 * instalments, each record stored as hex text of its struct. The three tables share one key of
 * company, position and month, built first by each function that touches them and refused when
 * position or month is zero. Inclusion replaces header and lists together, while a later rewrite
 * changes only the header, following the rules for taking, giving back and closing a pre-sale.
 * Order cancellation lives apart in the pedido table, reached through the order key in the stored
 * header.
 */
#include "suite/centraldb/PreVendaCentral.h"

#include <soci/soci.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"

namespace {

// Where a pre-sale is kept: company (as stored), position, month.
struct ChavePreVenda {
    std::string empresa;
    long long posicao = 0;
    long long ma = 0;
};

// A record without an issue date gets month 0, which ChaveValida then refuses, so it never reaches
// the database.
ChavePreVenda ChaveDoRegistro(const std::string& empresa, const tagREG_JQ_APLPS_FIXO& r) {
    return {ParaBase(empresa), static_cast<long long>(r.lPosFisica), r.iDataEmissao ? static_cast<long long>(DMAParaMA(r.iDataEmissao)) : 0};
}

bool ChaveValida(const ChavePreVenda& k) { return k.posicao > 0 && k.ma > 0; }

// Statuses 2 and 3 both count as cancelled and set the cancelado column to 1; that column must be
// rewritten whenever the record's status changes.
bool EstaCancelada(uint8_t status) { return status == 2 || status == 3; }

// The stored header; false when there is none. On PostgreSQL the row stays
// locked until the caller's transaction ends, so two rewrites do not cross.
bool LeCabecalho(CBaseCentral& base, const ChavePreVenda& k, tagREG_JQ_APLPS_FIXO* fixo, bool trava) {
    std::string sql = "SELECT registro FROM pre_venda WHERE empresa = :e AND sequencia = :s AND mes_ano = :m";
    if (trava && base.EhPostgres()) sql += " FOR UPDATE";
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << sql, soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma));
    // The loop body returns on the first row, so false means either no row or text that DeHex
    // could not turn back into a header of this size.
    for (const soci::row& r : linhas) {
        *fixo = tagREG_JQ_APLPS_FIXO{};
        return DeHex(ZtTextoBruto(r, 0), fixo, sizeof *fixo);
    }
    return false;
}

// Reads one list in its saved order. R must be the same struct that GravaLista wrote, because its
// size drives the decoding. An empty result is normal and means no rows.
template <typename R>
std::vector<R> LeLista(CBaseCentral& base, const char* tabela, const ChavePreVenda& k) {
    std::vector<R> lista;
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << std::string("SELECT registro FROM ") + tabela +
                                      " WHERE empresa = :e AND sequencia = :s AND mes_ano = :m ORDER BY ordem",
         soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma));
    for (const soci::row& r : linhas) {
        R registro{};
        // One unreadable row abandons the whole list by exception, so a caller never receives a
        // shortened list as if it were complete.
        if (!DeHex(ZtTextoBruto(r, 0), &registro, sizeof registro)) throw soci::soci_error("pre-sale list damaged");
        lista.push_back(registro);
    }
    return lista;
}

// Replaces the whole list: old rows go first, then the new ones are numbered from 1, so three
// items get ordem 1, 2 and 3. An empty list just leaves no rows. It opens no transaction itself,
// so the caller must hold one or a failure midway could leave a partial list.
template <typename R>
void GravaLista(CBaseCentral& base, const char* tabela, const ChavePreVenda& k, const std::vector<R>& lista) {
    base.Sessao() << std::string("DELETE FROM ") + tabela + " WHERE empresa = :e AND sequencia = :s AND mes_ano = :m",
        soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma);
    long long ordem = 0;
    for (const R& r : lista) {
        ++ordem;
        const std::string hex = ParaHex(&r, sizeof r);
        base.Sessao() << std::string("INSERT INTO ") + tabela +
                             " (empresa, sequencia, mes_ano, ordem, registro) VALUES (:e, :s, :m, :o, :r)",
            soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma), soci::use(ordem), soci::use(hex);
    }
}

}  // namespace

// Writes the pre-sale whole, replacing whatever is stored under the same key whatever its state,
// so repeating the call gives the same rows.
bool IncluiPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro) {
    const ChavePreVenda k = ChaveDoRegistro(empresa, registro);
    // The header keeps its counts in 16 bits: 65536 items would be stored as 0, hence the limit of
    // 65535 per list.
    if (!ChaveValida(k) || registro.pRegItensAPLps.size() > 0xFFFF || registro.pRegParcelasAPLps.size() > 0xFFFF)
        return false;
    // Works on a copy of the header so that the counts come from the actual lists, not from what
    // the caller filled in.
    tagREG_JQ_APLPS_FIXO fixo = registro.Fixo();
    fixo.iQtdItens = static_cast<uint16_t>(registro.pRegItensAPLps.size());
    fixo.iQtdParcelas = static_cast<uint16_t>(registro.pRegParcelasAPLps.size());
    const std::string hex = ParaHex(&fixo, sizeof fixo);
    const long long cancelado = EstaCancelada(fixo.cStatus) ? 1 : 0;

    CTransacaoEscrita tr(base.Sessao());
    base.Sessao() << "DELETE FROM pre_venda WHERE empresa = :e AND sequencia = :s AND mes_ano = :m",
        soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma);
    base.Sessao() << "INSERT INTO pre_venda (empresa, sequencia, mes_ano, cancelado, registro)"
                     " VALUES (:e, :s, :m, :c, :r)",
        soci::use(k.empresa), soci::use(k.posicao), soci::use(k.ma), soci::use(cancelado), soci::use(hex);
    GravaLista(base, "pre_venda_item", k, registro.pRegItensAPLps);
    GravaLista(base, "pre_venda_parcela", k, registro.pRegParcelasAPLps);
    tr.Confirma();
    return true;
}

// The output is emptied first and filled only at the end, so on false or on an exception from a
// damaged list the caller holds an empty record, not half of one.
bool LePreVendaCentral(CBaseCentral& base, const std::string& empresa, uint32_t posicao, uint16_t ma,
                       tagREG_JQ_APLPS* registro) {
    if (!registro) return false;
    *registro = tagREG_JQ_APLPS{};
    const ChavePreVenda k{ParaBase(empresa), static_cast<long long>(posicao), static_cast<long long>(ma)};
    if (!ChaveValida(k)) return false;
    tagREG_JQ_APLPS lido{};
    if (!LeCabecalho(base, k, &lido.Fixo(), false)) return false;
    lido.pRegItensAPLps = LeLista<tagREG_JQ_ITENS_APLPS>(base, "pre_venda_item", k);
    lido.pRegParcelasAPLps = LeLista<tagREG_JQ_PARCELAS_APLPS>(base, "pre_venda_parcela", k);
    // The position comes from the key and the counts from the rows just read, overriding what the
    // stored header says.
    lido.lPosFisica = posicao;
    lido.iQtdItens = static_cast<uint16_t>(lido.pRegItensAPLps.size());
    lido.iQtdParcelas = static_cast<uint16_t>(lido.pRegParcelasAPLps.size());
    *registro = std::move(lido);
    return true;
}

// Moves a stored pre-sale between open, taken and closed. The state asked for is read from cECFNF,
// lNumeroCupom and cStatus of the record, then checked against the stored header; false means the
// change was refused and nothing was written.
bool RegravaPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro) {
    const ChavePreVenda k = ChaveDoRegistro(empresa, registro);
    if (!ChaveValida(k)) return false;
    CTransacaoEscrita tr(base.Sessao());
    tagREG_JQ_APLPS_FIXO guardado{};
    if (!LeCabecalho(base, k, &guardado, true)) return false;
    if (guardado.lNumeroSeqAPL != registro.lNumeroSeqAPL) return false;   // not the pre-sale stored there

    const bool aberta = guardado.cECFNF == 0 && guardado.cStatus == 0;
    const bool semCupom = registro.lNumeroCupom == 0 && registro.cStatus == 0;
    // Starts from the stored header, so only the taken mark, status and coupon fields can change;
    // other differences in the caller's record, its lists included, are ignored.
    tagREG_JQ_APLPS_FIXO novo = guardado;
    if (semCupom && registro.cECFNF == 0) {
        // Given back by the till that took it, before any coupon.
        if (guardado.cECFNF != 1 || guardado.cStatus != 0 || guardado.lNumeroCupom != 0) return false;
        novo.cECFNF = 0;
    } else if (registro.cECFNF == 0 && registro.cStatus == 0) {
        // Given back by the till whose coupon, the one the record names,
        // was cancelled unsold (its restart cancels a coupon left open):
        // only while the stored pre-sale names that very coupon.
        if (guardado.cECFNF != 1 || guardado.cStatus != 0 || guardado.lNumeroCupom != registro.lNumeroCupom)
            return false;
        novo.cECFNF = 0;
        novo.lNumeroCupom = 0;
        novo.iDataEmissaoCupom = 0;
    } else {
        // Taken: only while open. Written back with its coupon: unless the
        // stored one already names another coupon.
        if (semCupom && !aberta) return false;
        // With coupon 120 in the record, a taken pre-sale storing coupon 0 or 120 goes on, while
        // one storing 119 is refused.
        if (!aberta && guardado.lNumeroCupom != 0 && guardado.lNumeroCupom != registro.lNumeroCupom) return false;
        // The larger value wins, so a record arriving with cECFNF 0 and a closing status cannot
        // clear the taken mark. Likewise a zero status below leaves the stored one alone.
        novo.cECFNF = std::max(guardado.cECFNF, registro.cECFNF);
        if (registro.cStatus != 0) novo.cStatus = registro.cStatus;
        novo.lNumeroCupom = registro.lNumeroCupom;
        novo.iDataEmissaoCupom = registro.iDataEmissaoCupom;
    }
    // One conditional write: it changes the row only as it was read, so two
    // tills taking the same pre-sale at once cannot both succeed.
    const std::string antes = ParaHex(&guardado, sizeof guardado), hex = ParaHex(&novo, sizeof novo);
    const long long cancelado = EstaCancelada(novo.cStatus) ? 1 : 0;
    soci::statement st = (base.Sessao().prepare << "UPDATE pre_venda SET registro = :r, cancelado = :c"
                                                   " WHERE empresa = :e AND sequencia = :s AND mes_ano = :m"
                                                   " AND registro = :antes",
                          soci::use(hex), soci::use(cancelado), soci::use(k.empresa), soci::use(k.posicao),
                          soci::use(k.ma), soci::use(antes));
    st.execute(true);
    // Zero rows means the header changed or vanished after it was read; the caller gets false and
    // has to read again before retrying.
    if (st.get_affected_rows() != 1) return false;
    tr.Confirma();
    return true;
}

// Marks the order behind a pre-sale as cancelled, leaving the pre-sale itself untouched. The order
// key is taken from the stored header, not from the caller's record.
bool CancelaPedidoPreVendaCentral(CBaseCentral& base, const std::string& empresa, const tagREG_JQ_APLPS& registro) {
    const ChavePreVenda k = ChaveDoRegistro(empresa, registro);
    if (!ChaveValida(k)) return false;
    CTransacaoEscrita tr(base.Sessao());
    tagREG_JQ_APLPS_FIXO guardado{};
    if (!LeCabecalho(base, k, &guardado, false)) return false;
    if (guardado.lNumeroSeqAPL != registro.lNumeroSeqAPL) return false;
    if (guardado.lChavePedido == 0) return true;   // made without an order
    const long long pedido = guardado.lChavePedido;
    // The order may have no row yet, so the mark is inserted or updated as needed, and cancelling
    // twice ends the same way.
    base.Sessao() << "INSERT INTO pedido (empresa, chave, cancelado) VALUES (:e, :p, 1)"
                     " ON CONFLICT (empresa, chave) DO UPDATE SET cancelado = 1",
        soci::use(k.empresa), soci::use(pedido);
    tr.Confirma();
    return true;
}

// An order with no row in pedido counts as not cancelled.
bool PedidoCanceladoCentral(CBaseCentral& base, const std::string& empresa, uint32_t chavePedido) {
    const std::string e = ParaBase(empresa);
    // soci::use binds by reference, so the widened key needs a named variable that outlives the
    // query.
    const long long pedido = chavePedido;
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT cancelado FROM pedido WHERE empresa = :e AND chave = :p", soci::use(e),
         soci::use(pedido));
    for (const soci::row& r : linhas) return ZtInteiro(r, 0) != 0;
    return false;
}
