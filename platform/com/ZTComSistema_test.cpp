/*
 * Checks the system helpers and the remote-creation loop without needing a remote server. The loop
 * is driven by lambdas that count their calls and choose the HRESULT, so each test fixes which
 * round succeeds. The ZTComSistema fixture collects the events in m_eventos and removes the pause
 * between attempts; tests that need neither use plain TEST. Registry values for the server lookup
 * are written by EscreveClasses.
 */
#include "platform/com/ZTComSistema.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "servers/shell/testing/TesteCom.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"

namespace {

struct Evento {
    uint16_t tipo;
    HRESULT id;
    std::string texto;
    std::string detalhes;
};

// Both settings changed here belong to the process, not to the fixture, so TearDown puts them back
// for the tests that follow. The destination captures this and must be gone before the fixture is
// destroyed.
class ZTComSistema : public ZtRootTest {
protected:
    void SetUp() override {
        DefineEsperaTentativasRemotas(0);
        DefineDestinoEventos([this](uint16_t tipo, HRESULT id, const std::string& texto, const std::string& det) {
            m_eventos.push_back({tipo, id, texto, det});
        });
    }
    void TearDown() override {
        DefineDestinoEventos(nullptr);
        DefineEsperaTentativasRemotas(500);
    }
    std::vector<Evento> m_eventos;
};

// A failed ASSERT_EQ leaves only this helper, not the test that called it; the test then goes on
// and fails at its own checks.
void EscreveClasses(const std::string& chave, const char* nome, const std::string& valor) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The size passed for a REG_SZ counts the terminating null, hence the + 1.
    RegSetValueExA(k, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>(valor.size() + 1));
    RegCloseKey(k);
}

// Has no behaviour of its own: the list test only compares the addresses of its objects.
class CObjeto : public IUnknown {};

}  // namespace

TEST(ZTComSistemaInicio, SegurancaEFiltroNaoFazemMalAlgum) {
    EXPECT_EQ(InicializaSegurancaCOM(), S_OK);
    EXPECT_EQ(InicializaSegurancaCOM(), S_OK);
    InstalaFiltroMensagensOLE();
    InstalaFiltroMensagensOLE();  // a second call replaces the first: nothing to see
    RegistraClassesJanela();
}

TEST(ZTComSistemaInicio, IdentificadoresEmTexto) {
    EXPECT_EQ(CLSIDParaTexto(CLSID_TesteComA), "{6A1F2C41-1B7E-4C1D-9E21-3C550A7B120A}");
    const std::string a = GeraGUIDTexto(), b = GeraGUIDTexto();
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a.front(), '{');
    EXPECT_NE(a, b);
    EXPECT_TRUE(TextoParaGuid(a, nullptr));
}

TEST(ZTComSistemaInicio, NomesDoHostEDoUsuario) {
    std::string host;
    const std::string enderecos = PegaNomeHostIP(&host);
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    EXPECT_EQ(host, nome);
    // Empty or addresses in dotted form separated by "  ,  ", as the host resolves.
    size_t inicio = 0;
    // Each turn cuts out one address and checks that it parses as IPv4. An empty list skips the
    // loop, so a host whose name does not resolve passes too.
    while (!enderecos.empty()) {
        size_t fim = enderecos.find("  ,  ", inicio);
        std::string um = enderecos.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        in_addr a{};
        EXPECT_EQ(inet_pton(AF_INET, um.c_str(), &a), 1) << um;
        if (fim == std::string::npos) break;
        // 5 is the length of the separator: two blanks, a comma and two blanks.
        inicio = fim + 5;
    }
    const std::string usuario = PegaNomeUsuario();
    EXPECT_EQ(usuario, UserName());
    EXPECT_LE(usuario.size(), 260u);
}

TEST(ZTComSistemaInicio, AlturaDaFonteEmPixels) {
    struct Caso {
        int32_t dpi, pontos, esperado;
    };
    // 60 and 3 is the exact half: 180 / 72 = 2.5 gives -3, away from zero. 96 and 11 gives 14.67,
    // so -15, and negative points turn the result positive.
    const Caso casos[] = {{96, 10, -13}, {96, 9, -12}, {96, 11, -15}, {96, 12, -16}, {60, 3, -3}, {72, 8, -8},
                          {96, 0, 0}, {96, -10, 13}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.pontos));
        EXPECT_EQ(AlturaFontePontos(c.dpi, c.pontos), c.esperado);
    }
}

TEST(ZTComSistemaInicio, ListaDeInterfacesEntreThreads) {
    CObjeto um, dois;
    const IID iid = ZtComInterface<ITesteCom>::iid;
    CZTListaInterfaces lista;
    lista.Empacota(iid, &um);
    lista.Empacota(iid, &dois);
    EXPECT_EQ(lista.GetCount(), 2);
    IUnknown* saida = nullptr;
    lista.Desempacota(iid, &saida);
    EXPECT_EQ(saida, &um);
    try {
        // A new identifier cannot match the entry at the front, which is `dois` by now. The
        // refusal must leave it there, as the count and the next call show.
        lista.Desempacota(NovoGuid(), &saida);
        ADD_FAILURE() << "another interface was handed out";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, E_NOINTERFACE);
    }
    EXPECT_EQ(lista.GetCount(), 1);
    lista.Desempacota(iid, &saida);
    EXPECT_EQ(saida, &dois);
    try {
        lista.Desempacota(iid, &saida);
        ADD_FAILURE() << "an empty list handed something out";
    } catch (const COleException& e) {
        EXPECT_EQ(e.m_sc, E_UNEXPECTED);
    }
}

