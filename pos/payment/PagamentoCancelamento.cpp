// The cancellation of a fiscal coupon: the one open on the sales screen, or
// else the last one this till closed. The printer comes first; once it has
// cancelled, the local store must hold the cancellation too, and what the
// central database and the export folder need follows from there.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "contracts/local/CupomCanceladoAberto.h"
#include "contracts/bridge/Rostal.h"
#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/PosicaoFinanceira.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfoEmpresa.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kTituloPreVenda = "Cupom Fiscal - Pré-Venda";

void Registra(const std::string& texto) { ZtDiagnostico("CancelaCupomFiscal", texto); }

// The last coupon this ECF stored.
bool UltimoCupomDoECF(const std::string& empresa, int32_t ecf, REG_DPL_CX_CC* ultimo) {
    CVendaroDados dados;
    REG_DPL_CX_CC cabecalho{};
    bool achado = false;
    for (int32_t r = 1; dados.LeCupomFiscal(empresa, r, &cabecalho); ++r)
        if (cabecalho.iPonteiroECF == ecf) {
            *ultimo = cabecalho;
            achado = true;
        }
    return achado;
}

// The box for a last coupon the printer would not cancel: a printer cancels
// only a coupon of its own day, so once that day has passed (midnight, or the
// system's last day) the box says so instead of a bare refusal.
std::string TextoCancelamentoRecusado(const REG_DPL_CX_CC& cupom) {
    char data[32] = {}, hora[32] = {};
    if (cupom.iDataEmissao != 0 && ::DataHoraImpressora(data, hora)) {
        const std::string hoje(data, strnlen(data, 10));
        const DMA dia = DataImpressoraParaDMA(hoje);
        if (DataImpressoraAposJanela(hoje) || (dia != 0 && dia > cupom.iDataEmissao)) {
            char emissao[16] = {};
            DMAParaTexto(cupom.iDataEmissao, emissao, true);
            return "Não foi possível cancelar o Cupom Fiscal Nº " + std::to_string(cupom.lNumeroCupom) +
                   ".\n\nA impressora fiscal só cancela o último cupom no dia em que ele foi emitido (" + emissao +
                   "); a data da impressora já é " + DataImpressoraLegivel(hoje) + ".";
        }
    }
    return "Não foi possível cancelar o Cupom Fiscal.";
}

}  // namespace

