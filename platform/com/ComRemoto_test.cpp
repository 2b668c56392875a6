// Remote activation: a client installation that only knows the server's
// host reaches the test servers through the activation service of the server
// installation, over TLS with certificates of the server's authority; who is
// refused, and how every wait ends within its limit.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/win/System.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/ComServidor.h"
#include "platform/com/ServicoAtivacao.h"
#include "platform/com/ZTComSistema.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/win/CodePage.h"
#include "servers/shell/testing/AjudaTeste.h"

namespace {

constexpr const char* kHost = "127.0.0.2";
using Relogio = std::chrono::steady_clock;

int64_t MsDesde(Relogio::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t).count();
}

size_t Conta(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// A call frame (its arguments do not matter to the tests that send it).
bool EnviaChamada(CZtComTls& tls) {
    CZtComEscrita w;
    w.Pod<uint8_t>(kZtComChamada);
    w.Pod<uint16_t>(3);
    return tls.EnviaQuadro(w.Dados().data(), w.Dados().size(), ZtComPrazoEm(5000));
}

std::vector<uint8_t> QuadroAtivacao(const CLSID& clsid) {
    CZtComEscrita w;
    w.Pod<uint8_t>(kZtComAtivacao);
    w.Pod(clsid);
    w.Pod(ZtComInterface<ITesteCom>::iid);
    return w.Dados();
}

class ComRemoto : public ServidoresTeste {
protected:
    void SetUp() override {
        ServidoresTeste::SetUp();
        std::string erro;
        ASSERT_TRUE(PreparaCertificados(m_root.path(), m_cliente.path(), kHost, "caixa1", &erro)) << erro;
        ASSERT_TRUE(GravaValorCom("Endereco", kHost));
        ASSERT_TRUE(GravaValorCom("Porta", 0u));
        ASSERT_TRUE(GravaValorCom("EsperaHandshake", 2000u));
        ASSERT_TRUE(GravaValorCom("EsperaChamada", 5000u));
        ASSERT_TRUE(m_servico.Inicia(m_root.path()));
        m_naCliente = std::make_unique<CNaRaiz>(m_cliente.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
        ASSERT_TRUE(GravaValorCom("EsperaChamada", 5000u));
        ASSERT_EQ(ZtComRegistraServidorRemoto(CLSID_TesteComA, InfoServidorTeste(false).appid, kHost), ERROR_SUCCESS);
    }
    void TearDown() override {
        m_naCliente.reset();
        m_servico.Para();
        ServidoresTeste::TearDown();
    }

    std::unique_ptr<ITesteCom> Cria(HRESULT esperado = S_OK, const CLSID& clsid = CLSID_TesteComA,
                                    DWORD contexto = CLSCTX_LOCAL_SERVER) {
        std::unique_ptr<ITesteCom> t;
        EXPECT_EQ(CoCreateInstance<ITesteCom>(clsid, nullptr, contexto, &t), esperado);
        return t;
    }
    // The server program of the class was started on the server computer.
    bool Iniciado(const CLSID& clsid = CLSID_TesteComA) {
        return std::filesystem::exists(m_root.path() + "run/" + GuidParaTexto(clsid, false) + ".log");
    }
    std::string Pki() const { return m_root.path() + "pki/"; }
    std::string PacoteCliente() const { return m_cliente.path() + "pki/cliente.pem"; }

    std::unique_ptr<CZtComTls> ConectaTls(std::shared_ptr<SSL_CTX> contexto) {
        int fd = ZtComConectaTcp(kHost, m_servico.Porta(), ZtComPrazoEm(5000));
        EXPECT_GE(fd, 0);
        auto tls = std::make_unique<CZtComTls>(std::move(contexto), fd);
        tls->DefineHost(kHost);
        EXPECT_TRUE(tls->Handshake(false, ZtComPrazoEm(5000))) << tls->Motivo();
        return tls;
    }

    // A rightful client gets an object and its calls answered.
    void ServeOClienteLegitimo() {
        auto t = Cria();
        ASSERT_NE(t, nullptr) << m_servico.Log();
        int32_t soma = 0;
        EXPECT_EQ(t->Soma(20, 22, &soma), S_OK);
        EXPECT_EQ(soma, 42);
    }

    // A raw TLS connection to the service that asked for an object of the
    // test class and was given it.
    std::unique_ptr<CZtComTls> AtivaPelaConexao(std::shared_ptr<SSL_CTX> contexto) {
        auto tls = ConectaTls(std::move(contexto));
        const auto q = QuadroAtivacao(CLSID_TesteComA);
        EXPECT_TRUE(tls->EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(5000)));
        std::vector<uint8_t> resposta;
        EXPECT_EQ(tls->RecebeQuadro(resposta, ZtComPrazoEm(5000)), ZtComRecepcao::Ok);
        EXPECT_EQ(resposta, std::vector<uint8_t>(4, 0));
        return tls;
    }

    // An object of the test class, and the TLS session with its server
    // program that its calls go through.
    std::unique_ptr<CZtComTls> SessaoComOServidor(std::shared_ptr<SSL_CTX> contexto) {
        auto tls = AtivaPelaConexao(contexto);
        EXPECT_TRUE(tls->TerminaSessao(ZtComPrazoEm(5000))) << tls->Motivo();
        auto direto = std::make_unique<CZtComTls>(contexto, tls->SoltaFd());
        direto->DefineHost(kHost);
        EXPECT_TRUE(direto->Handshake(false, ZtComPrazoEm(5000))) << direto->Motivo();
        return direto;
    }

    // The service started again on its port with these values of its own.
    void ReiniciaServico(std::initializer_list<std::pair<const char*, uint32_t>> valores) {
        m_servico.Para();
        {
            CNaRaiz servidor(m_root.path());
            for (const auto& [nome, valor] : valores) ASSERT_TRUE(GravaValorCom(nome, valor)) << nome;
            ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
        }
        ASSERT_TRUE(m_servico.Inicia(m_root.path()));
    }

    // An impostor with the service's old bundle `antigo`, on the address and
    // a port the client uses: the client refuses it before sending anything
    // and says why; the real service is still served.
    void ImpostorComOPacoteAntigoRecusado(const std::string& antigo) {
        std::string erro;
        std::shared_ptr<SSL_CTX> contexto = ZtComContextoTls(true, antigo, "", &erro);
        ASSERT_NE(contexto, nullptr) << erro;
        const int escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        inet_pton(AF_INET, kHost, &end.sin_addr);
        socklen_t n = sizeof end;
        ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&end), n), 0);
        ASSERT_EQ(listen(escuta, 8), 0);
        ASSERT_EQ(getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &n), 0);
        std::atomic<bool> recebeu{false}, apertou{false};
        std::thread impostor([&] {
            const int fd = accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            ZtComAjustaTcp(fd);
            CZtComTls tls(contexto, fd);
            if (!tls.Handshake(true, ZtComPrazoEm(5000))) return;
            apertou = true;
            std::vector<uint8_t> quadro;
            recebeu = tls.RecebeQuadro(quadro, ZtComPrazoEm(3000)) == ZtComRecepcao::Ok;
        });
        EXPECT_TRUE(GravaValorCom("Porta", ntohs(end.sin_port)));
        testing::internal::CaptureStderr();
        {
            CVariavelAmbiente terminal("LC_ALL", "C.UTF-8");
            Cria(E_ACCESSDENIED);
        }
        const std::string cliente = testing::internal::GetCapturedStderr();
        impostor.join();
        close(escuta);
        EXPECT_TRUE(apertou);
        EXPECT_FALSE(recebeu) << "the client sent its request to the impostor";
        EXPECT_NE(cliente.find(Cp1252ToUtf8("foi substituído e revogado")), std::string::npos) << cliente;
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
        ServeOClienteLegitimo();
    }

    // A client bundle of another authority ("intruso", made in `outra`),
    // with this installation's authority beside it to trust the service.
    std::string PacoteDeOutraAutoridade(const CRaizExtra& outra) {
        std::string erro;
        bool criada = false;
        EXPECT_TRUE(ZtComCriaAutoridade(outra.path(), "Outra", &criada, &erro)) << erro;
        ZtComPedidoCertificado pedido;
        pedido.nome = "intruso";
        EXPECT_TRUE(ZtComEmiteCertificado(outra.path(), pedido, outra.path() + "intruso.pem", &erro)) << erro;
        const std::string pacote = LeArquivoTeste(outra.path() + "intruso.pem");
        return pacote.substr(0, pacote.rfind("-----BEGIN CERTIFICATE-----")) +
               LeArquivoTeste(Pki() + kZtComAutoridadeCertificado);
    }

    CRaizExtra m_cliente;
    CServicoTeste m_servico;
    std::unique_ptr<CNaRaiz> m_naCliente;
};

// A context that trusts the authority but shows no certificate of its own.
std::shared_ptr<SSL_CTX> ContextoSemCertificado(const std::string& autoridade) {
    std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_3_VERSION);
    SSL_CTX_load_verify_locations(ctx.get(), autoridade.c_str(), nullptr);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    return ctx;
}

