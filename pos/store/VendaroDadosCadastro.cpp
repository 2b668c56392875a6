// Master-data readers: the ECF master record, the ECF records with their tax
// rates, the system-type flags and the messages.
#include <cstring>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

std::string Apara(const std::string& texto) {
    const char* brancos = " \t\r\n\v\f";
    const size_t inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string::npos) return {};
    const size_t fim = texto.find_last_not_of(brancos);
    return texto.substr(inicio, fim - inicio + 1);
}

bool AbreCadastro(uint16_t numero, const std::string& empresa, CZTArqEx& arquivo, int tamanho) {
    std::string caminho;
    return ZtCaminhoArquivoLocal(numero, empresa, &caminho) &&
           ZtAbreArquivoLocal(arquivo, caminho, 'L', tamanho, false) == 0;
}

bool LeAliquotasECF(const std::string& empresa, const REG_DPL_ECF& ecf, std::vector<REG_DPL_ECF_ALIQ>* lista) {
    CZTArqEx a13;
    if (!AbreCadastro(ARQ_DPL_ECF_ALIQ, empresa, a13, sizeof(REG_DPL_ECF_ALIQ))) return false;
    return ZtLeRegistrosSeguidos<REG_DPL_ECF_ALIQ>(a13, ecf.lPonteiroAliquotas, ecf.iQtdAliquotas, *lista);
}

}  // namespace

bool CVendaroDados::LeMestreECF(const std::string& empresa, REG_DPL_MESTRE_ECF* mestre) {
    if (!mestre) return false;
    CZTArqEx a11;
    if (!AbreCadastro(ARQ_DPL_MESTRE_ECF, empresa, a11, sizeof(REG_DPL_MESTRE_ECF))) return false;
    REG_DPL_MESTRE_ECF lido{};
    if (a11.LeRegistro(1, &lido) != 0) return false;
    *mestre = lido;
    return true;
}

bool CVendaroDados::LeTiposSistemas(const std::string& empresa, REG_DPL_TIPOS_SISTEMAS* tipos) {
    if (!tipos) return false;
    LimpaRegistros(tipos, 1);
    CZTArqEx a41;
    if (!AbreCadastro(ARQ_DPL_TIPOS_SISTEMAS, empresa, a41, sizeof(REG_DPL_TIPOS_SISTEMAS))) return false;
    REG_DPL_TIPOS_SISTEMAS lido{};
    // The flags are the file's record 0.
    if (a41.LeRegistro(0, &lido) != 0) return false;
    *tipos = lido;
    return true;
}

bool CVendaroDados::LeEmissor(const std::string& empresa, int32_t ponteiro, REG_DPL_ECF* ecf,
                              std::vector<REG_DPL_ECF_ALIQ>* aliquotas) {
    if (!ecf) return false;
    LimpaRegistros(ecf, 1);
    if (aliquotas) aliquotas->clear();
    if (ponteiro < 1) return false;
    CZTArqEx a12;
    if (!AbreCadastro(ARQ_DPL_ECF, empresa, a12, sizeof(REG_DPL_ECF))) return false;
    const int n = ZtQuantidadeRegistros(a12);
    if (n < 1) return false;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_ECF lido{};
        if (a12.LeRegistro(r, &lido) != 0) return false;
        if (lido.lPonteiroECF != static_cast<uint32_t>(ponteiro)) continue;
        *ecf = lido;
        if (aliquotas && lido.iQtdAliquotas > 0 && lido.lPonteiroAliquotas > 0)
            return LeAliquotasECF(empresa, lido, aliquotas);
        return true;
    }
    return false;
}

bool CVendaroDados::LeEmissorPorSerie(const std::string& empresa, const std::string& serie, REG_DPL_ECF* ecf,
                                      std::vector<REG_DPL_ECF_ALIQ>* aliquotas) {
    if (!ecf) return false;
    LimpaRegistros(ecf, 1);
    if (aliquotas) aliquotas->clear();
    const std::string chave = Apara(serie);
    if (chave.empty()) return false;
    CZTArqEx a12;
    if (!AbreCadastro(ARQ_DPL_ECF, empresa, a12, sizeof(REG_DPL_ECF))) return false;
    const int n = ZtQuantidadeRegistros(a12);
    if (n < 1) return false;
    for (int r = 1; r <= n; ++r) {
        REG_DPL_ECF lido{};
        if (a12.LeRegistro(r, &lido) != 0) continue;
        if (!IguaisSemCaixa(Apara(ZtTextoCampo(lido.cNumeroSerie, sizeof lido.cNumeroSerie)), chave)) continue;
        *ecf = lido;
        // Without a first rate record the count would start at the zero
        // record: such an ECF has no rates to read.
        if (aliquotas && lido.iQtdAliquotas > 0 && lido.lPonteiroAliquotas > 0)
            return LeAliquotasECF(empresa, lido, aliquotas);
        return true;
    }
    return false;
}

bool CVendaroDados::LeMensagem(const std::string& empresa, int32_t registro, REG_DPL_MENSAGENS* mensagem) {
    if (!mensagem) return false;
    LimpaRegistros(mensagem, 1);
    if (registro < 1) return false;
    std::string caminho;
    if (!NomeArquivo(ARQ_DPL_MENSAGENS, empresa, &caminho) || !ArquivoExiste(caminho)) return false;
    CZTArqEx a19;
    if (ZtAbreArquivoLocal(a19, caminho, 'L', sizeof(REG_DPL_MENSAGENS), false) != 0) return false;
    const int n = ZtQuantidadeRegistros(a19);
    if (n < 1 || registro > n) return false;
    REG_DPL_MENSAGENS lido{};
    if (a19.LeRegistro(registro, &lido) != 0) return false;
    *mensagem = lido;
    return true;
}
