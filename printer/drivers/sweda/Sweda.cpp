/*
 * Adapts the shared CBemaFamilia steps to one maker: a constant profile gives the base its names,
 * widths and limits, and the methods here replace the steps that differ. A method that talks to
 * the printer looks up the vendor function, hands it local strings or buffers, and turns
 * kSucessoFornecedor into 0 and any other answer into 1. The fiscal-file methods differ only in
 * the arguments they give ReproduzMemoria, and the serial number first asks the model to know
 * which function to call. The TEF overrides at the end connect the base's printing steps to the
 * public TEF calls.
 */
#include "printer/drivers/sweda/Sweda.h"

#include <cstring>

#include "foundation/files/ApagaArquivo.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "printer/core/Fabrica.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

ZT_REGISTRA_MARCA_IMPRESSORA("Sweda", CSweda);

using namespace bemafamilia_interno;

namespace {

// Designated initialisers must follow the order in which CPerfilFamilia declares its fields. A
// field left out compiles and silently takes its default, so a new field in the structure needs a
// look here too.
const CPerfilFamilia kPerfilSweda = {
    .biblioteca = "CONVECF.DLL",
    .prefixo = "ECF_",
    .arquivoIni = "SWC.ini",
    .secaoIni = "SWEDA",
    .chavePasta = "DIRETORIO",
    .larguraSangria = 14,
    .larguraSuprimento = 14,
    .larguraFormaSuprimento = 15,
    .larguraDocumentoConsumidor = 20,
    .larguraFormaResumido = 15,
    .larguraMensagemResumido = 383,
    .larguraFormaProgramada = 15,
    .bufferTotalizadores = 1020,
    .selecaoSintegra = 63,
    .larguraDescontoValor = 7,
    .larguraDescontoPercentual = 4,
    .descontoComVirgula = false,
    .descricaoLongaObrigatoria = true,
    .larguraCodigoItem = 14,
    .larguraDescricaoItem = 29,
    .unidadeNoItem = true,
    // Reports are numbered from 1 in the list, by name and when opened, so
    // that the number a name gives is the report that opens.
    .primeiroRelatorio = 1,
    .larguraNomeRelatorio = 13,
    .menorIndiceNomeavel = 2,
    .maiorIndiceNomeavel = 30,
    .menorIndiceAbrivel = 1,
    .maiorIndiceAbrivel = 30,
    .sufixoLeituraMF = "MFD",
    .arquivoLeituraMF = nullptr,
    .tefAbreComValor = false,
    .bufferData = 7,
    .bufferHora = 7,
    .bufferDataMovimento = 7,
    .bufferReducao = 1280,
    .mensagemSemIni = nullptr,
    .operacaoSemPapel = "VerificaEstadoImpressoraMFD",
    // By reduction number the reading sends the whole number, as Bematech's.
    .reducaoMFCortada = false,
    .formaSemCaixa = false,   // the brand asks its printer by name (own slot)
};

}  // namespace

CSweda::CSweda() : CBemaFamilia(kPerfilSweda) {}
CSweda::~CSweda() = default;

// Gives the same object the constructor hands to the base, readable without creating a driver.
const CPerfilFamilia& CSweda::PerfilSweda() { return kPerfilSweda; }

int32_t CSweda::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    auto f = Funcao<FnTT>("ValorFormaPagamento");
    if (!f || !valor) return 1;
    // The amount (20 digits and a comma at most) is read into room of ours.
    CBufferFornecedor resposta(21);
    if (f(formaPagamento.data(), resposta.Dados()) != kSucessoFornecedor) return 1;
    // Eighteen digits, the comma and two: an amount cut or garbled is none.
    const std::string texto = resposta.Texto();
    // The length is tested first, which keeps index 18 and the substr at 19 inside the text. For
    // 20,00 the accepted form is 000000000000000020,00: eighteen digits, the comma at index 18,
    // then 00.
    if (texto.size() != 21 || texto[18] != ',' || !lumeta_driver::FiguraInteira(texto.substr(0, 18), 18) ||
        !lumeta_driver::FiguraInteira(texto.substr(19), 2))
        return 1;
    // Reached only after the checks, so a failure leaves the caller's text alone. The caller's
    // area must have room for 21 characters and the terminator.
    CopiaParaCaller(valor, texto);
    return 0;
}

