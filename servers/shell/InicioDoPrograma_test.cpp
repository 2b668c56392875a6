// A server program's start and end as its clients meet them: programs killed
// while they make their socket, two programs for one class, a run folder that
// cannot be written, and clients that keep activating while programs end and
// new ones start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/System.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "servers/shell/testing/AjudaTeste.h"

extern char** environ;

namespace {

// Waits for a child of this process to end; its wait status, or -1.
int EsperaFilho(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

bool Existe(const std::string& caminho) {
    struct stat st {};
    return lstat(caminho.c_str(), &st) == 0;
}

// The state letter of a process ('T' stopped, 'Z' ended), '?' when gone.
char EstadoDe(pid_t pid) {
    std::string linha = ReadProcessFile("/proc/" + std::to_string(pid) + "/stat");
    const auto fecha = linha.rfind(')');
    return fecha == std::string::npos || fecha + 2 >= linha.size() ? '?' : linha[fecha + 2];
}

// The processes running `programa` with ZT_ROOT=`raiz` in their environment.
std::vector<pid_t> ProgramasNaRaiz(const std::string& programa, const std::string& raiz) {
    std::vector<pid_t> pids;
    const std::string marca = "ZT_ROOT=" + raiz;
    for (const std::string& nome : ProcessFolderEntries("/proc")) {
        if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::filesystem::path pasta = "/proc/" + nome;
        std::error_code ee;
        if (std::filesystem::read_symlink(pasta / "exe", ee).string() != programa) continue;
        const std::string ambiente = ReadProcessFile(pasta / "environ");
        if (ambiente.find('\0' + marca + '\0') != std::string::npos || ambiente.rfind(marca + '\0', 0) == 0)
            pids.push_back(static_cast<pid_t>(std::stol(nome)));
    }
    return pids;
}

class InicioDoPrograma : public ServidoresTeste {
protected:
    void TearDown() override {
        ZtComDefineEsperaInicio(0);
        unsetenv("ZT_COM_START_WAIT_MS");
        ServidoresTeste::TearDown();
    }
    std::string Base() const { return ZtComPastaRun() + GuidParaTexto(CLSID_TesteComA, false); }
    // Each program ends as soon as it is idle, and a client waits as long
    // as it takes for the next one to start.
    static void ProgramasQueTerminamOciosos() {
        setenv("ZT_COM_IDLE_MS", "1", 1);
        setenv("ZT_COM_START_WAIT_MS", "120000", 1);
        ZtComDefineEsperaInicio(120000);
    }
    std::unique_ptr<ITesteCom> Cria(HRESULT* hr = nullptr) {
        std::unique_ptr<ITesteCom> t;
        const HRESULT r = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t);
        if (hr) *hr = r;
        return t;
    }
};

}  // namespace