// Reads until the peer closes; false when it is still open at the deadline.
bool FechadaPeloPar(int fd, int ms = 5000) {
    const auto prazo = ZtComPrazoEm(static_cast<uint32_t>(ms));
    char buf[4096];
    for (;;) {
        if (!ZtComEsperaFd(fd, POLLIN, prazo)) return false;
        ssize_t k = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

bool FechadaPeloPar(CZtComTls& tls) {
    std::vector<uint8_t> v;
    for (;;) {
        if (tls.RecebeQuadro(v, ZtComPrazoEm(5000)) != ZtComRecepcao::Ok)
            return tls.UltimaFalha() != ZtComTlsFalha::Tempo;
    }
}

}  // namespace

TEST_F(ComRemoto, ClienteSemServidorRegistradoCriaNoServidor) {
    ASSERT_TRUE(ZtComServidorLocal(CLSID_TesteComA).empty());
    auto t = Cria();
    ASSERT_NE(t, nullptr);
    int32_t soma = 0;
    EXPECT_EQ(t->Soma(2, 40, &soma), S_OK);
    EXPECT_EQ(soma, 42);
    const pid_t pid = PidDe(*t);
    EXPECT_NE(pid, getpid());
    // The server's own connection to the other server of its computer works as before.
    std::string trilha;
    EXPECT_EQ(t->Aninhada(3, &trilha), S_OK);
    EXPECT_EQ(trilha, "A>B>A>B");
    // Records, failures with out parameters and a large list cross as they do locally.
    tagREG_TESTE e{7, "nome", 0, {}, {}}, s{};
    e.partes = {{"parte", {{1, 10, "um"}}}};
    e.iQtdPartes = 1;
    int32_t posicao = 0;
    EXPECT_EQ(t->Processa(e, &s, &posicao), S_OK);
    EXPECT_EQ(s.bsNome, "eco:nome|");
    std::vector<tagREG_ITEM_TESTE> lista(100000, tagREG_ITEM_TESTE{3, 4, "x"});
    tagREG_BLOCO_TESTE bloco{5, {}}, volta{};
    int32_t qtd = 0;
    EXPECT_EQ(t->Eco(bloco, lista, &volta, &qtd), S_OK);
    EXPECT_EQ(qtd, 100000);
    EXPECT_EQ(volta.lNumero, 5);
    const std::string log = m_servico.Log();
    EXPECT_NE(log.find("ativada " + GuidParaTexto(CLSID_TesteComA)), std::string::npos) << log;
    EXPECT_NE(log.find("(caixa1)"), std::string::npos) << log;
    // The service keeps no server alive: the idle rule ends it once the object goes.
    t.reset();
    EXPECT_TRUE(EsperaAte([&] { return !ProcessoExiste(pid); }, 10000));
}

TEST_F(ComRemoto, ContextoRemotoVaiAoServidorMesmoComProgramaLocal) {
    // Registered here too: a local-server request stays here, a remote-server one goes there.
    ASSERT_EQ(RegistraServidor(InfoServidorTeste(false), ProgramaServidorTeste(false)), S_OK);
    auto remoto = Cria(S_OK, CLSID_TesteComA, CLSCTX_REMOTE_SERVER);
    ASSERT_NE(remoto, nullptr);
    EXPECT_EQ(Conta(m_servico.Log(), "ativada "), 1u);
    auto local = Cria(S_OK, CLSID_TesteComA, CLSCTX_LOCAL_SERVER);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(PidDe(*local), PidDe(*remoto));
    EXPECT_EQ(Conta(m_servico.Log(), "ativada "), 1u);
}

// Each refusal happens before any activation: no server starts, the service
// logs the peer's address, the client's creation fails.
TEST_F(ComRemoto, RecusasAntesDeQualquerAtivacao) {
    const std::string bom = LeArquivoTeste(PacoteCliente());
    std::string erro;
    // Another authority's client certificate, next to the right authority to trust.
    CRaizExtra outra;
    const std::string intruso = PacoteDeOutraAutoridade(outra);

    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        bool pelaInterface;  // through CoCreateInstance, else a raw connection
        const char* motivo;
    };
    const std::vector<Caso> casos = {
        {"sem certificado", [] {}, false, "did not return a certificate"},
        {"outra autoridade", [&] { ASSERT_TRUE(ZtComGravaArquivoSeguro(PacoteCliente(), intruso, 0600, &erro)); },
         true, "unable to get local issuer certificate"},
        {"expirado",
         [&] {
             ZtComPedidoCertificado p;
             p.nome = "vencido";
             p.inicioSegundos = -7200;
             p.fimSegundos = -3600;
             ASSERT_TRUE(ZtComEmiteCertificado(Pki(), p, PacoteCliente(), &erro)) << erro;
         },
         true, "certificate has expired"},
        {"revogado",
         [&] {
             ZtComPedidoCertificado p;
             p.nome = "roubado";
             ASSERT_TRUE(ZtComEmiteCertificado(Pki(), p, PacoteCliente(), &erro)) << erro;
             ASSERT_TRUE(ZtComRevogaCertificado(Pki(), "roubado", m_root.path() + "pki/revogados.pem", &erro)) << erro;
         },
         true, "certificate revoked"},
        {"TCP sem TLS", [] {}, false, "recusada 127.0.0."},
    };
    size_t recusas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        if (c.pelaInterface) {
            Cria(E_ACCESSDENIED);
        } else if (std::string(c.nome) == "sem certificado") {
            auto tls = ConectaTls(ContextoSemCertificado(Pki() + kZtComAutoridadeCertificado));
            const auto q = QuadroAtivacao(CLSID_TesteComA);
            tls->EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(5000));
            EXPECT_TRUE(FechadaPeloPar(*tls));
        } else {
            int fd = ZtComConectaTcp(kHost, m_servico.Porta(), ZtComPrazoEm(5000));
            ASSERT_GE(fd, 0);
            auto q = QuadroAtivacao(CLSID_TesteComA);
            uint32_t n = static_cast<uint32_t>(q.size());
            q.insert(q.begin(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
            EXPECT_EQ(send(fd, q.data(), q.size(), MSG_NOSIGNAL), static_cast<ssize_t>(q.size()));
            EXPECT_TRUE(FechadaPeloPar(fd));
            close(fd);
        }
        ++recusas;
        // The log line is written before the connection closes.
        EXPECT_TRUE(EsperaAte([&] { return Conta(m_servico.Log(), "recusada 127.0.0.") >= recusas; }));
        EXPECT_NE(m_servico.Log().find(c.motivo), std::string::npos) << m_servico.Log();
        EXPECT_FALSE(Iniciado());
        EXPECT_EQ(Conta(m_servico.Log(), "ativada "), 0u);
    }
    // The rightful client still gets in, with the revocation list in force.
    ASSERT_TRUE(ZtComGravaArquivoSeguro(PacoteCliente(), bom, 0600, &erro));
    ServeOClienteLegitimo();
}

// The server makes its own TLS session with the client on the connection the
// service hands it, with the same checks: a client that passed the service
// and then shows the server no certificate, or another authority's, gets no
// call served, and the server's log names it.
TEST_F(ComRemoto, ServidorConfereOClienteNaSuaPropriaSessao) {
    std::string erro;
    CRaizExtra outra;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(outra.path() + "misto.pem", PacoteDeOutraAutoridade(outra), 0600, &erro))
        << erro;
    // A till's rightful bundle of another name than the one shown to the service.
    ZtComPedidoCertificado outroCaixa;
    outroCaixa.nome = "caixa7";
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), outroCaixa, outra.path() + "caixa7.pem", &erro)) << erro;

    struct Caso {
        const char* nome;
        std::shared_ptr<SSL_CTX> contexto;
        const char* motivo;
    };
    const Caso casos[] = {
        {"sem certificado", ContextoSemCertificado(Pki() + kZtComAutoridadeCertificado), "did not return a certificate"},
        {"outra autoridade", ZtComContextoTls(false, outra.path() + "misto.pem", "", nullptr),
         "unable to get local issuer certificate"},
        // The log is UTF-8, whatever the system's own texts are in.
        {"outro nome", ZtComContextoTls(false, outra.path() + "caixa7.pem", "", nullptr),
         "certificado de caixa7, não o de caixa1 mostrado ao serviço"},
    };
    std::shared_ptr<SSL_CTX> bom = ZtComContextoTls(false, PacoteCliente(), "", nullptr);
    ASSERT_NE(bom, nullptr);
    const std::string logServidor = m_root.path() + "run/" + GuidParaTexto(CLSID_TesteComA, false) + ".log";
    size_t recusas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_NE(c.contexto, nullptr);
        auto tls = AtivaPelaConexao(bom);
        ASSERT_TRUE(tls->TerminaSessao(ZtComPrazoEm(5000))) << tls->Motivo();
        CZtComTls direto(c.contexto, tls->SoltaFd());
        direto.DefineHost(kHost);
        // TLS 1.3: the client's side may finish before the server has judged it.
        if (direto.Handshake(false, ZtComPrazoEm(5000))) {
            EnviaChamada(direto);
            EXPECT_TRUE(FechadaPeloPar(direto));
        }
        ++recusas;
        EXPECT_TRUE(EsperaAte([&] { return Conta(LeArquivoTeste(logServidor), "cliente remoto 127.0.0.") >= recusas; }));
        EXPECT_NE(LeArquivoTeste(logServidor).find(Cp1252ToUtf8(c.motivo)), std::string::npos)
            << LeArquivoTeste(logServidor);
    }
    // The rightful client is served as usual.
    ServeOClienteLegitimo();
}

