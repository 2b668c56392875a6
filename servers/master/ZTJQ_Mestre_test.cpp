/*
 * Drives the master-data server in two ways: as a CZTJQ_Mestre built inside the test process, and
 * as the separate program Tabrin reached through CoCreateInstance. The base fixture prepares the
 * company folder, the central database rows and the session; the derived one also registers Tabrin
 * as a local server. Both kinds of test check results through return codes and through the bytes
 * left in JQMESTRE.DAT and JQMESLOG.DAT. Where Inicializa has to succeed, a master record must be
 * on disk first and a cash server must be registered where the server object can reach it.
 */
#include "servers/master/ZTJQ_Mestre.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/master/testing/CaixaFalso.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "suite/dunmar/ConexaoMestre.h"

namespace {

// A company with a folder, a user and a session in the embedded central database.
class ZTJQ_Mestre : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        // InicializaGravaHojeNaDataInicialUmaVez reads these two numbers back from
        // GetPeriodoIntegracao, 9500 at byte 4 and 9600 at byte 6, so they must change together
        // with it.
        base.Sessao() << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
                         " VALUES ('LOJA', 1, 9500, 9600)";
        // A failed ASSERT inside the helper returns only from the helper. This wrapper makes SetUp
        // stop as well, so no test runs with m_sessao still 0.
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
    }
    void TearDown() override {
        // The class table belongs to the process and outlives the fixture. Without this removal a
        // fake registered by one test would still answer in the next, and the test that expects
        // REGDB_E_CLASSNOTREG could not rely on its absence.
        ZtComRemoveClasse(CLSID_ZTJQ_Caixa);
        ZtComRemoveClasse(CLSID_ZTJQ_Mestre);
    }
    // A master record whose start date is still zero on disk.
    void GravaMestreSemData() {
        CZTJQ_Mestre objeto;
        // The result is ignored on purpose: the folder has no JQMESTRE.DAT yet. The call is still
        // needed, because it binds the object to the company and session that Grava then works
        // with.
        objeto.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(objeto.Grava(r), S_OK);
        ASSERT_EQ(LeCampo<uint16_t>(ConteudoArquivo(m_pasta + "JQMESTRE.DAT"), 12), 0);
    }

    // Pins this process to 14/12/2026 09:05. The Tabrin program is another process and does not
    // see this override.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    int32_t m_sessao = 0;
};

TEST_F(ZTJQ_Mestre, InicializaGravaHojeNaDataInicialUmaVez) {
    GravaMestreSemData();
    RegistraCaixaFalso();
    ZeraChamadasCaixaFalso();
    CZTJQ_Mestre objeto;
    ASSERT_EQ(objeto.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
    const std::string disco = ConteudoArquivo(m_pasta + "JQMESTRE.DAT");
    EXPECT_EQ(LeCampo<uint16_t>(disco, 12), MontaDMA(14, 12, 2026));
    // The length 10 is passed explicitly because the structure may contain zero bytes, which would
    // end a string built from the pointer alone.
    EXPECT_EQ(LeCampo<uint16_t>(std::string(reinterpret_cast<const char*>(objeto.Base().GetPeriodoIntegracao()), 10), 4), 9500);
    EXPECT_EQ(LeCampo<uint16_t>(std::string(reinterpret_cast<const char*>(objeto.Base().GetPeriodoIntegracao()), 10), 6), 9600);
    // The next day's start leaves the stored date alone.
    m_relogio.Define(15, 12, 2026, 8, 0);
    CZTJQ_Mestre outro;
    ASSERT_EQ(outro.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
    EXPECT_EQ(LeCampo<uint16_t>(ConteudoArquivo(m_pasta + "JQMESTRE.DAT"), 12), MontaDMA(14, 12, 2026));
    // The cash server is only activated: its Inicializa waits for a first call.
    EXPECT_EQ(ChamadasCaixaFalso("Inicializa"), 0);
}

TEST_F(ZTJQ_Mestre, SemServidorDeCaixaRegistradoInicializaRespondeClasseNaoRegistrada) {
    GravaMestreSemData();
    CZTJQ_Mestre objeto;
    EXPECT_EQ(objeto.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), REGDB_E_CLASSNOTREG);
    // The failed activation leaves the date at zero, so a later start that finds the cash server
    // can still fill it in.
    EXPECT_EQ(LeCampo<uint16_t>(ConteudoArquivo(m_pasta + "JQMESTRE.DAT"), 12), 0);
}

TEST_F(ZTJQ_Mestre, SessaoRecusadaPelaBaseCentral) {
    GravaMestreSemData();
    RegistraCaixaFalso();
    CZTJQ_Mestre objeto;
    // The fixture created only m_sessao, so the next number stands for a session the central
    // database does not hold.
    EXPECT_EQ(objeto.Inicializa("LOJA", 1, m_sessao + 1, kCompilacaoMestre), kPradexSessaoRecusada);
}

TEST_F(ZTJQ_Mestre, QuantidadeDeECFsDaBaseCentral) {
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 1, 'A')";
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 2, 1, 'B')";
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('OUTRA', 1, 1, 'C')";
    }
    CZTJQ_Mestre objeto;
    // The result is not checked, since this test writes no master record. The count below still
    // answers S_OK, because it depends on the company and session and not on JQMESTRE.DAT.
    objeto.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
    // 9 is neither expected answer, so a call that returned S_OK without writing the count would
    // show up. The OUTRA row must stay out of the total, which leaves 2.
    uint16_t quantidade = 9;
    EXPECT_EQ(objeto.Base().PegaQuantidadeECFs(&quantidade), S_OK);
    EXPECT_EQ(quantidade, 2);
    EXPECT_EQ(objeto.Base().PegaQuantidadeECFs(nullptr), static_cast<HRESULT>(0x80040858u));
    CMestreBase semSessao;
    EXPECT_EQ(semSessao.PegaQuantidadeECFs(&quantidade), kPradexSessaoRecusada);
    // The variable held 2 from the earlier call, so 0 proves that a refused call clears the
    // output.
    EXPECT_EQ(quantidade, 0);
}

