#pragma once
// The till's document: the target of the main menu (menu 128). It keeps the
// utility library's handle and the digest of the installed-files list, and
// carries the operations on the open company that several screens share:
// the upload of movements with its report, the operator change, the
// company's data reload and the central-database test.
//
// Which menu entries are enabled is one pure function of the document's
// state over the menu table below (kept as data). Every command handler runs
// its prelude in the table's order: the block test (message 161), the
// central-database test, the printer identification; then its action.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/Library.h"
#include "platform/win/WinTypes.h"
#include "printer/core/Registros.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"

class CVendaroDialogoLogica;
class CVendaroFormViewLogica;
class CZTAppInfo;

// Command numbers of menu 128.
namespace cmd {
inline constexpr int AbrirEmpresa = 32774, FecharEmpresa = 32775, AbrirGaveta = 32792,
                     ConfigurarImpressoraFiscal = 32781, FuncoesAdministrativasTEF = 32785, Sair = 57665,
                     BarraFerramentas = 59392, BarraStatus = 59393, VendaBalanca = 32786, VendaBalancaAtalho = 32788,
                     InformacoesImpressora = 32800, CuponsFiscaisEmitidos = 32804, MapaResumo = 32805,
                     LogCOO = 32832, AberturaDia = 32783, FechamentoDia = 32784, Sangrias = 32778,
                     Suprimentos = 32777, TrocaOperador = 32834, Sincronizar = 32776, IntegracaoComercial = 32790,
                     LeituraX = 32808, LMFC = 32810, LMFS = 32811, EspelhoMFD = 32812, ArqMFD = 32813,
                     TabelaProdutos = 32815, Estoque = 32816, DAVEmitidos = 32818, MovimentosECF = 32820,
                     MeiosPagamento = 32822, IdentificacaoPAFECF = 32824, VendasPeriodo = 32829,
                     IndiceTecnicoProducao = 32831, ParametrosConfiguracao = 32836,
                     RelatorioInformacoesImpressora = 32779, NotaPromissoria = 32802, Sintegra = 32797,
                     DownloadMemoriaFiscal = 32803, Ajuda = 57670, ConteudoIndice = 57666, Sobre = 57664;
}

// What the enable rules read: the company, the sales screen's flags and the
// control record's bytes (a right grants when not 0).
struct SEstadoMenu {
    bool empresaAberta = false;
    bool cupomAberto = false;
    bool bloqueado = false;
    // The sales screen's own rule for the scale sale.
    bool vendaBalanca = false;
    BYTE impressoraMFD = 0;          // 1454
    BYTE todosDireitos = 0;          // 1460
    BYTE moduloTEF = 0;              // 1461
    BYTE direitoConfiguracao = 0;    // 1462
    BYTE direitoCaixa = 0;           // 1463
    BYTE direitoDia = 0;             // 1464
};

// The conditions of an entry's rule; every rule but `SemEmpresa` and
// `Sempre` also needs an open company.
enum ERegraMenu : uint32_t {
    Sempre = 1u << 0,               // enabled whatever the state
    SemEmpresa = 1u << 1,           // only while no company is open
    SemCupom = 1u << 2,
    NaoBloqueado = 1u << 3,
    DireitoConfiguracao = 1u << 4,
    DireitoCaixa = 1u << 5,
    DireitoDia = 1u << 6,
    TodosDireitos = 1u << 7,
    ModuloTEF = 1u << 8,
    ImpressoraMFD = 1u << 9,
    RegraDaTela = 1u << 10,         // decided by the sales screen (vendaBalanca)
};

// One entry of menu 128.
struct SComandoMenu {
    int id;
    const char* popup;
    const char* texto;
    uint32_t regra;          // ERegraMenu bits
    bool bloqueio161;        // answers message 161 while the ECF is blocked
    int identificacao;       // printer identification: -1 none, 0 plain, 1 a pending closing
                             // reported lets it go on, 2 that and also past the
                             // system's last day (the day closing alone)
    bool central;            // tests the central database first
};

// The menu table in menu order.
const std::vector<SComandoMenu>& TabelaMenu();
// The entry of command `id`, null when the table has none.
const SComandoMenu* ComandoMenu(int id);
// The enable rule of command `id` in state `estado` (false for an unknown id).
bool ComandoHabilitado(int id, const SEstadoMenu& estado);

// The fields the document's ECF reload takes from the master ECF record and
// from the logged-in user's record, into the control record.
void CopiaMestreECF(REG_DPL_CONTROLE& controle, const REG_DPL_MESTRE_ECF& mestre);
void CopiaUsuario(REG_DPL_CONTROLE& controle, const REG_DPL_USUARIOS& usuario);

// The pending-movements report over the store's counts: the four-row form
// (with the operator changes) or the three-row form.
std::string TextoMovimentosPendentes(const REG_DPL_CONTAGEM_MOVIMENTOS& contagem, bool quatroLinhas);

class CVendaroDoc {
public:
    explicit CVendaroDoc(CZTAppInfo& appInfo);
    virtual ~CVendaroDoc();
    CVendaroDoc(const CVendaroDoc&) = delete;
    CVendaroDoc& operator=(const CVendaroDoc&) = delete;

    void SetFormView(CVendaroFormViewLogica* tela) { m_tela = tela; }
    CVendaroFormViewLogica* GetFormView() const { return m_tela; }
    CZTAppInfo& AppInfo() { return m_appInfo; }
    HMODULE Nuvrel() const { return m_nuvrel.Modulo(); }
    const std::string& DigestoLista() const { return m_digestoLista; }

