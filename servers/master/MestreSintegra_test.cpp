/*
 * Runs the Sintegra readers of CMestreBase against month files written to a temporary company
 * folder. The fixture registers three ECFs, with a plain serial number, one holding separators and
 * a blank one, and keeps a copy of the log taken after start-up. Each test writes its own file,
 * calls the readers and checks the HRESULT, the code and the returned lines or days. Some also
 * compare the log with that copy, to show that reading adds nothing to it.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/win/FileShare.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// The HRESULT that accompanies codes -2 and -3.
const HRESULT kFalha = static_cast<HRESULT>(0x80040001u);

// A company with a session and two ECFs in the central database; the month
// files are written by each test.
class MestreSintegra : public ZtRootTest {
protected:
    // The company, branch, ECF and session rows come before Inicializa, because the readers look
    // the ECF up through the session bound there.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        base.Sessao() << "INSERT INTO filial_periodo (empresa, filial, periodo_inicial, periodo_final)"
                         " VALUES ('LOJA', 1, 9500, 9600)";
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 1, 1, 'BE0512')";
        // The serial number is A\B/C, so its month file must be found under ABC.
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 2, 1, 'A\\B/C')";
        // A blank serial number, for the -2 case.
        base.Sessao() << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('LOJA', 3, 1, '')";
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
        // Escreve opens files with ofstream, which does not create a missing folder.
        mkdir((m_pasta + "Arquivos-Eletronicos").c_str(), 0755);
        // Without a master record Inicializa fails (and logs it), yet the company stays bound.
        m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        // Taken after Inicializa, whose own log lines would otherwise count against the readers.
        m_logInicial = Log();
    }
    std::string Log() { return ConteudoArquivo(m_pasta + "JQMESLOG.DAT"); }
    void Escreve(const std::string& nome, const std::string& conteudo) {
        // Binary mode keeps the line ends and the UTF-8 bytes exactly as the test gives them.
        std::ofstream f(m_pasta + "Arquivos-Eletronicos/" + nome, std::ios::binary);
        f << conteudo;
    }
    // Turns a table into strings and checks on the way that iQtd agrees with the list.
    static std::vector<std::string> Linhas(const tagREG_TAB_LINHA_SINTEGRAPS& t) {
        std::vector<std::string> v;
        EXPECT_EQ(t.iQtd, static_cast<int32_t>(t.registros.size()));
        for (const auto& r : t.registros) {
            // The conversion below stops at the first zero, so the last byte of the slot has to be
            // one.
            EXPECT_EQ(r.cDados[255], 0);
            v.emplace_back(reinterpret_cast<const char*>(r.cDados));
        }
        return v;
    }

    // Declared before m_base, so the clock is already fixed when that is built.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    int32_t m_sessao = 0;
    CMestreBase m_base;
    std::string m_logInicial;
    // September 2015, the 0915 in the file names.
    const MA m_ma = MontaMA(9, 2015);
};

// A month of ECF BE0512: two days of 60M, 60A of two days, one 60R, one 75.
const char* const kMes =
    "\xEF\xBB\xBF"
    "60M20150901BE0512              001\r\n"
    "60A20150901BE0512              T1800\r\n"
    "60A20150902BE0512              T1800\r\n"
    "60M20150902BE0512              002\r\n"
    "60D20150902BE0512              0001\r\n"
    "60R092015ABC\r\n"
    "60R082015ABC\r\n"
    "7520150901Descri\xC3\xA7\xC3\xA3o\r\n"
    "60M20150903XXXXXX  totais BE0512\r\n"
    "60M20150904XXXXXX  totais\r\n";

TEST_F(MestreSintegra, TodasAsLinhasEmCp1252) {
    Escreve("Sintegra0915BE0512.txt", kMes);
    tagREG_TAB_LINHA_SINTEGRAPS t;
    // Starts at a value the readers do not return, so a code left unwritten would show.
    int16_t cod = 9;
    ASSERT_EQ(m_base.SintegraLeTodos(m_ma, 1, &t, &cod), S_OK);
    EXPECT_EQ(cod, 0);
    const auto v = Linhas(t);
    ASSERT_EQ(v.size(), 10u);
    // The first line comes back without the three mark bytes at the start of the file.
    EXPECT_EQ(v[0], "60M20150901BE0512              001");
    // The two-byte UTF-8 letters C3 A7 and C3 A3 come back as the single bytes E7 and E3.
    EXPECT_EQ(v[7], "7520150901Descri\xE7\xE3o");
    EXPECT_EQ(Log(), m_logInicial);
}

TEST_F(MestreSintegra, SelecaoPorTipoEDia) {
    Escreve("Sintegra0915BE0512.txt", kMes);
    tagREG_TAB_LINHA_SINTEGRAPS t;
    int16_t cod = 9;
    // The key searched for is 60A20150902BE0512, so the line of day 1 is left out.
    ASSERT_EQ(m_base.SintegraLeReg60A(m_ma, MontaDMA(2, 9, 2015), 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t), std::vector<std::string>{"60A20150902BE0512              T1800"});
    // Day 0 drops the day test, and both 60A lines return.
    ASSERT_EQ(m_base.SintegraLeReg60A(m_ma, 0, 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t).size(), 2u);
    ASSERT_EQ(m_base.SintegraLeReg60D(m_ma, MontaDMA(2, 9, 2015), 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t).size(), 1u);
    // The month has no 60I line: an empty table with S_OK, not a failure.
    ASSERT_EQ(m_base.SintegraLeReg60I(m_ma, 0, 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t).size(), 0u);
    EXPECT_EQ(cod, 0);
    // The serial number anywhere in the line selects it, totals included.
    ASSERT_EQ(m_base.SintegraLeReg60M(m_ma, 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t), (std::vector<std::string>{"60M20150901BE0512              001",
                                                   "60M20150902BE0512              002",
                                                   "60M20150903XXXXXX  totais BE0512"}));
    // 60R and 75 by month only, without the serial number.
    ASSERT_EQ(m_base.SintegraLeReg60R(m_ma, 1, &t, &cod), S_OK);
    // The 60R082015 line belongs to another month and is left out.
    EXPECT_EQ(Linhas(t), std::vector<std::string>{"60R092015ABC"});
    ASSERT_EQ(m_base.SintegraLeReg75(m_ma, 1, &t, &cod), S_OK);
    EXPECT_EQ(Linhas(t), std::vector<std::string>{"7520150901Descri\xE7\xE3o"});
}

// The 60M days run 1, 2, 2, 3, 1. Only the neighbouring pair of day 2 is joined, so day 1 appears
// twice. 60MBE0512 has 9 characters, too few for a date, and the 60A line is of another type.
TEST_F(MestreSintegra, DiasVizinhosIguaisJuntadosEmTrintaEUmaPosicoes) {
    Escreve("Sintegra0915BE0512.txt",
            "60M20150901BE0512\n60M20150902BE0512\n60M20150902BE0512\n60M20150903BE0512\n"
            "60M20150901BE0512\n60MBE0512\n60A20150905BE0512\n");
    tagREG_TAB_DIAS_SINTEGRAPS t;
    int16_t cod = 9;
    ASSERT_EQ(m_base.SintegraLeDatas(m_ma, 1, &t, &cod), S_OK);
    EXPECT_EQ(cod, 0);
    ASSERT_EQ(t.iQtd, 31);
    ASSERT_EQ(t.registros.size(), 31u);
    std::vector<uint16_t> dias;
    for (const auto& d : t.registros) {
        uint16_t v = 0;
        std::memcpy(&v, d.cDados, 2);
        dias.push_back(v);
    }
    // Four days are expected at the front; the other 27 slots stay zero.
    std::vector<uint16_t> esperado(31, 0);
    esperado[0] = MontaDMA(1, 9, 2015);
    esperado[1] = MontaDMA(2, 9, 2015);
    esperado[2] = MontaDMA(3, 9, 2015);
    esperado[3] = MontaDMA(1, 9, 2015);
    EXPECT_EQ(dias, esperado);
}

TEST_F(MestreSintegra, FalhasDeEcfEArquivo) {
    Escreve("Sintegra0915BE0512.txt", kMes);
    tagREG_TAB_LINHA_SINTEGRAPS t;
    int16_t cod = 9;
    struct Caso {
        uint16_t ecf;
        MA ma;
        HRESULT hr;
        int16_t cod;
    } casos[] = {
        {7, m_ma, kFalha, -2},                  // no such ECF
        {3, m_ma, kFalha, -2},                  // ECF without serial number
        {1, MontaMA(10, 2015), kFalha, -3},     // no file for that month
        {1, m_ma, S_OK, 0},
    };
    // The good case comes last, after the failures, so its 0 also shows that an earlier -3 does
    // not linger.
    for (const Caso& c : casos) {
        EXPECT_EQ(m_base.SintegraLeTodos(c.ma, c.ecf, &t, &cod), c.hr) << c.ecf;
        EXPECT_EQ(cod, c.cod) << c.ecf;
    }
    // Without a place for the code, the call ends with the null pointer error before any file is
    // read.
    EXPECT_EQ(m_base.SintegraLeTodos(m_ma, 1, &t, nullptr), static_cast<HRESULT>(0x80040858u));
    EXPECT_EQ(Log(), m_logInicial);
    // A session the central database refuses: its HRESULT, code 0.
    CMestreBase outra;
    outra.Inicializa("LOJA", 1, m_sessao + 1, kCompilacaoMestre);
    EXPECT_EQ(outra.SintegraLeTodos(m_ma, 1, &t, &cod), kPradexSessaoRecusada);
    // The refusal comes while the serial number is being looked up, before -2 or -3 can be set.
    EXPECT_EQ(cod, 0);
}

// A file that opens but cannot be read (here a folder under the file's name:
// every read fails) is "cannot be read", not an empty month.
TEST_F(MestreSintegra, ArquivoQueNaoSeLeEhMenosTres) {
    // A folder takes the very name the reader will ask for.
    ASSERT_EQ(mkdir((m_pasta + "Arquivos-Eletronicos/Sintegra0915BE0512.txt").c_str(), 0755), 0);
    tagREG_TAB_LINHA_SINTEGRAPS t;
    int16_t cod = 9;
    EXPECT_EQ(m_base.SintegraLeTodos(m_ma, 1, &t, &cod), kFalha);
    EXPECT_EQ(cod, -3);
    tagREG_TAB_DIAS_SINTEGRAPS dias;
    // The day list loads its file through the same routine as the line readers, so it must report
    // the same code.
    EXPECT_EQ(m_base.SintegraLeDatas(m_ma, 1, &dias, &cod), kFalha);
    EXPECT_EQ(cod, -3);
}

TEST_F(MestreSintegra, ArquivoAbertoParaGravacaoPorOutroProcesso) {
    Escreve("Sintegra0915BE0512.txt", kMes);
    // One pipe tells the parent that the file is held; the other keeps the child holding it until
    // the parent has tried to read.
    int pronto[2], fim[2];
    ASSERT_EQ(pipe(pronto), 0);
    ASSERT_EQ(pipe(fim), 0);
    // The holder is a real second process, as the test is about sharing between processes.
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        SharedFile f = SharedFile::Open(m_pasta + "Arquivos-Eletronicos/Sintegra0915BE0512.txt", GENERIC_WRITE,
                                        FILE_SHARE_READ, OPEN_EXISTING);
        const char c = f.valid() ? 'S' : 'N';
        (void)!write(pronto[1], &c, 1);
        char x;
        (void)!read(fim[0], &x, 1);
        // Leaves at once, so the child does not run the parent's teardown on the shared folder.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has opened the file; reading earlier would be a race.
    ASSERT_EQ(read(pronto[0], &c, 1), 1);
    ASSERT_EQ(c, 'S');
    tagREG_TAB_LINHA_SINTEGRAPS t;
    int16_t cod = 9;
    // The writer allows others to read, yet the reader still fails while a writer has the file
    // open.
    EXPECT_EQ(m_base.SintegraLeTodos(m_ma, 1, &t, &cod), kFalha);
    EXPECT_EQ(cod, -3);
    (void)!write(fim[1], "x", 1);
    int status = 0;
    // The child must be gone, and its handle with it, before the second read can be expected to
    // succeed.
    waitpid(filho, &status, 0);
    EXPECT_EQ(m_base.SintegraLeTodos(m_ma, 1, &t, &cod), S_OK);
}

TEST_F(MestreSintegra, LinhaLongaCortadaESerieSemBarrasNoNome) {
    // 16 characters of type, day and serial number plus 284 of filling make 300, beyond the 255 a
    // slot keeps.
    const std::string longa = "60A20150901A\\B/C" + std::string(284, 'x');
    ASSERT_EQ(longa.size(), 300u);
    Escreve("Sintegra0915ABC.txt", longa + "\r\n60R092015\r\n");
    tagREG_TAB_LINHA_SINTEGRAPS t;
    int16_t cod = 9;
    ASSERT_EQ(m_base.SintegraLeReg60A(m_ma, 0, 2, &t, &cod), S_OK);
    const auto v = Linhas(t);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], longa.substr(0, 255));
    // The day key is 60A20150901A\B/C, separators included: they leave the file name but not the
    // match.
    ASSERT_EQ(m_base.SintegraLeReg60A(m_ma, MontaDMA(1, 9, 2015), 2, &t, &cod), S_OK);
    EXPECT_EQ(t.iQtd, 1);
}

}  // namespace
