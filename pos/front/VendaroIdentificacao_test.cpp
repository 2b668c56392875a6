// Printer identification, binding, COO log and operator data of the sales
// screen, against the simulated Bematech printer on COM1 and the bridge over
// an embedded central database in the test's root.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/FileShare.h"
#include "platform/win/IniFile.h"
#include "platform/win/Library.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroIdentificacao.h"
#include "pos/front/VendaroDialogos.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/front/testing/ImpressoraSimuladaTeste.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

// The serial the simulated printer answers with, and the one Prepara gives the demo ECF by
// default, so the two match unless a test changes one of them.
constexpr const char* kSerieSimulada = "BESIM000001";
// The question put to the operator when the control record holds no bound serial. The tests
// compare the full wording, so a change to the text must be made here too.
constexpr const char* kTextoVincula =
    "Identificação de impressora.\n\nA impressora fiscal conectada nesse computador não está sincronizada para uso "
    "nessa base local.\nDeseja utilizar essa impressora nesse computador a partir deste momento?";

// A fake sales screen that keeps a history of the Enter-as-Tab switches and passes a scripted user
// and password through the real ConfirmaAutorizacao, so the rights tests exercise the true check
// without a dialog.
class TelaComEnter : public CTelaFormularioFalsa {
public:
    // Calls are appended rather than overwritten, so a test can check the order: {false, true}
    // means the switch went off and came back on.
    void SetEnterComoTab(bool ligado) override { enter.push_back(ligado); }
    // The authorisation dialog's OK with the scripted pair.
    bool ExecutaAutorizacao(REG_DPL_CONTROLE& registro, uint16_t& codigo) override {
        // Counted before the pair is checked, so refused attempts count too; a test can then prove
        // that the dialog was not opened at all.
        ++autorizacoes;
        return ConfirmaAutorizacao(usuario, senha, registro, codigo);
    }
    std::vector<bool> enter;
    std::string usuario, senha;
    int autorizacoes = 0;
};

// Reads the whole file as raw bytes. A file that doesn't exist gives an empty vector, so a
// before-and-after comparison also holds when the file was never created.
std::vector<unsigned char> Bytes(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Common ground of the identification tests: Prepara builds the company and the logic object under
// test, while the members below replace message boxes, progress windows and the sales screen with
// recorders. Boxes take their answers from a queue that must be filled before the call that shows
// them.
class IdentificacaoTeste : public ImpressoraSimuladaTeste {
protected:

    // Each call replaces the whole control file, so a script that needs the clock has to repeat
    // its clock line. The temporary stream is closed at the end of the statement, before the next
    // printer command can read the file.
    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << linhas; }

    // A coupon of one 10,00 rice on the printer, paid `pago` (cents) in cash.
    static void VendeArrozEmDinheiro(const char* pago) {
        // The calls follow the order of a fiscal coupon: open, sell, start the closing, pay,
        // finish. A failed ASSERT leaves only this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(AbreCupom("", "", ""));
        _REG_JQIMP_ITEM_CUPOM item{};
        // Money and quantity carry four implied decimals: 100000 is 10,00 and 10000 is one unit.
        // The payment below is a text in cents instead, so "2500" is 25,00.
        item.vPrecoUnitario.int64 = 100000;
        item.vQuantidade.int64 = 10000;
        std::strcpy(item.cCodigo, "1");
        std::strcpy(item.cDescricao, "ARROZ");
        std::strcpy(item.cUnidade, "UN");
        std::strcpy(item.cAliquota, "01");
        ASSERT_TRUE(VendeItem(item));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, CY{.int64 = 0}));
        // The amount is copied and the texts are local arrays so that the printer calls get
        // writable buffers instead of string literals.
        std::string valor = pago;
        char forma[] = "Dinheiro", descricao[] = "", mensagem[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor.data(), descricao));
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }

    // The central database with the demo company whose ECF has `serieECF`,
    // the company opened for the till with its ECF, user and payment-form files.
    void Prepara(const std::string& serieECF = kSerieSimulada, bool coleta = false,
                 const std::vector<std::string>& sql = {}) {
        OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        opcoes.numeroSerieECF = serieECF;
        // The collection flag goes first and the test's own statements after it, so a test's SQL
        // can still override the flag.
        std::vector<std::string> comandos;
        if (coleta) comandos.push_back("UPDATE ecf SET coleta_leitura_x = 1");
        comandos.insert(comandos.end(), sql.begin(), sql.end());
        // Filled by the load of the demo company and then needed to open it, which fixes the order
        // of the next two calls.
        int32_t sessao = 0;
        // A fatal failure in here returns from Prepara but doesn't stop the test that called it.
        // That is why the tests check HasFatalFailure() right after calling it.
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, comandos));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                     &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadFormaPgto,
                     &CVendaroDados::AtualizaCadClientes}));
        // No printer bound yet.
        REG_DPL_CONTROLE& c = m_app->GetControle();
        // Collection starts off in the control record even when the ECF row asks for it. The
        // binding test expects a collection all the same, so identifying the printer has to bring
        // the flag over.
        c.cColetaLeituraX = 0;
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, "", 0));
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
    }

    // The simulated printer's serial, written into its state.
    void SerieImpressora(const std::string& serie) {
        // The printer's state is written by its first command that changes it.
        ASSERT_TRUE(AberturaDoDia());
        // The serial is changed by rewriting the printer's state file: the lines are gathered in
        // memory, only the serial line is replaced, and the counters and totals on the other lines
        // stay as they were.
        const std::string caminho = ZtPath("ecfsim/bematech-COM1/state");
        std::ifstream entrada(caminho);
        std::stringstream saida;
        std::string linha;
        bool achou = false;
        while (std::getline(entrada, linha)) {
            // rfind with position 0 matches only at the start of the line, so a line that merely
            // contains the word isn't touched.
            if (linha.rfind("serial\t", 0) == 0) {
                linha = "serial\t" + serie;
                achou = true;
            }
            saida << linha << '\n';
        }
        // The input is closed before the same path is opened again with truncation; by then its
        // whole content is already in saida.
        entrada.close();
        // Without a serial line the printer would keep its old number and the case would test the
        // wrong thing, so this stops it here.
        ASSERT_TRUE(achou);
        std::ofstream(caminho, std::ios::trunc) << saida.str();
    }

    std::string Arquivo(uint16_t numero) const { return m_app->GetNomeArquivo(numero, kEmpresaDemo); }
    std::string ArquivoControle() const { return m_app->GetNomeArquivoControle(); }
    // Gives the entries of the local log in the order ListaLogCOO returns them; the vector stays
    // empty when nothing was listed.
    std::vector<REG_DPL_LOGCOO> LogsLocais() {
        std::vector<REG_DPL_LOGCOO> logs;
        CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs);
        return logs;
    }
    // Points the registry's connection text at a local port where no database answers, with a two
    // second limit so the test doesn't hang. Call it after Prepara, which still needs the real
    // central database.
    void BaseCentralInalcancavel() {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                      "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
                  ERROR_SUCCESS);
    }

    // Members are built in declaration order and destroyed in reverse, so each recorder exists
    // before the scope object that installs it and outlives that scope. Keep each pair in this
    // order.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    TelaComEnter m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
};