// After its answer the service waits for the client to end their TLS
// session, within the handshake's limit, before handing the connection to
// the server. A client that stays silent, or that sends a call at once,
// loses the object: the service logs it and closes the connection, and the
// next client is served as usual.
TEST_F(ComRemoto, ClienteQueNaoEncerraASessaoPerdeAAtivacao) {
    constexpr int64_t kLimite = 2000;  // the service's EsperaHandshake
    std::shared_ptr<SSL_CTX> bom = ZtComContextoTls(false, PacoteCliente(), "", nullptr);
    ASSERT_NE(bom, nullptr);
    struct Caso {
        const char* nome;
        bool chamaLogo;
    };
    const Caso casos[] = {{"calado", false}, {"chamada sem encerrar", true}};
    size_t desfeitas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // From before the request: the service's wait begins with its answer.
        const auto inicio = Relogio::now();
        auto tls = AtivaPelaConexao(bom);
        if (c.chamaLogo) { ASSERT_TRUE(EnviaChamada(*tls)); }
        // The service's close_notify, then the end of the connection.
        EXPECT_TRUE(FechadaPeloPar(tls->Fd(), 10000));
        if (c.chamaLogo)
            EXPECT_LT(MsDesde(inicio), kLimite);
        else
            EXPECT_GE(MsDesde(inicio), kLimite);
        EXPECT_LT(MsDesde(inicio), kLimite + 4000);
        ++desfeitas;
        EXPECT_TRUE(EsperaAte([&] { return Conta(m_servico.Log(), "desfeita") >= desfeitas; })) << m_servico.Log();
    }
    ServeOClienteLegitimo();
}

TEST_F(ComRemoto, ClasseSoLocalOuDesconhecidaERecusada) {
    ZtServidorInfo soLocal = InfoServidorTeste(true);
    soLocal.ativacaoRemota = false;
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_EQ(DesregistraServidor(soLocal), S_OK);
        ASSERT_EQ(RegistraServidor(soLocal, ProgramaServidorTeste(true)), S_OK);
    }
    ASSERT_EQ(ZtComRegistraServidorRemoto(CLSID_TesteComB, soLocal.appid, kHost), ERROR_SUCCESS);
    Cria(E_ACCESSDENIED, CLSID_TesteComB);
    EXPECT_NE(m_servico.Log().find(Cp1252ToUtf8("só para ativação local")), std::string::npos) << m_servico.Log();
    EXPECT_FALSE(Iniciado(CLSID_TesteComB));

    const CLSID desconhecida = NovoGuid();
    ASSERT_EQ(ZtComRegistraServidorRemoto(desconhecida, NovoGuid(), kHost), ERROR_SUCCESS);
    Cria(REGDB_E_CLASSNOTREG, desconhecida);
    EXPECT_NE(m_servico.Log().find(Cp1252ToUtf8("não registrada aqui")), std::string::npos) << m_servico.Log();
    EXPECT_EQ(Conta(m_servico.Log(), "ativada "), 0u);
}

TEST_F(ComRemoto, ServidorMortoDuranteUmaChamada) {
    auto t = Cria();
    ASSERT_NE(t, nullptr);
    const pid_t pid = PidDe(*t);
    // Stopped, the server holds the call; killed, it never answers it.
    ASSERT_TRUE(ParaProcesso(pid));
    std::atomic<bool> saiu{false};
    HRESULT hr = S_OK;
    const auto inicio = Relogio::now();
    std::thread chamada([&] {
        int32_t soma = 0;
        hr = t->Soma(1, 2, &soma);
        saiu = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(saiu);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    chamada.join();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    EXPECT_LT(MsDesde(inicio), 4000);  // the end of the server, not the 5 s limit
    int32_t soma = 0;
    EXPECT_EQ(t->Soma(1, 2, &soma), RPC_E_DISCONNECTED);
    // The next creation starts a new server.
    auto novo = Cria();
    ASSERT_NE(novo, nullptr);
    EXPECT_EQ(novo->Soma(1, 2, &soma), S_OK);
}

TEST_F(ComRemoto, ParQueParaDeLerEncerraAChamadaNoLimite) {
    constexpr uint32_t kLimite = 400;
    // The server program is started at the fixture's limit: how long its
    // start takes on a slow machine (or under the sanitizers) is not what
    // this test times, and the activation's answer waits for it.
    auto primeiro = Cria();
    ASSERT_NE(primeiro, nullptr);
    ASSERT_TRUE(GravaValorCom("EsperaChamada", kLimite));
    auto t = Cria();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(PidDe(*t), PidDe(*primeiro));
    // The server stopped: the answer never comes.
    const pid_t servidor = PidDe(*t);
    ASSERT_TRUE(ParaProcesso(servidor));
    auto inicio = Relogio::now();
    int32_t soma = 0;
    EXPECT_EQ(t->Soma(1, 2, &soma), RPC_E_DISCONNECTED);
    EXPECT_GE(MsDesde(inicio), kLimite);
    EXPECT_LT(MsDesde(inicio), kLimite + 4000);
    kill(servidor, SIGCONT);

    // Calls go from the client straight to the server: a stopped service
    // holds none of them. The server stopped: a large call fills the
    // connection and is never read.
    auto u = Cria();
    ASSERT_NE(u, nullptr);
    const pid_t outro = PidDe(*u);
    ASSERT_TRUE(ParaProcesso(m_servico.Pid()));
    EXPECT_EQ(u->Soma(1, 2, &soma), S_OK);
    ASSERT_TRUE(ParaProcesso(outro));
    std::vector<tagREG_ITEM_TESTE> lista(600000, tagREG_ITEM_TESTE{3, 4, "x"});
    tagREG_BLOCO_TESTE bloco{5, {}}, volta{};
    int32_t qtd = 0;
    inicio = Relogio::now();
    EXPECT_EQ(u->Eco(bloco, lista, &volta, &qtd), RPC_E_DISCONNECTED);
    EXPECT_GE(MsDesde(inicio), kLimite);
    EXPECT_LT(MsDesde(inicio), kLimite + 4000);
    kill(outro, SIGCONT);
    // A handshake with a stopped service ends at its own limit too.
    ASSERT_TRUE(GravaValorCom("EsperaHandshake", kLimite));
    inicio = Relogio::now();
    Cria(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
    EXPECT_LT(MsDesde(inicio), kLimite + 4000);
    ASSERT_EQ(kill(m_servico.Pid(), SIGCONT), 0);
    ASSERT_TRUE(GravaValorCom("EsperaHandshake", 2000u));
    auto v = Cria();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Soma(2, 2, &soma), S_OK);
}

namespace {

// A listener on the server's address that nobody accepts from. With `cheia`
// its accept queue is filled first, so the kernel drops every further SYN:
// to a client it is a host that never answers the TCP handshake. Without, the
// kernel completes the handshake and nothing ever speaks TLS.
class CEscutaMuda {
public:
    explicit CEscutaMuda(bool cheia) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        inet_pton(AF_INET, kHost, &end.sin_addr);
        socklen_t n = sizeof end;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&end), n) != 0 || listen(m_fd, cheia ? 0 : 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&end), &n) != 0)
            return;
        m_porta = ntohs(end.sin_port);
        // Connections until the queue is over its length (the kernel's test for full).
        while (cheia && Fila() >= 0 && Fila() <= m_maximo && m_cheios.size() < 16) {
            const int s = ZtComConectaTcp(kHost, m_porta, ZtComPrazoEm(5000));
            if (s < 0) return;
            m_cheios.push_back(s);
            const size_t esperados = m_cheios.size();
            if (!EsperaCondicao([&] { return Fila() == static_cast<int>(esperados); }, 5000)) return;
        }
        m_pronta = !cheia || Fila() > m_maximo;
    }
    ~CEscutaMuda() {
        for (int s : m_cheios) close(s);
        if (m_fd >= 0) close(m_fd);
    }
    bool Pronta() const { return m_pronta && m_porta != 0; }
    uint16_t Porta() const { return m_porta; }
    // Connections waiting in the accept queue; -1 when unknown.
    int Fila() {
        tcp_info info{};
        socklen_t n = sizeof info;
        if (getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &n) != 0) return -1;
        // For a listening socket the kernel reports the queue and its length here.
        m_maximo = static_cast<int>(info.tcpi_sacked);
        return static_cast<int>(info.tcpi_unacked);
    }

private:
    int m_fd = -1;
    uint16_t m_porta = 0;
    int m_maximo = 0;
    bool m_pronta = false;
    std::vector<int> m_cheios;
};

}  // namespace

