// The shop's PostgreSQL server made "without root" as README.md's "A shop with
// two tills" writes it: the commands of its step 1 taken from the page and run
// as written by a shell, in a temporary home folder, on a free loopback port
// (PGPORT, which the server and its client programs read), by an ordinary
// account (under root, the `postgres` account stands for the operator). The
// server then admits the shop's role with its password only: a wrong password,
// the operator's own account over the network without one, and another local
// account (`nobody`) are refused.
#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/ComandosREADME.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSenhaSuperusuario = "senha-do-superusuario";
constexpr const char* kSenhaLoja = "senha-da-loja";

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

struct SConta {
    std::string nome;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<SConta> Conta(const std::string& nome) {
    const passwd* p = ::getpwnam(nome.c_str());
    if (!p) return std::nullopt;
    return SConta{p->pw_name, p->pw_uid, p->pw_gid};
}

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tamanho) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// A command line run by /bin/sh as a person types it, in a session of its own
// (no terminal: the PostgreSQL programs then read their password questions'
// answers from `entrada`), as `conta` when given (this process is root), with
// exactly the environment `ambiente`. Its exit code (-SIGNAL when killed); its
// stdout and stderr in `saida`. Bounded: a command still running after two
// minutes is killed with its process group.
int Roda(const std::optional<SConta>& conta, const std::string& comando, const std::map<std::string, std::string>& ambiente,
         const std::string& entrada, const std::string& pasta, std::string* saida) {
    const std::string arquivoEntrada = pasta + "/entrada.txt", arquivoSaida = pasta + "/saida.txt";
    std::ofstream(arquivoEntrada, std::ios::trunc) << entrada;
    std::ofstream(arquivoSaida, std::ios::trunc);
    std::vector<std::string> variaveis;
    for (const auto& [nome, valor] : ambiente) variaveis.push_back(nome + "=" + valor);
    std::vector<char*> envp;
    for (std::string& v : variaveis) envp.push_back(v.data());
    envp.push_back(nullptr);
    const char* argv[] = {"sh", "-c", comando.c_str(), nullptr};
    const auto pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int in = ::open(arquivoEntrada.c_str(), O_RDONLY);
        const int out = ::open(arquivoSaida.c_str(), O_WRONLY | O_APPEND);
        if (in < 0 || out < 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        if (conta) {
            const gid_t grupo = conta->gid;
            if (::setgroups(1, &grupo) != 0 || ::setgid(conta->gid) != 0 || ::setuid(conta->uid) != 0) ::_exit(125);
        }
        if (::chdir("/") != 0) ::_exit(124);
        ::execve("/bin/sh", const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    if (pid < 0) return -1000;
    int estado = 0;
    for (int i = 0; i < 2400; ++i) {
        const pid_t r = ::waitpid(pid, &estado, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1000;
        if (i == 2399) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &estado, 0);
        }
        ::usleep(50000);
    }
    if (saida) *saida = Le(arquivoSaida);
    if (WIFSIGNALED(estado)) return -WTERMSIG(estado);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1000;
}

// Whether a connection with this text is admitted (the role then named).
bool Admite(const std::string& conexao, std::string* papel = nullptr, std::string* erro = nullptr) {
    try {
        soci::session s(soci::postgresql, conexao + " connect_timeout=10");
        std::string atual;
        s << "SELECT current_user", soci::into(atual);
        if (papel) *papel = atual;
        return true;
    } catch (const std::exception& e) {
        if (erro) *erro = e.what();
        return false;
    }
}

// Step 1's commands "without root", in the page's order: its PostgreSQL
// programs (the server's own by their path, the client's by their name).
std::vector<std::string> ComandosSemRoot(const std::string& readme) {
    const size_t inicio = readme.find("### A shop with two tills, step by step");
    const size_t passo1 = readme.find("\n1. ", inicio), passo2 = readme.find("\n2. ", passo1);
    const size_t semRoot = readme.find("Without root", passo1);
    std::vector<std::string> comandos;
    if (inicio == std::string::npos || passo2 == std::string::npos || semRoot == std::string::npos || semRoot > passo2)
        return comandos;
    for (const std::string& c : ZtTrechosDeCodigo(readme.substr(semRoot, passo2 - semRoot))) {
        const std::vector<std::string> palavras = ZtPalavrasDoComando(c);
        if (palavras.empty()) continue;
        const std::string programa = fs::path(palavras.front()).filename();
        if (programa == "initdb" || programa == "pg_ctl" || programa == "createuser" || programa == "createdb")
            comandos.push_back(c);
    }
    return comandos;
}

TEST(ServidorDaLojaSemRoot, ComandosDoREADMEFechamOServidorAQuemNaoTemASenha) {
    const std::vector<std::string> comandos = ComandosSemRoot(Le(ZtSourceDir() + "README.md"));
    ASSERT_GE(comandos.size(), 4u) << "README.md's two-till step 1 gives no commands without root";
    const std::string initdb = ZtPalavrasDoComando(comandos.front()).front();
    ASSERT_EQ(fs::path(initdb).filename(), "initdb") << comandos.front();
    if (!fs::exists(initdb)) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") FAIL() << initdb << ", which README.md names, is not installed";
        GTEST_SKIP() << initdb << ", which README.md names, is not installed here";
    }

    // Who runs the commands: under root (PostgreSQL will not run as root) an
    // ordinary account, else this one; and the other local account.
    const bool root = ::geteuid() == 0;
    std::optional<SConta> operador, outra;
    if (root) {
        operador = Conta("postgres");
        outra = Conta("nobody");
        if (!operador || !outra) GTEST_SKIP() << "no `postgres` and `nobody` accounts to run the commands as";
    }
    const passwd* eu = ::getpwuid(::geteuid());
    ASSERT_NE(eu, nullptr);
    const std::string nomeOperador = root ? operador->nome : std::string(eu->pw_name);

    // The operator's home: a temporary folder of that account's.
    char modelo[] = "/tmp/zt-loja-readme.XXXXXX";
    ASSERT_NE(::mkdtemp(modelo), nullptr);
    const std::string casa = modelo, trabalho = casa + "-teste";
    ASSERT_TRUE(fs::create_directory(trabalho));
    if (root) {
        ASSERT_EQ(::chown(casa.c_str(), operador->uid, operador->gid), 0);
    }
    const int porta = PortaLivre();
    ASSERT_GT(porta, 0);
    const std::map<std::string, std::string> ambiente = {
        {"HOME", casa}, {"USER", nomeOperador}, {"LOGNAME", nomeOperador},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"PGPORT", std::to_string(porta)}};
    // The server stopped and the folders removed however the test ends.
    struct Limpa {
        std::string casa, trabalho, pgCtl;
        std::optional<SConta> operador;
        std::map<std::string, std::string> ambiente;
        ~Limpa() {
            if (!pgCtl.empty() && fs::exists(casa + "/pg-loja/postmaster.pid"))
                Roda(operador, pgCtl + " -D " + casa + "/pg-loja -m immediate -w stop", ambiente, "", trabalho, nullptr);
            std::error_code e;
            fs::remove_all(casa, e);
            fs::remove_all(trabalho, e);
        }
    } limpa{casa, trabalho, "", operador, ambiente};

    // The page's commands, one after the other, as written; the password
    // questions answered as the operator answers them.
    for (const std::string& comando : comandos) {
        SCOPED_TRACE(comando);
        const std::string programa = fs::path(ZtPalavrasDoComando(comando).front()).filename();
        if (programa == "pg_ctl") limpa.pgCtl = ZtPalavrasDoComando(comando).front();
        std::string entrada;
        if (programa == "initdb") entrada = std::string(kSenhaSuperusuario) + "\n" + kSenhaSuperusuario + "\n";
        if (programa == "createuser") entrada = std::string(kSenhaLoja) + "\n" + kSenhaLoja + "\n";
        std::string saida;
        ASSERT_EQ(Roda(operador, comando, ambiente, entrada, trabalho, &saida), 0) << saida;
    }

    // Over the network: the shop's role with its password, and nobody else.
    const std::string rede = "host=127.0.0.1 port=" + std::to_string(porta);
    std::string papel, erro;
    EXPECT_TRUE(Admite(rede + " dbname=loja user=loja password=" + kSenhaLoja, &papel, &erro)) << erro;
    EXPECT_EQ(papel, "loja");
    EXPECT_TRUE(Admite(rede + " dbname=postgres user=" + nomeOperador + " password=" + kSenhaSuperusuario, &papel, &erro))
        << erro;
    EXPECT_EQ(papel, nomeOperador);
    for (const std::string& recusada : {rede + " dbname=loja user=loja password=errada",
                                        rede + " dbname=postgres user=" + nomeOperador + " password=errada",
                                        rede + " dbname=loja user=loja password=" + kSenhaSuperusuario}) {
        EXPECT_FALSE(Admite(recusada, nullptr, &erro)) << recusada;
        EXPECT_NE(erro.find("password authentication failed"), std::string::npos) << erro;
    }
    // No password at all (none in a password file either): refused, the
    // operator's own account included.
    std::map<std::string, std::string> semSenha = ambiente;
    semSenha["PGPASSFILE"] = "/nonexistent";
    std::string saida;
    EXPECT_NE(Roda(operador, "psql -w -h 127.0.0.1 -U " + nomeOperador + " -d postgres -Atc 'SELECT 1'", semSenha, "",
                   trabalho, &saida),
              0)
        << saida;
    EXPECT_NE(saida.find("no password supplied"), std::string::npos) << saida;

    if (!root) {
        GTEST_SKIP() << "not root: another local account cannot be tried (the network checks passed)";
    }
    // Another local account: refused over the network without the password,
    // as the superuser or as the shop's role, and at the operator's socket;
    // the role's password admits it (the password is the gate, as for a till).
    const std::map<std::string, std::string> alheio = {{"HOME", "/nonexistent"},
                                                        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                                                        {"PGPORT", std::to_string(porta)}};
    for (const std::string& tentativa : {"psql -w -h 127.0.0.1 -U " + nomeOperador + " -d postgres -Atc 'SELECT 1'",
                                         std::string("psql -w -h 127.0.0.1 -U loja -d loja -Atc 'SELECT 1'"),
                                         "psql -w -h " + casa + "/pg-loja -U " + nomeOperador +
                                             " -d postgres -Atc 'SELECT 1'"}) {
        SCOPED_TRACE(tentativa);
        EXPECT_NE(Roda(outra, tentativa, alheio, "", trabalho, &saida), 0) << saida;
        EXPECT_TRUE(saida.find("no password supplied") != std::string::npos ||
                    saida.find("Permission denied") != std::string::npos)
            << saida;
    }
    std::map<std::string, std::string> comSenha = alheio;
    comSenha["PGPASSWORD"] = kSenhaLoja;
    EXPECT_EQ(Roda(outra, "psql -w -h 127.0.0.1 -U loja -d loja -Atc 'SELECT current_user'", comSenha, "", trabalho,
                   &saida),
              0)
        << saida;
    EXPECT_EQ(saida, "loja\n");
}

}  // namespace
