// Movement entries: what the till uploads is stored once. A coupon is known by
// company, ECF, day and COO; sent again it is compared with the stored one:
// the same coupon is answered as stored, and only what the till may change
// afterwards reaches the stored copy (a cancellation: status 1 and the items'
// cancelled marks over a normal coupon; an invoice: status 2 and its
// customer). Another record under a stored key is refused and logged with
// both, never taken for the stored one (coupons, Mapa Resumo; the COO log's
// and the operator changes' keys are moments to the second, which two
// records may share, so theirs are kept as first sent). Records are kept
// whole (hexadecimal) beside the columns the back office queries.
#include <soci/soci.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "suite/centraldb/LinhaBase.h"
#include "contracts/bridge/Rostal.h"
#include "suite/rostal/RostalComum.h"

namespace {

// Runs an insert that may meet its row already stored; true when it inserted.
template <typename... Usos>
bool InsereSeNovo(soci::session& s, const std::string& sql, Usos&&... usos) {
    soci::details::prepare_temp_type preparo = (s.prepare << sql + " ON CONFLICT DO NOTHING");
    (void)(preparo, ..., std::forward<Usos>(usos));
    soci::statement st = preparo;
    st.execute(true);
    return st.get_affected_rows() == 1;
}

// A coupon cancelled at the till after its first upload: status 1 goes over a
// stored 0 (never over 2, never back), and each item cancelled at the till
// is marked cancelled; the stored records keep every other byte.
void AplicaCancelamento(soci::session& s, const std::string& e, long long ecf, long long data, long long coo,
                        const std::vector<REG_DPL_CX_CI>* itens) {
    std::string registro;
    soci::indicator ind = soci::i_ok;
    s << "SELECT registro FROM cupom WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo AND status = 0",
        soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::into(registro, ind);
    if (!s.got_data()) return;
    REG_DPL_CX_CC guardado{};
    if (ind == soci::i_ok && DeHex(registro, &guardado, sizeof guardado)) {
        guardado.cStatus = 1;
        registro = ParaHex(&guardado, sizeof guardado);
    }
    s << "UPDATE cupom SET status = 1, registro = :r WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo"
         " AND status = 0",
        soci::use(registro), soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo);
    long long ordem = 0;
    for (const REG_DPL_CX_CI& i : itens ? *itens : std::vector<REG_DPL_CX_CI>{}) {
        ++ordem;
        if (i.cCancelado != 1) continue;
        std::string r;
        soci::indicator indItem = soci::i_ok;
        s << "SELECT registro FROM cupom_item WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo"
             " AND ordem = :o AND cancelado = 0",
            soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(ordem), soci::into(r, indItem);
        if (!s.got_data()) continue;
        REG_DPL_CX_CI item{};
        if (indItem == soci::i_ok && DeHex(r, &item, sizeof item)) {
            item.cCancelado = 1;
            r = ParaHex(&item, sizeof item);
        }
        s << "UPDATE cupom_item SET cancelado = 1, registro = :r WHERE empresa = :e AND ecf = :ecf AND data = :d"
             " AND coo = :coo AND ordem = :o",
            soci::use(r), soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(ordem);
    }
}

// The key of a coupon, for the messages.
std::string NomeCupom(const std::string& e, long long ecf, long long data, long long coo) {
    return "cupom da empresa " + e + ", ECF " + std::to_string(ecf) + ", dia " + std::to_string(data) + ", COO " +
           std::to_string(coo);
}

std::string ResumoCupom(const REG_DPL_CX_CC& c, size_t itens, size_t parcelas) {
    return "hora " + std::to_string(c.lHoraEmissao) + ", CCF " + std::to_string(c.lNumeroCCF) + ", total " +
           std::to_string(c.vValorTotal) + ", cliente " + std::to_string(c.lPonteiroCliente) + ", " +
           std::to_string(itens) + " itens, " + std::to_string(parcelas) + " parcelas";
}

std::vector<std::string> Registros(soci::session& s, const char* tabela, const std::string& e, long long ecf,
                                   long long data, long long coo) {
    std::vector<std::string> r;
    soci::rowset<soci::row> linhas =
        (s.prepare << std::string("SELECT registro FROM ") + tabela +
                          " WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo ORDER BY ordem",
         soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo));
    for (const soci::row& l : linhas) r.push_back(ZtTextoBruto(l, 0));
    return r;
}

