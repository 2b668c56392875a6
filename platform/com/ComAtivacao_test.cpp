// Activation on demand, the life of a server program and who may talk to it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComSocket.h"
#include "servers/shell/testing/AjudaTeste.h"
#include "platform/win/Registry.h"

namespace {

// Exercises a real server program from the client side, checking that activation starts one
// process on demand, that a dropped connection frees its object, and that bad requests or another
// user leave the server working. Proxies come from Cria through CoCreateInstance. Where a proxy
// could not produce the request, the test connects to the class's socket itself and sends bytes
// built by hand or with Quadro and Ativacao. Verdicts rest on the process id and live object count
// that Identifica reports, so a proxy still in scope counts as one object.
class ComAtivacao : public ServidoresTeste {
protected:
    std::unique_ptr<ITesteCom> Cria(HRESULT esperado = S_OK) {
        std::unique_ptr<ITesteCom> t;
        EXPECT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t), esperado);
        return t;
    }
};

// Puts the payload size in front as four bytes in host order. On a little-endian machine a payload
// of the single byte 9 becomes 01 00 00 00 09. Use it only with plain send; ZtComEnviaQuadro is
// given the bare payload.
std::vector<uint8_t> Quadro(const CZtComEscrita& w) {
    std::vector<uint8_t> q(4);
    uint32_t n = static_cast<uint32_t>(w.Dados().size());
    std::memcpy(q.data(), &n, 4);
    q.insert(q.end(), w.Dados().begin(), w.Dados().end());
    return q;
}

// A complete, valid activation frame: type byte, class id, interface id, in that order. The
// raw-socket tests send it alone or ahead of a bad call.
std::vector<uint8_t> Ativacao() {
    CZtComEscrita w;
    w.Pod<uint8_t>(kZtComAtivacao);
    w.Pod(CLSID_TesteComA);
    w.Pod(ZtComInterface<ITesteCom>::iid);
    return Quadro(w);
}

}  // namespace