// A program killed while it makes its socket (bound but not yet listening,
// or listening under its provisional name), or killed once it served (its
// socket left behind): the next client is served by a new program.
TEST_F(InicioDoPrograma, ProgramaMortoAoFazerOSocketNaoImpedeOProximo) {
    struct Caso {
        const char* nome;
        std::vector<std::string> ambiente;  // empty: killed by the test once its socket is there
        bool deixaSock;
    };
    const std::string shim = "LD_PRELOAD=" + ZtBinDir() + "libzt_shim_morte.so";
    const Caso casos[] = {
        {"morto antes de escutar", {shim, "ZT_SHIM_MORTE_OPERACAO=listen", "ZT_SHIM_MORTE_N=1"}, false},
        {"morto escutando, antes do nome", {shim, "ZT_SHIM_MORTE_OPERACAO=rename", "ZT_SHIM_MORTE_N=1"}, false},
        {"morto depois de servir", {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const pid_t pid = IniciaServidorA(c.ambiente);
        ASSERT_GT(pid, 0);
        if (c.ambiente.empty()) {
            ASSERT_TRUE(EsperaAte([&] { return Existe(Base() + ".sock"); }, 60000));
            kill(pid, SIGKILL);
        }
        const int status = EsperaFilho(pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(Existe(Base() + ".sock"), c.deixaSock);
        HRESULT hr = E_FAIL;
        auto t = Cria(&hr);
        ASSERT_EQ(hr, S_OK);
        const pid_t novo = PidDe(*t);
        EXPECT_NE(novo, pid);
        int32_t r = 0;
        EXPECT_EQ(t->Soma(40, 2, &r), S_OK);
        EXPECT_EQ(r, 42);
        EXPECT_FALSE(Existe(Base() + ".novo"));
        t.reset();
        ASSERT_TRUE(EsperaAte([&] { return !ProcessoExiste(novo); }, 60000));
        EXPECT_FALSE(Existe(Base() + ".sock"));
    }
}

// The program a client starts dies while it makes its socket: the client
// learns it from the program's end, long before its wait for a start is up.
TEST_F(InicioDoPrograma, ClienteCujoProgramaMorreAoComecarNaoEsperaOLimite) {
    ZtComDefineEsperaInicio(120000);
    for (const char* operacao : {"listen", "rename"}) {
        SCOPED_TRACE(operacao);
        setenv("LD_PRELOAD", (ZtBinDir() + "libzt_shim_morte.so").c_str(), 1);
        setenv("ZT_SHIM_MORTE_OPERACAO", operacao, 1);
        setenv("ZT_SHIM_MORTE_N", "1", 1);
        const auto antes = std::chrono::steady_clock::now();
        HRESULT hr = S_OK;
        auto t = Cria(&hr);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count();
        unsetenv("LD_PRELOAD");
        unsetenv("ZT_SHIM_MORTE_OPERACAO");
        unsetenv("ZT_SHIM_MORTE_N");
        EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
        EXPECT_LT(ms, 60000);
        auto outro = Cria(&hr);
        ASSERT_EQ(hr, S_OK);
        int32_t r = 0;
        EXPECT_EQ(outro->Soma(1, 1, &r), S_OK);
        const pid_t pid = PidDe(*outro);
        outro.reset();
        ASSERT_TRUE(EsperaAte([&] { return !ProcessoExiste(pid); }, 60000));
    }
}

// A second program of a class whose program serves gives up without
// touching the first one's socket; the first keeps serving every client.
TEST_F(InicioDoPrograma, SegundoProgramaDaClasseNaoTocaNoSocketDoPrimeiro) {
    const pid_t primeiro = IniciaServidorA({});
    ASSERT_GT(primeiro, 0);
    m_pids.insert(primeiro);
    ASSERT_TRUE(EsperaAte([&] { return Existe(Base() + ".sock"); }, 60000));
    auto t = Cria();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(PidDe(*t), primeiro);
    struct stat antes {};
    ASSERT_EQ(stat((Base() + ".sock").c_str(), &antes), 0);
    const pid_t segundo = IniciaServidorA({"ZT_COM_START_WAIT_MS=200"});
    ASSERT_GT(segundo, 0);
    const int status = EsperaFilho(segundo);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(static_cast<uint32_t>(CO_E_SERVER_EXEC_FAILURE) & 0xFF));
    struct stat depois {};
    ASSERT_EQ(stat((Base() + ".sock").c_str(), &depois), 0);
    EXPECT_EQ(depois.st_ino, antes.st_ino);
    auto outro = Cria();
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(PidDe(*outro), primeiro);
}

// Programs of one class started at once, by hand and by a client that found
// no socket yet: one serves every client, the others give up within their
// wait and leave its socket alone.
TEST_F(InicioDoPrograma, ProgramasAoMesmoTempoServemPorUmSo) {
    // Those that do not serve give up after 300 ms; the clients wait far longer.
    setenv("ZT_COM_START_WAIT_MS", "300", 1);
    ZtComDefineEsperaInicio(120000);
    std::vector<pid_t> manuais;
    for (int i = 0; i < 2; ++i) {
        const pid_t p = IniciaServidorA({});
        ASSERT_GT(p, 0);
        manuais.push_back(p);
        m_pids.insert(p);
    }
    std::vector<std::unique_ptr<ITesteCom>> objetos;
    std::set<pid_t> servidores;
    for (int i = 0; i < 6; ++i) {
        HRESULT hr = E_FAIL;
        objetos.push_back(Cria(&hr));
        ASSERT_EQ(hr, S_OK);
        servidores.insert(PidDe(*objetos.back()));
    }
    ASSERT_EQ(servidores.size(), 1u);
    const pid_t servidor = *servidores.begin();
    for (pid_t p : manuais) {
        if (p == servidor) continue;
        const int status = EsperaFilho(p);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(static_cast<uint32_t>(CO_E_SERVER_EXEC_FAILURE) & 0xFF));
    }
    // The program a client may have started meanwhile gives up too.
    EXPECT_TRUE(EsperaAte(
        [&] { return ProgramasNaRaiz(ProgramaServidorTeste(false), m_root.path()) == std::vector<pid_t>{servidor}; },
        60000));
    auto outro = Cria();
    ASSERT_NE(outro, nullptr);
    EXPECT_EQ(PidDe(*outro), servidor);
}

// A client that started the program and has not reached it yet (stopped
// here while it holds the start lock) while other clients are served by that
// program and let it go: the program does not end under it, and it is served.
TEST_F(InicioDoPrograma, ProgramaNaoTerminaAntesDeServirQuemOIniciou) {
    setenv("ZT_COM_IDLE_MS", "20", 1);
    const std::string programa = ProgramaServidorTeste(false);
    const pid_t iniciador = fork();
    ASSERT_GE(iniciador, 0);
    if (iniciador == 0) {
        // The program it starts stops just before its socket takes connections.
        setenv("LD_PRELOAD", (ZtBinDir() + "libzt_shim_morte.so").c_str(), 1);
        setenv("ZT_SHIM_MORTE_OPERACAO", "listen", 1);
        setenv("ZT_SHIM_MORTE_N", "1", 1);
        setenv("ZT_SHIM_MORTE_PARA", "1", 1);
        setenv("ZT_COM_START_WAIT_MS", "120000", 1);
        ZtComDefineEsperaInicio(120000);
        std::unique_ptr<ITesteCom> t;
        if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) != S_OK) _exit(1);
        int32_t r = 0;
        _exit(t->Soma(20, 22, &r) == S_OK && r == 42 ? 0 : 2);
    }
    struct Fim {
        pid_t pid;
        ~Fim() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } fim{iniciador};
    pid_t servidor = -1;
    ASSERT_TRUE(EsperaAte(
        [&] {
            const auto pids = ProgramasNaRaiz(programa, m_root.path());
            servidor = pids.size() == 1 ? pids[0] : -1;
            return servidor > 0 && EstadoDe(servidor) == 'T';
        },
        60000));
    m_pids.insert(servidor);
    ASSERT_EQ(kill(iniciador, SIGSTOP), 0);
    ASSERT_TRUE(EsperaAte([&] { return EstadoDe(iniciador) == 'T'; }, 60000));
    ASSERT_EQ(kill(servidor, SIGCONT), 0);
    {
        auto t = Cria();
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(PidDe(*t), servidor);
    }
    // Idle, it would end within its 20 ms; given a hundred times that.
    EsperaAte([&] { return !ProcessoExiste(servidor); }, 2000);
    ASSERT_EQ(kill(iniciador, SIGCONT), 0);
    const int status = EsperaFilho(iniciador);
    fim.pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Once its starter is served and gone, the program ends by its idle rule.
    EXPECT_TRUE(EsperaAte([&] { return !ProcessoExiste(servidor); }, 60000));
}

