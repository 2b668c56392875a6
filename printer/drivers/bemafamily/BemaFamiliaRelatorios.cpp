// Managerial reports and TEF receipts of the family's brands.
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "printer/core/ComprovanteTEF.h"
#include "printer/core/Espera.h"
#include "printer/drivers/bemafamily/BemaFamilia.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

using namespace bemafamilia_interno;
using namespace lumeta_driver;

namespace {

constexpr BYTE kSemRelatorioFamilia = 255;
const char* const kSeparadorFamilia = "\n\r";   // LF CR, the order the receipts are printed with

}  // namespace

int32_t CBemaFamilia::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) {
    nomes.clear();
    auto f = Funcao<FnT>("VerificaRelatorioGerencialMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(660);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    for (const auto& peca : Divide(buffer.Texto(), ','))
        nomes.push_back(Apara(peca.size() > 4 ? peca.substr(4) : std::string()));
    return 0;
}

// Names are compared as the printer keeps them: cut to the brand's width.
int32_t CBemaFamilia::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    indice = kSemRelatorioFamilia;
    const int largura = Perfil().larguraNomeRelatorio;
    nome = Apara(Corta(nome.c_str(), largura));
    if (nome.empty()) return 1;
    std::vector<std::string> nomes;
    if (RetornaRelatoriosGerenciais(nomes) != 0) return 1;
    for (size_t i = 0; i < nomes.size() && i < 254; ++i) {
        if (IguaisSemCaixa(Apara(Corta(nomes[i].c_str(), largura)), nome)) {
            indice = static_cast<BYTE>(i + static_cast<size_t>(Perfil().primeiroRelatorio));
            break;
        }
    }
    return 0;
}

int32_t CBemaFamilia::CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    indice = kSemRelatorioFamilia;
    const int largura = Perfil().larguraNomeRelatorio;
    nome = Apara(Corta(nome.c_str(), largura));
    if (nome.empty()) return 1;
    std::vector<std::string> nomes;
    if (RetornaRelatoriosGerenciais(nomes) != 0) return 1;
    const size_t base = static_cast<size_t>(Perfil().primeiroRelatorio);
    bool temVazio = false;
    size_t vazio = 0;
    for (size_t i = 0; i < nomes.size() && i < 254; ++i) {
        const std::string entrada = Apara(Corta(nomes[i].c_str(), largura));
        if (IguaisSemCaixa(entrada, nome)) {
            indice = static_cast<BYTE>(i + base);
            return 0;
        }
        if (!temVazio && entrada.empty()) {
            temVazio = true;
            vazio = i + base;
        }
    }
    if (!temVazio) return 1;
    if (CadastraRelatorioGerencial(static_cast<BYTE>(vazio), nome) != 0) return 1;
    indice = static_cast<BYTE>(vazio);
    return 0;
}

