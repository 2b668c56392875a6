/*
 * Exercises the sending of a till's local coupons, Mapa Resumo, operator changes and COO log to
 * the central database, and the removal of the local files afterwards. The first fixture writes
 * records into the files of company DEMO, then either calls the data class in process or starts a
 * helper process whose bridge follows a small script and logs its calls. What counts as the result
 * is the cEnviado marks in the files, which files are left, the bridge log and the warnings file.
 * The second fixture reuses the same records against a real central database and reads the stored
 * rows back. A session and, for coupons, the ECF and payment form records have to be in place
 * before a run.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "contracts/bridge/Rostal.h"
#include "platform/win/Library.h"

// POSIX leaves this declaration to the program; posix_spawn gets it so that the helper inherits
// the environment.
extern char** environ;

namespace {

constexpr const char* kDemo = "DEMO";
// One day number serves coupons, instalments, log entries and the Mapa Resumo, so all of them
// belong to the same movement day; it shows up in the bridge log as dia=64000.
constexpr uint16_t kDia = 64000;
constexpr uint16_t kECF = 1;
constexpr uint16_t kFilial = 2;
// The session's values for item fields 84 and 86. Both are non-zero so that an item filled in from
// the session can be told from one left at zero.
constexpr uint16_t kValor68 = 77;
constexpr uint8_t kFlag1496 = 5;
// Form pointers of file 16's records 1, 2 and 3: never their record numbers.
constexpr uint16_t kPonteiroForma[4] = {0, 3, 1, 2};

// The unit price follows the product number: products 1, 2 and 3 cost 25000, 50000 and 75000,
// which add up to the 150000 total of coupon 101. Fields 84 and 86 default to zero, the case in
// which the send may fill them in.
REG_DPL_CX_CI Item(uint8_t tipo, int32_t produto, uint16_t campo84 = 0, uint8_t campo86 = 0) {
    REG_DPL_CX_CI i{};
    i.cTipo = tipo;
    i.lPonteiroProduto = produto;
    i.vQuantidade = 10000;
    i.vValorUnitario = 25000 * produto;
    i.iCampo84 = campo84;
    i.cCampo86 = campo86;
    return i;
}

// Despite the field's name, the local instalment holds the record number in file 16; the send
// turns it into the form's pointer. Record 2, for example, has to reach the central database as
// pointer 1.
REG_DPL_CX_CP Parcela(uint16_t registroForma, int64_t valor) {
    REG_DPL_CX_CP p{};
    p.iPonteiroFormaPgto = registroForma;
    p.vValorParcela = valor;
    p.iDataVencimento = kDia;
    return p;
}

// The entry starts out unsent because the record is zeroed first; GravaLog marks it afterwards
// when a test needs a sent one.
REG_DPL_LOGCOO Log(uint8_t tipo, uint32_t coo, uint16_t ecf = kECF) {
    REG_DPL_LOGCOO l{};
    l.cTipoOperacao = tipo;
    l.lCOO = coo;
    l.iData = kDia;
    l.lHora = 90000;
    l.iPonteiroECF = ecf;
    std::strcpy(l.cComputador, "CAIXA-01");
    std::strcpy(l.cNumeroSerie, "BESIM000001");
    std::strcpy(l.cUsuario, "Gerente");
    return l;
}

class EnvioMovimentos : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // Message boxes raised by the code under test land in m_caixa, where the tests count them
        // and read the last one.
        m_caixa = std::make_shared<ScriptedMessageBox>();
        m_caixaEscopo = std::make_unique<ScopedMessageBoxBackend>(m_caixa);
    }
    void TearDown() override {
        // Ends the message box override before the base class tears down, the reverse of the order
        // in SetUp.
        m_caixaEscopo.reset();
        LojaLocalTeste::TearDown();
    }

    // The session record: company DEMO on ECF 1; written to the control file
    // for the helper processes.
    void PreparaSessao(uint16_t u, int32_t l) {
        // This is a reference, so the assignments change the application's own control record, and
        // GravaControle then puts the same values on disk.
        REG_DPL_CONTROLE& c = m_app->GetControle();
        std::strcpy(c.cCodigoEmpresa, kDemo);
        c.iUsuario = u;
        c.lSessao = l;
        c.iPonteiroECF = kECF;
        c.iValor68 = kValor68;
        c.cFlag1496 = kFlag1496;
        ASSERT_TRUE(m_dados.GravaControle(c));
    }

    // Coupons depend on these records: ECF 1 gives them branch 2, seen as filial=2 in the bridge
    // log, and the forms give the pointers for their instalments. Vector position r - 1 becomes
    // record r in the file.
    void EscreveCadastros() {
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        ecf.iFilial = kFilial;
        std::strcpy(ecf.cNumeroSerie, "BESIM000001");
        EscreveArquivo<REG_DPL_ECF>(Caminho(ARQ_DPL_ECF, kDemo), {ecf});
        std::vector<REG_DPL_FORMAPGTO> formas(3);
        for (int r = 1; r <= 3; ++r) formas[r - 1].iPonteiroFormaPgto = kPonteiroForma[r];
        EscreveArquivo(Caminho(ARQ_DPL_FORMAPGTO, kDemo), formas);
    }

    // Coupon 101: items product (field 84 zero), product (field 84 set) and
    // service, two instalments, a cheque for the second. Coupon 102 comes from
    // a pre-sale. Coupon 103: one product, one instalment.
    void GravaTresCupons() {
        // The same header is reused for the three coupons, so a field set for one carries over to
        // the next unless it is changed. On empty files they become records 1, 2 and 3, the
        // numbers the tests use to mark them.
        REG_DPL_CX_CC c{};
        c.iDataEmissao = kDia;
        c.iPonteiroECF = kECF;
        c.lNumeroCupom = 101;
        c.vValorTotal = 150000;
        const std::vector<REG_DPL_CX_CI> itens1 = {Item(0, 1), Item(0, 2, 9, 4), Item(1, 3)};
        const std::vector<REG_DPL_CX_CP> parcelas1 = {Parcela(1, 100000), Parcela(2, 50000)};
        std::vector<REG_DPL_CX_CP_CHQ> cheques1(1);
        // Instalments are counted from zero here, so 1 ties the cheque to the second one, whose
        // 50000 it matches.
        cheques1[0].iNrParcela = 1;
        cheques1[0].vValorCheque = 50000;
        std::strcpy(cheques1[0].cNrCheque, "000123");
        ASSERT_TRUE(m_dados.GravaCupomFiscal(kDemo, c, &itens1, &parcelas1, &cheques1, "Consumidor Um"));

        c.lNumeroCupom = 102;
        c.lSeqPreVenda = 5;
        c.iMAPreVenda = 300;
        const std::vector<REG_DPL_CX_CI> itens2 = {Item(0, 4)};
        const std::vector<REG_DPL_CX_CP> parcelas2 = {Parcela(3, 100000)};
        const std::vector<REG_DPL_CX_CP_CHQ> nenhum;
        ASSERT_TRUE(m_dados.GravaCupomFiscal(kDemo, c, &itens2, &parcelas2, &nenhum, ""));

        c.lNumeroCupom = 103;
        // The pre-sale fields still hold coupon 102's values. Left as they are, they would make
        // 103 a pre-sale coupon as well, and its item would no longer take the session's values.
        c.lSeqPreVenda = 0;
        c.iMAPreVenda = 0;
        const std::vector<REG_DPL_CX_CI> itens3 = {Item(0, 5)};
        const std::vector<REG_DPL_CX_CP> parcelas3 = {Parcela(1, 125000)};
        ASSERT_TRUE(m_dados.GravaCupomFiscal(kDemo, c, &itens3, &parcelas3, &nenhum, ""));
    }

    // On an empty file this becomes record 1, with its two rates in a separate file. The Z
    // reduction number 7 reappears as 0007 in the warning about another ECF.
    void GravaMapa(uint16_t ecf = kECF) {
        REG_DPL_MAPA_RESUMO m{};
        m.iDataMovimento = kDia;
        m.iPonteiroECF = ecf;
        m.iContReducaoZ = 7;
        m.lCOOInicial = 101;
        m.lCOOFinal = 104;
        std::vector<REG_DPL_MR_ALIQ> aliquotas(2);
        aliquotas[0].iAliq = 1700;
        aliquotas[1].iAliq = 500;
        ASSERT_TRUE(m_dados.GravaMapaResumo(kDemo, 0, m, &aliquotas));
    }

    // Change i gets COO 200 + i and its own time, so three changes are 201, 202 and 203 and can be
    // told apart in the bridge log. The kind alternates 2, 1, 2, and each change has one payment
    // form line.
    void GravaTrocas(int n, uint16_t ecf = kECF) {
        for (int i = 1; i <= n; ++i) {
            REG_DPL_TROCA_OPERADOR t{};
            t.lCOO = 200 + i;
            t.iData = kDia;
            t.lHora = 100000 + i;
            t.iPonteiroECF = ecf;
            t.cTipo = static_cast<uint8_t>(1 + i % 2);
            std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> formas(1);
            formas[0].iPtrFPgto = 1;
            ASSERT_TRUE(m_dados.GravaTrocaOperador(kDemo, t, &formas));
        }
    }

    int32_t GravaLog(const REG_DPL_LOGCOO& log, bool enviado) {
        int32_t registro = 0;
        // Expectations rather than assertions, because a fatal assertion cannot be used in a
        // function that returns a value. The record number handed back is the one that has to be
        // marked.
        EXPECT_TRUE(m_dados.GravaLogCOO(kDemo, log, &registro, TRUE));
        if (enviado) {
            EXPECT_TRUE(m_dados.MarcaLogCOOEnviado(kDemo, registro));
        }
        return registro;
    }

    // Position 0 is what precedes record 1, so a position in the result is a record number: three
    // coupons give a size of 4, and coupon 101 is at 1.
    std::vector<REG_DPL_CX_CC> Cupons() { return LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC, kDemo)); }
    std::vector<REG_DPL_LOGCOO> Logs() { return LeTodos<REG_DPL_LOGCOO>(Caminho(ARQ_DPL_LOGCOO, kDemo)); }

    // The bytes of movement files 1 to 10 (empty for a missing file or a
    // folder in its place).
    std::map<int, std::vector<unsigned char>> Movimentos() {
        std::map<int, std::vector<unsigned char>> m;
        // Files 1 to 5 are the coupon files, with the headers in 1 and the items in 3.
        for (uint16_t n = 1; n <= 10; ++n) {
            const std::string c = Caminho(n, kDemo);
            m[n] = std::filesystem::is_regular_file(c) ? LeBytes(c) : std::vector<unsigned char>{};
        }
        return m;
    }

    // ---- the scripted bridge, run through the helper beside it

    static std::string PastaRoteiro() { return ZtBinDir() + "rostal_roteiro/"; }

    // Replaces the whole script. A line gives an action (recusa, falha or pausa), the bridge entry
    // and, if wanted, which call it applies to, by coo= or chamada=; an empty script lets all
    // calls through. The stream is a temporary, so the text is on disk before a helper starts.
    void Roteiro(const std::string& texto) { std::ofstream(m_root.path() + "rostal-roteiro.txt") << texto; }

    // A missing log gives an empty list, which is how a test sees that the bridge was not called.
    // Lines of successive runs pile up in the same log unless a test removes it.
    std::vector<std::string> LinhasLog() {
        std::vector<std::string> linhas;
        std::ifstream f(m_root.path() + "rostal-roteiro.log");
        for (std::string l; std::getline(f, l);) linhas.push_back(l);
        return linhas;
    }

    // The log lines of an entry's accepted or refused calls, keys cut off
    // after the COO.
    std::vector<std::string> Chamadas(const std::string& entrada) {
        std::vector<std::string> v;
        // The blank after the name makes the match cover the whole entry name, not just the start
        // of a longer one.
        for (const std::string& l : LinhasLog())
            if (l.rfind(entrada + " ", 0) == 0) v.push_back(l);
        return v;
    }

    // Starts the helper and returns without waiting, so that a test can kill it halfway; RodaEnvio
    // is the variant that waits. A failed start gives -1, which Espera passes on, so it matches
    // neither of the expected exit codes 0 and 1.
    pid_t Inicia(const std::string& programa, bool semLogCOO) {
        std::vector<std::string> args = {programa, m_instalacao, semLogCOO ? "1" : "0"};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args has to be complete before this
        // loop and stay alive until the spawn call has returned.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int erro = posix_spawn(&pid, programa.c_str(), &acoes, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acoes);
        EXPECT_EQ(erro, 0) << programa;
        return erro == 0 ? pid : -1;
    }

    static int Espera(pid_t pid) {
        int status = 0;
        // A pid of -1 must not get through to waitpid, which would take it as a wait for whichever
        // child ends first. A helper ended by a signal also gives -1.
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // 0: the run answered true, 1: false.
    int RodaEnvio(bool semLogCOO, const std::string& programa = PastaRoteiro() + "zt_envio_ajudante") {
        return Espera(Inicia(programa, semLogCOO));
    }

    CVendaroDados m_dados;
    // Overrides the clock for as long as the fixture lives. The date of a closing log entry is
    // later compared with PegaDMAHoje, and ten in the morning keeps that comparison away from
    // midnight.
    ZTClockOverrideRegistro m_relogio{10, 12, 2026, 10, 0, 0};
    std::shared_ptr<ScriptedMessageBox> m_caixa;
    std::unique_ptr<ScopedMessageBoxBackend> m_caixaEscopo;
};

// ---------------------------------------------------------------- without a bridge call

TEST_F(EnvioMovimentos, NadaPendenteVerdadeiroSemTocarArquivo) {
    PreparaSessao(1, 44);
    EscreveCadastros();
    GravaTresCupons();
    GravaMapa();
    GravaTrocas(1);
    GravaLog(Log(16, 100), true);
    for (int r = 1; r <= 3; ++r) ASSERT_TRUE(m_dados.MarcaCupomEnviado(kDemo, r));
    ASSERT_TRUE(m_dados.MarcaMapaResumoEnviado(kDemo, 1));
    ASSERT_TRUE(m_dados.MarcaTrocaOperadorEnviada(kDemo, 1));
    const auto antes = Movimentos();
    // The COO log takes part in this run (last argument false), yet no start or closing entry is
    // added. Nor are the files removed, although everything in them is sent: with nothing pending
    // the run leaves the bytes as they were.
    EXPECT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, 44, false));
    EXPECT_EQ(Movimentos(), antes);
}

// Any entry not yet central keeps the log, a kind-16 entry too (a run's
// closing entry the bridge refused).
TEST_F(EnvioMovimentos, LogSoERemovidoSemEntradaPendente) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<uint8_t, bool>> entradas;   // kind, sent
        bool removido;
    };
    const Caso casos[] = {
        {"so uma entrada de fecho pendente", {{16, false}}, false},
        {"so uma abertura pendente", {{5, false}}, false},
        {"tudo enviado", {{16, true}, {5, true}}, true},
        {"vinculo e abertura pendentes", {{16, false}, {5, false}}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without a log, so entries of the case before cannot count as pending.
        std::filesystem::remove(Caminho(ARQ_DPL_LOGCOO, kDemo));
        for (const auto& [tipo, enviado] : c.entradas) GravaLog(Log(tipo, 50), enviado);
        // Keeping the file is no failure: the answer is true in both outcomes, and only the file's
        // presence tells them apart.
        EXPECT_TRUE(m_dados.RemoveArquivoLogCOO(kDemo, 1, 1));
        EXPECT_EQ(std::filesystem::exists(Caminho(ARQ_DPL_LOGCOO, kDemo)), !c.removido);
    }
}

// The changes and their payment form lines lie in two files that stay or go together. One pending
// change keeps both, and the call still answers true.
TEST_F(EnvioMovimentos, TrocaDeOperadorPendenteGuardaOsArquivos) {
    GravaTrocas(1);
    EXPECT_TRUE(m_dados.RemoveArquivosTrocaOperador(kDemo, 1, 1));
    EXPECT_TRUE(std::filesystem::exists(Caminho(ARQ_DPL_TROCA_OPERADOR, kDemo)));
    EXPECT_TRUE(std::filesystem::exists(Caminho(ARQ_DPL_TROCA_OPERADOR_FPGTO, kDemo)));
    ASSERT_TRUE(m_dados.MarcaTrocaOperadorEnviada(kDemo, 1));
    EXPECT_TRUE(m_dados.RemoveArquivosTrocaOperador(kDemo, 1, 1));
    EXPECT_FALSE(std::filesystem::exists(Caminho(ARQ_DPL_TROCA_OPERADOR, kDemo)));
    EXPECT_FALSE(std::filesystem::exists(Caminho(ARQ_DPL_TROCA_OPERADOR_FPGTO, kDemo)));
}

TEST_F(EnvioMovimentos, CuponsSoSaemSemPendenteEUmArquivoPresoAvisaESegue) {
    PreparaSessao(1, 44);
    EscreveCadastros();
    GravaTresCupons();
    // With coupons pending, none of the five files goes, and that is not an error.
    EXPECT_TRUE(m_dados.RemoveArquivosCupons(kDemo, 1, 44));
    for (uint16_t n = 1; n <= 5; ++n) EXPECT_TRUE(std::filesystem::exists(Caminho(n, kDemo))) << n;

    for (int r = 1; r <= 3; ++r) ASSERT_TRUE(m_dados.MarcaCupomEnviado(kDemo, r));
    // A folder with something in it where file 3 lies cannot be removed.
    const std::string c3 = Caminho(ARQ_DPL_CX_CI, kDemo);
    // The file has to go first, since a folder cannot be created where a regular file lies.
    std::filesystem::remove(c3);
    std::filesystem::create_directories(c3);
    std::ofstream(c3 + "/x") << "x";
    EXPECT_TRUE(m_dados.RemoveArquivosCupons(kDemo, 1, 44));
    // Only the blocked file is left: files 4 and 5 went after the failure on 3, and the operator
    // got a single message naming the path.
    for (uint16_t n = 1; n <= 5; ++n) EXPECT_EQ(std::filesystem::exists(Caminho(n, kDemo)), n == 3) << n;
    ASSERT_EQ(m_caixa->count(), 1u);
    EXPECT_EQ(m_caixa->last().text, "Não foi possível remover o arquivos " + c3 + ".");
    EXPECT_EQ(m_caixa->last().caption, "Tovra ECF - Duplano");
}

// ---------------------------------------------------------------- scripted bridge

TEST_F(EnvioMovimentos, ResumoImpossivelFalsoSemEnviarNemRemover) {
    PreparaSessao(1, 44);
    EscreveCadastros();
    GravaTresCupons();
    GravaMapa();
    // A folder in the log's place makes the COO log unreadable. The run takes the log into account
    // (false below), so it has to give up before the first bridge call, leaving the coupons and
    // the Mapa Resumo unsent and unmarked.
    std::filesystem::create_directories(Caminho(ARQ_DPL_LOGCOO, kDemo));
    const auto antes = Movimentos();
    EXPECT_EQ(RodaEnvio(false), 1);
    EXPECT_TRUE(LinhasLog().empty());
    EXPECT_EQ(Movimentos(), antes);
    EXPECT_TRUE(std::filesystem::is_directory(Caminho(ARQ_DPL_LOGCOO, kDemo)));
}

// The bridge answers false for coupon 102: refused by the central database
// (it holds another coupon under that key, which sending again cannot
// change), the coupon is reported with the refusal and the coupons after it
// and the day's Mapa Resumo still go up; the connection lost, it is
// reported as such and the step ends (the next run sends the rest).
TEST_F(EnvioMovimentos, CupomRecusadoNaoParaOsSeguintesNemOMapaEConexaoPerdidaPara) {
    struct Caso {
        const char* acao;
        // Number of coupon calls expected in the bridge log: a refusal at 102 still lets 103
        // through, which makes 3; a lost connection ends the step after 2.
        size_t chamadas;
        // Whether the run got past coupon 102. It decides both the Mapa Resumo call and the mark
        // of coupon 103.
        bool mapa;
        const char* aviso;
    };
    const Caso casos[] = {
        {"recusa", 3, true,
         "Cupom COO 000102 (ECF 1) não enviado: cupom recusado pela base central: OnAtuMovECF_CuponsFiscais "
         "recusado pelo roteiro"},
        {"falha", 2, false,
         "Cupom COO 000102 (ECF 1) não enviado: a base central deixou de responder (cupom); vai no próximo envio"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.acao);
        // Both cases share one installation folder, so movement files, bridge log and warnings are
        // cleared; otherwise the second case would count the calls and warnings of the first.
        for (uint16_t n = 1; n <= 10; ++n) std::filesystem::remove(Caminho(n, kDemo));
        std::filesystem::remove(m_root.path() + "rostal-roteiro.log");
        std::filesystem::remove(m_root.path() + "envio-avisos.txt");
        // User 3 and session 55 differ from the other tests' values, so the u= and l= parts of the
        // log lines show that the control record reached the bridge.
        PreparaSessao(3, 55);
        EscreveCadastros();
        GravaTresCupons();
        GravaMapa();
        Roteiro(std::string(caso.acao) + " OnAtuMovECF_CuponsFiscais coo=102\n");
        // One coupon left unsent makes the whole run false, even when everything after it went up.
        EXPECT_EQ(RodaEnvio(true), 1);
        const auto cupons = Chamadas("OnAtuMovECF_CuponsFiscais");
        ASSERT_EQ(cupons.size(), caso.chamadas);
        EXPECT_EQ(cupons[0], "OnAtuMovECF_CuponsFiscais ecf=1 dia=64000 coo=101 filial=2 u=3 l=55 aceito");
        EXPECT_EQ(cupons[1], "OnAtuMovECF_CuponsFiscais ecf=1 dia=64000 coo=102 filial=2 u=3 l=55 recusado");
        if (caso.chamadas > 2) {
            EXPECT_EQ(cupons[2], "OnAtuMovECF_CuponsFiscais ecf=1 dia=64000 coo=103 filial=2 u=3 l=55 aceito");
        }
        EXPECT_EQ(Chamadas("OnAtuMovECF_MapaResumo").size(), caso.mapa ? 1u : 0u);
        const auto c = Cupons();
        ASSERT_EQ(c.size(), 4u);
        EXPECT_EQ(c[1].cEnviado, 1);
        EXPECT_EQ(c[2].cEnviado, 0);
        EXPECT_EQ(c[3].cEnviado, caso.mapa ? 1 : 0);
        // The Mapa Resumo went up and is marked; the coupon files stay while
        // the refused coupon is pending.
        const bool mapaGuardado = std::filesystem::exists(Caminho(ARQ_DPL_MAPA_RESUMO, kDemo));
        // This test leaves open whether the Mapa Resumo file outlives the run; its mark is checked
        // only when the file is there.
        if (mapaGuardado) {
            EXPECT_EQ(LeTodos<REG_DPL_MAPA_RESUMO>(Caminho(ARQ_DPL_MAPA_RESUMO, kDemo)).at(1).cEnviado,
                      caso.mapa ? 1 : 0);
        }
        for (uint16_t n = 1; n <= 5; ++n) EXPECT_TRUE(std::filesystem::exists(Caminho(n, kDemo))) << n;
        // The coupon is named for the operator with what happened to it.
        std::ifstream avisos(m_root.path() + "envio-avisos.txt");
        std::string linha;
        std::getline(avisos, linha);
        EXPECT_EQ(linha, caso.aviso);
        // Exactly one warning: neither the coupons that went up nor those not tried after a lost
        // connection are reported.
        EXPECT_FALSE(std::getline(avisos, linha));
    }
}

// A coupon the till cannot put together (here one naming ECF 0, which no
// ECF record answers) is reported with its COO; the coupons after it and the
// day's Mapa Resumo still go up.
TEST_F(EnvioMovimentos, CupomIlegivelAvisadoEOsOutrosSobem) {
    PreparaSessao(3, 55);
    EscreveCadastros();
    // The ECF number stays at zero. This coupon is written first, so it is record 1 and the good
    // ones become records 2 to 4, which puts the failure ahead of everything that must still go
    // up.
    REG_DPL_CX_CC semECF{};
    semECF.iDataEmissao = kDia;
    semECF.lNumeroCupom = 7;
    const std::vector<REG_DPL_CX_CI> itens = {Item(0, 1)};
    const std::vector<REG_DPL_CX_CP> parcelas = {Parcela(1, 25000)};
    const std::vector<REG_DPL_CX_CP_CHQ> nenhum;
    ASSERT_TRUE(m_dados.GravaCupomFiscal(kDemo, semECF, &itens, &parcelas, &nenhum, ""));
    GravaTresCupons();
    GravaMapa();
    Roteiro("");
    EXPECT_EQ(RodaEnvio(true), 1);
    // Four coupons are on file but only three calls are made: the unreadable one is stopped in the
    // till and does not reach the bridge.
    EXPECT_EQ(Chamadas("OnAtuMovECF_CuponsFiscais").size(), 3u);
    EXPECT_EQ(Chamadas("OnAtuMovECF_MapaResumo").size(), 1u);
    const auto c = Cupons();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[1].cEnviado, 0);
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(c[i].cEnviado, 1) << i;
    std::ifstream avisos(m_root.path() + "envio-avisos.txt");
    std::string linha;
    std::getline(avisos, linha);
    EXPECT_EQ(linha, "Cupom COO 000007 (ECF 0) não enviado: ECF desconhecido");
    EXPECT_FALSE(std::getline(avisos, linha));
}

TEST_F(EnvioMovimentos, TrocaRecusadaNaoImpedeAsSeguintes) {
    PreparaSessao(1, 44);
    GravaTrocas(3);
    // Picks the second call by its position, which is the change with COO 202 because changes go
    // up in record order. The run is false, yet records 1 and 3 end up marked.
    Roteiro("recusa OnAtuMovECF_TrocaOperador chamada=2\n");
    EXPECT_EQ(RodaEnvio(true), 1);
    const auto trocas = Chamadas("OnAtuMovECF_TrocaOperador");
    ASSERT_EQ(trocas.size(), 3u);
    EXPECT_NE(trocas[0].find("coo=201"), std::string::npos);
    EXPECT_NE(trocas[1].find("coo=202"), std::string::npos);
    EXPECT_NE(trocas[1].find("recusado"), std::string::npos);
    EXPECT_NE(trocas[2].find("coo=203"), std::string::npos);
    EXPECT_NE(trocas[2].find("aceito"), std::string::npos);
    const auto t = LeTodos<REG_DPL_TROCA_OPERADOR>(Caminho(ARQ_DPL_TROCA_OPERADOR, kDemo));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].cEnviado, 1);
    EXPECT_EQ(t[2].cEnviado, 0);
    EXPECT_EQ(t[3].cEnviado, 1);
}

// Another till's Mapa Resumo and operator change copied into this till's
// files (ECF 2, the session's is 1): neither goes to the bridge nor is
// marked; each is named with its ECF and file, and the run is no success,
// so nothing is removed.
TEST_F(EnvioMovimentos, MapaETrocaDeOutroECFNaoSaemDesteCaixa) {
    PreparaSessao(1, 44);
    EscreveCadastros();
    GravaMapa(kECF + 1);
    GravaTrocas(1, kECF + 1);
    Roteiro("");
    EXPECT_EQ(RodaEnvio(true), 1);
    EXPECT_TRUE(Chamadas("OnAtuMovECF_MapaResumo").empty());
    EXPECT_TRUE(Chamadas("OnAtuMovECF_TrocaOperador").empty());
    const auto mapas = LeTodos<REG_DPL_MAPA_RESUMO>(Caminho(ARQ_DPL_MAPA_RESUMO, kDemo));
    ASSERT_EQ(mapas.size(), 2u);
    EXPECT_EQ(mapas[1].cEnviado, 0);
    const auto trocas = LeTodos<REG_DPL_TROCA_OPERADOR>(Caminho(ARQ_DPL_TROCA_OPERADOR, kDemo));
    ASSERT_EQ(trocas.size(), 2u);
    EXPECT_EQ(trocas[1].cEnviado, 0);
    std::ifstream avisos(m_root.path() + "envio-avisos.txt");
    // The extra parentheses keep this from being parsed as a function declaration. The warnings
    // are searched as one text, so their order does not matter.
    std::string texto((std::istreambuf_iterator<char>(avisos)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("Mapa Resumo da redução Z 0007 do ECF 2 em " + Caminho(ARQ_DPL_MAPA_RESUMO, kDemo) +
                         ": de outro ECF (este caixa é o ECF 1)"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("Troca de operador COO 000201 do ECF 2 em " + Caminho(ARQ_DPL_TROCA_OPERADOR, kDemo) +
                         ": de outro ECF (este caixa é o ECF 1)"),
              std::string::npos)
        << texto;
}

// The run removes the sent log and writes its closing entry (kind 16) as
// record 1 of a new file; the bridge refuses it. That entry is not central:
// the next run sends it before marking it, and the file keeps it until then.
TEST_F(EnvioMovimentos, EntradaDeFechoRecusadaESeguraEEnviadaNaProximaPassagem) {
    PreparaSessao(1, 44);
    GravaLog(Log(16, 100), true);    // the binding's copy, central
    GravaLog(Log(5, 101), false);    // a day opening, pending
    // Without a selector, each GravaLogCOO call is refused. Pending entries go up through
    // OnAtuMovECF_LogCOO, which stays open, so the day opening is sent and the old log removed
    // before the closing entry fails.
    Roteiro("recusa GravaLogCOO\n");
    EXPECT_EQ(RodaEnvio(false), 1);
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].cTipoOperacao, 16);
    EXPECT_EQ(logs[1].cEnviado, 0);
    // The refused closing entry counts as pending, so the removal keeps the file while still
    // answering true.
    EXPECT_TRUE(m_dados.RemoveArquivoLogCOO(kDemo, 1, 44));
    ASSERT_TRUE(std::filesystem::exists(Caminho(ARQ_DPL_LOGCOO, kDemo)));

    Roteiro("");
    EXPECT_EQ(RodaEnvio(false), 0);
    bool enviada = false;
    // The log holds the lines of both runs. COO 101 with kind 16 can only be the closing entry:
    // the binding's copy has COO 100, and the opening with COO 101 is of kind 5.
    for (const std::string& l : Chamadas("OnAtuMovECF_LogCOO"))
        enviada = enviada || (l.find("coo=101 tipo=16") != std::string::npos && l.find("aceito") != std::string::npos);
    EXPECT_TRUE(enviada) << ::testing::PrintToString(LinhasLog());
}

TEST_F(EnvioMovimentos, MortoDentroDoSegundoCupomNadaSePerde) {
    PreparaSessao(1, 44);
    EscreveCadastros();
    GravaTresCupons();
    GravaMapa();
    // The bridge stops inside the call for coupon 102 and leaves a marker file, so the kill falls
    // at a known point: 101 accepted, 102 begun but not answered.
    Roteiro("pausa OnAtuMovECF_CuponsFiscais coo=102\n");
    const auto antes = Movimentos();
    const pid_t pid = Inicia(PastaRoteiro() + "zt_envio_ajudante", true);
    ASSERT_GT(pid, 0);
    const std::string marca = m_root.path() + "rostal-roteiro.pausa";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every millisecond, for at most 60 seconds, so a helper that does not reach the pause
    // fails the test rather than hanging it.
    while (!std::filesystem::exists(marca) && std::chrono::steady_clock::now() < limite) {
        const timespec umMs{0, 1000 * 1000};
        nanosleep(&umMs, nullptr);
    }
    ASSERT_TRUE(std::filesystem::exists(marca));
    // SIGKILL gives the helper no chance to tidy up, so what is on disk afterwards is just what it
    // had already written.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    // Waits here directly instead of through Espera, which turns a death by signal into a plain
    // -1.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));

    auto depois = Movimentos();
    const auto c = Cupons();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1].cEnviado, 1);
    EXPECT_EQ(c[2].cEnviado, 0);
    EXPECT_EQ(c[3].cEnviado, 0);
    // File 1, the coupon headers, is the only one allowed to differ, by the mark of coupon 101.
    // That mark is written as soon as the bridge accepts a coupon, not at the end of the run.
    for (uint16_t n = 2; n <= 10; ++n) EXPECT_EQ(depois.at(n), antes.at(n)) << n;
    ASSERT_EQ(Chamadas("OnAtuMovECF_CuponsFiscais").size(), 2u);
    EXPECT_NE(Chamadas("OnAtuMovECF_CuponsFiscais")[1].find("coo=102"), std::string::npos);

    Roteiro("");
    std::filesystem::remove(marca);
    EXPECT_EQ(RodaEnvio(true), 0);
    const auto linhas = LinhasLog();
    // The first two lines belong to the killed run, for coupons 101 and 102. The second run adds
    // four: all three coupons, including the already marked 101, and then the Mapa Resumo. Sending
    // a coupon twice therefore has to be harmless on the central side.
    const std::vector<std::string> segundaVez(linhas.begin() + 2, linhas.end());
    ASSERT_EQ(segundaVez.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(segundaVez[i].find("coo=" + std::to_string(101 + i)), std::string::npos) << segundaVez[i];
        EXPECT_NE(segundaVez[i].find("aceito"), std::string::npos);
    }
    EXPECT_EQ(segundaVez[3], "OnAtuMovECF_MapaResumo ecf=1 dia=64000 u=1 l=44 aceito");
    const auto marcados = Cupons();
    ASSERT_EQ(marcados.size(), 4u);
    for (size_t r = 1; r < marcados.size(); ++r) EXPECT_EQ(marcados[r].cEnviado, 1) << r;
    // Nothing of the Mapa Resumo is pending any more: its files are gone.
    EXPECT_FALSE(std::filesystem::exists(Caminho(ARQ_DPL_MAPA_RESUMO, kDemo)));
}

// ---------------------------------------------------------------- the real bridge

class EnvioMovimentosCentral : public EnvioMovimentos, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // Runs in a fixed order: the test database first, then the demo data, whose load returns the
    // session number (0 for failure), and then the control record, which needs that number.
    bool Prepara() {
        if (!m_teste.Prepara(GetParam())) return false;
        OpcoesDemo opcoes;
        opcoes.produtos = 10;
        opcoes.servicos = 4;
        opcoes.clientes = 4;
        // Two users, since the operator change test goes on as user 2 in the session opened here.
        opcoes.usuarios = {{1, "Gerente", "Abc-123", true, std::string(33, '0')},
                           {2, "Caixa", "Caixa-456", false, std::string(33, '0')}};
        m_sessao = ZtCarregaBaseDemo(m_base, opcoes, kDemo);
        if (m_sessao == 0) return false;
        PreparaSessao(1, m_sessao);
        EscreveCadastros();
        // A fatal assertion in PreparaSessao leaves only that helper, not this one, so the failure
        // state is asked for here.
        return !HasFailure();
    }

    long long Conta(const std::string& sql) {
        // Starts at -1 so that a query which delivers nothing cannot pass for a count of zero.
        long long n = -1;
        m_base.Sessao() << sql, soci::into(n);
        return n;
    }

    // Rebuilds the records of one coupon as the central database keeps them: the registro column
    // holds the record's bytes in hex, decoded straight into R. The rows are fetched by ordem,
    // which counts from 1 without gaps, so ordem 1 ends up at position 0.
    template <typename R>
    std::vector<R> Registros(const std::string& tabela, long long coo) {
        std::vector<R> v;
        const long long n = Conta("SELECT COUNT(*) FROM " + tabela + " WHERE coo = " + std::to_string(coo));
        for (long long ordem = 1; ordem <= n; ++ordem) {
            std::string hex;
            m_base.Sessao() << "SELECT registro FROM " + tabela + " WHERE coo = :c AND ordem = :o", soci::use(coo),
                soci::use(ordem), soci::into(hex);
            R r{};
            EXPECT_TRUE(DeHex(hex, &r, sizeof r));
            v.push_back(r);
        }
        return v;
    }

    ZtBaseTeste m_teste;
    // Declared after m_teste, so it is destroyed before it.
    CBaseCentral m_base;
    int32_t m_sessao = 0;
};

TEST_P(EnvioMovimentosCentral, DuasPassagensGuardamCadaCupomUmaVez) {
    ZT_PREPARA(Prepara());
    GravaTresCupons();
    GravaMapa();
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, true));
    const auto marcados = Cupons();
    ASSERT_EQ(marcados.size(), 4u);
    for (size_t r = 1; r < marcados.size(); ++r) EXPECT_EQ(marcados[r].cEnviado, 1) << r;
    EXPECT_FALSE(std::filesystem::exists(Caminho(ARQ_DPL_MAPA_RESUMO, kDemo)));
    EXPECT_FALSE(std::filesystem::exists(Caminho(ARQ_DPL_MR_ALIQ, kDemo)));

    // The mark of coupon 103 lost (as by a crash right after the bridge took
    // it): the next run sends all three again.
    auto cupons = Cupons();
    cupons[3].cEnviado = 0;
    // Position 0 is no record, and EscreveArquivo expects the records from number 1 on, so it has
    // to be dropped before writing back.
    cupons.erase(cupons.begin());
    EscreveArquivo(Caminho(ARQ_DPL_CX_CC, kDemo), cupons);
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, true));
    EXPECT_EQ(Cupons().at(3).cEnviado, 1);

    // Coupons sent twice are still stored once, and so are their parts: 3 + 1 + 1 items, 2 + 1 + 1
    // instalments and one cheque.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom WHERE filial = 2 AND ecf = 1 AND data = 64000"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom_item"), 5);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom_parcela"), 4);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom_cheque"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM mapa_resumo"), 1);

    // Instalments carry the form's pointer, not its record number.
    EXPECT_EQ(Conta("SELECT forma_pgto FROM cupom_parcela WHERE coo = 101 AND ordem = 1"), kPonteiroForma[1]);
    EXPECT_EQ(Conta("SELECT forma_pgto FROM cupom_parcela WHERE coo = 101 AND ordem = 2"), kPonteiroForma[2]);
    EXPECT_EQ(Conta("SELECT forma_pgto FROM cupom_parcela WHERE coo = 102 AND ordem = 1"), kPonteiroForma[3]);
    // The pointer has to be right inside the stored record too, not just in the forma_pgto column.
    const auto parcelas = Registros<REG_DPL_CX_CP>("cupom_parcela", 101);
    ASSERT_EQ(parcelas.size(), 2u);
    EXPECT_EQ(parcelas[1].iPonteiroFormaPgto, kPonteiroForma[2]);

    // Product items of a coupon not from a pre-sale take the session's
    // values where theirs is zero; service items and pre-sale coupons keep theirs.
    struct Esperado {
        long long coo;
        size_t item;
        uint16_t campo84;
        uint8_t campo86;
    };
    // Items are counted from 0. Those of 101/0 and 103/0 were zero and become 77 and 5; 101/1
    // keeps its own 9 and 4; the service 101/2 and the pre-sale item 102/0 stay at zero.
    const Esperado esperados[] = {{101, 0, kValor68, kFlag1496}, {101, 1, 9, 4}, {101, 2, 0, 0},
                                  {102, 0, 0, 0},                {103, 0, kValor68, kFlag1496}};
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(std::to_string(e.coo) + "/" + std::to_string(e.item));
        const auto itens = Registros<REG_DPL_CX_CI>("cupom_item", e.coo);
        ASSERT_GT(itens.size(), e.item);
        EXPECT_EQ(itens[e.item].iCampo84, e.campo84);
        EXPECT_EQ(itens[e.item].cCampo86, e.campo86);
    }
    // The local items stay as the sale wrote them.
    EXPECT_EQ(LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI, kDemo)).at(1).iCampo84, 0);

    // A successful send removes the Mapa Resumo files but leaves the coupon files; those go
    // through this separate call, which needs all coupons marked.
    EXPECT_TRUE(m_dados.RemoveArquivosCupons(kDemo, 1, m_sessao));
    for (uint16_t n = 1; n <= 5; ++n) EXPECT_FALSE(std::filesystem::exists(Caminho(n, kDemo))) << n;
    EXPECT_EQ(m_caixa->count(), 0u);
}

TEST_P(EnvioMovimentosCentral, LogCOOAntesEDepoisDoEnvio) {
    ZT_PREPARA(Prepara());
    GravaTresCupons();
    GravaLog(Log(16, 100), true);   // the binding's copy
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, false));
    auto logs = Logs();
    // The start entry stays pending (no entry of the log was pending when the
    // run began); the closing one is central and marked.
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_EQ(logs[2].cTipoOperacao, 17);
    EXPECT_EQ(logs[2].cEnviado, 0);
    EXPECT_EQ(logs[3].cTipoOperacao, 16);
    EXPECT_EQ(logs[3].cEnviado, 1);
    EXPECT_EQ(logs[3].iData, PegaDMAHoje());
    HMODULE rostal = LoadLibraryA(kBibliotecaRostal);
    ASSERT_NE(rostal, nullptr);
    const auto le = reinterpret_cast<RostalLogCOOEcfFn>(GetProcAddress(rostal, "_ROSTAL_DPL_LeUltimoLogCOO"));
    REG_DPL_LOGCOO central{};
    // The result is kept and asserted only after FreeLibrary, so the library is released on a
    // failed read as well. A missing entry point counts as not read.
    const bool lido = le && le(kDemo, 1, m_sessao, kECF, &central);
    FreeLibrary(rostal);
    ASSERT_TRUE(lido);
    EXPECT_EQ(central.cTipoOperacao, 16);
    // The closing entry has no COO of its own; it repeats that of the last log entry of this ECF.
    EXPECT_EQ(central.lCOO, 100u);
    EXPECT_STREQ(central.cComputador, "CAIXA-01");   // unmasked

    // The next run sends the start entry; the file then holds only the new
    // closing entry.
    GravaTrocas(1);
    // Taken before logs is read again, because the next run removes the file that holds this start
    // entry.
    const int32_t horaInicio = logs[2].lHora;
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, false));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM log_coo WHERE tipo = 17 AND coo = 100 AND hora = " +
                    std::to_string(horaInicio)),
              1);
    logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].cTipoOperacao, 16);
    EXPECT_EQ(logs[1].cEnviado, 1);

    // semLogCOO: the COO log is left alone.
    GravaTrocas(1);
    const auto antes = LeBytes(Caminho(ARQ_DPL_LOGCOO, kDemo));
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, true));
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_LOGCOO, kDemo)), antes);
}

TEST_P(EnvioMovimentosCentral, PrimeiraEntradaDeArquivoNovoChegaAoCentral) {
    ZT_PREPARA(Prepara());
    GravaLog(Log(5, 300), false);   // a day opening after the file was removed
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, false));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM log_coo WHERE tipo = 5 AND coo = 300"), 1);
    // Here the start entry goes up in the same run, because the opening was already pending when
    // the run began. With the whole log central, the file is replaced by one holding just the
    // closing entry.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM log_coo WHERE tipo = 17 AND coo = 300"), 1);
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].cTipoOperacao, 16);
    EXPECT_EQ(logs[1].cEnviado, 1);
}

TEST_P(EnvioMovimentosCentral, SemEntradaDoECFNenhumaEntradaEscrita) {
    ZT_PREPARA(Prepara());
    GravaTresCupons();
    // The only entry is of ECF 9, so the session's ECF 1 has no last COO for a start or closing
    // entry to carry. The coupons go up all the same.
    GravaLog(Log(5, 300, /*ecf=*/9), true);
    const auto antes = LeBytes(Caminho(ARQ_DPL_LOGCOO, kDemo));
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 1, m_sessao, false));
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_LOGCOO, kDemo)), antes);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM log_coo_ultimo"), 0);
}

// After an operator change the till keeps its session number and runs as the
// incoming user of the same company.
TEST_P(EnvioMovimentosCentral, DepoisDaTrocaDeOperadorOEnvioPassa) {
    ZT_PREPARA(Prepara());
    // The rule this relies on: a session serves every active user of its company.
    ASSERT_TRUE(SessaoValida(m_base, m_sessao, kDemo, 2));
    // Rewrites the control record with user 2 but the same session number, as the till has it
    // after the change.
    PreparaSessao(2, m_sessao);
    GravaTresCupons();
    GravaTrocas(2);
    GravaLog(Log(16, 100), true);
    ASSERT_TRUE(m_dados.AtualizaMovimentosECF(kDemo, 2, m_sessao, false));
    // The coupons are stored under the user of the run, not the user who opened the session.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM cupom WHERE usuario = 2"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM troca_operador"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM log_coo_ultimo"), 1);
}

// Each TEST_P above runs once per backend, so the SQL in these tests has to be valid in both
// SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, EnvioMovimentosCentral,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

}  // namespace
