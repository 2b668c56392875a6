// The COO log weighed against the coupons the files hold.
#include "pos/store/ConferenciaLogCOO.h"

#include <cstdio>
#include <exception>
#include <map>
#include <set>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/ZTArqEx.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"

namespace {

// COO log kinds: the binding's or an upload's copy of the last entry (the
// log's first entry once it is begun again), a coupon's openings and its
// closing.
constexpr uint8_t kLogInicio = 16;
constexpr uint8_t kLogAbertura = 5;
constexpr uint8_t kLogAberturaPreVenda = 19;
constexpr uint8_t kLogFinalizacao = 18;

struct SEntradasDoECF {
    bool primeira = true;
    int32_t ancora = 0;   // the CCF the log's first entry names, when it is a copy (kind 16)
    std::set<int32_t> aberturas;   // by CCF
    std::set<int32_t> finalizacoes;   // by COO
};

// False when the log cannot be read; an absent one holds nothing.
bool LeEntradas(const std::string& caminho, int32_t ecf, SEntradasDoECF& e) {
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminho, 'L', sizeof(REG_DPL_LOGCOO), false) != 0) return false;
    for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
        REG_DPL_LOGCOO log{};
        if (arq.LeRegistro(r, &log) != 0) return false;
        if (log.iPonteiroECF != ecf) continue;
        const auto ccf = int32_t{log.lCCF};   // a copy: the packed field may be misaligned
        if (e.primeira && log.cTipoOperacao == kLogInicio) e.ancora = ccf;
        e.primeira = false;
        if (log.cTipoOperacao == kLogAbertura || log.cTipoOperacao == kLogAberturaPreVenda) e.aberturas.insert(ccf);
        if (log.cTipoOperacao == kLogFinalizacao) e.finalizacoes.insert(static_cast<int32_t>(log.lCOO));
    }
    return true;
}

std::string Seis(int32_t n) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%06d", static_cast<int>(n));
    return texto;
}

}  // namespace

std::vector<std::string> LinhasLogCOOIncompleto(const SLogCOOIncompleto& incompleto, int32_t ecf) {
    std::vector<std::string> linhas;
    for (const SEntradaAusenteLogCOO& c : incompleto.cupons) {
        const std::string quais = c.abertura && c.finalizacao ? "de abertura e de finalização"
                                  : c.abertura                ? "de abertura"
                                                              : "de finalização";
        linhas.push_back("Cupom COO " + Seis(c.coo) + " (CCF " + Seis(c.ccf) + ") do ECF " + std::to_string(ecf) +
                         ": seu registro " + quais + " falta no log de COO " + incompleto.caminhoLog +
                         (incompleto.ausente ? " (o log foi apagado)" : " (o log foi cortado)") +
                         " e não foi enviado à base central.");
    }
    return linhas;
}

SLogCOOIncompleto CVendaroDados::LogCOOIncompleto(const std::string& empresa, int32_t ecf) {
    SLogCOOIncompleto r;
    std::string caminhoCupons;
    if (ecf < 1 || !NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) ||
        !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &r.caminhoLog) || !ArquivoExiste(caminhoCupons))
        return r;
    try {
        SEntradasDoECF entradas;
        r.ausente = !ArquivoExiste(r.caminhoLog);
        if (!r.ausente && !LeEntradas(r.caminhoLog, ecf, entradas)) return r;
        CZTArqEx arq;
        if (ZtAbreArquivoLocal(arq, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return r;
        for (int n = ZtQuantidadeRegistros(arq), i = 1; i <= n; ++i) {
            REG_DPL_CX_CC cab{};
            if (arq.LeRegistro(i, &cab) != 0) return r;
            const auto ccf = int32_t{cab.lNumeroCCF};
            const auto coo = int32_t{cab.lNumeroCupom};
            if (cab.iPonteiroECF != ecf || cab.lPosFisica != i || ccf <= 0) continue;
            // Up to the log's first entry the coupons went up with an older
            // log; with no log at all, only those not sent are owed one.
            if (ccf <= entradas.ancora || (r.ausente && (cab.cEnviado == 1 || cab.cStatus == 1))) continue;
            SEntradaAusenteLogCOO falta{coo, ccf, !entradas.aberturas.count(ccf),
                                        cab.cStatus != 1 && !entradas.finalizacoes.count(coo)};
            if (falta.abertura || falta.finalizacao) r.cupons.push_back(falta);
        }
    } catch (const std::exception&) {
    }
    return r;
}
