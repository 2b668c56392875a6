#pragma once
// The sales screen's logic, with no window: it speaks to form 101 through
// ITelaFormulario101 (controls by number), to the printer through
// CImpressoraTela and to its neighbours through IVendaroVizinhos. It owns the
// till's one sale in progress (CVendaEmCurso: header, items, instalments,
// cheques, the coupon's flags and codes), which the payment, the scale sale
// and the pre-sale sale reach by reference, and its tape lines; it mirrors
// the sale into the profile and holds the screen's flags. The Qt form
// (CVendaroFormView) implements the screen interface and forwards its keys,
// buttons and size changes here.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/FiltroPreVenda.h"
#include "contracts/servers/RegistrosAPL.h"
#include "foundation/dates/DMA.h"
#include "platform/win/WinTypes.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/FitaDetalhe.h"
#include "pos/front/ImpressoraTela.h"
#include "pos/front/TelaFormulario101.h"
#include "pos/front/VendaBalanca.h"
#include "pos/front/VendaPreVenda.h"
#include "pos/front/VendaroVizinhos.h"
#include "pos/store/VendaEmCurso.h"
#include "pos/store/ControlesTelaVenda.h"
#include "pos/store/Legendas.h"
#include "pos/store/ZTAppInfo.h"

inline constexpr const char* kTextoValorUnitarioInvalido =
    "Valor unitário inválido.\n\nValor unitário deve estar entre 0,001 - 999.999,999.";
inline constexpr const char* kTextoDescontoInvalido =
    "Desconto unitário inválido.\n\nDesconto unitário deve estar entre 0,01% e 99,99%, ou ser inferior ao "
    "valor unitário.";
inline constexpr const char* kTextoLimiteDesconto = "Desconto inválido. O limite de desconto máximo foi ultrapassado.";
inline constexpr const char* kTextoSupervisorNaoConfirmou =
    "A confirmação precisa de outro usuário, um supervisor com esse direito.";

enum class ETeclaTela { F6, F7, F8, F9, F12, Insert, Outra };

class IControlesItem;
class CDialogoDia;   // fiscal day's dialogs (VendaroDia.h)
class CVendaroDados;
class CVendaroDoc;
class CVendaroSincroniza;

// The mark of a managerial report under way (profile section
// "RelatorioGerencial"): set before the report opens, cleared once it ended.
bool MarcaRelatorioGerencial();
void GravaMarcaRelatorioGerencial(bool aberto);

// Outcome of the restart of the sale in progress.
enum class EReinicioCupom { Feito, PerguntaFalhou };

class CStatusDlg;

class CVendaroFormViewLogica {
    // The till's one sale in progress: every fact of the current coupon is
    // read and written here (Venda() outside), under its own field's name.
    CVendaEmCurso m_venda;

public:
    CVendaroFormViewLogica(ITelaFormulario101& tela, IVendaroVizinhos& vizinhos, CImpressoraTela& impressora,
                           CZTAppInfo& appInfo);

    // Key map: true when the key was consumed.
    bool Tecla(ETeclaTela tecla);
    // F12 and the scale commands: the scale sale's dialog and item.
    void OnVendaBalanca() { m_vendaBalanca.OnVendaBalanca(); }
    // The scale sale (its port, dialog 163 and the weighed item).
    CVendaBalanca& VendaBalanca() { return m_vendaBalanca; }
    void OnFinalizaResumido() {
        if (!RecusaImpressoraAdiantada()) m_vizinhos.OnFinalizaResumido(*this);
    }
    // With no coupon open the panel cancels the last coupon: a fiscal command.
    void OnPainelControle() {
        if (m_venda.cupomAberto || ConcluiFechamentoPendente()) m_vizinhos.OnPainelControle(*this);
    }
    // No coupon opens and no fiscal command runs while a closing or a
    // cancellation the till recorded is unfinished: it is finished first
    // (the payment says what is pending when the printer does not answer),
    // then the pending-TEF check the start left for after it, then the
    // restart of a coupon left open the printer's silence put off at the
    // start. False while any of them is still pending.
    // `adiaLimpeza`: the caller opens the next coupon, whose first commit
    // takes the clearing a finished closing left owed (else it is committed
    // here, before the command).
    bool ConcluiFechamentoPendente(bool adiaLimpeza = false);
    // TEF bill payment and the TEF administrative functions (document).
    bool RecebimentoContasTEF() { return m_vizinhos.RecebimentoContasTEF(*this); }
    void OnMenuFuncoesAdministrativasTEF() { m_vizinhos.OnMenuFuncoesAdministrativasTEF(*this); }
    IVendaroVizinhos& Vizinhos() { return m_vizinhos; }

