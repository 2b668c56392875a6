// The COO log (file 8): counter snapshots of the fiscal printer.
#include "foundation/files/ZTArqEx.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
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
    std::string c8;
    return ZtCaminhoArquivoLocal(ARQ_DPL_LOGCOO, empresa, &c8) &&
           ZtAbreArquivoLocal(arquivo, c8, 'L', sizeof(REG_DPL_LOGCOO), false) == 0;
}

}  // namespace

bool CVendaroDados::GravaLogCOO(const std::string& empresa, REG_DPL_LOGCOO log, int32_t* registro, BOOL mascara) {
    if (!registro) return false;
    *registro = 0;
    std::string c8;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &c8)) return false;
    CZTArqEx a8;
    if (ZtAbreArquivoLocal(a8, c8, 'G', sizeof(REG_DPL_LOGCOO), true) != 0 || ZtReparaFimArquivo(a8) != 0)
        return false;
    if (mascara) {
        TrocaByteDaMascara(log.cComputador, sizeof log.cComputador);
        TrocaByteDaMascara(log.cNumeroSerie, sizeof log.cNumeroSerie);
        TrocaByteDaMascara(log.cUsuario, sizeof log.cUsuario);
        MascaraLogCOO(log);
    }
    int pos = 0;
    if (ZtGravaRegistroLocal(a8, &log, &pos) != 0) return false;
    *registro = pos;
    return true;
}

bool CVendaroDados::LeLogCOO(const std::string& empresa, int32_t ecf, REG_DPL_LOGCOO* log) {
    if (!log) return false;
    LimpaRegistros(log, 1);
    if (ecf <= 0) return false;
    CZTArqEx a8;
    if (!AbreLog(empresa, a8)) return false;
    const int n = ZtQuantidadeRegistros(a8);
    if (n < 1) return false;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_LOGCOO lido{};
        if (a8.LeRegistro(r, &lido) != 0) return false;
        if (lido.iPonteiroECF != ecf) continue;
        MascaraLogCOO(lido);
        *log = lido;
    }
    return true;
}

bool CVendaroDados::ListaLogCOO(const std::string& empresa, std::vector<REG_DPL_LOGCOO>* logs) {
    if (!logs) return false;
    logs->clear();
    CZTArqEx a8;
    if (!AbreLog(empresa, a8)) return false;
    const int n = ZtQuantidadeRegistros(a8);
    if (n < 1) return false;
    std::vector<REG_DPL_LOGCOO> lidos;
    if (!ZtLeRegistrosSeguidos<REG_DPL_LOGCOO>(a8, 1, n, lidos)) return false;
    *logs = std::move(lidos);
    return true;
}
