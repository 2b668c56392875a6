/*
 * Drives Bematech fiscal printers by calling the maker's functions by operation name, on top of
 * the family base class, which receives the brand's widths, names and buffer sizes as a profile.
 * What differs by printer model is settled at call time: the model text is read from the printer
 * and searched for the names in three lists. That answer picks the function to call or skips the
 * operation. Methods return 0 for success and 1 for failure, but several also return 0 when the
 * model does not offer the operation, so 0 does not prove that an output was written.
 */
#include "printer/drivers/bematech/Bematech.h"

#include <filesystem>
#include <system_error>

#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/Fabrica.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

// The brand name is tied to CBematechMP40FI, not to the CBematech class whose methods are defined
// below.
ZT_REGISTRA_MARCA_IMPRESSORA("Bematech", CBematechMP40FI);

using namespace bemafamilia_interno;

namespace {

// The model texts of the printers that keep their journal in an MFD.
const char* const kModelosMFD[] = {"MP2000FI", "MP2100FI", "MP3000FI", "MP4000FI",
                                   "MP6000FI", "MP6100FI", "MP7000FI"};
// The lists overlap without being equal: MP4000FI is in all three, MP3000FI lacks the sensor
// entry, MP2000FI lacks the truncation entry and MP6000FI is only in the MFD list. A new model has
// to be considered for each list separately.
const char* const kModelosSensor[] = {"MP2000FI", "MP2100FI", "MP4000FI"};
const char* const kModelosTruncamento[] = {"MP2100FI", "MP3000FI", "MP4000FI", "MP6100FI", "MP7000FI"};

template <size_t N>
bool ContemAlgum(const std::string& texto, const char* const (&lista)[N]) {
    // The match is a case-sensitive substring search, so a model text with extra words around the
    // listed name still counts.
    for (const char* m : lista)
        if (texto.find(m) != std::string::npos) return true;
    return false;
}

using lumeta_driver::Cabe;
using lumeta_driver::TextoUI2;

// Designated initializers must follow the declaration order of CPerfilFamilia, so a new field goes
// in at its declared place.
const CPerfilFamilia kPerfilBematech = {
    .biblioteca = "BemaFI32.dll",
    .prefixo = "Bematech_FI_",
    .arquivoIni = "BemaFI32.ini",
    .secaoIni = "Sistema",
    .chavePasta = "Path",
    .larguraSangria = 14,
    .larguraSuprimento = 14,
    .larguraFormaSuprimento = 16,
    .larguraDocumentoConsumidor = 29,
    .larguraFormaResumido = 16,
    .larguraMensagemResumido = 384,
    .larguraFormaProgramada = 16,
    .bufferTotalizadores = 1078,
    .selecaoSintegra = 63,
    .larguraDescontoValor = 8,
    .larguraDescontoPercentual = 4,
    .descontoComVirgula = false,
    .descricaoLongaObrigatoria = false,
    // The record-form sale and the naming of reports are the brand's own
    // (the fields below only say what the printer takes).
    .larguraCodigoItem = 49,
    .larguraDescricaoItem = 201,
    .unidadeNoItem = false,
    .primeiroRelatorio = 0,
    .larguraNomeRelatorio = 16,
    .menorIndiceNomeavel = 2,
    .maiorIndiceNomeavel = 30,
    .menorIndiceAbrivel = 1,
    .maiorIndiceAbrivel = 30,
    .sufixoLeituraMF = "MFD",
    .arquivoLeituraMF = nullptr,
    .tefAbreComValor = false,
    .bufferData = 11,
    .bufferHora = 9,
    .bufferDataMovimento = 6,
    .bufferReducao = 1279,
    .mensagemSemIni = "Arquivo de configuração BemaFI32.ini não encontrado no diretório do sistema.",
    .operacaoSemPapel = "RetornoImpressoraMFD",
    .reducaoMFCortada = false,
    .formaSemCaixa = false,
};

}  // namespace

CBematech::CBematech() : CBemaFamilia(kPerfilBematech) {}
CBematech::~CBematech() = default;

const CPerfilFamilia& CBematech::PerfilBematech() { return kPerfilBematech; }

int32_t CBematech::AbrePortaSerial() { return SucessoStub(); }
int32_t CBematech::FechaPortaSerial() { return SucessoStub(); }

// When the model cannot be read or has no MFD, this returns 0 and leaves the caller's buffer as it
// was; callers should fill it beforehand. The other two MFD counters follow the same rule.
int32_t CBematech::ContadorComprovantesCredito(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return LeFigura("ContadorComprovantesCreditoMFD", 4, contador);
}

// Unlike the MFD counters, this one is asked of every model, without reading the model first.
int32_t CBematech::NumeroOperacoesNaoFiscais(char* contador) {
    return LeFigura("NumeroOperacoesNaoFiscais", 6, contador);
}

