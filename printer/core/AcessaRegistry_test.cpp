/*
 * Exercises the registry, profile, folder and process checks of CAcessaRegistry against a
 * temporary root. The file exchange is made repeatable by replacing its wait with a callback: a
 * thread plays the TEF manager, and each wait returns after that thread has handled it, so no real
 * time is spent. Process lists are likewise replaced, except in one test that starts real
 * processes. Tests that use the folders on disk first write the defaults and create them through a
 * fixture helper, and they address the folders by the same 0 to 7 order as the code under test.
 */
#include "printer/core/AcessaRegistry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/registry/Caminhos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Espera.h"
#include "printer/core/ProcessManager.h"

namespace {

// Spelled out here instead of taken from NomesPastasTEF, so a change to a stored value's name
// makes these tests fail.
const char* const kValores[] = {"DirReq_V_A_R",  "DirRes_V_A_R",  "DirReq_PAYGO",     "DirRes_PAYGO",
                                "DirReq_TECBAN", "DirRes_TECBAN", "DirReq_HIPERCARD", "DirRes_HIPERCARD"};

std::string ChaveDiretorios(const std::string& subchave = kSubchaveDiretoriosTEF) {
    return std::string(kChaveTEF) + subchave + "\\";
}

// A file that cannot be opened gives an empty text.
std::string LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A process whose name the process list shows as `nome`, until destroyed.
class ProcessoComNome {
public:
    // The child renames itself and then writes one byte; the parent blocks on the read until it
    // comes. Without that handshake a process count could run while the child still carried the
    // test program's name. Linux keeps 15 characters of such a name, so longer ones would be cut.
    explicit ProcessoComNome(const char* nome) {
        int canal[2];
        if (pipe(canal) != 0) return;
        m_pid = fork();
        // The child must never leave this branch, or it would go on running the tests as a second
        // copy. It sleeps until the destructor kills it.
        if (m_pid == 0) {
            prctl(PR_SET_NAME, nome, 0, 0, 0);
            char c = 1;
            (void)!write(canal[1], &c, 1);
            for (;;) pause();
        }
        char c = 0;
        (void)!read(canal[0], &c, 1);   // the name is set
        close(canal[0]);
        close(canal[1]);
    }
    ~ProcessoComNome() {
        // A failed pipe or fork leaves -1 here, and kill with -1 would signal every process this
        // user may signal.
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        // Reaps the child; until then it would remain in the process table as a zombie.
        waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
};

class AcessaRegistryTest : public ZtRootTest {
protected:
    void SetUp() override { AfxSetRegistryKey("ZT Rezoruvi"); }
    // Undone after each test so that the setting does not carry over to the next one.
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    // The default folders written and created on disk.
    void PreparaPastas() {
        // All eight are passed empty with the defaults asked for, then read back as local paths.
        // The folders are also created, because a request cannot be written into a missing one. A
        // failed assertion in this helper leaves only the helper, not the test that called it.
        m_registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        ASSERT_TRUE(m_registro.GetDirTEFRegistry(kSubchaveDiretoriosTEF, &m_pastas[0], &m_pastas[1], &m_pastas[2],
                                                 &m_pastas[3], &m_pastas[4], &m_pastas[5], &m_pastas[6],
                                                 &m_pastas[7]));
        for (const auto& p : m_pastas) ASSERT_TRUE(CriaDiretorios(p));
    }

