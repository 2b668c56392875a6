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
    // A null list is refused, but an empty one is valid: the change is then stored with link 0 and
    // count 0.
    if (!formas) return false;
    // troca is a copy, so the caller's record is untouched. Link and count are rebuilt from what
    // is really written, whatever the caller had put there.
    troca.lPonteiroFormasPgto = 0;
    troca.iQtdFormasPgto = 0;
    std::string caminhoTrocas, caminhoTrocasFormas;
    if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR, empresa, &caminhoTrocas) ||
        !NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &caminhoTrocasFormas))
        return false;
    CZTArqEx arqTrocas, arqTrocasFormas;
    // Both files must open and have their ends repaired before the first form is written, so a
    // failure at this stage adds neither a form nor a change.
    if (ZtAbreArquivoLocal(arqTrocas, caminhoTrocas, 'G', sizeof(REG_DPL_TROCA_OPERADOR), true) != 0 || ZtReparaFimArquivo(arqTrocas) != 0 ||
        ZtAbreArquivoLocal(arqTrocasFormas, caminhoTrocasFormas, 'G', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), true) != 0 ||
        ZtReparaFimArquivo(arqTrocasFormas) != 0)
        return false;
    for (REG_DPL_TROCA_OPERADOR_FORMA_PGTO forma : *formas) {
        int pos = 0;
        // pos receives the record number of the form. With three forms at 4, 5 and 6 the change
        // gets link 4 and count 3. A failure midway leaves the forms already written without any
        // change that refers to them.
        if (ZtGravaRegistroLocal(arqTrocasFormas, &forma, &pos) != 0) return false;
        ++troca.iQtdFormasPgto;
        if (troca.lPonteiroFormasPgto == 0) troca.lPonteiroFormasPgto = pos;
    }
    int pos = 0;
    return ZtGravaRegistroLocal(arqTrocas, &troca, &pos) == 0;
}

bool CVendaroDados::LeTrocaOperador(const std::string& empresa, int32_t registro, REG_DPL_TROCA_OPERADOR* troca,
                                    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas) {
    if (!troca || !formas) return false;
    // The outputs are cleared before any check, so a caller never sees data of an earlier read
    // after a false.
    LimpaRegistros(troca, 1);
    formas->clear();
    if (registro < 1) return false;
    std::string caminhoTrocas, caminhoTrocasFormas;
    if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR, empresa, &caminhoTrocas) ||
        !NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &caminhoTrocasFormas) || !ArquivoExiste(caminhoTrocas))
        return false;
    CZTArqEx arqTrocas;
    if (ZtAbreArquivoLocal(arqTrocas, caminhoTrocas, 'L', sizeof(REG_DPL_TROCA_OPERADOR), false) != 0 ||
        ZtQuantidadeRegistros(arqTrocas) < 1)
        return false;
    // Read into a local record first: troca stays zeroed if the read fails or the link is invalid.
    REG_DPL_TROCA_OPERADOR lido{};
    if (arqTrocas.LeRegistro(registro, &lido) != 0) return false;
    // Forms from the zero record on are no forms.
    if (lido.iQtdFormasPgto != 0 && lido.lPonteiroFormasPgto < 1) return false;
    *troca = lido;
    if (lido.iQtdFormasPgto == 0) return true;
    CZTArqEx arqTrocasFormas;
    if (ZtAbreArquivoLocal(arqTrocasFormas, caminhoTrocasFormas, 'L', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), false) != 0 ||
        ZtQuantidadeRegistros(arqTrocasFormas) < 1)
        return false;
    // Link 4 with count 2 reads records 4 and 5. If one fails, the answer is false, with troca and
    // the forms read so far already filled.
    for (int i = 0; i < lido.iQtdFormasPgto; ++i) {
        REG_DPL_TROCA_OPERADOR_FORMA_PGTO forma{};
        if (arqTrocasFormas.LeRegistro(lido.lPonteiroFormasPgto + i, &forma) != 0) return false;
        // The writer does not store the change's number in the forms, as they are written before
        // it; it is filled in here.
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
    // A change without a usable link gives true and an empty list, also where LeTrocaOperador
    // would answer false for a count without a link.
    if (troca.lPonteiroFormasPgto <= 0 || troca.iQtdFormasPgto == 0) return true;
    CZTArqEx local;
    // A file passed by the caller is opened on first use and left open for the next call. If it is
    // already open it is used as it is, without looking at empresa, so it must be that company's
    // forms file.
    CZTArqEx& arquivo = arquivoFormas ? *arquivoFormas : local;
    if (!arquivo.EstaAberto()) {
        std::string caminhoTrocasFormas;
        if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR_FPGTO, empresa, &caminhoTrocasFormas) ||
            ZtAbreArquivoLocal(arquivo, caminhoTrocasFormas, 'L', sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO), false) != 0)
            return false;
    }
    return ZtLeRegistrosSeguidos<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>(arquivo, troca.lPonteiroFormasPgto,
                                                                     troca.iQtdFormasPgto, *formas);
}
