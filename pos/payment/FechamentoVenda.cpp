// The sale closing: TEF transaction, the coupon ended on the printer, stored,
// exported, its TEF receipt printed and confirmed, the instalments posted and
// the sale cleared. The closing record (EtapaFechamento.h) follows it from the
// moment the printer may have ended the coupon, so a crash never loses or
// doubles a coupon and never leaves a card payment open.
#include <strings.h>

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
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WaitCursor.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/PagamentoTextos.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/PosicaoFinanceira.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"

namespace {

constexpr const char* kTitulo = "Tovra ECF - Duplano";
constexpr const char* kCaixaLivre = "* * * * *  Caixa Livre  * * * * *";
constexpr const char* kCancelamentosPergunta = "Não foi possivel efetuar os cancelamentos de TEF. Tentar novamente?";
constexpr const char* kGerenciadorInativo = "Gerenciador padrão não está ativo!";
constexpr const char* kGerenciadorInativoPergunta = "Gerenciador padrão não está ativo! Tentar novamente?";
constexpr int kCtrlLimparTela = 1094;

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
    MessageBoxA(m_tela.GetJanela(), texto, kTitulo, MB_OK | MB_ICONEXCLAMATION);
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
                kTitulo, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CVendaroPagamento::EsvaziaVendaFechamento() {
    auto& venda = m_tela.GetVenda();
    venda.cupom = REG_DPL_CX_CC{};
    venda.itens.clear();
    venda.parcelas.clear();
    venda.cheques.clear();
    venda.textoCupom.clear();
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomItens();
    m_tela.GravaCupomParcelas();
    m_tela.GravaCupomCheques();
    m_tela.GravaCupomFitaDetalhe();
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
        if (ZTConfirmacao(kCancelamentosPergunta, "Tovra ECF") != IDYES) break;
        Aguarda(200);
    }
}

