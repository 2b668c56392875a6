// Master-data readers of payment forms, payment conditions and the settings
// of the summary closing. Unlike the other readers, most of these say so in a
// box when a file exists but cannot be opened; a missing file stays silent.
#include <cstring>

#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/Legendas.h"

namespace {

// These texts reach MessageBoxA as plain bytes, so their accented letters display correctly only
// when the compiled character set matches the system's ANSI code page.
constexpr const char* kAvisoFormas = "Não foi possivel criar localmente o Arquivo de Formas de Pagamento do ECF Duplano.";
constexpr const char* kAvisoCondicoes =
    "Não foi possivel criar localmente o Arquivo de Condições de Pagamento do ECF Duplano.";
constexpr const char* kAvisoItensCondicao =
    "Não foi possivel criar localmente o Arquivo de Itens de Condições de Pagamento do ECF Duplano.";
constexpr const char* kAvisoFormasResumido =
    "Não foi possivel abrir localmente o Arquivo de Formas de Pagamento Resumido do ECF Duplano.";
constexpr const char* kAvisoCartoes =
    "Não foi possivel criar localmente o Arquivo de Formas de Pagamento Resumido - Cartões do ECF Duplano.";
constexpr const char* kAvisoCondicoesResumido =
    "Não foi possivel abrir localmente o Arquivo de Condições de Pagamento Resumido do ECF Duplano.";


// Opens one of the payment master-data files (forms, conditions, their items,
// the summary closing's settings). With the presence test a missing file gives
// false silently; an existing file that cannot be opened shows `aviso`
// (when there is one).
bool Abre(uint16_t numero, const std::string& empresa, CZTArqEx& arquivo, int tamanho, bool* ausente,
          const char* aviso) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return false;
    // Testing for presence before opening is what separates a missing file, which is silent, from
    // one that fails to open. `ausente` is written only here, so the caller must set it to false
    // beforehand; a path that cannot be built leaves it untouched and counts as an ordinary
    // failure.
    if (!ArquivoExiste(caminho)) {
        if (ausente) *ausente = true;
        return false;
    }
    if (ZtAbreArquivoLocal(arquivo, caminho, 'L', tamanho, false) == 0) return true;
    // The box has no owner window and holds the caller until it is dismissed; only then does the
    // failure return.
    if (aviso) MessageBoxA(nullptr, aviso, kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}

// Scans from record 1, since record 0 holds no data, and stops at the first match: with keys 5, 7,
// 7 a search for 7 gives record 2. `saida` and `registro` are written only on a match, so callers
// clear them first if they promise zeros on failure.
template <typename R, typename Predicado>
bool Procura(CZTArqEx& arquivo, Predicado casa, R* saida, int32_t* registro) {
    const int n = ZtQuantidadeRegistros(arquivo);
    for (int r = 1; r <= n; ++r) {
        R lido{};
        // An unreadable record may be the one sought, so the search fails here instead of going on
        // to a later duplicate.
        if (arquivo.LeRegistro(r, &lido) != 0) return false;
        if (!casa(lido)) continue;
        *saida = lido;
        if (registro) *registro = r;
        return true;
    }
    return false;
}

// A key of 0 is no form and no condition: false without opening the file.
bool ProcuraForma(const std::string& empresa, uint16_t ponteiro, REG_DPL_FORMAPGTO* forma, int32_t* registro,
                  const char* aviso) {
    if (ponteiro == 0) return false;
    CZTArqEx a16;
    if (!Abre(ARQ_DPL_FORMAPGTO, empresa, a16, sizeof(REG_DPL_FORMAPGTO), nullptr, aviso)) return false;
    // Compares the key stored in the record, which is independent of the record's position in the
    // file.
    const auto casa = [ponteiro](const REG_DPL_FORMAPGTO& f) { return f.iPonteiroFormaPgto == ponteiro; };
    return Procura(a16, casa, forma, registro);
}

// Clears the output itself, unlike ProcuraForma, whose callers do so. Every failure after the null
// test thus leaves a zeroed condition.
bool ProcuraCondicao(const std::string& empresa, uint16_t ponteiro, REG_DPL_CONDPGTO* condicao, const char* aviso) {
    if (!condicao) return false;
    LimpaRegistros(condicao, 1);
    if (ponteiro == 0) return false;
    CZTArqEx a17;
    if (!Abre(ARQ_DPL_CONDPGTO, empresa, a17, sizeof(REG_DPL_CONDPGTO), nullptr, aviso)) return false;
    const auto casa = [ponteiro](const REG_DPL_CONDPGTO& c) { return c.iPonteiroCondPgto == ponteiro; };
    return Procura(a17, casa, condicao, nullptr);
}

// Record 1 of file 37 or 39.
template <typename R>
bool LeRegistroUm(uint16_t numero, const std::string& empresa, R* saida, const char* aviso) {
    // The output is zeroed before anything can fail and replaced only after a complete read, so a
    // missing file, a file without data records or a failed read all leave zeros.
    if (!saida) return false;
    LimpaRegistros(saida, 1);
    CZTArqEx arquivo;
    if (!Abre(numero, empresa, arquivo, sizeof(R), nullptr, aviso)) return false;
    if (ZtQuantidadeRegistros(arquivo) < 1) return false;
    R lido{};
    if (arquivo.LeRegistro(1, &lido) != 0) return false;
    *saida = lido;
    return true;
}

}  // namespace