TEST_F(ZTJQ_Mestre, MetodosDasProximasEtapasAindaNaoServidos) {
    CZTJQ_Mestre objeto;
    // The upgrade is served: before Inicializa it has no folder (2075).
    EXPECT_EQ(objeto.AtualizaVersoes(1, 1, 1), static_cast<HRESULT>(0x8004081Bu));
    // Served: an object bound to no company is refused by the central database.
    tagREG_LISTA_ECF_CLIENTES clientes{};
    EXPECT_EQ(objeto.LeTodosClientesECFDuplano(&clientes), kPradexSessaoRecusada);
}

// The program Tabrin, started on demand by the client's activation.
class Tabrin : public ZTJQ_Mestre {
protected:
    void SetUp() override {
        ZTJQ_Mestre::SetUp();
        // A launched program inherits the environment as it stands at launch, so both variables
        // are set before any test activates Tabrin.
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_EQ(RegistraServidor(InfoTabrin(), ZtBinDir() + "Tabrin"), S_OK);
    }
    void TearDown() override {
        // Cleared so that later tests in this process, and programs they start, do not inherit
        // these settings.
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
        ZTJQ_Mestre::TearDown();
    }
};

TEST_F(Tabrin, ClienteSemServidorRodando) {
    std::set<std::string> antes, depois;
    ListaArquivos(m_pasta, antes);
    {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        // Build 1306 is refused with its own code, 0x800406C4, and not with the missing-record
        // code 0x80043EB7 seen below, so the build is checked before the master record is opened.
        EXPECT_EQ(mestre->Inicializa("LOJA", 1, m_sessao, 1306), static_cast<HRESULT>(0x800406C4u));
    }
    ListaArquivos(m_pasta, depois);
    // ListaArquivos collects paths, so equal sets mean that the refused client made the server
    // create or delete no file, not even a log.
    EXPECT_EQ(antes, depois);

    std::unique_ptr<IZTJQ_Mestre> mestre;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
    // The low word 0x3EB7 is 16055, the same number that the log line ends with.
    EXPECT_EQ(mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
    const std::string log = ConteudoArquivo(m_pasta + "JQMESLOG.DAT");
    // Exactly one line; the server runs on the real clock: "(dd/mm/yy hh:mm) ",
    // then the server's name and the message.
    const std::string mensagem = "Tabrin: Falha ao abrir arquivo : " + m_pasta + "JQMESTRE.DAT, Erro: 16055\r\n";
    // The prefix takes 17 characters: "(" 1, date 8, space 1, time 5, ")" 1 and space 1. Being an
    // ASSERT, it also keeps the indexing below within the string.
    ASSERT_EQ(log.size(), 17 + mensagem.size()) << log;
    EXPECT_EQ(log.substr(17), mensagem);
    for (size_t i : {size_t(1), size_t(2), size_t(4), size_t(5), size_t(7), size_t(8), size_t(10), size_t(11),
                     size_t(13), size_t(14)})
        EXPECT_TRUE(log[i] >= '0' && log[i] <= '9') << log;
    // Starts from substr(0, 1), a string, because adding two char values directly would sum their
    // codes instead of joining them.
    EXPECT_EQ(log.substr(0, 1) + log[3] + log[6] + log[9] + log[12] + log.substr(15, 2), "(// :) ");
    _REG_JQ_MESTREPS r{};
    // The object stays usable after the failed Inicializa: Grava creates the missing file. The
    // record passed in is all zeros, yet version 10 comes back from the disk and from Le, so Grava
    // sets the version itself.
    EXPECT_EQ(mestre->Grava(r), S_OK);
    const std::string disco = ConteudoArquivo(m_pasta + "JQMESTRE.DAT");
    ASSERT_EQ(disco.size(), 512u);
    EXPECT_EQ(LeCampo<uint16_t>(disco, 0), 10);
    _REG_JQ_MESTREPS lido{};
    EXPECT_EQ(mestre->Le(&lido), S_OK);
    EXPECT_EQ(lido.iVersaoSistema, 10);
    EXPECT_EQ(mestre->Finaliza(), S_OK);
}

TEST_F(Tabrin, RegServerPelaLinhaDeComando) {
    // SetUp has already registered Tabrin. Removing that entry first means the path found at the
    // end can only come from the -RegServer run.
    ASSERT_EQ(DesregistraServidor(InfoTabrin()), S_OK);
    EXPECT_EQ(ZtComServidorLocal(CLSID_ZTJQ_Mestre), "");
    // The single quotes keep a folder name with spaces as one word for the shell that std::system
    // starts.
    const std::string comando = "'" + ZtBinDir() + "Tabrin' -RegServer";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    EXPECT_EQ(ZtComServidorLocal(CLSID_ZTJQ_Mestre), ZtBinDir() + "Tabrin");
}

TEST_F(Tabrin, ConexaoMestreAtivaEInicializaAntesDaPrimeiraChamada) {
    CConexaoMestre conexao;
    // S_OK here although the folder has no master record: at this point the connection has not yet
    // run the server's own Inicializa.
    ASSERT_EQ(conexao.Inicializa("LOJA", 1, m_sessao), S_OK);
    // The deferred Inicializa fails (no master record) and its failure is the call's.
    uint16_t a = 0, b = 0, c = 0;
    EXPECT_EQ(conexao->GetVersoes(&a, &b, &c), static_cast<HRESULT>(0x80043EB7u));
}

TEST_F(Tabrin, ForaDoPeriodoDoSistemaLogCOOEModoRespondemErro) {
    GravaMestreSemData();
    RegistraCaixaFalso();
    // Two registrations are needed: the one above serves the in-process object that writes the log
    // entry, and this one lets Tabrin, which cannot see this process's class table, start the fake
    // as a program.
    ASSERT_EQ(RegistraServidor(InfoCaixaFalso(), ProgramaCaixaFalso()), S_OK);
    {
        // A bound ECF in December 2026: its last entry is the binding (16).
        CZTJQ_Mestre objeto;
        ASSERT_EQ(objeto.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
        _REG_JQ_LOGCOO log{};
        log.iPonteiroECF = 1;
        log.iData = MontaDMA(14, 12, 2026);
        log.cTipoOperacao = 16;
        std::memcpy(log.cNumeroSerial, "BE0001", 6);
        int32_t posicao = 0;
        ASSERT_EQ(objeto.GravaLogCOO(0, log, &posicao), S_OK);
    }
    struct Caso {
        WORD dia, mes, ano;
        bool foraDoPeriodo;
    };
    // The first two cases sit on either side of the turn of the year, the last day inside and the
    // first day outside; the third lies well past it. Inicializa succeeds in all three, and only
    // the two reads change their answer.
    for (const Caso c : {Caso{31, 12, 2026, false}, Caso{1, 1, 2027, true}, Caso{15, 3, 2027, true}}) {
        // Labels a failure with the date as one number: 2026 * 10000 + 12 * 100 + 31 gives
        // 20261231.
        SCOPED_TRACE(c.ano * 10000 + c.mes * 100 + c.dia);
        // Tabrin runs on the machine's clock: the setting's real moment is the
        // machine's too, not this process's pinned one.
        const FonteHoraReal pinada = DefineFonteHoraReal(HoraLocalDaMaquina);
        // Must be built while the machine's time source is in place; the pinned source is put back
        // right after. It is declared before mestre, so the interface is released before the clock
        // setting ends.
        ZTClockOverrideRegistro relogio(c.dia, c.mes, c.ano, 0, 5);
        DefineFonteHoraReal(pinada);
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        ASSERT_EQ(mestre->Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
        _REG_JQ_LOGCOO ultimo{};
        uint8_t modo = 9;
        const HRESULT leitura = mestre->LeUltimoLogCOO(1, &ultimo);
        const HRESULT hrModo = mestre->GetModoOperacao(1, &modo);
        if (c.foraDoPeriodo) {
            EXPECT_EQ(leitura, static_cast<HRESULT>(0x80040000u | 2081));
            EXPECT_EQ(hrModo, static_cast<HRESULT>(0x80040000u | 2081));
            EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find("fora do período do sistema"), std::string::npos);
        } else {
            EXPECT_EQ(leitura, S_OK);
            EXPECT_EQ(ultimo.cTipoOperacao, 16);
            // The date is the one stored with the entry, not the 31/12/2026 that Tabrin's clock
            // shows in this case.
            EXPECT_EQ(ultimo.iData, MontaDMA(14, 12, 2026));
            EXPECT_EQ(hrModo, S_OK);
            EXPECT_EQ(modo, 1);
        }
        EXPECT_EQ(mestre->Finaliza(), S_OK);
    }
}

}  // namespace