    // Start of the screen after the window exists. `aguarda` is called
    // between tries of the pending-TEF check; `continuaAguardando` asks the
    // operator after each failed try (false ends the program).
    struct Espera {
        std::function<void(int)> aguarda;
        std::function<void(int)> encerra;
    };
    void OnInitialUpdate(const Espera& espera);

    bool HabilitaControles(bool habilita, int controleFoco = 0);
    void OnProdutoServico();
    bool VerificaServico();
    void SetProdutoServico(int valor);
    void LimpaCamposItem(bool modoProduto);
    bool ValidaValorUnitario(bool foca);
    // A weighed item's quantity (pesada) is told its own range when refused.
    bool ValidaQuantidade(bool pesada = false);
    bool ValidaDescontoUnitario(bool foca);
    // The tape's font and column for a client area.
    void OnSize(int largura, int altura);
    void OnClose();

    void InicializaControlesEmpresa();
    // The customer, seller and both price-table lookups forget their record
    // (the company was closed).
    void EsqueceRegistrosEmpresa();
    void DefineArquivosControles();

    // Tape and totals.
    void AdicionaLinhaFitaDetalhe(const std::string& texto);
    bool AcumulaLinhaFita(const std::string& texto);
    bool DescarregaLinhasFita();
    void MontaLinhasItemFita(WORD numeroItem, const _REG_JQIMP_ITEM_CUPOM& item);
    void MontaLinhasItemBalanca(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item);
    bool CalculaTotalItem();
    void CalculaTotalCupom();
    void AdicionaItemCupom(REG_DPL_CX_CI item);
    // F7 with no coupon open: the sale ends (TerminaVenda) and the tape's
    // list is cleared.
    void OnLimparTela();

    // Sale in progress and its mirror.
    bool GravaCupomFitaDetalhe();
    bool GravaCupomCabecalho();
    bool GravaCupomItens();
    bool GravaCupomParcelas();
    bool GravaCupomCheques();
    // The sale's four values (header, items, instalments, cheques); with
    // the tape, the mirror whole.
    void GravaCupomVenda();
    void GravaCupomTudo();
    // The clearing a finished closing left owed (VendaEmCurso::limpezaDevida):
    // the record cleared and the mirror of the sale as it stands now, into
    // the batch that stands (`GravaLimpezaDevida`) or in one commit of its own
    // (`ConcluiLimpezaDevida`).
    void GravaLimpezaDevida();
    void ConcluiLimpezaDevida();
    // Every end of a sale (closed, cancelled, refused at its opening, an item
    // refused with no coupon open, F7) comes here and keeps no list of its
    // own: the sale emptied (EsvaziaVenda), then the screen back at a sale's
    // start (TelaCaixaLivre). The mirror is each end's to save.
    void TerminaVenda();
    // The sale in memory emptied: CVendaEmCurso::Esvazia with the control
    // record's defaults, and the screen's own per-sale values (the
    // consumer's name, the tape's lines in memory).
    void EsvaziaVenda();
    // The one start of a coupon, for every opening (the item sale's, the
    // pre-sale's, the scale's): CVendaEmCurso::NovoCupom, before the new
    // header is made. What the operator chose for the sale stays.
    void NovoCupom();
    // The screen as a sale's start shows it: no customer nor his credit
    // fields, the customer, seller and pre-sale fields enabled, the item
    // fields empty in product mode on the sale's price tables, subtotal 0,
    // "Caixa Livre", the focus on the product. The seller field is left as
    // it is: it stays across coupons (only a cancellation empties it).
    void TelaCaixaLivre();
    // An item refused: with no coupon open the sale ends (TerminaVenda);
    // with one open the item fields are emptied and the coupon goes on.
    void RecusaItemSemCupom();
    // The sale gives up a coupon the printer still holds (its cancellation
    // was refused): the sale ends all the same (TerminaVenda), so nothing it
    // chose reaches the next coupon, while the mirror is left as it stands
    // for the restart. The restart is owed: the next opening or fiscal
    // command runs it first (ConcluiFechamentoPendente), as a start after a
    // kill does, so the coupon is cancelled and never sold into. Said on the
    // message line and the tape.
    void DeixaCupomParaReinicio();
    // A coupon given up so is still waiting for the restart's cancellation.
    bool CupomDeixadoAberto() const { return m_cupomDeixado; }
    // The restart: a coupon the printer still holds open is rebuilt from the
    // mirror (or from the printer) and cancelled. When the printer does not
    // answer, the mirror and the flag are left alone. A coupon the printer
    // closed or cancelled that the store still refuses keeps its mirror too:
    // the till ends instead of selling over it.
    EReinicioCupom ReiniciaCupom();
    EReinicioCupom UltimoReinicio() const { return m_ultimoReinicio; }
    // A company became open (at start or from the menu): the restart the
    // printer's silence put off runs now, so a coupon left open is cancelled
    // before the first sale.
    void RepeteReinicioAdiado();
    // The item written ahead of the printer's sale, when the restart finds one
    // for the open coupon it rebuilt: kept (with the printer's figure for its
    // total) when the printer holds more items than the mirror, else dropped.
    // False when the printer cannot tell.
    bool DecideItemPendente();
    // The item cancellation written ahead of the printer's, when the restart
    // finds one for an item the mirror holds unmarked: marked when the
    // printer's subtotal is the list's less that item. False when the
    // printer cannot tell.
    bool DecideCancelamentoPendente();