// ---------------------------------------------------------------- identification table

struct CasoIdentificacao {
    // One row of the table. The name becomes part of the test's name, so it must be unique and
    // hold only letters and digits.
    const char* nome;
    const char* serieImpressora;
    const char* serieECF;
    // The serial written to the control record as the bound printer before the identification
    // runs.
    const char* vinculada;
    // In the emulator rows, 0 is accepted as the demonstration base and 1 is refused unless
    // emulador is set.
    uint32_t codigoCliente;
    BYTE emulador;
    bool aceita;
    // An empty text also asserts that no box at all was shown.
    const char* caixa;   // text of the box shown, empty for none
};

// Expected when the printer is an emulator, the base isn't the demonstration one and the emulator
// flag is off.
const char* const kEmulador =
    "A emissão de cupons fiscais com EMULADOR somente é permitida usando-se a base de dados de demonstração, "
    "fornecida pelo suporte técnico da ZT Rezoruvi.";
// Expected when the connected printer is registered but the control record is bound to another
// serial. It is a refusal, not a question, so no answer is queued for it.
const char* const kOutra =
    "Identificação de impressora.\n\nA impressora fiscal conectada nesse computador não está sincronizada com a "
    "base local.\nPara utilizá-la nesse computador é necessário sincronizar a base de dados local com a base de "
    "dados central.";

// Joins the fixture to the table, so each row gets its own printer, database and control file.
class TabelaIdentificacao : public IdentificacaoTeste, public ::testing::WithParamInterface<CasoIdentificacao> {};

// Sets three serials apart from one another: the printer's, the registered ECF's and the bound
// one. The outcome depends on how they compare and on the customer code and emulator flag.
TEST_P(TabelaIdentificacao, AceitaOuMostraACaixaDoCaso) {
    const CasoIdentificacao& caso = GetParam();
    Prepara(caso.serieECF);
    if (HasFatalFailure()) return;
    SerieImpressora(caso.serieImpressora);
    REG_DPL_CONTROLE& c = m_app->GetControle();
    std::strcpy(c.cNumeroSerie, caso.vinculada);
    c.lCodigoCliente = caso.codigoCliente;
    m_app->SetEmulador(caso.emulador);
    // Saved before the snapshots below, so that any later difference in the file can only come
    // from the identification.
    ASSERT_TRUE(CVendaroDados().GravaControle(c));
    const auto controleAntes = Bytes(ArquivoControle());
    const auto logAntes = Bytes(Arquivo(ARQ_DPL_LOGCOO));

    EXPECT_EQ(m_logica->IdentificaImpressora(false), caso.aceita);
    if (*caso.caixa) {
        ASSERT_EQ(m_caixas->count(), 1u);
        EXPECT_EQ(m_caixas->last().text, caso.caixa);
        // The box must be system modal, so that it stays in front of the other windows until the
        // operator answers it.
        EXPECT_NE(m_caixas->last().type & MB_SYSTEMMODAL, 0u);
    } else {
        EXPECT_EQ(m_caixas->count(), 0u);
    }
    if (!caso.aceita) {
        // A refusal must leave no trace on disk: neither the control file nor the COO log may
        // change by a single byte.
        EXPECT_EQ(Bytes(ArquivoControle()), controleAntes);
        EXPECT_EQ(Bytes(Arquivo(ARQ_DPL_LOGCOO)), logAntes);
    } else {
        // Acceptance also has to leave the control record pointing at the registered ECF, not
        // merely return true.
        EXPECT_EQ(c.iPonteiroECF, 1);
    }
}

// Letter case and trailing blanks don't count: "besim000001" and "BESIM000001   " both match
// BESIM000001. An unregistered serial is named in the box between > and <. The emulator flag lifts
// only the emulator check: the last row has it set to 1 and is still refused, because the bound
// serial is another.
INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaIdentificacao,
    ::testing::Values(
        CasoIdentificacao{"EmuladorForaDaDemo", "emulador", "EMULADOR", "EMULADOR", 1, 0, false, kEmulador},
        CasoIdentificacao{"EmuladorNaDemo", "emulador", "EMULADOR", "EMULADOR", 0, 0, true, ""},
        CasoIdentificacao{"EmuladorComChave", "emulador", "EMULADOR", "emulador", 1, 1, true, ""},
        CasoIdentificacao{"OutraCaixaDaSerie", "BESIM000001", "BESIM000001", "besim000001", 1, 0, true, ""},
        CasoIdentificacao{"BrancosAoFim", "BESIM000001   ", "BESIM000001", "BESIM000001", 1, 0, true, ""},
        CasoIdentificacao{"SerieDesconhecida", "BESIM999999", "BESIM000001", "BESIM000001", 1, 0, false,
                          "Erro de comunicação.\n\nA impressora fiscal com número serial Nº >BESIM999999< não "
                          "está cadastrada no Tovra ECF."},
        CasoIdentificacao{"VinculadaAOutra", "BESIM000001", "BESIM000001", "BESIM000002", 0, 0, false, kOutra},
        CasoIdentificacao{"EmuladorVinculadoAOutra", "999999999", "999999999", "BESIM000001", 0, 1, false,
                          kOutra}),
    [](const ::testing::TestParamInfo<CasoIdentificacao>& caso) { return std::string(caso.param.nome); });

