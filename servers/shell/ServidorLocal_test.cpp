/*
 * Checks registration, the command line and the life of a server program at two levels: the
 * shell's functions called in this process, and test server A run as a separate program. Both
 * levels leave their traces in the classes root and in a socket whose path comes from the class
 * id, and the tests read the outcome there. A spawned program gets a copy of this process's
 * environment, so a variable meant for it has to be set before the spawn.
 */
#include "servers/shell/ServidorLocal.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "servers/shell/testing/AjudaTeste.h"
#include "platform/win/Registry.h"
#include "servers/shell/ExeModule.h"

extern char** environ;

namespace {

// An empty name reads the key's default value. A missing key and a missing value give different
// marker texts, so a failed comparison shows which of the two was absent.
std::string LeValor(const std::string& chave, const char* nome) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<sem chave>";
    char buf[1024] = {};
    // One byte less than the zeroed buffer, so a value stored without its ending zero still reads
    // as a terminated string.
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? std::string(buf) : "<sem valor>";
}

bool ChaveExiste(const std::string& chave) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Runs a program with arguments and gives its exit status (-1 when it did not end normally).
int Executa(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must outlive the spawn. The first one is
    // also the program's path, because posix_spawn does not search PATH.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServidorLocal : public ZtRootTest {
protected:
    // Stays the first member: the texts below are built from it, and members are initialised in
    // the order of their declaration.
    const ZtServidorInfo m_info = InfoServidorTeste(false);
    const std::string m_clsid = GuidParaTexto(m_info.clsid);
    const std::string m_appid = GuidParaTexto(m_info.appid);
    const std::string m_libid = GuidParaTexto(m_info.libid);
};

}  // namespace

TEST_F(ServidorLocal, RegistroEscreveAsChavesDaClasse) {
    ASSERT_EQ(RegistraServidor(m_info, "/opt/zt/zttestea"), S_OK);
    struct Caso {
        std::string chave;
        const char* valor;
        std::string esperado;
    };
    const Caso casos[] = {
        {"AppID\\" + m_appid, "", "ZTTESTEA"},
        {"AppID\\ZTTESTEA.EXE", "AppID", m_appid},
        {"ZTTESTEA.ZTTeste.1", "", "ZTTeste Class"},
        {"ZTTESTEA.ZTTeste.1\\CLSID", "", m_clsid},
        {"ZTTESTEA.ZTTeste", "", "ZTTeste Class"},
        {"ZTTESTEA.ZTTeste\\CLSID", "", m_clsid},
        {"ZTTESTEA.ZTTeste\\CurVer", "", "ZTTESTEA.ZTTeste.1"},
        {"CLSID\\" + m_clsid, "", "ZTTeste Class"},
        {"CLSID\\" + m_clsid + "\\ProgID", "", "ZTTESTEA.ZTTeste.1"},
        {"CLSID\\" + m_clsid + "\\VersionIndependentProgID", "", "ZTTESTEA.ZTTeste"},
        {"CLSID\\" + m_clsid + "\\LocalServer32", "", "/opt/zt/zttestea"},
        {"CLSID\\" + m_clsid, "AppID", m_appid},
        {"CLSID\\" + m_clsid + "\\TypeLib", "", m_libid},
        {"TypeLib\\" + m_libid + "\\1.0", "", "ZTTESTEA 1.0 Type Library"},
        {"Interface\\" + GuidParaTexto(m_info.iid), "", "ITesteCom"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave + " " + c.valor);
        EXPECT_EQ(LeValor(c.chave, c.valor), c.esperado);
    }
    // This key is written with no default value, so only its existence can be checked.
    EXPECT_TRUE(ChaveExiste("CLSID\\" + m_clsid + "\\Programmable"));
    EXPECT_EQ(ZtComServidorLocal(m_info.clsid), "/opt/zt/zttestea");
}

