// Mapa Resumo records (file 6) and their per-rate records (file 7).
#include <exception>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

bool AbreMapas(const std::string& empresa, CZTArqEx& arquivo) {
    std::string c6;
    return ZtCaminhoArquivoLocal(ARQ_DPL_MAPA_RESUMO, empresa, &c6) &&
           ZtAbreArquivoLocal(arquivo, c6, 'L', sizeof(REG_DPL_MAPA_RESUMO), false) == 0;
}

}  // namespace

// The rates are appended before the Mapa Resumo that links to them, so a
// crash leaves at most rates that nothing refers to.
bool CVendaroDados::GravaMapaResumo(const std::string& empresa, uint16_t registro, REG_DPL_MAPA_RESUMO mapa,
                                    const std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!aliquotas) return false;
    std::string c6, c7;
    if (!NomeArquivo(ARQ_DPL_MAPA_RESUMO, empresa, &c6) || !NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &c7)) return false;
    CZTArqEx a6, a7;
    if (ZtAbreArquivoLocal(a6, c6, 'G', sizeof(REG_DPL_MAPA_RESUMO), true) != 0 || ZtReparaFimArquivo(a6) != 0 ||
        ZtAbreArquivoLocal(a7, c7, 'G', sizeof(REG_DPL_MR_ALIQ), true) != 0 || ZtReparaFimArquivo(a7) != 0)
        return false;
    mapa.lPonteiroAliq = 0;
    mapa.iQtdAliq = 0;
    for (REG_DPL_MR_ALIQ aliquota : *aliquotas) {
        int pos = 0;
        if (ZtGravaRegistroLocal(a7, &aliquota, &pos) != 0) return false;
        if (mapa.lPonteiroAliq == 0) mapa.lPonteiroAliq = pos;
        ++mapa.iQtdAliq;
    }
    int pos = registro;
    return ZtGravaRegistroLocal(a6, &mapa, &pos) == 0;
}

bool CVendaroDados::LeAliquotasMapaResumo(const std::string& empresa, const REG_DPL_MAPA_RESUMO& mapa,
                                          std::vector<REG_DPL_MR_ALIQ>* aliquotas, CZTArqEx* arquivoAliquotas) {
    if (!aliquotas) return false;
    aliquotas->clear();
    if (mapa.lPonteiroAliq == 0 || mapa.iQtdAliq == 0) return true;
    CZTArqEx local;
    CZTArqEx& arquivo = arquivoAliquotas ? *arquivoAliquotas : local;
    if (!arquivo.EstaAberto()) {
        std::string c7;
        if (!NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &c7) ||
            ZtAbreArquivoLocal(arquivo, c7, 'L', sizeof(REG_DPL_MR_ALIQ), false) != 0)
            return false;
    }
    return ZtLeRegistrosSeguidos<REG_DPL_MR_ALIQ>(arquivo, mapa.lPonteiroAliq, mapa.iQtdAliq, *aliquotas);
}

bool CVendaroDados::LeMapaResumo(const std::string& empresa, int32_t registro, REG_DPL_MAPA_RESUMO* mapa,
                                 std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!mapa || !aliquotas) return false;
    LimpaRegistros(mapa, 1);
    aliquotas->clear();
    if (registro < 1) return false;
    CZTArqEx a6;
    if (!AbreMapas(empresa, a6) || registro > ZtQuantidadeRegistros(a6)) return false;
    REG_DPL_MAPA_RESUMO lido{};
    if (a6.LeRegistro(registro, &lido) != 0) return false;
    lido.iPosFisica = static_cast<uint16_t>(registro);
    *mapa = lido;
    return LeAliquotasMapaResumo(empresa, lido, aliquotas);
}

bool CVendaroDados::LocalizaMapaResumo(const std::string& empresa, uint16_t ecf, uint16_t dia,
                                       REG_DPL_MAPA_RESUMO* mapa, std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!mapa) return false;
    LimpaRegistros(mapa, 1);
    if (aliquotas) aliquotas->clear();
    CZTArqEx a6;
    if (!AbreMapas(empresa, a6)) return false;
    const int n = ZtQuantidadeRegistros(a6);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (a6.LeRegistro(r, &lido) != 0) return false;
        if (lido.iPonteiroECF != ecf || lido.iDataMovimento != dia) continue;
        lido.iPosFisica = static_cast<uint16_t>(r);
        *mapa = lido;
        return !aliquotas || LeAliquotasMapaResumo(empresa, lido, aliquotas);
    }
    return false;
}

bool CVendaroDados::ListaMapasResumoECF(const std::string& empresa, uint16_t ecf, uint16_t* quantidade,
                                        std::vector<REG_DPL_MAPA_RESUMO>* mapas,
                                        std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!quantidade || !mapas || !aliquotas) return false;
    *quantidade = 0;
    mapas->clear();
    aliquotas->clear();
    if (ecf == 0) return false;
    CZTArqEx a6, a7;
    std::string c7;
    if (!AbreMapas(empresa, a6) || ZtQuantidadeRegistros(a6) < 1) return false;
    if (!NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &c7) ||
        ZtAbreArquivoLocal(a7, c7, 'L', sizeof(REG_DPL_MR_ALIQ), false) != 0)
        return false;
    const int n = ZtQuantidadeRegistros(a6);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (a6.LeRegistro(r, &lido) != 0) return false;
        if (lido.iPonteiroECF != ecf) continue;
        lido.iPosFisica = static_cast<uint16_t>(r);
        mapas->push_back(lido);
        std::vector<REG_DPL_MR_ALIQ> destas;
        if (!LeAliquotasMapaResumo(empresa, lido, &destas, &a7)) return false;
        aliquotas->insert(aliquotas->end(), destas.begin(), destas.end());
    }
    *quantidade = static_cast<uint16_t>(mapas->size());
    return true;
}
