// The pre-sale sale by number (field 1290): the pre-sale is read from the
// central database, checked against the local files, sold in one coupon and
// closed in the control panel. The central copy is taken (marked issued) before
// the coupon opens, names the coupon as soon as it is open, and is written
// back cancelled when the coupon is.
#include <cstdio>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "platform/win/WaitCursor.h"
#include "pos/front/ImpressoraTela.h"
#include "pos/front/TelaFormulario101.h"
#include "pos/front/VendaPreVenda.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/ControlesTelaVenda.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kTituloPreVenda = "Cupom Fiscal - Pré-Venda";
constexpr const char* kTextoSincronizar =
    "Para emitir esta pré-venda, será necessário sincronizar\na base de dados local (Filial) com a base de dados "
    "central (Matriz),\npois existem itens nesta pré-venda que ainda não estão\nsincronizados com a bBase de dados "
    "local (Filial).";
constexpr const char* kTextoErroRegravar = "Erro ao regravar a pré-venda";
constexpr const char* kTextoErroPedido = "Erro ao atualizar o cadastro de pedidos";
constexpr const char* kTextoPreVendaCancelada =
    "O Cupom Fiscal cancelado teve origem em uma Pré-Venda,\nconseqüentemente a Pré-Venda também foi cancelada.";

// The pre-sale this till took and has not yet named a coupon in (0: none).
constexpr const char* kSecaoPreVenda = "PreVenda";
constexpr const char* kValorTomada = "Tomada";

ChaveMA PreVendaTomada() { return static_cast<ChaveMA>(GetProfileIntA(kSecaoPreVenda, kValorTomada, 0)); }
void GravaPreVendaTomada(ChaveMA chave) { WriteProfileInt(kSecaoPreVenda, kValorTomada, static_cast<int>(chave)); }

// The COO of a coupon left open on the printer whose pre-sale this till gave
// back already (0: none): the restart that cancels that coupon gives nothing
// back again, since the pre-sale may since be another till's sale, in a
// coupon of another printer that may carry the same COO.
constexpr const char* kValorDevolvidaCupom = "DevolvidaCupom";

int32_t CupomDevolvido() { return static_cast<int32_t>(GetProfileIntA(kSecaoPreVenda, kValorDevolvidaCupom, 0)); }
void GravaCupomDevolvido(int32_t coo) { WriteProfileInt(kSecaoPreVenda, kValorDevolvidaCupom, static_cast<int>(coo)); }

std::string Formata(const char* modelo, const std::string& valor) {
    char texto[256];
    std::snprintf(texto, sizeof texto, modelo, valor.c_str());
    return texto;
}

// 8 implied decimals to 4.
int64_t Para4Casas(int64_t valor8) { return valor8 / 10000; }

// The field emptied and the focus back on the product: the operator gave the
// pre-sale up, or it cannot be sold.
void DesistePreVenda(ITelaFormulario101& tela) {
    tela.SetTexto(ctl::PreVenda, FormataChaveMA(0));
    tela.Foca(ctl::Produto);
}

// The pre-sale's number as the operator types it: the month and two-digit
// year, a hyphen and the sequence ("1226-000001"), or the same digits with
// no hyphen ("1226000001"). A field left empty or with the empty number is
// key 0, no pre-sale; `legivel` is false for any other text that names none.
ChaveMA LeNumeroPreVenda(const std::string& digitado, bool& legivel) {
    const size_t inicio = digitado.find_first_not_of(" \t");
    const size_t fim = digitado.find_last_not_of(" \t");
    std::string texto = inicio == std::string::npos ? std::string() : digitado.substr(inicio, fim - inicio + 1);
    legivel = true;
    if (texto.empty() || texto == FormataChaveMA(0)) return 0;
    if (texto.size() > 4 && texto.find_first_not_of("0123456789") == std::string::npos) texto.insert(4, 1, '-');
    const ChaveMA chave = TextoParaChaveMA(texto);
    legivel = chave != 0;
    return chave;
}

