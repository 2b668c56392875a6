// The back office's and a till computer's installation run exactly as
// platform/com/README.md writes them (the commands taken from the README),
// two installations on this machine standing for two computers, on loopback
// addresses; then the till calls Tabrin and Bolvar on the back office and a
// report lands in the back office's reports folder.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/testing/ComandosREADME.h"
#include "platform/win/CodePage.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/ZTJQ_Mestre.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/CupomTeste.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/movement/presale/APLBase.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// The commands of one part of the README's installation section, in order:
// every code span that starts with a program of the build or a script.
std::vector<std::string> Comandos(const std::string& texto) {
    std::vector<std::string> comandos;
    for (const std::string& c : ZtTrechosDeCodigo(texto))
        if ((c.rfind("build/bin/", 0) == 0 && c.find(' ') != std::string::npos) || c.rfind("scripts/registra-", 0) == 0 ||
            c.rfind("scripts/ativacao-com", 0) == 0 || c == "build/bin/zt-instala")
            comandos.push_back(c);
    return comandos;
}

// A TCP port of 127.0.0.2 free at this moment, for --porta.
uint16_t PortaLivre() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    socklen_t n = sizeof a;
    uint16_t porta = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    close(fd);
    return porta;
}

class PassosDoREADME : public ZtRootTest {
protected:
    void TearDown() override {
        std::string saida;
        RodaComSaida({ZtSourceDir() + "scripts/ativacao-com", "stop"}, m_root.path(), &saida);
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }
    // Runs a README command on the installation `raiz`, with this machine's
    // stand-ins: the build and sources of this test, 127.0.0.2 for the
    // back office's address, a free port, a folder of the test for reports.
    // The shop's central database is a database file of the test, which both
    // installations are pointed at (the same road as a PostgreSQL text).
    void Roda(const std::string& comandoDado, const std::string& raiz) {
        std::string comando = comandoDado;
        for (size_t i; (i = comando.find(kConexaoDoREADME)) != std::string::npos;)
            comando.replace(i, std::string(kConexaoDoREADME).size(), "CONEXAO-DA-LOJA");
        ASSERT_EQ(comando.find('"'), std::string::npos) << comando;
        std::vector<std::string> argumentos;
        for (std::string p : ZtPalavrasDoComando(comando)) {
            if (p == "CONEXAO-DA-LOJA") p = m_baseDaLoja;
            else if (p == "192.168.0.10") p = "127.0.0.2";
            else if (p == "4790") p = std::to_string(m_porta);
            else if (p == "/srv/relatorios") p = m_relatorios;
            else if (p == "caixa1.pem") p = m_root.path() + "pki/clientes/caixa1.pem";  // the copy handed over
            else if (p == "build/bin") p = ZtBinDir();
            else if (p.rfind("build/bin/", 0) == 0) p = ZtBinDir() + p.substr(10);
            else if (p.rfind("scripts/", 0) == 0 || p.rfind("data/", 0) == 0) p = ZtSourceDir() + p;
            argumentos.push_back(p);
        }
        std::string saida;
        ASSERT_EQ(RodaComSaida(argumentos, raiz, &saida), 0) << comando << "\n" << saida;
        m_saidas += saida;
        // Setting the central database is that alone: the installation is
        // not run again.
        if (comandoDado.find("--base-central") != std::string::npos) {
            EXPECT_NE(saida.find("Base central: " + m_baseDaLoja), std::string::npos) << saida;
            EXPECT_EQ(saida.find("Mensagens: "), std::string::npos) << saida;
            CNaRaiz naRaiz(raiz);
            EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, ""),
                      m_baseDaLoja);
        }
    }

    // The back office's steps on this test's root and the till computer's on
    // m_caixa, as the README writes them.
    void InstalaComoEscrito() {
        setenv("ZT_BUILD_DIR", std::filesystem::path(ZtBinDir()).parent_path().parent_path().c_str(), 1);
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_NE(m_porta, 0);
        const std::string readme = LeArquivoTeste(ZtSourceDir() + "platform/com/README.md");
        const size_t inicio = readme.find("## Installing a back office and its till computers");
        const size_t parteCaixa = readme.find("On each till computer", inicio);
        const size_t fim = readme.find("`./run.sh` on such a till computer", parteCaixa);
        ASSERT_NE(fim, std::string::npos);
        const std::vector<std::string> retaguarda = Comandos(readme.substr(inicio, parteCaixa - inicio));
        const std::vector<std::string> doCaixa = Comandos(readme.substr(parteCaixa, fim - parteCaixa));
        ASSERT_GE(retaguarda.size(), 11u);
        ASSERT_GE(doCaixa.size(), 4u);
        // Both computers are pointed at the shop's central database by a command
        // that sets only that (the installation is not run again).
        for (const auto* parte : {&retaguarda, &doCaixa})
            EXPECT_EQ(std::count(parte->begin(), parte->end(),
                                 std::string("build/bin/zt-instala --base-central ") + kConexaoDoREADME),
                      1)
                << readme.substr(inicio, fim - inicio);

        for (const std::string& c : retaguarda) Roda(c, m_root.path());
        EXPECT_NE(m_saidas.find(Cp1252ToUtf8("Relatórios dos servidores: ") + m_relatorios + "/<empresa>/"),
                  std::string::npos)
            << m_saidas;
        EXPECT_NE(m_saidas.find("started on port " + std::to_string(m_porta)), std::string::npos) << m_saidas;
        for (const std::string& c : doCaixa) Roda(c, m_caixa.path());
    }

    // A session of company DEMO's user 1 in the back office's central
    // database (0 when it cannot be opened), as the till's login opens one.
    int32_t SessaoNaRetaguarda() {
        CNaRaiz naRetaguarda(m_root.path());
        CBaseCentral base;
        if (!base.Abre()) {
            ADD_FAILURE() << "base central da retaguarda";
            return 0;
        }
        return CriaSessao(base, "DEMO", 1);
    }

    static constexpr const char* kConexaoDoREADME = "\"host=servidor port=5432 dbname=loja user=loja\"";
    uint16_t m_porta = PortaLivre();
    std::string m_baseDaLoja = m_root.path() + "loja/central.db";
    std::string m_relatorios = m_root.path() + "srv-relatorios";
    std::string m_saidas;
    CRaizExtra m_caixa;
};