TEST_F(ComAtivacao, ClasseSemRegistroDaCodigoDoCom) {
    // A fresh id that nothing has registered, so both contexts must end in the same code.
    const CLSID desconhecida = NovoGuid();
    std::unique_ptr<ITesteCom> t;
    EXPECT_EQ(CoCreateInstance<ITesteCom>(desconhecida, nullptr, CLSCTX_LOCAL_SERVER, &t), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance<ITesteCom>(desconhecida, nullptr, CLSCTX_INPROC_SERVER, &t), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(t, nullptr);
}

TEST_F(ComAtivacao, ProgramaQueNaoExisteOuNaoResponde) {
    ZtServidorInfo info = InfoServidorTeste(false);
    ASSERT_EQ(RegistraServidor(info, m_root.path() + "nao-existe"), S_OK);
    Cria(CO_E_SERVER_EXEC_FAILURE);
    // A program that runs but never serves the class: the wait has a limit.
    ASSERT_EQ(RegistraServidor(info, "/bin/true"), S_OK);
    // With the default of 10000 ms this expected failure would hold up the run.
    ZtComDefineEsperaInicio(300);
    Cria(CO_E_SERVER_EXEC_FAILURE);
    ZtComDefineEsperaInicio(0);
}

TEST_F(ComAtivacao, InterfaceQueAClasseNaoServe) {
    auto t = Cria();  // starts the server
    PidDe(*t);
    // CoCreateInstance takes the interface id from its template argument, so asking for an unknown
    // one needs a hand-made request on the socket.
    int fd = ZtComConectaSocket(ZtComCaminhoSocket(CLSID_TesteComA));
    ASSERT_GE(fd, 0);
    CZtComEscrita w;
    w.Pod<uint8_t>(kZtComAtivacao);
    w.Pod(CLSID_TesteComA);
    w.Pod(NovoGuid());
    ASSERT_TRUE(ZtComEnviaQuadro(fd, w.Dados().data(), w.Dados().size()));
    std::vector<uint8_t> resposta;
    ASSERT_EQ(ZtComRecebeQuadro(fd, resposta), ZtComRecepcao::Ok);
    HRESULT hr = 0;
    std::memcpy(&hr, resposta.data(), sizeof hr);
    EXPECT_EQ(hr, E_NOINTERFACE);
    close(fd);
}

TEST_F(ComAtivacao, ClientesQueCorremJuntosIniciamUmSoServidor) {
    constexpr int kClientes = 6;
    std::vector<pid_t> pids(kClientes, 0);
    const std::vector<SAtivacao> ativacoes = AtivamJuntos(kClientes, [&](int i, ITesteCom& objeto) {
        int32_t pid = 0;
        objeto.Identifica(&pid, nullptr, nullptr);
        // Each client writes only its own element, so concurrent calls need no lock.
        pids[i] = pid;
    });
    for (int i = 0; i < kClientes; ++i) {
        m_pids.insert(pids[i]);
        EXPECT_NE(pids[i], 0);
        EXPECT_EQ(pids[i], pids[0]);
    }
    int32_t objetosVivos = 0;
    ativacoes[0].objeto->Identifica(nullptr, &objetosVivos, nullptr);
    // The count is 6 because `ativacoes` still holds the clients' objects; letting them go earlier
    // would lower it.
    EXPECT_EQ(objetosVivos, kClientes);
}

TEST_F(ComAtivacao, ProcessosQueCorremJuntosIniciamUmSoServidor) {
    constexpr int kFilhos = 4;
    // `largada` holds the children back until the parent writes, `respostas` carries their pids,
    // and `fim` is never written: closing it is the signal to leave.
    int largada[2], respostas[2], fim[2];
    ASSERT_EQ(pipe(largada), 0);
    ASSERT_EQ(pipe(respostas), 0);
    ASSERT_EQ(pipe(fim), 0);
    std::vector<pid_t> filhos;
    for (int i = 0; i < kFilhos; ++i) {
        pid_t f = fork();
        ASSERT_GE(f, 0);
        if (f == 0) {
            close(largada[1]);
            close(respostas[0]);
            // Without this close the child would hold a write end of `fim` itself, and its last
            // read would never see end of file.
            close(fim[1]);
            char c;
            (void)!read(largada[0], &c, 1);  // all start together
            std::unique_ptr<ITesteCom> t;
            // Stays 0 when activation fails and is sent anyway, so the parent gets an answer to
            // reject rather than waiting for one.
            int32_t pid = 0;
            if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) == S_OK)
                t->Identifica(&pid, nullptr, nullptr);
            (void)!write(respostas[1], &pid, sizeof pid);
            (void)!read(fim[0], &c, 1);  // keeps its object until the parent has every answer
            // Leaves without running destructors or the rest of the test program inherited from
            // the parent; the kernel closes the connection.
            _exit(0);
        }
        filhos.push_back(f);
    }
    close(largada[0]);
    // With the parent's copy closed, a read from `respostas` ends if the children die, instead of
    // blocking for good.
    close(respostas[1]);
    close(fim[0]);
    const char comeca[kFilhos] = {};
    // One byte per child, since each consumes exactly one.
    ASSERT_EQ(write(largada[1], comeca, kFilhos), kFilhos);
    std::vector<int32_t> pids(kFilhos);
    for (auto& pid : pids) ASSERT_EQ(read(respostas[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    close(largada[1]);
    close(respostas[0]);
    // The children's pending reads now return end of file. This must come before waitpid, or
    // parent and children would wait for each other.
    close(fim[1]);
    for (pid_t f : filhos) waitpid(f, nullptr, 0);
    for (int32_t pid : pids) {
        m_pids.insert(pid);
        EXPECT_NE(pid, 0);
        EXPECT_EQ(pid, pids[0]);
    }
}

TEST_F(ComAtivacao, ServidorMortoVoltaNaProximaAtivacao) {
    auto t = Cria();
    const pid_t pid = PidDe(*t);
    // SIGKILL leaves the server no chance to clean up, so its socket file can still be there when
    // the next activation comes.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(EsperaAte([&] { return !ProcessoExiste(pid); }));
    int32_t r = 0;
    EXPECT_EQ(t->Soma(1, 2, &r), RPC_E_DISCONNECTED);
    // Repeated to show that the old proxy stays disconnected and does not quietly attach to a new
    // server.
    EXPECT_EQ(t->Soma(1, 2, &r), RPC_E_DISCONNECTED);
    auto novo = Cria();
    ASSERT_NE(novo, nullptr);
    const pid_t outro = PidDe(*novo);
    EXPECT_NE(outro, pid);
    EXPECT_EQ(novo->Soma(1, 2, &r), S_OK);
    EXPECT_EQ(r, 3);
}

TEST_F(ComAtivacao, ClienteQueMorreLiberaSeusObjetos) {
    auto t = Cria();
    PidDe(*t);
    pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        std::unique_ptr<ITesteCom> seu;
        if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &seu) != S_OK) _exit(1);
        seu->GuardaTexto("sem liberar");
        // Giving up ownership skips the proxy's destructor, so only the process's end closes the
        // connection.
        seu.release();  // dies holding it
        _exit(0);
    }
    int status = 0;
    waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The server notices the closed connection in its own time, hence the polling. The one object
    // left is `t`; the count restarts at 0 on each try, so a failed call cannot pass for it.
    EXPECT_TRUE(EsperaAte([&] {
        int32_t objetos = 0;
        t->Identifica(nullptr, &objetos, nullptr);
        return objetos == 1;
    }));
}

