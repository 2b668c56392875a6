// The printer commands of the document on the simulated Bematech printer
// (printer configuration with its rates report, printer information report,
// X reading, drawer), the wait cursor around the commands, and a
// synchronisation pass over a bridge that lacks one refresh entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/WaitCursor.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/DocumentoDemoTeste.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSerie = "BESIM000001";

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string instead of an error.
std::string Bytes(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The sales screen; its tape can refuse a line by throwing.
class TelaComandos : public CTelaFormularioFalsa {
public:
    // The match is on the whole line, and the throw comes before the line is recorded, so a
    // refused line does not appear in the list.
    void AdicionaLinhaLista(const std::string& t) override {
        if (t == linhaQueFalha) throw std::runtime_error("tela indisponivel");
        CTelaFormularioFalsa::AdicionaLinhaLista(t);
    }
    std::string linhaQueFalha;
};

// Runs document commands against a printer simulated through files: the control file tells it how
// to answer, the tape shows what it printed and the state file holds its devices. Tests call
// Prepara() first, then compare tape, logs, boxes and cursor changes from before and after a
// command.
class DocComandosTest : public ImpressoraSimuladaTeste {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ImpressoraSimuladaTeste::SetUp());
        InstalaListaArquivosPAFTeste(m_pasta);
        // The wait cursor: each change noted with the tape's length then.
        m_cursorAnterior = SetWaitCursorBackend([this](bool mostra) {
            cursor.push_back(std::string(mostra ? "on " : "off ") + std::to_string(Fita().size()));
        });
    }
    // The cursor callback holds a pointer to this fixture and reads the tape, so it is taken out
    // before the base class tears down. The bridge library's name is shared by the process and one
    // test changes it, so it is put back here too.
    void TearDown() override {
        SetWaitCursorBackend(m_cursorAnterior);
        NomeBibliotecaRostal() = kBibliotecaRostal;
        ImpressoraSimuladaTeste::TearDown();
    }

    // The demo company opened by the supervisor, refreshed, bound to the
    // simulated printer.
    void Prepara() {
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, m_sessao));
        m_app = AppEmpresaDemo(1, m_sessao);
        CriaDocumentoDemo(*m_app, m_tela, m_vizinhos, m_impressora, m_logica, m_doc);
        ASSERT_NO_FATAL_FAILURE(AbreDocumentoDemo(*m_app, *m_logica, *m_doc, kSerie));
        // Opening the company leaves its own lines, boxes and cursor changes behind. They are
        // cleared last, so that a test counts just what its command did.
        m_tela.lista.clear();
        m_caixas->Clear();
        m_profundidades.clear();
        cursor.clear();
    }

    // Replaces the whole control file, so instructions from an earlier call are gone, and
    // Controle("") leaves just the clock settings. The temporary stream closes at the end of the
    // statement, so the printer finds the text complete.
    void Controle(const std::string& linhas) {
        std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste << linhas;
    }
    // The simulated printer's folder (one printer in these tests).
    std::string PastaImpressora() {
        // With the error code given, opening a folder that does not exist yet ends the search
        // instead of throwing, and the result is an empty path.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(ZtPath("ecfsim"), ec))
            if (e.path().filename() == "state") return e.path().parent_path().string() + "/";
        return {};
    }
    // Before the printer has a folder the tape counts as empty, so the cursor callback can ask for
    // its length at any time, even during set-up.
    std::string Fita() {
        const std::string pasta = PastaImpressora();
        return pasta.empty() ? std::string() : Bytes(pasta + "tape.txt");
    }
    // The drawer as the printer's state holds it.
    bool GavetaAberta() {
        std::ifstream estado(PastaImpressora() + "state");
        // The key and its tab take eight characters, so index 8 is the first character of the
        // value: "devices", a tab and "1" means open. The size test covers a line that ends at the
        // tab, and a state without this line counts as closed.
        for (std::string linha; std::getline(estado, linha);)
            if (linha.rfind("devices\t", 0) == 0) return linha.size() > 8 && linha[8] == '1';
        return false;
    }
    std::vector<int> TiposLog() { return TiposLogCOODemo(); }
    // The log kinds added since `antes`.
    std::vector<int> NovosLogs(size_t antes) {
        // The start is held to the list's size, so a list shorter than before gives an empty
        // result rather than an iterator past the end. With `antes` 3 and five entries now, the
        // last two are returned.
        const auto tipos = TiposLog();
        return {tipos.begin() + static_cast<long>(std::min(antes, tipos.size())), tipos.end()};
    }

    std::vector<std::string> cursor;
    // Message boxes as scripted, each noting how many wait-cursor scopes were
    // alive when it showed.
    std::vector<int> m_profundidades;
    // The callback notes the depth while the box is showing; reading it after the command would
    // give 0 whatever happened in between. m_profundidades is declared above, so it outlives the
    // box's creation and is there for every note.
    std::shared_ptr<ScriptedMessageBox> m_caixas = [this] {
        auto caixas = std::make_shared<ScriptedMessageBox>();
        caixas->aoMostrar = [this](const std::string&, const std::string&, UINT) {
            m_profundidades.push_back(WaitCursorDepth());
        };
        return caixas;
    }();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    WaitCursorBackend m_cursorAnterior;
    int32_t m_sessao = 0;
    TelaComandos m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
};