    // State. The sale in progress is the one object the payment, the scale
    // sale and the pre-sale sale work on.
    // Every fact of the sale is reached through it, by its field's name
    // (Venda().cupom, Venda().itens, ...): no other name for any of them.
    CVendaEmCurso& Venda() { return m_venda; }
    // The tape's lines of the coupon on the screen (the list is the form's).
    std::vector<_tagRegLinhaFitaDelhate>& Fita() { return m_fita; }
    // The printer truncates an item's total (else it rounds), as the last
    // identification or start read it.
    bool ImpressoraTrunca() const { return m_impressoraTrunca; }
    void SetImpressoraTrunca(bool trunca) { m_impressoraTrunca = trunca; }
    // The last identification that failed showed no box of its own (the
    // operator answered No to binding the printer).
    bool IdentificacaoRecusadaSemCaixa() const { return m_identificacaoRecusadaSemCaixa; }
    // The sales screen's two flags of the master ECF record (the discount
    // field's mode, the pre-sale's confirmation skipped), taken at the start
    // and at each reload of the company's ECF data.
    void AplicaMestreECF(const REG_DPL_MESTRE_ECF& mestre);
    bool PularConfirmacao() const { return m_pularConfirmacao; }
    void SetPularConfirmacao(bool pular) { m_pularConfirmacao = pular; }
    // The item kind the screen sells: 0 product, 1 service. SetTipoItem sets
    // the kind alone; SetProdutoServico also marks the radios and clears the
    // item fields.
    int TipoItem() const { return m_tipoItem; }
    void SetTipoItem(int tipo) { m_tipoItem = tipo; }
    const std::string& QuebraLinha() const { return m_quebraLinha; }
    ITelaFormulario101& Tela() { return m_tela; }
    CZTAppInfo& AppInfo() { return m_appInfo; }
    CImpressoraTela& Impressora() { return m_impressora; }

