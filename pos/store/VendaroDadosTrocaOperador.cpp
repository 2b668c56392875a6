// Operator changes (file 9) and their payment-form totals (file 10).
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

// The forms are written before the record that links to them, so a stored
// operator change never refers to forms that were not written.
bool CVendaroDados::GravaTrocaOperador(const std::string& empresa, REG_DPL_TROCA_OPERADOR troca,
                                       const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas) {
    if (!formas) return false;
    troca.lPonteiroFormasPgto = 0;
    troca.iQtdFormasPgto = 0;
    std::string c9, c10;
    if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR, empresa, &c9) ||
        !NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &c10))
        return false;
    CZTArqEx a9, a10;
    if (ZtAbreArquivoLocal(a9, c9, 'G', sizeof(REG_DPL_TROCA_OPERADOR), true) != 0 || ZtReparaFimArquivo(a9) != 0 ||
        ZtAbreArquivoLocal(a10, c10, 'G', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), true) != 0 ||
        ZtReparaFimArquivo(a10) != 0)
        return false;
    for (REG_DPL_TROCA_OPERADOR_FORMA_PGTO forma : *formas) {
        int pos = 0;
        if (ZtGravaRegistroLocal(a10, &forma, &pos) != 0) return false;
        ++troca.iQtdFormasPgto;
        if (troca.lPonteiroFormasPgto == 0) troca.lPonteiroFormasPgto = pos;
    }
    int pos = 0;
    return ZtGravaRegistroLocal(a9, &troca, &pos) == 0;
}

bool CVendaroDados::LeTrocaOperador(const std::string& empresa, int32_t registro, REG_DPL_TROCA_OPERADOR* troca,
                                    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas) {
    if (!troca || !formas) return false;
    LimpaRegistros(troca, 1);
    formas->clear();
    if (registro < 1) return false;
    std::string c9, c10;
    if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR, empresa, &c9) ||
        !NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &c10) || !ArquivoExiste(c9))
        return false;
    CZTArqEx a9;
    if (ZtAbreArquivoLocal(a9, c9, 'L', sizeof(REG_DPL_TROCA_OPERADOR), false) != 0 ||
        ZtQuantidadeRegistros(a9) < 1)
        return false;
    REG_DPL_TROCA_OPERADOR lido{};
    if (a9.LeRegistro(registro, &lido) != 0) return false;
    *troca = lido;
    if (lido.iQtdFormasPgto == 0) return true;
    CZTArqEx a10;
    if (ZtAbreArquivoLocal(a10, c10, 'L', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), false) != 0 ||
        ZtQuantidadeRegistros(a10) < 1)
        return false;
    for (int i = 0; i < lido.iQtdFormasPgto; ++i) {
        REG_DPL_TROCA_OPERADOR_FORMA_PGTO forma{};
        if (a10.LeRegistro(lido.lPonteiroFormasPgto + i, &forma) != 0) return false;
        forma.lPtrTrocaOperador = registro;
        formas->push_back(forma);
    }
    return true;
}

bool CVendaroDados::LeFormasPgtoTrocaOperador(const std::string& empresa, const REG_DPL_TROCA_OPERADOR& troca,
                                              std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas,
                                              CZTArqEx* arquivoFormas) {
    if (!formas) return false;
    formas->clear();
    if (troca.lPonteiroFormasPgto <= 0 || troca.iQtdFormasPgto == 0) return true;
    CZTArqEx local;
    CZTArqEx& arquivo = arquivoFormas ? *arquivoFormas : local;
    if (!arquivo.EstaAberto()) {
        std::string c10;
        if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &c10) ||
            ZtAbreArquivoLocal(arquivo, c10, 'L', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), false) != 0)
            return false;
    }
    return ZtLeRegistrosSeguidos<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>(arquivo, troca.lPonteiroFormasPgto,
                                                                     troca.iQtdFormasPgto, *formas);
}