// The length of the tape at each cursor change: "on N", "off M".
size_t Tamanho(const std::string& evento) { return std::stoul(evento.substr(evento.find(' ') + 1)); }

// ---------------------------------------------------------------- fiscal menu

// The fiscal menu's reports through the utility library on the simulated
// printer: each logs its kind (12 for the fiscal memory readings, 6 for the
// parameters report) once the report is made.
TEST_F(DocComandosTest, FiscalMenuReportsLogTheirKinds) {
    Prepara();
    // An ASSERT that fails inside Prepara() leaves only that function, so the test has to stop
    // itself before using a document that may not have been built.
    if (HasFatalFailure()) return;
    struct Caso {
        int comando;
        int tipo;
    };
    const Caso casos[] = {{cmd::LMFC, 12}, {cmd::LMFS, 12}, {cmd::ParametrosConfiguracao, 6}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comando);
        // Counted anew for each command, because the log keeps growing through the loop and the
        // expected list holds a single kind.
        const size_t logs = TiposLog().size();
        m_caixas->Clear();
        m_doc->Executa(c.comando);
        EXPECT_EQ(NovosLogs(logs), (std::vector<int>{c.tipo})) << ::testing::PrintToString(m_caixas->count());
    }
}

// A till killed with a managerial report open on the printer (its lines
// printed, not closed): the report logs nothing, and the next start closes it,
// so that coupons and reports print again.
TEST_F(DocComandosTest, KilledInsideAReportTheNextStartClosesIt) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    // The child gets a copy of the opened document and works on the same files on disk, so what it
    // printed and marked can be seen by the parent after its death.
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        AfxSetRegistryKey("ZT Rezoruvi");   // the program's own setting, as a new process makes it
        // Set in the child alone: the parent runs the same command later and must get past this
        // point alive.
        setenv("ZT_PONTO_MORTE", morte::RelatorioGerencialAntesFechar, 1);
        m_doc->Executa(cmd::MeiosPagamento);
        // Reached only if the kill did not happen. It leaves without running the test program's
        // exit handlers, and the parent then sees a normal exit and fails at WIFSIGNALED.
        _exit(0);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(WTERMSIG(estado), SIGKILL);
    EXPECT_NE(Fita().find("MEIOS DE PAGAMENTO"), std::string::npos);
    EXPECT_TRUE(NovosLogs(logs).empty());

    // The parent has not run the report itself, so the mark it reads here was left by the child
    // outside its own memory. That is what lets a new start know of the open report.
    EXPECT_TRUE(MarcaRelatorioGerencial());
    // The next start: the printer layer and the sales screen started again.
    m_doc.reset();
    // The document goes before the logic, because it holds a pointer to it from SetFormView().
    m_logica.reset();
    FinalizaImpressoraFiscal();
    ASSERT_TRUE(InicializaImpressoraFiscal());
    m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
    m_doc = std::make_unique<CVendaroDoc>(*m_app);
    // Document and logic point at each other, and both links must be in place before
    // OnInitialUpdate(), which is the step that closes the report and drops the mark.
    m_doc->SetFormView(m_logica.get());
    m_logica->SetDocumento(m_doc.get());
    m_logica->OnInitialUpdate({});
    EXPECT_FALSE(MarcaRelatorioGerencial()) << ::testing::PrintToString(m_vizinhos.chamadas);
    m_caixas->Clear();
    // The killed run's heading is still on the tape, so the search below starts from this length
    // to find the new one.
    const size_t fita = Fita().size();
    m_doc->Executa(cmd::MeiosPagamento);
    // Counted from before the fork: the single 6 belongs to the second report, so neither the
    // killed one nor its closing at start-up logged anything.
    EXPECT_EQ(NovosLogs(logs), std::vector<int>{6});
    EXPECT_NE(Fita().find("MEIOS DE PAGAMENTO", fita), std::string::npos);
    // The printer accepts a coupon again, which shows that no report is left open on it.
    // Cancelling it leaves the printer without an open coupon.
    ASSERT_TRUE(AbreCupom("", "", ""));
    EXPECT_TRUE(CancelaCupom());
}