    CAcessaRegistry m_registro;
    // Filled by PreparaPastas in the stored order: even indices are request folders, the next odd
    // ones their answers.
    std::string m_pastas[8];
};

}  // namespace

// Covers a missing key, a missing value, a null output and a value name asked for in another case.
// The old text in `valor` shows that a failed read empties the output.
TEST_F(AcessaRegistryTest, TextoDoRegistroLidoEGravado) {
    std::string valor = "velho";
    EXPECT_FALSE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste\\", "Nome", &valor));
    EXPECT_EQ(valor, "");
    EXPECT_TRUE(m_registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste\\Nova", "Nome", "Balança"));
    EXPECT_TRUE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste\\Nova", "nome", &valor));
    EXPECT_EQ(valor, "Balança");
    EXPECT_FALSE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste\\Nova", "Outro", &valor));
    EXPECT_EQ(valor, "");
    EXPECT_FALSE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste\\Nova", "Nome", nullptr));

    // The two sides of the limit: 259 characters still leave room for a zero in the 260-byte
    // buffer, 260 do not. Writing the longer one succeeds; it is the read that refuses it.
    const std::string longo259(259, 'x');
    const std::string longo260(260, 'x');
    EXPECT_TRUE(m_registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste", "Longo", longo259));
    EXPECT_TRUE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste", "Longo", &valor));
    EXPECT_EQ(valor, longo259);
    EXPECT_TRUE(m_registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste", "Longo", longo260));
    EXPECT_FALSE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Teste", "Longo", &valor));
    EXPECT_EQ(valor, "");
}

// The defaults flag is false here, so it is the eight empty arguments alone that bring the
// defaults in. They come back as paths under the root, equal to converting the "c:\" forms
// directly.
TEST_F(AcessaRegistryTest, PastasVaziasGravamOsPadroes) {
    m_registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", false);
    std::string d[8];
    ASSERT_TRUE(m_registro.GetDirTEFRegistry(kSubchaveDiretoriosTEF, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                             &d[6], &d[7]));
    const std::string raiz = ZtRoot();
    const std::string esperadas[8] = {"c/tef_dial/req/", "c/tef_dial/resp/", "c/paygo/req/",    "c/paygo/resp/",
                                      "c/tef_disc/req/", "c/tef_disc/resp/", "c/hipertef/req/", "c/hipertef/resp/"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d[i], raiz + esperadas[i]);
        EXPECT_EQ(PastaTEFLocal(PastasTEFPadrao()[i]), raiz + esperadas[i]);
    }
}

TEST_F(AcessaRegistryTest, UmaPastaDadaGravaSeteVazias) {
    m_registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "/srv/tef/req", "", "", "", "", "", "", "", false);
    std::string valor;
    ASSERT_TRUE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, ChaveDiretorios(), kValores[0], &valor));
    EXPECT_EQ(valor, "/srv/tef/req");
    // These values exist and are empty, so a single read succeeds, while the read of all eight
    // below fails on the first of them.
    for (int i = 1; i < 8; ++i) {
        SCOPED_TRACE(kValores[i]);
        EXPECT_TRUE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, ChaveDiretorios(), kValores[i], &valor));
        EXPECT_EQ(valor, "");
    }
    // Filled beforehand to tell a cleared output from an untouched one: the first keeps its
    // folder, the second is emptied.
    std::string d[8] = {"x", "x", "x", "x", "x", "x", "x", "x"};
    EXPECT_FALSE(m_registro.GetDirTEFRegistry(kSubchaveDiretoriosTEF, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                              &d[6], &d[7]));
    EXPECT_EQ(d[0], "/srv/tef/req");
    EXPECT_EQ(d[1], "");
}

// With the defaults flag set, the given texts are dropped, and outside "DiretoriosTEF" the
// defaults are empty. Without the flag the same texts are stored as given.
TEST_F(AcessaRegistryTest, PadroesEmOutraSubchaveSaoVazios) {
    m_registro.SetDirTEFRegistry("Outra", "a", "b", "c", "d", "e", "f", "g", "h", true);
    std::string valor = "x";
    for (const char* nome : kValores) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(m_registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, ChaveDiretorios("Outra"), nome, &valor));
        EXPECT_EQ(valor, "");
    }
    m_registro.SetDirTEFRegistry("Outra", "a", "b", "c", "d", "e", "f", "g", "h", false);
    std::string d[8];
    EXPECT_TRUE(m_registro.GetDirTEFRegistry("Outra", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]));
    EXPECT_EQ(d[7], "h");
}