TEST_F(PassosDoREADME, RetaguardaECaixaComoEscritos) {
    ASSERT_NO_FATAL_FAILURE(InstalaComoEscrito());

    // The till's login opened a session in the back office's central database.
    const int32_t sessao = SessaoNaRetaguarda();
    ASSERT_NE(sessao, 0);
    CNaRaiz naCaixa(m_caixa.path());
    ASSERT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());

    // Tabrin: no master record until a client writes it, as the README says.
    std::unique_ptr<IZTJQ_Mestre> mestre;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
    EXPECT_EQ(mestre->Inicializa("DEMO", 1, sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
    _REG_JQ_MESTREPS r{};
    ASSERT_EQ(mestre->Grava(r), S_OK);
    ASSERT_EQ(mestre->Inicializa("DEMO", 1, sessao, kCompilacaoMestre), S_OK);
    EXPECT_EQ(mestre->Inicializa("DEMO", 1, sessao + 1, kCompilacaoMestre), E_ACCESSDENIED);
    // The refusal is logged on the back office, with the computer and the reason.
    EXPECT_TRUE(EsperaCondicao([&] {
        return LeArquivoTeste(m_root.path() + "run/" + GuidParaTexto(CLSID_ZTJQ_Mestre, false) + ".log")
                   .find(Cp1252ToUtf8("[caixa1] sessão " + std::to_string(sessao + 1) + " recusada")) !=
               std::string::npos;
    }));
    ASSERT_EQ(mestre->Inicializa("DEMO", 1, sessao, kCompilacaoMestre), S_OK);
    const uint16_t dia = MontaDMA(5, 3, 2014);
    _REG_JQ_MAPA_RESUMOPS mapa{};
    PoeCampoRegistro<int64_t>(mapa.cDados, 56, int64_t{12345678});  // gross sales
    PoeCampoRegistro<uint16_t>(mapa.cDados, 110, dia);
    PoeCampoRegistro<uint16_t>(mapa.cDados, 112, dia);
    PoeCampoRegistro<uint16_t>(mapa.cDados, 114, uint16_t{1});
    int32_t posicaoMapa = 0;
    ASSERT_EQ(mestre->GravaMapaResumo(0, mapa, sessao, &posicaoMapa), S_OK);
    ASSERT_EQ(mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja Demo", "mapa.csv", "Mapa"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(m_relatorios + "/DEMO/mapa.csv"));
    EXPECT_FALSE(std::filesystem::exists(m_caixa.path() + "relatorios"));

    // Bolvar: a coupon written on the back office from the till.
    std::unique_ptr<IZTJQ_Caixa> caixa;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa), S_OK);
    ASSERT_EQ(caixa->Inicializa("DEMO", 1, sessao, kCompilacaoCaixa), S_OK);
    int32_t posicao = 0;
    ASSERT_EQ(caixa->GravaCX(0, CupomDeTeste(0, 0, dia, true), sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 1);
    EXPECT_EQ(caixa->Finaliza(), S_OK);
    EXPECT_NE(LeArquivoTeste(m_root.path() + "log/zt-com-ativacao.log").find("ativada"), std::string::npos);
}

// On a till computer set up as the README writes it, the pre-sale and DAV
// servers run on the till (registered there as ./run.sh registers the four),
// take the company's data folder from the till's own registry and its master
// record from the back office's Tabrin over the remote activation, with the
// till's certificate: a pre-sale and a DAV written through them read back,
// and their files are the till's. The till shares the back office's central
// database (the README's shop server; here the test's database file, which
// the README's --base-central step names on both computers).
TEST_F(PassosDoREADME, CaixaRemotoLePreVendaEDAVPelosSeusServidores) {
    ASSERT_NO_FATAL_FAILURE(InstalaComoEscrito());
    for (const char* script : {"registra-tabrin", "registra-bolvar", "registra-gavrin", "registra-horlan"})
        Roda(std::string("scripts/") + script + " build/bin", m_caixa.path());
    ASSERT_FALSE(HasFailure());

    const int32_t sessao = SessaoNaRetaguarda();
    ASSERT_NE(sessao, 0);
    CNaRaiz naCaixa(m_caixa.path());
    ZTClockOverrideRegistro relogio{10, 6, 2026, 10, 0};   // the till's clock, inside the demo's period
    EXPECT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());   // the back office's
    EXPECT_FALSE(ZtComServidorLocal(CLSID_ZTJQ_APL).empty());     // the till's own
    EXPECT_FALSE(ZtComServidorLocal(CLSID_ZTJQ_DAV).empty());

    // The company's master record, written once by a client (the back
    // office's maintenance program, above).
    {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        EXPECT_EQ(mestre->Inicializa("DEMO", 1, sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
        _REG_JQ_MESTREPS r{};
        r.iDataInicialSistema = MontaDMA(1, 6, 2026);
        ASSERT_EQ(mestre->Grava(r), S_OK);
        ASSERT_EQ(mestre->Inicializa("DEMO", 1, sessao, kCompilacaoMestre), S_OK);
    }

    // A pre-sale through the till's Gavrin.
    std::unique_ptr<IZTJQ_APL> apl;
    ASSERT_EQ(CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &apl), S_OK);
    ASSERT_EQ(apl->Inicializa("DEMO", 1, sessao, kCompilacaoAPL), S_OK);
    tagREG_JQ_APLPS preVenda{};
    preVenda.iPonteiroFilial = 1;
    preVenda.iPonteiroECF = 1;
    preVenda.iQtdItens = 1;
    preVenda.pRegItensAPLps.resize(1);
    preVenda.pRegItensAPLps[0].vQuantidade = 30000;
    uint32_t chave = 0;
    ASSERT_EQ(apl->GravarPreVenda(0, preVenda, &chave), S_OK);
    EXPECT_EQ(chave & 0xFFFu, MontaMA(6, 2026));
    tagREG_JQ_APLPS lida{};
    ASSERT_EQ(apl->LerPreVenda(chave, &lida), S_OK);
    ASSERT_EQ(lida.pRegItensAPLps.size(), 1u);
    const int64_t quantidade = lida.pRegItensAPLps[0].vQuantidade;
    EXPECT_EQ(quantidade, 30000);
    EXPECT_TRUE(std::filesystem::exists(m_caixa.path() + "dados/DEMO/JQ/JQAP0626.DAT"));
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "dados/DEMO/JQ/JQAP0626.DAT"));
    EXPECT_EQ(apl->Finaliza(), S_OK);

    // A DAV through the till's Horlan.
    std::unique_ptr<IZTJQ_DAV> dav;
    ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav), S_OK);
    ASSERT_EQ(dav->Inicializa("DEMO", 1, sessao, kCompilacaoDAV), S_OK);
    tagREG_JQ_DAVPS documento{};
    std::memset(&documento.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
    documento.iDataEmissao = MontaDMA(10, 6, 2026);
    documento.iQtdItens = 1;
    documento.pRegItensDAVps.resize(1);
    documento.pRegItensDAVps[0].vQuantidade = 10000;
    std::strcpy(documento.cMensagemVendedor, "Entregar pela manha");
    int32_t posicao = 0;
    ASSERT_EQ(dav->GravaDAV(0, documento, &posicao), S_OK);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(dav->LeDAV(posicao, MontaMA(6, 2026), &lido), S_OK);
    EXPECT_STREQ(lido.cMensagemVendedor, "Entregar pela manha");
    EXPECT_EQ(lido.pRegItensDAVps.size(), 1u);
    EXPECT_EQ(dav->Finaliza(), S_OK);
}

}  // namespace