// A host that never answers the connection, or answers it and never speaks
// TLS: the creation gives RPC_S_SERVER_UNAVAILABLE at that wait's own limit,
// while the other wait is long enough that hanging on it would show.
TEST_F(ComRemoto, HostMudoTerminaNoLimiteDaEspera) {
    constexpr uint32_t kLimite = 300, kLonga = 60000;
    struct Caso {
        const char* nome;
        bool filaCheia;
        const char* espera;
        const char* outra;
    };
    const Caso casos[] = {
        {"sem resposta ao SYN", true, "EsperaConexao", "EsperaHandshake"},
        {"conexão aceita, TLS nunca", false, "EsperaHandshake", "EsperaConexao"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CEscutaMuda muda(c.filaCheia);
        ASSERT_TRUE(muda.Pronta());
        const int fila = muda.Fila();
        ASSERT_TRUE(GravaValorCom("Porta", muda.Porta()));
        ASSERT_TRUE(GravaValorCom(c.espera, kLimite));
        ASSERT_TRUE(GravaValorCom(c.outra, kLonga));
        const auto inicio = Relogio::now();
        Cria(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
        EXPECT_GE(MsDesde(inicio), kLimite);
        EXPECT_LT(MsDesde(inicio), kLimite + 4000);
        // The SYN was dropped (the queue did not grow) or the connection sat unread in it.
        EXPECT_EQ(muda.Fila(), c.filaCheia ? fila : fila + 1);
    }
    EXPECT_FALSE(Iniciado());
    // Back at the service, the same client gets its object.
    ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    ASSERT_TRUE(GravaValorCom("EsperaConexao", 5000u));
    ASSERT_TRUE(GravaValorCom("EsperaHandshake", 2000u));
    ServeOClienteLegitimo();
}

// The foundation's retry loop sees RPC_S_SERVER_UNAVAILABLE while the
// service is away, as it does locally, and gets the object once it is back.
TEST_F(ComRemoto, TentativasRemotasEsperamOServico) {
    ASSERT_TRUE(GravaValorCom("EsperaHandshake", 200u));
    const uint16_t porta = m_servico.Porta();
    m_servico.Para();
    // Something that takes the connection and never speaks TLS: the first
    // attempt ends at the handshake's limit.
    int escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int um = 1;
    setsockopt(escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    end.sin_port = htons(porta);
    inet_pton(AF_INET, kHost, &end.sin_addr);
    ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
    ASSERT_EQ(listen(escuta, 8), 0);
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", static_cast<uint32_t>(porta)));
    }
    std::thread volta([&] {
        int c = accept(escuta, nullptr, nullptr);
        close(escuta);
        m_servico.Inicia(m_root.path());
        if (c >= 0) close(c);
    });
    DefineEsperaTentativasRemotas(20);
    std::unique_ptr<ITesteCom> t;
    const HRESULT hr = CriaInstanciaRemota<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t, 2);
    volta.join();
    DefineEsperaTentativasRemotas(500);
    ASSERT_EQ(hr, S_OK);
    int32_t soma = 0;
    EXPECT_EQ(t->Soma(3, 4, &soma), S_OK);
    EXPECT_EQ(soma, 7);
    // Without the retry flag the first failure is the answer.
    t.reset();
    m_servico.Para();
    EXPECT_EQ(CriaInstanciaRemota<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t, 0),
              HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE));
}

// A thousand broken requests, each closing only its own connection; then a
// rightful client is served as usual.
TEST_F(ComRemoto, QuadrosMalformadosOuGrandesFechamSoASuaConexao) {
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoTls(false, PacoteCliente(), "", nullptr);
    ASSERT_NE(contexto, nullptr);
    constexpr int kTotal = 1000, kFios = 4;
    std::atomic<int> fechadas{0};
    std::vector<std::thread> fios;
    for (int f = 0; f < kFios; ++f) {
        fios.emplace_back([&, f] {
            for (int i = f; i < kTotal; i += kFios) {
                if (i % 4 == 2) {
                    // Not TLS at all.
                    int fd = ZtComConectaTcp(kHost, m_servico.Porta(), ZtComPrazoEm(5000));
                    const char lixo[] = "\xff\xff\xff\xff garbage";
                    send(fd, lixo, sizeof lixo, MSG_NOSIGNAL);
                    if (FechadaPeloPar(fd)) ++fechadas;
                    close(fd);
                    continue;
                }
                auto tls = ConectaTls(contexto);
                const auto prazo = ZtComPrazoEm(5000);
                if (i % 4 == 0) {
                    // An activation frame far over the limit.
                    const uint32_t enorme = 0xFFFFFFF0u;
                    tls->Escreve(&enorme, sizeof enorme, prazo);
                } else if (i % 4 == 1) {
                    const uint8_t curto[5] = {kZtComAtivacao, 1, 2, 3, 4};
                    tls->EnviaQuadro(curto, sizeof curto, prazo);
                } else {
                    // A good activation, then a call frame over the protocol's limit.
                    const auto q = QuadroAtivacao(CLSID_TesteComA);
                    tls->EnviaQuadro(q.data(), q.size(), prazo);
                    std::vector<uint8_t> resposta;
                    if (tls->RecebeQuadro(resposta, prazo) != ZtComRecepcao::Ok || resposta.size() != 4) continue;
                    const uint32_t grande = kZtComQuadroMax + 1;
                    tls->Escreve(&grande, sizeof grande, prazo);
                }
                if (FechadaPeloPar(*tls)) ++fechadas;
            }
        });
    }
    for (auto& f : fios) f.join();
    EXPECT_EQ(fechadas, kTotal);
    EXPECT_EQ(kill(m_servico.Pid(), 0), 0);
    ServeOClienteLegitimo();
}

// The service's certificate renewed: the old one is revoked, and a client
// that has met the new one refuses a server showing the old one (an
// impostor with a copy of the old bundle) before sending it anything.
TEST_F(ComRemoto, CertificadoAntigoDoServicoNaoEMaisAceito) {
    std::string erro;
    const std::string antigo = Pki() + "servico-antigo.pem";
    ASSERT_TRUE(ZtComGravaArquivoSeguro(antigo, LeArquivoTeste(Pki() + "servico.pem"), 0600, &erro)) << erro;
    ServeOClienteLegitimo();
    // Renewed: valid from a second later than the old one (whose start was
    // 300 s before it was made).
    ZtComPedidoCertificado servico;
    servico.nome = kHost;
    servico.servico = true;
    servico.nomesHost = {kHost};
    servico.inicioSegundos = -299;
    int revogados = 0;
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), servico, Pki() + "servico.pem", &erro, &revogados)) << erro;
    EXPECT_EQ(revogados, 1);
    ServeOClienteLegitimo();

    ImpostorComOPacoteAntigoRecusado(antigo);
}

// The back office's clock ran ahead when the service's certificate was made
// (valid from 300 s before that clock's now), and the till met it; then the
// clock was put right and the certificate renewed: the renewal starts two
// hours before the one it replaces. The till is served by the renewal (the
// authority's order says it is the newer), and an impostor with the old
// bundle is still refused. A pin an older version stored (a certificate
// made before the order, met while the clock ran ahead: its start in the
// future) gives way to the service's ordered certificate too.
TEST_F(ComRemoto, ServicoRenovadoDepoisDeAcertarORelogioEServido) {
    std::string erro;
    const std::string antigo = Pki() + "servico-antigo.pem";
    ASSERT_TRUE(ZtComGravaArquivoSeguro(antigo, LeArquivoTeste(Pki() + "servico.pem"), 0600, &erro)) << erro;
    ServeOClienteLegitimo();
    ZtComPedidoCertificado servico;
    servico.nome = kHost;
    servico.servico = true;
    servico.nomesHost = {kHost};
    servico.inicioSegundos = -7200;
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), servico, Pki() + "servico.pem", &erro)) << erro;
    ServeOClienteLegitimo();
    ImpostorComOPacoteAntigoRecusado(antigo);

    // An older version's pin: the start an hour ahead and a serial of 127 random bits.
    const std::string pinoAntigo = std::to_string(std::time(nullptr) + 3600) + " 5D0F1E2D3C4B5A69788796A5B4C3D2E1";
    ASSERT_TRUE(GravaValorCom(kZtComCertificadoDoServico, pinoAntigo));
    ServeOClienteLegitimo();
    ImpostorComOPacoteAntigoRecusado(antigo);
}

// A service certificate made while the back office's clock ran ahead is
// not valid yet once the clock is put right: the till's refusal says so and
// what to do, and the renewal made then is served.
TEST_F(ComRemoto, CertificadoDoServicoAindaNaoValidoDizOQueFazer) {
    std::string erro;
    ZtComPedidoCertificado servico;
    servico.nome = kHost;
    servico.servico = true;
    servico.nomesHost = {kHost};
    servico.inicioSegundos = 3 * 3600 - 300;
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), servico, Pki() + "servico.pem", &erro)) << erro;
    testing::internal::CaptureStderr();
    {
        CVariavelAmbiente terminal("LC_ALL", "C.UTF-8");
        Cria(E_ACCESSDENIED);
    }
    const std::string cliente = testing::internal::GetCapturedStderr();
    EXPECT_NE(cliente.find("certificate is not yet valid"), std::string::npos) << cliente;
    EXPECT_NE(cliente.find(Cp1252ToUtf8("foi emitido com o relógio da retaguarda adiantado")), std::string::npos)
        << cliente;
    EXPECT_NE(cliente.find("zt-instala --certificado-servico ENDERECO"), std::string::npos) << cliente;
    servico.inicioSegundos = -300;
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), servico, Pki() + "servico.pem", &erro)) << erro;
    ServeOClienteLegitimo();
}

// A refused client writes its reason in the terminal's character set.
TEST_F(ComRemoto, RecusaNoConjuntoDeCaracteresDoTerminal) {
    ASSERT_EQ(std::remove(PacoteCliente().c_str()), 0);
    const std::string texto = "ativação remota em ";
    const std::pair<const char*, std::string> casos[] = {
        {"pt_BR.UTF-8", Cp1252ToUtf8(texto)},
        {"C.utf8", Cp1252ToUtf8(texto)},
        {"pt_BR.ISO-8859-1", texto},
    };
    for (const auto& [local, esperado] : casos) {
        SCOPED_TRACE(local);
        CVariavelAmbiente terminal("LC_ALL", local);
        testing::internal::CaptureStderr();
        Cria(E_ACCESSDENIED);
        const std::string saida = testing::internal::GetCapturedStderr();
        EXPECT_NE(saida.find("zt-com: " + esperado), std::string::npos) << saida;
    }
}