TEST_F(AcessaRegistryTest, SetimoValorAusente) {
    m_registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "1", "2", "3", "4", "5", "6", "7", "8", false);
    HKEY chave = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ChaveDiretorios().c_str(), 0, KEY_ALL_ACCESS, &chave), ERROR_SUCCESS);
    // Index 6 is removed while index 7 still holds "8". The read stops at the gap, so the first
    // six outputs are filled and the last one stays empty despite its stored value.
    RegDeleteValueA(chave, "DirReq_HIPERCARD");
    RegCloseKey(chave);
    std::string d[8] = {"x", "x", "x", "x", "x", "x", "x", "x"};
    EXPECT_FALSE(m_registro.GetDirTEFRegistry(kSubchaveDiretoriosTEF, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
                                              &d[6], &d[7]));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], std::to_string(i + 1));
    EXPECT_EQ(d[6], "");
    EXPECT_EQ(d[7], "");
}

// The drive letter is lowered but the folder's case is kept, surrounding blanks are trimmed, and a
// final slash is not doubled.
TEST(PastaTEFLocal, CaminhoDeUnidadeFicaSobARaiz) {
    ZtTempRoot raiz;
    EXPECT_EQ(PastaTEFLocal("C:\\TEF_DIAL\\req"), raiz.path() + "c/TEF_DIAL/req/");
    EXPECT_EQ(PastaTEFLocal("/srv/tef"), "/srv/tef/");
    EXPECT_EQ(PastaTEFLocal("  /srv/tef/  "), "/srv/tef/");
    EXPECT_EQ(PastaTEFLocal(""), "");
}

TEST_F(AcessaRegistryTest, ValorMascaradoIdaEVolta) {
    // Includes a text with accented letters, whose bytes above 0x7F must survive the mask too, and
    // the empty text, which is stored with length zero.
    const std::string valores[] = {"2", "ModuloTEF 3", "Cartão Crédito", ""};
    for (const auto& v : valores) {
        SCOPED_TRACE(v);
        ASSERT_TRUE(m_registro.SalvaTEFRegistry("QtdTEF", v));
        // The "?" default tells a missing value from one stored empty: its size would be 1, not 0.
        const std::string gravado = GetProfileStringA(kSecaoCupom, "QtdTEF", "?");
        EXPECT_EQ(gravado.size(), v.size());
        if (!v.empty()) {
            EXPECT_NE(gravado, v);   // not stored in clear
        }
        EXPECT_EQ(gravado, MascaraValorTEF(v));
        EXPECT_EQ(m_registro.RecuperaTEFRegistry("QtdTEF", 0), v);
    }
    // The one character the mask cannot keep is refused, not cut.
    EXPECT_FALSE(m_registro.SalvaTEFRegistry("QtdTEF", std::string("a\x1F" "b")));
    // The loop ended by storing the empty text, so an empty result shows that the refused write
    // stored nothing, not even the part before the refused character.
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("QtdTEF", 0), "");
}

// A TEF value written as it already stands costs no commit of the settings
// store; a new value, or a missing one written empty, one each.
TEST_F(AcessaRegistryTest, ValorTEFQueJaEstaGravadoNaoEGravadoDeNovo) {
    // The difference of the store's write counter around one save, so writes made before it do not
    // matter.
    const auto commits = [this](const char* nome, const std::string& valor) {
        const uint64_t antes = ZtEscritasRegistro();
        EXPECT_TRUE(m_registro.SalvaTEFRegistry(nome, valor));
        return ZtEscritasRegistro() - antes;
    };
    ASSERT_TRUE(m_registro.SalvaTEFRegistry("ModuloTEF", "2"));   // the section's key made
    EXPECT_EQ(commits("ModuloTEF", "1"), 1u);
    EXPECT_EQ(commits("ModuloTEF", "1"), 0u);
    EXPECT_EQ(commits("ModuloTEF", "0"), 1u);
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("ModuloTEF", 0), "0");
    // This name was never written. A read with an empty default looks equal to the value to be
    // saved; the second read, with another default, shows that it is missing, so one commit
    // follows.
    EXPECT_EQ(commits("TEF-Impressao-9", ""), 1u);
    EXPECT_EQ(GetProfileStringA(kSecaoCupom, "TEF-Impressao-9", "?"), "");
    EXPECT_EQ(commits("TEF-Impressao-9", ""), 0u);
}

