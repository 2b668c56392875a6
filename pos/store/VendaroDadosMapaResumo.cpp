// Mapa Resumo records (file 6) and their per-rate records (file 7).
#include <algorithm>
#include <cstdint>
#include <exception>

#include "foundation/errors/PontoMorte.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

bool AbreMapas(const std::string& empresa, CZTArqEx& arquivo) {
    std::string caminhoMapas;
    return ZtCaminhoArquivoLocal(ARQ_DPL_MAPA_RESUMO, empresa, &caminhoMapas) &&
           ZtAbreArquivoLocal(arquivo, caminhoMapas, 'L', sizeof(REG_DPL_MAPA_RESUMO), false) == 0;
}

}  // namespace

namespace {

// Whether the open file already holds a Mapa Resumo of that ECF and day.
bool TemMapaDoDia(CZTArqEx& arqMapas, uint16_t ecf, uint16_t dia) {
    const int n = ZtQuantidadeRegistros(arqMapas);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (arqMapas.LeRegistro(r, &lido) != 0) return true;   // unreadable: not known to be free
        if (lido.iPonteiroECF == ecf && lido.iDataMovimento == dia) return true;
    }
    return false;
}

// Rates past the last range a Mapa Resumo refers to belong to none (a store
// killed between its rates and its record): cut off before new ones are
// appended. Nothing is cut while a Mapa Resumo cannot be read.
bool CortaAliquotasOrfas(CZTArqEx& arqMapas, CZTArqEx& arqAliquotas) {
    const int aliquotas = ZtQuantidadeRegistros(arqAliquotas);
    if (aliquotas == 0) return true;
    int64_t ultima = 0;
    const int mapas = ZtQuantidadeRegistros(arqMapas);
    for (int r = 1; r <= mapas; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (arqMapas.LeRegistro(r, &lido) != 0) return true;
        if (lido.lPonteiroAliq > 0 && lido.iQtdAliq > 0)
            ultima = std::max<int64_t>(ultima, int64_t{lido.lPonteiroAliq} + lido.iQtdAliq - 1);
    }
    if (ultima >= aliquotas) return true;
    return arqAliquotas.SetLength(static_cast<ULONGLONG>(ultima + 1) * sizeof(REG_DPL_MR_ALIQ));
}

}  // namespace

// The rates are appended before the Mapa Resumo that links to them, so a
// crash leaves at most rates that nothing refers to, which the next store
// (the start's recovery of a closing, or the operator's) cuts off first. A
// new record (0) for a
// day the file already holds for that ECF is refused: the lookups take the
// first record of a day, so a second one would never be seen, and a wrong
// first one never mended.
bool CVendaroDados::GravaMapaResumo(const std::string& empresa, uint16_t registro, REG_DPL_MAPA_RESUMO mapa,
                                    const std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!aliquotas) return false;
    std::string caminhoMapas, caminhoAliquotasMapa;
    if (!NomeArquivo(ARQ_DPL_MAPA_RESUMO, empresa, &caminhoMapas) || !NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &caminhoAliquotasMapa)) return false;
    CZTArqEx arqMapas, arqAliquotasMapa;
    if (ZtAbreArquivoLocal(arqMapas, caminhoMapas, 'G', sizeof(REG_DPL_MAPA_RESUMO), true) != 0 || ZtReparaFimArquivo(arqMapas) != 0 ||
        ZtAbreArquivoLocal(arqAliquotasMapa, caminhoAliquotasMapa, 'G', sizeof(REG_DPL_MR_ALIQ), true) != 0 || ZtReparaFimArquivo(arqAliquotasMapa) != 0)
        return false;
    if (registro == 0 && TemMapaDoDia(arqMapas, mapa.iPonteiroECF, mapa.iDataMovimento)) return false;
    if (!CortaAliquotasOrfas(arqMapas, arqAliquotasMapa)) return false;
    mapa.lPonteiroAliq = 0;
    mapa.iQtdAliq = 0;
    for (REG_DPL_MR_ALIQ aliquota : *aliquotas) {
        int pos = 0;
        if (ZtGravaRegistroLocal(arqAliquotasMapa, &aliquota, &pos) != 0) return false;
        if (mapa.lPonteiroAliq == 0) mapa.lPonteiroAliq = pos;
        ++mapa.iQtdAliq;
    }
    // Killed here, the rates written are nobody's: the day has no Mapa
    // Resumo and the next store writes its own rates again.
    PontoMorte(morte::MapaResumoAntesRegistro);
    int pos = registro;
    return ZtGravaRegistroLocal(arqMapas, &mapa, &pos) == 0;
}