// Opens through ZtAbreCadastro instead of Abre, so none of the warning texts above is passed on.
bool CVendaroDados::ListaFormasPagamento(const std::string& empresa, std::vector<REG_DPL_FORMAPGTO>* formas) {
    if (!formas) return false;
    formas->clear();
    CZTArqEx a16;
    if (!ZtAbreCadastro(ARQ_DPL_FORMAPGTO, empresa, a16, sizeof(REG_DPL_FORMAPGTO))) return false;
    return ZtLeRegistrosSeguidos<REG_DPL_FORMAPGTO>(a16, 1, ZtQuantidadeRegistros(a16), *formas);
}

bool CVendaroDados::LocalizaFormaPagamento(const std::string& empresa, uint16_t ponteiro, REG_DPL_FORMAPGTO* forma,
                                           uint16_t* registro) {
    if (!forma || !registro) return false;
    LimpaRegistros(forma, 1);
    *registro = 0;
    // The search reports a 32-bit position, while this method's callers take 16 bits; it goes
    // through a local and is narrowed only after a match. The result is the position
    // LeFormaPagamento expects.
    int32_t r = 0;
    if (!ProcuraForma(empresa, ponteiro, forma, &r, kAvisoFormas)) return false;
    *registro = static_cast<uint16_t>(r);
    return true;
}

// Same search as LocalizaFormaPagamento, but a null warning keeps an open failure silent, and the
// position is returned in its full 32 bits.
bool CVendaroDados::LocalizaFormaPagamentoSemAviso(const std::string& empresa, uint16_t ponteiro,
                                                   REG_DPL_FORMAPGTO* forma, int32_t* registro) {
    if (!forma || !registro) return false;
    LimpaRegistros(forma, 1);
    *registro = 0;
    return ProcuraForma(empresa, ponteiro, forma, registro, nullptr);
}

bool CVendaroDados::LocalizaFormaPagamentoPorTexto(const std::string& empresa, const std::string& texto,
                                                   REG_DPL_FORMAPGTO* forma, int32_t* registro) {
    if (!forma || !registro) return false;
    LimpaRegistros(forma, 1);
    *registro = 0;
    if (texto.empty()) return false;
    CZTArqEx a16;
    if (!Abre(ARQ_DPL_FORMAPGTO, empresa, a16, sizeof(REG_DPL_FORMAPGTO), nullptr, kAvisoFormas)) return false;
    // Trimmed once before the scan, because the comparison runs for each record read. The lambda
    // holds a reference to it, so it has to outlive the search.
    const std::string chave = ZtAparaTexto(texto);
    const auto casa = [&chave](const REG_DPL_FORMAPGTO& f) { return ZtChaveTextoIgual(f.cTexto2, sizeof f.cTexto2, chave); };
    return Procura(a16, casa, forma, registro);
}