TEST_F(ServidorLocal, DesregistroRemoveTudoMenosAsRaizes) {
    ASSERT_EQ(RegistraServidor(m_info, "/opt/zt/zttestea"), S_OK);
    // With B's keys beside A's, a removal that took a shared parent such as CLSID along would show
    // below.
    ASSERT_EQ(RegistraServidor(InfoServidorTeste(true), "/opt/zt/zttesteb"), S_OK);
    ASSERT_EQ(DesregistraServidor(m_info), S_OK);
    for (const std::string& chave : {"AppID\\" + m_appid, std::string("AppID\\ZTTESTEA.EXE"),
                                     std::string("ZTTESTEA.ZTTeste.1"), std::string("ZTTESTEA.ZTTeste"),
                                     "CLSID\\" + m_clsid, "TypeLib\\" + m_libid}) {
        SCOPED_TRACE(chave);
        EXPECT_FALSE(ChaveExiste(chave));
    }
    EXPECT_TRUE(ChaveExiste("AppID"));
    EXPECT_TRUE(ChaveExiste("CLSID"));
    EXPECT_EQ(ZtComServidorLocal(m_info.clsid), "");
    EXPECT_EQ(ZtComServidorLocal(CLSID_TesteComB), "/opt/zt/zttesteb");  // the other server stays
    // Removing what is not there is no failure.
    EXPECT_EQ(DesregistraServidor(m_info), S_OK);
}