// Everything the coupon and its upload need is in the local files: the
// items, the payment condition and the instalments' payment forms.
bool CadastrosDaPreVendaPresentes(const std::string& empresa, const tagREG_JQ_APLPS& preVenda) {
    CVendaroDados dados;
    bool completa = true;
    for (const tagREG_JQ_ITENS_APLPS& item : preVenda.pRegItensAPLps) {
        const auto ponteiro = static_cast<int32_t>(item.regPosProduto.lPonteiroProduto);
        if (item.cTipo == 1) {
            REG_DPL_SERVICOS s{};
            completa = dados.LeServico(empresa, ponteiro, &s);
        } else {
            REG_DPL_PRODUTOS p{};
            completa = dados.LeProdutoCompleto(empresa, ponteiro, &p);
        }
        if (!completa) break;
    }
    if (completa && preVenda.iPonteiroCondPgto > 0) {
        REG_DPL_CONDPGTO condicao{};
        completa = dados.LeCondicaoPagamento(empresa, preVenda.iPonteiroCondPgto, &condicao);
    }
    for (size_t i = 0; completa && i < preVenda.pRegParcelasAPLps.size(); ++i) {
        REG_DPL_FORMAPGTO forma{};
        int32_t registro = 0;
        completa = dados.LocalizaFormaPagamentoSemAviso(empresa, preVenda.pRegParcelasAPLps[i].iPonteiroFormaPgto,
                                                        &forma, &registro) &&
                   registro > 0;
    }
    return completa;
}

}  // namespace

CVendaPreVenda::CVendaPreVenda(ITelaVendaPreVenda& tela, CVendaEmCurso& venda)
    : m_venda(venda), m_tela(tela),
      m_formulario(tela.Formulario()) {}

// ---------------------------------------------------------------- central pre-sales

bool CVendaPreVenda::LePreVendaECF(ChaveMA chave, tagREG_JQ_APLPS& registro) {
    if (lePreVenda) return lePreVenda(chave, registro);
    CBibliotecaRostal biblioteca;
    const auto entrada = biblioteca.Entrada<RostalLePreVendaFn>("LePreVendaECF");
    if (entrada == nullptr) return false;
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(chave, ma, posicao);
    const REG_DPL_CONTROLE& c = m_tela.AppInfo().GetControle();
    return entrada(m_tela.AppInfo().GetCodigoEmpresa(), c.iUsuario, c.lSessao, posicao, ma, &registro);
}

bool CVendaPreVenda::GravaPreVendaECF(const tagREG_JQ_APLPS& registro) {
    if (gravaPreVenda) return gravaPreVenda(registro);
    CBibliotecaRostal biblioteca;
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("GravaPreVendaECF");
    if (entrada == nullptr) return false;
    const REG_DPL_CONTROLE& c = m_tela.AppInfo().GetControle();
    return entrada(m_tela.AppInfo().GetCodigoEmpresa(), c.iUsuario, c.lSessao, registro);
}

bool CVendaPreVenda::AtualizaPedidoCancelado(const tagREG_JQ_APLPS& registro) {
    if (atualizaPedidoCancelado) return atualizaPedidoCancelado(registro);
    CBibliotecaRostal biblioteca;
    const auto entrada = biblioteca.Entrada<RostalPreVendaFn>("AtualizaPedidoCancelado");
    if (entrada == nullptr) return false;
    const REG_DPL_CONTROLE& c = m_tela.AppInfo().GetControle();
    return entrada(m_tela.AppInfo().GetCodigoEmpresa(), c.iUsuario, c.lSessao, registro);
}

void CVendaPreVenda::DevolvePreVendaDoCupom(const REG_DPL_CX_CC& cupom) {
    // A coupon given up when its cancellation was refused had its pre-sale
    // given back then (DesfazCupomPreVenda): nothing of it is this till's now.
    const int32_t devolvido = CupomDevolvido();
    if (devolvido != 0) GravaCupomDevolvido(0);
    if (devolvido != 0 && devolvido == cupom.lNumeroCupom) return;
    DevolvePreVenda(cupom, "O Cupom Fiscal cancelado na reinicialização vendia a Pré-Venda %s,\nque foi devolvida e "
                           "pode ser vendida novamente.");
}