// Takes a position, not a key: a form with key 12 stored in record 3 is read with 3 here, but
// found with 12 by LocalizaFormaPagamento.
bool CVendaroDados::LeFormaPagamento(const std::string& empresa, uint16_t registro, REG_DPL_FORMAPGTO* forma) {
    if (!forma) return false;
    LimpaRegistros(forma, 1);
    // Record 0 is the zero record, never a form.
    if (registro < 1) return false;
    CZTArqEx a16;
    if (!Abre(ARQ_DPL_FORMAPGTO, empresa, a16, sizeof(REG_DPL_FORMAPGTO), nullptr, kAvisoFormas)) return false;
    const int n = ZtQuantidadeRegistros(a16);
    // Valid positions run from 1 to n inclusive, as record 0 is not counted.
    if (n < 1 || registro > n) return false;
    REG_DPL_FORMAPGTO lido{};
    if (a16.LeRegistro(registro, &lido) != 0) return false;
    *forma = lido;
    return true;
}

// Differs from LeCondicaoPagamento only in showing a box when the existing file cannot be opened;
// result and clearing are the same.
bool CVendaroDados::LocalizaCondicaoPagamento(const std::string& empresa, uint16_t ponteiro,
                                              REG_DPL_CONDPGTO* condicao) {
    return ProcuraCondicao(empresa, ponteiro, condicao, kAvisoCondicoes);
}

bool CVendaroDados::LeCondicaoPagamento(const std::string& empresa, uint16_t ponteiro, REG_DPL_CONDPGTO* condicao) {
    return ProcuraCondicao(empresa, ponteiro, condicao, nullptr);
}

// Reads a run of consecutive items by position: `primeiro` 5 with `quantidade` 3 means records 5,
// 6 and 7. The file is opened before the range is checked, so an open failure shows its box even
// when no items are requested.
bool CVendaroDados::ListaItensCondicaoPagamento(const std::string& empresa, int32_t primeiro, uint16_t quantidade,
                                                std::vector<REG_DPL_CONDPGTO_ITENS>* itens) {
    if (!itens) return false;
    itens->clear();
    CZTArqEx a18;
    if (!Abre(ARQ_DPL_CONDPGTO_ITENS, empresa, a18, sizeof(REG_DPL_CONDPGTO_ITENS), nullptr, kAvisoItensCondicao))
        return false;
    if (ZtQuantidadeRegistros(a18) < 1) return false;
    // A count from before the first data record would list the zero record.
    if (quantidade > 0 && primeiro < 1) return false;
    return ZtLeRegistrosSeguidos<REG_DPL_CONDPGTO_ITENS>(a18, primeiro, quantidade, *itens);
}

// The whole setting is one record, so there is no key to search for. False comes with a zeroed
// record, whatever the cause.
bool CVendaroDados::LeFormaPagamentoResumido(const std::string& empresa, REG_DPL_FECHA_RESUMIDO_FPGTO* formas) {
    return LeRegistroUm(ARQ_DPL_FECHA_RESUMIDO_FPGTO, empresa, formas, kAvisoFormasResumido);
}

bool CVendaroDados::ListaFormaPagamentoResumidoCartoes(
    const std::string& empresa, std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>* cartoes) {
    if (!cartoes) return false;
    cartoes->clear();
    CZTArqEx a38;
    // Has to start false, because Abre sets it only when the file is missing.
    bool ausente = false;
    // A missing file is a valid state here: the result is true with an empty list. A file that
    // exists but cannot be opened shows the box and gives false, so callers can tell the two
    // apart.
    if (!Abre(ARQ_DPL_FECHA_RESUMIDO_CARTAO, empresa, a38, sizeof(REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO), &ausente,
              kAvisoCartoes))
        return ausente;
    return ZtLeRegistrosSeguidos<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>(a38, 1, ZtQuantidadeRegistros(a38),
                                                                            *cartoes);
}

// Works like LeFormaPagamentoResumido on the conditions file: a missing file gives false, unlike
// the card list, where it gives true.
bool CVendaroDados::LeCondicaoPagamentoResumido(const std::string& empresa,
                                                REG_DPL_FECHA_RESUMIDO_CNDPGTO* condicoes) {
    return LeRegistroUm(ARQ_DPL_FECHA_RESUMIDO_CNDPGTO, empresa, condicoes, kAvisoCondicoesResumido);
}