int32_t CBemaFamilia::CadastraRelatorioGerencial(BYTE indice, std::string nome) {
    const int largura = Perfil().larguraNomeRelatorio;
    std::string texto = Apara(Corta(nome.c_str(), largura));
    if (indice < Perfil().menorIndiceNomeavel || indice > Perfil().maiorIndiceNomeavel || texto.empty()) return 1;
    auto f = Funcao<FnTT>("NomeiaRelatorioGerencialMFD");
    if (!f) return 1;
    std::string numero = ComZeros(indice, 2);
    texto.resize(static_cast<size_t>(largura), '\0');   // a zeroed buffer one longer than the name
    texto.push_back('\0');
    return f(numero.data(), texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::AbreRelatorioGerencial(BYTE indice) {
    if (indice < Perfil().menorIndiceAbrivel || indice > Perfil().maiorIndiceAbrivel) return 1;
    auto f = Funcao<FnT>("AbreRelatorioGerencialMFD");
    if (!f) return 1;
    std::string numero = ComZeros(indice, 2);
    return f(numero.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::RelatorioGerencial(char* texto) {
    auto f = Funcao<FnT>("RelatorioGerencial");
    if (!f) return 1;
    std::string copia = Corta(texto, 617);
    return f(copia.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBemaFamilia::FechaRelatorioGerencial() { return ChamaSemArgumento("FechaRelatorioGerencial"); }

bool CBemaFamilia::ImprimeLinhaVinculadoTEF(char* texto) { return UsaComprovanteDebitoCredito(texto) == 0; }
bool CBemaFamilia::ImprimeLinhaGerencialTEF(char* texto) { return RelatorioGerencial(texto) == 0; }

// The receipt's lines read and, unless it goes into a report already open,
// the linked receipt opened. False: nothing to print, or the printer refused.
bool CBemaFamilia::AbreComprovanteTEF(char* arquivo, char* formaPagamento, bool gerencial, char* valor,
                                      std::vector<std::string>& linhas) {
    if (!LeLinhasComprovanteTEF(arquivo, &linhas)) return false;
    // A receipt with nothing to print is not a printed receipt.
    if (linhas.empty()) return false;

    if (!gerencial) {
        std::string forma = Corta(formaPagamento, 16);
        // One character past the field, so that a longer amount is refused
        // by the receipt's opening instead of being cut into another amount.
        std::string quantia = Perfil().tefAbreComValor ? Corta(valor, 15) : std::string();
        std::string coo;
        if (AbreComprovanteNaoFiscalVinculado(forma.data(), quantia.data(), coo.data()) != 0) return false;
    }
    return true;
}

// The printer reports a fault and the fault is the paper; `status` holds the
// printer's text of it.
bool CBemaFamilia::SemPapelTEF(std::string& status) {
    if (RetornoImpressora(&status) != 0) {
        bool semPapel = false;
        if (EstaSemPapel(semPapel) == 0 && semPapel) return true;
    }
    return false;
}

// Every way out unlocks keyboard and mouse: a failure must not leave the
// till locked for a caller that does not unlock it.
int32_t CBemaFamilia::FalhaTEF() {
    TravarTeclado(false);
    FinalizaModoTEFFamilia();
    return 1;
}

// The operator gave up: the wait for the TEF manager, then the failure.
int32_t CBemaFamilia::DesisteTEF(HWND pai, char redeTEF) {
    TravarTeclado(false);
    AguardaGerenciadorTEF(pai, redeTEF);
    return FalhaTEF();
}

// After a retry the receipt is printed again from its first line in a
// managerial report: whatever document is open is closed first.
void CBemaFamilia::PreparaReimpressaoFamiliaTEF(bool& vinculado, bool& primeiraLinha) {
    TravarTeclado(true);
    EsperaLumeta(kEsperaReimpressaoTEF);
    vinculado = false;
    FechaComprovanteNaoFiscalVinculado();
    FechaRelatorioGerencial();
    std::string quebra = "\r\n\r\n";
    ImprimeLinhaGerencialTEF(quebra.data());
    primeiraLinha = true;
}

// The paper is out: the operator is asked to change it; true when the
// receipt is to be printed again.
bool CBemaFamilia::TrocaPapelTEF(HWND pai, const std::string& status, bool& vinculado, bool& primeiraLinha) {
    TravarTeclado(false);
    const std::string texto = status + "\n\r\n\r" + "Orientação: Troque a bobina de papel para concluir o processo.." +
                              "\n\r" + "\n\r" + "Tentar novamente? ";
    if (PerguntaStatusImpressora(pai, texto) != IDYES) return false;
    PreparaReimpressaoFamiliaTEF(vinculado, primeiraLinha);
    return true;
}

// A pass over the whole receipt. False: the operator gave up; otherwise
// `primeiraLinha` says whether the receipt is to be printed again.
bool CBemaFamilia::ImprimePassagemTEF(HWND pai, const std::vector<std::string>& linhas, bool gerencial,
                                      bool& vinculado, bool& primeiraLinha) {
    size_t proxima = 0;
    TravarTeclado(true);
    primeiraLinha = true;
    while (proxima < linhas.size()) {
        const std::string& linha = linhas[proxima];
        std::string buffer = primeiraLinha
                                 ? std::string(kSeparadorFamilia) + kSeparadorFamilia + linha + kSeparadorFamilia
                                 : linha + kSeparadorFamilia;

        std::string status;
        if (SemPapelTEF(status)) return TrocaPapelTEF(pai, status, vinculado, primeiraLinha);

        bool respondendo = VerificaImpressoraLigada() == 0;
        if (!respondendo && VerificaImpressoraLigada() == 0) continue;   // answers now: the same line again
        if (respondendo) {
            const bool impresso = (vinculado && !gerencial) ? ImprimeLinhaVinculadoTEF(buffer.data())
                                                            : ImprimeLinhaGerencialTEF(buffer.data());
            if (impresso) {
                primeiraLinha = false;
                ++proxima;
                continue;
            }
            // A line the printer refused is not printed: the paper that
            // ran out under it is told as such, anything else as a
            // printer that does not answer.
            if (SemPapelTEF(status)) return TrocaPapelTEF(pai, status, vinculado, primeiraLinha);
        }
        TravarTeclado(false);
        if (PerguntaStatusImpressora(pai, kPerguntaImpressoraNaoResponde) != IDYES) return false;
        PreparaReimpressaoFamiliaTEF(vinculado, primeiraLinha);
        proxima = 0;
    }
    return true;
}

// The printer still answers once the pass ended; asked to retry otherwise.
bool CBemaFamilia::ImpressoraRespondeAposTEF(HWND pai, bool& vinculado, bool& primeiraLinha) {
    if (VerificaImpressoraLigada() == 0) return true;
    TravarTeclado(false);
    if (PerguntaStatusImpressora(pai, kPerguntaImpressoraNaoResponde) != IDYES) return false;
    PreparaReimpressaoFamiliaTEF(vinculado, primeiraLinha);
    return true;
}

// The receipt printed whole: the document it went into is closed. A linked
// receipt that does not close is no printed receipt (0 only when it closed);
// the managerial report is closed as before, its answer not looked at.
int32_t CBemaFamilia::FechaDocumentoTEF(bool gerencial, bool vinculado) {
    const int32_t fechado = (vinculado && !gerencial) ? FechaComprovanteNaoFiscalVinculado() : 0;
    FechaRelatorioGerencial();
    TravarTeclado(false);
    FinalizaModoTEFFamilia();
    return fechado == 0 ? 0 : 1;
}

int32_t CBemaFamilia::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                                 char* valor) {
    const bool gerencial = jaAberto;
    IniciaModoTEFFamilia();
    TravarTeclado(true);
    bool vinculado = true;

    std::vector<std::string> linhas;
    if (!AbreComprovanteTEF(arquivo, formaPagamento, gerencial, valor, linhas)) return FalhaTEF();

    while (true) {
        bool primeiraLinha = true;
        if (!ImprimePassagemTEF(pai, linhas, gerencial, vinculado, primeiraLinha)) return DesisteTEF(pai, redeTEF);
        if (!ImpressoraRespondeAposTEF(pai, vinculado, primeiraLinha)) return DesisteTEF(pai, redeTEF);
        if (primeiraLinha) continue;
        return FechaDocumentoTEF(gerencial, vinculado);
    }
}

int32_t CBemaFamilia::ImprimeChequeFamilia(bool programaMoeda, char* banco, char* valor, char* favorecido,
                                           char* cidade, char* data, char* mensagem) {
    // The amount is a number: cut, it would be another amount, so it is refused.
    if (Corta(valor, 15).size() > 14) return 1;
    std::string b = banco ? CortaDeVolta(banco, 3) : std::string();
    std::string v = valor ? CortaDeVolta(valor, 14) : std::string();
    std::string fav = favorecido ? CortaDeVolta(favorecido, 45) : std::string();
    std::string c = cidade ? CortaDeVolta(cidade, 27) : std::string();
    std::string d = data ? CortaDeVolta(data, 10) : std::string();
    std::string m = mensagem ? CortaDeVolta(mensagem, 120) : std::string();

    int retorno = 0;
    if (programaMoeda) {
        if (auto singular = Funcao<FnT>("ProgramaMoedaSingular")) {
            std::string real = "real";
            singular(real.data());
        }
        if (auto plural = Funcao<FnT>("ProgramaMoedaPlural")) {
            std::string reais = "reais";
            plural(reais.data());
        }
        auto f = Funcao<FnImprimeChequeMFD>("ImprimeChequeMFD");
        std::string zero1 = "0", zero2 = "0";
        if (f) retorno = f(b.data(), v.data(), fav.data(), c.data(), d.data(), m.data(), zero1.data(), zero2.data());
    } else {
        auto f = Funcao<FnImprimeCheque>("ImprimeCheque");
        if (f) retorno = f(b.data(), v.data(), fav.data(), c.data(), d.data(), m.data());
    }
    if (retorno == kSucessoFornecedor) return 0;
    const std::string texto = "Deu erro na Impressão do Cheque - Código do Erro: - " + ComZeros(retorno, 0);
    MessageBoxA(nullptr, texto.c_str(), "Tovra ECF", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return 1;
}

int32_t CBemaFamilia::CancelaImpressaoChequeFamilia() { return ChamaSemArgumento("CancelaImpressaoCheque"); }

int32_t CBemaFamilia::VerificaStatusChequeFamilia(int status) {
    auto f = Funcao<FnI>("VerificaStatusCheque");
    if (!f) return 1;
    return f(status) == kSucessoFornecedor ? 0 : 1;
}