TEST_F(IdentificacaoTeste, SilentPrinterShowsMessage205AndSerialErrorItsBox) {
    Prepara();
    if (HasFatalFailure()) return;
    // Written after Prepara, so the preparation runs with a printer that answers and only the
    // identification meets the silence.
    Controle("clock 2026-12-14 10:20:30\nsilent\n");
    EXPECT_FALSE(m_logica->IdentificaImpressora(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    // The expected text comes from the same message lookup instead of a copy, so rewording the
    // message doesn't break the test.
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(205, "JQ"));
}

// ---------------------------------------------------------------- binding

TEST_F(IdentificacaoTeste, BindingWithCentralUpRegistersAndCollects) {
    // The full path of an accepted binding: question, control file, local log entry, central log
    // entry and X reading collection, followed by a second identification that must be quiet.
    Prepara(kSerieSimulada, true);
    if (HasFatalFailure()) return;
    // The test loads the bridge library itself so it can plant and read central log entries
    // through the exported functions, independently of the code under test.
    HMODULE rostal = LoadLibraryA(kBibliotecaRostal);
    ASSERT_NE(rostal, nullptr);
    {
        // The back office already holds a last entry of this ECF, read from
        // this printer (every entry names the printer it was read from).
        auto grava = reinterpret_cast<RostalLogCOOEcfFn>(GetProcAddress(rostal, "_ROSTAL_DPL_GravaLogCOO"));
        REG_DPL_LOGCOO anterior{};
        anterior.cTipoOperacao = 8;
        anterior.lCOO = 41;
        // Copying one byte less than the field into a zeroed record keeps the terminating zero.
        std::strncpy(anterior.cNumeroSerie, kSerieSimulada, sizeof anterior.cNumeroSerie - 1);
        ASSERT_TRUE(grava(kEmpresaDemo, m_app->GetControle().iUsuario, m_app->GetControle().lSessao, 1, &anterior));
    }
    // Turned on so that the restoring can be seen: the screen must get false while the question is
    // up and true afterwards. With 0 here the second half would prove nothing.
    m_app->GetControle().cEnterComoTab = 1;
    m_caixas->QueueAnswer(IDYES);
    ASSERT_TRUE(m_logica->IdentificaImpressora(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoVincula);
    EXPECT_EQ(m_tela.enter, (std::vector<bool>{false, true}));

    // Read back from disk, since the record in memory alone wouldn't show that the binding was
    // saved.
    REG_DPL_CONTROLE lido{};
    ASSERT_TRUE(CVendaroDados().LeControle(&lido));
    EXPECT_STREQ(lido.cNumeroSerie, kSerieSimulada);
    EXPECT_EQ(lido.iPonteiroECF, 1);

    const auto logs = LogsLocais();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].cTipoOperacao, 16);
    // Stamped with the printer's day, not the computer's.
    WORD diaImpressora = 0;
    DWORD horaImpressora = 0;
    ASSERT_TRUE(::DataHoraImpressora(diaImpressora, horaImpressora));
    EXPECT_EQ(logs[0].iData, diaImpressora);
    // 41 is the COO of the entry planted in the central database above, so the new entry continues
    // from the back office's last one.
    EXPECT_EQ(logs[0].lCOO, 41u);
    // The central database holds it already: it is written sent.
    EXPECT_EQ(logs[0].cEnviado, 1);

    // The central database's last entry must now be the binding's, kind 16, in place of the
    // planted kind 8.
    auto le = reinterpret_cast<RostalLogCOOEcfFn>(GetProcAddress(rostal, "_ROSTAL_DPL_LeUltimoLogCOO"));
    REG_DPL_LOGCOO central{};
    ASSERT_TRUE(le(kEmpresaDemo, lido.iUsuario, lido.lSessao, 1, &central));
    EXPECT_EQ(central.cTipoOperacao, 16);
    // Freed only after the last call through the function pointers, which would dangle once the
    // library is unloaded.
    FreeLibrary(rostal);

    REG_DPL_TROCA_OPERADOR troca{};
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> formas;
    ASSERT_TRUE(CVendaroDados().LeTrocaOperador(kEmpresaDemo, 1, &troca, &formas))
        << ::testing::PrintToString(m_janelas->Eventos());
    // The binding collects with kind 1; compare the collection test below, where the caller passes
    // 2 and reads back 2.
    EXPECT_EQ(troca.cTipo, 1);
    EXPECT_EQ(troca.iPonteiroECF, 1);
    const auto eventos = m_janelas->Eventos();
    // Said in the progress window, without a timed wait.
    EXPECT_NE(std::find(eventos.begin(), eventos.end(), "texto 3002: Informações coletadas com sucesso"),
              eventos.end());

    // Bound now: the next identification asks nothing.
    EXPECT_TRUE(m_logica->IdentificaImpressora(false));
    // Still the one box from the binding itself, so the second call asked nothing.
    EXPECT_EQ(m_caixas->count(), 1u);
}