// What of a header the till changes after its first upload: the upload
// mark, the status (cancelled, invoiced) and the customer an invoice names.
REG_DPL_CX_CC SemMarcas(REG_DPL_CX_CC c, bool semCliente) {
    c.cEnviado = 0;
    c.cStatus = 0;
    if (semCliente) c.lPonteiroCliente = 0;
    return c;
}

template <typename R>
std::vector<std::string> ParaHexes(const std::vector<R>* registros) {
    std::vector<std::string> r;
    for (const R& x : registros ? *registros : std::vector<R>{}) r.push_back(ParaHex(&x, sizeof x));
    return r;
}

// Whether the coupon sent is the stored one (as the till may have changed
// it since); empty when it is, else what the stored and the sent one are.
std::string DiferencaCupom(soci::session& s, const std::string& e, long long ecf, long long data, long long coo,
                           const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CI>* itens,
                           const std::vector<REG_DPL_CX_CP>* parcelas, const std::vector<REG_DPL_CX_CP_CHQ>* cheques,
                           const std::string& textoBase) {
    std::string registro, texto;
    s << "SELECT registro, texto FROM cupom WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo",
        soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::into(registro), soci::into(texto);
    REG_DPL_CX_CC guardado{};
    const bool lido = DeHex(registro, &guardado, sizeof guardado);
    const std::vector<std::string> itensGuardados = Registros(s, "cupom_item", e, ecf, data, coo);
    const std::vector<std::string> parcelasGuardadas = Registros(s, "cupom_parcela", e, ecf, data, coo);
    bool igual = lido && texto == textoBase;
    const bool semCliente = guardado.lPonteiroCliente == 0 || cupom.lPonteiroCliente == 0;
    const REG_DPL_CX_CC a = SemMarcas(guardado, semCliente), b = SemMarcas(cupom, semCliente);
    igual = igual && std::memcmp(&a, &b, sizeof a) == 0;
    const size_t nItens = itens ? itens->size() : 0;
    igual = igual && itensGuardados.size() == nItens;
    for (size_t i = 0; igual && i < nItens; ++i) {
        REG_DPL_CX_CI x{}, y = (*itens)[i];
        igual = DeHex(itensGuardados[i], &x, sizeof x);
        x.cCancelado = y.cCancelado = 0;   // a cancellation at the till reaches the stored copy
        igual = igual && std::memcmp(&x, &y, sizeof x) == 0;
    }
    igual = igual && parcelasGuardadas == ParaHexes(parcelas) &&
            Registros(s, "cupom_cheque", e, ecf, data, coo) == ParaHexes(cheques);
    if (igual) return {};
    return NomeCupom(e, ecf, data, coo) + " já guardado com outro conteúdo; guardado: " +
           ResumoCupom(guardado, itensGuardados.size(), parcelasGuardadas.size()) +
           "; recebido: " + ResumoCupom(cupom, nItens, parcelas ? parcelas->size() : 0);
}

// The invoice asked for a coupon reaches the stored coupon, whichever came
// first: status 2 and the invoiced customer, over a coupon not cancelled.
void AplicaNotaFiscal(soci::session& s, const std::string& e, long long ecf, long long data, long long coo) {
    long long cliente = 0;
    s << "SELECT cliente FROM pedido_nota_fiscal WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo",
        soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::into(cliente);
    if (!s.got_data()) return;
    std::string registro;
    soci::indicator ind = soci::i_ok;
    s << "SELECT registro FROM cupom WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo AND status <> 1",
        soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::into(registro, ind);
    if (!s.got_data()) return;
    REG_DPL_CX_CC guardado{};
    if (ind == soci::i_ok && DeHex(registro, &guardado, sizeof guardado)) {
        guardado.cStatus = 2;
        guardado.lPonteiroCliente = static_cast<int32_t>(cliente);
        registro = ParaHex(&guardado, sizeof guardado);
    }
    s << "UPDATE cupom SET status = 2, cliente = :cl, registro = :r WHERE empresa = :e AND ecf = :ecf AND data = :d"
         " AND coo = :coo AND status <> 1",
        soci::use(cliente), soci::use(registro), soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo);
}


// A record sent under a key already stored: true when it is the stored one;
// else the refusal is logged with both and the answer is false.
bool MesmoRegistro(const char* entrada, const std::string& nome, const std::string& guardado,
                   const std::string& registro) {
    if (guardado == registro) return true;
    const std::string motivo = nome + " já guardado com outro conteúdo; guardado: " + guardado + "; recebido: " +
                               registro;
    RostalRegistraRecusa(entrada, motivo.c_str());
    return false;
}

}  // namespace