// Without a value, network 0 gives an empty text and any other network "0", both before the
// folders are stored and after, as long as no answer file is there.
TEST_F(AcessaRegistryTest, RecuperaSemValorEComResposta) {
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 0), "");
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 1), "0");
    PreparaPastas();
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 1), "0");
    ASSERT_TRUE(m_registro.SalvaTEFRegistry("Pendente", "7"));
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Pendente", 2), "7");

    // Network 2 picks the pair 4 and 5, so this file in folder 5 counts for it and leaves networks
    // 1 and 0 as they were.
    std::ofstream(ConcatenaCaminho(m_pastas[5], "IntPos.001")) << "000-000 = CRT\r\n";
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 2), "1");   // TecBan's answer folder
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 1), "0");
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nunca", 0), "");
    // Network 9 uses the fixed folder, which is the same as m_pastas[7] because PreparaPastas
    // stored the defaults. The "7" saved under "Pendente" gives way to "1".
    std::ofstream(ConcatenaCaminho(m_pastas[7], "IntPos.001")) << "x";
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Pendente", 9), "1");   // fixed HiperCard folders
}

// The TEF manager stand-in: a thread that answers after the k-th wait of the
// check, in the answer folder of whichever request folder holds the request.
class GerenciadorDeTeste {
public:
    using Pares = std::vector<std::pair<std::string, std::string>>;   // request file, status file
    // The thread starts inside the constructor and uses the other members at once. Members are
    // built in the order of their declaration, so m_thread must stay the last one declared.
    GerenciadorDeTeste(Pares pares, int k) : m_pares(std::move(pares)), m_k(k), m_thread([this] { Executa(); }) {}
    ~GerenciadorDeTeste() {
        {
            // The flag is set under the mutex so that the thread cannot miss it between testing
            // its condition and going to sleep. The join then comes before any member it uses is
            // destroyed.
            std::scoped_lock t(m_mutex);
            m_fim = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    // The injected wait: tells the thread, and returns once it has done its part.
    void Espera(DWORD ms) {
        // Adds a wait and blocks until the thread has counted it. If this is the wait to be
        // answered, the status file is therefore on disk before the check looks again, whatever
        // the thread scheduling.
        std::unique_lock t(m_mutex);
        m_esperas.push_back(ms);
        m_cv.notify_all();
        m_cv.wait(t, [&] { return m_atendidas == m_esperas.size(); });
    }
    std::vector<DWORD> Esperas() {
        std::scoped_lock t(m_mutex);
        return m_esperas;
    }
    std::string PedidoVisto() {
        std::scoped_lock t(m_mutex);
        return m_pedidoVisto;
    }

private:
    // Holds the mutex except while waiting. Pending waits are served before the end flag is looked
    // at, so no call of Espera is left blocked.
    void Executa() {
        std::unique_lock t(m_mutex);
        for (;;) {
            m_cv.wait(t, [&] { return m_fim || m_atendidas < m_esperas.size(); });
            if (m_atendidas < m_esperas.size()) {
                ++m_atendidas;
                // The count is raised first, so it starts at 1 and a k of 0 never answers.
                if (static_cast<int>(m_atendidas) == m_k) Responde();
                // Wakes the caller blocked in Espera. Both sides sleep on the same condition
                // variable, hence notify_all.
                m_cv.notify_all();
            } else if (m_fim) {
                return;
            }
        }
    }
    // Runs with the mutex held. A pair whose request file is absent gets no answer, which shows
    // which folders the check chose. The request is copied now because the check deletes it before
    // returning.
    void Responde() {
        for (const auto& [pedido, status] : m_pares) {
            if (!ArquivoExiste(pedido)) continue;
            m_pedidoVisto = LeArquivo(pedido);
            std::ofstream(status, std::ios::binary) << "000-000 = ATV\r\n999-999 = 0\r\n";
        }
    }

    Pares m_pares;
    int m_k;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<DWORD> m_esperas;
    size_t m_atendidas = 0;
    bool m_fim = false;
    std::string m_pedidoVisto;
    // Declared last on purpose: see the constructor.
    std::thread m_thread;
};

TEST_F(AcessaRegistryTest, VerificacaoATVRespondidaDentroDoPrazo) {
    PreparaPastas();
    // With k = 6 the answer comes in time; with k = 7 the file is found, but one wait too late.
    // Both 7 and 0 therefore use all seven waits and report inactive.
    struct Caso {
        int k;   // the wait after which the status file appears (0: never)
        bool ativo;
        size_t esperas;
    };
    const Caso casos[] = {{1, true, 1}, {3, true, 3}, {6, true, 6}, {7, false, 7}, {0, false, 7}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.k);
        // TecBan's folders: network 1 would depend on whether a PayGo client runs.
        const std::string pedido = ConcatenaCaminho(m_pastas[4], "IntPos.001");
        const std::string status = ConcatenaCaminho(m_pastas[5], "IntPos.sts");
        // If it were not removed, the check would find it before its first wait and report an
        // answer after zero waits.
        std::ofstream(status) << "resposta velha";   // removed before the request
        GerenciadorDeTeste gerenciador({{pedido, status}}, c.k);
        // Declared after the manager and so destroyed before it: the callback is gone before the
        // object it refers to.
        CEsperaSubstituta espera([&](DWORD ms) { gerenciador.Espera(ms); });
        EXPECT_EQ(m_registro.OnVerificaGP_TEF_Ativo_ViaATV(2), c.ativo);
        // Checks both the number of waits and the length of each, 1000 ms.
        EXPECT_EQ(gerenciador.Esperas(), std::vector<DWORD>(c.esperas, 1000));
        if (c.k) {
            const std::string visto = gerenciador.PedidoVisto();
            // The random number between these two fixed parts is not compared, since it depends on
            // the tick count.
            EXPECT_EQ(visto.rfind("000-000 = ATV\r\n001-000 = ", 0), 0u) << visto;
            EXPECT_TRUE(visto.ends_with("\r\n999-999 = 0\r\n")) << visto;
        }
        // Neither file may remain, also in the cases that end without a timely answer.
        EXPECT_FALSE(ArquivoExiste(pedido));
        EXPECT_FALSE(ArquivoExiste(status));
        // Holds for the failed cases too: the module is recorded before the manager has answered.
        EXPECT_EQ(m_registro.RecuperaTEFRegistry("ModuloTEF", 0), "2");
    }
}

TEST_F(AcessaRegistryTest, VerificacaoATVEscolhePastasPelaRede) {
    PreparaPastas();
    struct Caso {
        char rede;
        int pedido, resposta;
        const char* modulo;
    };
    // 9 and -1 fall outside the table and use the fixed folders, which are also 6 and 7 here since
    // the defaults were stored. Network 0 is handled like 1 by this check.
    const Caso casos[] = {{2, 4, 5, "2"}, {3, 6, 7, "3"}, {9, 6, 7, "3"}, {-1, 6, 7, "3"}, {0, 0, 1, "1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.rede));
        GerenciadorDeTeste::Pares pares = {
            {ConcatenaCaminho(m_pastas[c.pedido], "IntPos.001"), ConcatenaCaminho(m_pastas[c.resposta], "IntPos.sts")}};
        if (c.pedido == 0)   // a PayGo client running elsewhere moves network 1 to its folders
            pares.push_back({ConcatenaCaminho(m_pastas[2], "IntPos.001"), ConcatenaCaminho(m_pastas[3], "IntPos.sts")});
        GerenciadorDeTeste gerenciador(pares, 2);
        CEsperaSubstituta espera([&](DWORD ms) { gerenciador.Espera(ms); });
        EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaATV(c.rede));
        EXPECT_FALSE(gerenciador.PedidoVisto().empty());
        EXPECT_EQ(m_registro.RecuperaTEFRegistry("ModuloTEF", 0), c.modulo);
    }
}

// Two ways to fail early: with no folders stored there is one wait of 7000 ms; with folders stored
// but absent from the disk the request cannot be written and there is no wait at all.
TEST_F(AcessaRegistryTest, VerificacaoATVSemPastasOuSemPastaDePedido) {
    std::vector<DWORD> esperas;
    CEsperaSubstituta espera([&](DWORD ms) { esperas.push_back(ms); });
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaATV(1));
    EXPECT_EQ(esperas, std::vector<DWORD>{7000});