bool CVendaroDados::LeAliquotasMapaResumo(const std::string& empresa, const REG_DPL_MAPA_RESUMO& mapa,
                                          std::vector<REG_DPL_MR_ALIQ>* aliquotas, CZTArqEx* arquivoAliquotas) {
    if (!aliquotas) return false;
    aliquotas->clear();
    if (mapa.lPonteiroAliq == 0 || mapa.iQtdAliq == 0) return true;
    CZTArqEx local;
    CZTArqEx& arquivo = arquivoAliquotas ? *arquivoAliquotas : local;
    if (!arquivo.EstaAberto()) {
        std::string caminhoAliquotasMapa;
        if (!NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &caminhoAliquotasMapa) ||
            ZtAbreArquivoLocal(arquivo, caminhoAliquotasMapa, 'L', sizeof(REG_DPL_MR_ALIQ), false) != 0)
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
    CZTArqEx arqMapas;
    if (!AbreMapas(empresa, arqMapas) || registro > ZtQuantidadeRegistros(arqMapas)) return false;
    REG_DPL_MAPA_RESUMO lido{};
    if (arqMapas.LeRegistro(registro, &lido) != 0) return false;
    lido.iPosFisica = static_cast<uint16_t>(registro);
    *mapa = lido;
    return LeAliquotasMapaResumo(empresa, lido, aliquotas);
}

bool CVendaroDados::LocalizaMapaResumo(const std::string& empresa, uint16_t ecf, uint16_t dia,
                                       REG_DPL_MAPA_RESUMO* mapa, std::vector<REG_DPL_MR_ALIQ>* aliquotas) {
    if (!mapa) return false;
    LimpaRegistros(mapa, 1);
    if (aliquotas) aliquotas->clear();
    CZTArqEx arqMapas;
    if (!AbreMapas(empresa, arqMapas)) return false;
    const int n = ZtQuantidadeRegistros(arqMapas);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (arqMapas.LeRegistro(r, &lido) != 0) return false;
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
    CZTArqEx arqMapas, arqAliquotasMapa;
    std::string caminhoAliquotasMapa;
    if (!AbreMapas(empresa, arqMapas) || ZtQuantidadeRegistros(arqMapas) < 1) return false;
    if (!NomeArquivo(ARQ_DPL_MR_ALIQ, empresa, &caminhoAliquotasMapa) ||
        ZtAbreArquivoLocal(arqAliquotasMapa, caminhoAliquotasMapa, 'L', sizeof(REG_DPL_MR_ALIQ), false) != 0)
        return false;
    const int n = ZtQuantidadeRegistros(arqMapas);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO lido{};
        if (arqMapas.LeRegistro(r, &lido) != 0) return false;
        if (lido.iPonteiroECF != ecf) continue;
        lido.iPosFisica = static_cast<uint16_t>(r);
        mapas->push_back(lido);
        std::vector<REG_DPL_MR_ALIQ> destas;
        if (!LeAliquotasMapaResumo(empresa, lido, &destas, &arqAliquotasMapa)) return false;
        aliquotas->insert(aliquotas->end(), destas.begin(), destas.end());
    }
    *quantidade = static_cast<uint16_t>(mapas->size());
    return true;
}