    // Printer identification, COO log, pending closing and operator data.
    // IdentificaImpressora: true when the attached printer is the one this
    // base is bound to (binding it on the operator's Yes when none is).
    // `fechaDiaForaDaJanela`: only the day closing may go on when the dates
    // have passed the system's last day while the printer still holds a day
    // opened inside it.
    bool IdentificaImpressora(bool permitirPendente, bool fechaDiaForaDaJanela = false);
    // False, after the box that names the damaged file and the coupons at
    // stake, when the coupon files do not fit their layouts or lack a coupon
    // the printer's counters or the COO log say was printed, or when one
    // cannot be written: no coupon is opened on the printer that could not
    // be stored. Counters that cannot be read are refused too, unless
    // `exigeContadores` is false (the start, where a silent printer is said
    // otherwise).
    bool ArquivosCuponsIntegros(bool exigeContadores = true);
    // False, after the box that names the damaged master-data file and says
    // to refresh it, while any file the sale reads is damaged (ZtDanoCadastros):
    // nothing is sold with the data of a file cut short.
    bool CadastrosIntegros();
    // Appends one COO log record of kind `tipo` to file 8, or shows the
    // numbered message of the printer call that failed and writes nothing.
    void RegistraLogCOO(BYTE tipo);
    // The printer's serial, trimmed, and the ECF record with that serial
    // (zeroed when none); false when the serial cannot be read.
    bool LeECFPorNumeroSerie(std::string& serie, REG_DPL_ECF& ecf) { return LeECFPorNumeroSerie(m_appInfo, serie, ecf); }
    static bool LeECFPorNumeroSerie(CZTAppInfo& appInfo, std::string& serie, REG_DPL_ECF& ecf);
    // Takes the ECF record's settings into the control record, sets the
    // blocked flag and reads the truncation setting (its result).
    bool ConfereTruncamento(const REG_DPL_ECF& ecf);
    bool VerificaFechamentoPendente(bool permitirPendente);
    // False, with the box that says why, when the computer's or the printer's
    // date lies outside the system's days; with `fechaDiaForaDaJanela` a
    // movement day still open on the printer (the last day inside) may be closed.
    bool ConfereJanelaDatas(bool fechaDiaForaDaJanela);
    // Stores the X reading's totals as an operator change (1 entry, 2 exit)
    // when the ECF collects them.
    void ColetaDadosImpressora(BYTE tipo);

    // Customer entry: true when the credit fields are hidden (the sale is
    // within the customer's limit).
    bool ExibeLimiteCredito();
    // Leaving 1004: the customer's tables, condition and form, his financial
    // position and block. The customer accepted there is the sale's
    // (CVendaEmCurso::clienteAceito) until the field is left again or the
    // sale ends; a refused one leaves the sale's codes at the defaults.
    void OnKillFocusCliente();
    // Right `direito` of the logged-in user, or of a supervisor who
    // authorises it on a copy of the session record (the session user stays).
    bool VerificaPermissaoUsuario(WORD direito);
    // A supervisor's confirmation of what the session user asked: a user
    // with every right confirms his own; otherwise another user holding right
    // `direito` gives his name and password (the session user stays). False
    // when none confirms.
    bool ConfirmaSupervisor(WORD direito);

    // Product, service, price-table and grade entry. Without ControlesItem()
    // (no lookup controls) the handlers do nothing. The window installs its
    // controls and removes them before they go.
    IControlesItem* ControlesItem() const { return m_controlesItem; }
    void SetControlesItem(IControlesItem* controles) { m_controlesItem = controles; }
    // IPI of one unit of the current product, 4 decimals.
    int64_t IpiUnitario() const { return m_ipiUnitario; }
    void SetIpiUnitario(int64_t ipi4) { m_ipiUnitario = ipi4; }
    void OnKillFocusTabPrecoProduto();
    void OnKillFocusProduto();
    void LeProduto();
    void OnKillFocusGrade1() { LeProduto(); }
    void OnKillFocusGrade2() { LeProduto(); }
    void OnKillFocusGrade3() { LeProduto(); }
    void OnKillFocusTabPrecoServico();
    void OnKillFocusServico() { LeServico(); }
    void LeServico();

