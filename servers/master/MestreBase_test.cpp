/*
 * Checks CMestreBase on real files in a test root: the error numbers it returns, the lines it
 * logs, the bytes it leaves in JQMESTRE.DAT and what it reads back from them. Most tests first
 * bind the store to company LOJA with Liga, because before that the store has no data folder and
 * its file methods answer 2075. Results are then compared on disk as well as through the
 * interface, so an error made the same way in writing and reading cannot cancel itself out. Two
 * tests fork other processes to cover the folder mark and simultaneous logging.
 */
#include "servers/master/MestreBase.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/files/ZTArqMarca.h"
#include "foundation/registry/Aplicativo.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"
#include "servers/master/ZTJQ_Mestre.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Gives each test its own registered company folder, fixed registry values and a fixed clock. Log
// and Mestre read the files directly, without going through the store under test.
class MestreBase : public ZtRootTest {
protected:
    void SetUp() override {
        // The returned path must end in a separator, since file names are appended to it directly.
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        // Grava takes the CNPJ and the version in the program name from these values; the
        // round-trip test expects exactly them on disk, whatever the caller's record holds.
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "CNPJ", "12.345.678/0001-95");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, "Versao", "2.7");
    }
    // Binds the store to the company; its Inicializa fails without a master
    // record, yet the company stays bound.
    void Liga(CMestreBase& base) { base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre); }
    std::string Log() { return ConteudoArquivo(m_pasta + "JQMESLOG.DAT"); }
    std::string Mestre() { return ConteudoArquivo(m_pasta + "JQMESTRE.DAT"); }

    // Log prefixes and "today" become exact values: (14/12/26 09:05) and 14/12/2026. The override
    // holds in this process, not in a program started with exec.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
};