ROSTAL_ENTRADA(OnAtuMovECF_CuponsFiscais)(uint16_t filial, std::string empresa, uint16_t usuario, int32_t sessao,
                                          REG_DPL_CX_CC* cupom, const std::vector<REG_DPL_CX_CI>* itens,
                                          const std::vector<REG_DPL_CX_CP>* parcelas,
                                          const std::vector<REG_DPL_CX_CP_CHQ>* cheques, std::string texto) {
    return RostalProtegido("OnAtuMovECF_CuponsFiscais", [&] {
        if (!cupom) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long ecf = cupom->iPonteiroECF, data = cupom->iDataEmissao, coo = cupom->lNumeroCupom;
        const long long fil = filial, usu = usuario, ses = sessao, ccf = cupom->lNumeroCCF, hora = cupom->lHoraEmissao;
        const long long total = cupom->vValorTotal, status = cupom->cStatus, cliente = cupom->lPonteiroCliente;
        const long long vendedor = cupom->iPonteiroVendedor;
        const std::string textoBase = ParaBase(texto), registro = ParaHex(cupom, sizeof *cupom);
        CTransacaoEscrita tr(s);
        if (!InsereSeNovo(s,
                          "INSERT INTO cupom (empresa, ecf, data, coo, filial, usuario, sessao, ccf, hora, valor_total,"
                          " status, cliente, vendedor, texto, registro) VALUES (:e, :ecf, :d, :coo, :f, :u, :s, :ccf,"
                          " :h, :t, :st, :cl, :v, :tx, :r)",
                          soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(fil),
                          soci::use(usu), soci::use(ses), soci::use(ccf), soci::use(hora), soci::use(total),
                          soci::use(status), soci::use(cliente), soci::use(vendedor), soci::use(textoBase),
                          soci::use(registro)))
        {
            // Stored before: the same coupon, or a refusal naming both.
            const std::string diferenca =
                DiferencaCupom(s, e, ecf, data, coo, *cupom, itens, parcelas, cheques, textoBase);
            if (!diferenca.empty()) {
                RostalRegistraRecusa("OnAtuMovECF_CuponsFiscais", diferenca.c_str());
                return false;
            }
            // The first copy stands, except that a cancellation made at the
            // till after that upload reaches it, and so does an invoice.
            if (cupom->cStatus == 1) AplicaCancelamento(s, e, ecf, data, coo, itens);
            AplicaNotaFiscal(s, e, ecf, data, coo);
            tr.Confirma();
            return true;
        }
        long long ordem = 0;
        for (const REG_DPL_CX_CI& i : itens ? *itens : std::vector<REG_DPL_CX_CI>{}) {
            ++ordem;
            const long long produto = i.lPonteiroProduto, tipo = i.cTipo, qtd = i.vQuantidade;
            const long long unit = i.vValorUnitario, canc = i.cCancelado;
            const std::string r = ParaHex(&i, sizeof i);
            s << "INSERT INTO cupom_item (empresa, ecf, data, coo, ordem, produto, tipo, quantidade, valor_unitario,"
                 " cancelado, registro) VALUES (:e, :ecf, :d, :coo, :o, :p, :t, :q, :vu, :c, :r)",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(ordem), soci::use(produto),
                soci::use(tipo), soci::use(qtd), soci::use(unit), soci::use(canc), soci::use(r);
        }
        ordem = 0;
        for (const REG_DPL_CX_CP& p : parcelas ? *parcelas : std::vector<REG_DPL_CX_CP>{}) {
            ++ordem;
            const long long forma = p.iPonteiroFormaPgto, valor = p.vValorParcela, venc = p.iDataVencimento;
            const std::string r = ParaHex(&p, sizeof p);
            s << "INSERT INTO cupom_parcela (empresa, ecf, data, coo, ordem, forma_pgto, valor, vencimento, registro)"
                 " VALUES (:e, :ecf, :d, :coo, :o, :f, :v, :vc, :r)",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(ordem), soci::use(forma),
                soci::use(valor), soci::use(venc), soci::use(r);
        }
        ordem = 0;
        for (const REG_DPL_CX_CP_CHQ& k : cheques ? *cheques : std::vector<REG_DPL_CX_CP_CHQ>{}) {
            ++ordem;
            const long long valor = k.vValorCheque;
            const std::string r = ParaHex(&k, sizeof k);
            s << "INSERT INTO cupom_cheque (empresa, ecf, data, coo, ordem, valor, registro)"
                 " VALUES (:e, :ecf, :d, :coo, :o, :v, :r)",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(ordem), soci::use(valor),
                soci::use(r);
        }
        AplicaNotaFiscal(s, e, ecf, data, coo);
        tr.Confirma();
        return true;
    });
}

