// Bill payment ("Recebimento de Contas") through the TEF payment manager.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/TextosTEF.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/store/PerguntaRepeticao.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr char kModuloContas = 2;

// Drops the thousands and decimal marks so that the amount goes out as bare cents: 1.234,56
// becomes 123456 and 0,00 becomes 000.
std::string SemPontuacao(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (c != ',' && c != '.') r += c;
    return r;
}

// The receipt file as it stands (not created), rewritten with the two copies.
bool GravaDuasVias(const std::string& caminho, const std::string& recibo, const std::string& quebra) {
    // Five breaks part the two copies and three follow the second.
    std::string texto = recibo;
    for (int i = 0; i < 5; ++i) texto += quebra;
    texto += recibo;
    for (int i = 0; i < 3; ++i) texto += quebra;
    return ReescreveArquivoTEF(caminho, texto);
}

}  // namespace

// True means printed, confirmed and cleared or, with `executa` false, just that the printer check
// passed.
bool CVendaroPagamento::RecebimentoContasTEF(CZTCurrencyEx valor, bool executa) {
    if (!AguardaImpressoraLigada("Tovra ECF", LeituraResposta::SoSimRepete)) return false;
    if (!executa) return true;

    char coo[16] = {};
    if (!NumeroCupom(coo)) return false;
    // The bill takes the number after the printer's COO; atol drops the leading zeros, so 000123
    // gives 124.
    const std::string documento = std::to_string(std::atol(coo) + 1);

    if (!OnVerificaGP_TEF_Ativo(kModuloContas)) {
        MessageBoxA(m_tela.GetJanela(), kGerenciadorInativo, kLegendaDuplano,
                    MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }

    const std::string textoValor = SemPontuacao(FormataCYMilhar(valor.GetCY()));

    CVendaroTEF tef(&m_tela, kModuloContas);
    // A reply left by an earlier operation must be gone before the request, or it could be read as
    // the answer to this one.
    std::remove(tef.GetArqResposta().c_str());

    bool comprovante = false;
    tef.EnviaRequisicaoContas(textoValor, documento, comprovante);
    // Without a receipt there is nothing to print: after three seconds the transaction is closed
    // as not confirmed and the payment fails.
    if (!comprovante) {
        Aguarda(3000);
        tef.ConfirmaTransacao(false, false, false);
        return false;
    }

    const std::string recibo = RecuperaTEFRegistry("TEF-Impressao-1", 0);
    if (!GravaDuasVias(tef.GetArqEmOperTEF(), recibo, m_tela.GetQuebraLinha())) {
        // The approval must not stay open behind the message: undone first.
        tef.ConfirmaTransacao(false, true, true);
        ZTMensagem(kMsgFalhaAbrirComprovanteTEF);
        return false;
    }

    ExibeMensagem("Imprimindo TEF...", 1000);
    // The module read back from the registry, not kModuloContas, drives the printing and the check
    // of the manager before the confirmation.
    const char moduloImpressao = static_cast<char>(std::atoi(RecuperaTEFRegistry("ModuloTEF", 0).c_str()));
    std::vector<char> arquivo(tef.GetArqEmOperTEF().begin(), tef.GetArqEmOperTEF().end());
    arquivo.push_back('\0');
    char forma[] = "Recebimento de Contas";
    std::vector<char> valorImpresso(textoValor.begin(), textoValor.end());
    valorImpresso.push_back('\0');
    bool impresso = ImprimeTEF(m_tela.GetJanela(), moduloImpressao, arquivo.data(), forma, true, valorImpresso.data());

    // Paper alone does not settle the payment: the manager must be active before the confirmation
    // is sent, and the operator may have it checked again until it is.
    if (impresso) {
        bool ativo = OnVerificaGP_TEF_Ativo(moduloImpressao);
        while (!ativo && PerguntaTentarNovamente(kGerenciadorInativoPergunta, kLegendaDuplano,
                                                 LeituraResposta::SoSimRepete) == Repeticao::Repete)
            ativo = OnVerificaGP_TEF_Ativo(moduloImpressao);
        if (ativo) {
            // Sent, or kept with "TEF-Confirmando" for the start-up recovery to confirm again.
            if (tef.ConfirmaTransacao(true, false, false) == EResultadoConfirmacao::Falhou) return false;
            PontoMorteTEF(morte::ContasConfirmada);
            EncerraTEFConfirmado(tef);
            PontoMorteTEF(morte::ContasLimpa);
            return true;
        }
        impresso = false;   // the operator gave up on the manager: the approval is undone
    }

    // Reached after a failed print or when the operator gave up on the manager. The undoing is
    // repeated, with 200 ms between tries, until it succeeds or the operator declines another try.
    while (!tef.RecuperaPendentes(false)) {
        if (PerguntaTentarNovamente(kCancelamentosPergunta, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            break;
        Aguarda(200);
    }
    // Runs on both ways out of the loop, since a print that broke off may have left the report
    // open.
    FechaRelatorioGerencial();
    return false;
}
