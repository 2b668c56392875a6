// Promissory notes for the instalments a customer owes on a closed coupon, one
// managerial report "PROMISSÓRIA" per note.
#include <cstdio>
#include <cstring>

#include "foundation/text/Extenso.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/store/LocalizaCupom.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// Finds the coupon by its COO, walks its instalments and prints a note for each one whose payment
// form calls for it and that the operator confirms. Each note is a report of its own, opened,
// filled through Imprime under this size limit and closed in one pass of the loop. False means a
// COO below 1 or a customer that could not be read; a coupon not found or without a customer
// returns true.
constexpr size_t kTamanhoLinhaRelatorio = 259;

// Takes a copy because the text may be shortened and RelatorioGerencial gets a writable pointer to
// it. Bytes past the limit are dropped, not carried over to another call.
void Imprime(std::string texto) {
    if (texto.size() > kTamanhoLinhaRelatorio) texto.resize(kTamanhoLinhaRelatorio);
    RelatorioGerencial(texto.data());
}

}  // namespace

bool CVendaroPagamento::ImprimeNotaPromissoria(WORD ecf, WORD dia, int32_t coo) {
    // Comes before the COO check, so an open report is closed even when the COO is refused.
    FechaRelatorioGerencial();
    if (coo < 1) return false;
    const std::string empresa = TextoDoCampo(m_controle.cCodigoEmpresa);
    CVendaroDados dados;

    // The coupon is the one of this COO printed by this ECF (on that day when
    // given): COOs repeat across printers and after the counter turns. The
    // newest such coupon wins (the one a closing just stored is the last).
    const int32_t achado = LocalizaCupomFiscal(empresa, coo, ecf, dia);
    if (achado == 0) return true;
    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    if (!dados.LeCupomFiscalCompleto(empresa, achado, &cupom, &itens, &parcelas, &cheques)) return true;
    if (cupom.lPonteiroCliente == 0) return true;

    for (size_t i = 0; i < parcelas.size(); ++i) {
        const auto& parcela = parcelas[i];
        REG_DPL_FORMAPGTO forma{};
        if (!dados.LeFormaPagamento(empresa, parcela.iPonteiroFormaPgto, &forma)) continue;
        // A note needs a payment form with cConfig74 set and cTEF at zero.
        if (forma.cConfig74 == 0 || forma.cTEF != 0) continue;

        char pergunta[128];
        std::snprintf(pergunta, sizeof pergunta, "Deseja imprimir a nota promissória referente à %iª parcela?",
                      static_cast<int>(i + 1));
        if (MessageBoxA(m_tela.GetJanela(), pergunta, "Tovra ECF", MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES)
            continue;

        REG_DPL_CLIENTES cliente{};
        int32_t registroCliente = 0;
        // Read only after a yes. A failure ends the whole run: later instalments are not offered,
        // while notes already printed stay printed.
        if (!dados.LeClientePosicao(empresa, cupom.lPonteiroCliente, &cliente, &registroCliente)) {
            ZTMensagem(kMsgFalhaLerCliente);
            return false;
        }
        REG_DPL_ECF registroECF{};
        // The message and the amount in words follow the printer set in m_controle; the ecf
        // argument served only to find the coupon.
        dados.LeEmissor(empresa, m_controle.iPonteiroECF, &registroECF);
        const WORD codigoMensagem = registroECF.iMensagemPromissoria;
        REG_DPL_MENSAGENS mensagem{};
        if (codigoMensagem > 0) dados.LeMensagem(empresa, codigoMensagem, &mensagem);

        BYTE indice = 0;
        BuscaIndiceRelatorioGerencial("PROMISSÓRIA", indice);
        AbreRelatorioGerencial(indice);

        CURRENCY valor;
        // CURRENCY counts in ten-thousandths: 123456700 is 12345.67.
        valor.int64 = parcela.vValorParcela;
        char texto[1024];
        // The COO is padded to six digits, so 123 prints as 000123.
        std::snprintf(texto, sizeof texto,
                      "\n\nCOO do Cupom Fiscal:          %.6i\nData de Emissão....:          %s\nData de "
                      "Vencimento.:          %s\nValor a Pagar......:          R$ %s\n\n",
                      cupom.lNumeroCupom, MontaData(cupom.iDataEmissao, false).c_str(),
                      MontaData(parcela.iDataVencimento, false).c_str(), FormataCYCasas(valor, 2).c_str());
        Imprime(texto);
        if (registroECF.cValorPorExtenso != 0) Imprime("(" + ValorPorExtenso(valor) + ")\n\n");
        if (codigoMensagem > 0) Imprime(TextoDoCampo(mensagem.cTexto) + "\n\n");
        std::snprintf(texto, sizeof texto,
                      "Assinatura:______________________________\nNome......: %s\nCódigo....: %s\nCPF/CNPJ..: "
                      "%s\nEndereço..: %s, %i - %s/%s\n",
                      TextoDoCampo(cliente.cNome).c_str(), TextoDoCampo(cliente.cCodigo).c_str(),
                      TextoDoCampo(cliente.cCPF_CNPJ).c_str(), TextoDoCampo(cliente.partesEndereco.cRua).c_str(),
                      cliente.lNumeroEndereco, TextoDoCampo(cliente.partesEndereco.cCidade).c_str(),
                      TextoDoCampo(cliente.cUF).c_str());
        Imprime(texto);
        // Closed in the same pass, so the next note starts a report of its own.
        FechaRelatorioGerencial();
        m_tela.RegistraLogCOO(20);
    }
    return true;
}