ROSTAL_ENTRADA(OnAtuMovECF_LogCOO)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_LOGCOO* log,
                                   int32_t* resultado) {
    return RostalProtegido("OnAtuMovECF_LogCOO", [&] {
        if (!log) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long ecf = log->iPonteiroECF, data = log->iData, hora = log->lHora, coo = log->lCOO;
        const long long tipo = log->cTipoOperacao;
        const std::string r = ParaHex(log, sizeof *log);   // texts stay masked, as the till keeps them
        const bool novo = InsereSeNovo(c.Sessao(),
                                       "INSERT INTO log_coo (empresa, ecf, data, hora, coo, tipo, registro)"
                                       " VALUES (:e, :ecf, :d, :h, :coo, :t, :r)",
                                       soci::use(e), soci::use(ecf), soci::use(data), soci::use(hora), soci::use(coo),
                                       soci::use(tipo), soci::use(r));
        if (resultado) *resultado = novo ? 1 : 0;
        return true;
    });
}

namespace {

// The kind of the entry answered for an ECF of which no entry names a printer.
constexpr uint8_t kTipoLogUltimoPadrao = 15;

// Whether a COO log entry names the printer it was read from.
bool TemSerie(const REG_DPL_LOGCOO& log) {
    for (size_t i = 0; i < sizeof log.cNumeroSerie && log.cNumeroSerie[i] != 0; ++i)
        if (log.cNumeroSerie[i] != ' ') return true;
    return false;
}

}  // namespace

// The table keeps, per ECF, what LeUltimoLogCOO answers: the last entry
// written that names a printer. An entry with no serial (a blanked or damaged
// field) is kept only while no entry with a serial is, so it never hides the
// printer an earlier entry named.
ROSTAL_ENTRADA(GravaLogCOO)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf, REG_DPL_LOGCOO* log) {
    return RostalProtegido("GravaLogCOO", [&] {
        if (!log) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long k = ecf;
        const std::string r = ParaHex(log, sizeof *log);
        CTransacaoEscrita tr(s);
        if (!TemSerie(*log)) {
            std::string guardado;
            s << "SELECT registro FROM log_coo_ultimo WHERE empresa = :e AND ecf = :ecf", soci::use(e),
                soci::use(k), soci::into(guardado);
            REG_DPL_LOGCOO anterior{};
            if (s.got_data() && DeHex(guardado, &anterior, sizeof anterior) && TemSerie(anterior)) return true;
        }
        s << "INSERT INTO log_coo_ultimo (empresa, ecf, registro) VALUES (:e, :ecf, :r)"
             " ON CONFLICT (empresa, ecf) DO UPDATE SET registro = excluded.registro",
            soci::use(e), soci::use(k), soci::use(r);
        tr.Confirma();
        return true;
    });
}

// The last entry of the ECF that names a printer or, when the central
// database holds none, a cleared entry of kind 15 with the ECF and today's
// date, as the master server answers.
ROSTAL_ENTRADA(LeUltimoLogCOO)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf, REG_DPL_LOGCOO* log) {
    return RostalProtegido("LeUltimoLogCOO", [&] {
        if (!log) return false;
        *log = REG_DPL_LOGCOO{};
        if (ecf == 0) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long k = ecf;
        std::string r;
        c.Sessao() << "SELECT registro FROM log_coo_ultimo WHERE empresa = :e AND ecf = :ecf", soci::use(e),
            soci::use(k), soci::into(r);
        if (c.Sessao().got_data()) {
            REG_DPL_LOGCOO guardado{};
            if (!DeHex(r, &guardado, sizeof guardado)) return false;   // unreadable: nothing can be said
            if (TemSerie(guardado)) {
                *log = guardado;
                return true;
            }
        }
        log->iPonteiroECF = ecf;
        log->iData = PegaDMAHoje();
        log->cTipoOperacao = kTipoLogUltimoPadrao;
        return true;
    });
}