TEST_F(ZTComSistema, ServidorRemotoDoAppIdDaClasse) {
    const CLSID clsid = NovoGuid();
    EXPECT_EQ(PegaServidorRemoto(clsid), "");
    EscreveClasses("CLSID\\" + CLSIDParaTexto(clsid), "AppID", "{11111111-2222-3333-4444-555555555555}");
    // Only the first half of the chain exists: the class names its AppID, but that AppID has no
    // RemoteServerName yet.
    EXPECT_EQ(PegaServidorRemoto(clsid), "");
    EscreveClasses("AppID\\{11111111-2222-3333-4444-555555555555}", "RemoteServerName", "caixa01");
    EXPECT_EQ(PegaServidorRemoto(clsid), "caixa01");
}

TEST_F(ZTComSistema, PingSemHostOuComHostQueNaoEhSimples) {
    std::string saida;
    EXPECT_EQ(PingServidor("", &saida), S_OK);
    EXPECT_EQ(saida, "Falta informar o IP");
    // The first host fails on its leading '-', the others on a character outside the accepted set.
    // The "intacta" mark shows that a refusal leaves the output alone.
    for (const char* host : {"-f", "a b", "x;rm -rf /", "$(id)", "host\n", "`id`"}) {
        SCOPED_TRACE(host);
        saida = "intacta";
        EXPECT_EQ(PingServidor(host, &saida), E_INVALIDARG);
        EXPECT_EQ(saida, "intacta");
    }
}

TEST_F(ZTComSistema, CriacaoRemotaTentaEnquantoOServidorNaoEstaDisponivel) {
    const HRESULT indisponivel = static_cast<HRESULT>(0x800706BAu);
    int chamadas = 0;
    // Flags 3 joins retrying (2) and reporting (1). Round 0 fails silently, round 1 fails and
    // writes the first two events, round 2 fails silently, and round 3 succeeds and writes the
    // third: four calls, three events.
    HRESULT hr = CriaInstanciaRemotaCom(CLSID_TesteComA, 3, [&] { return ++chamadas <= 3 ? indisponivel : S_OK; });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(chamadas, 4);
    ASSERT_EQ(m_eventos.size(), 3u);
    EXPECT_EQ(m_eventos[0].tipo, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(m_eventos[0].texto, "\n\nA primeira tentativa de instanciar o servidor falhou");
    EXPECT_EQ(m_eventos[0].id, indisponivel);
    EXPECT_EQ(m_eventos[1].tipo, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(m_eventos[1].texto, "Falta informar o IP");  // no remote server registered for the class
    EXPECT_EQ(m_eventos[2].tipo, EVENTLOG_WARNING_TYPE);
    EXPECT_EQ(m_eventos[2].texto, "Instancia estabelecida com sucesso na vez 3");
    EXPECT_NE(m_eventos[2].detalhes.find("\nHR: 0x0 ("), std::string::npos);
    EXPECT_NE(m_eventos[2].detalhes.find("\nCLSID: {6A1F2C41-1B7E-4C1D-9E21-3C550A7B120A}\nPrograma: "),
              std::string::npos);
}

TEST_F(ZTComSistema, CriacaoRemotaSemRepeticaoParaNaPrimeiraFalha) {
    int chamadas = 0;
    // With flag 1 alone the loop ends after round 0, before the ping block, so the final error is
    // the only event.
    HRESULT hr = CriaInstanciaRemotaCom(CLSID_TesteComA, 1, [&] {
        ++chamadas;
        return static_cast<HRESULT>(0x800706BAu);
    });
    EXPECT_EQ(hr, static_cast<HRESULT>(0x800706BAu));
    EXPECT_EQ(chamadas, 1);
    ASSERT_EQ(m_eventos.size(), 1u);
    EXPECT_EQ(m_eventos[0].texto, "\n\nErro instanciando servidor");
    // E_INVALIDARG is tried once more at once.
    chamadas = 0;
    // The second call happens inside the same round, so it needs no flag 2.
    hr = CriaInstanciaRemotaCom(CLSID_TesteComA, 0, [&] { return ++chamadas == 1 ? E_INVALIDARG : S_OK; });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(chamadas, 2);
}

TEST_F(ZTComSistema, CriacaoRemotaDeUmObjeto) {
    RegistraClasseTeste(false);
    std::unique_ptr<ITesteCom> t;
    // Goes through the template and CoCreateInstance instead of a lambda; the sum then shows that
    // the object handed out answers calls.
    ASSERT_EQ(CriaInstanciaRemota<ITesteCom>(CLSID_TesteComA, nullptr, CLSCTX_INPROC_SERVER, &t, 3), S_OK);
    int32_t r = 0;
    EXPECT_EQ(t->Soma(3, 4, &r), S_OK);
    EXPECT_EQ(r, 7);
}