TEST_F(MestreBase, GeraHResultErro) {
    // The number goes into the low half: 16021 is 0x3E95, so the result is 0x80040000 | 0x3E95 =
    // 0x80043E95.
    EXPECT_EQ(CMestreBase::GeraHResultErro(16021), static_cast<HRESULT>(0x80043E95u));
    EXPECT_EQ(CMestreBase::GeraHResultErro(2136), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(CMestreBase::GeraHResultErro(1732), static_cast<HRESULT>(0x800406C4u));
    // This is already an operating-system HRESULT. Merging 0x80040000 into it would change nothing
    // here, but the facility 0x8007 must survive for callers to recognise it.
    EXPECT_EQ(CMestreBase::GeraHResultErro(static_cast<int>(0x80070005u)), static_cast<HRESULT>(0x80070005u));
}

TEST_F(MestreBase, AntesDeInicializaTudoResponde2075ENadaECriado) {
    std::set<std::string> antes, depois;
    ListaArquivos(m_root.path(), antes);
    CMestreBase base;
    _REG_JQ_MESTREPS reg{};
    uint16_t a = 0, b = 0, c = 0;
    int32_t pos = 0;
    const char dados[16] = {};
    // 2075 is 0x81B.
    const HRESULT esperado = static_cast<HRESULT>(0x8004081Bu);
    struct Caso {
        const char* nome;
        HRESULT hr;
    } casos[] = {
        {"Le", base.Le(&reg)},
        {"Grava", base.Grava(reg)},
        {"GetVersoes", base.GetVersoes(&a, &b, &c)},
        {"GravaVersaoDados", base.GravaVersaoDados(10)},
        {"GravaRegistroGuardado", base.GravaRegistroGuardado(m_pasta + "X.DAT", 16, dados, 0, &pos)},
        {"LeRegistros", base.LeRegistros(m_pasta + "JQMESTRE.DAT", 16, [](int32_t, const uint8_t*) { return true; })},
    };
    for (const Caso& k : casos) EXPECT_EQ(k.hr, esperado) << k.nome;
    // Logging must also be harmless before binding: with no data folder there is no log path, and
    // the file listing below has to stay unchanged.
    base.GravaLog("nada %d", 1);
    ListaArquivos(m_root.path(), depois);
    EXPECT_EQ(antes, depois);
}

TEST_F(MestreBase, EmpresaSemPastaResponde2075) {
    CMestreBase base;
    EXPECT_EQ(base.Inicializa("SEMPASTA", 1, 1, kCompilacaoMestre), static_cast<HRESULT>(0x8004081Bu));
    _REG_JQ_MESTREPS reg{};
    EXPECT_EQ(base.Grava(reg), static_cast<HRESULT>(0x8004081Bu));
}

TEST_F(MestreBase, CompilacaoDiferenteOuOmitidaERecusada) {
    // 0 plays the omitted number; a new object per value keeps one refusal from influencing the
    // next.
    for (uint16_t compilacao : {uint16_t(0), uint16_t(1306), uint16_t(1308)}) {
        CMestreBase base;
        EXPECT_EQ(base.Inicializa("LOJA", 1, 1, compilacao), static_cast<HRESULT>(0x800406C4u));
        _REG_JQ_MESTREPS reg{};
        EXPECT_EQ(base.Grava(reg), static_cast<HRESULT>(0x8004081Bu));   // nothing was kept
    }
    // The log lives in the company's data folder, so a client refused before being bound has
    // nowhere to write its failure.
    EXPECT_EQ(Log(), "");
}

TEST_F(MestreBase, SemMestreInicializaFalhaComUmaLinhaEGravaCriaVersao10) {
    CMestreBase base;
    // 16055 is 0x3EB7. The session is prepared properly, so the missing master record is what
    // makes this call fail.
    EXPECT_EQ(base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
    EXPECT_EQ(Log(), "(14/12/26 09:05) Tabrin: Falha ao abrir arquivo : " + m_pasta + "JQMESTRE.DAT, Erro: 16055\r\n");
    _REG_JQ_MESTREPS reg{};
    reg.iVersaoSistema = 3;
    // Grava works after the failed Inicializa because the company stays bound; this is how the
    // first master record of a new company comes to exist.
    ASSERT_EQ(base.Grava(reg), S_OK);
    const std::string disco = Mestre();
    ASSERT_EQ(disco.size(), 512u);
    // The version in a new file is this build's, 10, and not the 3 passed in by the caller.
    EXPECT_EQ(LeCampo<uint16_t>(disco, 0), 10);
    uint16_t vs = 0, vd = 0, di = 0;
    EXPECT_EQ(base.GetVersoes(&vs, &vd, &di), S_OK);
    EXPECT_EQ(vs, 10);
    EXPECT_EQ(vd, 10);
    EXPECT_EQ(di, PegaDMAHoje());
}

TEST_F(MestreBase, GetVersoesSemArquivo) {
    CMestreBase base;
    Liga(base);
    // The 7s are there to be overwritten: even when it fails, GetVersoes fills its outputs, with
    // the build's own version in the first and zero in the other two.
    uint16_t vs = 0, vd = 7, di = 7;
    EXPECT_EQ(base.GetVersoes(&vs, &vd, &di), static_cast<HRESULT>(0x80043EB7u));
    EXPECT_EQ(vs, 10);
    EXPECT_EQ(vd, 0);
    EXPECT_EQ(di, 0);
    EXPECT_EQ(base.GetVersoes(nullptr, &vd, &di), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(base.Le(nullptr), static_cast<HRESULT>(0x80040858u));
}

TEST_F(MestreBase, RegistroMestreIdaEVolta) {
    CMestreBase base;
    Liga(base);
    _REG_JQ_MESTREPS e;
    std::memset(&e, 0, sizeof e);
    e.vPercentualMaximoDesconto = 125000;
    e.vVlrMaximoDinheiro = 5000000;
    e.vVlrMaximoCheque = 1500000;                 // 150.0000: never stored
    e.lUltimoMDV = 77;
    // The three account pointers use twelve different byte values, so a swapped field, a shifted
    // offset or a wrong byte order shows up in the disk checks.
    e.lPtrCtaContabilMDVVendaLiquida = 0x01020304;
    e.lPtrCtaContabilMDVSuprimento = 0x05060708;
    e.lPtrCtaContabilMDVSangria = 0x090A0B0C;
    e.lPtrClasseProdutoBalanca = -5;
    e.iVersaoSistema = 3;                         // the stored version wins
    e.iQuantidadeTerminais = 4;
    e.iDataInicialSistema = 0;
    e.iTabPrecoProduto = 0;
    e.iTabPrecoServico = 2;
    e.iMensagem = 9;
    e.cUtilizaDAV = 1;
    e.cPodeAlterarDAVImpressa = 2;
    e.cIntegrarAutFN = 1;
    e.cAvisaEstoqueNegativoDAV = 1;
    // Without a terminator in the source, the writer has to cut the text itself: 31 characters go
    // to offsets 64 to 94 and byte 95 is the zero.
    std::memset(e.cNomeRelDAV, 'R', 32);          // 32 characters, no zero
    std::strcpy(e.cCNPJSoftwareHouse, "99.999.999/9999-99");
    std::strcpy(e.cNomePAF, "Outro PAF");
    std::memset(e.cDescricaoTotTEF, 'T', 17);
    std::memset(e.cFiller, 'x', sizeof e.cFiller);
    std::memset(e.cFiller4, 'y', sizeof e.cFiller4);
    ASSERT_EQ(base.Grava(e), S_OK);

    const std::string d = Mestre();
    ASSERT_EQ(d.size(), 512u);
    // The disk layout, by an offset table of this test's own.
    EXPECT_EQ(LeCampo<uint16_t>(d, 0), 10);
    EXPECT_EQ(LeCampo<uint16_t>(d, 2), 4);
    EXPECT_EQ(LeCampo<uint16_t>(d, 12), 0);
    EXPECT_EQ(LeCampo<int64_t>(d, 16), 5000000);
    EXPECT_EQ(d.substr(64, 31), std::string(31, 'R'));
    EXPECT_EQ(d[95], 0);
    // The flag is stored as given, 2; it is the reading side that turns anything unexpected into
    // 0.
    EXPECT_EQ(d[96], 2);
    EXPECT_EQ(d.substr(97, 18), "12.345.678/0001-95");
    EXPECT_EQ(d.substr(116, 14), std::string("Tovra ECF 2.7\0", 14));
    EXPECT_EQ(d[131], 1);
    EXPECT_EQ(LeCampo<int64_t>(d, 132), 125000);
    EXPECT_EQ(LeCampo<uint16_t>(d, 144), 0);
    EXPECT_EQ(LeCampo<uint16_t>(d, 146), 2);
    EXPECT_EQ(LeCampo<uint16_t>(d, 152), 9);
    EXPECT_EQ(d[159], 1);
    EXPECT_EQ(LeCampo<int32_t>(d, 160), -5);
    EXPECT_EQ(d.substr(168, 16), std::string(16, 'T'));
    EXPECT_EQ(LeCampo<uint32_t>(d, 188), 77u);
    EXPECT_EQ(d[193], 1);
    // Offsets 198, 202 and 206 are not multiples of four: the disk record is packed, so its fields
    // cannot be read by laying an aligned struct over it.
    EXPECT_EQ(LeCampo<uint32_t>(d, 198), 0x01020304u);
    EXPECT_EQ(LeCampo<uint32_t>(d, 202), 0x05060708u);
    EXPECT_EQ(LeCampo<uint32_t>(d, 206), 0x090A0B0Cu);
    // The caller's fillers were set to 'x' and 'y'; zeros here show that they never reach the
    // disk.
    for (size_t i : {size_t(30), size_t(36), size_t(63), size_t(115), size_t(130), size_t(154), size_t(184),
                     size_t(194), size_t(197), size_t(210), size_t(511)})
        EXPECT_EQ(d[i], 0) << "reserved byte " << i;

    _REG_JQ_MESTREPS l;
    // A non-zero fill proves that Le really writes the fields expected to be zero.
    std::memset(&l, 0x55, sizeof l);
    ASSERT_EQ(base.Le(&l), S_OK);
    EXPECT_EQ(l.iTabPrecoProduto, 1);                    // 0 reads as 1
    EXPECT_EQ(l.iTabPrecoServico, 2);
    EXPECT_EQ(l.iDataInicialSistema, MontaDMA(14, 12, 2026));   // 0 reads as today
    EXPECT_EQ(l.vVlrMaximoCheque, 0);
    EXPECT_EQ(l.cPodeAlterarDAVImpressa, 0);             // stored 2, read 0
    EXPECT_EQ(std::string(l.cNomeRelDAV), std::string(31, 'R'));
    EXPECT_EQ(std::string(l.cCNPJSoftwareHouse), "12.345.678/0001-95");
    EXPECT_EQ(std::string(l.cNomePAF), "Tovra ECF 2.7");
    EXPECT_EQ(std::string(l.cDescricaoTotTEF), std::string(16, 'T'));
    EXPECT_EQ(l.iVersaoSistema, 10);
    EXPECT_EQ(l.lPtrCtaContabilMDVSangria, 0x090A0B0Cu);
    EXPECT_EQ(l.cIntegrarAutFN, 1);
    EXPECT_EQ(l.cAvisaEstoqueNegativoDAV, 1);
    for (char c : l.cFiller) EXPECT_EQ(c, 0);
    for (char c : l.cFiller4) EXPECT_EQ(c, 0);
    e.cPodeAlterarDAVImpressa = 1;
    ASSERT_EQ(base.Grava(e), S_OK);
    ASSERT_EQ(base.Le(&l), S_OK);
    EXPECT_EQ(l.cPodeAlterarDAVImpressa, 1);
}

// The upgrade chain starts from the stored version. If an ordinary Grava put 10, or the caller's
// 3, over a stored 7, the chain would start at the wrong step.
TEST_F(MestreBase, GravaMantemAVersaoGuardada) {
    CMestreBase base;
    Liga(base);
    _REG_JQ_MESTREPS e{};
    ASSERT_EQ(base.Grava(e), S_OK);
    ASSERT_EQ(base.GravaVersaoDados(7), S_OK);
    e.iVersaoSistema = 3;
    ASSERT_EQ(base.Grava(e), S_OK);
    EXPECT_EQ(LeCampo<uint16_t>(Mestre(), 0), 7);
}

TEST_F(MestreBase, MarcaOcupadaPorOutroProcesso) {
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Arquivos", "TempoMarca", 300);
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    if (filho == 0) {
        int r = 0;
        // The mark is held for as long as this object lives, so the child must stay inside this
        // block.
        CZTArqMarca marca(&r, m_pasta.c_str(), 1);
        char c = r == 0 ? 'k' : 'f';
        if (write(canal[1], &c, 1) != 1) _exit(1);
        // Keeps the mark held until the parent kills the child; _exit above and below avoids
        // running the parent's test cleanup in the copy.
        pause();
        _exit(0);
    }
    char c = 0;
    // Waits until the child reports the mark as taken; without this, Grava could run first and
    // succeed.
    ASSERT_EQ(read(canal[0], &c, 1), 1);
    ASSERT_EQ(c, 'k');
    CMestreBase base;
    Liga(base);
    _REG_JQ_MESTREPS e{};
    const HRESULT hr = base.Grava(e);
    // The child is ended and collected before the checks on Grava's result, so a failed
    // expectation does not leave it behind.
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    close(canal[0]);
    close(canal[1]);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80043F61u));
    const std::string log = Log();
    const std::string linha = "(14/12/26 09:05) Tabrin: Falha ao marcar arquivo : " + m_pasta + "JQMESTRE.DAT, Erro: 16225\r\n";
    // Searches instead of comparing the whole log, because Liga runs first and can log a failure
    // of its own.
    EXPECT_NE(log.find(linha), std::string::npos) << log;
    // The mark comes before the open, so a refused mark must leave no master record.
    EXPECT_EQ(Mestre(), "");
}

TEST_F(MestreBase, OitoProcessosCinquentaFalhasCadaUmLinhasInteiras) {
    std::vector<pid_t> filhos;
    const std::string programa = ZtBinDir() + "zt_tabrin_cliente";
    // Prepared once before forking, so all eight clients share one valid session.
    const std::string sessao = std::to_string(PreparaEmpresaComSessao("LOJA", {1}));
    for (int i = 0; i < 8; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            execl(programa.c_str(), programa.c_str(), "LOJA", "50", sessao.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails; the status check below then reports it.
            _exit(127);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string log = Log();
    const std::string sufixo = "Tabrin: Falha ao abrir arquivo : " + m_pasta + "JQMESTRE.DAT, Erro: 16055\r\n";
    size_t linhas = 0, inicio = 0;
    while (inicio < log.size()) {
        const size_t fim = log.find("\r\n", inicio);
        ASSERT_NE(fim, std::string::npos);
        // The prefix "(dd/mm/yy hh:mm) " has 17 characters. Interleaved writes would break a
        // line's length or its suffix.
        const std::string linha = log.substr(inicio, fim + 2 - inicio);
        // "(dd/mm/yy hh:mm) ", the server's name, then the message: the child's
        // clock is the real one.
        ASSERT_EQ(linha.size(), 17 + sufixo.size()) << linha;
        EXPECT_EQ(linha[0], '(');
        EXPECT_EQ(linha.substr(17), sufixo);
        ++linhas;
        inicio = fim + 2;
    }
    // 8 processes times 50 failures; a smaller count would mean that one process overwrote
    // another's line.
    EXPECT_EQ(linhas, 400u);
}

TEST_F(MestreBase, DigestPelaRotinaDaBibliotecaOuZeradoSemEla) {
    const struct {
        const char* texto;
        const char* md5;
    } casos[] = {{"", "d41d8cd98f00b204e9800998ecf8427e"}, {"abc", "900150983cd24fb0d6963f7d28e17f72"}};
    {
        CMestreBase base;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.texto);
            char saida[33];
            std::memset(saida, 'z', sizeof saida);
            base.GeraDigestMD5(c.texto, saida);
            EXPECT_EQ(std::string(saida, 32), c.md5);
            EXPECT_EQ(saida[32], 0);
        }
    }
    // The library's routine hidden: the digest is 33 zero bytes.
    { std::ofstream(m_root.path() + kNuvrelOcultaMD5String); }
    // Built after the hiding file exists, so its digest member is created with the routine already
    // missing.
    CMestreBase base;
    char saida[33];
    std::memset(saida, 'z', sizeof saida);
    base.GeraDigestMD5("abc", saida);
    for (char c : saida) EXPECT_EQ(c, 0);

    EXPECT_TRUE(CMestreBase::DigestConfere("ABCdef", "abcDEF", 6));
    EXPECT_FALSE(CMestreBase::DigestConfere("abc", "abd", 3));
    const char vazio[33] = {};
    EXPECT_TRUE(CMestreBase::DigestConfere(vazio, vazio, 32));
}

TEST_F(MestreBase, GravacaoGuardadaAceitaSoPosicoesDaGrade) {
    CMestreBase base;
    Liga(base);
    const std::string arquivo = m_pasta + "JQFILUF.DAT";
    char reg[20] = "abc";
    int32_t pos = -9;
    ASSERT_EQ(base.GravaRegistroGuardado(arquivo, 20, reg, 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(base.GravaRegistroGuardado(arquivo, 20, reg, 2, &pos), S_OK);   // count + 1
    EXPECT_EQ(pos, 2);
    ASSERT_EQ(base.GravaRegistroGuardado(arquivo, 20, reg, 1, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    // With two records stored, 3 is the last position accepted and 4 would leave a gap. 0x7FFFFFFF
    // also guards against a byte offset that overflows when multiplied by the record length.
    for (int32_t ruim : {4, -1, 0x7FFFFFFF})
        EXPECT_EQ(base.GravaRegistroGuardado(arquivo, 20, reg, ruim, &pos), static_cast<HRESULT>(0x8004081Au)) << ruim;
    // Three slots of 20 bytes for two records: slot 0 is not a position, and the refused writes
    // added nothing.
    EXPECT_EQ(ConteudoArquivo(arquivo).size(), 60u);
    std::vector<int32_t> lidos;
    ASSERT_EQ(base.LeRegistros(arquivo, 20, [&](int32_t p, const uint8_t*) { lidos.push_back(p); return true; }), S_OK);
    EXPECT_EQ(lidos, (std::vector<int32_t>{1, 2}));
    lidos.clear();
    ASSERT_EQ(base.LeRegistros(m_pasta + "NADA.DAT", 20, [&](int32_t p, const uint8_t*) { lidos.push_back(p); return true; }),
              S_OK);
    EXPECT_TRUE(lidos.empty());
}

}  // namespace