// A No must leave memory, control file and log untouched. The refusal isn't remembered either: the
// next identification puts the same question again.
TEST_F(IdentificacaoTeste, BindingDeclinedWritesNothingAndAsksAgain) {
    Prepara();
    if (HasFatalFailure()) return;
    const auto controleAntes = Bytes(ArquivoControle());
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica->IdentificaImpressora(false));
    EXPECT_EQ(m_app->GetControle().cNumeroSerie[0], 0);
    EXPECT_EQ(Bytes(ArquivoControle()), controleAntes);
    EXPECT_TRUE(LogsLocais().empty());
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(m_logica->IdentificaImpressora(false));
    EXPECT_EQ(m_caixas->count(), 2u);
    EXPECT_EQ(m_caixas->last().text, kTextoVincula);
}

// With the central database out of reach a Yes still lets the till work, but only for this run:
// the serial is in memory while the control file keeps its old content. Log entry and collection
// are skipped as well, although the ECF asks for collection.
TEST_F(IdentificacaoTeste, BindingWithCentralDownHoldsInMemoryOnly) {
    Prepara(kSerieSimulada, true);
    if (HasFatalFailure()) return;
    const auto controleAntes = Bytes(ArquivoControle());
    BaseCentralInalcancavel();
    m_caixas->QueueAnswer(IDYES);
    EXPECT_TRUE(m_logica->IdentificaImpressora(false));
    EXPECT_STREQ(m_app->GetControle().cNumeroSerie, kSerieSimulada);
    EXPECT_EQ(Bytes(ArquivoControle()), controleAntes);
    EXPECT_TRUE(LogsLocais().empty());
    REG_DPL_TROCA_OPERADOR troca{};
    EXPECT_FALSE(CVendaroDados().LeTrocaOperador(kEmpresaDemo, 1, &troca, nullptr));
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

TEST_F(IdentificacaoTeste, TruncationUnreadableUndoesTheBinding) {
    Prepara();
    if (HasFatalFailure()) return;
    // Makes the truncation query fail after the operator has already said Yes, so the binding has
    // to be taken back and not just left unasked.
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_VerificaTruncamento 0\n");
    m_caixas->QueueAnswer(IDYES);
    EXPECT_FALSE(m_logica->IdentificaImpressora(false));
    // last() is used because the binding question came before this box.
    EXPECT_EQ(m_caixas->last().text,
              "Não foi possível atualizar internamente as informações referentes à impressora fiscal.");
    EXPECT_EQ(m_app->GetControle().cNumeroSerie[0], 0);
    EXPECT_TRUE(LogsLocais().empty());
}

// ---------------------------------------------------------------- COO log

TEST_F(IdentificacaoTeste, CooLogRecordReadsBackAsWritten) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    // Set by hand because these tests call the log writer directly, without the identification
    // that would find the ECF.
    c.iPonteiroECF = 1;
    m_logica->RegistraLogCOO(5);
    EXPECT_EQ(m_caixas->count(), 0u);
    const auto logs = LogsLocais();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].cTipoOperacao, 5);
    EXPECT_EQ(logs[0].iPonteiroECF, 1);
    // The time is kept as the digits hhmmss in one number: 10:20:30 becomes 102030.
    EXPECT_EQ(logs[0].lHora, 102030);
    EXPECT_EQ(logs[0].iData, TextoParaDMA("14/12/2026"));
    // A plain entry starts as not sent, unlike the binding's, which is written as sent because the
    // central database already holds it.
    EXPECT_EQ(logs[0].cEnviado, 0);
    REG_DPL_LOGCOO lido{};
    ASSERT_TRUE(CVendaroDados().LeLogCOO(kEmpresaDemo, 1, &lido));
    EXPECT_STREQ(lido.cNumeroSerie, kSerieSimulada);
    EXPECT_STREQ(lido.cUsuario, "SUPERVISOR");
    // The computer's name is cut to 31 characters, so a host name of 40 keeps its first 31.
    EXPECT_STREQ(lido.cComputador, PegaNomeComputador().substr(0, 31).c_str());
}

// A COO log entry the local file refuses (a folder in its place) leaves its
// kind and COO in the till's log, so the gap in the trail shows.
TEST_F(IdentificacaoTeste, CooLogEntryNotWrittenGoesToTheTillsLogWithKindAndCoo) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iPonteiroECF = 1;
    // A folder with the log file's name makes the write fail without touching permissions, so the
    // failure doesn't depend on the user running the test.
    std::filesystem::create_directories(Arquivo(ARQ_DPL_LOGCOO));
    char coo[16] = {};
    // Read beforehand, so the expected line holds the COO the printer really gives.
    ASSERT_TRUE(NumeroCupom(coo));
    m_logica->RegistraLogCOO(5);
    std::ifstream f(ZtPath("log/trace.log"));
    const std::string rastro{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    char esperado[96];
    // The COO is padded to six digits: "1" and "000001" both become 000001, because atoi drops the
    // leading zeros first.
    std::snprintf(esperado, sizeof esperado, "Entrada do log COO perdida: tipo 5, COO %06d, ECF 1", std::atoi(coo));
    EXPECT_NE(rastro.find(esperado), std::string::npos) << rastro;
}

TEST_F(IdentificacaoTeste, CooLogPrinterClockFailingShowsMessage123AndWritesNothing) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iPonteiroECF = 1;
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_DataHoraImpressora 0\n");
    // May be empty if no log file exists yet; the comparison at the end then shows that none was
    // created.
    const auto antes = Bytes(Arquivo(ARQ_DPL_LOGCOO));
    m_logica->RegistraLogCOO(2);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, CarregaMensagem(123, "JQ"));
    EXPECT_EQ(Bytes(Arquivo(ARQ_DPL_LOGCOO)), antes);
}