ROSTAL_ENTRADA(CuponsCentraisECF)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t ecf,
                                  int32_t acimaDe, int32_t ate, std::vector<SCupomCentralECF>* cupons) {
    return RostalProtegido("CuponsCentraisECF", [&] {
        if (!cupons) return false;
        cupons->clear();
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long k = ecf, de = acimaDe, a = ate;
        soci::rowset<soci::row> linhas =
            (c.Sessao().prepare << "SELECT ccf, coo, status FROM cupom WHERE empresa = :e AND ecf = :ecf"
                                   " AND ccf > :de AND ccf <= :a ORDER BY ccf, coo",
             soci::use(e), soci::use(k), soci::use(de), soci::use(a));
        for (const soci::row& l : linhas)
            cupons->push_back({static_cast<int32_t>(ZtInteiro(l, 0)), static_cast<int32_t>(ZtInteiro(l, 1)),
                               static_cast<int32_t>(ZtInteiro(l, 2))});
        return true;
    });
}

ROSTAL_ENTRADA(OnAtuMovECF_MapaResumo)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_MAPA_RESUMO* mapa,
                                       const std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    return RostalProtegido("OnAtuMovECF_MapaResumo", [&] {
        if (!mapa) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long ecf = mapa->iPonteiroECF, data = mapa->iDataMovimento, crz = mapa->iContReducaoZ;
        const long long ini = mapa->lCOOInicial, fim = mapa->lCOOFinal, vb = mapa->vValorVendaBruta;
        const long long gt = mapa->vValorGrandeTotal;
        const std::string r = ParaHex(mapa, sizeof *mapa);
        CTransacaoEscrita tr(s);
        if (!InsereSeNovo(s,
                          "INSERT INTO mapa_resumo (empresa, ecf, data, crz, coo_inicial, coo_final, venda_bruta,"
                          " grande_total, registro) VALUES (:e, :ecf, :d, :crz, :i, :f, :vb, :gt, :r)",
                          soci::use(e), soci::use(ecf), soci::use(data), soci::use(crz), soci::use(ini),
                          soci::use(fim), soci::use(vb), soci::use(gt), soci::use(r))) {
            std::string guardado;
            s << "SELECT registro FROM mapa_resumo WHERE empresa = :e AND ecf = :ecf AND data = :d", soci::use(e),
                soci::use(ecf), soci::use(data), soci::into(guardado);
            return MesmoRegistro("OnAtuMovECF_MapaResumo",
                                 "Mapa Resumo da empresa " + e + ", ECF " + std::to_string(ecf) + ", dia " +
                                     std::to_string(data),
                                 guardado, r);
        }
        long long ordem = 0;
        for (const REG_DPL_MR_ALIQ& a : aliquotas ? *aliquotas : std::vector<REG_DPL_MR_ALIQ>{}) {
            ++ordem;
            const long long aliq = a.iAliq, valor = a.vValorAliq, icms = a.cEhAliquotaDeICMS;
            s << "INSERT INTO mapa_resumo_aliquota (empresa, ecf, data, ordem, aliquota, valor, icms)"
                 " VALUES (:e, :ecf, :d, :o, :a, :v, :i)",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(ordem), soci::use(aliq), soci::use(valor),
                soci::use(icms);
        }
        tr.Confirma();
        return true;
    });
}

ROSTAL_ENTRADA(OnAtuMovECF_TrocaOperador)(std::string empresa, uint16_t usuario, int32_t sessao, REG_DPL_TROCA_OPERADOR* troca,
                                          const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas) {
    return RostalProtegido("OnAtuMovECF_TrocaOperador", [&] {
        if (!troca) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long ecf = troca->iPonteiroECF, data = troca->iData, hora = troca->lHora, coo = troca->lCOO;
        const long long tipo = troca->cTipo, operador = troca->iUsuario;
        const std::string r = ParaHex(troca, sizeof *troca);
        CTransacaoEscrita tr(s);
        if (!InsereSeNovo(s,
                          "INSERT INTO troca_operador (empresa, ecf, data, hora, coo, tipo, usuario, registro)"
                          " VALUES (:e, :ecf, :d, :h, :coo, :t, :u, :r)",
                          soci::use(e), soci::use(ecf), soci::use(data), soci::use(hora), soci::use(coo),
                          soci::use(tipo), soci::use(operador), soci::use(r)))
            return true;
        long long ordem = 0;
        for (const auto& f : formas ? *formas : std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>{}) {
            ++ordem;
            const long long forma = f.iPtrFPgto, valor = f.vVlrFPgto;
            s << "INSERT INTO troca_operador_forma (empresa, ecf, data, hora, coo, tipo, ordem, forma_pgto, valor)"
                 " VALUES (:e, :ecf, :d, :h, :coo, :t, :o, :f, :v)",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(hora), soci::use(coo), soci::use(tipo),
                soci::use(ordem), soci::use(forma), soci::use(valor);
        }
        tr.Confirma();
        return true;
    });
}

