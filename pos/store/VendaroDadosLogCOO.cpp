// The COO log (file 8): counter snapshots of the fiscal printer.
#include "foundation/dates/Relogio.h"
#include "foundation/files/ZTArqEx.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "printer/core/Lumeta.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// A byte equal to the mask is no Windows-1252 character; left in place it
// would become the masked text's terminator and cut everything after it.
void TrocaByteDaMascara(char* campo, size_t largura) {
    for (size_t i = 0; i < largura && campo[i] != 0; ++i)
        if (static_cast<unsigned char>(campo[i]) == kMascaraLogCOO) campo[i] = '?';
}

bool AbreLog(const std::string& empresa, CZTArqEx& arquivo) {
    std::string caminhoLogCOO;
    return ZtCaminhoArquivoLocal(ARQ_DPL_LOGCOO, empresa, &caminhoLogCOO) &&
           ZtAbreArquivoLocal(arquivo, caminhoLogCOO, 'L', sizeof(REG_DPL_LOGCOO), false) == 0;
}

}  // namespace

bool CVendaroDados::GravaLogCOO(const std::string& empresa, REG_DPL_LOGCOO log, int32_t* registro, BOOL mascara) {
    if (!registro) return false;
    *registro = 0;
    std::string caminhoLogCOO;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLogCOO)) return false;
    CZTArqEx arqLogCOO;
    if (ZtAbreArquivoLocal(arqLogCOO, caminhoLogCOO, 'G', sizeof(REG_DPL_LOGCOO), true) != 0 || ZtReparaFimArquivo(arqLogCOO) != 0)
        return false;
    if (mascara) {
        TrocaByteDaMascara(log.cComputador, sizeof log.cComputador);
        TrocaByteDaMascara(log.cNumeroSerie, sizeof log.cNumeroSerie);
        TrocaByteDaMascara(log.cUsuario, sizeof log.cUsuario);
        MascaraLogCOO(log);
    }
    int pos = 0;
    if (ZtGravaRegistroLocal(arqLogCOO, &log, &pos) != 0) return false;
    *registro = pos;
    return true;
}

bool CVendaroDados::LeLogCOO(const std::string& empresa, int32_t ecf, REG_DPL_LOGCOO* log) {
    if (!log) return false;
    LimpaRegistros(log, 1);
    if (ecf <= 0) return false;
    CZTArqEx arqLogCOO;
    if (!AbreLog(empresa, arqLogCOO)) return false;
    const int n = ZtQuantidadeRegistros(arqLogCOO);
    if (n < 1) return false;
    // No entry of the ECF is false: a zeroed record taken for an entry would
    // carry ECF 0 and COO 0 to whoever sends or copies it.
    bool achou = false;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_LOGCOO lido{};
        if (arqLogCOO.LeRegistro(r, &lido) != 0) {
            LimpaRegistros(log, 1);
            return false;
        }
        if (lido.iPonteiroECF != ecf) continue;
        MascaraLogCOO(lido);
        *log = lido;
        achou = true;
    }
    return achou;
}

bool CVendaroDados::CarimbaLogCOOAgora(REG_DPL_LOGCOO& log) {
    WORD diaImpressora = 0;
    DWORD horaImpressora = 0;
    if (::DataHoraImpressora(diaImpressora, horaImpressora)) {
        log.iData = diaImpressora;
        log.lHora = static_cast<int32_t>(horaImpressora);
        return log.iData != 0;
    }
    const uint16_t hoje = PegaDMAHoje();
    // Today before the entry's own day: the entry's moment, the latest one
    // the printer is known to have reached. Outside the system's days the
    // day stays 0, which no caller stores.
    if (hoje != 0 && hoje < log.iData) return true;
    log.iData = hoje;
    log.lHora = static_cast<int32_t>(PegaHoraHHMMSS());
    return hoje != 0;
}

bool CVendaroDados::ListaLogCOO(const std::string& empresa, std::vector<REG_DPL_LOGCOO>* logs) {
    if (!logs) return false;
    logs->clear();
    CZTArqEx arqLogCOO;
    if (!AbreLog(empresa, arqLogCOO)) return false;
    const int n = ZtQuantidadeRegistros(arqLogCOO);
    if (n < 1) return false;
    std::vector<REG_DPL_LOGCOO> lidos;
    if (!ZtLeRegistrosSeguidos<REG_DPL_LOGCOO>(arqLogCOO, 1, n, lidos)) return false;
    *logs = std::move(lidos);
    return true;
}
