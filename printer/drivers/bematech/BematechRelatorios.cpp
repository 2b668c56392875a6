// Managerial reports, TEF receipts, the cutter, the paper sensor and cheques.
#include <cstdio>

#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "printer/core/ComprovanteTEF.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bematech/BematechComum.h"

using namespace bematech_interno;

namespace {

constexpr BYTE kSemRelatorio = 255;
const char* const kSeparador = "\n\r";   // LF CR, the order the receipts are printed with

}  // namespace

int32_t CBematech::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) {
    nomes.clear();
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_VerificaRelatorioGerencialMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(660);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    for (const auto& peca : Divide(buffer.Texto(), ','))
        nomes.push_back(Apara(peca.size() > 4 ? peca.substr(4) : std::string()));
    return 0;
}

int32_t CBematech::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    return BuscaIndiceRelatorioGerencialComum(nome, indice);
}

int32_t CBematech::CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    indice = kSemRelatorio;
    if (nome.empty()) return 1;
    return CadastraRelatorioGerencialComum(nome, indice);
}

int32_t CBematech::CadastraRelatorioGerencial(BYTE indice, std::string nome) {
    if (indice < 2 || indice > 30 || nome.empty()) return 1;
    auto f = Biblioteca().Funcao<FnTT>("Bematech_FI_NomeiaRelatorioGerencialMFD");
    if (!f) return 1;
    std::string numero = ComZeros(indice, 2);
    std::string texto = Corta(nome.c_str(), 16);
    return f(numero.data(), texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::AbreRelatorioGerencial(BYTE indice) {
    if (indice < 1 || indice > 30) return 1;
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_AbreRelatorioGerencialMFD");
    if (!f) return 1;
    std::string numero = ComZeros(indice, 2);
    return f(numero.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::RelatorioGerencial(char* texto) {
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_RelatorioGerencial");
    if (!f) return 1;
    std::string copia = Corta(texto, 617);
    return f(copia.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::FechaRelatorioGerencial() { return ChamaSemArgumento("Bematech_FI_FechaRelatorioGerencial"); }

int CBematech::IniciaModoTEF() {
    auto f = Biblioteca().Funcao<Fn0>("Bematech_FI_IniciaModoTEF");
    return f ? f() : 0;
}

int CBematech::FinalizaModoTEF() {
    auto f = Biblioteca().Funcao<Fn0>("Bematech_FI_FinalizaModoTEF");
    return f ? f() : 0;
}

int CBematech::UsaComprovanteNaoFiscalVinculadoTEF(char* texto) {
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF");
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    return f ? f(cortado.data()) : 0;
}

int CBematech::RelatorioGerencialTEF(char* texto) {
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_RelatorioGerencialTEF");
    std::string cortado = texto ? CortaDeVolta(texto, 618) : std::string();
    return f ? f(cortado.data()) : 0;
}

int32_t CBematech::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                              char* valor) {
    const bool gerencial = jaAberto;
    IniciaModoTEF();
    TravarTeclado(true);
    bool vinculado = true;

    // Every way out unlocks keyboard and mouse: a failure must not leave the
    // till locked for a caller that does not unlock it.
    const auto falha = [this]() {
        TravarTeclado(false);
        FinalizaModoTEF();
        return 1;
    };

    std::vector<std::string> linhas;
    if (!lumeta_driver::LeLinhasComprovanteTEF(arquivo, &linhas)) return falha();
    // A receipt with nothing to print is not a printed receipt.
    if (linhas.empty()) return falha();

    if (!gerencial) {
        std::string forma = Corta(formaPagamento, 16);
        std::string vazio1, vazio2;
        if (AbreComprovanteNaoFiscalVinculado(forma.data(), vazio1.data(), vazio2.data()) != 0) return falha();
    }

    const auto pergunta = [pai](const std::string& texto) { return lumeta_driver::PerguntaStatusImpressora(pai, texto); };
    const std::string naoResponde = lumeta_driver::kPerguntaImpressoraNaoResponde;

    bool primeiraLinha = true;
    size_t proxima = 0;
    const auto preparaReimpressao = [&]() {
        lumeta_driver::PreparaReimpressaoTEF(*this);
        proxima = 0;
        vinculado = false;
        std::string quebra = "\r\n\r\n";
        RelatorioGerencialTEF(quebra.data());
        primeiraLinha = true;
    };
    const auto desiste = [&]() {
        TravarTeclado(false);
        lumeta_driver::AguardaGerenciadorTEF(pai, redeTEF);
        return falha();
    };

    while (true) {
        // A pass over the whole receipt.
        proxima = 0;
        TravarTeclado(true);
        primeiraLinha = true;
        bool fimDoPasso = false;
        while (!fimDoPasso && proxima < linhas.size()) {
            const std::string& linha = linhas[proxima];
            std::string buffer = primeiraLinha ? std::string(kSeparador) + kSeparador + linha + kSeparador
                                               : linha + kSeparador;

            std::string status;
            if (RetornoImpressora(&status) != 0) {
                bool semPapel = false;
                if (EstaSemPapel(semPapel) == 0 && semPapel) {
                    TravarTeclado(false);
                    const std::string texto = status + "\n\r\n\r" +
                                              "Orientação: Troque a bobina de papel para concluir o processo.." +
                                              "\n\r" + "\n\r" + "Tentar novamente? ";
                    if (pergunta(texto) != IDYES) return desiste();
                    preparaReimpressao();
                    fimDoPasso = true;
                    continue;
                }
            }

            bool respondendo = VerificaImpressoraLigada() == 0;
            if (!respondendo && VerificaImpressoraLigada() == 0) continue;   // answers now: the same line again
            if (respondendo) {
                const int impresso = (vinculado && !gerencial) ? UsaComprovanteNaoFiscalVinculadoTEF(buffer.data())
                                                               : RelatorioGerencialTEF(buffer.data());
                if (impresso == kSucessoFornecedor) {
                    primeiraLinha = false;
                    ++proxima;
                    continue;
                }
                // A line the printer refused is not printed: the operator is
                // asked as when the printer does not answer.
            }
            TravarTeclado(false);
            if (pergunta(naoResponde) != IDYES) return desiste();
            preparaReimpressao();
        }

        if (VerificaImpressoraLigada() != 0) {
            TravarTeclado(false);
            if (pergunta(naoResponde) != IDYES) return desiste();
            preparaReimpressao();
        }
        if (primeiraLinha) continue;
        FechaRelatorioGerencial();
        TravarTeclado(false);
        FinalizaModoTEF();
        return 0;
    }
}

int32_t CBematech::AcionaGuilhotina(bool corteTotal) {
    auto f = Biblioteca().Funcao<FnI>("Bematech_FI_AcionaGuilhotinaMFD");
    if (!f) return 1;
    return f(corteTotal ? 1 : 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::EstaSemPapel(bool& semPapel) {
    semPapel = false;
    auto f = Biblioteca().Funcao<FnPI4>("Bematech_FI_RetornoImpressoraMFD");
    if (!f) return 1;
    int ack = 0, st1 = 0, st2 = 0, st3 = 0;
    if (f(&ack, &st1, &st2, &st3) != kSucessoFornecedor) return 1;
    semPapel = (st1 & 0x80) != 0;
    return 0;
}

CBematechMP40FI::~CBematechMP40FI() = default;

int32_t CBematechMP40FI::ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade,
                                       char* data, char* mensagem) {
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
        if (auto singular = Biblioteca().Funcao<FnT>("Bematech_FI_ProgramaMoedaSingular")) {
            std::string real = "real";
            singular(real.data());
        }
        if (auto plural = Biblioteca().Funcao<FnT>("Bematech_FI_ProgramaMoedaPlural")) {
            std::string reais = "reais";
            plural(reais.data());
        }
        auto f = Biblioteca().Funcao<FnT8>("Bematech_FI_ImprimeChequeMFD");
        std::string zero1 = "0", zero2 = "0";
        if (f) retorno = f(b.data(), v.data(), fav.data(), c.data(), d.data(), m.data(), zero1.data(), zero2.data());
    } else {
        auto f = Biblioteca().Funcao<FnT6>("Bematech_FI_ImprimeCheque");
        if (f) retorno = f(b.data(), v.data(), fav.data(), c.data(), d.data(), m.data());
    }
    if (retorno == kSucessoFornecedor) return 0;
    const std::string texto = "Deu erro na Impressão do Cheque - Código do Erro: - " + ComZeros(retorno, 0);
    MessageBoxA(nullptr, texto.c_str(), "Tovra ECF", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    return 1;
}

int32_t CBematechMP40FI::CancelaImpressaoCheque() {
    auto f = Biblioteca().Funcao<Fn0>("Bematech_FI_CancelaImpressaoCheque");
    if (!f) return 1;
    return f() == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematechMP40FI::VerificaStatusCheque(int status) {
    auto f = Biblioteca().Funcao<FnI>("Bematech_FI_VerificaStatusCheque");
    if (!f) return 1;
    return f(status) == kSucessoFornecedor ? 0 : 1;
}