    esperas.clear();
    m_registro.SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);   // not on disk
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaATV(1));
    EXPECT_TRUE(esperas.empty());
}

TEST_F(AcessaRegistryTest, ProcessosPorNome) {
    // The TEF clients' names are looked for by every till on the machine, so
    // they are put in this process's list only: a running process named
    // "pgcliw32" would move any till's network 1 to PayGo's folders.
    std::vector<RunningProcess> lista = {{101, "bash"}, {102, "zt_lumeta_core_test"}};
    // Hands out `lista` as it stands at each refresh, so processes added or removed later in the
    // test are seen by the next check.
    CListaProcessosSubstituta substituta([&] { return lista; });
    // The number grows with the list, so the entries added have different process ids.
    const auto inicia = [&](const char* nome) { lista.push_back({static_cast<DWORD>(200 + lista.size()), nome}); };
    EXPECT_EQ(m_registro.OnVerificaProcessoRodando(" PGCliW32 "), 0);
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(5));
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(0));
    inicia("PGCliW32.exe");
    inicia("pgcliw32");
    // Counts both entries: the search ignores case and blanks, and the ".exe" does not matter
    // because part of a name is enough.
    EXPECT_EQ(m_registro.OnVerificaProcessoRodando(" PGCliW32 "), 2);
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(1));
    // Network 5 needs the dial-up and the dedicated manager together; so far only PayGo, which
    // counts as dial-up, is in the list.
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(5));
    inicia("tef_disc");
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(5));
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(2));
    // 4 also needs "hipertef", which is not there yet, and 8 stands for no combination.
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(4));
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(8));

    // With the PayGo client running, network 1 answers in PayGo's folders.
    PreparaPastas();
    // Folder 3 is PayGo's answer folder. Without the client in the list, network 1 would look in
    // folder 1 and the result would be "0".
    std::ofstream(ConcatenaCaminho(m_pastas[3], "IntPos.001")) << "x";
    EXPECT_EQ(m_registro.RecuperaTEFRegistry("Nada", 1), "1");

    // Drops the three TEF processes and keeps the two unrelated entries from the start.
    lista.resize(2);
    EXPECT_EQ(m_registro.OnVerificaProcessoRodando("pgcliw32"), 0);
    inicia("hipertef");
    inicia("tef_dial");
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(6));
    // 7 needs the dedicated manager, which went with the shortened list, while 6 and 3 are met by
    // the two just added.
    EXPECT_FALSE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(7));
    EXPECT_TRUE(m_registro.OnVerificaGP_TEF_Ativo_ViaEXE(3));
}