TEST_F(ServidorLocal, TabelaDeOpcoesDaLinhaDeComando) {
    struct Caso {
        const char* linha;
        int acao;  // 1 registers, 2 unregisters, 0 serves
    };
    // In the first line the scan stops at each slash in turn: "usr/bin/zttestea /RegServer" is no
    // match, nor are the next two rests, until "RegServer" alone is left. The bare RegServer case
    // serves because no "-" or "/" stands right before it.
    const Caso casos[] = {
        {"/usr/bin/zttestea /RegServer", 1},
        {"/usr/bin/zttestea -regserver", 1},
        {"/usr/bin/zttestea /REGSERVER", 1},
        {"/usr/bin/zttestea -UnregServer", 2},
        {"/usr/bin/zttestea /unregSERVER", 2},
        {"/opt/meu-app/zttestea /RegServer", 1},  // a "-" in a folder only starts a failed comparison
        {"/usr/bin/zttestea /RegServer agora", 0},  // the whole rest of the line is compared
        {"/usr/bin/zttestea RegServer", 0},
        {"/usr/bin/zttestea -Embedding", 0},
        {"/usr/bin/zttestea", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        // Each case starts unregistered, and the unregister cases are then registered, so the last
        // lookup shows what WinMain itself did.
        DesregistraServidor(m_info);
        if (c.acao == 2) { ASSERT_EQ(RegistraServidor(m_info, "/usr/bin/zttestea"), S_OK); }
        CExeModule modulo;
        modulo.DefineTempos(20, 0);
        HRESULT hr = E_FAIL;
        // WinMain blocks in its message loop while it serves, hence the thread; hr may be read
        // only after the join.
        std::thread principal([&] { hr = WinMain(m_info, c.linha, "/usr/bin/zttestea", &modulo); });
        if (c.acao == 0) {
            // Serving: its socket appears; the quit message ends it.
            struct stat st {};
            // An EXPECT, since an ASSERT would leave the test with the thread still joinable, and
            // destroying such a thread ends the whole process.
            EXPECT_TRUE(EsperaAte([&] { return stat(ZtComCaminhoSocket(m_info.clsid).c_str(), &st) == 0; }));
            modulo.PostaFim();
        }
        principal.join();
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(ZtComServidorLocal(m_info.clsid), c.acao == 1 ? "/usr/bin/zttestea" : "");
    }
}

TEST_F(ServidorLocal, CodigosDeSaidaDoPrograma) {
    const std::string programa = ProgramaServidorTeste(false);
    EXPECT_EQ(Executa({programa, "/RegServer"}), 0);
    EXPECT_EQ(ZtComServidorLocal(m_info.clsid), programa);
    EXPECT_EQ(Executa({programa, "-UNREGSERVER"}), 0);
    EXPECT_EQ(ZtComServidorLocal(m_info.clsid), "");
    // A registry store that cannot be written: the failure is the exit status.
    const std::string raiz = std::getenv("ZT_ROOT");
    // Nothing can be created below /dev/null, which is no folder, whatever the user's rights. The
    // old root was copied into a string first because setenv may invalidate the pointer getenv
    // gave.
    setenv("ZT_ROOT", "/dev/null/nao-ha/", 1);
    const int status = Executa({programa, "/RegServer"});
    setenv("ZT_ROOT", raiz.c_str(), 1);
    // The exact status is left open: it is the low byte of the result, for example 5 for
    // 0x80070005.
    EXPECT_NE(status, 0);
    // Executa gives -1 for a program that was not spawned or was ended by a signal, so the failure
    // must come from an ordinary exit.
    EXPECT_NE(status, -1);
}

TEST_F(ServidorLocal, ProgramaServidoTerminaComZeroAposOciosoEPausa) {
    const std::string programa = ProgramaServidorTeste(false);
    ASSERT_EQ(RegistraServidor(m_info, programa), S_OK);
    setenv("ZT_COM_IDLE_MS", "100", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "200", 1);
    std::vector<char*> argv = {const_cast<char*>(programa.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // The child already has its own copy; unset here so that programs started later do not inherit
    // these times.
    unsetenv("ZT_COM_IDLE_MS");
    unsetenv("ZT_COM_EXIT_PAUSE_MS");
    struct stat st {};
    // Activating only once the socket exists lets the client reach this program, which the pid
    // check below relies on.
    ASSERT_TRUE(EsperaAte([&] { return stat(ZtComCaminhoSocket(m_info.clsid).c_str(), &st) == 0; }));
    // Read before the object is let go: the server's idle wait starts when it
    // sees the connection end, which may come before a busy test reads the clock.
    std::chrono::steady_clock::time_point liberado;
    {
        // The object must be released before the waitpid below, since the server does not go idle
        // while a client holds it.
        std::unique_ptr<ITesteCom> t;
        ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t), S_OK);
        int32_t servidor = 0;
        t->Identifica(&servidor, nullptr, nullptr);
        EXPECT_EQ(servidor, pid);  // the program started by hand serves, none other was started
        liberado = std::chrono::steady_clock::now();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - liberado).count();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 100 ms idle plus 200 ms final pause. Only the lower bound is checked, because a busy machine
    // may take longer.
    EXPECT_GE(ms, 300);
}

// A client that finds the program's socket connects at once: a program still
// starting (stopped here just before its socket takes connections) shows no
// socket a client would be refused by and take for a dead program's.
TEST_F(ServidorLocal, OSocketSoApareceQuandoOProgramaJaAceitaConexoes) {
    const std::string programa = ProgramaServidorTeste(false);
    ASSERT_EQ(RegistraServidor(m_info, programa), S_OK);
    const std::string shim = ZtBinDir() + "libzt_shim_morte.so";
    const pid_t pid = IniciaServidorA(
        {"LD_PRELOAD=" + shim, "ZT_SHIM_MORTE_OPERACAO=listen", "ZT_SHIM_MORTE_N=1", "ZT_SHIM_MORTE_PARA=1"});
    ASSERT_GT(pid, 0);
    // The destructor also runs when an ASSERT returns early. SIGKILL ends even a stopped process,
    // and the waitpid then collects it so that no zombie stays behind.
    struct Fim {
        pid_t pid;
        ~Fim() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } fim{pid};
    // The state letter stands two places after the last ")". Searching from the end copes with a
    // program name that holds one: "123 (a) b) T 1" gives T. An unreadable or short line gives
    // "?".
    auto estado = [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string linha;
        std::getline(stat, linha);
        const auto fecha = linha.rfind(')');
        return fecha == std::string::npos || fecha + 2 >= linha.size() ? '?' : linha[fecha + 2];
    };
    // T is the state of a process stopped by a signal; going on earlier would test a program that
    // had not yet reached the point in question.
    ASSERT_TRUE(EsperaAte([&] { return estado() == 'T'; }, 60000)) << "the program never reached its listen";
    const std::string socket = ZtComCaminhoSocket(m_info.clsid);
    // Having no socket at this point also passes; only one that exists and refuses the connection
    // fails.
    if (std::filesystem::exists(socket)) {
        const int fd = ZtComConectaSocket(socket);
        EXPECT_GE(fd, 0) << "the socket is there but refuses: " << std::strerror(errno);
        if (fd >= 0) close(fd);
    }
    // Lets the stopped program run on, after which its socket has to appear.
    kill(pid, SIGCONT);
    ASSERT_TRUE(EsperaAte([&] { return std::filesystem::exists(socket); }, 60000));
    std::unique_ptr<ITesteCom> t;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t), S_OK);
    int32_t servidor = 0;
    t->Identifica(&servidor, nullptr, nullptr);
    // The same pid shows that the activation reached the resumed program and did not start
    // another.
    EXPECT_EQ(servidor, pid);
}