bool CVendaroPagamento::CancelaCupomFiscal(bool pergunta) {
    if (pergunta && MessageBoxA(m_tela.GetJanela(), "Tem certeza que deseja cancelar o Cupom Fiscal?\n", kLegendaDuplano,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return m_tela.GetVenda().cupomAberto ? CancelaCupomAberto() : CancelaUltimoCupomFiscal();
}

bool CVendaroPagamento::CancelaCupomAberto() {
    CVendaEmCurso& venda = m_tela.GetVenda();
    const REG_DPL_CX_CC& cupom = venda.cupom;
    // The closing record names the coupon from before the printer is asked
    // until the store holds it: a start in between finishes the cancellation
    // from the sale's mirror (RetomaFechamentoInterrompido), saved first as
    // the sale stands (a restart may have added an item the printer sold).
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomItens();
    m_tela.GravaCupomParcelas();
    m_tela.GravaCupomCheques();
    if (!GravaEtapaFechamento(cupom.lNumeroCupom, cupom.iPonteiroECF, cupom.iDataEmissao, EEtapaFechamento::Cancelando,
                              &venda.textoCupom)) {
        AvisoEtapaNaoGravada();
        return false;
    }
    PontoMorteTEF(morte::CancelamentoAntesImpressora);
    if (!CancelaCupom()) {
        LimpaEtapaFechamento();
        MessageBoxA(m_tela.GetJanela(), "Não foi possível cancelar o Cupom Fiscal.", kLegendaDuplano, MB_OK | MB_ICONERROR);
        return false;
    }
    // Refused, the record still says "cancelling": a start then finds no
    // coupon open and stores this one from the mirror as cancelled.
    GravaEtapaFechamento(cupom.lNumeroCupom, cupom.iPonteiroECF, cupom.iDataEmissao,
                         EEtapaFechamento::CanceladoImpressora, &venda.textoCupom);
    PontoMorteTEF(morte::CancelamentoImpressora);
    // The printer holds no open coupon any more, whatever the store does next.
    venda.cupomAberto = false;
    venda.cupom.cStatus = 1;
    MarcaCupomCanceladoAberto(&venda.cupom);
    for (REG_DPL_CX_CI& item : venda.itens) item.cCancelado = 1;
    MarcaPagamentosNaoRegistrados(venda.cupom.lNumeroCupom, venda.parcelas);
    PontoMorteTEF(morte::CancelamentoAntesGravar);

    // The cancelled coupon must reach the store: it is the only record of the
    // sale. The operator may retry; a No keeps the record and the mirror (the
    // sale marked cancelled) and ends the till, so that no new sale
    // overwrites them before the next start stores the coupon. The record
    // says "stored" first: a start finds the coupon stored once or stores it
    // from the mirror, and either way exports it and writes kind 10.
    GravaEtapaFechamento(cupom.lNumeroCupom, cupom.iPonteiroECF, cupom.iDataEmissao,
                         EEtapaFechamento::CanceladoGravado);
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    while (!dados.GravaCupomFiscal(empresa, venda.cupom, &venda.itens, &venda.parcelas, &venda.cheques,
                                   venda.textoCupom)) {
        if (PerguntaTentarNovamente("Não foi possível gravar o Cupom Fiscal cancelado. Tentar novamente?", "Tovra ECF",
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste) {
            m_tela.GravaCupomCabecalho();
            m_tela.GravaCupomItens();
            m_tela.GravaCupomParcelas();
            m_tela.GravaCupomCheques();
            MessageBoxA(m_tela.GetJanela(),
                        "O Cupom Fiscal cancelado será gravado no próximo início do caixa. O caixa será encerrado.",
                        kLegendaDuplano, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
            ZtEncerraPrograma(0);
            return false;
        }
    }
    PontoMorteTEF(morte::CancelamentoGravado);
    ExportaVenda(venda.cupom, venda.itens, venda.parcelas, false);
    m_tela.RegistraLogCOO(10);
    LimpaEtapaFechamento();

    // The sale ends with its coupon: the cancelled coupon's number is taken
    // first.
    const int32_t numeroCancelado = venda.cupom.lNumeroCupom;
    TerminaVendaCancelada();
    m_tela.HabilitaControles(true, 0);
    char linha[96];
    std::snprintf(linha, sizeof linha, "***** Cupom Fiscal Nº %.6d Cancelado *****", numeroCancelado);
    m_tela.AdicionaLinhaFitaDetalhe(linha);
    venda.ultimoCupomCancelado = true;
    GravaVendaVazia();
    // No approval outlives the sale.
    EncerraTEFPendente();
    return true;
}

// A coupon cancelled while open keeps the instalments typed for it; those
// whose payment the printer never took are marked, from the printer's own
// text of the cancelled coupon (each payment it registered is a line after
// the total: the form's name, which the printer may cut, and the amount).
// A printer that cannot give that text leaves every instalment as typed.
void CVendaroPagamento::MarcaPagamentosNaoRegistrados(int32_t coo, std::vector<REG_DPL_CX_CP>& parcelas) {
    if (parcelas.empty()) return;
    std::string texto;
    if (coo <= 0 || !EspelhoDaImpressora(coo, coo, &texto)) {
        Registra("no printer text of COO " + std::to_string(coo) + ": its instalments stay as typed");
        return;
    }
    std::vector<SPagamentoImpresso> enviados;
    for (const REG_DPL_CX_CP& parcela : parcelas) {
        REG_DPL_FORMAPGTO forma{};
        const std::string nome =
            LeFormaParcela(parcela, &forma) ? std::string(forma.cNome, ::strnlen(forma.cNome, sizeof forma.cNome)) : "";
        // The amount as the closing sent it to the printer.
        const std::string enviado = SomenteDigitosStr(FormataCYCasas(CURRENCY{.int64 = parcela.vValorRecebido}, 2));
        int64_t centavos = 0;
        for (char c : enviado) centavos = centavos * 10 + (c - '0');
        enviados.push_back({nome, centavos});
    }
    const std::vector<bool> registrados = PagamentosRegistrados(enviados, PagamentosImpressos(texto));
    for (size_t k = 0; k < parcelas.size(); ++k)
        if (!registrados[k]) MarcaParcelaNaoRegistrada(&parcelas[k]);
}

// Every end of a sale the payment makes: the control record read again (its
// defaults are the next sale's), then the screen's two routines, the sale
// emptied and the screen at a sale's start. Nothing else is reset here.
void CVendaroPagamento::TerminaVenda() {
    m_tela.CarregaDadosECF();
    m_tela.EsvaziaVenda();
    m_tela.TelaCaixaLivre();
}

// A coupon cancelled (at F8, at the printer, a card receipt not printed):
// the sale ends, the tape's list is cleared (F7's clearing, over the ended
// sale) and the seller's field, which a closing leaves for the next coupon,
// goes with the cancelled coupon.
void CVendaroPagamento::TerminaVendaCancelada() {
    TerminaVenda();
    m_tela.OnLimparTela();
    m_tela.SetPosicaoControle(ctl::Vendedor, 0);
}

// The emptied sale's mirror: header, items, instalments and cheques.
void CVendaroPagamento::GravaVendaVazia() {
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomItens();
    m_tela.GravaCupomParcelas();
    m_tela.GravaCupomCheques();
}

bool CVendaroPagamento::CancelaUltimoCupomFiscal() {
    CVendaEmCurso& venda = m_tela.GetVenda();
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    const int32_t ecf = m_controle.iPonteiroECF;
    REG_DPL_CX_CC ultimo{};
    if (!dados.UltimoCupomPodeCancelar(empresa, ecf) || !UltimoCupomDoECF(empresa, ecf, &ultimo)) {
        MessageBoxA(m_tela.GetJanela(), "Não é possível cancelar o Cupom Fiscal.", kLegendaDuplano, MB_OK | MB_ICONERROR);
        return false;
    }
    // The closing record names the coupon, with the printer's COO, from
    // before the printer is asked until the store and the central copy hold
    // the cancellation: a start in between learns from the printer whether it
    // cancelled (RetomaFechamentoInterrompido) and finishes the rest once.
    REG_ETAPA_FECHAMENTO etapa{};
    if (!GravaEtapaAntesDoCancelamento(ultimo, EEtapaFechamento::CancelandoUltimo, nullptr, &etapa)) {
        AvisoEtapaNaoGravada();
        return false;
    }
    PontoMorteTEF(morte::CancelamentoUltimoAntesImpressora);
    if (!CancelaCupom()) {
        // A printer that cancelled but answered badly moved its COO on.
        bool cancelou = false;
        if (!ImpressoraCancelou(etapa, &cancelou) || !cancelou) {
            LimpaEtapaFechamento();
            MessageBoxA(m_tela.GetJanela(), TextoCancelamentoRecusado(ultimo).c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    PontoMorteTEF(morte::CancelamentoUltimoImpressora);
    GravaEtapaFechamento(ultimo.lNumeroCupom, ultimo.iPonteiroECF, ultimo.iDataEmissao,
                         EEtapaFechamento::UltimoCanceladoImpressora);
    PontoMorteTEF(morte::CancelamentoUltimoAntesGravar);
    if (!ConcluiCancelamentoUltimo(ultimo.lNumeroCupom, venda.cupom, venda.itens, venda.parcelas, venda.cheques)) {
        // No new sale may overwrite the record before the next start marks it.
        ZtEncerraPrograma(0);
        return false;
    }
    LimpaEtapaFechamento();

    venda.cupomAberto = false;
    // F7's clearing ends the sale the cancellation read the coupon into.
    m_tela.OnLimparTela();
    m_tela.AdicionaLinhaFitaDetalhe("***** Cupom Fiscal Anterior Cancelado *****");
    m_tela.SetTextoControle(ctl::Mensagem, kTextoCaixaLivre);
    m_tela.FocaControle(ctl::Produto);
    return true;
}

// The last coupon the printer cancelled, finished after the printer: marked
// cancelled in the store, then what the closing did in the central database
// undone, the "-C" export and the kind-9 record. False, the operator told and
// the closing record kept for the next start, when the store refuses the mark.
bool CVendaroPagamento::ConcluiCancelamentoUltimo(int32_t coo, REG_DPL_CX_CC& cupom, std::vector<REG_DPL_CX_CI>& itens,
                                                  std::vector<REG_DPL_CX_CP>& parcelas,
                                                  std::vector<REG_DPL_CX_CP_CHQ>& cheques) {
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    int32_t registro = 0;
    if (!dados.CancelaUltimoCupom(empresa, m_controle.iPonteiroECF, &registro)) {
        AvisoComCOO("Não foi possível gravar o cancelamento do Cupom Fiscal Nº ", coo,
                    ", já cancelado na impressora.\n\nEle será gravado no próximo início do caixa. O caixa será "
                    "encerrado.",
                    MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
        return false;
    }
    PontoMorteTEF(morte::CancelamentoUltimoGravado);

    // From here the printer and the store hold the cancellation: what follows
    // reports its own failures.
    if (dados.LeCupomFiscalCompleto(empresa, registro, &cupom, &itens, &parcelas, &cheques)) {
        CancelaPreVendaDoCupom(cupom);
        if (cupom.lPonteiroCliente > 0) ExcluiPosicaoFinanceira(cupom, parcelas);
        // Unreachable now, the central copy learns the cancellation from the
        // next upload (the store marked the coupon to be sent again).
        if (m_controle.cTestaConexao) CancelaCupomBaseCentral(cupom);
        ExportaVenda(cupom, itens, parcelas, true);
    } else {
        // A coupon just rewritten that cannot be read back leaves nothing to
        // send or export; acting on an empty header would name no coupon.
        Registra("the cancelled coupon could not be read back from record " + std::to_string(registro));
    }
    m_tela.RegistraLogCOO(9);
    return true;
}

void CVendaroPagamento::CancelaPreVendaDoCupom(const REG_DPL_CX_CC& cupom) {
    if (cupom.lSeqPreVenda <= 0 || cupom.iMAPreVenda <= 0) return;
    tagREG_JQ_APLPS preVenda{};
    if (!LePreVendaECF(static_cast<int32_t>(MontaChaveMA(cupom.iMAPreVenda, static_cast<uint32_t>(cupom.lSeqPreVenda))),
                       &preVenda))
        return;
    preVenda.cECFNF = 1;
    preVenda.cStatus = 2;
    if (cupom.lNumeroCupom != 0) preVenda.lNumeroCupom = static_cast<uint32_t>(cupom.lNumeroCupom);   // its own only
    const HWND janela = m_tela.GetJanela();
    if (!GravaPreVendaECF(preVenda))
        MessageBoxA(janela, "Erro ao regravar a pré-venda", kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
    if (!AtualizaPedidoCancelado(preVenda))
        MessageBoxA(janela, "Erro ao atualizar o cadastro de pedidos", kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
    MessageBoxA(janela,
                "O Cupom Fiscal cancelado teve origem em uma Pré-Venda,\nconseqüentemente a Pré-Venda também foi "
                "cancelada.",
                kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
}

void CVendaroPagamento::ExcluiPosicaoFinanceira(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas) {
    CBibliotecaRostal biblioteca(m_bibliotecaRostal);
    const auto testa = biblioteca.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral");
    const auto exclui = biblioteca.Entrada<RostalPosFinCXFn>("ExcluiCXPosFinCliente");
    if (testa == nullptr || exclui == nullptr) return;
    if (!testa()) {
        ExibeMensagem("Servidor Indisponível - Atualização Financeira do Cliente!", 3000);
        return;
    }
    CVendaroDados dados;
    const std::string empresa = Empresa(m_controle);
    for (size_t i = 0; i < parcelas.size(); ++i) {
        const REG_DPL_CX_CP& parcela = parcelas[i];
        REG_DPL_FORMAPGTO forma{};
        if (!dados.LeFormaPagamento(empresa, parcela.iPonteiroFormaPgto, &forma)) continue;
        if (!VaiParaPosicaoFinanceira(forma)) continue;
        // The removal names the instalment counted from 0 (the posting from 1).
        REG_DPL_POS_FIN_CX registro = LancamentoPosicaoFinanceira(cupom, parcela, i);
        registro.iNrParcela = static_cast<uint16_t>(i);
        if (!exclui(empresa, m_controle.iUsuario, m_controle.lSessao, &registro))
            ExibeMensagem("Não foi possivel cadastrar essas parcelas na Posição Financeira", 1000);
    }
}

void CVendaroPagamento::CancelaCupomBaseCentral(const REG_DPL_CX_CC& cupom) {
    CBibliotecaRostal biblioteca(m_bibliotecaRostal);
    if (!biblioteca.Carregada()) {
        ZTMensagem(kMsgBibliotecaBaseCentralNaoCarregada);
        return;
    }
    const auto testa = biblioteca.Entrada<RostalTesteConexaoFn>("OnTesteConexaoBaseCentral");
    if (testa == nullptr) {
        ZTMensagem(kMsgFuncaoTesteConexaoNaoEncontrada);
        return;
    }
    if (!testa()) {
        ExibeMensagem("Servidor Indisponível - Cancelamento de Cupom Fiscal!", 3000);
        return;
    }
    const auto cancela = biblioteca.Entrada<RostalCancelarCXFn>("CancelarCX");
    if (cancela == nullptr) return;
    int32_t resultado = 0;
    if (!cancela(Empresa(m_controle), m_controle.iUsuario, m_controle.lSessao, cupom.iDataEmissao, cupom.iPonteiroECF,
                 cupom.lNumeroCupom, &resultado))
        ExibeMensagem("Não foi possivel cancelar o Cupom Fiscal", 1000);
}