namespace {

// Silent TCP connections to the service from the given source addresses,
// `porEndereco` from each, none of them ever speaking TLS. With `reabre`,
// each one the service drops is opened again at once (up to a bound).
class CInundacao {
public:
    CInundacao(uint16_t porta, std::vector<std::string> enderecos, size_t porEndereco, bool reabre)
        : m_porta(porta), m_enderecos(std::move(enderecos)) {
        m_fio = std::thread([this, porEndereco, reabre] { Inunda(porEndereco, reabre); });
    }
    ~CInundacao() { Para(); }
    void Para() {
        m_parar = true;
        if (m_fio.joinable()) m_fio.join();
    }
    int Aberturas() const { return m_aberturas; }
    // Connections the service has not closed, at the last look.
    int Abertas() const { return m_abertas; }

private:
    int Abre(const std::string& origem) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in de{}, para{};
        de.sin_family = para.sin_family = AF_INET;
        inet_pton(AF_INET, origem.c_str(), &de.sin_addr);
        inet_pton(AF_INET, kHost, &para.sin_addr);
        para.sin_port = htons(m_porta);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
            (connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0 && errno != EINPROGRESS)) {
            if (fd >= 0) close(fd);
            return -1;
        }
        ++m_aberturas;
        return fd;
    }
    void Inunda(size_t porEndereco, bool reabre) {
        constexpr int kMaxAberturas = 20000;
        std::vector<pollfd> fds;
        std::vector<std::string> origem;
        for (const std::string& e : m_enderecos)
            for (size_t i = 0; i < porEndereco; ++i)
                if (const int fd = Abre(e); fd >= 0) {
                    fds.push_back({fd, POLLIN, 0});
                    origem.push_back(e);
                }
        while (!m_parar) {
            m_abertas = static_cast<int>(std::count_if(fds.begin(), fds.end(), [](const pollfd& p) { return p.fd >= 0; }));
            if (poll(fds.data(), fds.size(), 10) <= 0) continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                pollfd& p = fds[i];
                if (p.fd < 0 || !p.revents) continue;
                char lixo[256];
                const ssize_t k = recv(p.fd, lixo, sizeof lixo, MSG_DONTWAIT);
                p.revents = 0;
                if (k > 0 || (k < 0 && (errno == EAGAIN || errno == EINTR))) continue;
                // Dropped by the service: opened again at once, or left closed.
                close(p.fd);
                p.fd = reabre && m_aberturas < kMaxAberturas ? Abre(origem[i]) : -1;
            }
        }
        for (const pollfd& p : fds)
            if (p.fd >= 0) close(p.fd);
    }

    uint16_t m_porta;
    std::vector<std::string> m_enderecos;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_aberturas{0}, m_abertas{0};
    std::thread m_fio;
};

std::vector<std::string> Enderecos(int primeiro, int ultimo, const std::string& rede = "127.0.0.") {
    std::vector<std::string> v;
    for (int i = primeiro; i <= ultimo; ++i) v.push_back(rede + std::to_string(i));
    return v;
}

}  // namespace

// A peer floods the service with silent connections that it reopens as they
// drop: from one address (300 of them), or from nine of one network, 32 from
// each (288, more than the 256 the service takes at once). A client whose
// address is in that same network still gets its ten objects, each in far
// less time than a wait for the flood's silent connections to be dropped
// would take; the log keeps a few lines for the flood (each reason once, then
// a count), not one per refusal. The service's waits and the client's are a
// minute here: neither the flood's silence nor a loaded computer's slowness
// ends a connection, only the room the service makes.
TEST_F(ComRemoto, UmParQueInundaNaoTiraAVagaDosOutros) {
    constexpr uint32_t kMinuto = 60000;
    ASSERT_NO_FATAL_FAILURE(
        ReiniciaServico({{"EsperaSaudacao", kMinuto}, {"EsperaHandshake", kMinuto}, {"EsperaPedido", kMinuto},
                         {"EsperaChamada", kMinuto}}));
    for (const char* espera : {"EsperaConexao", "EsperaHandshake", "EsperaChamada"})
        ASSERT_TRUE(GravaValorCom(espera, kMinuto)) << espera;
    struct Caso {
        const char* nome;
        std::vector<std::string> enderecos;
        size_t porEndereco;
    };
    const Caso casos[] = {
        {"um endereço", {"127.0.0.3"}, 300},
        {"nove endereços da mesma rede", Enderecos(10, 18), 32},
    };
    const std::string demais = Cp1252ToUtf8("conexões demais");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CInundacao inundacao(m_servico.Porta(), c.enderecos, c.porEndereco, true);
        const bool cheio = EsperaAte([&] {
            const std::string log = m_servico.Log();
            return log.find(c.enderecos.back()) != std::string::npos && log.find(demais) != std::string::npos;
        });
        EXPECT_TRUE(cheio) << m_servico.Log();
        for (int i = 0; i < 10 && cheio; ++i) {
            SCOPED_TRACE(i);
            const auto inicio = Relogio::now();
            ServeOClienteLegitimo();
            // Tens of milliseconds, a second or two on a loaded computer.
            EXPECT_LT(MsDesde(inicio), kMinuto / 6);
        }
        inundacao.Para();
        EXPECT_GT(inundacao.Aberturas(), static_cast<int>(c.enderecos.size() * c.porEndereco));
        for (const std::string& e : c.enderecos)
            EXPECT_LE(Conta(m_servico.Log(), "recusada " + e + ":"), 4u) << m_servico.Log();
    }
    // The counts of the minute are written when the service stops.
    m_servico.Para();
    const std::string log = m_servico.Log();
    EXPECT_NE(log.find(Cp1252ToUtf8("no último minuto: recusada 127.0.0.3: ") + demais), std::string::npos) << log;
}

// Connections that have not ended their handshake are limited per network
// (a /24) as well as per address: nine addresses of one network, 32 silent
// connections each and none reopened, keep no more than a quarter of the
// service's 256 slots; the others are closed. A peer of another network is
// not touched by them.
TEST_F(ComRemoto, ConexoesSemHandshakeLimitadasPorRede) {
    constexpr int kPorRede = 256 / 4;
    // Silent connections are not dropped for their silence during the test.
    ASSERT_NO_FATAL_FAILURE(ReiniciaServico({{"EsperaSaudacao", 600000u}, {"EsperaHandshake", 600000u}}));
    CInundacao mesmaRede(m_servico.Porta(), Enderecos(10, 18), 32, false);
    // 288 opened; the service closes every one past the network's share.
    EXPECT_TRUE(EsperaAte([&] { return mesmaRede.Aberturas() == 288 && mesmaRede.Abertas() == kPorRede; }))
        << mesmaRede.Abertas();
    EXPECT_NE(m_servico.Log().find(Cp1252ToUtf8("conexões demais desta rede")), std::string::npos) << m_servico.Log();
    // Another network's 32 stay; and a client of the flooded network is served.
    CInundacao outraRede(m_servico.Porta(), {"127.0.1.10"}, 32, false);
    EXPECT_TRUE(EsperaAte([&] { return outraRede.Aberturas() == 32; }));
    ServeOClienteLegitimo();
    EXPECT_EQ(outraRede.Abertas(), 32);
    // Room for it was made by closing the oldest silent one of its network.
    EXPECT_TRUE(EsperaAte([&] { return mesmaRede.Abertas() == kPorRede - 1; })) << mesmaRede.Abertas();
}

// A client of a flooded network whose greeting is slow to come (its
// computer is loaded): the flood's newer connections, more than the
// network's share, make room by closing the flood's own, never the client's
// however old it gets, and once it speaks it is served.
TEST_F(ComRemoto, ClienteLentoDaRedeInundadaNaoEFechadoParaDarLugar) {
    constexpr int kPorRede = 256 / 4;
    constexpr int kLeva = 72;   // 9 addresses, 8 each: more than the network's share
    // Silent connections are not dropped for their silence during the test.
    ASSERT_NO_FATAL_FAILURE(
        ReiniciaServico({{"EsperaSaudacao", 600000u}, {"EsperaHandshake", 600000u}, {"EsperaPedido", 600000u}}));
    CInundacao antes(m_servico.Porta(), Enderecos(10, 18), kLeva / 9, false);
    ASSERT_TRUE(EsperaAte([&] { return antes.Aberturas() == kLeva && antes.Abertas() == kPorRede; }, 30000))
        << antes.Abertas();
    // The client connects (from 127.0.0.1, in the same network) and says
    // nothing yet; the service takes it, closing one of the flood's.
    CDescritor cliente(ZtComConectaTcp(kHost, m_servico.Porta(), ZtComPrazoEm(5000)));
    ASSERT_TRUE(cliente.Aberto());
    ASSERT_TRUE(EsperaAte([&] { return antes.Abertas() == kPorRede - 1; }, 30000)) << antes.Abertas();
    // As many of the flood again, all newer than the client.
    CInundacao depois(m_servico.Porta(), Enderecos(10, 18), kLeva / 9, false);
    EXPECT_TRUE(EsperaAte(
        [&] { return depois.Aberturas() == kLeva && antes.Abertas() + depois.Abertas() == kPorRede - 1; }, 30000))
        << antes.Abertas() << " + " << depois.Abertas() << "\n" << m_servico.Log();
    // The client speaks: its handshake ends and its object is made.
    CZtComTls tls(ZtComContextoTls(false, PacoteCliente(), "", nullptr), cliente.Solta());
    tls.DefineHost(kHost);
    ASSERT_TRUE(tls.Handshake(false, ZtComPrazoEm(30000))) << tls.Motivo() << "\n" << m_servico.Log();
    const auto q = QuadroAtivacao(CLSID_TesteComA);
    ASSERT_TRUE(tls.EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(30000)));
    std::vector<uint8_t> resposta;
    ASSERT_EQ(tls.RecebeQuadro(resposta, ZtComPrazoEm(30000)), ZtComRecepcao::Ok) << m_servico.Log();
    EXPECT_EQ(resposta, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(m_servico.Log().find("recusada 127.0.0.1:"), std::string::npos) << m_servico.Log();
}

