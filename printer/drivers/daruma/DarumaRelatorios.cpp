// CDaruma: managerial reports, TEF card receipts, the cutter and the paper sensor.

#include "platform/win/MessageBox.h"
#include "printer/core/ComprovanteTEF.h"
#include "foundation/text/Texto.h"
#include "printer/drivers/daruma/Daruma.h"
#include "printer/drivers/daruma/DarumaComum.h"

using namespace daruma_interno;

// The list is emptied first, so whatever step fails the caller gets an empty list and never the
// names of an earlier call. Unnamed places stay in it as empty strings, which keeps position i of
// the list equal to report index i + 1.
int32_t CDaruma::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) {
    nomes.clear();
    auto f = m_biblioteca.Entrada<FnT>("rLerRG_ECF_Daruma");
    if (!f) return 1;
    char separador = 0;
    // Asked before the printer is: without the separator the answer could not be cut into names.
    if (PegaCaracterSeparador(&separador) != 0) return 1;
    CRespostaFramework resposta(361);
    if (f(resposta.Dados()) != kSucessoFramework) return 1;
    nomes = DivideLista(resposta.Texto(), separador);
    return 0;
}

int32_t CDaruma::BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    return BuscaIndiceRelatorioGerencialComum(nome, indice);
}

int32_t CDaruma::CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    return CadastraRelatorioGerencialComum(nome, indice);
}

// The index asked for is not passed on, so a caller of this form must not count on the report
// landing there. The other form gives back the index it got.
int32_t CDaruma::CadastraRelatorioGerencial(BYTE /*indice*/, std::string nome) { return CadastraPadrao(3, nome); }

int32_t CDaruma::AbreRelatorioGerencial(BYTE indice) {
    auto f = m_biblioteca.Entrada<FnI>("iRGAbrirIndice_ECF_Daruma");
    if (!f) return 1;
    return f(indice) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::RelatorioGerencial(char* texto) {
    auto f = m_biblioteca.Entrada<FnT>("iRGImprimirTexto_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework t(texto, 619);
    return f(t.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::FechaRelatorioGerencial() {
    auto f = m_biblioteca.Entrada<Fn0>("iRGFechar_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// Prints the receipt file line by line, first in the linked receipt and, after any interruption,
// again from its first line in a managerial report. With jaAberto the linked receipt is never
// opened and the lines go to the managerial report from the start. Returns 0 only when the
// document holding the receipt also closed.
int32_t CDaruma::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                            char* valor) {
    TravarTeclado(true);
    // Every way out unlocks keyboard and mouse: a failure must not leave the
    // till locked for a caller that does not unlock it.
    const auto falha = [this]() {
        TravarTeclado(false);
        return 1;
    };

    std::vector<std::string> linhas;
    if (!lumeta_driver::LeLinhasComprovanteTEF(arquivo, &linhas)) return falha();
    // A receipt with no line would start pass after pass; nothing printed is
    // no printed receipt.
    if (linhas.empty()) return falha();

    if (!jaAberto) {
        // The linked receipt is tied to the coupon just paid, so that coupon's number is read
        // before anything else is opened.
        char coo[16] = {};
        if (NumeroCupom(coo) != 0) return falha();
        if (AbreComprovanteNaoFiscalVinculado(formaPagamento, valor, coo) != 0) return falha();
    }

    // Chooses the print call for each line and, at the end, which close decides the result. It
    // only ever goes from false to true.
    bool relatorio = jaAberto;
    bool pendente = true;

    const auto pergunta = [pai](const std::string& texto) { return lumeta_driver::PerguntaStatusImpressora(pai, texto); };
    // Puts the receipt back to its start: later lines go to the managerial report, and pendente
    // makes the outer loop run again unless a line clears it first.
    const auto reinicia = [&]() {
        lumeta_driver::PreparaReimpressaoTEF(*this);
        relatorio = true;
        std::string quebra = "\r\n\r\n";
        RelatorioGerencial(quebra.data());
        pendente = true;
    };
    // The keyboard is released before the wait, because the operator may have to answer the
    // warnings shown while the TEF manager is away.
    const auto desiste = [&]() {
        TravarTeclado(false);
        lumeta_driver::AguardaGerenciadorTEF(pai, redeTEF);
        return falha();
    };

    while (pendente) {
        TravarTeclado(true);
        bool fimDoPasso = false;
        for (size_t i = 0; i < linhas.size() && !fimDoPasso; ++i) {
            pendente = false;
            std::string status;
            // A failed status alone does not stop the receipt. Only when the sensor confirms the
            // paper is out is the operator asked here; otherwise the line is still tried below.
            if (RetornoImpressora(&status) != 0) {
                bool semPapel = false;
                if (EstaSemPapel(semPapel) == 0 && semPapel) {
                    TravarTeclado(false);
                    const std::string texto = status + "\n\r\n\r" +
                                              "Orientação: Troque a bobina de papel para concluir o processo..." +
                                              "\n\r\n\r" + "Tentar novamente? ";
                    if (pergunta(texto) != IDYES) return desiste();
                    reinicia();
                    fimDoPasso = true;
                    continue;
                }
            }
            if (VerificaImpressoraLigada() == 0) {
                // The print calls take a writable char*, so each try gets its own copy and linhas
                // stays intact for a restart.
                std::string linha = linhas[i];
                const int32_t impresso =
                    relatorio ? RelatorioGerencial(linha.data()) : UsaComprovanteDebitoCredito(linha.data());
                // A line the printer refused is not printed: the operator is
                // asked as when the printer does not answer.
                if (impresso == 0) continue;
            }
            TravarTeclado(false);
            if (pergunta(lumeta_driver::kPerguntaImpressoraNaoResponde) != IDYES) return desiste();
            reinicia();
            // The loop's ++i wraps the largest size_t to 0.
            i = static_cast<size_t>(-1);   // the next line is the receipt's first
        }
        if (fimDoPasso) continue;
        // The last line has no following line to reveal a printer that stopped, so it is asked
        // once more before closing.
        if (VerificaImpressoraLigada() != 0) {
            TravarTeclado(false);
            if (pergunta(lumeta_driver::kPerguntaImpressoraNaoResponde) != IDYES) return desiste();
            reinicia();
        }
    }

    // The document the receipt went into must close, or the receipt is not
    // printed whole; the other one is closed for good measure.
    const int32_t vinculado = FechaComprovanteNaoFiscalVinculado();
    // Closing the document that was not used may fail, and that result is ignored.
    const int32_t gerencial = FechaRelatorioGerencial();
    TravarTeclado(false);
    return (relatorio ? gerencial : vinculado) == 0 ? 0 : 1;
}

// Both values of corteTotal send the same mode, "0".
int32_t CDaruma::AcionaGuilhotina(bool /*corteTotal*/) {
    auto f = m_biblioteca.Entrada<FnT>("eAcionarGuilhotina_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework modo("0", 1);
    return f(modo.Dados()) == kSucessoFramework ? 0 : 1;
}

// A return of 1 leaves semPapel false, so the flag means something only after a return of 0.
int32_t CDaruma::EstaSemPapel(bool& semPapel) {
    semPapel = false;
    auto f = m_biblioteca.Entrada<FnT>("rStatusImpressora_ECF_Daruma");
    if (!f) return 1;
    CRespostaFramework resposta(15);
    if (f(resposta.Dados()) != kSucessoFramework) return 1;
    // Only the lowest bit of the fourth position counts: character '1' is 0x31 and gives 1, '0' is
    // 0x30 and gives 0.
    semPapel = (static_cast<unsigned char>(resposta.Dados()[3]) & 1u) != 0;
    return 0;
}