int32_t CBematech::ContadorCupomFiscal(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return LeFigura("ContadorCupomFiscalMFD", 6, contador);
}

int32_t CBematech::ContadorRelatoriosGerenciais(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return LeFigura("ContadorRelatoriosGerenciaisMFD", 6, contador);
}

int32_t CBematech::UsaUnidadeMedida(char* unidade) {
    auto f = Funcao<FnT>("UsaUnidadeMedida");
    if (!f) return 1;
    std::string u = Corta(unidade, 2);
    return f(u.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    // The total is cleared before anything can fail, so an early return does not leave the total
    // of an earlier sale in the record.
    item.vTotalItem.int64 = 0;
    auto vende = Funcao<FnVendeItemDepartamento>("VendeItemDepartamento");
    if (!vende) return 1;

    ArredondaItem(item);

    std::string qtd = DigitosValor(item.vQuantidade, 3);
    std::string prc = DigitosValor(item.vPrecoUnitario, 3);
    std::string acrescimo = DigitosValor(cyZero, 2);
    std::string dsc = DigitosValor(item.vDesconto, 2);
    // Numbers that do not fit end the sale before the maker's function is called, while the texts
    // below are cut to their width: a shortened description is still usable, a shortened amount
    // would be a different amount.
    if (!Cabe(qtd, 7) || !Cabe(prc, 9) || !Cabe(dsc, 10)) return 1;
    std::string unidade = std::string(item.cUnidade, strnlen(item.cUnidade, sizeof item.cUnidade));
    // The unit always goes out as exactly two characters: an empty one becomes two spaces, "K"
    // becomes "K " and "KIT" becomes "KI".
    if (unidade.size() < 2) unidade.append(2 - unidade.size(), ' ');
    unidade = unidade.substr(0, 2);
    std::string codigo = std::string(item.cCodigo, strnlen(item.cCodigo, sizeof item.cCodigo)).substr(0, 49);
    std::string descricao =
        std::string(item.cDescricao, strnlen(item.cDescricao, sizeof item.cDescricao)).substr(0, 201);
    std::string aliquota = std::string(item.cAliquota, strnlen(item.cAliquota, sizeof item.cAliquota)).substr(0, 5);
    std::string departamento = "01";

    // The lambda borrows the local strings by reference, so it must not be kept beyond this call.
    return VendeComTotal(item, [&] {
        return vende(codigo.data(), descricao.data(), aliquota.data(), prc.data(), qtd.data(), acrescimo.data(),
                     dsc.data(), departamento.data(), unidade.data()) == kSucessoFornecedor;
    });
}

// The status is described from whatever the maker's function wrote, even when
// it fails; without the function it reads as an invalid command.
int32_t CBematech::RetornoImpressora(std::string* retorno) {
    int ack = 0, st1 = 0, st2 = 0;
    if (auto f = Funcao<FnRetornoImpressora>("RetornoImpressora")) f(&ack, &st1, &st2);
    return DescreveRetorno(ack, st1, st2, retorno);
}

// The model decides which of two functions is asked for the number. An unreadable model returns 0
// with the output untouched, whereas a missing or failing function returns 1.
int32_t CBematech::PegaNumeroSerie(char* numeroSerie) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0) return 0;
    auto f = Funcao<FnT>(mfd ? "NumeroSerieMFD" : "NumeroSerie");
    if (!f) return 1;
    CBufferFornecedor buffer(21);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(numeroSerie, Apara(buffer.Texto()));
    return 0;
}

int32_t CBematech::NomeAplicativo(char* nome) { return ChamaComBuffer("ProgramaIdAplicativoMFD", nome); }
int32_t CBematech::ModeloImpressora(char* modelo) { return ChamaComBuffer("ModeloImpressora", modelo); }

// On failure the flag is not assigned, which is why callers start it at false. A null pointer is
// accepted and only skips the assignment.
int32_t CBematech::VerificaModeloMFD(bool* mfd) {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    const bool eh = ContemAlgum(Apara(modelo.Texto()), kModelosMFD);
    if (mfd) *mfd = eh;
    return 0;
}

// Models outside the sensor list return 0 without the sensor function being called.
int32_t CBematech::VerificaSensorPoucoPapel() {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    if (!ContemAlgum(Apara(modelo.Texto()), kModelosSensor)) return 0;
    auto f = Funcao<FnPI>("VerificaSensorPoucoPapelMFD");
    if (!f) return 1;
    int estado = 0;
    return f(&estado) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::ProgramaTruncamento() {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    if (!ContemAlgum(Apara(modelo.Texto()), kModelosTruncamento)) return 0;
    bool trunca = false;
    if (VerificaTruncamento(trunca) != 0) return 1;
    // The current setting is read first and the programming command is sent only when truncation
    // is off, so repeated calls do not program it again.
    if (trunca) return 0;
    return ChamaSemArgumento("ProgramaTruncamento");
}
