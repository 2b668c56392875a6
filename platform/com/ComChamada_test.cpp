// Calls made on the object itself, through the in-process marshaller and
// through a server program give the same answers, failures included.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "servers/shell/testing/AjudaTeste.h"

namespace {

std::string Hr(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(hr));
    return buf;
}

tagREG_TESTE Pergunta(int32_t codigo) {
    tagREG_TESTE r{};
    r.lCodigo = codigo;
    r.bsNome = "Cliente " + std::to_string(codigo) + " São João";
    r.partes = {{"itens", {{1, 100, "arroz"}, {2, 250, "feijão"}}}, {"vazia", {}}, {"extra", {{9, codigo, "x"}}}};
    r.iQtdPartes = 3;
    return r;
}

std::string Descreve(const tagREG_TESTE& r) {
    std::string s = std::to_string(r.lCodigo) + "/" + r.bsNome + "/" + std::to_string(r.iQtdPartes) + "/" +
                    std::to_string(r.vTotal.int64);
    for (const auto& p : r.partes) {
        s += "[" + p.bsNome;
        for (const auto& i : p.itens) s += ";" + std::to_string(i.lCodigo) + "," + std::to_string(i.vValor) + "," + i.cDescricao;
        s += "]";
    }
    return s;
}

// One fixed sequence of calls and what each answered.
std::vector<std::string> Roteiro(ITesteCom& t) {
    std::vector<std::string> linhas;
    int32_t soma = -1;
    HRESULT hr = t.Soma(2, 40, &soma);
    linhas.push_back(Hr(hr) + " " + std::to_string(soma));
    linhas.push_back(Hr(t.Soma(1, 1, nullptr)));
    for (int32_t codigo : {7, -3}) {
        tagREG_TESTE saida{};
        int32_t posicao = 0;
        const HRESULT resposta = t.Processa(Pergunta(codigo), &saida, &posicao);
        linhas.push_back(Hr(resposta) + " " + std::to_string(posicao) + " " + Descreve(saida));
    }
    int32_t posicao = 5;
    hr = t.Processa(Pergunta(1), nullptr, &posicao);
    linhas.push_back(Hr(hr) + " " + std::to_string(posicao));
    std::string texto = "antes";
    hr = t.LeTexto(&texto);
    linhas.push_back(Hr(hr) + " " + texto);
    linhas.push_back(Hr(t.GuardaTexto("Ação nº 1")));
    hr = t.LeTexto(&texto);
    linhas.push_back(Hr(hr) + " " + texto);
    tagREG_BLOCO_TESTE bloco{}, eco{};
    bloco.lNumero = 600;
    std::memset(bloco.cDados, 'z', sizeof bloco.cDados);
    std::vector<tagREG_ITEM_TESTE> lista(100, tagREG_ITEM_TESTE{5, 6, "lista"});
    int32_t qtd = 0;
    hr = t.Eco(bloco, lista, &eco, &qtd);
    linhas.push_back(Hr(hr) + " " + std::to_string(qtd) + " " +
                     (std::memcmp(&bloco, &eco, sizeof bloco) == 0 ? "igual" : "diferente"));
    const tagREG_ITEM_TESTE item{30, 0, "trinta"};
    int32_t contador = 100;
    std::vector<std::string> textos = {"já havia"};
    hr = t.Variados(&item, contador, &textos);
    linhas.push_back(Hr(hr) + " " + std::to_string(contador) + " " + textos.front() + "+" + textos.back());
    hr = t.Variados(nullptr, contador, &textos);
    linhas.push_back(Hr(hr) + " " + std::to_string(contador) + " " + std::to_string(textos.size()) + " " + textos.back());
    hr = t.Variados(nullptr, contador, nullptr);
    linhas.push_back(Hr(hr) + " " + std::to_string(contador));
    return linhas;
}

class ComChamada : public ServidoresTeste {};

}  // namespace