TEST_F(ComAtivacao, ServidorTerminaSozinhoDepoisDoTempoOcioso) {
    auto t = Cria();
    const pid_t pid = PidDe(*t);
    const std::string socket = ZtComCaminhoSocket(CLSID_TesteComA);
    t.reset();
    // ZT_COM_IDLE_MS is 300 for these tests.
    EXPECT_TRUE(EsperaAte([&] { return !ProcessoExiste(pid); }, 5000));
    struct stat st {};
    EXPECT_NE(stat(socket.c_str(), &st), 0);
    // And the next client starts a new one.
    auto novo = Cria();
    ASSERT_NE(novo, nullptr);
    EXPECT_NE(PidDe(*novo), pid);
}

TEST_F(ComAtivacao, SocketSoDoDono) {
    auto t = Cria();
    PidDe(*t);
    struct stat st {};
    ASSERT_EQ(stat(ZtComCaminhoSocket(CLSID_TesteComA).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(ZtComPastaRun().c_str(), &st), 0);
    // Only the group and other bits are tested; the owner's may vary.
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(ComAtivacao, OutroUsuarioEhRecusadoMesmoComOModoAberto) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another uid";
    auto t = Cria();
    const pid_t pid = PidDe(*t);
    // Root ignores file modes; open them up so that only the peer check stands.
    const std::string socket = ZtComCaminhoSocket(CLSID_TesteComA);
    chmod(m_root.path().c_str(), 0755);
    chmod(ZtComPastaRun().c_str(), 0755);
    chmod(socket.c_str(), 0666);
    pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The group goes first: once the uid is no longer root, setgid would be refused. Each exit
        // code names the step that failed, and 2 makes the parent skip the test.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int fd = ZtComConectaSocket(socket);
        if (fd < 0) _exit(3);  // could not even connect: the test proves nothing
        const auto pedido = Ativacao();
        // MSG_NOSIGNAL turns a connection already closed by the server into an error return;
        // SIGPIPE would kill the child before it could report a code.
        send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        std::vector<uint8_t> resposta;
        if (ZtComRecebeQuadro(fd, resposta, 3000) != ZtComRecepcao::Ok || resposta.size() != sizeof(HRESULT)) _exit(4);
        HRESULT hr = S_OK;
        std::memcpy(&hr, resposta.data(), sizeof hr);
        if (hr != E_ACCESSDENIED) _exit(5);
        // Nothing more comes: no object was made for it.
        _exit(ZtComRecebeQuadro(fd, resposta, 3000) == ZtComRecepcao::Fim ? 0 : 1);
    }
    int status = 0;
    waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this machine does not let root take uid 65534";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int32_t r = 0;
    EXPECT_EQ(t->Soma(2, 2, &r), S_OK);
    EXPECT_EQ(PidDe(*t), pid);
    int32_t objetos = 0;
    t->Identifica(nullptr, &objetos, nullptr);
    EXPECT_EQ(objetos, 1);
}

