// The sale closing: TEF transaction, the coupon ended on the printer, stored,
// exported, its TEF receipt printed and confirmed, the instalments posted and
// the sale cleared. The closing record (EtapaFechamento.h) follows it from the
// moment the printer may have ended the coupon, so a crash never loses or
// doubles a coupon and never leaves a card payment open.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/Library.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/EncerramentoVenda.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/PagamentoTextos.h"
#include "pos/payment/TextosTEF.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/ConsumidorSC.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/PosicaoFinanceira.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

// Money as digits of centavos: exactly two decimals, whatever the value holds.
std::string DigitosCentavos(int64_t valor4) {
    std::string r;
    for (char c : FormataCYCasas(CURRENCY{.int64 = valor4}, 2))
        if (c != ',' && c != '.') r += c;
    return r;
}

std::string Duas(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 2); }

// "the value at 2 decimals (rounded)" of the tape's totals.
std::string Formata2(int64_t valor4) {
    return CZTCurrencyEx(true, true, CZTCurrencyEx(CURRENCY{.int64 = valor4})).Formata();
}

std::string AlinhaDireita(std::string linha, size_t largura = 67) {
    if (linha.size() < largura) linha.insert(0, largura - linha.size(), ' ');
    return linha;
}

std::string PreencheEm(std::string linha, size_t posicao, size_t largura) {
    if (posicao > linha.size()) posicao = linha.size();
    if (linha.size() < largura) linha.insert(posicao, largura - linha.size(), ' ');
    return linha;
}

std::string Nome(const REG_DPL_FORMAPGTO& forma, size_t maximo = 52) {
    return std::string(forma.cNome, ::strnlen(forma.cNome, std::min(maximo, sizeof forma.cNome)));
}

// The TEF kind's module and whether it asks a cheque consultation.
char ModuloDoTipo(uint8_t tipo) {
    switch (tipo) {
    case 1: case 3: return 1;
    case 2: case 4: return 2;
    case 5: return 3;
    default: return static_cast<char>(tipo);
    }
}

}  // namespace

bool CVendaroPagamento::LeFormaParcela(const REG_DPL_CX_CP& parcela, REG_DPL_FORMAPGTO* forma) {
    return CVendaroDados().LeFormaPagamento(Empresa(m_controle), parcela.iPonteiroFormaPgto, forma);
}

int CVendaroPagamento::ContaParcelasTEF(const std::vector<REG_DPL_CX_CP>& parcelas) {
    if (m_controle.cModuloTEF == 0) return 0;
    int n = 0;
    for (const auto& p : parcelas) {
        REG_DPL_FORMAPGTO forma{};
        if (LeFormaParcela(p, &forma) && forma.cTEF > 0) ++n;
    }
    return n;
}

// The open coupon cancelled as any cancellation does it (retry question,
// the coupon flag cleared, the screen and the ECF data refreshed), without asking first.
bool CVendaroPagamento::CancelaCupomFiscalFechamento() { return CancelaCupomFiscal(false); }

void CVendaroPagamento::AvisoFormaIlegivel(size_t indice) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "Não foi possível ler a forma de pagamento da %zuª parcela.", indice + 1);
    MessageBoxA(m_tela.GetJanela(), texto, kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
}