bool CVendaroPagamento::FechaCupomFiscal() {
    auto& venda = m_tela.GetVenda();
    const std::string empresa = Empresa(m_controle);
    CVendaroDados dados;

    // A stale screen must not start a card transaction for a coupon already closed.
    if (!venda.cupomAberto) {
        MessageBoxA(m_tela.GetJanela(), "Cupom Fiscal já está finalizado.", kTitulo, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Once the printer has ended the coupon only the store keeps it: a sale
    // the store would refuse never reaches the printer.
    if (!VendaGravavel()) return false;

    // 1. The sale in the profile.
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomItens();
    m_tela.GravaCupomParcelas();
    m_tela.GravaCupomCheques();
    PontoMorteTEF("fechamento-1");

    // 2. Printer check.
    TravarTeclado(true);
    while (!VerificaImpressoraLigada()) {
        TravarTeclado(false);
        if (ZTConfirmacao("Impressora não responde. Tentar novamente?", "Tovra ECF") == IDNO) return false;
        TravarTeclado(true);
    }
    TravarTeclado(false);

    // 3. Santa Catarina: a consumer above R$ 200,00 must be identified.
    const std::string uf(m_controle.cUF, ::strnlen(m_controle.cUF, sizeof m_controle.cUF));
    if (strcasecmp(uf.c_str(), "SC") == 0 && m_controle.cIdentificaConsumidorSC == 1 &&
        venda.cupom.vValorTotal > 2000000 && venda.cupom.cCPF_CNPJ[0] == '\0') {
        ZTMensagem(143, "JQ");
        CancelaCupomFiscalFechamento();
        return false;
    }

    // 4. TEF count; one TEF instalment per sale: the closing sends one request.
    int qtdTEF = ContaParcelasTEF(venda.parcelas);
    if (qtdTEF > 1) {
        MessageBoxA(m_tela.GetJanela(), "Já foi informada uma parcela com pagamento por TEF.", kTitulo,
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    // 5. The payment condition (its name goes to the tape).
    REG_DPL_CONDPGTO condicao{};
    dados.LeCondicaoPagamento(empresa, venda.cupom.iPonteiroCondicoesPgto, &condicao);

    // 6. Value text.
    std::string textoValor = DigitosCentavos(venda.cupom.vValorTotal);

    // 7. CCF and COO.
    char numero[64] = {};
    if (venda.cupom.lNumeroCCF == 0 && ContadorCupomFiscal(numero))
        venda.cupom.lNumeroCCF = static_cast<int32_t>(std::strtol(numero, nullptr, 10));
    char cooTexto[261] = {};
    NumeroCupom(cooTexto);
    std::string coo = cooTexto;

    // 8. TEF transaction.
    std::unique_ptr<CVendaroTEF> tef;
    bool estadoTEF = true;
    bool respondida = false;    // an answer with a receipt was read: it must be confirmed or undone
    const auto desfaz = [&] {
        if (tef && respondida) DesfazTEF(*tef);
        respondida = false;
    };
    if (qtdTEF > 0) {
        ExibeMensagem("Iniciando processo de TEF...", 1000);
        coo = std::to_string(venda.cupom.lNumeroCupom);
        size_t indice = venda.parcelas.size();
        for (size_t i = 0; i < venda.parcelas.size(); ++i)
            if (venda.parcelas[i].iPonteiroFormaPgto != 0 && static_cast<int8_t>(venda.parcelas[i].cFormaPgtoTEF) > 0) {
                indice = i;
                break;
            }
        if (indice < venda.parcelas.size()) {
            REG_DPL_CX_CP parcela = venda.parcelas[indice];
            const uint8_t tipo = parcela.cTipoFormaPgto;
            const char modulo = ModuloDoTipo(tipo);
            if (!OnVerificaGP_TEF_Ativo(modulo)) {
                MessageBoxA(m_tela.GetJanela(), kGerenciadorInativo, kTitulo, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
                return false;
            }
            if (m_controle.cFlag1495 == 1) {
                int32_t administradora = 0;
                BYTE creditoDebito = 0;
                if (m_tela.SolicitaOperadora(administradora, creditoDebito)) {
                    parcela.lPonteiroOperadora = administradora;
                    parcela.cCreditoDebito = creditoDebito;
                    venda.parcelas[indice] = parcela;
                }
            }
            tef = std::make_unique<CVendaroTEF>(&m_tela, modulo);
            textoValor = DigitosCentavos(parcela.vValorParcela);
            // A transaction left pending is undone before its answer is
            // deleted: a new request must never erase the trace of an approval.
            while (tef->HaPendente() && !tef->RecuperaPendentes(true)) {
                if (ZTConfirmacao(kCancelamentosPergunta, "Tovra ECF") != IDYES) return false;
                Aguarda(200);
            }
            std::remove(tef->GetArqResposta().c_str());
            PontoMorteTEF("fechamento-8-pedido");
            bool comprovante = false;
            bool cartao = true;
            bool enviado = false;
            if (tipo == 3 || tipo == 4) {
                cartao = false;
                if (!venda.cheques.empty()) {
                    enviado = true;
                    tef->EnviaRequisicaoCheque(venda.cheques.front(), coo, comprovante);
                }
            } else {
                enviado = true;
                tef->EnviaRequisicaoCartao(textoValor, coo, comprovante);
            }
            if (enviado && !comprovante) {
                Aguarda(3000);
                estadoTEF = false;
            }
            respondida = comprovante;
            PontoMorteTEF("fechamento-8");
            if (cartao && comprovante && tef->GetDescontoImediato() > 0) {
                const int64_t d = tef->GetDescontoImediato();
                venda.parcelas[indice].vValorParcela -= d;
                venda.parcelas[indice].vValorRecebido -= d;
                venda.cupom.vValorDescEspeciais += d;
                venda.cupom.vValorTotal -= d;
            }
        }
    }

    // 9. S and D.
    const int64_t s = ConverteTextoParaCY(m_tela.GetTextoControle(kCtrlSubTotal)).int64;
    const int64_t d =
        CZTCurrencyEx(true, true, CZTCurrencyEx(CURRENCY{.int64 = s - venda.cupom.vValorTotal})).GetValor();
    const bool acrescimo = d < 0;

    // 10. Printer check again.
    TravarTeclado(true);
    while (!VerificaImpressoraLigada()) {
        TravarTeclado(false);
        if (MessageBoxA(m_tela.GetJanela(), "Impressora não responde. Tentar novamente?", kTitulo,
                        MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDNO) {
            if (qtdTEF > 0 && tef) DesfazTEF(*tef);
            return false;
        }
        TravarTeclado(true);
    }
    TravarTeclado(false);

    // 11. Declined.
    if (!estadoTEF) {
        tef->ConfirmaTransacao(false, false, false);
        return false;
    }

    // 12. Drawer and the counters before the closing.
    if (m_controle.cVerificaGaveta) {
        bool aberta = false;
        if (VerificaEstadoGaveta(aberta) && !aberta) AcionaGaveta();
    }
    m_tela.RegistraLogCOO(18);
    TravarTeclado(true);

    bool fechado = false;
    bool pagamentosOk = true;
    bool fechamentoOk = true;
    bool formaTEFPaga = false;
    WORD ecfSalvo = 0, diaSalvo = 0;
    const auto cauda = [&](bool resultado) {
        return CaudaFechamento(qtdTEF, ecfSalvo, diaSalvo, coo, resultado);
    };

    // 13. Start of the closing.
    if (!IniciaFechamentoCupom(acrescimo, true, CURRENCY{.int64 = acrescimo ? -d : d})) {
        desfaz();
        return cauda(false);
    }
    PontoMorteTEF("fechamento-13");

    // 14. Totals on the tape (15: discount apportioning inside).
    m_tela.AcumulaLinhaFita(AlinhaDireita(std::string(40, '-')));
    m_tela.AcumulaLinhaFita(AlinhaDireita(PreencheEm("Subtotal: " + Formata2(s), 10, 40)));
    if (d != 0) {
        const int64_t p = s != 0 ? -(d * 10000) / s * 100 : 0;   // hundredths truncated, in ten-thousandths
        const std::string pTexto = CZTCurrencyEx(true, false, CZTCurrencyEx(CURRENCY{.int64 = p})).Formata();
        RateiaDescontoItens(d);
        std::string linha;
        if (p > 0)
            linha = PreencheEm("Acréscimo: " + pTexto + "% " + Formata2(-d), 11, 40);
        else if (m_controle.cDescontoUnitServico == 1)
            linha = PreencheEm("Desconto:  " + pTexto + "% " + Formata2(d), 11, 40);
        else
            linha = PreencheEm("Desconto (Produtos):  " + pTexto + "% " + Formata2(d), 20, 40);
        m_tela.AcumulaLinhaFita(AlinhaDireita(linha));
    }
    m_tela.AcumulaLinhaFita(AlinhaDireita(PreencheEm("Total a Pagar: " + Formata2(venda.cupom.vValorTotal), 15, 40)));
    m_tela.AcumulaLinhaFita(AlinhaDireita(std::string(40, '-')));
    m_tela.AcumulaLinhaFita("Condições de Pagamento: " +
                            std::string(condicao.cTexto20, ::strnlen(condicao.cTexto20, sizeof condicao.cTexto20)));

    // 16. Payments: first the forms without TEF, then those with TEF.
    std::string descricaoTEF;
    for (int passo = 0; passo < 2 && pagamentosOk; ++passo) {
        for (size_t i = 0; i < venda.parcelas.size() && pagamentosOk; ++i) {
            const REG_DPL_CX_CP& parcela = venda.parcelas[i];
            REG_DPL_FORMAPGTO forma{};
            if (!LeFormaParcela(parcela, &forma)) {
                TravarTeclado(false);
                AvisoFormaIlegivel(i);
                pagamentosOk = false;
                break;
            }
            const bool comTEF = forma.cTEF > 0;
            if (comTEF != (passo == 1)) continue;
            std::string nome = Nome(forma);
            std::string valor = Duas(parcela.vValorRecebido);
            std::string vazio;
            while (!EfetuaFormaPagamentoDescricaoForma(nome.data(), valor.data(), vazio.data())) {
                TravarTeclado(false);
                if (MessageBoxA(m_tela.GetJanela(),
                                ("Não foi possível efetuar a forma de pagamento \"" + nome + "\".\r\nTentar novamente?").c_str(),
                                kTitulo, MB_YESNO | MB_ICONEXCLAMATION | MB_SYSTEMMODAL) != IDYES) {
                    pagamentosOk = false;
                    break;
                }
                TravarTeclado(true);
            }
            if (!pagamentosOk) break;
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
                descricaoTEF = Nome(forma);
                formaTEFPaga = true;
            }
            PontoMorteTEF("fechamento-16");
        }
    }

    // 17, 18.
    m_tela.AcumulaLinhaFita(std::string(67, '-'));
    // The closing text ends the coupon on the printer; the coupon's stored
    // text stays the consumer's name.
    const std::string textoFechamento = MontaTextoFechamento(formaTEFPaga);

    // The closed sale as it will be stored, and the closing record, before
    // the printer may end the coupon.
    const int64_t totalAntes = venda.cupom.vValorTotal;
    if (pagamentosOk) {
        venda.cupom.vValorTotal = s - d;
        m_tela.GravaCupomCabecalho();
        m_tela.GravaCupomItens();
        m_tela.GravaCupomParcelas();
        m_tela.GravaCupomCheques();
        GravaEtapaFechamento(venda.cupom.lNumeroCupom, venda.cupom.iPonteiroECF, venda.cupom.iDataEmissao,
                             EEtapaFechamento::Encerrando, &venda.textoCupom);
        PontoMorteTEF("fechamento-19-antes");

        // 19. End of the closing.
        std::string texto = textoFechamento.substr(0, kTamanhoTextoFechamento);
        while (!TerminaFechamentoCupom(texto.data())) {
            TravarTeclado(false);
            if (MessageBoxA(m_tela.GetJanela(), "Não conseguiu concluir o fechamento.\r\nTentar novamente?", kTitulo,
                            MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) != IDYES) {
                fechamentoOk = false;
                break;
            }
            TravarTeclado(true);
        }
        PontoMorteTEF("fechamento-19");
    }

    // 20. Abandoned: the coupon cancelled, the TEF undone.
    if (!pagamentosOk || !fechamentoOk) {
        LimpaEtapaFechamento();
        venda.cupom.vValorTotal = totalAntes;
        m_tela.GravaCupomCabecalho();
        TravarTeclado(false);
        MessageBoxA(m_tela.GetJanela(),
                    "Não foi possível finalizar a venda corretamente. Todas as operações relacionadas a essa venda "
                    "serão canceladas.",
                    kTitulo, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        const bool cancelado = CancelaCupomFiscalFechamento();
        desfaz();
        tef.reset();
        if (cancelado) {
            SalvaTEFRegistry("QtdTEF", "0");
            return false;
        }
        return cauda(false);
    }

    // 21. Stored.
    venda.cupomAberto = false;
    m_tela.MostraControle(kCtrlLimparTela, true);
    while (!dados.GravaCupomFiscal(empresa, venda.cupom, &venda.itens, &venda.parcelas, &venda.cheques,
                                   venda.textoCupom)) {
        TravarTeclado(false);
        if (ZTConfirmacao("Não foi possível gravar o Cupom Fiscal. Tentar novamente?", "Tovra ECF") != IDYES) {
            // The coupon is printed: record and mirror stay for the next start,
            // which stores it; the TEF transaction stays undecided until then.
            MessageBoxA(m_tela.GetJanela(),
                        "O Cupom Fiscal será gravado no próximo início do caixa. O caixa será encerrado.", kTitulo,
                        MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            ZtEncerraPrograma(0);
            m_tela.SetTextoControle(kCtrlFaixa, kCaixaLivre);
            return false;
        }
        TravarTeclado(true);
    }
    PontoMorteTEF("fechamento-21-antes-etapa");
    GravaEtapaFechamento(venda.cupom.lNumeroCupom, venda.cupom.iPonteiroECF, venda.cupom.iDataEmissao,
                         EEtapaFechamento::Gravado);
    PontoMorteTEF("fechamento-21");

    // 22. Exported.
    TravarTeclado(false);
    ExportaVenda(venda.cupom, venda.itens, venda.parcelas, false);
    GravaEtapaFechamento(venda.cupom.lNumeroCupom, venda.cupom.iPonteiroECF, venda.cupom.iDataEmissao,
                         EEtapaFechamento::Exportado);
    PontoMorteTEF("fechamento-22");
    TravarTeclado(true);

    // 23. TEF receipt, printed, then the transaction confirmed. Only an
    // answered transaction has a receipt.
    if (qtdTEF > 0 && m_controle.cModuloTEF != 0 && tef && respondida) {
        m_tela.SetTextoControle(kCtrlFaixa, "* * * * *  Aguarde - Imprimindo TEF  * * * * *");
        bool impresso = GravaReciboTEF(*tef, venda.parcelas);
        if (impresso) {
            const char moduloImpressao = static_cast<char>(std::atoi(RecuperaTEFRegistry("ModuloTEF", 0).c_str()));
            std::vector<char> arquivo(tef->GetArqEmOperTEF().begin(), tef->GetArqEmOperTEF().end());
            arquivo.push_back('\0');
            std::string forma = descricaoTEF;
            std::string valor = textoValor;
            impresso = ImprimeTEF(m_tela.GetJanela(), moduloImpressao, arquivo.data(), forma.data(), false,
                                  valor.data());
            // The printer layer leaves the linked receipt it opened for the
            // receipt to its caller: closed here, or the printer refuses the
            // next coupon. (A driver that closed it already refuses this.)
            if (impresso) FechaComprovanteNaoFiscalVinculado();
            PontoMorteTEF("fechamento-23-3");
            if (impresso) {
                bool ativo = OnVerificaGP_TEF_Ativo(moduloImpressao);
                while (!ativo) {
                    TravarTeclado(false);
                    if (ZTConfirmacao(kGerenciadorInativoPergunta, kTitulo) != IDYES) break;
                    ativo = OnVerificaGP_TEF_Ativo(moduloImpressao);
                }
                impresso = ativo;
            }
        }
        if (!impresso) {
            // The receipt could not be printed: the transaction undone and the
            // coupon cancelled on the printer and in the local copy.
            TravarTeclado(false);
            DesfazTEF(*tef);
            respondida = false;
            // Whatever the failed printing left open, so the coupon can be cancelled.
            FechaComprovanteNaoFiscalVinculado();
            FechaRelatorioGerencial();
            CancelaCupomFechado(venda.cupom, venda.itens, venda.parcelas, venda.textoCupom);
            LimpaEtapaFechamento();
            EsvaziaVendaFechamento();
            tef.reset();
            return false;
        }
        // A CNF that could not be sent stays decided ("TEF-Confirmando") for the recovery.
        const bool confirmada = tef->ConfirmaTransacao(true, true, false) != EResultadoConfirmacao::Falhou;
        respondida = false;
        GravaEtapaFechamento(venda.cupom.lNumeroCupom, venda.cupom.iPonteiroECF, venda.cupom.iDataEmissao,
                             EEtapaFechamento::Confirmado);
        PontoMorteTEF("fechamento-23-5");
        if (confirmada) {
            // A confirmed answer is finished: left in its folder it would be
            // taken for one to undo.
            std::remove(tef->GetArqResposta().c_str());
            const int n = std::atoi(RecuperaTEFRegistry("QtdTEF", static_cast<char>(m_controle.cModuloTEF)).c_str());
            for (int i = 1; i <= n; ++i) {
                SalvaTEFRegistry("TEF-Impressao-" + std::to_string(i), "");
                SalvaTEFRegistry("TEF-Resposta-" + std::to_string(i), "");
            }
            SalvaTEFRegistry("QtdTEF", "0");
            SalvaTEFRegistry("TEF-Confirmando", "0");
            SalvaTEFRegistry("ModuloTEF", "0");
        }
    }

    // 24. Financial position.
    PostaParcelas(venda.cupom, venda.parcelas);
    PontoMorteTEF("fechamento-24");

    // 25. The sale cleared.
    ecfSalvo = venda.cupom.iPonteiroECF;
    diaSalvo = venda.cupom.iDataEmissao;
    LimpaEtapaFechamento();
    EsvaziaVendaFechamento();
    if (qtdTEF == 0 || RecuperaTEFRegistry("TEF-Confirmando", 0) != "1") {
        SalvaTEFRegistry("QtdTEF", "0");
        SalvaTEFRegistry("ModuloTEF", "0");
    }
    m_tela.SetTextoControle(kCtrlSubTotal, "0,00");
    m_tela.SetTextoControle(kCtrlCliente, "");
    TravarTeclado(false);
    tef.reset();
    PontoMorteTEF("fechamento-25");
    fechado = true;

    // 26.
    m_tela.SetTextoControle(kCtrlFaixa, kCaixaLivre);
    m_tela.FocaControle(kCtrlProduto);
    return cauda(fechado);
}

// 15. The discount spread over the items; each item's final value rewritten.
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

// 23.2. The receipt file rewritten with the stored receipts of the TEF instalments.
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
        MessageBoxA(m_tela.GetJanela(), "Falha ao efetuar a requisição de TEF", kTitulo,
                    MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return false;
    }
    return true;
}

// 24. Each instalment of a form without TEF and not cash goes to the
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
        if (!ImpressoraCancelou(etapa, &cancelou) || !cancelou) {
            MessageBoxA(m_tela.GetJanela(), "Não foi possível cancelar o Cupom Fiscal.", kTitulo,
                        MB_OK | MB_ICONERROR);
            return false;
        }
    }
    PontoMorteTEF("cancelamento-fechado-impressora");
    GravaEtapaFechamento(cupom.lNumeroCupom, cupom.iPonteiroECF, cupom.iDataEmissao,
                         EEtapaFechamento::CanceladoImpressora, &texto);
    PontoMorteTEF("cancelado-impressora");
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

// 27. The tail.
bool CVendaroPagamento::CaudaFechamento(int& qtdTEF, WORD ecf, WORD dia, const std::string& coo, bool resultado) {
    if (qtdTEF > 0) {
        m_tela.RegistraLogCOO(7);
        qtdTEF = 0;
    }
    m_tela.DescarregaLinhasFita();
    ImprimeNotaPromissoria(ecf, dia, std::atoi(coo.c_str()));
    PontoMorteTEF("fechamento-27-3");
    if (m_controle.cTestaConexao) {
        CBibliotecaRostal ponte(m_bibliotecaRostal);
        const auto testa = ponte.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentralFinalizaCupom");
        if (testa != nullptr && testa())
            CVendaroDados().AtualizaMovimentosECF(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, true);
    }
    PontoMorteTEF("fechamento-27-4");
    auto& venda = m_tela.GetVenda();
    m_tela.FocaControle(kCtrlProduto);
    m_tela.SetTextoControle(kCtrlLimiteCredito, "0,00");
    m_tela.SetTextoControle(kCtrlSaldo, "0,00");
    m_tela.ExibeLimiteCredito();
    venda.limiteCreditoAvisado = false;
    TravarTeclado(false);
    m_tela.CarregaDadosECF();
    m_tela.SetTextoControle(kCtrlTabelaPreco, std::to_string(venda.tabelaPrecoPadrao));
    m_tela.OnKillFocusTabPrecoProduto();
    return resultado;
}
