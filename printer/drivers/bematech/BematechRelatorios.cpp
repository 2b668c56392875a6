// Managerial reports by name and number, the TEF mode and cheques.
#include "foundation/text/Texto.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

using namespace bemafamilia_interno;

namespace {

// Lies outside the places 1 to 30, so it can't be mistaken for a report.
constexpr BYTE kSemRelatorio = 255;

}  // namespace

// A name that isn't found is still a success, with 255 in indice; an empty name is a failure.
int32_t CBematech::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    return BuscaIndiceRelatorioGerencialComum(nome, indice);
}

int32_t CBematech::CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    // Set before the check, so a refused name leaves 255 and not the caller's old value.
    indice = kSemRelatorio;
    if (nome.empty()) return 1;
    // A name already present, whatever its case, gives back its place; a new one takes the first
    // empty place.
    return CadastraRelatorioGerencialComum(nome, indice);
}

int32_t CBematech::CadastraRelatorioGerencial(BYTE indice, std::string nome) {
    // Place 1 holds the general report and can't be renamed here.
    if (indice < 2 || indice > 30 || nome.empty()) return 1;
    auto f = Funcao<FnTT>("NomeiaRelatorioGerencialMFD");
    if (!f) return 1;
    // The maker takes the place as two digits of text: 7 goes as 07.
    std::string numero = ComZeros(indice, 2);
    std::string texto = Corta(nome.c_str(), 16);
    return f(numero.data(), texto.data()) == kSucessoFornecedor ? 0 : 1;
}

void CBematech::IniciaModoTEFFamilia() { IniciaModoTEF(); }
void CBematech::FinalizaModoTEFFamilia() { FinalizaModoTEF(); }
bool CBematech::ImprimeLinhaVinculadoTEF(char* texto) {
    return UsaComprovanteNaoFiscalVinculadoTEF(texto) == kSucessoFornecedor;
}
bool CBematech::ImprimeLinhaGerencialTEF(char* texto) { return RelatorioGerencialTEF(texto) == kSucessoFornecedor; }

int CBematech::IniciaModoTEF() {
    auto f = Funcao<Fn0>("IniciaModoTEF");
    // 0 stands for a missing library or function, so it can't pass for the maker's 1.
    return f ? f() : 0;
}

int CBematech::FinalizaModoTEF() {
    auto f = Funcao<Fn0>("FinalizaModoTEF");
    return f ? f() : 0;
}

int CBematech::UsaComprovanteNaoFiscalVinculadoTEF(char* texto) {
    auto f = Funcao<FnT>("UsaComprovanteNaoFiscalVinculadoTEF");
    // The maker gets a string owned by this call, cut to 618 characters; a null text becomes an
    // empty one.
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    return f ? f(cortado.data()) : 0;
}

int CBematech::RelatorioGerencialTEF(char* texto) {
    auto f = Funcao<FnT>("RelatorioGerencialTEF");
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    return f ? f(cortado.data()) : 0;
}

CBematechMP40FI::~CBematechMP40FI() = default;

int32_t CBematechMP40FI::ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                                       char* data, char* mensagem) {
    return ImprimeChequeFamilia(programaMoeda, banco, valor, favorecido, cidade, data, mensagem);
}

int32_t CBematechMP40FI::CancelaImpressaoCheque() { return CancelaImpressaoChequeFamilia(); }
int32_t CBematechMP40FI::VerificaStatusCheque(int status) { return VerificaStatusChequeFamilia(status); }