bool CVendaPreVenda::DevolvePreVenda(const REG_DPL_CX_CC& cupom, const char* aviso) {
    if (cupom.lSeqPreVenda <= 0 || cupom.iMAPreVenda == 0) return false;
    const ChaveMA chave = MontaChaveMA(cupom.iMAPreVenda, static_cast<uint32_t>(cupom.lSeqPreVenda));
    tagREG_JQ_APLPS preVenda{};
    if (!LePreVendaECF(chave, preVenda)) {
        MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Only this till's take of it: taken, not cancelled by the back office,
    // naming this coupon, or none yet while this till's take record names it
    // (a pre-sale given back already may since be another till's, taken and
    // not yet naming its coupon; never another's sale of it).
    const bool deste =
        preVenda.cECFNF == 1 && preVenda.cStatus == 0 &&
        ((cupom.lNumeroCupom > 0 && preVenda.lNumeroCupom == static_cast<uint32_t>(cupom.lNumeroCupom)) ||
         (preVenda.lNumeroCupom == 0 && PreVendaTomada() == chave));
    if (!deste) {
        if (PreVendaTomada() == chave) GravaPreVendaTomada(0);
        return false;
    }
    // The record goes first, as in DevolvePreVendaTomada. The write names
    // the coupon the central copy names (none, or this one): the central
    // database gives back only a pre-sale still naming it.
    const ChaveMA tomada = PreVendaTomada();
    GravaPreVendaTomada(0);
    preVenda.cECFNF = 0;
    if (!GravaPreVendaECF(preVenda)) {
        GravaPreVendaTomada(tomada);
        MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    MessageBoxA(nullptr, Formata(aviso, FormataChaveMA(chave)).c_str(), kTituloPreVenda,
                MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    return true;
}

std::string CVendaPreVenda::DevolvePreVendaTomada() {
    const ChaveMA chave = PreVendaTomada();
    if (chave == 0 || m_tela.CupomAberto()) return {};
    tagREG_JQ_APLPS preVenda{};
    if (!LePreVendaECF(chave, preVenda)) return {};   // not reachable now: the next start
    // Taken and naming no coupon: this till's take, given back. Anything
    // else (open again, sold, cancelled) is no longer this till's to change.
    if (preVenda.cECFNF != 1 || preVenda.cStatus != 0 || preVenda.lNumeroCupom != 0) {
        GravaPreVendaTomada(0);
        return {};
    }
    // The record goes first: a kill after it strands the pre-sale, never
    // gives back one another till took meanwhile.
    GravaPreVendaTomada(0);
    preVenda.cECFNF = 0;
    if (!GravaPreVendaECF(preVenda)) {
        GravaPreVendaTomada(chave);
        return {};
    }
    return Formata("Pré-venda %s devolvida na reinicialização", FormataChaveMA(chave));
}

// ---------------------------------------------------------------- the sale

void CVendaPreVenda::OnKillFocusPreVenda() {
    // The whole handling, reading included, runs under the wait cursor.
    CWaitCursor espera;
    tagREG_JQ_APLPS preVenda{};
    const std::string digitado = m_formulario.GetTexto(ctl::PreVenda);
    bool legivel = true;
    const ChaveMA chave = LeNumeroPreVenda(digitado, legivel);
    // A number that cannot be read is said, never dropped without a word.
    if (!legivel) {
        AfxMessageBox(Formata("Número de pré-venda \"%s\" inválido: digite o mês e o ano com dois dígitos, um hífen "
                              "e o número da pré-venda, por exemplo 1226-000001.",
                              digitado),
                      MB_OK | MB_ICONWARNING);
        m_formulario.SetTexto(ctl::PreVenda, FormataChaveMA(0));
        return;
    }
    if (!LePreVendaParaVenda(chave, preVenda)) return;
    if (!ConfirmaPreVenda(chave, preVenda)) return;
    // What a killed run left is finished before the pre-sale is taken.
    if (!m_tela.ConcluiFechamentoPendente()) return;
    if (!LiberaImpressoraParaPreVenda()) return;

    m_venda.preVenda = 1;
    m_venda.diaEmissaoPreVenda = preVenda.iDataEmissao;
    MontaCabecalhoPreVenda(chave, preVenda);
    if (!TomaPreVenda(chave, preVenda)) return;
    // Recorded once taken, never before: a start gives back only what this
    // till is known to hold (a take killed before this line strands the
    // pre-sale rather than free another till's).
    GravaPreVendaTomada(chave);
    PontoMorte(morte::PreVendaAposTomada);

    if (!m_tela.AbreCupomFiscal(chave, static_cast<int32_t>(preVenda.lNumeroSeqAPL))) {
        // The sale ends whatever the printer did, and its header (pre-sale
        // key, seller, customer, condition) goes with it. The pre-sale is
        // given back (the record kept when the central database does not
        // take it, for the next start): no coupon of this till sells it. A
        // coupon the printer still holds was given up already
        // (DeixaCupomParaReinicio): the restart cancels it before any other
        // sale.
        GravaPreVendaTomada(0);
        preVenda.cECFNF = 0;
        if (!GravaPreVendaECF(preVenda)) GravaPreVendaTomada(chave);
        if (!m_tela.CupomDeixadoAberto()) m_tela.TerminaVenda();
        m_venda.preVenda = 0;
        return;
    }
    PontoMorte(morte::PreVendaAposAbertura);

    // Marked issued at once: while this coupon is open no other till sells
    // the pre-sale. A till stopped from here on has the coupon cancelled at
    // its restart, which gives the pre-sale back.
    preVenda.cECFNF = 1;
    preVenda.iDataEmissaoCupom = m_venda.cupom.iDataEmissao;
    preVenda.lNumeroCupom = static_cast<uint32_t>(m_venda.cupom.lNumeroCupom);
    if (!GravaPreVendaECF(preVenda)) {
        DesfazCupomPreVenda("");
        MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
        m_venda.preVenda = 0;
        return;
    }
    // The central copy names this coupon: nothing is given back from here.
    GravaPreVendaTomada(0);
    PontoMorte(morte::PreVendaAposRegravacao);

    if (!VendeItensPreVenda(preVenda)) {
        DesfazCupomPreVenda(Formata("Obs: Erro na Pré-Venda: %s", FormataChaveMA(chave)));
        m_venda.preVenda = 0;
        return;
    }
    GuardaPagamentoPreVenda(preVenda);

    const bool cancelado = m_tela.PainelControle();
    PontoMorte(morte::PreVendaAposPainel);

    RegravaPreVendaAposPainel(preVenda, cancelado);
    m_venda.preVenda = 0;
}

// The pre-sale of the typed number read from the central database; false
// (nothing to sell) for no number, a blocked till, an unreadable pre-sale or
// one already issued, cancelled or deleted.
bool CVendaPreVenda::LePreVendaParaVenda(ChaveMA chave, tagREG_JQ_APLPS& preVenda) {
    if (chave == 0) {
        m_formulario.SetTexto(ctl::PreVenda, FormataChaveMA(0));
        return false;
    }
    m_formulario.LimpaLista();
    m_tela.LimpaFita();
    if (m_tela.Bloqueado()) {
        ZTMensagem(kMsgECFBloqueado);
        return false;
    }
    if (!LePreVendaECF(chave, preVenda)) {
        AfxMessageBox("Não foi possível ler a pré-venda.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (preVenda.cECFNF != 0 || preVenda.cStatus != 0) {
        AfxMessageBox(Formata("A pré-venda %s já foi emitida ou cancelada.", FormataChaveMA(chave)),
                      MB_OK | MB_ICONWARNING);
        DesistePreVenda(m_formulario);
        return false;
    }
    return true;
}

// Before the printer is touched: the local files hold all the pre-sale
// needs, and the operator confirms (unless the confirmation is skipped).
bool CVendaPreVenda::ConfirmaPreVenda(ChaveMA chave, const tagREG_JQ_APLPS& preVenda) {
    if (!CadastrosDaPreVendaPresentes(m_tela.AppInfo().GetCodigoEmpresa(), preVenda)) {
        AfxMessageBox(kTextoSincronizar, MB_OK | MB_ICONINFORMATION);
        DesistePreVenda(m_formulario);
        return false;
    }
    if (!m_tela.PularConfirmacao() &&
        MessageBoxA(nullptr,
                    Formata("Deseja emitir o cupom fiscal referente à pré-venda %s?", FormataChaveMA(chave)).c_str(),
                    "Tovra ECF", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        DesistePreVenda(m_formulario);
        return false;
    }
    return true;
}

// The sale on the screen emptied and a coupon the printer still holds
// cancelled; false when the printer cannot say or does not cancel it.
bool CVendaPreVenda::LiberaImpressoraParaPreVenda() {
    m_tela.NovoCupom();
    bool aberto = false;
    if (!m_tela.Impressora().TemCupomAberto(&aberto)) {
        ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    if (aberto && !::CancelaCupom()) {
        ZTMensagem(kMsgFalhaCancelarCupomAberto);
        return false;
    }
    // The cancelled coupon took a CCF the files never hold: the COO log
    // keeps the printer's counters after it, so it is no missing coupon.
    if (aberto) m_tela.RegistraLogCOO(9);
    return true;
}

// The coupon's header from the pre-sale: its key, condition, seller,
// order, customer, message and adjustments; the screen's seller and
// customer when the pre-sale names none.
void CVendaPreVenda::MontaCabecalhoPreVenda(ChaveMA chave, const tagREG_JQ_APLPS& preVenda) {
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    MA ma = 0;
    uint32_t posicao = 0;
    DesmontaChaveMA(chave, ma, posicao);
    m_venda.cupom.iMAPreVenda = ma;
    m_venda.cupom.lSeqPreVenda = static_cast<int32_t>(posicao);
    m_venda.cupom.iPonteiroCondicoesPgto = preVenda.iPonteiroCondPgto;
    // The coupon is the ECF's that prints it, whichever the pre-sale was made for.
    m_venda.cupom.iPonteiroECF = m_tela.AppInfo().GetControle().iPonteiroECF;
    m_venda.cupom.iPonteiroVendedor = preVenda.iPonteiroVendedor;
    m_venda.cupom.lChavePedido = static_cast<int32_t>(preVenda.lChavePedido);
    m_venda.cupom.lPonteiroCliente = static_cast<int32_t>(preVenda.lPonteiroCliente);
    m_venda.cupom.lPonteiroMensagem = static_cast<int32_t>(preVenda.lPonteiroMensagem);
    m_venda.cupom.vValorAcrescimos = preVenda.vValorAcrescimos;
    m_venda.cupom.vValorDescEspeciais = preVenda.vValorDescEspeciais;
    if (m_venda.cupom.iPonteiroVendedor == 0) {
        const std::string vendedor = m_formulario.GetTexto(ctl::Vendedor);
        REG_DPL_VENDEDORES v{};
        if (!vendedor.empty() && dados.LocalizaVendedorPorTexto(empresa, vendedor, &v))
            m_venda.cupom.iPonteiroVendedor = v.iPonteiroVendedor;
    }
    if (m_venda.cupom.lPonteiroCliente == 0) {
        const std::string cliente = m_formulario.GetTexto(ctl::Cliente);
        REG_DPL_CLIENTES c{};
        if (!cliente.empty() && dados.LocalizaClientePorTexto(empresa, cliente, &c))
            m_venda.cupom.lPonteiroCliente = static_cast<int32_t>(c.lPonteiroCliente);
    }
    valorPreVenda = preVenda.vValorTotal;
}

// Taken before the printer opens a coupon, in one conditional write of the
// central database: of two tills typing the same number at once, only one
// prints. The other is told whether it lost the race or the write failed.
bool CVendaPreVenda::TomaPreVenda(ChaveMA chave, tagREG_JQ_APLPS& preVenda) {
    preVenda.cECFNF = 1;
    if (GravaPreVendaECF(preVenda)) return true;
    tagREG_JQ_APLPS relida{};
    const bool tomada = LePreVendaECF(chave, relida) && (relida.cECFNF != 0 || relida.cStatus != 0);
    // No coupon: the sale ends, its header (the pre-sale's) with it.
    m_venda.preVenda = 0;
    m_tela.TerminaVenda();
    if (tomada)
        AfxMessageBox(Formata("A pré-venda %s já foi emitida ou cancelada.", FormataChaveMA(chave)),
                      MB_OK | MB_ICONWARNING);
    else
        MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
    DesistePreVenda(m_formulario);
    return false;
}

// The coupon opened for the pre-sale cancelled; with `linhaFita`, that line
// added to the detail tape.
void CVendaPreVenda::DesfazCupomPreVenda(const std::string& linhaFita) {
    // The header names the pre-sale and the coupon: read before the sale ends.
    const REG_DPL_CX_CC cupom = m_venda.cupom;
    const bool cancelado = m_tela.CancelaCupomFiscal();
    if (cancelado) {
        m_tela.SetCupomAberto(false);
        m_tela.TerminaVenda();
        m_formulario.Mostra(ctl::LimparTela, true);
        m_tela.GravaCupomCabecalho();
        m_tela.GravaCupomItens();
        m_tela.GravaCupomParcelas();
        if (!linhaFita.empty()) m_tela.AdicionaLinhaFitaDetalhe(linhaFita);
    } else {
        // The line joins the mirror with the coupon it speaks of; then the
        // sale ends, the coupon left open for the restart to cancel.
        if (!linhaFita.empty()) m_tela.AdicionaLinhaFitaDetalhe(linhaFita);
        m_tela.DeixaCupomParaReinicio();
    }
    // The coupon sold nothing: the pre-sale can be sold again.
    const bool devolvida = DevolvePreVenda(
        cupom, "O Cupom Fiscal da Pré-Venda %s não foi emitido;\na pré-venda foi devolvida e pode ser vendida novamente.");
    // A coupon left open keeps naming the pre-sale in the mirror: the restart
    // that cancels it is told the pre-sale went back already. Written after
    // the give-back, so that a kill between the two never strands the
    // pre-sale (the restart then gives back only one still naming this
    // coupon).
    if (devolvida && !cancelado) GravaCupomDevolvido(cupom.lNumeroCupom);
}

// Each of the pre-sale's items sold on the coupon; false at the first the
// printer refuses.
bool CVendaPreVenda::VendeItensPreVenda(const tagREG_JQ_APLPS& preVenda) {
    for (const tagREG_JQ_ITENS_APLPS& origem : preVenda.pRegItensAPLps) {
        REG_DPL_CX_CI item{};
        item.vQuantidade = origem.vQuantidade;
        item.vValorUnitario = Para4Casas(origem.vValorUnitario);
        item.vValorDescUnit = Para4Casas(origem.vValorDescUnit);
        item.vValorTotalIPI = origem.vValorTotalIPI;
        item.lPonteiroProduto = static_cast<int32_t>(origem.regPosProduto.lPonteiroProduto);
        item.iPonteiroItemGrade1 = origem.regPosProduto.iPonteiroItemGrade1;
        item.iPonteiroItemGrade2 = origem.regPosProduto.iPonteiroItemGrade2;
        item.iPonteiroItemGrade3 = origem.regPosProduto.iPonteiroItemGrade3;
        item.iPonteiroTabelaPrecos = origem.iPonteiroTabelaPrecos;
        item.cDescontoEmPercentual = origem.cDescontoEmPercentual;
        item.cCancelado = origem.cCancelado;
        item.cTipo = origem.cTipo;
        if (!m_tela.VendeItemCupom(item)) return false;
    }
    return true;
}

// The pre-sale's payment condition (the till's when it names none or the
// local files lack it) and its instalments, each with its local payment
// form, stored in the coupon's mirror.
void CVendaPreVenda::GuardaPagamentoPreVenda(const tagREG_JQ_APLPS& preVenda) {
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CONDPGTO condicao{};
    if (preVenda.iPonteiroCondPgto > 0)
        m_venda.cupom.iPonteiroCondicoesPgto =
            dados.LeCondicaoPagamento(empresa, preVenda.iPonteiroCondPgto, &condicao) ? preVenda.iPonteiroCondPgto : 0;
    else
        m_venda.cupom.iPonteiroCondicoesPgto = m_tela.CondicaoPagamento();
    for (const tagREG_JQ_PARCELAS_APLPS& origem : preVenda.pRegParcelasAPLps) {
        REG_DPL_CX_CP parcela{};
        parcela.vValorParcela = origem.vValorParcela;
        parcela.iDataVencimento = origem.iDataVencimento;
        REG_DPL_FORMAPGTO forma{};
        int32_t registro = 0;
        if (dados.LocalizaFormaPagamentoSemAviso(empresa, origem.iPonteiroFormaPgto, &forma, &registro))
            parcela.iPonteiroFormaPgto = static_cast<uint16_t>(registro);
        m_venda.parcelas.push_back(parcela);
    }
    m_venda.cupom.iQtdParcelas = preVenda.iQtdParcelas;
    m_tela.GravaCupomCabecalho();
    m_tela.GravaCupomParcelas();
}

// After the control panel the pre-sale is written back issued, or, when the
// coupon was cancelled there, cancelled with its order.
void CVendaPreVenda::RegravaPreVendaAposPainel(tagREG_JQ_APLPS& preVenda, bool cancelado) {
    preVenda.cECFNF = 1;
    if (cancelado) {
        preVenda.cStatus = 2;
        if (!GravaPreVendaECF(preVenda))
            MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
        if (!AtualizaPedidoCancelado(preVenda))
            MessageBoxA(nullptr, kTextoErroPedido, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
        MessageBoxA(nullptr, kTextoPreVendaCancelada, kTituloPreVenda, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    } else if (!GravaPreVendaECF(preVenda)) {
        MessageBoxA(nullptr, kTextoErroRegravar, kTituloPreVenda, MB_OK | MB_ICONINFORMATION);
    }
}