// A run folder this user cannot write: the client gets a failure at once
// instead of waiting, with or without the lock files of an earlier program
// and a dead program's socket there; writable again, it is served.
TEST_F(InicioDoPrograma, PastaRunQueNaoSePodeEscreverFalhaLogoEDepoisServe) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another uid";
    // A dead program's socket, lock files and all.
    const pid_t morto = IniciaServidorA({});
    ASSERT_GT(morto, 0);
    ASSERT_TRUE(EsperaAte([&] { return Existe(Base() + ".sock"); }, 60000));
    kill(morto, SIGKILL);
    EsperaFilho(morto);
    // The whole installation handed to an account.
    auto daConta = [&](uid_t uid) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_root.path()))
            lchown(e.path().c_str(), uid, uid);
        lchown(m_root.path().c_str(), uid, uid);
    };
    for (bool comArquivos : {false, true}) {
        SCOPED_TRACE(comArquivos ? "com os arquivos do programa morto" : "pasta vazia");
        const std::string run = ZtComPastaRun();
        if (!comArquivos) {
            std::filesystem::remove_all(run);
            ZtComPastaRun();
        } else {
            // The dead program was this account's: a server refuses to start
            // in another account's installation.
            daConta(0);
            const pid_t p = IniciaServidorA({});
            ASSERT_TRUE(EsperaAte([&] { return Existe(Base() + ".sock"); }, 60000));
            kill(p, SIGKILL);
            EsperaFilho(p);
        }
        daConta(65534);
        pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            if (chmod(run.c_str(), 0500) != 0) _exit(3);
            ZtComDefineEsperaInicio(120000);
            const auto antes = std::chrono::steady_clock::now();
            std::unique_ptr<ITesteCom> t;
            const HRESULT hr = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count();
            if (hr != CO_E_SERVER_EXEC_FAILURE) _exit(4);
            if (ms >= 60000) _exit(5);
            if (chmod(run.c_str(), 0700) != 0) _exit(6);
            if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) != S_OK) _exit(7);
            int32_t r = 0;
            if (t->Soma(2, 3, &r) != S_OK || r != 5) _exit(8);
            int32_t pid = 0;
            t->Identifica(&pid, nullptr, nullptr);
            t.reset();
            // Its program ends by itself; the next case needs the folder free.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (ProcessoExiste(pid))
                if (std::chrono::steady_clock::now() > limite) _exit(9);
                else std::this_thread::sleep_for(std::chrono::milliseconds(5));
            _exit(0);
        }
        const int status = EsperaFilho(filho);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this machine does not let root take uid 65534";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Rounds of clients that all activate at once, the first of each round just