TEST_F(AcessaRegistryTest, ProcessosDaMaquinaPorNome) {
    // Without a list installed the machine's processes are read; these names
    // are this test's own, looked for by nothing else.
    EXPECT_EQ(m_registro.OnVerificaProcessoRodando(" ZtPmSonda "), 0);
    {
        // Two spellings of the same name, both within the 15 characters Linux keeps. They end with
        // this block, which is why the last count of the test is zero again.
        ProcessoComNome a("ZtPmSonda.exe"), b("ztpmsonda");
        EXPECT_EQ(m_registro.OnVerificaProcessoRodando(" ZtPmSonda "), 2);
        CProcessManager processos;
        const int32_t total = processos.Atualiza();
        int vistos = 0;
        for (int32_t i = 0; i < total; ++i) {
            REG_PROCESSO p{};
            ASSERT_TRUE(processos.PegaProcesso(i, &p));
            if (std::string(p.cNome) == "ztpmsonda") {
                ++vistos;
                // The thread count comes from the real process, which has at least its main
                // thread.
                EXPECT_GE(p.lQtdThreads, 1u);
            }
        }
        EXPECT_EQ(vistos, 2);   // lower case, without extension
    }
    EXPECT_EQ(m_registro.OnVerificaProcessoRodando("ztpmsonda"), 0);
}