int32_t CSweda::UsaUnidadeMedida(char* unidade) {
    auto f = Funcao<FnT>("UsaUnidadeMedida");
    if (!f) return 1;
    std::string u = Corta(unidade, 2);
    return f(u.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CSweda::ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                              char* data, char* mensagem) {
    return ImprimeChequeFamilia(programaMoeda, banco, valor, favorecido, cidade, data, mensagem);
}

int32_t CSweda::CancelaImpressaoCheque() { return CancelaImpressaoChequeFamilia(); }
int32_t CSweda::VerificaStatusCheque(int status) { return VerificaStatusChequeFamilia(status); }

// A printer that does not answer leaves the caller's text as it was.
int32_t CSweda::RetornoImpressora(std::string* retorno) {
    auto f = Funcao<FnRetornoImpressora>("RetornoImpressora");
    if (!f) return 1;
    int ack = 0, st1 = 0, st2 = 0;
    if (f(&ack, &st1, &st2) != kSucessoFornecedor) return 1;
    // The vendor's success only means the three values were read. What they say about the printer
    // is decided in DescreveRetorno, whose result becomes this method's.
    return DescreveRetorno(ack, st1, st2, retorno);
}

int32_t CSweda::VerificaModeloEcf(bool* mfd) {
    auto f = Funcao<Fn0>("VerificaModeloEcf");
    if (!f) return 1;
    const int modelo = f();
    // Zero or a negative number is no model: the query fails and *mfd keeps its value.
    if (modelo <= 0) return 1;
    // Model 6 gives true, model 7 false. A null pointer is accepted when only the success of the
    // query matters.
    if (mfd) *mfd = modelo < 7;
    return 0;
}

int32_t CSweda::PegaNumeroSerie(char* numeroSerie) {
    if (!numeroSerie) return 1;
    // The area must already hold a zero-terminated text, since it is read here and measured again
    // below. When the model query fails, this text is what gets trimmed and written back, and the
    // result is still 0.
    std::string texto = numeroSerie;
    bool mfd = false;
    if (VerificaModeloEcf(&mfd) == 0) {
        auto f = Funcao<FnT>(mfd ? "NumeroSerieMFD" : "NumeroSerie");
        if (!f) return 1;
        // Read into room of ours: the caller's area holds a serial number
        // (20 characters), not whatever the library may write.
        CBufferFornecedor buffer(21);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        texto = buffer.Texto();
    }
    // The caller's own text is the part of its area known to exist: that is
    // what is cleared before the trimmed number is written.
    std::memset(numeroSerie, 0, std::strlen(numeroSerie) + 1);
    CopiaParaCaller(numeroSerie, Apara(texto));
    return 0;
}

int32_t CSweda::ReproduzMemoria(const std::string& arquivo, const char* tipoTexto, bool baixaMemoria, BYTE tipo,
                                DWORD inicio, DWORD fim, bool dataCurta, int digitosCOO) {
    // Looks for the first function this path will call before anything touches the disk.
    if (baixaMemoria ? !Funcao<FnT>("DownloadMF") : !Funcao<FnReproduzirMemoriaFiscalMFD>("ReproduzirMemoriaFiscalMFD")) return 1;
    if (arquivo.empty()) return 1;
    std::string binario;
    if (baixaMemoria) {
        std::string pasta;
        if (!PegaDiretorioArquivos(&pasta)) return 1;
        binario = Corta(ConcatenaCaminho(pasta, "ArquivoMF.mf").c_str(), 259);
        auto baixa = Funcao<FnT>("DownloadMF");
        if (!baixa || baixa(binario.data()) != kSucessoFornecedor) return 1;
    }
    auto reproduz = Funcao<FnReproduzirMemoriaFiscalMFD>("ReproduzirMemoriaFiscalMFD");
    if (!reproduz) return 1;

    std::string primeiro, ultimo;
    // Kind 1 takes the limits as dates, narrowed to WORD, in six or eight characters; kind 2 takes
    // them as numbers of digitosCOO places. Any other kind is refused.
    if (tipo == 1) {
        primeiro = Corta(FormataData(static_cast<WORD>(inicio), !dataCurta, false).c_str(), dataCurta ? 6 : 8);
        ultimo = Corta(FormataData(static_cast<WORD>(fim), !dataCurta, false).c_str(), dataCurta ? 6 : 8);
    } else if (tipo == 2) {
        primeiro = ComZeros(inicio, digitosCOO);
        ultimo = ComZeros(fim, digitosCOO);
    } else {
        return 1;
    }
    // The library takes writable char pointers, so the constant texts are copied into local
    // strings first.
    std::string tipoArg = tipoTexto;
    std::string destino = Corta(arquivo.c_str(), 259);
    if (reproduz(tipoArg.data(), primeiro.data(), ultimo.data(), destino.data(), binario.data()) !=
        kSucessoFornecedor)
        return 1;
    // The downloaded image is only an intermediate file, removed once the destination has been
    // produced from it.
    if (baixaMemoria) ApagaArquivo(binario);
    return 0;
}

int32_t CSweda::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    // The kind is fixed at 1, so the limits are always short dates and the final 6 has no effect.
    return ReproduzMemoria(arquivo, "2", true, 1, inicio, fim, true, 6);
}

int32_t CSweda::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    // Works without a download, so the binary argument goes empty; numbers take seven places here,
    // against six in GerarArquivoTDM.
    return ReproduzMemoria(arquivo, "2", false, tipo, inicio, fim, false, 7);
}

int32_t CSweda::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return ReproduzMemoria(arquivo, "3", true, tipo, inicio, fim, false, 6);
}

int32_t CSweda::AcionaGuilhotina(bool) { return FalhaStub(); }

int32_t CSweda::IniciaModoTEF() { return ChamaSemArgumento("IniciaModoTEF"); }
int32_t CSweda::FinalizaModoTEF() { return ChamaSemArgumento("FinalizaModoTEF"); }

int32_t CSweda::UsaComprovanteNaoFiscalVinculadoTEF(char* texto) {
    auto f = Funcao<FnT>("UsaComprovanteNaoFiscalVinculadoTEF");
    // The cut to 618 happens before the lookup is checked, so it is done even when the function is
    // absent. A null text is sent as an empty line.
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    if (!f) return 1;
    return f(cortado.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CSweda::RelatorioGerencialTEF(char* texto) {
    auto f = Funcao<FnT>("RelatorioGerencialTEF");
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    if (!f) return 1;
    return f(cortado.data()) == kSucessoFornecedor ? 0 : 1;
}

// The base's hook returns nothing, so a failure of the vendor call is dropped here; callers who
// need the result use IniciaModoTEF directly.
void CSweda::IniciaModoTEFFamilia() { IniciaModoTEF(); }
void CSweda::FinalizaModoTEFFamilia() { FinalizaModoTEF(); }
// Turns the 0-for-success convention into the true-for-success one of the base's hook.
bool CSweda::ImprimeLinhaVinculadoTEF(char* texto) { return UsaComprovanteNaoFiscalVinculadoTEF(texto) == 0; }
bool CSweda::ImprimeLinhaGerencialTEF(char* texto) { return RelatorioGerencialTEF(texto) == 0; }