// A refused identification report shows its box and logs nothing.
TEST_F(DocComandosTest, RefusedPafIdentificationShowsItsBoxAndLogsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    // Both opening the report and printing its lines are made to answer 0, and "always" keeps them
    // failing however often they are tried.
    Controle("fail Bematech_FI_AbreRelatorioGerencialMFD 0 always\nfail Bematech_FI_RelatorioGerencial 0 always\n");
    m_doc->Executa(cmd::IdentificacaoPAFECF);
    // Other boxes may come first, so the count is a minimum and the text is checked on the last
    // one.
    ASSERT_GE(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Não foi possível emitir a identificação do PAF-ECF.");
    EXPECT_TRUE(NovosLogs(logs).empty());
}

// ---------------------------------------------------------------- X reading

TEST_F(DocComandosTest, XReadingPrintsUnderTheWaitCursorAndLogsKind2) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    const std::string antes = Fita();
    m_doc->Executa(cmd::LeituraX);
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(NovosLogs(logs), (std::vector<int>{2}));
    EXPECT_GT(Fita().size(), antes.size());
    // The reading was printed while the cursor showed, and it is back after.
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[0].rfind("on ", 0), 0u);
    EXPECT_EQ(cursor[1].rfind("off ", 0), 0u);
    // Each event carries the tape's length at that moment, so with "on 100" and "off 400" the 300
    // bytes between were printed under the cursor. The next check adds that nothing was printed
    // once it was back.
    EXPECT_LT(Tamanho(cursor[0]), Tamanho(cursor[1]));
    EXPECT_EQ(Tamanho(cursor[1]), Fita().size());
    EXPECT_EQ(WaitCursorDepth(), 0);
}

TEST_F(DocComandosTest, FailedXReadingWarnsAfterTheCursorIsBackAndLogsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    Controle("fail Bematech_FI_LeituraX 0 always\n");
    m_doc->Executa(cmd::LeituraX);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Não foi possivel emitir a leitura X.");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
    // One entry of depth 0 says that the single box appeared after the wait cursor's scope had
    // ended, so the operator does not answer it under an hourglass.
    EXPECT_EQ(m_profundidades, (std::vector<int>{0}));
    EXPECT_TRUE(NovosLogs(logs).empty());
    // The cursor still went on and off once: a refusal by the printer passes through the same pair
    // as a success.
    EXPECT_EQ(cursor.size(), 2u);
    EXPECT_EQ(WaitCursorDepth(), 0);
}

// ---------------------------------------------------------------- information report

TEST_F(DocComandosTest, InformationReportThenRatesAndFormsOnYes) {
    Prepara();
    if (HasFatalFailure()) return;
    struct Caso {
        int resposta;
        std::vector<int> logs;
        bool relatorio;
    };
    // No leaves just the settings report and its log of kind 6; Yes adds the rates and payment
    // forms, and a second 6.
    for (const Caso& c : {Caso{IDNO, {6}, false}, Caso{IDYES, {6, 6}, true}}) {
        SCOPED_TRACE(c.resposta);
        m_caixas->Clear();
        cursor.clear();
        const size_t logs = TiposLog().size();
        const size_t antes = Fita().size();
        // The answer is queued before the command, because the box is shown and answered inside
        // Executa().
        m_caixas->QueueAnswer(c.resposta);
        m_doc->Executa(cmd::RelatorioInformacoesImpressora);
        ASSERT_EQ(m_caixas->count(), 1u);
        // rfind with position 0 can match only at the start, so this tests a prefix without
        // searching the rest of the text.
        EXPECT_EQ(m_caixas->last().text.rfind("Conectividade com a impressora fiscal está OK.\n\n", 0), 0u);
        EXPECT_NE(m_caixas->last().text.find("Deseja emitir uma leitura X para configurar os índices"),
                  std::string::npos);
        EXPECT_EQ(NovosLogs(logs), c.logs);
        // Cut at the earlier length, since on the second pass the tape already holds the first
        // pass's report.
        const std::string novo = Fita().substr(antes);
        EXPECT_FALSE(novo.empty());
        // Compares found with expected, so the No case also proves that the heading is absent.
        EXPECT_EQ(novo.find("--- Posições/Códigos Alíquotas ICMS ---") != std::string::npos, c.relatorio);
        EXPECT_EQ(novo.find("--- Posições/Códigos Alíquotas ISS ---") != std::string::npos, c.relatorio);
        EXPECT_EQ(novo.find("--- Descrição das Formas de Pagamento ---") != std::string::npos, c.relatorio);
        // The settings report printed under the cursor, the question after it.
        ASSERT_EQ(cursor.size(), 2u);
        // The count of two holds for Yes as well: the second report adds no cursor change of its
        // own.
        EXPECT_LT(Tamanho(cursor[0]), Tamanho(cursor[1]));
        EXPECT_EQ(m_profundidades.back(), 0);
    }
}