namespace {

// Connections made with one till's bundle, one thread each, from `origem`:
// each ends its handshake and then asks for nothing, held until the service
// closes it or the flood stops. A connection the service closes before its
// handshake ends (a pending one closed to make room, or refused at the door)
// is tried again, at most 20 times; one closed after it is not.
class CInundacaoCertificada {
public:
    CInundacaoCertificada(uint16_t porta, std::shared_ptr<SSL_CTX> contexto, std::string origem, int quantas)
        : m_porta(porta), m_contexto(std::move(contexto)), m_origem(std::move(origem)) {
        for (int i = 0; i < quantas; ++i) m_fios.emplace_back([this] { Uma(); });
    }
    ~CInundacaoCertificada() { Para(); }
    void Para() {
        m_parar = true;
        for (std::thread& f : m_fios)
            if (f.joinable()) f.join();
    }
    // Threads that hold a connection or have given up.
    int Prontas() const { return m_prontas; }
    int Abertas() const { return m_abertas; }

private:
    int Conecta() const {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in de{}, para{};
        de.sin_family = para.sin_family = AF_INET;
        inet_pton(AF_INET, m_origem.c_str(), &de.sin_addr);
        inet_pton(AF_INET, kHost, &para.sin_addr);
        para.sin_port = htons(m_porta);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        return fd;
    }
    void Uma() {
        for (int tentativa = 0; tentativa < 20 && !m_parar; ++tentativa) {
            const int fd = Conecta();
            if (fd < 0) continue;
            CZtComTls tls(m_contexto, fd);
            tls.DefineHost(kHost);
            if (!tls.Handshake(false, ZtComPrazoEm(10000))) continue;
            // In TLS 1.3 the service checks the client's certificate after
            // the client's handshake ends: a refusal then is a close.
            ++m_abertas;
            ++m_prontas;
            char lixo[512];
            while (!m_parar) {
                if (!ZtComEsperaFd(fd, POLLIN, ZtComPrazoEm(20))) continue;
                const ssize_t k = recv(fd, lixo, sizeof lixo, MSG_DONTWAIT);
                if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) break;
            }
            --m_abertas;
            return;
        }
        ++m_prontas;
    }

    uint16_t m_porta;
    std::shared_ptr<SSL_CTX> m_contexto;
    std::string m_origem;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_prontas{0}, m_abertas{0};
    std::vector<std::thread> m_fios;
};

}  // namespace

// One till's valid bundle opens 300 connections that end their handshake
// and never ask for anything (a copied bundle, or a till gone wrong), and
// keeps them open as long as the service lets it (its waits set to ten
// minutes here): the service keeps at most 16 of them (a sixteenth of its
// 256 slots) and refuses the others once they have shown their certificate,
// so every other till is still served.
TEST_F(ComRemoto, UmCertificadoQueInundaNaoTiraAVagaDosOutros) {
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("EsperaHandshake", 600000u));
        ASSERT_TRUE(GravaValorCom("EsperaPedido", 600000u));
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path()));
    std::string erro;
    ZtComPedidoCertificado caixa9;
    caixa9.nome = "caixa9";
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), caixa9, Pki() + "caixa9.pem", &erro)) << erro;
    std::shared_ptr<SSL_CTX> contexto = ZtComContextoTls(false, Pki() + "caixa9.pem", "", &erro);
    ASSERT_NE(contexto, nullptr) << erro;
    CInundacaoCertificada inundacao(m_servico.Porta(), contexto, "127.0.0.3", 300);
    ASSERT_TRUE(EsperaAte([&] { return inundacao.Prontas() == 300; }, 60000)) << inundacao.Prontas();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ServeOClienteLegitimo();
    }
    EXPECT_TRUE(EsperaAte([&] { return inundacao.Abertas() <= 16; })) << inundacao.Abertas();
    EXPECT_NE(m_servico.Log().find(Cp1252ToUtf8("(caixa9): conexões demais deste certificado")), std::string::npos)
        << m_servico.Log();
}

// A connection that has proved itself and then asks for nothing is closed
// after EsperaPedido (200 ms here), not kept for the handshake's wait (ten
// minutes here).
TEST_F(ComRemoto, ConexaoAutenticadaSemPedidoFechadaLogo) {
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("EsperaHandshake", 600000u));
        ASSERT_TRUE(GravaValorCom("EsperaPedido", 200u));
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path()));
    std::string erro;
    auto tls = ConectaTls(ZtComContextoTls(false, PacoteCliente(), "", &erro));
    EXPECT_TRUE(FechadaPeloPar(tls->Fd(), 5000));
    EXPECT_TRUE(EsperaAte([&] {
        return m_servico.Log().find(Cp1252ToUtf8("pedido de ativação inválido de ")) != std::string::npos;
    })) << m_servico.Log();
    ServeOClienteLegitimo();
}

TEST(ComRedeDe, RedeDoEndereco) {
    const std::pair<const char*, const char*> casos[] = {
        {"192.168.0.17", "192.168.0.0/24"},
        {"127.0.0.255", "127.0.0.0/24"},
        {"10.1.2.3", "10.1.2.0/24"},
        {"[2001:db8:0:1:aaaa:bbbb:cccc:dddd]", "[2001:db8:0:1::]/64"},
        {"2001:db8:0:1::7", "[2001:db8:0:1::]/64"},
        {"[::1]", "[::]/64"},
        {"[::ffff:192.168.0.17]", "192.168.0.0/24"},
        {"?", "?"},
    };
    for (const auto& [endereco, rede] : casos) EXPECT_EQ(ZtComRedeDe(endereco), rede) << endereco;
}

namespace {

// An object of the test class asked for with a till's bundle from `origem`:
// the connection once the server's own handshake ended; none when the
// activation failed (`*recusada` when the server refused it).
std::unique_ptr<CZtComTls> AtivaObjetoRemoto(uint16_t porta, const std::shared_ptr<SSL_CTX>& contexto,
                                             const std::string& origem, bool* recusada) {
    *recusada = false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in de{}, para{};
    de.sin_family = para.sin_family = AF_INET;
    inet_pton(AF_INET, origem.c_str(), &de.sin_addr);
    inet_pton(AF_INET, kHost, &para.sin_addr);
    para.sin_port = htons(porta);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    CZtComTls servico(contexto, fd);
    servico.DefineHost(kHost);
    const auto q = QuadroAtivacao(CLSID_TesteComA);
    std::vector<uint8_t> resposta;
    if (!servico.Handshake(false, ZtComPrazoEm(10000)) ||
        !servico.EnviaQuadro(q.data(), q.size(), ZtComPrazoEm(10000)) ||
        servico.RecebeQuadro(resposta, ZtComPrazoEm(10000)) != ZtComRecepcao::Ok)
        return nullptr;
    if (resposta != std::vector<uint8_t>(4, 0)) {
        *recusada = true;
        return nullptr;
    }
    if (!servico.TerminaSessao(ZtComPrazoEm(10000))) return nullptr;
    auto servidor = std::make_unique<CZtComTls>(contexto, servico.SoltaFd());
    servidor->DefineHost(kHost);
    if (!servidor->Handshake(false, ZtComPrazoEm(10000))) return nullptr;
    return servidor;
}

// Objects of the test class asked for with one till's bundle from `origem`,
// `tentativas` in a row on each of `fios` threads, each one kept (the
// connection held once the server's own handshake ended) for as long as the
// server keeps it: a till's bundle used to take what a server has.
class CInundacaoDeObjetos {
public:
    CInundacaoDeObjetos(uint16_t porta, std::shared_ptr<SSL_CTX> contexto, std::string origem, int fios,
                        int tentativas)
        : m_porta(porta), m_contexto(std::move(contexto)), m_origem(std::move(origem)) {
        for (int i = 0; i < fios; ++i) m_fios.emplace_back([this, tentativas] { Inunda(tentativas); });
    }
    ~CInundacaoDeObjetos() { Para(); }
    void Para() {
        m_parar = true;
        for (std::thread& f : m_fios)
            if (f.joinable()) f.join();
    }
    // Every thread has made all its attempts.
    bool Terminou() const { return m_terminados == static_cast<int>(m_fios.size()); }
    int Obtidos() const { return m_obtidos; }
    int Recusados() const { return m_recusados; }
    // Objects whose connection the server has not closed, at the last look.
    int Mantidos() const { return m_mantidos; }

private:
    std::unique_ptr<CZtComTls> Ativa() {
        bool recusada = false;
        auto o = AtivaObjetoRemoto(m_porta, m_contexto, m_origem, &recusada);
        if (recusada) ++m_recusados;
        if (o) ++m_obtidos;
        return o;
    }
    void Inunda(int tentativas) {
        std::vector<std::unique_ptr<CZtComTls>> objetos;
        for (int i = 0; i < tentativas && !m_parar; ++i)
            if (auto o = Ativa()) objetos.push_back(std::move(o)), ++m_mantidos;
        ++m_terminados;
        // Held until the flood stops; those the server closes are counted out.
        std::vector<pollfd> pf;
        for (const auto& o : objetos) pf.push_back({o->Fd(), POLLIN, 0});
        while (!m_parar) {
            if (poll(pf.data(), pf.size(), 20) <= 0) continue;
            for (pollfd& p : pf) {
                if (p.fd < 0 || !p.revents) continue;
                char lixo[512];
                const ssize_t k = recv(p.fd, lixo, sizeof lixo, MSG_DONTWAIT);
                p.revents = 0;
                if (k == 0 || (k < 0 && errno != EAGAIN && errno != EINTR)) p.fd = -1, --m_mantidos;
            }
        }
    }