TEST_F(ComAtivacao, PedidoMalFormadoFechaSoAquelaConexao) {
    auto t = Cria();
    const pid_t pid = PidDe(*t);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> casos;
    // Announces 4294967295 bytes and sends three; the next case announces 100 and sends three, and
    // the one after stops inside the length itself.
    casos.push_back({"tamanho enorme", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}});
    casos.push_back({"quadro cortado", {100, 0, 0, 0, 1, 2, 3}});
    casos.push_back({"cabecalho cortado", {5, 0}});
    {
        CZtComEscrita w;
        w.Pod<uint8_t>(9);
        casos.push_back({"tipo desconhecido", Quadro(w)});
    }
    // Puts a valid activation before the bad call, so that the call reaches a live object instead
    // of being turned away as a first message.
    auto comAtivacao = [](CZtComEscrita w) {
        auto q = Ativacao();
        auto c = Quadro(w);
        q.insert(q.end(), c.begin(), c.end());
        return q;
    };
    {
        CZtComEscrita w;
        w.Pod<uint8_t>(kZtComChamada);
        w.Pod<uint16_t>(99);
        casos.push_back({"metodo fora da tabela", comAtivacao(w)});
    }
    {
        CZtComEscrita w;
        w.Pod<uint8_t>(kZtComChamada);
        w.Pod<uint16_t>(1);
        w.Pod<int32_t>(1);  // Soma without its second number
        casos.push_back({"argumentos cortados", comAtivacao(w)});
    }
    {
        CZtComEscrita w;
        w.Pod<uint8_t>(kZtComChamada);
        w.Pod<uint16_t>(6);
        w.Pod<uint32_t>(1000000);  // a text longer than the message
        casos.push_back({"texto maior que a mensagem", comAtivacao(w)});
    }
    for (const auto& [nome, bytes] : casos) {
        SCOPED_TRACE(nome);
        std::vector<uint8_t> resposta;
        int fd = ZtComConectaSocket(ZtComCaminhoSocket(CLSID_TesteComA));
        ASSERT_GE(fd, 0);
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Ends the sending side only. A server waiting for the rest of a cut frame sees end of
        // input, while its replies can still be read here.
        shutdown(fd, SHUT_WR);
        // An activation may be answered before the bad call; then the connection ends.
        ZtComRecepcao r;
        while ((r = ZtComRecebeQuadro(fd, resposta, 3000)) == ZtComRecepcao::Ok) {
        }
        // Fim means the server closed the connection; a timeout would end the loop too, but with
        // another result.
        EXPECT_EQ(r, ZtComRecepcao::Fim);
        close(fd);
        int32_t soma = 0;
        // `t` has its own connection, opened before the bad ones, and must still answer after each
        // case.
        EXPECT_EQ(t->Soma(20, 22, &soma), S_OK);
        EXPECT_EQ(soma, 42);
    }
    // The same pid shows that the server survived the cases rather than being started again
    // between them.
    EXPECT_EQ(PidDe(*t), pid);
    int32_t objetos = 0;
    EXPECT_TRUE(EsperaAte([&] {
        t->Identifica(nullptr, &objetos, nullptr);
        return objetos == 1;
    }));
}