TEST_F(DocComandosTest, InformationReportRefusedByThePrinterWarnsAndLogsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    Controle("fail Bematech_FI_ImprimeConfiguracoesImpressora 0 always\n");
    m_doc->Executa(cmd::RelatorioInformacoesImpressora);
    // A single box means that the question about the rates was not asked after the refusal.
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Não foi possivel emitir o relatório de informações da impressora.");
    EXPECT_NE(m_caixas->last().type & MB_ICONWARNING, 0u);
    EXPECT_TRUE(NovosLogs(logs).empty());
    EXPECT_EQ(WaitCursorDepth(), 0);
}

// ---------------------------------------------------------------- printer configuration

// Presses button `botao` (1 OK, 2 Cancel) of the configuration dialog once it shows.
void RespondeConfiguracao(int botao) {
    // The dialog blocks inside Executa(), so the press has to be arranged beforehand. A zero timer
    // does not fire until an event loop runs, and here that is the dialog's own, by which time it
    // is the active modal widget.
    QTimer::singleShot(0, [botao] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* b = modal->findChild<QPushButton*>(QString::number(botao));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    });
}

TEST_F(DocComandosTest, PrinterConfigurationPrintsTheRatesReportOnYes) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    const size_t antes = Fita().size();
    // The press and the answer must both be waiting before the command starts: first the dialog
    // takes OK, then the question takes Yes.
    RespondeConfiguracao(1);
    m_caixas->QueueAnswer(IDYES);
    m_doc->Executa(cmd::ConfigurarImpressoraFiscal);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text.rfind("A conectividade com a impressora fiscal está OK.\n\n", 0), 0u);
    EXPECT_NE(m_caixas->last().text.find("Deseja emitir uma Leitura X para conferir os índices"), std::string::npos);
    const std::string novo = Fita().substr(antes);
    EXPECT_NE(novo.find("--- Posições/Códigos Alíquotas ICMS ---"), std::string::npos);
    EXPECT_NE(novo.find("--- Posições/Códigos Alíquotas ISS ---"), std::string::npos);
    // Unlike the information report, this one prints the rates without the payment forms.
    EXPECT_EQ(novo.find("--- Descrição das Formas de Pagamento ---"), std::string::npos);
    EXPECT_EQ(NovosLogs(logs), (std::vector<int>{6}));
}

TEST_F(DocComandosTest, PrinterConfigurationCancelledOrAnsweredNoPrintsNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    const size_t logs = TiposLog().size();
    const std::string antes = Fita();
    RespondeConfiguracao(2);
    m_doc->Executa(cmd::ConfigurarImpressoraFiscal);
    // Cancel ends the command before the connectivity message, so there is no box at all.
    EXPECT_EQ(m_caixas->count(), 0u);
    RespondeConfiguracao(1);
    m_caixas->QueueAnswer(IDNO);
    m_doc->Executa(cmd::ConfigurarImpressoraFiscal);
    // The boxes are not cleared between the two runs, so this one box is the question of the
    // second run.
    EXPECT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(Fita(), antes);
    EXPECT_TRUE(NovosLogs(logs).empty());
}

TEST_F(DocComandosTest, PrinterConfigurationWithThePrinterOffShowsTheCommunicationError) {
    Prepara();
    if (HasFatalFailure()) return;
    const std::string antes = Fita();
    // Switched off only now, because Prepara() needs a printer that answers.
    Controle("silent\n");
    RespondeConfiguracao(1);
    m_doc->Executa(cmd::ConfigurarImpressoraFiscal);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Erro de comunicação.\n\nA impressora fiscal está desligada ou desconectada.");
    EXPECT_NE(m_caixas->last().type & MB_ICONERROR, 0u);
    Controle("");
    EXPECT_EQ(Fita(), antes);
}

// ---------------------------------------------------------------- drawer