// Marks a stored coupon cancelled; `resultado` 1 when it was found.
ROSTAL_ENTRADA(CancelarCX)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t dia, uint16_t ecf, int32_t coo,
                           int32_t* resultado) {
    return RostalProtegido("CancelarCX", [&] {
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        const std::string& e = c.EmpresaBase();
        const long long d = dia, k = ecf, n = coo;
        soci::statement st = (c.Sessao().prepare << "UPDATE cupom SET status = 1 WHERE empresa = :e AND ecf = :ecf"
                                                    " AND data = :d AND coo = :coo",
                              soci::use(e), soci::use(k), soci::use(d), soci::use(n));
        st.execute(true);
        if (resultado) *resultado = st.get_affected_rows() > 0 ? 1 : 0;
        return true;
    });
}

// An invoice for a coupon: the request is kept for the back office, once per
// coupon, and the stored coupon is marked as invoiced (status 2) for its
// customer. Asked again, the entry answers the customer already invoiced in
// the header: true when it is the one asked for, false (nothing changed) for
// another, so a retry never reports an invoice that was not made.
ROSTAL_ENTRADA(OnGeraNotaFiscal)(std::string empresa, uint16_t usuario, int32_t sessao, uint16_t filial, uint16_t operacao,
                                 uint16_t valor62, uint16_t valorECF126, uint16_t valorECF146, std::string numeroSerie,
                                 REG_DPL_CX_CC* cabecalho, const std::vector<REG_DPL_CX_CI>* itens,
                                 const std::vector<REG_DPL_CX_CP>* parcelas) {
    return RostalProtegido("OnGeraNotaFiscal", [&] {
        if (!cabecalho || cabecalho->lNumeroCupom == 0 || cabecalho->lPonteiroCliente == 0) return false;
        CConexaoRostal c(empresa, usuario, sessao);
        if (!c.Ok()) return false;
        auto& s = c.Sessao();
        const std::string& e = c.EmpresaBase();
        const long long ecf = cabecalho->iPonteiroECF, data = cabecalho->iDataEmissao, coo = cabecalho->lNumeroCupom;
        const long long fil = filial, op = operacao, cliente = cabecalho->lPonteiroCliente;
        const std::string valores =
            std::to_string(valor62) + ";" + std::to_string(valorECF126) + ";" + std::to_string(valorECF146);
        const std::string serie = ParaBase(numeroSerie), registro = ParaHex(cabecalho, sizeof *cabecalho);
        std::string hexItens, hexParcelas;
        for (const REG_DPL_CX_CI& i : itens ? *itens : std::vector<REG_DPL_CX_CI>{}) hexItens += ParaHex(&i, sizeof i);
        for (const REG_DPL_CX_CP& p : parcelas ? *parcelas : std::vector<REG_DPL_CX_CP>{})
            hexParcelas += ParaHex(&p, sizeof p);
        CTransacaoEscrita tr(s);
        if (!InsereSeNovo(s,
                          "INSERT INTO pedido_nota_fiscal (empresa, ecf, data, coo, filial, operacao, cliente, valores,"
                          " serie, cabecalho, itens, parcelas) VALUES (:e, :ecf, :d, :coo, :f, :o, :cl, :v, :s, :c, :i,"
                          " :p)",
                          soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::use(fil), soci::use(op),
                          soci::use(cliente), soci::use(valores), soci::use(serie), soci::use(registro),
                          soci::use(hexItens), soci::use(hexParcelas))) {
            long long faturado = 0;
            s << "SELECT cliente FROM pedido_nota_fiscal WHERE empresa = :e AND ecf = :ecf AND data = :d AND coo = :coo",
                soci::use(e), soci::use(ecf), soci::use(data), soci::use(coo), soci::into(faturado);
            // Asked again for its customer: the stored coupon (uploaded in
            // between, say) is marked as the first request would have.
            if (faturado == cliente) AplicaNotaFiscal(s, e, ecf, data, coo);
            tr.Confirma();
            cabecalho->lPonteiroCliente = static_cast<int32_t>(faturado);
            return faturado == cliente;
        }
        AplicaNotaFiscal(s, e, ecf, data, coo);
        tr.Confirma();
        return true;
    });
}