// A COO the printer does not give is never written as 0 (a document that
// never was): the operator is asked; Yes reads it again, No leaves the entry
// out.
TEST_F(IdentificacaoTeste, CooLogCounterNotReadIsAskedAgainAndNeverWrittenAsZero) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iPonteiroECF = 1;
    Controle("clock 2026-12-14 10:20:30\n");
    ASSERT_TRUE(AberturaDoDia());   // the X reading: a new printer's first document, COO 1
    // A fail line without "always" spoils one answer only, so the Yes below leads to a second
    // reading that succeeds. With "always", further down, the reading keeps failing and only No
    // ends the questions.
    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_NumeroCupom 0\n");
    m_caixas->QueueAnswer(IDYES);
    m_logica->RegistraLogCOO(2);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoImpressoraNaoResponde);
    auto logs = LogsLocais();
    ASSERT_EQ(logs.size(), 1u);
    // The entry holds the COO of the second reading, the printer's real counter.
    EXPECT_EQ(logs[0].lCOO, 1u);

    Controle("clock 2026-12-14 10:20:30\nfail Bematech_FI_NumeroCupom 0 always\n");
    m_caixas->QueueAnswer(IDNO);
    m_logica->RegistraLogCOO(2);
    // The recorder counts from the start of the test, so this is the Yes box plus the No box.
    EXPECT_EQ(m_caixas->count(), 2u);
    EXPECT_EQ(LogsLocais().size(), 1u);
}

// The grand total, the day's gross sales and the last Z's data the printer
// does not give are asked again as the counters are: Yes reads them again and
// writes the entry, No leaves it out; never dropped without a word.
TEST_F(IdentificacaoTeste, CooLogTotalsNotReadAreAskedAgain) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iPonteiroECF = 1;
    Controle("clock 2026-12-14 10:20:30\n");
    ASSERT_TRUE(AberturaDoDia());
    // A 10,00 sale, so the grand total and the day's gross sales the entries
    // must hold are not zero.
    ASSERT_NO_FATAL_FAILURE(VendeArrozEmDinheiro("1000"));
    // A reading taken after the sale gives the figures the log entries are compared with.
    tagREG_REL_TROCA_OPERADOR x{};
    ASSERT_TRUE(LeituraXSerial(&x));
    ASSERT_EQ(x.vVendaBruta.int64, 100000);
    const size_t antes = LogsLocais().size();
    // Running expectations: each round adds two boxes, for the Yes and the No, but only one entry.
    // The increments inside the assertions are sound because the macros evaluate their arguments
    // once.
    size_t entradas = antes, caixas = m_caixas->count();
    for (const char* funcao :
         {"Bematech_FI_GrandeTotal", "Bematech_FI_VendaBruta", "Bematech_FI_DadosUltimaReducaoMFD"}) {
        // Adds the printer function's name to any failure message, since the three rounds share
        // the same lines.
        SCOPED_TRACE(funcao);
        Controle(std::string("clock 2026-12-14 10:20:30\nfail ") + funcao + " 0\n");
        m_caixas->QueueAnswer(IDYES);
        m_logica->RegistraLogCOO(2);
        ASSERT_EQ(m_caixas->count(), ++caixas);
        EXPECT_EQ(m_caixas->last().text, kTextoImpressoraNaoResponde);
        EXPECT_EQ(LogsLocais().size(), ++entradas);
        // Yes read the totals again: the entries hold the printer's figures.
        const auto logs = LogsLocais();
        // Checks the new entries of this round and of the earlier ones, so the third round looks
        // at three. The sale doesn't change between rounds, so the figures must be equal in all of
        // them.
        for (size_t k = antes; k < logs.size(); ++k) {
            EXPECT_EQ(logs[k].vGrandeTotal, x.vGrandeTotal.int64);
            EXPECT_EQ(logs[k].vVendaBrutaDia, x.vVendaBruta.int64);
        }

        Controle(std::string("clock 2026-12-14 10:20:30\nfail ") + funcao + " 0 always\n");
        m_caixas->QueueAnswer(IDNO);
        m_logica->RegistraLogCOO(2);
        ASSERT_EQ(m_caixas->count(), ++caixas);
        EXPECT_EQ(m_caixas->last().text, kTextoImpressoraNaoResponde);
        // The No leaves the entry out, so the count stays at the value the Yes reached.
        EXPECT_EQ(LogsLocais().size(), entradas);
    }
}

// The report counter of an entry (it tells a TEF receipt printed as a report
// in the movements file) comes whole from the printer or the operator is
// asked: three damaged answers never file it as 0.
TEST_F(IdentificacaoTeste, CooLogReportCounterNotReadWholeIsAskedAgain) {
    Prepara();
    if (HasFatalFailure()) return;
    m_app->GetControle().iPonteiroECF = 1;
    Controle("clock 2026-12-14 10:20:30\n");
    ASSERT_TRUE(AberturaDoDia());
    char linha[] = "RELATORIO";
    ASSERT_TRUE(RelatorioGerencial(linha));   // the day's first managerial report: CRG 1
    ASSERT_TRUE(FechaRelatorioGerencial());
    // Damages three answers in a row, which uses up the reading's own attempts and brings up the
    // question; the Yes then meets a whole answer.
    Controle("clock 2026-12-14 10:20:30\nanswer Bematech_FI_ContadorRelatoriosGerenciaisMFD letters 3\n");
    m_caixas->QueueAnswer(IDYES);
    m_logica->RegistraLogCOO(2);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, kTextoImpressoraNaoResponde);
    const auto logs = LogsLocais();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].lCRG, 1u);
}

// ---------------------------------------------------------------- pending closing and collection