TEST_F(ComChamada, NoProcessoPeloMarshallerEPeloServidorDaoOMesmo) {
    RegistraClasseTeste(false);
    std::unique_ptr<ITesteCom> direto, laco, remoto;
    ASSERT_EQ(ZtComCriaNoProcesso<ITesteCom>(CLSID_TesteComA, &direto), S_OK);
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_INPROC_SERVER, &laco), S_OK);
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &remoto), S_OK);
    EXPECT_NE(PidDe(*remoto), getpid());

    const auto esperado = Roteiro(*direto);
    ASSERT_EQ(esperado.size(), 12u);
    EXPECT_EQ(esperado[0], "00000000 42");
    EXPECT_EQ(esperado[1], "80040858");
    EXPECT_EQ(esperado[2], "00000000 1007 14/eco:Cliente 7 São João|/3/3570[extra*;9,70,x][vazia*][itens*;1,1000,arroz;2,2500,feijão]");
    // The failure still hands back its out parameters.
    EXPECT_EQ(esperado[3], "80040859 997 -6/eco:Cliente -3 São João|/3/3470[extra*;9,-30,x][vazia*][itens*;1,1000,arroz;2,2500,feijão]");
    EXPECT_EQ(esperado[4], "80040858 5");
    EXPECT_EQ(esperado[7], "00000000 Ação nº 1");
    EXPECT_EQ(esperado[8], "00000000 100 igual");
    EXPECT_EQ(esperado[9], "00000000 130 já havia+trinta");
    EXPECT_EQ(esperado[10], "00000000 129 3 nenhum");
    EXPECT_EQ(esperado[11], "00000001 128");
    EXPECT_EQ(Roteiro(*laco), esperado);
    EXPECT_EQ(Roteiro(*remoto), esperado);
}

TEST_F(ComChamada, CadaConexaoEhUmObjetoProprio) {
    std::unique_ptr<ITesteCom> um, dois;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &um), S_OK);
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &dois), S_OK);
    EXPECT_EQ(PidDe(*um), PidDe(*dois));
    um->GuardaTexto("um");
    dois->GuardaTexto("dois");
    std::string a, b;
    um->LeTexto(&a);
    dois->LeTexto(&b);
    EXPECT_EQ(a, "um");
    EXPECT_EQ(b, "dois");
    int32_t objetos = 0;
    um->Identifica(nullptr, &objetos, nullptr);
    EXPECT_EQ(objetos, 2);
}

TEST_F(ComChamada, ChamadaAninhadaEntreDoisServidoresTermina) {
    std::unique_ptr<ITesteCom> a;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &a), S_OK);
    PidDe(*a);
    std::string trilha;
    ASSERT_EQ(a->Aninhada(4, &trilha), S_OK);
    EXPECT_EQ(trilha, "A>B>A>B>A");
    // In process, both classes answer through the marshaller the same way.
    RegistraClasseTeste(false);
    RegistraClasseTeste(true);
    std::unique_ptr<ITesteCom> local;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_INPROC_SERVER, &local), S_OK);
    std::string trilhaLocal;
    ASSERT_EQ(local->Aninhada(4, &trilhaLocal), S_OK);
    EXPECT_EQ(trilhaLocal, trilha);
}

TEST_F(ComChamada, OitoClientesAoMesmoTempoRecebemSuasRespostas) {
    constexpr int kClientes = 8, kChamadas = 150;
    std::atomic<int> erros{0};
    std::atomic<int> prontos{0};
    std::vector<std::thread> clientes;
    std::vector<pid_t> pids(kClientes);
    for (int c = 0; c < kClientes; ++c) {
        clientes.emplace_back([&, c] {
            std::unique_ptr<ITesteCom> t;
            if (CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t) != S_OK) {
                ++erros;
                ++prontos;
                return;
            }
            int32_t pid = 0;
            t->Identifica(&pid, nullptr, nullptr);
            pids[c] = pid;
            const std::string meu = "cliente " + std::to_string(c);
            t->GuardaTexto(meu);
            ++prontos;
            while (prontos < kClientes) std::this_thread::yield();
            for (int i = 0; i < kChamadas; ++i) {
                const int32_t codigo = c * 10000 + i;
                tagREG_TESTE saida{};
                int32_t posicao = 0;
                std::string texto;
                if (t->Processa(Pergunta(codigo), &saida, &posicao) != S_OK || saida.lCodigo != codigo * 2 ||
                    posicao != codigo + 1000 || saida.bsNome != "eco:" + Pergunta(codigo).bsNome + "|" ||
                    saida.partes.size() != 3 || saida.partes[0].itens[0].vValor != codigo * 10 ||
                    t->LeTexto(&texto) != S_OK || texto != meu)
                    ++erros;
            }
        });
    }
    for (auto& t : clientes) t.join();
    EXPECT_EQ(erros, 0);
    for (pid_t pid : pids) {
        m_pids.insert(pid);
        EXPECT_EQ(pid, pids[0]);
    }
}