    // ---- Coupon opening, item sale and item cancellation
    // The consumer's identification as the consumer dialog returns it.
    struct DadosConsumidor {
        bool juridica = false;
        std::string documento, nome, endereco;
    };
    // Runs the consumer dialog (no parent, `nomeObrigatorio` as its
    // name-required flag) over `dados`: true on OK. Unset: no dialog.
    using ExecutorConsumidor = std::function<bool(bool nomeObrigatorio, DadosConsumidor& dados)>;
    void SetExecutaConsumidor(ExecutorConsumidor executa) { m_executaConsumidor = std::move(executa); }
    // Opens a fiscal coupon for the item sale (chave 0) or a pre-sale; true
    // when a coupon is open on the printer at the end.
    bool AbreCupomFiscal(ChaveMA chave, int32_t numeroPreVenda);
    // The scale sale's opening.
    bool IniciaVenda();
    // F9, Insert and button 1041: the item of the screen into the coupon.
    void OnVenderItem();
    // One item record on the printer. `produto`, when given, is the record
    // of the item's product its caller read for this sale (the screen's item
    // sale, a kit's component): the item's build takes it from there instead
    // of reading the products file again; without it (a service, a pre-sale's
    // item) the product is read here.
    bool VendeItemCupom(REG_DPL_CX_CI& item, const REG_DPL_PRODUTOS* produto = nullptr);
    bool PreparaItemVenda(REG_DPL_CX_CI& item);
    void MontaErroVendaItem(_REG_JQIMP_ITEM_CUPOM item);
    bool VerificaGradesInformadas();
    bool CancelaItemCupom(int numero);
    // After the printer refused an item it had printed, the coupon can only
    // be cancelled: the sale, the item cancellation and the closing keys show
    // the text and refuse (true) until a new coupon is opened.
    bool ImpressoraAdiantada() const { return m_impressoraAdiantada; }
    void SetImpressoraAdiantada(bool adiantada) { m_impressoraAdiantada = adiantada; }
    bool RecusaImpressoraAdiantada();
    // Day, time, COO and CCF of the coupon just opened, read again while the
    // operator asks; false when the coupon was given up (cancelled, or left
    // open for the next sale to read again). `hojeSeFalhar`: an unreadable
    // printer clock gives today's date.
    bool LeContadoresCupomAberto(bool hojeSeFalhar);
    // ---- The pre-sale sale by number (field 1290 left)
    void OnKillFocusPreVenda() { m_vendaPreVenda.OnKillFocusPreVenda(); }
    CVendaPreVenda& VendaPreVenda() { return m_vendaPreVenda; }
    // ---- Fiscal day: day closing with its Z reduction, the Mapa Resumo
    // ---- recovery mark and the runner of the fiscal day's dialogs
    // The day closing (its Z reduction and Mapa Resumo, and the recovery of
    // one a closing cut short left unstored).
    CFechamentoDia& FechamentoDia() { return m_fechamentoDia; }
    // A till killed while a managerial report was open on the printer left
    // the report mark set: close that report, which holds back every coupon
    // and report after it.
    void FechaRelatorioInterrompido();
    // Runs the fiscal day's dialogs modally (the window's runner; none: the
    // dialog is not shown and answers IDCANCEL).
    using ExecutorDialogoDia = std::function<int(CDialogoDia&)>;
    const ExecutorDialogoDia& ExecutaDialogoDia() const { return m_executaDialogoDia; }
    void SetExecutaDialogoDia(ExecutorDialogoDia executa) { m_executaDialogoDia = std::move(executa); }
    // ---- Synchronisation with the central database (menu 32776, company opening)
    // The document (its central-database test and the open ECF's reload).
    CVendaroDoc* Documento() const { return m_documento; }
    void SetDocumento(CVendaroDoc* documento) { m_documento = documento; }
    // Runs dialog 109 over its logic: true when it closed with OK. Without
    // one the choice counts as cancelled.
    using ExecutorSincroniza = std::function<bool(CVendaroSincroniza&)>;
    void SetExecutaSincroniza(ExecutorSincroniza executa) { m_executaSincroniza = std::move(executa); }
    // Reloads the company logo on the window (the form installs it).
    using CarregadorLogotipo = std::function<void(const std::string&)>;
    void SetCarregaLogotipo(CarregadorLogotipo carrega) { m_carregaLogotipo = std::move(carrega); }
    void OnSincronizar();
    bool SincronizaComRepeticao(bool escolher);
    bool SincronizaBases(const std::string& empresa, uint16_t usuario, int32_t sessao, bool escolher);