// after the program of the round before has begun to end (its socket gone,
// its lock and its process perhaps not yet): each round is served whole by a
// new program.
TEST_F(InicioDoPrograma, ClientesQueChegamEnquantoOProgramaTerminaSaoServidosPeloProximo) {
    ProgramasQueTerminamOciosos();
    constexpr int kClientes = 8;
    constexpr int kRodadas = 10;
    pid_t anterior = 0;
    for (int k = 0; k < kRodadas; ++k) {
        SCOPED_TRACE("rodada " + std::to_string(k));
        std::vector<int32_t> somas(kClientes, 0), pids(kClientes, 0);
        std::vector<SAtivacao> ativacoes = AtivamJuntos(kClientes, [&](int i, ITesteCom& objeto) {
            objeto.Soma(i, k, &somas[i]);
            objeto.Identifica(&pids[i], nullptr, nullptr);
        });
        for (int i = 0; i < kClientes; ++i) {
            m_pids.insert(pids[i]);
            EXPECT_EQ(ativacoes[i].hr, S_OK) << "cliente " << i;
            EXPECT_EQ(somas[i], i + k) << "cliente " << i;
            EXPECT_EQ(pids[i], pids[0]) << "cliente " << i;
        }
        EXPECT_NE(pids[0], anterior);
        anterior = pids[0];
        ativacoes.clear();
        ASSERT_TRUE(EsperaAte([&] { return !Existe(Base() + ".sock"); }, 60000));
    }
}