TEST_F(DocComandosTest, DrawerOpensOnlyWhenClosed) {
    Prepara();
    if (HasFatalFailure()) return;
    // The drawer must start closed, or the first command would have nothing to show.
    ASSERT_FALSE(GavetaAberta());
    m_doc->Executa(cmd::AbrirGaveta);
    EXPECT_TRUE(GavetaAberta());
    // Open: the command leaves the drawer alone (the injected answer stays unused).
    Controle("fail Bematech_FI_AcionaGaveta 1 once\n");
    // The "once" failure is meant for the next drawer call, so a control file left unchanged is
    // the evidence that the command made no such call. It is cleared afterwards, or the real
    // opening further down would run into it.
    const std::string controle = Bytes(ZtPath("ecfsim/control"));
    m_doc->Executa(cmd::AbrirGaveta);
    EXPECT_EQ(Bytes(ZtPath("ecfsim/control")), controle);
    // A document shuts it (the operator did); the command opens it again.
    Controle("");
    // Called directly on the printer layer, not through the document, just to shut the drawer; the
    // assertion after it confirms that before the last opening is tried.
    ASSERT_TRUE(LeituraX());
    ASSERT_FALSE(GavetaAberta());
    m_doc->Executa(cmd::AbrirGaveta);
    EXPECT_TRUE(GavetaAberta());
    EXPECT_EQ(m_caixas->count(), 0u);
}

// ---------------------------------------------------------------- wait cursor of the pass

TEST_F(DocComandosTest, SynchronisationRestoresTheCursorWhenTheScreenThrows) {
    Prepara();
    if (HasFatalFailure()) return;
    // This heading comes after the compulsory tables, so the throw happens in the middle of the
    // pass, with the wait cursor already on.
    m_tela.linhaQueFalha = "Cadastros Opcionais ...";
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    // The exception goes through to the caller; the cursor is restored as the stack unwinds,
    // giving one "on" and one "off" and a depth of 0.
    EXPECT_THROW(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false), std::runtime_error);
    EXPECT_EQ(WaitCursorDepth(), 0);
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[0].rfind("on ", 0), 0u);
    EXPECT_EQ(cursor[1].rfind("off ", 0), 0u);
}

// ---------------------------------------------------------------- a bridge without one entry

TEST_F(DocComandosTest, RefreshEntryMissingFromTheBridgeWritesErroAndThePassGoesOn) {
    Prepara();
    if (HasFatalFailure()) return;
    // This bridge has no entry for refreshing customers. The name is changed after Prepara(), so
    // the company was first loaded in full and its customers' file has contents worth keeping.
    NomeBibliotecaRostal() = ZtBinDir() + "rostal_sem_clientes/librostal.so";
    const std::string clientes = Bytes(m_app->GetNomeArquivo(14, kEmpresaDemo));
    const REG_DPL_CONTROLE& c = m_app->GetControle();
    // One table that fails does not make the pass fail: it still returns true.
    EXPECT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false));
    // The order matters as much as the text: the customers' line ends in Erro and the tables after
    // it still end in OK, so the pass did not stop there.
    const std::vector<std::string> esperadas = {
        "*** Atualização/Sincronismo de Dados ***",
        "Cadastros Obrigatórios (ECF, Mestre, Empresa, Usuários)",
        "Sincronizando Cadastro Mestre do ECF - OK",
        "Sincronizando Logotipo da Empresa - OK",
        "Sincronizando Cadastro de Usuários - OK",
        "Cadastros Opcionais ...",
        "Sincronizando Cadastro de Produtos - OK",
        "Sincronizando Cadastro de Grades de Produtos - OK",
        "Sincronizando Cadastro de Tabelas de Preços de Produtos - OK",
        "Sincronizando Cadastro de Aliquotas padrões por filial - OK",
        "Sincronizando Cadastro de Serviços - OK",
        "Sincronizando Cadastro de Tabelas de Preços de Serviços - OK",
        "Sincronizando Cadastro de Clientes - Erro",
        "Sincronizando Cadastro de Condições de Pagamento - OK",
        "Sincronizando Cadastro de Formas de Pagamento - OK",
        "Sincronizando Cadastro de Vendedores - OK",
        "Sincronizando Cadastro de Mensagens - OK",
        "Sincronizando Cadastro de Emissores - OK",
        "Sincronizando Movimentos ECF - OK",
        "Fim do Processo...",
    };
    EXPECT_EQ(m_tela.lista, esperadas);
    // The pass also leaves the message control showing the free till's text, as after a pass
    // without errors.
    EXPECT_EQ(m_tela.textos[ctl::Mensagem], kTextoCaixaLivre);
    // The customers' file stays as the last good refresh left it.
    EXPECT_EQ(Bytes(m_app->GetNomeArquivo(14, kEmpresaDemo)), clientes);
}

}  // namespace