    uint16_t m_porta;
    std::shared_ptr<SSL_CTX> m_contexto;
    std::string m_origem;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_terminados{0}, m_obtidos{0}, m_recusados{0}, m_mantidos{0};
    std::vector<std::thread> m_fios;
};

// The open-files limit of a process, from the system's own account of it.
std::string LimiteDeArquivos(pid_t pid) {
    std::istringstream limites(LeArquivoTeste("/proc/" + std::to_string(pid) + "/limits"));
    for (std::string linha; std::getline(limites, linha);)
        if (linha.rfind("Max open files", 0) == 0) return linha;
    return {};
}

}  // namespace

// The back office's service and servers run with the open-files limit a
// service manager gives by default (1024). One till's bundle asks for
// objects as fast as it can and keeps every one it gets; then fourteen
// bundles at once, four of them from one address. The server keeps, by
// hand from its limit: (1024 - 64) / 6 = 160 objects of other computers in
// all, 160 / 8 = 20 per client computer and 40 per address; the rightful
// till is served within a second at every try throughout, and the objects
// it keeps go on answering.
TEST_F(ComRemoto, UmPacoteQueGuardaObjetosNaoTiraOServidorDosOutros) {
    constexpr int kTotal = 160, kPorCliente = 20, kPorEndereco = 40;
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path(), 1024));
    std::string erro;
    auto pacote = [&](const std::string& nome) {
        ZtComPedidoCertificado c;
        c.nome = nome;
        EXPECT_TRUE(ZtComEmiteCertificado(Pki(), c, Pki() + nome + ".pem", &erro)) << erro;
        return ZtComContextoTls(false, Pki() + nome + ".pem", "", &erro);
    };
    // The rightful till keeps its last three objects; each new one, and a
    // call on it, within a second.
    std::vector<std::unique_ptr<ITesteCom>> guardados;
    int servidas = 0;
    auto serveOCaixa = [&] {
        const auto inicio = Relogio::now();
        auto t = Cria();
        ASSERT_NE(t, nullptr);
        int32_t soma = 0;
        EXPECT_EQ(t->Soma(20, 22, &soma), S_OK);
        EXPECT_EQ(soma, 42);
        EXPECT_LT(MsDesde(inicio), 1000);
        guardados.push_back(std::move(t));
        if (guardados.size() > 3) guardados.erase(guardados.begin());
        ++servidas;
    };
    serveOCaixa();
    ASSERT_EQ(guardados.size(), 1u);
    const pid_t servidor = PidDe(*guardados.front());
    ASSERT_NE(LimiteDeArquivos(servidor).find(" 1024 "), std::string::npos) << LimiteDeArquivos(servidor);
    const std::string logServidor = m_root.path() + "run/" + GuidParaTexto(CLSID_TesteComA, false) + ".log";

    // One bundle, four threads of 100 tries.
    CInundacaoDeObjetos um(m_servico.Porta(), pacote("caixa9"), "127.0.0.3", 4, 100);
    while (!um.Terminou()) serveOCaixa();
    EXPECT_TRUE(EsperaAte([&] { return um.Mantidos() <= kPorCliente; })) << um.Mantidos();
    EXPECT_GE(um.Mantidos(), kPorCliente - 4);
    EXPECT_GT(um.Recusados(), 300);
    serveOCaixa();
    EXPECT_LE(Conta(LeArquivoTeste(logServidor), "cliente remoto caixa9 recusada"), 2u) << LeArquivoTeste(logServidor);

    // Fourteen more bundles: ten from an address each, four from one address.
    std::vector<std::unique_ptr<CInundacaoDeObjetos>> muitos, mesmoEndereco;
    for (int i = 20; i < 30; ++i)
        muitos.push_back(std::make_unique<CInundacaoDeObjetos>(m_servico.Porta(), pacote("caixa" + std::to_string(i)),
                                                               "127.0.0." + std::to_string(i), 1, 40));
    for (int i = 30; i < 34; ++i)
        mesmoEndereco.push_back(std::make_unique<CInundacaoDeObjetos>(
            m_servico.Porta(), pacote("caixa" + std::to_string(i)), "127.0.0.4", 1, 40));
    auto terminaram = [](const auto& v) {
        return std::all_of(v.begin(), v.end(), [](const auto& f) { return f->Terminou(); });
    };
    auto mantidos = [](const auto& v) {
        int n = 0;
        for (const auto& f : v) n += f->Mantidos();
        return n;
    };
    while (!terminaram(muitos) || !terminaram(mesmoEndereco)) serveOCaixa();
    EXPECT_TRUE(EsperaAte([&] { return mantidos(mesmoEndereco) <= kPorEndereco; })) << mantidos(mesmoEndereco);
    EXPECT_TRUE(EsperaAte([&] {
        return um.Mantidos() + mantidos(muitos) + mantidos(mesmoEndereco) + static_cast<int>(guardados.size()) <= kTotal;
    })) << um.Mantidos() << " + " << mantidos(muitos) << " + " << mantidos(mesmoEndereco);
    for (const auto& f : muitos) EXPECT_GT(f->Obtidos(), 0);
    for (int i = 0; i < 5; ++i) serveOCaixa();
    for (const auto& t : guardados) {
        int32_t soma = 0;
        EXPECT_EQ(t->Soma(1, 2, &soma), S_OK);
        EXPECT_EQ(soma, 3);
    }
    EXPECT_GT(servidas, 10);
    um.Para();
    for (auto& f : muitos) f->Para();
    for (auto& f : mesmoEndereco) f->Para();
}

namespace {

// Bytes waiting to be read in the receive queue of the server's end of the
// TCP connection whose client end is `fd` (-1 when it is not found), from
// the system's table of TCP sockets.
long NaoLidosPeloServidor(int fd, uint16_t portaServidor) {
    sockaddr_in meu{};
    socklen_t n = sizeof meu;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&meu), &n) != 0) return -1;
    char remoto[32], local[32];
    std::snprintf(remoto, sizeof remoto, "%08X:%04X", meu.sin_addr.s_addr, ntohs(meu.sin_port));
    std::istringstream tabela(LeArquivoTeste("/proc/net/tcp"));
    std::string linha;
    std::getline(tabela, linha);
    while (std::getline(tabela, linha)) {
        std::istringstream campos(linha);
        std::string sl, loc, rem, estado, filas;
        campos >> sl >> loc >> rem >> estado >> filas;
        std::snprintf(local, sizeof local, ":%04X", portaServidor);
        if (rem == remoto && loc.ends_with(local)) return std::stol(filas.substr(filas.find(':') + 1), nullptr, 16);
    }
    return -1;
}

}  // namespace

// A server full of objects of other computers (with the open-files limit at
// 160: (160 - 64) / 6 = 16 in all, 2 per client computer, 4 per address),
// each of whose clients has begun a call and sends no more of it: a till
// that holds none is still served, one of those objects closed for it. A
// call only begun is no call in progress to be spared.
TEST_F(ComRemoto, ServidorCheioDeChamadasSoComecadasAindaServeOCaixa) {
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path(), 160));
    std::string erro;
    std::vector<std::unique_ptr<CZtComTls>> objetos;
    for (int i = 0; i < 8; ++i) {
        const std::string nome = "caixa" + std::to_string(20 + i);
        ZtComPedidoCertificado c;
        c.nome = nome;
        ASSERT_TRUE(ZtComEmiteCertificado(Pki(), c, Pki() + nome + ".pem", &erro)) << erro;
        const auto contexto = ZtComContextoTls(false, Pki() + nome + ".pem", "", &erro);
        ASSERT_TRUE(contexto) << erro;
        for (int j = 0; j < 2; ++j) {
            bool recusada = false;
            auto o = AtivaObjetoRemoto(m_servico.Porta(), contexto, "127.0.0." + std::to_string(20 + i / 2), &recusada);
            ASSERT_NE(o, nullptr) << nome << (recusada ? ": recusado" : "");
            objetos.push_back(std::move(o));
        }
    }
    // The header of a record of 64 bytes, and nothing more; until the server
    // has taken it from each connection.
    const uint8_t comeco[] = {0x17, 0x03, 0x03, 0x00, 0x40};
    for (const auto& o : objetos)
        ASSERT_EQ(send(o->Fd(), comeco, sizeof comeco, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof comeco));
    for (const auto& o : objetos)
        ASSERT_TRUE(EsperaAte([&] { return NaoLidosPeloServidor(o->Fd(), m_servico.Porta()) == 0; }))
            << NaoLidosPeloServidor(o->Fd(), m_servico.Porta());

    auto t = Cria();
    ASSERT_NE(t, nullptr);
    int32_t soma = 0;
    EXPECT_EQ(t->Soma(20, 22, &soma), S_OK);
    EXPECT_EQ(soma, 42);
    auto fechados = [&] {
        int n = 0;
        for (const auto& o : objetos) n += FechadaPeloPar(o->Fd(), 0);
        return n;
    };
    EXPECT_TRUE(EsperaAte([&] { return fechados() > 0; }));
    EXPECT_EQ(fechados(), 1);
}