    // ---- Progress of a long operation (VendaroProgresso.cpp): the printer
    // layer's wait window, modeless, whose text names the step running now
    // (no fixed wait: it stands while the step runs). Progresso opens it or
    // changes its text; FimProgresso closes it (before any box the operator
    // must answer).
    void Progresso(const std::string& passo);
    void FimProgresso();

private:
    std::shared_ptr<CStatusDlg> m_progresso;
    // Registers a new binding in the central database and collects the
    // operator's entry data when that worked.
    // `outraImpressora`: the ECF's earlier printer was replaced by this one.
    // False only when the control file did not take the binding (nothing
    // else was done); a central step that failed leaves it true.
    [[nodiscard]] bool RegistraVinculoImpressora(bool outraImpressora);
    // The ECF of the printer being bound held for this till in the central
    // database; false, the operator told, when another till holds it (true
    // when the central database cannot say, or the bridge lacks the entry).
    bool ReservaECFDoCaixa(const std::string& serie, const REG_DPL_ECF& ecf);
    // A binding of printer `serie` to an ECF whose COO log (local, or the
    // central database's last entry) names another printer: that printer was
    // replaced, and its files go up and are closed before this one sells.
    // True when there is nothing of another printer, or once its files are
    // closed; false, the operator told with both serials and what to do,
    // when they cannot be (the binding is then not made). `serieAnterior`
    // gets the other printer's serial (empty: none).
    bool EncerraImpressoraAnterior(const std::string& serie, std::string* serieAnterior);
    // A binding of printer `serie` to ECF `ecf` while the control record
    // names another ECF (a printer of another model, with an ECF record of
    // its own): that ECF's movements go up under it and its files are
    // closed before the record names the new one. True when the record
    // names no other ECF, or once they are closed; false, the operator told
    // both printers, both ECFs, the cause and what to do, when they cannot
    // be (the binding is then not made).
    bool EncerraECFAnterior(const std::string& serie, const REG_DPL_ECF& ecf);
    // Phases of the item sale (VendeItemCupom, VendaroVendaItem.cpp).
    struct SItemCupom;
    bool PodeVenderItemCupom();
    bool MontaServicoCupom(REG_DPL_CX_CI& item, SItemCupom& venda);
    bool MontaProdutoCupom(const REG_DPL_CX_CI& item, const REG_DPL_PRODUTOS* produto, SItemCupom& venda);
    bool EscolheAliquotaCupom(REG_DPL_CX_CI& item, SItemCupom& venda);
    void CalculaValoresItemCupom(const REG_DPL_CX_CI& item, SItemCupom& venda);
    void RecusaItemCupom(const REG_DPL_CX_CI& item, const SItemCupom& venda);
    REG_DPL_CX_CI ItemTiradoPelaImpressora(REG_DPL_CX_CI item) const;
    WORD GuardaItemCupom(REG_DPL_CX_CI& item, const SItemCupom& venda);
    WORD NumeroItemImpresso();
    bool CancelaCupomSemConsumidor();
    // Steps of the coupon's opening (AbreCupomFiscal, VendaroVendaAbertura.cpp).
    bool ConfirmaAberturaCupom(bool preVenda, CVendaroDados& dados, const std::string& empresa,
                               REG_DPL_CLIENTES& cliente);
    DadosConsumidor ConsumidorDoCupom(bool preVenda, const REG_DPL_CONTROLE& controle,
                                      const REG_DPL_CLIENTES& cliente);
    void MontaCabecalhoFitaCupom(ChaveMA chave, int32_t numeroPreVenda, const DadosConsumidor& consumidor);
    // Steps of the scale sale's opening (IniciaVenda, VendaroVendaAbertura.cpp).
    bool ClienteDaVendaBalanca(CVendaroDados& dados, const std::string& empresa, REG_DPL_CLIENTES& cliente,
                               bool& temCliente);
    bool VendedorDaVendaBalanca(CVendaroDados& dados, const std::string& empresa);
    DadosConsumidor ConsumidorDaVendaBalanca(bool temCliente, const REG_DPL_CLIENTES& cliente);
    // Phases of the screen's item sale (OnVenderItem, VendaroVendaItem.cpp).
    struct SItemTela;
    bool EscolheTabelaItemTela(SItemTela& tela);
    bool LocalizaItemTela(SItemTela& tela);
    bool LeValoresItemTela(SItemTela& tela);
    bool AutorizaDescontoItemTela(const SItemTela& tela);
    bool LeKitItemTela(SItemTela& tela);
    bool PreparaCupomParaItem();
    void VendeItemTela(const SItemTela& tela);
    // Steps of the restart (ReiniciaCupom): each false leaves nothing decided.
    struct SVendaSeguinte;
    bool PerguntaCupomAberto(bool& aberto);
    bool RetomaFechamentoPendente();
    SVendaSeguinte GuardaVendaSeguinte();
    void RetomaVendaSeguinte(const SVendaSeguinte& seguinte);
    bool LeCupomAberto(const SVendaSeguinte& seguinte);
    bool LeCupomDoEspelho(const SVendaSeguinte& seguinte);
    bool CupomDaImpressora(int32_t coo);
    bool CancelaCupomAberto(const SVendaSeguinte& seguinte);

