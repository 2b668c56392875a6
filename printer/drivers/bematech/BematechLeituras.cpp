// The serial X reading and the signed fiscal files.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ApagaArquivo.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/Biblioteca.h"
#include "printer/core/Espera.h"
#include "printer/core/StatusDlg.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

using namespace bemafamilia_interno;

namespace {

// Milliseconds. The same pause serves before a retry, after the abort message and before the
// return file is read.
constexpr DWORD kEsperaLeituraSerial = 3000;
// Retries after the first call, so the printer is asked at most 11 times.
constexpr int kTentativasLeituraSerial = 10;

using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;

// Stops at the first zero or at the given size, so a buffer filled to its last byte is not read
// past its end.
std::string SemZeroFinal(const char* buffer, size_t tamanho) { return std::string(buffer, strnlen(buffer, tamanho)); }

}  // namespace

// Has the maker write the reading to its return file, then parses that file into the caller's
// record. The answer is 0 for success and 1 for failure, unlike the maker's 1 for success.
int32_t CBematech::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    if (!leitura) return 1;
    CStatusDlg janela(nullptr);
    janela.SetPeriodo(0);

    auto chama = [this]() {
        // A missing library or function counts as a failed try and goes through the same retries.
        auto f = Funcao<Fn0>("LeituraXSerial");
        return f && f() == kSucessoFornecedor;
    };
    bool ok = chama();
    for (int tentativa = 0; !ok && tentativa < kTentativasLeituraSerial; ++tentativa) {
        janela.SetTexto("Erro ao gerar informações LeituraX Serial.. Tentando novamente.");
        EsperaLumeta(kEsperaLeituraSerial);
        ok = chama();
    }
    if (!ok) {
        janela.SetTexto("Erro ao gerar informações LeituraX Serial.. Abortando Processo.");
        EsperaLumeta(kEsperaLeituraSerial);
        janela.Fecha();
        return 1;
    }
    EsperaLumeta(kEsperaLeituraSerial);

    std::string retorno;
    CArquivoTexto arquivo;
    if (!PegaPathArqRetorno(&retorno) || !arquivo.Le(retorno)) {
        janela.Fecha();
        return 1;
    }
    // The lines are already in memory. A file left here would be taken for a fresh reading if a
    // later call wrote none.
    ApagaArquivo(retorno);

    PreencheLeituraX(arquivo.GetLinhas(), true, leitura);
    janela.Fecha();
    return 0;
}

// Leaves both output strings untouched on failure, and writes them once the library has answered
// success.
bool CBematech::GeraChavesAssinatura(std::string* primeira, std::string* segunda) {
    const CBiblioteca biblioteca("sign_bema.dll");
    bool ok = false;
    if (const auto genkkey = biblioteca.Entrada<FnTT>("genkkey")) {
        // Room for 256 characters of key and the closing zero.
        CBufferFornecedor chave1(257), chave2(257);
        if (genkkey(chave1.Dados(), chave2.Dados()) == kSucessoFornecedor) {
            *primeira = chave1.Texto();
            *segunda = chave2.Texto();
            ok = true;
        }
        // Nothing of the keys stays in memory the library no longer needs.
        std::memset(chave1.Dados(), 0, 257);
        std::memset(chave2.Dados(), 0, 257);
    }
    return ok;
}

// The steps of the signed files: the maker writes the file into its folder
// under a name made of the serial number and the range; it is copied to the
// caller's path and removed there.
int32_t CBematech::GeraArquivoAssinado(const std::string& arquivo, BYTE tipo, DWORD inicio, DWORD fim,
                                        int geracao) {
    auto f = Funcao<FnArquivoMFD>("ArquivoMFD");
    if (!f || arquivo.empty()) return 1;
    char serie[21] = {};
    if (PegaNumeroSerie(serie) != 0) return 1;
    const std::string numeroSerie = SemZeroFinal(serie, sizeof serie);

    std::string primeiro, ultimo, tipoTexto, nomeFornecedor;
    const auto comBrancos = [](std::string texto, size_t largura) {
        if (texto.size() < largura) texto.append(largura - texto.size(), ' ');
        return texto;
    };
    if (tipo == 1) {
        primeiro = FormataData(static_cast<WORD>(inicio), true, true);
        ultimo = FormataData(static_cast<WORD>(fim), true, true);
        tipoTexto = "D";
        // The name must match the maker's own exactly, or the copy below finds nothing. The serial
        // BESIM000002 gets 9 blanks to fill 20 places here, but 4 to fill 15 in the counter form.
        nomeFornecedor = comBrancos(numeroSerie, 20) + "_" + FormataData(static_cast<WORD>(inicio), true, false) +
                         "_" + FormataData(static_cast<WORD>(fim), true, false) + ".txt";
    } else if (tipo == 2) {
        // The call takes counters of six digits, 000001 to 000004, while the file name carries
        // them unpadded, as _1_4.
        primeiro = ComZeros(inicio, 6);
        ultimo = ComZeros(fim, 6);
        tipoTexto = "C";
        nomeFornecedor = comBrancos(numeroSerie, 15) + "_" + ComZeros(inicio, 0) + "_" + ComZeros(fim, 0) + ".txt";
    } else {
        return 1;
    }

    std::string usuario;
    if (LeNumeroUsuario(&usuario, 5) != 0) return 1;
    usuario = FormataNumero(TextoUI2(usuario), 2);
    std::string chave1, chave2;
    if (!GeraChavesAssinatura(&chave1, &chave2)) return 1;

    std::string origem;
    // With geracao 0 the first argument is null; 1 and 2 pass a pointer instead.
    const int retorno = f(geracao == 0 ? nullptr : origem.data(), primeiro.data(), ultimo.data(), tipoTexto.data(),
                          usuario.data(), geracao, chave1.data(), chave2.data(), 1);
    // The keys serve this one file only.
    std::fill(chave1.begin(), chave1.end(), '\0');
    std::fill(chave2.begin(), chave2.end(), '\0');
    if (retorno != kSucessoFornecedor) return 1;

    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    const std::string doFornecedor = ConcatenaCaminho(pasta, nomeFornecedor);
    if (!CopiaSobre(doFornecedor, arquivo)) return 1;
    // Reached after a good copy, so a failed one leaves the maker's file in its folder.
    ApagaArquivo(doFornecedor);
    return 0;
}

int32_t CBematech::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return GeraArquivoAssinado(arquivo, tipo, inicio, fim, 1);
}

int32_t CBematech::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return GeraArquivoAssinado(arquivo, tipo, inicio, fim, 2);
}

// This form takes no type from the caller: inicio and fim are dates, so type 1 is fixed.
int32_t CBematech::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    return GeraArquivoAssinado(arquivo, 1, inicio, fim, 0);
}
