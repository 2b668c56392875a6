/*
 * Fits the Elgin brand into the shared family driver: a constant table gives the base class its
 * widths, buffer sizes and file names, and a few overrides replace the steps that differ. The
 * operations written out here answer 0 for success and 1 for failure, while the library's own
 * functions answer kSucessoFornecedor, so each result is translated. The fiscal file operations
 * pass through one routine, which reads the serial number, downloads a binary image and has the
 * library convert it.
 */
#include "printer/drivers/elgin/Elgin.h"

#include <cstring>

#include "foundation/files/ApagaArquivo.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "printer/core/Fabrica.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

ZT_REGISTRA_MARCA_IMPRESSORA("Elgin", CElgin);

using namespace bemafamilia_interno;

namespace {

using FnAckTexto = int (*)(int*, char*);
using FnLeMemorias = int (*)(char*, char*, int);
using FnGeraAto17 = int (*)(char*, char*, char*, char*, int, char*, char*);

// The designated initialisers must stay in the order in which CPerfilFamilia declares its fields.
// The comma changes a width: 10,00 takes five characters where 1000 takes four, hence
// larguraDescontoPercentual = 5.
const CPerfilFamilia kPerfilElgin = {
    .biblioteca = "ELGIN.DLL",
    .prefixo = "Elgin_",
    .arquivoIni = "Elgin.ini",
    .secaoIni = "Sistema",
    .chavePasta = "Path",
    .larguraSangria = 13,
    .larguraSuprimento = 13,
    .larguraFormaSuprimento = 16,
    .larguraDocumentoConsumidor = 26,
    .larguraFormaResumido = 16,
    .larguraMensagemResumido = 384,
    .larguraFormaProgramada = 16,
    .bufferTotalizadores = 1020,
    .selecaoSintegra = 63,
    .larguraDescontoValor = 8,
    .larguraDescontoPercentual = 5,
    .descontoComVirgula = true,
    .descricaoLongaObrigatoria = false,
    .larguraCodigoItem = 48,
    .larguraDescricaoItem = 200,
    .unidadeNoItem = false,
    .primeiroRelatorio = 0,
    .larguraNomeRelatorio = 16,
    .menorIndiceNomeavel = 0,
    .maiorIndiceNomeavel = 19,
    .menorIndiceAbrivel = 0,
    .maiorIndiceAbrivel = 19,
    .sufixoLeituraMF = "",
    .arquivoLeituraMF = "Impressão.txt",
    .tefAbreComValor = true,
    .bufferData = 7,
    .bufferHora = 7,
    .bufferDataMovimento = 7,
    .bufferReducao = 1280,
    .mensagemSemIni = nullptr,
    .operacaoSemPapel = "VerificaEstadoImpressoraMFD",
    .reducaoMFCortada = true,
    .formaSemCaixa = true,
};

}  // namespace

CElgin::CElgin() : CBemaFamilia(kPerfilElgin) {}
CElgin::~CElgin() = default;

const CPerfilFamilia& CElgin::PerfilElgin() { return kPerfilElgin; }

// These four make no library call and read none of their arguments, which is why the parameters
// have no names.
int32_t CElgin::UsaUnidadeMedida(char*) { return SucessoStub(); }
int32_t CElgin::ImprimeCheque(bool, char*, char*, char*, char*, char*, char*) { return SucessoStub(); }
int32_t CElgin::CancelaImpressaoCheque() { return SucessoStub(); }
int32_t CElgin::VerificaStatusCheque(int) { return SucessoStub(); }