// The sale as the store will take it: every instalment's payment form read,
// every cheque on an instalment of the sale, the counts within the records.
bool CVendaroPagamento::VendaGravavel() {
    const auto& venda = m_tela.GetVenda();
    for (size_t i = 0; i < venda.parcelas.size(); ++i) {
        REG_DPL_FORMAPGTO forma{};
        if (!LeFormaParcela(venda.parcelas[i], &forma)) {
            AvisoFormaIlegivel(i);
            return false;
        }
    }
    if (CVendaroDados::CupomFiscalGravavel(venda.itens, venda.parcelas, venda.cheques)) return true;
    MessageBoxA(m_tela.GetJanela(),
                "Os cheques da venda não correspondem às suas parcelas.\n\nRevise as parcelas e os cheques antes de "
                "finalizar a venda.",
                kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
    return false;
}


void CVendaroPagamento::FinalizaVenda() {
    CWaitCursor espera;
    m_tela.HabilitaControles(false, 0);
    FechaCupomFiscal();
    m_tela.HabilitaControles(true, 0);
}

// Undoes the answered transaction; asks again while the manager cannot take
// it. An undo given up on stays pending for the next recovery.
static void DesfazTEF(CVendaroTEF& tef) {
    while (!tef.RecuperaPendentes(true)) {
        if (PerguntaTentarNovamente(kCancelamentosPergunta, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            break;
        Aguarda(200);
    }
}

// One sale closing, phase by phase. `Executa` reads as the procedure: each
// method is one phase, and the kill points between them are where the closing
// record must let the next start finish or undo what was done.
class CVendaroPagamento::CFechamento {
public:
    explicit CFechamento(CVendaroPagamento& pagamento)
        : m_pag(pagamento), m_tela(pagamento.m_tela), m_controle(pagamento.m_controle), m_venda(m_tela.GetVenda()),
          m_empresa(Empresa(m_controle)) {}

    bool Executa();

private:
    bool VendaPodeFechar();
    void GuardaVendaNoPerfil();
    void GravaEspelho();
    bool AguardaImpressora();
    bool ConsumidorIdentificado();
    bool NoMaximoUmaParcelaTEF();
    void LeCondicaoENumeros();
    bool PreparaPedidoTEF();
    void EnviaPedidoTEF();
    void AplicaDescontoImediato();
    void DesfazDescontoImediato();
    void CalculaAjuste();
    bool AguardaImpressoraOuDesfaz();
    void PreparaFechamento();
    void ImprimeTotais();
    void EfetuaPagamentos();
    bool EfetuaPagamento(const REG_DPL_CX_CP& parcela, const REG_DPL_FORMAPGTO& forma);
    void GuardaVendaFechada();
    void DesfazVendaFechada(const std::vector<REG_DPL_CX_CI>& itensAntes);
    void TerminaFechamento(const std::string& textoFechamento);
    bool Abandona();
    bool GravaCupom();
    void Exporta();
    bool TemReciboTEF() const;
    bool ImprimeReciboTEF();
    bool ReciboEConfirmacaoTEF();
    bool GerenciadorAtivo();
    bool CancelaSemRecibo();
    bool ConfirmaTEF();
    std::unique_ptr<CVendaroTEF> LimpaVenda();
    void GravaEtapa(EEtapaFechamento etapa, const std::string* texto = nullptr);
    void DesfazRespondida();
    bool Cauda(bool resultado) { return m_pag.CaudaFechamento(m_qtdTEF, m_ecfSalvo, m_diaSalvo, m_coo, resultado); }

    CVendaroPagamento& m_pag;
    IVendaroTelaVenda& m_tela;
    REG_DPL_CONTROLE& m_controle;
    CVendaEmCurso& m_venda;
    const std::string m_empresa;
    CVendaroDados m_dados;

    int m_qtdTEF = 0;
    REG_DPL_CONDPGTO m_condicao{};
    std::string m_textoValor;   // the amount sent to the TEF manager, as digits of centavos
    std::string m_coo;
    std::unique_ptr<CVendaroTEF> m_tef;
    size_t m_indiceTEF = 0;     // the TEF instalment, while m_tef exists
    bool m_cartao = true;       // the TEF request is a card's (not a cheque consultation)
    bool m_estadoTEF = true;    // false: a request was sent and not approved
    bool m_respondida = false;  // an answer with a receipt was read: it must be confirmed or undone

    int64_t m_s = 0;            // the subtotal the screen shows
    int64_t m_d = 0;            // its difference to the sale's total: discount (> 0) or surcharge (< 0)
    bool m_acrescimo = false;
    bool m_pagamentosOk = true;
    bool m_fechamentoOk = true;
    bool m_formaTEFPaga = false;
    std::string m_descricaoTEF; // the TEF form's name, printed with the receipt
    char m_moduloImpressao = 0; // the TEF module the receipt is printed through
    int64_t m_totalAntes = 0;   // the sale's total before the closing wrote the final one
    int64_t m_descontoTEF = 0;  // the card's immediate discount applied to the sale
    WORD m_ecfSalvo = 0, m_diaSalvo = 0;
};

bool CVendaroPagamento::FechaCupomFiscal() { return CFechamento(*this).Executa(); }

bool CVendaroPagamento::CFechamento::Executa() {
    // The TEF steps are named in the screen's progress window while they
    // run; whatever way the closing ends, the window does not outlive it.
    struct SFimProgresso {
        IVendaroTelaVenda& tela;
        ~SFimProgresso() { tela.FimProgresso(); }
    } fimProgresso{m_tela};
    if (!VendaPodeFechar()) return false;
    // A card's sale is saved before the TEF manager is asked anything; a
    // sale without one is first saved closed, before the printer's closing.
    m_qtdTEF = m_pag.ContaParcelasTEF(m_venda.parcelas);
    if (m_qtdTEF > 0) GuardaVendaNoPerfil();
    PontoMorteTEF(morte::FechamentoVendaGuardada);

    if (!AguardaImpressora()) return false;
    if (!ConsumidorIdentificado()) return false;
    if (!NoMaximoUmaParcelaTEF()) return false;
    LeCondicaoENumeros();

    if (!PreparaPedidoTEF()) return false;
    if (m_tef) {
        PontoMorteTEF(morte::FechamentoAntesPedidoTEF);
        m_tela.Progresso(kProgressoPedidoTEF);
        EnviaPedidoTEF();
        m_tela.FimProgresso();
        PontoMorteTEF(morte::FechamentoPedidoTEFRespondido);
        AplicaDescontoImediato();
    }

    CalculaAjuste();
    if (!AguardaImpressoraOuDesfaz()) return false;
    if (!m_estadoTEF) {
        // Declined: the manager is told, nothing reached the printer's closing.
        m_tef->ConfirmaTransacao(false, false, false);
        return false;
    }

    PreparaFechamento();
    // The sale as it will be stored, before the printer's closing: from here
    // the printer may end the coupon (the payments reaching its total end
    // them; the closing text ends it).
    m_totalAntes = m_venda.cupom.vValorTotal;
    const std::vector<REG_DPL_CX_CI> itensAntes = m_venda.itens;
    GuardaVendaFechada();
    PontoMorteTEF(morte::FechamentoVendaFechada);
    if (!IniciaFechamentoCupom(m_acrescimo, true, CURRENCY{.int64 = m_acrescimo ? -m_d : m_d})) {
        DesfazVendaFechada(itensAntes);
        DesfazRespondida();
        return Cauda(false);
    }
    PontoMorteTEF(morte::FechamentoIniciado);

    ImprimeTotais();
    EfetuaPagamentos();   // a kill point after each payment the printer took

    // The closing text ends the coupon on the printer; the coupon's stored
    // text stays the consumer's name.
    m_tela.AcumulaLinhaFita(std::string(67, '-'));
    const std::string textoFechamento = m_pag.MontaTextoFechamento(m_formaTEFPaga);

    if (m_pagamentosOk) {
        PontoMorteTEF(morte::FechamentoAntesEncerrar);
        TerminaFechamento(textoFechamento);
        PontoMorteTEF(morte::FechamentoEncerrado);
    }
    if (!m_pagamentosOk || !m_fechamentoOk) return Abandona();

    // Stored and exported need no step of the record: the next start finds
    // the coupon in the store and its export file under its name.
    if (!GravaCupom()) return false;
    PontoMorteTEF(morte::FechamentoGravado);

    Exporta();
    PontoMorteTEF(morte::FechamentoExportado);
    TravarTeclado(true);

    if (TemReciboTEF() && !ReciboEConfirmacaoTEF()) return false;

    m_pag.PostaParcelas(m_venda.cupom, m_venda.parcelas);
    PontoMorteTEF(morte::FechamentoParcelasPostadas);

    // No approval outlives the sale, whatever paid it: what is pending is
    // settled once the sale is cleared.
    const std::unique_ptr<CVendaroTEF> pendente = LimpaVenda();
    PontoMorteTEF(morte::FechamentoVendaLimpa);
    if (pendente) pendente->RecuperaPendentes(true);

    return Cauda(true);
}

// The TEF receipt printed and the card confirmed. False: the receipt was not
// printed and the coupon was cancelled with it; the closing stops there.
bool CVendaroPagamento::CFechamento::ReciboEConfirmacaoTEF() {
    m_tela.SetTextoControle(ctl::Mensagem, "* * * * *  Aguarde - Imprimindo TEF  * * * * *");
    bool impresso = m_pag.GravaReciboTEF(*m_tef, m_venda.parcelas);
    if (impresso) {
        m_tela.Progresso(kProgressoReciboTEF);
        impresso = ImprimeReciboTEF();
        PontoMorteTEF(morte::FechamentoReciboTEF);
        if (impresso) impresso = GerenciadorAtivo();
    }
    // Not printed: the coupon is cancelled and the card undone; a printer
    // that keeps the coupon (its day has passed) keeps the card with it.
    if (!impresso) m_tela.FimProgresso();
    if (!impresso && CancelaSemRecibo()) return false;
    m_tela.Progresso(kProgressoConfirmaTEF);
    const bool confirmada = ConfirmaTEF();
    m_tela.FimProgresso();
    PontoMorteTEF(morte::FechamentoTEFConfirmado);
    if (confirmada) m_pag.EncerraTEFConfirmado(*m_tef);
    return true;
}

// A stale screen must not start a card transaction for a coupon already
// closed; and once the printer has ended the coupon only the store keeps it,
// so a sale the store would refuse never reaches the printer.
bool CVendaroPagamento::CFechamento::VendaPodeFechar() {
    if (!m_venda.cupomAberto) {
        MessageBoxA(m_tela.GetJanela(), "Cupom Fiscal já está finalizado.", kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return m_pag.VendaGravavel();
}

// The sale's mirror in one commit of the settings store.
void CVendaroPagamento::CFechamento::GuardaVendaNoPerfil() {
    CLoteRegistro lote;
    GravaEspelho();
    lote.Conclui();
}

void CVendaroPagamento::CFechamento::GravaEspelho() {
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomItens();
    m_tela.GravaCupomParcelas();
    m_tela.GravaCupomCheques();
}

// The printer must answer before anything is asked of the TEF manager; No gives up.
bool CVendaroPagamento::CFechamento::AguardaImpressora() {
    TravarTeclado(true);
    while (!VerificaImpressoraLigada()) {
        TravarTeclado(false);
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, "Tovra ECF", LeituraResposta::SoNaoDesiste) ==
            Repeticao::Desiste)
            return false;
        TravarTeclado(true);
    }
    TravarTeclado(false);
    return true;
}

// Santa Catarina: a consumer above R$ 200,00 must be identified, or the coupon is cancelled.
bool CVendaroPagamento::CFechamento::ConsumidorIdentificado() {
    if (ExigeConsumidorSC(m_controle, m_venda.cupom.vValorTotal) && m_venda.cupom.cCPF_CNPJ[0] == '\0') {
        ZTMensagem(kMsgVendaAcimaLimiteSemConsumidor);
        m_pag.CancelaCupomFiscalFechamento();
        return false;
    }
    return true;
}

// One TEF instalment per sale (counted at the closing's start): the closing
// sends one request.
bool CVendaroPagamento::CFechamento::NoMaximoUmaParcelaTEF() {
    if (m_qtdTEF <= 1) return true;
    MessageBoxA(m_tela.GetJanela(), "Já foi informada uma parcela com pagamento por TEF.", kLegendaDuplano,
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The payment condition (its name goes to the tape), the total as the TEF
// manager takes it, the CCF when the sale has none yet, and the COO.
void CVendaroPagamento::CFechamento::LeCondicaoENumeros() {
    m_dados.LeCondicaoPagamento(m_empresa, m_venda.cupom.iPonteiroCondicoesPgto, &m_condicao);
    m_textoValor = DigitosCentavos(m_venda.cupom.vValorTotal);
    char numero[64] = {};
    if (m_venda.cupom.lNumeroCCF == 0 && ContadorCupomFiscal(numero))
        m_venda.cupom.lNumeroCCF = static_cast<int32_t>(std::strtol(numero, nullptr, 10));
    // The open coupon's COO: the printer's, or the one read at its opening
    // when the printer gives none now (never an empty one, read as 0).
    char cooTexto[261] = {};
    m_coo = NumeroCupom(cooTexto) ? std::string(cooTexto) : std::to_string(m_venda.cupom.lNumeroCupom);
}

// Before the TEF request: the manager of the instalment's module active, the
// operator's card company asked when the till is set so, an earlier
// transaction left pending undone and its answer deleted. Creates the TEF
// client only for a sale with a TEF instalment; false gives up the closing.
bool CVendaroPagamento::CFechamento::PreparaPedidoTEF() {
    if (m_qtdTEF <= 0) return true;
    ExibeMensagem("Iniciando processo de TEF...", 1000);
    m_coo = std::to_string(m_venda.cupom.lNumeroCupom);
    auto& parcelas = m_venda.parcelas;
    size_t indice = parcelas.size();
    for (size_t i = 0; i < parcelas.size(); ++i)
        if (parcelas[i].iPonteiroFormaPgto != 0 && static_cast<int8_t>(parcelas[i].cFormaPgtoTEF) > 0) {
            indice = i;
            break;
        }
    if (indice >= parcelas.size()) return true;
    REG_DPL_CX_CP parcela = parcelas[indice];
    const char modulo = ModuloDoTipo(parcela.cTipoFormaPgto);
    if (!OnVerificaGP_TEF_Ativo(modulo)) {
        MessageBoxA(m_tela.GetJanela(), kGerenciadorInativo, kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        return false;
    }
    if (m_controle.cFlag1495 == 1) {
        int32_t administradora = 0;
        BYTE creditoDebito = 0;
        if (m_tela.SolicitaOperadora(administradora, creditoDebito)) {
            parcela.lPonteiroOperadora = administradora;
            parcela.cCreditoDebito = creditoDebito;
            parcelas[indice] = parcela;
        }
    }
    m_indiceTEF = indice;
    m_tef = std::make_unique<CVendaroTEF>(&m_tela, modulo);
    m_textoValor = DigitosCentavos(parcela.vValorParcela);
    // A transaction left pending is undone before its answer is
    // deleted: a new request must never erase the trace of an approval.
    while (m_tef->HaPendente() && !m_tef->RecuperaPendentes(true)) {
        if (PerguntaTentarNovamente(kCancelamentosPergunta, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            return false;
        Aguarda(200);
    }
    std::remove(m_tef->GetArqResposta().c_str());
    return true;
}

// The card request, or the cheque consultation of the sale's first cheque
// (none without a cheque). A request sent without an approved answer marks
// the transaction declined.
void CVendaroPagamento::CFechamento::EnviaPedidoTEF() {
    const uint8_t tipo = m_venda.parcelas[m_indiceTEF].cTipoFormaPgto;
    bool comprovante = false;
    bool enviado = false;
    if (tipo == 3 || tipo == 4) {
        m_cartao = false;
        if (!m_venda.cheques.empty()) {
            enviado = true;
            m_tef->EnviaRequisicaoCheque(m_venda.cheques.front(), m_coo, comprovante);
        }
    } else {
        enviado = true;
        m_tef->EnviaRequisicaoCartao(m_textoValor, m_coo, comprovante);
    }
    if (enviado && !comprovante) {
        Aguarda(3000);
        m_estadoTEF = false;
    }
    m_respondida = comprovante;
}

// A discount the card company granted at once lowers the instalment and the
// sale: what the card pays is less by it, so is what the sale received (the
// header's received is the sum of its instalments'; left as it was, it would
// claim money no payment holds, read as change never given).
void CVendaroPagamento::CFechamento::AplicaDescontoImediato() {
    if (!m_cartao || !m_respondida || m_tef->GetDescontoImediato() <= 0) return;
    const int64_t d = m_tef->GetDescontoImediato();
    m_venda.parcelas[m_indiceTEF].vValorParcela -= d;
    m_venda.parcelas[m_indiceTEF].vValorRecebido -= d;
    m_venda.cupom.vValorDescEspeciais += d;
    m_venda.cupom.vValorTotal -= d;
    m_venda.cupom.vValorRecebido -= d;
    m_descontoTEF = d;
    // The card's receipt is linked to what the card paid on the coupon:
    // printers that check the linked amount refuse the amount asked before.
    m_textoValor = DigitosCentavos(m_venda.parcelas[m_indiceTEF].vValorParcela);
}

// The card undone before the printer's closing took it: its discount goes
// with it, the sale back as it was before the request.
void CVendaroPagamento::CFechamento::DesfazDescontoImediato() {
    if (m_descontoTEF == 0) return;
    const int64_t d = m_descontoTEF;
    m_venda.parcelas[m_indiceTEF].vValorParcela += d;
    m_venda.parcelas[m_indiceTEF].vValorRecebido += d;
    m_venda.cupom.vValorDescEspeciais -= d;
    m_venda.cupom.vValorTotal += d;
    m_venda.cupom.vValorRecebido += d;
    m_textoValor = DigitosCentavos(m_venda.parcelas[m_indiceTEF].vValorParcela);
    m_descontoTEF = 0;
}

// The subtotal the screen shows and the sale's total give the coupon's
// discount or surcharge (rounded to cents).
void CVendaroPagamento::CFechamento::CalculaAjuste() {
    m_s = ConverteTextoParaCY(m_tela.GetTextoControle(ctl::SubTotal)).int64;
    m_d = CZTCurrencyEx(true, true, CZTCurrencyEx(CURRENCY{.int64 = m_s - m_venda.cupom.vValorTotal})).GetValor();
    m_acrescimo = m_d < 0;
}

// The printer checked again before the coupon's closing starts; giving up
// undoes the TEF transaction.
bool CVendaroPagamento::CFechamento::AguardaImpressoraOuDesfaz() {
    TravarTeclado(true);
    while (!VerificaImpressoraLigada()) {
        TravarTeclado(false);
        if (PerguntaTentarNovamente(m_tela.GetJanela(), kTextoImpressoraNaoResponde, kLegendaDuplano,
                                    MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL,
                                    LeituraResposta::SoNaoDesiste) == Repeticao::Desiste) {
            if (m_qtdTEF > 0 && m_tef) DesfazTEF(*m_tef);
            DesfazDescontoImediato();
            return false;
        }
        TravarTeclado(true);
    }
    TravarTeclado(false);
    return true;
}

// The drawer opened when the till checks it, the counters logged before the
// closing, the keyboard locked for it.
void CVendaroPagamento::CFechamento::PreparaFechamento() {
    if (m_controle.cVerificaGaveta) {
        bool aberta = false;
        if (VerificaEstadoGaveta(aberta) && !aberta) AcionaGaveta();
    }
    m_tela.RegistraLogCOO(18);
    TravarTeclado(true);
}

// The totals on the tape: subtotal, the discount or surcharge with its
// percentage (spread over the items already), the total to pay and the
// condition.
void CVendaroPagamento::CFechamento::ImprimeTotais() {
    const int64_t s = m_s;
    const int64_t d = m_d;
    m_tela.AcumulaLinhaFita(AlinhaDireita(std::string(40, '-')));
    m_tela.AcumulaLinhaFita(AlinhaDireita(PreencheEm("Subtotal: " + Formata2(s), 10, 40)));
    if (d != 0) {
        const int64_t p = s != 0 ? -(d * 10000) / s * 100 : 0;   // hundredths truncated, in ten-thousandths
        const std::string pTexto = CZTCurrencyEx(true, false, CZTCurrencyEx(CURRENCY{.int64 = p})).Formata();
        std::string linha;
        if (p > 0)
            linha = PreencheEm("Acréscimo: " + pTexto + "% " + Formata2(-d), 11, 40);
        else if (m_controle.cDescontoUnitServico == 1)
            linha = PreencheEm("Desconto:  " + pTexto + "% " + Formata2(d), 11, 40);
        else
            linha = PreencheEm("Desconto (Produtos):  " + pTexto + "% " + Formata2(d), 20, 40);
        m_tela.AcumulaLinhaFita(AlinhaDireita(linha));
    }
    m_tela.AcumulaLinhaFita(
        AlinhaDireita(PreencheEm("Total a Pagar: " + Formata2(m_venda.cupom.vValorTotal), 15, 40)));
    m_tela.AcumulaLinhaFita(AlinhaDireita(std::string(40, '-')));
    const std::string condicao = TextoDoCampo(m_condicao.cTexto20);
    m_tela.AcumulaLinhaFita("Condições de Pagamento: " + condicao);
}

// Each instalment paid on the printer, first the forms without TEF, then
// those with TEF; an unreadable form or a payment given up stops the closing.
// The payments in three rounds: the other kinds, then TEF, then whatever
// gives change (cash received above its instalment). The printer ends the
// payments once their sum reaches the total, so a payment with change paid
// before the others would leave them no room.
void CVendaroPagamento::CFechamento::EfetuaPagamentos() {
    for (int passo = 0; passo < 3 && m_pagamentosOk; ++passo) {
        for (size_t i = 0; i < m_venda.parcelas.size() && m_pagamentosOk; ++i) {
            const REG_DPL_CX_CP& parcela = m_venda.parcelas[i];
            REG_DPL_FORMAPGTO forma{};
            if (!m_pag.LeFormaParcela(parcela, &forma)) {
                TravarTeclado(false);
                m_pag.AvisoFormaIlegivel(i);
                m_pagamentosOk = false;
                break;
            }
            const int rodada = forma.cTEF > 0 ? 1 : parcela.vValorRecebido > parcela.vValorParcela ? 2 : 0;
            if (rodada != passo) continue;
            if (!EfetuaPagamento(parcela, forma)) {
                m_pagamentosOk = false;
                break;
            }
            PontoMorteTEF(morte::FechamentoPagamento);
        }
    }
}

// One payment on the printer (asked again while it fails) and its lines on
// the tape: the amount received and the change, or for TEF the instalment.
bool CVendaroPagamento::CFechamento::EfetuaPagamento(const REG_DPL_CX_CP& parcela, const REG_DPL_FORMAPGTO& forma) {
    const bool comTEF = forma.cTEF > 0;
    std::string nome = Nome(forma);
    std::string valor = Duas(parcela.vValorRecebido);
    std::string vazio;
    while (!EfetuaFormaPagamentoDescricaoForma(nome.data(), valor.data(), vazio.data())) {
        TravarTeclado(false);
        const std::string pergunta =
            "Não foi possível efetuar a forma de pagamento \"" + nome + "\".\r\nTentar novamente?";
        if (PerguntaTentarNovamente(m_tela.GetJanela(), pergunta, kLegendaDuplano, MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL,
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste)
            return false;
        TravarTeclado(true);
    }
    std::string linha = Nome(forma, 48);
    linha.resize(std::max<size_t>(linha.size(), 50), ' ');
    if (!comTEF) {
        m_tela.AcumulaLinhaFita(PreencheEm(linha + Duas(parcela.vValorRecebido), 50, 67));
        if (parcela.vValorRecebido != parcela.vValorParcela)
            m_tela.AcumulaLinhaFita(PreencheEm(std::string("--->Troco ").append(40, ' ') +
                                                   Duas(parcela.vValorRecebido - parcela.vValorParcela),
                                               50, 67));
    } else {
        m_tela.AcumulaLinhaFita(PreencheEm(linha + Duas(parcela.vValorParcela), 49, 67));
        m_descricaoTEF = Nome(forma);
        m_formaTEFPaga = true;
    }
    return true;
}

// The closed sale as it will be stored (the discount or surcharge spread
// over the items, the total at cents), and the closing record, before the
// printer's closing: one commit, so the next start finds both or neither.
// Either way, with the coupon still open on the printer, the start cancels
// it with the mirror as it stands; ended, it stores the mirror's sale.
void CVendaroPagamento::CFechamento::GuardaVendaFechada() {
    const std::vector<REG_DPL_CX_CI> antesDoAjuste = m_venda.itens;
    if (m_d != 0) m_pag.RateiaDescontoItens(m_d);
    m_venda.cupom.vValorTotal = m_s - m_d;
    CLoteRegistro lote;
    GravaEspelho();
    if (m_d != 0) GravaCupomAntesDoAjuste(m_venda.cupom.lNumeroCupom, antesDoAjuste, m_s);
    GravaEtapa(EEtapaFechamento::Encerrando, &m_venda.textoCupom);
    PontoMorteTEF(morte::FechamentoVendaFechadaPorConcluir);
    lote.Conclui();
}

// The printer refused the closing: the sale as it was before (the operator
// may close it again), its mirror and no record, in one commit.
void CVendaroPagamento::CFechamento::DesfazVendaFechada(const std::vector<REG_DPL_CX_CI>& itensAntes) {
    m_venda.itens = itensAntes;
    m_venda.cupom.vValorTotal = m_totalAntes;
    DesfazDescontoImediato();
    CLoteRegistro lote;
    GravaEspelho();
    LimpaEtapaFechamento();
    lote.Conclui();
}

// The coupon ended on the printer with the closing text, asked again while it fails.
void CVendaroPagamento::CFechamento::TerminaFechamento(const std::string& textoFechamento) {
    std::string texto = textoFechamento.substr(0, kTamanhoTextoFechamento);
    while (!TerminaFechamentoCupom(texto.data())) {
        TravarTeclado(false);
        if (PerguntaTentarNovamente(m_tela.GetJanela(), "Não conseguiu concluir o fechamento.\r\nTentar novamente?",
                                    kLegendaDuplano, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL,
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste) {
            m_fechamentoOk = false;
            return;
        }
        TravarTeclado(true);
    }
}

// A payment or the coupon's end given up: the coupon cancelled, the TEF
// transaction undone. A coupon the printer would not cancel still gets the
// closing's tail.
bool CVendaroPagamento::CFechamento::Abandona() {
    LimpaEtapaFechamento();
    m_venda.cupom.vValorTotal = m_totalAntes;
    m_tela.GravaCupomCabecalho();
    TravarTeclado(false);
    MessageBoxA(m_tela.GetJanela(),
                "Não foi possível finalizar a venda corretamente. Todas as operações relacionadas a essa venda "
                "serão canceladas.",
                kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    const bool cancelado = m_pag.CancelaCupomFiscalFechamento();
    DesfazRespondida();
    m_tef.reset();
    if (cancelado) {
        SalvaTEFRegistry("QtdTEF", "0");
        return false;
    }
    return Cauda(false);
}

// The printed coupon stored, asked again while it fails. Given up, the till
// ends: the record and the profile's mirror stay for the next start, which
// stores it; the TEF transaction stays undecided until then.
bool CVendaroPagamento::CFechamento::GravaCupom() {
    m_venda.cupomAberto = false;
    m_tela.MostraControle(ctl::LimparTela, true);
    while (!m_dados.GravaCupomFiscal(m_empresa, m_venda.cupom, &m_venda.itens, &m_venda.parcelas, &m_venda.cheques,
                                     m_venda.textoCupom)) {
        TravarTeclado(false);
        if (PerguntaTentarNovamente("Não foi possível gravar o Cupom Fiscal. Tentar novamente?", "Tovra ECF",
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste) {
            MessageBoxA(m_tela.GetJanela(),
                        "O Cupom Fiscal será gravado no próximo início do caixa. O caixa será encerrado.", kLegendaDuplano,
                        MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            ZtEncerraPrograma(0);
            m_tela.SetTextoControle(ctl::Mensagem, kTextoCaixaLivre);
            return false;
        }
        TravarTeclado(true);
    }
    return true;
}

void CVendaroPagamento::CFechamento::Exporta() {
    TravarTeclado(false);
    m_pag.ExportaVenda(m_venda.cupom, m_venda.itens, m_venda.parcelas, false);
}

// Only an answered transaction has a receipt.
bool CVendaroPagamento::CFechamento::TemReciboTEF() const {
    return m_qtdTEF > 0 && m_controle.cModuloTEF != 0 && m_tef && m_respondida;
}

// The TEF receipt printed in a linked receipt, through the module the
// transaction was made with.
bool CVendaroPagamento::CFechamento::ImprimeReciboTEF() {
    m_moduloImpressao = static_cast<char>(std::atoi(RecuperaTEFRegistry("ModuloTEF", 0).c_str()));
    std::vector<char> arquivo(m_tef->GetArqEmOperTEF().begin(), m_tef->GetArqEmOperTEF().end());
    arquivo.push_back('\0');
    std::string forma = m_descricaoTEF;
    std::string valor = m_textoValor;
    // Printed means printed whole in a document that closed: every driver
    // closes the linked receipt the receipt went into and answers false when
    // the printer would not close it, so such a card is never confirmed.
    return ImprimeTEF(m_tela.GetJanela(), m_moduloImpressao, arquivo.data(), forma.data(), false, valor.data());
}

// After the receipt the manager must answer to take the confirmation; the
// operator may give up, which counts as a receipt not printed.
bool CVendaroPagamento::CFechamento::GerenciadorAtivo() {
    bool ativo = OnVerificaGP_TEF_Ativo(m_moduloImpressao);
    while (!ativo) {
        TravarTeclado(false);
        m_tela.FimProgresso();
        if (PerguntaTentarNovamente(kGerenciadorInativoPergunta, kLegendaDuplano, LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            break;
        ativo = OnVerificaGP_TEF_Ativo(m_moduloImpressao);
    }
    return ativo;
}

// The receipt could not be printed: the coupon cancelled on the printer and
// in the local copy, then the transaction undone (true). The card is never
// undone while the coupon stands paid by it: a printer that refuses the
// cancellation (the coupon's day has passed) keeps the sale, so the
// transaction is to be confirmed with it and the operator is told (false).
bool CVendaroPagamento::CFechamento::CancelaSemRecibo() {
    TravarTeclado(false);
    // Whatever the failed printing left open, so the coupon can be cancelled.
    FechaComprovanteNaoFiscalVinculado();
    FechaRelatorioGerencial();
    if (!m_pag.CancelaCupomFechado(m_venda.cupom, m_venda.itens, m_venda.parcelas, m_venda.textoCupom)) {
        GravaEtapa(EEtapaFechamento::Exportado);
        PontoMorteTEF(morte::FechamentoReciboTEFMantido);
        m_pag.AvisoComCOO("O comprovante do cartão não foi impresso e a impressora não cancelou o Cupom Fiscal Nº ",
                          m_venda.cupom.lNumeroCupom,
                          ".\n\nO cupom continua pago pelo cartão: a transação será confirmada.", MB_ICONEXCLAMATION);
        return false;
    }
    DesfazTEF(*m_tef);
    m_respondida = false;
    LimpaEtapaFechamento();
    m_tef.reset();
    // The sale went with its coupon, as a cancelled coupon's does.
    m_pag.TerminaVendaCancelada();
    m_pag.GravaVendaVazia();
    return true;
}

// A CNF that could not be sent stays decided ("TEF-Confirmando") for the recovery.
bool CVendaroPagamento::CFechamento::ConfirmaTEF() {
    const bool confirmada = m_tef->ConfirmaTransacao(true, true, false) != EResultadoConfirmacao::Falhou;
    m_respondida = false;
    GravaEtapa(EEtapaFechamento::Confirmado);
    return confirmada;
}

// A confirmed answer is finished: left in its folder (or its state in the TEF
// settings) a start would take it for one to undo. Its receipts and counters
// are cleared in one commit of the settings store.
void CVendaroPagamento::EncerraTEFConfirmado(CVendaroTEF& tef) {
    std::remove(tef.GetArqResposta().c_str());
    const int n = std::atoi(RecuperaTEFRegistry("QtdTEF", static_cast<char>(m_controle.cModuloTEF)).c_str());
    CLoteRegistro lote;
    for (int i = 1; i <= n; ++i) {
        SalvaTEFRegistry("TEF-Impressao-" + std::to_string(i), "");
        SalvaTEFRegistry("TEF-Resposta-" + std::to_string(i), "");
    }
    SalvaTEFRegistry("QtdTEF", "0");
    SalvaTEFRegistry("TEF-Confirmando", "0");
    SalvaTEFRegistry("ModuloTEF", "0");
    lote.Conclui();
}

// The sale cleared from the screen, the profile and the closing record; the
// TEF counters cleared unless a confirmation is still to be sent. One commit
// of the settings store with the closing's tape lines and the TEF module
// kept as it was: the record never outlives the mirror's sale, nor the other
// way round. The TEF client when a transaction is still pending, to be
// settled outside the batch.
// Without a card the record and the mirror are not written here: the sale
// is cleared in memory and the clearing is owed (VendaEmCurso::limpezaDevida)
// to the next coupon's opening, whose commit takes it, or to the next fiscal
// command or the till's end. Killed before, the next start finds the record
// "ending" with its coupon stored and exported, and clears it. The closing
// then commits once.
std::unique_ptr<CVendaroTEF> CVendaroPagamento::CFechamento::LimpaVenda() {
    m_ecfSalvo = m_venda.cupom.iPonteiroECF;
    m_diaSalvo = m_venda.cupom.iDataEmissao;
    std::unique_ptr<CVendaroTEF> pendente;
    if (m_qtdTEF == 0) {
        m_venda.limpezaDevida = true;   // first: the tape's closing lines stay on the screen alone
        m_tela.DescarregaLinhasFita();
        m_tela.EsvaziaVenda();
        // The TEF counters cleared (one commit) unless they are clear already,
        // as after every closing without a card but the first after a start.
        if (RecuperaTEFRegistry("QtdTEF", 0) != "0" || RecuperaTEFRegistry("ModuloTEF", 0) != "0") {
            CLoteRegistro lote;
            SalvaTEFRegistry("QtdTEF", "0");
            SalvaTEFRegistry("ModuloTEF", "0");
            lote.Conclui();
        }
        m_tef.reset();
        pendente = ClienteTEFPendente(m_tela, static_cast<char>(m_controle.cModuloTEF));
        PontoMorteTEF(morte::FechamentoLimpezaPorConcluir);
    } else {
        CLoteRegistro lote;
        // The closing's lines join the tape and the tape is saved (the tail
        // then finds none); the emptied sale's mirror is saved but for the
        // tape, saved just now: the tape is the mirror's largest value, and
        // written twice it was a tenth of the closing.
        m_tela.DescarregaLinhasFita();
        LimpaEtapaFechamento();
        m_tela.EsvaziaVenda();
        m_pag.GravaVendaVazia();
        if (m_qtdTEF == 0 || RecuperaTEFRegistry("TEF-Confirmando", 0) != "1") {
            SalvaTEFRegistry("QtdTEF", "0");
            SalvaTEFRegistry("ModuloTEF", "0");
        }
        m_tef.reset();
        pendente = ClienteTEFPendente(m_tela, static_cast<char>(m_controle.cModuloTEF));
        PontoMorteTEF(morte::FechamentoLimpezaPorConcluir);
        lote.Conclui();
    }
    TravarTeclado(false);
    return pendente;
}

void CVendaroPagamento::CFechamento::GravaEtapa(EEtapaFechamento etapa, const std::string* texto) {
    GravaEtapaFechamento(m_venda.cupom.lNumeroCupom, m_venda.cupom.iPonteiroECF, m_venda.cupom.iDataEmissao,
                         etapa, texto);
}

// An answered transaction undone (asked again while the manager cannot take it).
void CVendaroPagamento::CFechamento::DesfazRespondida() {
    if (m_tef && m_respondida) DesfazTEF(*m_tef);
    m_respondida = false;
}

// The discount spread over the items; each item's final value rewritten.
void CVendaroPagamento::RateiaDescontoItens(int64_t d) {
    auto& itens = m_tela.GetVenda().itens;
    std::vector<tagREG_JQ_CX_CIPS> registros(itens.size());
    for (size_t i = 0; i < itens.size(); ++i) {
        tagREG_JQ_CX_CIPS r{};
        r.vValorFinalVenda = itens[i].vValorFinalVenda * 10000;
        r.vAliquota = itens[i].vAliquota;
        r.cStatus = itens[i].cCancelado;
        r.cTipo = itens[i].cTipo;
        r.cSitTributariaECF = static_cast<uint8_t>(itens[i].cSitTributariaECF);
        registros[i] = r;
    }
    if (registros.empty()) return;
    CJQLCalculo::RatearDescontoCupom(registros.data(), static_cast<int>(registros.size()),
                                     CZTCurrencyEx8(static_cast<LONGLONG>(d * 10000)),
                                     m_controle.cDescontoUnitServico == 1);
    for (size_t i = 0; i < itens.size(); ++i) itens[i].vValorFinalVenda = registros[i].vValorFinalVenda / 10000;
}

// The receipt file rewritten with the stored receipts of the TEF instalments.
bool CVendaroPagamento::GravaReciboTEF(CVendaroTEF& tef, const std::vector<REG_DPL_CX_CP>& parcelas) {
    std::string recibos;
    int n = 0;
    for (const auto& p : parcelas) {
        REG_DPL_FORMAPGTO forma{};
        if (!LeFormaParcela(p, &forma) || forma.cTEF == 0) continue;
        ++n;
        recibos += RecuperaTEFRegistry("TEF-Impressao-" + std::to_string(n), 0);
        for (int i = 0; i < 3; ++i) recibos += m_tela.GetQuebraLinha();
    }
    if (!ReescreveArquivoTEF(tef.GetArqEmOperTEF(), recibos)) {
        TravarTeclado(false);
        MessageBoxA(m_tela.GetJanela(), "Falha ao efetuar a requisição de TEF", kLegendaDuplano,
                    MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return false;
    }
    return true;
}

// Each instalment of a form without TEF and not cash goes to the
// customer's financial position (the bridge keeps a posting once).
void CVendaroPagamento::PostaParcelas(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas) {
    if (cupom.lPonteiroCliente == 0) return;
    CBibliotecaRostal ponte(m_bibliotecaRostal);
    const auto testa = ponte.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral");
    if (testa == nullptr) return;
    if (!testa()) {
        ExibeMensagem("Servidor Indisponível - Atualização Financeira do Cliente!", 3000);
        return;
    }
    const auto inclui = ponte.Entrada<RostalPosFinCXFn>("IncluiCXPosFinCliente");
    if (inclui == nullptr) return;
    for (size_t i = 0; i < parcelas.size(); ++i) {
        REG_DPL_FORMAPGTO forma{};
        if (!LeFormaParcela(parcelas[i], &forma) || !VaiParaPosicaoFinanceira(forma)) continue;
        REG_DPL_POS_FIN_CX r = LancamentoPosicaoFinanceira(cupom, parcelas[i], i);
        if (!inclui(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, &r))
            ExibeMensagem("Não foi possivel cadastrar essas parcelas na Posição Financeira", 1000);
    }
}

// A closed, stored coupon cancelled: on the printer (the last coupon), in the
// local copy, the "-C" export and the COO log. The record keeps the printer's
// COO first, so a start after a crash can tell whether the printer cancelled.
// (A record the profile refuses does not stop it: the transaction is undone
// already, and a stored sale paid by an undone card must not stand.)
bool CVendaroPagamento::CancelaCupomFechado(REG_DPL_CX_CC cupom, std::vector<REG_DPL_CX_CI> itens,
                                            const std::vector<REG_DPL_CX_CP>& parcelas, const std::string& texto) {
    REG_ETAPA_FECHAMENTO etapa{};
    GravaEtapaAntesDoCancelamento(cupom, EEtapaFechamento::Cancelando, &texto, &etapa);
    if (!CancelaCupom()) {
        bool cancelou = false;
        // No box here: every caller tells the operator what became of the
        // coupon and its card, in one box.
        if (!ImpressoraCancelou(etapa, &cancelou) || !cancelou) return false;
    }
    PontoMorteTEF(morte::CancelamentoFechadoImpressora);
    GravaEtapaFechamento(cupom.lNumeroCupom, cupom.iPonteiroECF, cupom.iDataEmissao,
                         EEtapaFechamento::CanceladoImpressora, &texto);
    PontoMorteTEF(morte::CanceladoImpressora);
    MarcaCupomCancelado(cupom, itens, parcelas);
    return true;
}

// The local copy of a coupon the printer has cancelled: marked, exported as
// "-C", logged.
void CVendaroPagamento::MarcaCupomCancelado(REG_DPL_CX_CC cupom, std::vector<REG_DPL_CX_CI> itens,
                                            const std::vector<REG_DPL_CX_CP>& parcelas) {
    int32_t registro = 0;
    CVendaroDados().CancelaUltimoCupom(Empresa(m_controle), m_controle.iPonteiroECF, &registro);
    cupom.cStatus = 1;
    for (auto& item : itens) item.cCancelado = 1;
    ExportaVenda(cupom, itens, parcelas, true);
    m_tela.RegistraLogCOO(10);
}

// The closing's tail, whatever its end: a TEF sale logged, the tape flushed,
// the promissory notes offered, the central movements updated, the screen
// ready for the next sale.
bool CVendaroPagamento::CaudaFechamento(int& qtdTEF, WORD ecf, WORD dia, const std::string& coo, bool resultado) {
    if (qtdTEF > 0) {
        m_tela.RegistraLogCOO(7);
        qtdTEF = 0;
    }
    m_tela.DescarregaLinhasFita();
    ImprimeNotaPromissoria(ecf, dia, std::atoi(coo.c_str()));
    PontoMorteTEF(morte::FechamentoPromissorias);
    if (m_controle.cTestaConexao) {
        CBibliotecaRostal ponte(m_bibliotecaRostal);
        const auto testa = ponte.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentralFinalizaCupom");
        if (testa != nullptr && testa())
            CVendaroDados().AtualizaMovimentosECF(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, true);
    }
    PontoMorteTEF(morte::FechamentoMovimentosCentrais);
    TravarTeclado(false);
    if (resultado) {
        // The sale ended with its closing.
        TerminaVenda();
        return resultado;
    }
    // The closing did not end: the sale stays on the screen to be closed
    // again, with the control record read again and its default table in
    // field 1014 as a record (its text alone would leave the lookup on the
    // table the coupon used, which its kill-focus then reads back).
    auto& venda = m_tela.GetVenda();
    m_tela.FocaControle(ctl::Produto);
    m_tela.SetTextoControle(ctl::LimiteCredito, "0,00");
    m_tela.SetTextoControle(ctl::Saldo, "0,00");
    m_tela.ExibeLimiteCredito();
    venda.limiteCreditoAvisado = false;
    m_tela.CarregaDadosECF();
    m_tela.SetPosicaoControle(ctl::TabPrecoProduto, venda.tabPrecoProduto);
    m_tela.OnKillFocusTabPrecoProduto();
    return resultado;
}