    // The state the enable rules read, from the control record and the sales screen.
    SEstadoMenu EstadoMenu() const;
    bool Habilitado(int id) const { return ComandoHabilitado(id, EstadoMenu()); }
    // The prelude of command `id`: message 161 while blocked (marked
    // commands), the central-database test, the printer identification.
    // False when the command must stop.
    bool IniciaComando(int id);

    // What closes the document (and so ends the program): the main window
    // installs it; without one the document only records that it was closed.
    void SetFechaDocumento(std::function<void()> fecha) { m_fechaDocumento = std::move(fecha); }
    void FechaDocumento();
    bool Fechado() const { return m_fechado; }

    // The central-database test through the bridge; false shows the timed
    // message of the failure.
    bool TesteConexaoBaseCentral();
    // Why the central database cannot be reached, as the bridge tells it
    // (authentication failed, server down); empty when it answers.
    std::string MotivoFalhaBaseCentral();

    // Upload of the movements (steps of the synchronisation) and the upload
    // with its report, which then closes the document.
    bool SincronizaMovimentos(bool semPergunta, bool fechamentoDia);
    void RelatorioSincronizacao(bool semPergunta, bool fechamentoDia);
    // The pending-movements report of the store's counts in a message box.
    void MostraMovimentosPendentes(bool quatroLinhas, const std::string& legenda, UINT estilo);

    // ---- Company opening and closing, operator change, printer configuration,
    // ---- reports, X reading, drawer, help and the PAF-ECF list (company and menus)
    // Runs command `id` of menu 128 (its handler, which runs the prelude
    // itself); an id without a handler here does nothing.
    void Executa(int id);
    // Exit prompt: refuses while a coupon is open, else asks.
    bool CanCloseFrame();
    void OnMenuAbrirEmpresa();
    void OnMenuFecharEmpresa();
    void OnMenuAbrirGaveta();
    void OnMenuConfigurarImpressoraFiscal();
    // The printer configured now answers with another serial: bound anew.
    // False when the old binding could not be dropped (the control file not
    // written): it stays, and the operator was told.
    bool VinculaOutraImpressora();
    void OnMenuTrocaOperador();
    void OnMenuLeituraX();
    void OnMenuRelatorioInformacoesImpressora();
    void OnMenuAjuda();
    void OnMenuConteudoIndice();
    // Menu Fiscal: each hands its work to one entry of the utility library.
    void OnMenuLMFC();
    void OnMenuLMFS();
    void OnMenuEspelhoMFD();
    void OnMenuArqMFD();
    void OnMenuTabelaProdutos();
    void OnMenuEstoque();
    void OnMenuDAVEmitidos();
    void OnMenuMovimentosECF();
    void OnMenuMeiosPagamento();
    void OnMenuIdentificacaoPAFECF();
    void OnMenuVendasPeriodo();
    void OnMenuIndiceTecnicoProducao();
    void OnMenuParametrosConfiguracao();
    void OnMenuDownloadMemoriaFiscal();
    // The company opening: the bridge's opening, the start-of-use question,
    // the synchronisation of every group, the data reload, the printer
    // identification and the installed-files list; false leaves no company open.
    bool AbreEmpresa();
    // The operator change with its intermediate X reading.
    virtual void TrocaOperador();
    // The open company's data (ECF master record, the attached ECF, the
    // logged-in user, the system types) into the control record.
    bool CarregaDadosECF();
    // The installed-files list: written, signed and digested.
    bool GeraArquivoPAF();
    // The rates and payment-forms report texts of a managerial report.
    static std::string TextoAliquotas(const std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas);
    static std::string TextoFormasPagamento(const std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas);
    // Enables or disables the sales screen (the window installs its own,
    // which also enables the form itself); without one, the screen's logic.
    std::function<void(bool)> habilitaControles;
    void HabilitaTela(bool habilita);
    // What refreshes the main window's title (the main frame installs it).
    std::function<void()> atualizaTitulo;
    // What shows the help pages (default: the foundation's help); tests replace it.
    std::function<void(bool principal)> mostraAjuda;

    // ---- Fiscal day: day opening and closing, supply and withdrawal, printer
    // ---- information, Mapa Resumo
    // The handlers of 32783, 32784, 32778, 32777, 32800 and 32805: the
    // command prelude, then the dialog (through the sales screen's runner)
    // or the day closing, which ends with the upload and its report.
    void OnMenuAberturaDia();
    void OnMenuFechamentoDia();
    void OnMenuSangrias();
    void OnMenuSuprimentos();
    void OnMenuInformacoesImpressora();
    void OnMenuMapaResumo();

    // ---- Queries and documents: movements, COO log, promissory note,
    // ---- Sintegra, commercial integration
    // How the query and document dialogs are shown (modal; the result): the
    // main window installs the windows' runner, tests their own. Without one
    // a command ends after its prelude.
    using ExecutorDialogo = std::function<int(CVendaroDialogoLogica&)>;
    void SetExecutorDialogo(ExecutorDialogo executor) { m_executorDialogo = std::move(executor); }
    int ExecutaDialogo(CVendaroDialogoLogica& dialogo);
    void OnMenuCuponsFiscaisEmitidos();
    void OnMenuLogCOO();
    void OnMenuNotaPromissoria();
    void OnMenuSintegra();
    void OnMenuIntegracaoComercial();

private:
    ExecutorDialogo m_executorDialogo;

private:
    CZTAppInfo& m_appInfo;
    CVendaroFormViewLogica* m_tela = nullptr;
    const CBibliotecaNuvrel m_nuvrel;
    std::string m_digestoLista;
    std::function<void()> m_fechaDocumento;
    bool m_fechado = false;
};