TEST_F(IdentificacaoTeste, DayBegunYesterdayIsPendingUnlessTheCallerAllowsIt) {
    Prepara();
    if (HasFatalFailure()) return;
    // The clock must be set before the day is opened, because that is the date the movement keeps.
    // Moving the clock afterwards leaves the day open and makes it yesterday's.
    Controle("clock 2026-12-13 18:00:00\n");
    ASSERT_TRUE(AberturaDoDia());
    EXPECT_TRUE(m_logica->VerificaFechamentoPendente(false));   // same day: nothing pending
    EXPECT_EQ(m_caixas->count(), 0u);
    Controle("clock 2026-12-14 08:00:00\n");
    EXPECT_FALSE(m_logica->VerificaFechamentoPendente(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text,
              "Fechamento do Dia Pendente\n\nData do Movimento Atual: 13/12/2026\nData da Impressora:      14/12/2026");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
    // With true the pending day no longer stops the caller.
    EXPECT_TRUE(m_logica->VerificaFechamentoPendente(true));
    // The identification stops there too, before any binding question.
    EXPECT_FALSE(m_logica->IdentificaImpressora(false));
    // One box for the refused call, one for the permitted call, which still warns, and one for the
    // identification. No answer was queued, as no binding question may come.
    EXPECT_EQ(m_caixas->count(), 3u);
}

TEST_F(IdentificacaoTeste, CollectionAfterASaleWithChangeStoresTheXReading) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    c.iPonteiroECF = 1;
    // Collection needs both the flag and the ECF pointer, set here directly because no
    // identification runs in this test.
    c.cColetaLeituraX = 1;
    ASSERT_TRUE(AberturaDoDia());
    // 25,00 paid for a 10,00 item gives 15,00 change, which the reading below shows as 150000.
    ASSERT_NO_FATAL_FAILURE(VendeArrozEmDinheiro("2500"));
    tagREG_REL_TROCA_OPERADOR x{};
    ASSERT_TRUE(LeituraXSerial(&x));
    ASSERT_EQ(x.vTroco.int64, 150000);

    // The argument is stored as the record's kind, checked below as cTipo. The values are compared
    // with the reading taken just before, as nothing is sold in between.
    m_logica->ColetaDadosImpressora(2);
    REG_DPL_TROCA_OPERADOR troca{};
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> formas;
    ASSERT_TRUE(CVendaroDados().LeTrocaOperador(kEmpresaDemo, 1, &troca, &formas));
    EXPECT_EQ(troca.vGrandeTotal, x.vGrandeTotal.int64);
    EXPECT_EQ(troca.vVendaBruta, x.vVendaBruta.int64);
    EXPECT_EQ(troca.vVendaLiquida, x.vVendaLiquida.int64);
    EXPECT_EQ(troca.vSangria, x.vSangria.int64);
    EXPECT_EQ(troca.vSuprimento, x.vSuprimento.int64);
    EXPECT_EQ(troca.vTroco, x.vTroco.int64);
    EXPECT_EQ(troca.lCOO, static_cast<uint32_t>(x.lCOO));
    EXPECT_EQ(troca.lHora, x.lHora);
    EXPECT_EQ(troca.iData, x.iData);
    EXPECT_EQ(troca.iPonteiroECF, 1);
    EXPECT_EQ(troca.iUsuario, c.iUsuario);
    EXPECT_EQ(troca.cTipo, 2);
    EXPECT_EQ(troca.cEnviado, 0);
    // Cash is payment form 1 here; it is searched for because the order of the forms isn't part of
    // the contract.
    const auto dinheiro = std::find_if(formas.begin(), formas.end(),
                                       [](const REG_DPL_TROCA_OPERADOR_FORMA_PGTO& f) { return f.iPtrFPgto == 1; });
    ASSERT_NE(dinheiro, formas.end());
    EXPECT_EQ(dinheiro->vVlrFPgto, 100000);   // 25,00 paid less 15,00 change
    const auto eventos = m_janelas->Eventos();
    // Said in the progress window, which then closes: no timed wait.
    ASSERT_GE(eventos.size(), 2u);
    // The success text must be the last thing said before the window closes, so it is looked up by
    // position from the end.
    EXPECT_EQ(eventos[eventos.size() - 2], "texto 3002: Informações coletadas com sucesso");
    EXPECT_EQ(eventos.back(), "fecha 3002");
    EXPECT_EQ(std::count_if(eventos.begin(), eventos.end(), [](const std::string& e) { return e.rfind("modal ", 0) == 0; }),
              0);
}

TEST_F(IdentificacaoTeste, CollectionOffDoesNothingAndAStoreRefusalIsNoSuccess) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    c.iPonteiroECF = 1;
    // Prepara left the flag at 0, so not even the progress window may open.
    m_logica->ColetaDadosImpressora(1);
    EXPECT_TRUE(m_janelas->Eventos().empty());

    c.cColetaLeituraX = 1;
    // File 9 held open by another holder that denies writing (sharing
    // modes are OFD locks, which conflict as between two processes).
    const std::string arquivo9 = Arquivo(ARQ_DPL_TROCA_OPERADOR);
    // Sharing only reads denies writing to others, and OPEN_ALWAYS creates the file if it is
    // missing. The handle must stay alive past the collection, or the lock would be gone when the
    // store is attempted.
    SharedFile outro = SharedFile::Open(arquivo9, GENERIC_READ, FILE_SHARE_READ, OPEN_ALWAYS);
    ASSERT_TRUE(outro.valid());
    m_logica->ColetaDadosImpressora(1);
    const auto eventos = m_janelas->Eventos();
    ASSERT_FALSE(eventos.empty());
    // Looking only for the failure text would miss a success message shown before it, so its
    // absence is checked as well.
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(), "modal 4000: Informações coletadas com sucesso"), 0);
    EXPECT_EQ(eventos.back(), "modal 4000: Não foi possível gravar as informações coletadas da Impressora");
}

// ---------------------------------------------------------------- rights