// The maker answers 1 whenever the printer answers, whatever its status; the
// printer's state is read as well, so that a printer in error or out of paper
// reports a failed status (the sale's status window and the TEF receipt's
// paper check depend on it).
int32_t CElgin::RetornoImpressora(std::string* retorno) {
    auto f = Funcao<FnAckTexto>("RetornoImpressora");
    if (!f) return 1;
    int ack = 0;
    CBufferFornecedor texto(260);
    if (f(&ack, texto.Dados()) != kSucessoFornecedor) return 1;
    // Handed over before the state is judged, so the caller has the text even when the answer is
    // 1; retorno may be null.
    if (retorno) *retorno = "ACK = " + ComZeros(ack, 0) + "\r\n" + texto.Texto();
    int ackEstado = 0, st1 = 0, st2 = 0;
    if (VerificaEstadoImpressora(&ackEstado, &st1, &st2) != 0) return 1;
    constexpr int kCupomAberto = 0x02;   // the normal state in the middle of a sale
    // 6 is the ASCII code ACK. The mask forgives one bit: st1 = 0x02 becomes 0 and passes, st1 =
    // 0x42 leaves 0x40 and fails, and any bit in st2 fails.
    if (ack != 6 || ackEstado != 6 || (st1 & ~kCupomAberto) != 0 || st2 != 0) return 1;
    return 0;
}

int32_t CElgin::PegaNumeroSerie(char* numeroSerie) {
    auto f = Funcao<FnT>("NumeroSerie");
    if (!f) return 1;
    // Read into room of ours: the callers' areas hold the 20 characters of a
    // serial number, not whatever the library may write.
    CBufferFornecedor buffer(21);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(numeroSerie, buffer.Texto().substr(0, 20));
    return 0;
}

int32_t CElgin::GeraArquivoAto17(const std::string& arquivo, const char* binario, const char* tipoArquivo,
                                 BYTE tipo, DWORD inicio, DWORD fim, size_t tamanhoSerie) {
    auto le = Funcao<FnLeMemorias>("LeMemoriasBinario");
    if (!le) return 1;
    if (arquivo.empty()) return 1;
    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    // 259 characters and the terminator fill Windows' MAX_PATH of 260; the copy also gives the
    // library the writable char* it asks for.
    std::string caminho = Corta(ConcatenaCaminho(pasta, binario).c_str(), 259);
    std::vector<char> serie(tamanhoSerie, '\0');
    if (PegaNumeroSerie(serie.data()) != 0) return 1;
    if (le(caminho.data(), serie.data(), 1) != kSucessoFornecedor) return 1;
    auto gera = Funcao<FnGeraAto17>("GeraArquivoATO17Binario");
    if (!gera) return 1;

    // Zero-filled and one byte longer than strncpy copies, so the text stays terminated even at
    // the full eight characters.
    char primeiro[9] = {};
    char ultimo[9] = {};
    int periodo = 0;
    // Type 1 takes days packed into a WORD, type 2 takes numbers: 4 becomes 000004.
    if (tipo == 1) {
        std::strncpy(primeiro, FormataData(static_cast<WORD>(inicio), true, false).c_str(), 8);
        std::strncpy(ultimo, FormataData(static_cast<WORD>(fim), true, false).c_str(), 8);
        periodo = 'M';
    } else if (tipo == 2) {
        std::strncpy(primeiro, ComZeros(inicio, 6).c_str(), 8);
        std::strncpy(ultimo, ComZeros(fim, 6).c_str(), 8);
        periodo = 'C';
    } else {
        return 1;
    }
    char usuario[5] = {};
    if (NumeroSubstituicoesProprietario(usuario) != 0) return 1;
    std::string destino = Corta(arquivo.c_str(), 259);
    std::string tipoTexto = tipoArquivo;
    if (gera(caminho.data(), destino.data(), primeiro, ultimo, periodo, usuario, tipoTexto.data()) !=
        kSucessoFornecedor)
        return 1;
    // Reached only after a good conversion; a failed one returns above and leaves the image in the
    // folder.
    ApagaArquivo(caminho);
    return 0;
}

int32_t CElgin::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    return GeraArquivoAto17(arquivo, "ArquivoMF.mf", "MF", 1, inicio, fim, 22);
}

int32_t CElgin::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    // Uses the same image name as GerarArquivoTDM; the text MFD is what tells the two conversions
    // apart.
    return GeraArquivoAto17(arquivo, "ArquivoTDM.tdm", "MFD", tipo, inicio, fim, 21);
}

int32_t CElgin::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return GeraArquivoAto17(arquivo, "ArquivoTDM.tdm", "TDM", tipo, inicio, fim, 21);
}