// Clients that ask while the server starts are each served once it serves,
// side by side, not one after another behind the start: here each object's
// making waits until all eight are being made at once (up to
// kEsperaCriacoesJuntasMs), so clients served in turn would take that long
// each, the third already past the wait for a start.
TEST_F(ComChamada, ClientesQueChegamJuntosNaoEsperamUnsPelosOutros) {
    constexpr int kClientes = 8;
    constexpr uint32_t kEsperaInicioMs = 10000;
    static_assert(3 * kEsperaCriacoesJuntasMs > kEsperaInicioMs && kEsperaCriacoesJuntasMs < kEsperaInicioMs);
    ZtComDefineEsperaInicio(kEsperaInicioMs);
    setenv("ZT_TESTE_CRIACOES_JUNTAS", std::to_string(kClientes).c_str(), 1);
    std::vector<HRESULT> resultados(kClientes, E_FAIL);
    std::vector<int32_t> pids(kClientes, 0), objetos(kClientes, 0);
    std::vector<std::unique_ptr<ITesteCom>> objs(kClientes);
    std::vector<std::thread> clientes;
    for (int c = 0; c < kClientes; ++c)
        clientes.emplace_back([&, c] {
            resultados[c] = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &objs[c]);
            if (resultados[c] == S_OK) objs[c]->Identifica(&pids[c], &objetos[c], nullptr);
        });
    for (auto& t : clientes) t.join();
    unsetenv("ZT_TESTE_CRIACOES_JUNTAS");
    ZtComDefineEsperaInicio(0);
    for (int c = 0; c < kClientes; ++c) {
        SCOPED_TRACE("cliente " + std::to_string(c));
        EXPECT_EQ(Hr(resultados[c]), Hr(S_OK));
        if (pids[c]) m_pids.insert(pids[c]);
        EXPECT_EQ(pids[c], pids[0]);
    }
}

TEST_F(ComChamada, ExcecaoDoMetodoNaoAtravessaAFronteira) {
    RegistraClasseTeste(false);
    for (DWORD contexto : {CLSCTX_INPROC_SERVER, CLSCTX_LOCAL_SERVER}) {
        SCOPED_TRACE(contexto);
        std::unique_ptr<ITesteCom> t;
        ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, contexto, &t), S_OK);
        int32_t antes = 0;
        EXPECT_EQ(t->Lanca(&antes), RPC_E_SERVERFAULT);
        EXPECT_EQ(antes, 5);
        int32_t soma = 0;
        EXPECT_EQ(t->Soma(1, 1, &soma), S_OK);  // the object and its server live on
        EXPECT_EQ(soma, 2);
        if (contexto == CLSCTX_LOCAL_SERVER) PidDe(*t);
    }
}

// A server that took the connection and never answers (stopped, stuck) fails
// the activation within the call's limit instead of holding the client.
TEST_F(ComChamada, ServidorParadoNaoPrendeQuemAtiva) {
    ASSERT_TRUE(GravaValorCom("EsperaChamada", 300u));
    std::unique_ptr<ITesteCom> primeiro;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &primeiro), S_OK);
    const pid_t servidor = PidDe(*primeiro);
    ASSERT_EQ(kill(servidor, SIGSTOP), 0);
    // Should the client wait without a limit, the server goes on after a
    // while and the activation succeeds late: the test fails instead of hanging.
    std::atomic<bool> respondeu{false};
    std::thread vigia([&] {
        for (int i = 0; i < 600 && !respondeu; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(servidor, SIGCONT);
    });
    std::unique_ptr<ITesteCom> segundo;
    const HRESULT hr = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &segundo);
    respondeu = true;
    vigia.join();
    EXPECT_EQ(Hr(hr), Hr(CO_E_SERVER_EXEC_FAILURE));
    // Going on again, the server serves as before.
    int32_t soma = 0;
    EXPECT_EQ(primeiro->Soma(2, 3, &soma), S_OK);
    EXPECT_EQ(soma, 5);
}