    ITelaFormulario101& m_tela;
    IVendaroVizinhos& m_vizinhos;
    // The window's part: its lookup controls, its dialogs' runners and the
    // document, installed by the form (tests install fakes).
    IControlesItem* m_controlesItem = nullptr;
    CVendaroDoc* m_documento = nullptr;
    ExecutorConsumidor m_executaConsumidor;
    ExecutorDialogoDia m_executaDialogoDia;
    ExecutorSincroniza m_executaSincroniza;
    CarregadorLogotipo m_carregaLogotipo;
    // The printer's settings and state as the screen read them.
    bool m_impressoraTrunca = false;
    bool m_impressoraAdiantada = false;
    // The printer's day was closed by its Z (as the last identification read
    // it): no coupon opens until the printer's next day.
    bool m_diaEncerradoPelaReducao = false;
    bool m_identificacaoRecusadaSemCaixa = false;
    // The master ECF record's two flags (AplicaMestreECF).
    bool m_modoDesconto = false;
    bool m_pularConfirmacao = false;
    int m_tipoItem = 0;
    int64_t m_ipiUnitario = 0;
    // The eight group flags of the last synchronisation's choice, in the
    // order of dialog 109's table.
    BYTE m_gruposSincronizacao[8] = {};
    CImpressoraTela& m_impressora;
    CZTAppInfo& m_appInfo;
    std::vector<_tagRegLinhaFitaDelhate> m_fita;
    std::string m_quebraLinha;
    int m_tentativasReinicio = 0;
    EReinicioCupom m_ultimoReinicio = EReinicioCupom::Feito;
    // What the message line says once the start is over: the coupon the
    // restart cancelled ("Cupom 000004 cancelado na reinicialização").
    std::string m_avisoReinicio;
    // The start's end of an interrupted closing did not finish: the restart tries it again.
    bool m_fechamentoPendente = false;
    // A coupon the sale gave up is still open on the printer (DeixaCupomParaReinicio).
    bool m_cupomDeixado = false;
    // What the message line says of it while it waits.
    std::string m_avisoCupomDeixado;
    // The start's pending-TEF check waits for that closing: the transaction
    // belongs to the coupon the record names, which decides its fate.
    bool m_tefAdiado = false;
    // The screen as the scale sale sees it, and the scale sale.
    std::unique_ptr<ITelaVendaBalanca> m_telaBalanca;
    CVendaBalanca m_vendaBalanca;
    // The screen as the pre-sale sale sees it, and the pre-sale sale.
    std::unique_ptr<ITelaVendaPreVenda> m_telaPreVenda;
    CVendaPreVenda m_vendaPreVenda;
    // The screen as the day closing sees it, and the day closing.
    std::unique_ptr<ITelaFechamentoDia> m_telaFechamento;
    CFechamentoDia m_fechamentoDia;
    // The warning boxes of coupons seen only open already shown by this
    // window (ArquivosCuponsIntegros): the start's check and the first
    // coupon's find the same ones.
    std::set<std::string> m_avisosCupons;
    // Whether a check of this window weighed the lost cancellations.
    bool m_cancelamentosConferidos = false;
};