TEST_F(IdentificacaoTeste, SupervisorGrantsARightWithoutBecomingTheOperator) {
    Prepara();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    // The operator is made a plain user without all rights; otherwise the check would pass without
    // opening the dialog.
    c.iUsuario = 2;
    std::strcpy(c.cNomeUsuario, "CAIXA");
    c.cTodosDireitos = 0;
    c.cEnterComoTab = 0;
    std::strcpy(c.cNumeroSerie, kSerieSimulada);   // a binding held in memory only
    ASSERT_TRUE(CVendaroDados().GravaControle(c));
    // A copy of the whole record and of its file, so that the supervisor's approval can be shown
    // to lend one right without changing who is logged in.
    const REG_DPL_CONTROLE antes = c;
    const auto arquivoAntes = Bytes(ArquivoControle());

    m_tela.usuario = "CAIXA";
    m_tela.senha = "caixa";
    // A valid password isn't enough: the user who signs must hold the right itself.
    EXPECT_FALSE(m_logica->VerificaPermissaoUsuario(12));   // CAIXA has no right 12
    m_tela.usuario = "SUPERVISOR";
    m_tela.senha = "errada";
    EXPECT_FALSE(m_logica->VerificaPermissaoUsuario(12));
    EXPECT_EQ(m_caixas->last().text, "Usuário não cadastrado ou senha inválida.");
    m_tela.senha = "Senha-Sup1";
    EXPECT_TRUE(m_logica->VerificaPermissaoUsuario(12));
    // Two refusals and one approval, each through its own dialog.
    EXPECT_EQ(m_tela.autorizacoes, 3);

    // Compared as raw bytes, so a change in a field that nobody thought to list still fails the
    // test.
    EXPECT_EQ(std::memcmp(&c, &antes, sizeof c), 0);
    EXPECT_EQ(Bytes(ArquivoControle()), arquivoAntes);
    EXPECT_EQ(c.iUsuario, 2);
    EXPECT_STREQ(c.cNumeroSerie, kSerieSimulada);
    const auto* b = reinterpret_cast<const unsigned char*>(&c);
    const auto* a = reinterpret_cast<const unsigned char*>(&antes);
    for (size_t deslocamento : {32, 33, 290, 1459, 1460}) EXPECT_EQ(b[deslocamento], a[deslocamento]);

    // A user with all rights is never asked.
    c.cTodosDireitos = 1;
    EXPECT_TRUE(m_logica->VerificaPermissaoUsuario(12));
    EXPECT_EQ(m_tela.autorizacoes, 3);
}

// ---------------------------------------------------------------- customer

// Customer 2 (CLI1002): credit 1000.00 with instalments of 950.00 and 80.00
// open, so 30.00 beyond the credit; customer 3 (CLI1003): blocked byte, no credit.
const std::vector<std::string> kPosicoes = {
    "UPDATE cliente SET bloqueado = 1 WHERE ponteiro = 3",
    "INSERT INTO credito_cliente (empresa, cliente, credito, informacao) VALUES ('DEMO', 2, 10000000, '')",
};

// Adds open instalments to the fixture so that customer 2 is beyond its credit, and leaves a till
// operator who can't approve the sale alone.
class ClienteTeste : public IdentificacaoTeste {
protected:
    void PreparaCliente() {
        Prepara(kSerieSimulada, false, kPosicoes);
        if (HasFatalFailure()) return;
        REG_DPL_TIPOS_SISTEMAS tipos{};
        tipos.cTipos[1] = 1;
        m_app->SetTiposSistemas(tipos);
        REG_DPL_CONTROLE& c = m_app->GetControle();
        c.iUsuario = 1;   // the session's user posts the instalments
        HMODULE rostal = LoadLibraryA(kBibliotecaRostal);
        ASSERT_NE(rostal, nullptr);
        auto inclui = reinterpret_cast<RostalPosFinCXFn>(GetProcAddress(rostal, "_ROSTAL_DPL_IncluiCXPosFinCliente"));
        // With four implied decimals these are 950,00 and 80,00. Together they make 1.030,00
        // against a credit of 1.000,00, so the balance is 30,00 short.
        for (auto [numero, valor] : {std::pair<uint16_t, int64_t>{1, 9500000}, {2, 800000}}) {
            REG_DPL_POS_FIN_CX p{};
            p.vVlrParcela = valor;
            p.lPtrCliente = 2;
            p.lNrCupom = 10;
            p.iPtrECF = 1;
            p.iNrParcela = numero;
            ASSERT_TRUE(inclui(kEmpresaDemo, c.iUsuario, c.lSessao, &p));
        }
        FreeLibrary(rostal);
        // The operator is CAIXA, without right 12.
        c.iUsuario = 2;
        std::strcpy(c.cNomeUsuario, "CAIXA");
        c.cTodosDireitos = 0;
        // Saved so that disk and memory agree before the tests take their snapshots.
        ASSERT_TRUE(CVendaroDados().GravaControle(c));
    }
};

TEST_F(ClienteTeste, BeyondCreditShowsTheBalanceAndSupervisorKeepsTheCustomer) {
    PreparaCliente();
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    const REG_DPL_CONTROLE antes = c;
    const auto arquivoAntes = Bytes(ArquivoControle());
    // Typed in lower case on purpose: the lookup must still find CLI1002.
    m_tela.textos[ctl::Cliente] = "cli1002";
    m_tela.usuario = "SUPERVISOR";
    m_tela.senha = "Senha-Sup1";
    m_logica->OnKillFocusCliente();
    // The credit field takes eight implied decimals, not four: 30,00 beyond the limit is -30 times
    // 100000000, which no longer fits in 32 bits.
    EXPECT_EQ(m_tela.valores[ctl::LimiteCredito], -30 * 100000000LL);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Prezado usuário.\nA venda para esse cliente está bloqueada pelo sistema financeiro.");
    EXPECT_EQ(m_tela.autorizacoes, 1);
    EXPECT_EQ(m_logica->Venda().cupom.lPonteiroCliente, 2);
    // The customer is marked as accepted once the supervisor approves, and the focus moves on to
    // the seller.
    EXPECT_EQ(m_logica->Venda().clienteAceito, 2u);
    EXPECT_EQ(m_tela.focos.back(), ctl::Vendedor);
    const auto* b = reinterpret_cast<const unsigned char*>(&c);
    const auto* a = reinterpret_cast<const unsigned char*>(&antes);
    for (size_t deslocamento : {32, 33, 290, 1459, 1460}) EXPECT_EQ(b[deslocamento], a[deslocamento]);
    EXPECT_EQ(std::memcmp(&c, &antes, sizeof c), 0);
    EXPECT_EQ(Bytes(ArquivoControle()), arquivoAntes);
}