// Clients of a stopped server past its listening queue: each fails within the
// call's limit too (none waits in its connect for the server to go on), and the
// server, going on, serves a new client as before.
TEST_F(ComChamada, MuitosClientesDeUmServidorParadoFalhamTodosNoLimite) {
    constexpr int kClientes = 200;  // past the server's listening queue (128)
    ASSERT_TRUE(GravaValorCom("EsperaChamada", 300u));
    std::unique_ptr<ITesteCom> primeiro;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &primeiro), S_OK);
    const pid_t servidor = PidDe(*primeiro);
    ASSERT_EQ(kill(servidor, SIGSTOP), 0);
    // A client left waiting is freed when the server goes on, and is then
    // served late: the test fails instead of hanging.
    std::atomic<int> terminados{0};
    std::thread vigia([&] {
        for (int i = 0; i < 400 && terminados < kClientes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(servidor, SIGCONT);
    });
    std::vector<HRESULT> resultados(kClientes, E_FAIL);
    std::vector<std::unique_ptr<ITesteCom>> objs(kClientes);
    std::vector<std::thread> clientes;
    for (int c = 0; c < kClientes; ++c)
        clientes.emplace_back([&, c] {
            resultados[c] = CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &objs[c]);
            ++terminados;
        });
    for (auto& t : clientes) t.join();
    kill(servidor, SIGCONT);
    vigia.join();
    int servidosTarde = 0;
    for (int c = 0; c < kClientes; ++c) {
        if (resultados[c] != CO_E_SERVER_EXEC_FAILURE) ++servidosTarde;
        EXPECT_EQ(Hr(resultados[c]), Hr(CO_E_SERVER_EXEC_FAILURE)) << "cliente " << c;
    }
    EXPECT_EQ(servidosTarde, 0);
    objs.clear();
    // Going on, the server serves a new client, its answers its own.
    std::unique_ptr<ITesteCom> novo;
    ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &novo), S_OK);
    EXPECT_EQ(PidDe(*novo), servidor);
    int32_t soma = 0;
    EXPECT_EQ(novo->Soma(20, 22, &soma), S_OK);
    EXPECT_EQ(soma, 42);
    EXPECT_EQ(primeiro->Soma(2, 3, &soma), S_OK);
    EXPECT_EQ(soma, 5);
}

// A server slow to make its object (kEsperaCriacoesJuntasMs, waiting for a
// second client that does not come) serves within the call's limit, the
// limit being the default when unset, 0 or not a number; past a limit set
// lower, the client gets a refusal, and the object then made for it is not
// what the next client receives.
TEST_F(ComChamada, CriacaoLentaServidaDentroDoLimite) {
    struct Caso {
        const char* nome;
        std::function<bool()> grava;
        HRESULT esperado;
    };
    const Caso casos[] = {
        {"sem valor", [] { return true; }, S_OK},
        {"acima da criação", [] { return GravaValorCom("EsperaChamada", 3u * kEsperaCriacoesJuntasMs); }, S_OK},
        {"zero", [] { return GravaValorCom("EsperaChamada", 0u); }, S_OK},
        {"texto", [] { return GravaValorCom("EsperaChamada", std::string("muito")); }, S_OK},
        {"abaixo da criação", [] { return GravaValorCom("EsperaChamada", kEsperaCriacoesJuntasMs / 4u); },
         CO_E_SERVER_EXEC_FAILURE},
    };
    setenv("ZT_TESTE_CRIACOES_JUNTAS", "2", 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(c.grava());
        std::unique_ptr<ITesteCom> t;
        EXPECT_EQ(Hr(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t)), Hr(c.esperado));
        if (!t) {
            // The second client lets the first creation end; each gets its own answer.
            ASSERT_EQ(CoCreateInstance<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_LOCAL_SERVER, &t), S_OK);
        }
        int32_t soma = 0;
        EXPECT_EQ(t->Soma(40, 2, &soma), S_OK);
        EXPECT_EQ(soma, 42);
        // The object made for a client that gave up goes with its connection.
        int32_t vivos = 0;
        EXPECT_TRUE(EsperaAte([&] { return t->Identifica(nullptr, &vivos, nullptr) == S_OK && vivos == 1; })) << vivos;
        const pid_t pid = PidDe(*t);
        // Each case has a program of its own, its creations not yet met.
        t.reset();
        kill(pid, SIGKILL);
        ASSERT_TRUE(EsperaAte([&] { return !ProcessoExiste(pid); }));
    }
    unsetenv("ZT_TESTE_CRIACOES_JUNTAS");
}