TEST_F(AcessaRegistryTest, NumeroAleatorioNaFaixa) {
    // The runtime generator's known answers: seeded with 1 it gives 41, and
    // its next state gives 18467; seed 0 gives 38.
    struct Caso { uint32_t semente; int numero; };
    // 2745024 is the state that seed 1 leaves, 214013 + 2531011. The largest seed checks the
    // 32-bit wrap: it acts as -1, giving 2531011 - 214013 = 2316998, whose upper half is 35.
    for (const Caso c : {Caso{1, 41}, Caso{2745024u, 18467}, Caso{0, 38}, Caso{0xFFFFFFFFu, 35}})
        EXPECT_EQ(CAcessaRegistry::NumeroAleatorioDaSemente(c.semente), c.numero) << c.semente;
    // Over many seeds the answers cover the whole range and nothing past it.
    int menor = 32767, maior = 0;
    // Steps of 7 give 28572 seeds, enough for the lowest and highest answers to come close to both
    // ends of the range.
    for (uint32_t s = 0; s < 200000; s += 7) {
        const int n = CAcessaRegistry::NumeroAleatorioDaSemente(s);
        menor = std::min(menor, n);
        maior = std::max(maior, n);
    }
    EXPECT_LT(menor, 16);
    EXPECT_GT(maior, 32750);
    EXPECT_LE(maior, 32767);
    EXPECT_GE(menor, 0);
    // The generator is seeded from the tick count of the moment it runs.
    const DWORD antes = GetTickCount();
    // Its seed cannot be seen, but it lies between the two tick counts taken around the call, so
    // one seed in that span must give the same number.
    const int n = m_registro.GeraNumeroAleatorio();
    const DWORD depois = GetTickCount();
    bool achado = false;
    for (DWORD t = antes; !achado; ++t) {
        achado = CAcessaRegistry::NumeroAleatorioDaSemente(t) == n;
        // Compared after the seed has been tried, so the last tick is included and the loop still
        // ends if the counter wraps to zero between the two readings.
        if (t == depois) break;
    }
    EXPECT_TRUE(achado) << n;
}

TEST_F(AcessaRegistryTest, PortasDoMapaSerial) {
    // An ordinary empty file stands for the device; its path is put among the extra serial devices
    // in the settings.
    const std::string extra = ZtRoot() + "ttyExtra";
    std::ofstream(extra) << "";
    ASSERT_TRUE(m_registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Serial", "Extra", extra));
    std::vector<std::string> portas = {"antes"};
    EXPECT_TRUE(m_registro.OnVerificaPortasCOM(&portas));
    // What was in the list stays first; then every port of the machine map,
    // numbered COM1, COM2, ... without a gap or a repeat.
    ASSERT_GE(portas.size(), 2u);
    EXPECT_EQ(portas.front(), "antes");
    std::set<std::string> achadas(portas.begin() + 1, portas.end());
    std::set<std::string> esperadas;
    // One name for each port found. A repeated port would make the other set smaller and a gap
    // would put a different name in it, so the two sets match only for an unbroken numbering.
    for (size_t i = 1; i < portas.size(); ++i) esperadas.insert("COM" + std::to_string(i));
    EXPECT_EQ(achadas, esperadas);
    // The extra device has a port of its own, the last number: the machine's
    // devices come before the extra ones.
    HKEY mapa = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &mapa), ERROR_SUCCESS);
    // Zero-filled, so the text read into it ends properly even if it was stored without a
    // terminator.
    char com[64] = {};
    DWORD tamanho = sizeof com;
    DWORD tipo = 0;
    // In the map a value is named after the device's path and holds its port name, so the extra
    // device is looked up by path.
    EXPECT_EQ(RegQueryValueExA(mapa, extra.c_str(), nullptr, &tipo, reinterpret_cast<BYTE*>(com), &tamanho),
              ERROR_SUCCESS);
    RegCloseKey(mapa);
    // The list also holds "antes", so the last port's number is the list's size less one.
    EXPECT_EQ(std::string(com), "COM" + std::to_string(portas.size() - 1));
}