namespace {

// CPU time (user and system, in clock ticks) a process has used so far.
long TempoDeCpu(pid_t pid) {
    const std::string stat = LeArquivoTeste("/proc/" + std::to_string(pid) + "/stat");
    const size_t fecha = stat.rfind(')');
    if (fecha == std::string::npos) return -1;
    std::istringstream campos(stat.substr(fecha + 2));
    std::string campo;
    long utime = 0, stime = 0;
    // Fields 3 to 13 come first; utime and stime are 14 and 15.
    for (int i = 3; i <= 13 && campos >> campo; ++i) {
    }
    campos >> utime >> stime;
    return utime + stime;
}

}  // namespace

// A server out of descriptors (its open-files limit at 64 here, its
// connections holding them) with more connections waiting: it waits for
// connections to end instead of trying to accept them again at once. Over a
// second it uses a small part of a CPU, not all of one.
TEST_F(ComRemoto, ServidorSemDescritoresNaoGiraEmVao) {
    const pid_t servidor = IniciaNaRaiz({ProgramaServidorTeste(false), "-Embedding"}, m_root.path(), true, -1, 64);
    ASSERT_GT(servidor, 0);
    m_pids.insert(servidor);
    const std::string socket = m_root.path() + "run/" + GuidParaTexto(CLSID_TesteComA, false) + ".sock";
    ASSERT_TRUE(EsperaAte([&] { return std::filesystem::exists(socket); }));
    std::vector<CDescritor> conexoes;
    for (int i = 0; i < 120; ++i) conexoes.emplace_back(ZtComConectaSocket(socket));
    ASSERT_TRUE(EsperaAte([&] {
        return ProcessFolderEntries("/proc/" + std::to_string(servidor) + "/fd").size() >= 64;
    }));
    const long antes = TempoDeCpu(servidor);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long depois = TempoDeCpu(servidor);
    ASSERT_GE(antes, 0);
    EXPECT_LT(depois - antes, sysconf(_SC_CLK_TCK) / 4) << "ticks in a second: " << depois - antes;
    conexoes.clear();
    kill(servidor, SIGKILL);
    waitpid(servidor, nullptr, 0);
}

// A request whose length is over the largest call of the interfaces is
// refused at its length: the connection closes without the server waiting
// for (or taking memory for) its body, on the remote and the local socket.
TEST_F(ComRemoto, PedidoMaiorQueQualquerChamadaRecusadoNoCabecalho) {
    auto primeiro = Cria();  // the server program running
    ASSERT_NE(primeiro, nullptr);
    {
        // The call's limit far over the test's waits: only a refusal closes.
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("EsperaChamada", 120000u));
    }
    const uint32_t acima = (4u << 20) + 1;  // four megabytes and a byte
    std::shared_ptr<SSL_CTX> bom = ZtComContextoTls(false, PacoteCliente(), "", nullptr);
    ASSERT_NE(bom, nullptr);
    auto tls = SessaoComOServidor(bom);
    ASSERT_TRUE(tls->Escreve(&acima, sizeof acima, ZtComPrazoEm(5000)));
    EXPECT_TRUE(FechadaPeloPar(*tls)) << m_servico.Log();

    std::string caminho;
    {
        CNaRaiz servidor(m_root.path());
        caminho = ZtComCaminhoSocket(CLSID_TesteComA);
    }
    CDescritor local(ZtComConectaSocket(caminho, 5000));
    ASSERT_TRUE(local.Aberto());
    const auto q = QuadroAtivacao(CLSID_TesteComA);
    ASSERT_TRUE(ZtComEnviaQuadro(local.Fd(), q.data(), q.size()));
    std::vector<uint8_t> resposta;
    ASSERT_EQ(ZtComRecebeQuadro(local.Fd(), resposta, 5000), ZtComRecepcao::Ok);
    ASSERT_EQ(resposta, std::vector<uint8_t>(4, 0));
    ASSERT_EQ(send(local.Fd(), &acima, sizeof acima, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof acima));
    EXPECT_TRUE(FechadaPeloPar(local.Fd()));
    ServeOClienteLegitimo();
}

// One client computer begins large requests on many objects and sends none
// of them whole: the memory they hold is bounded by its budget (16 MB: four
// requests of the largest size), the connections past it are closed, and a
// till of another name is served meanwhile.
TEST_F(ComRemoto, PedidosIncompletosDeUmClienteFicamNoSeuOrcamento) {
    auto primeiro = Cria();
    ASSERT_NE(primeiro, nullptr);
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("EsperaChamada", 120000u));
    }
    std::string erro;
    CRaizExtra outra;
    ZtComPedidoCertificado copiado;
    copiado.nome = "caixa7";
    ASSERT_TRUE(ZtComEmiteCertificado(Pki(), copiado, outra.path() + "caixa7.pem", &erro)) << erro;
    std::shared_ptr<SSL_CTX> pacote = ZtComContextoTls(false, outra.path() + "caixa7.pem", "", nullptr);
    ASSERT_NE(pacote, nullptr);

    constexpr int kConexoes = 8;
    const uint32_t tamanho = 4u << 20;  // the largest request
    const std::vector<uint8_t> corpo(tamanho - 1, 0x5A);
    std::vector<std::unique_ptr<CZtComTls>> conexoes;
    for (int i = 0; i < kConexoes; ++i) {
        auto tls = SessaoComOServidor(pacote);
        // A refused one may close under the writes.
        if (tls->Escreve(&tamanho, sizeof tamanho, ZtComPrazoEm(10000)))
            tls->Escreve(corpo.data(), corpo.size(), ZtComPrazoEm(10000));
        conexoes.push_back(std::move(tls));
    }
    int fechadas = 0;
    for (auto& tls : conexoes)
        if (FechadaPeloPar(tls->Fd(), 1500)) ++fechadas;
    // 16 MB of 4 MB requests: four held, the other four closed.
    EXPECT_EQ(fechadas, kConexoes - 4) << m_servico.Log();
    ServeOClienteLegitimo();
}

// The service's log is bounded by what it logs, not by how often a client
// asks: a till that makes and drops objects over and over gets, for each
// class, its first activation of the minute as a line and the rest counted
// in one line when the minute ends or the service stops.
TEST_F(ComRemoto, AtivacoesRepetidasResumidasNoLogDoServico) {
    constexpr int kAtivacoes = 40;
    for (int i = 0; i < kAtivacoes; ++i) ServeOClienteLegitimo();
    EXPECT_EQ(Conta(m_servico.Log(), "ativada "), 1u) << m_servico.Log();
    m_servico.Para();
    const std::string log = m_servico.Log();
    EXPECT_EQ(Conta(log, "ativada "), 2u) << log;
    EXPECT_NE(log.find(Cp1252ToUtf8("mais " + std::to_string(kAtivacoes - 1) + " no último minuto: ativada ") +
                       GuidParaTexto(CLSID_TesteComA) + " para 127.0.0.1 (caixa1)"),
              std::string::npos)
        << log;
}

// Past "LogMaximoKB" (1 KB here) the service's log file is renamed to
// zt-com-ativacao.log.1, the one before dropped, and a new one begun: the
// two stay within the bound and a line each, and the latest line is kept.
TEST_F(ComRemoto, LogDoServicoRodadoNoLimite) {
    ReiniciaServico({{"LogMaximoKB", 1}});
    std::string erro;
    const std::shared_ptr<SSL_CTX> contexto = ZtComContextoTls(false, PacoteCliente(), "", &erro);
    ASSERT_NE(contexto, nullptr) << erro;
    for (int i = 20; i < 60; ++i) {
        bool recusada = false;
        EXPECT_NE(AtivaObjetoRemoto(m_servico.Porta(), contexto, "127.0.0." + std::to_string(i), &recusada), nullptr);
    }
    const std::string log = m_root.path() + "log/zt-com-ativacao.log";
    ASSERT_TRUE(EsperaAte([&] { return LeArquivoTeste(log).find("127.0.0.59:") != std::string::npos; }));
    for (const std::string& arquivo : {log, log + ".1"}) {
        ASSERT_TRUE(std::filesystem::exists(arquivo)) << arquivo;
        EXPECT_LT(std::filesystem::file_size(arquivo), 1024u + 256u) << arquivo;
    }
    EXPECT_EQ(LeArquivoTeste(log + ".1").find("127.0.0.20:"), std::string::npos);
}
