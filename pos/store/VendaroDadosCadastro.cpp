// Master-data readers: the ECF master record, the ECF records with their tax
// rates, the system-type flags and the messages.
#include <cstring>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// Both callers make sure first that the count and the pointer are above zero.
bool LeAliquotasECF(const std::string& empresa, const REG_DPL_ECF& ecf, std::vector<REG_DPL_ECF_ALIQ>* lista) {
    return ZtLeFilhosCadastro<REG_DPL_ECF_ALIQ>(ARQ_DPL_ECF_ALIQ, empresa, ecf.lPonteiroAliquotas, ecf.iQtdAliquotas,
                                                *lista);
}

}  // namespace

// Unlike the other readers here, it leaves *mestre as the caller gave it on failure: the record
// goes into `lido` and is copied only after a good read.
bool CVendaroDados::LeMestreECF(const std::string& empresa, REG_DPL_MESTRE_ECF* mestre) {
    if (!mestre) return false;
    CZTArqEx arqMestreECF;
    if (!ZtAbreCadastro(ARQ_DPL_MESTRE_ECF, empresa, arqMestreECF, sizeof(REG_DPL_MESTRE_ECF))) return false;
    REG_DPL_MESTRE_ECF lido{};
    if (arqMestreECF.LeRegistro(1, &lido) != 0) return false;
    *mestre = lido;
    return true;
}

bool CVendaroDados::LeTiposSistemas(const std::string& empresa, REG_DPL_TIPOS_SISTEMAS* tipos) {
    if (!tipos) return false;
    // Cleared before the file is opened, so a failure leaves zeroed flags and not the caller's old
    // ones.
    LimpaRegistros(tipos, 1);
    CZTArqEx arqTiposSistemas;
    if (!ZtAbreCadastro(ARQ_DPL_TIPOS_SISTEMAS, empresa, arqTiposSistemas, sizeof(REG_DPL_TIPOS_SISTEMAS))) return false;
    REG_DPL_TIPOS_SISTEMAS lido{};
    // The flags are the file's record 0.
    if (arqTiposSistemas.LeRegistro(0, &lido) != 0) return false;
    *tipos = lido;
    return true;
}

// Gives the first record whose lPonteiroECF matches. When the ECF is found but its rates cannot be
// read, the answer is false with *ecf already filled, so only the return value tells success. A
// null `aliquotas` means the rates are not wanted.
bool CVendaroDados::LeEmissor(const std::string& empresa, int32_t ponteiro, REG_DPL_ECF* ecf,
                              std::vector<REG_DPL_ECF_ALIQ>* aliquotas) {
    if (!ecf) return false;
    LimpaRegistros(ecf, 1);
    if (aliquotas) aliquotas->clear();
    if (ponteiro < 1) return false;
    // Compared over all 32 bits, so a stored 0x00010007 does not match 7. The cast keeps the value
    // because numbers below 1 were refused above.
    const auto casa = [ponteiro](const REG_DPL_ECF& r) { return r.lPonteiroECF == static_cast<uint32_t>(ponteiro); };
    if (!ZtProcuraCadastro<REG_DPL_ECF>(ARQ_DPL_ECF, empresa, casa, ecf)) return false;
    if (aliquotas && ecf->iQtdAliquotas > 0 && ecf->lPonteiroAliquotas > 0) return LeAliquotasECF(empresa, *ecf, aliquotas);
    return true;
}

bool CVendaroDados::LeEmissorPorSerie(const std::string& empresa, const std::string& serie, REG_DPL_ECF* ecf,
                                      std::vector<REG_DPL_ECF_ALIQ>* aliquotas) {
    if (!ecf) return false;
    LimpaRegistros(ecf, 1);
    if (aliquotas) aliquotas->clear();
    // Trimmed before the emptiness test, so a key of blanks is refused instead of being compared
    // with the stored serials.
    const std::string chave = ZtAparaTexto(serie);
    if (chave.empty()) return false;
    const auto casa = [&chave](const REG_DPL_ECF& r) {
        return ZtChaveTextoIgual(r.cNumeroSerie, sizeof r.cNumeroSerie, chave);
    };
    // An unreadable record does not end the search: a printer that stands after it can still be
    // found.
    if (!ZtProcuraCadastro<REG_DPL_ECF>(ARQ_DPL_ECF, empresa, casa, ecf, nullptr, /*pulaIlegivel=*/true)) return false;
    // Without a first rate record the count would start at the zero record:
    // such an ECF has no rates to read.
    if (aliquotas && ecf->iQtdAliquotas > 0 && ecf->lPonteiroAliquotas > 0) return LeAliquotasECF(empresa, *ecf, aliquotas);
    return true;
}

bool CVendaroDados::LeMensagem(const std::string& empresa, int32_t registro, REG_DPL_MENSAGENS* mensagem) {
    if (!mensagem) return false;
    LimpaRegistros(mensagem, 1);
    if (registro < 1) return false;
    std::string caminho;
    if (!NomeArquivo(ARQ_DPL_MENSAGENS, empresa, &caminho) || !ArquivoExiste(caminho)) return false;
    CZTArqEx arqMensagens;
    if (ZtAbreArquivoLocal(arqMensagens, caminho, 'L', sizeof(REG_DPL_MENSAGENS), false) != 0) return false;
    const int n = ZtQuantidadeRegistros(arqMensagens);
    // Valid numbers run from 1 to n: with two messages, 1 and 2 are read, while 0 and 3 are
    // refused and leave *mensagem zeroed.
    if (n < 1 || registro > n) return false;
    REG_DPL_MENSAGENS lido{};
    if (arqMensagens.LeRegistro(registro, &lido) != 0) return false;
    *mensagem = lido;
    return true;
}