// Clients activating and letting go over and over, side by side, while each
// program ends as soon as it is idle: every activation is served.
TEST_F(InicioDoPrograma, ClientesQueAtivamSemParar) {
    ProgramasQueTerminamOciosos();
    constexpr int kClientes = 8;
    constexpr int kRodadas = 40;
    std::mutex mutex;
    std::vector<std::string> falhas;
    std::set<pid_t> servidores;
    std::vector<std::thread> ts;
    for (int i = 0; i < kClientes; ++i)
        ts.emplace_back([&, i] {
            for (int k = 0; k < kRodadas; ++k) {
                std::unique_ptr<ITesteCom> t;
                const HRESULT hr = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t);
                int32_t r = 0, pid = 0;
                const HRESULT hs = t ? t->Soma(i, k, &r) : E_POINTER;
                if (t) t->Identifica(&pid, nullptr, nullptr);
                t.reset();
                {
                    std::lock_guard trava(mutex);
                    if (pid) servidores.insert(pid);
                    if (hr != S_OK || hs != S_OK || r != i + k) {
                        char linha[96];
                        std::snprintf(linha, sizeof linha, "cliente %d rodada %d: 0x%08X 0x%08X %d", i, k,
                                      static_cast<unsigned>(hr), static_cast<unsigned>(hs), r);
                        falhas.push_back(linha);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
            }
        });
    for (auto& t : ts) t.join();
    m_pids.insert(servidores.begin(), servidores.end());
    for (const auto& f : falhas) ADD_FAILURE() << f;
    RecordProperty("programas", static_cast<int>(servidores.size()));
    std::printf("programas: %zu\n", servidores.size());

}

// A socket of another user under the class's name (a run folder left open):
// the client refuses it before it sends anything, and starts no program of
// its own in its place.
TEST_F(InicioDoPrograma, SocketDeOutroUsuarioEhRecusadoSemNadaLheMandar) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another uid";
    const std::string sock = Base() + ".sock";
    chmod(m_root.path().c_str(), 0755);
    chmod(ZtComPastaRun().c_str(), 0777);
    int pronto[2];
    ASSERT_EQ(pipe(pronto), 0);
    const pid_t outro = fork();
    ASSERT_GE(outro, 0);
    if (outro == 0) {
        close(pronto[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        sockaddr_un end{};
        end.sun_family = AF_UNIX;
        std::memcpy(end.sun_path, sock.c_str(), sock.size() + 1);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0 || chmod(sock.c_str(), 0666) != 0 ||
            listen(s, 8) != 0)
            _exit(3);
        (void)!write(pronto[1], "1", 1);
        pollfd pf{s, POLLIN, 0};
        if (poll(&pf, 1, 60000) != 1) _exit(4);
        const int c = accept(s, nullptr, nullptr);
        if (c < 0) _exit(5);
        pollfd pc{c, POLLIN, 0};
        if (poll(&pc, 1, 60000) != 1) _exit(6);
        char byte;
        _exit(read(c, &byte, 1) == 0 ? 0 : 1);  // closed with nothing sent
    }
    close(pronto[1]);
    char c = 0;
    const bool pronta = read(pronto[0], &c, 1) == 1;
    close(pronto[0]);
    if (!pronta) {
        const int status = EsperaFilho(outro);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "this machine does not let root take uid 65534";
        FAIL() << "the other user's socket was not made: " << status;
    }
    HRESULT hr = S_OK;
    auto t = Cria(&hr);
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_EQ(t, nullptr);
    const int status = EsperaFilho(outro);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ProgramasNaRaiz(ProgramaServidorTeste(false), m_root.path()).empty());
}