// The same customer beyond its credit, but signed by a user without the right: sale, customer
// field and credit field are all cleared, and the focus returns to the customer.
TEST_F(ClienteTeste, RefusedAuthorisationRemovesTheCustomer) {
    PreparaCliente();
    if (HasFatalFailure()) return;
    m_tela.textos[ctl::Cliente] = "CLI1002";
    m_tela.usuario = "CAIXA";
    m_tela.senha = "caixa";
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_logica->Venda().cupom.lPonteiroCliente, 0);
    EXPECT_EQ(m_logica->Venda().clienteAceito, 0u);
    EXPECT_EQ(m_tela.posicoes[ctl::Cliente], 0);
    EXPECT_EQ(m_tela.valores[ctl::LimiteCredito], 0);
    // Calling back() on an empty vector is undefined, so the test stops here if no focus was set.
    ASSERT_FALSE(m_tela.focos.empty());
    EXPECT_EQ(m_tela.focos.back(), ctl::Cliente);
}

TEST_F(ClienteTeste, NoCreditNeverBlocksAndExemptCodeIsNotChecked) {
    PreparaCliente();
    if (HasFatalFailure()) return;
    // Without a credit limit there is nothing to exceed, so the customer is accepted with no box
    // even though its blocked byte is set.
    m_tela.textos[ctl::Cliente] = "CLI1003";   // blocked byte, credit 0
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(m_logica->Venda().clienteAceito, 3u);

    // The value written is the control record's own lCodigoCliente, not the number of the customer
    // typed in the field.
    ASSERT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF", "CodigoClienteIsento",
                                 m_app->GetControle().lCodigoCliente),
              ERROR_SUCCESS);
    m_tela.textos[ctl::Cliente] = "CLI1002";   // beyond its credit, but exempt
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(m_tela.autorizacoes, 0);
    EXPECT_EQ(m_logica->Venda().clienteAceito, 2u);
}

// A customer with its own price tables (7 for products, 8 for services) gets
// them in both table fields and both lookups; one without tables gets the
// company's defaults back.
TEST_F(ClienteTeste, CustomersOwnPriceTablesReachTheFieldsAndTheLookups) {
    Prepara(kSerieSimulada, false,
            {"UPDATE cliente SET tab_preco_produto = 7, tab_preco_servico = 8 WHERE ponteiro = 2",
             "UPDATE cliente SET tab_preco_produto = 0, tab_preco_servico = 0 WHERE ponteiro = 3"});
    if (HasFatalFailure()) return;
    REG_DPL_CONTROLE& c = m_app->GetControle();
    // The company's defaults differ from each other and from the customer's 7 and 8, so each
    // number read below tells where it came from.
    c.iTabPrecoProduto = 1;
    c.iTabPrecoServico = 2;
    c.cTodosDireitos = 1;
    m_tela.marcados[ctl::RadioProduto] = true;   // product entry: the product table field is the one shown
    m_tela.textos[ctl::Cliente] = "CLI1002";
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_logica->Venda().cupom.lPonteiroCliente, 2);
    EXPECT_EQ(m_logica->Venda().tabPrecoProduto, 7);
    EXPECT_EQ(m_logica->Venda().tabPrecoServico, 8);
    EXPECT_EQ(m_tela.posicoes[ctl::TabPrecoProduto], 7);
    // The extra parentheses are needed: the comma inside the braces would otherwise split the
    // macro's argument in two.
    EXPECT_EQ((m_tela.valoresBusca[{ctl::Produto, "TabPreco"}]), 7);
    EXPECT_EQ((m_tela.valoresBusca[{ctl::Servico, "TabPreco"}]), 8);
    // Service entry: the service table field shows the customer's table.
    m_tela.marcados[ctl::RadioProduto] = false;
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_tela.posicoes[ctl::TabPrecoServico], 8);
    m_tela.marcados[ctl::RadioProduto] = true;

    // This customer has 0 in both tables, so the previous customer's 7 and 8 must give way to the
    // defaults 1 and 2.
    m_tela.textos[ctl::Cliente] = "CLI1003";
    m_logica->OnKillFocusCliente();
    EXPECT_EQ(m_logica->Venda().tabPrecoProduto, 1);
    EXPECT_EQ(m_tela.posicoes[ctl::TabPrecoProduto], 1);
    EXPECT_EQ((m_tela.valoresBusca[{ctl::Produto, "TabPreco"}]), 1);
    EXPECT_EQ((m_tela.valoresBusca[{ctl::Servico, "TabPreco"}]), 2);
}

TEST_F(ClienteTeste, CentralDatabaseDownKeepsTheCustomer) {
    PreparaCliente();
    if (HasFatalFailure()) return;
    // Cut off only now, because the instalments above are posted through the central database.
    BaseCentralInalcancavel();
    m_tela.textos[ctl::Cliente] = "CLI1002";
    m_logica->OnKillFocusCliente();
    // The only window is the notice that the financial position can't be read. Customer 2 stays in
    // the sale although it is beyond its credit, because an unreachable server must not stop the
    // till.
    EXPECT_EQ(m_janelas->Eventos(),
              std::vector<std::string>{"modal 3000: Servidor Indisponível - Posição Financeira do Cliente!"});
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_EQ(m_logica->Venda().cupom.lPonteiroCliente, 2);
}

TEST(TotalImpressora, TextWithoutCommaHasItsLastTwoDigitsAsCents) {
    // "12345" is read as 123,45 and becomes 1234500 with four implied decimals, the same as the
    // text that already has its comma. A single "5" is five cents, 500, and an empty text is 0.
    EXPECT_EQ(ValorTotalImpressora("12345"), 1234500);
    EXPECT_EQ(ValorTotalImpressora("123,45"), 1234500);
    EXPECT_EQ(ValorTotalImpressora("5"), 500);
    EXPECT_EQ(ValorTotalImpressora(""), 0);
}

}  // namespace
