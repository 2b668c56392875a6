// Two installations on one machine acting as two computers: the back office
// (this test's ZT_ROOT, its activation service on 127.0.0.2, certificates
// made with zt-instala's steps) and a client computer that has no server
// registered, only the back office's host and its own certificate bundle.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "contracts/servers/IZTJQ_APL.h"
#include "contracts/servers/IZTJQ_Caixa.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "contracts/servers/IZTJQ_Mestre.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "platform/com/ComRemoto.h"
#include "platform/com/testing/ComRemotoTeste.h"
#include "platform/win/CodePage.h"
#include "servers/master/ZTJQ_Mestre.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/CupomTeste.h"
#include "servers/movement/dav/ZTJQ_DAV.h"
#include "servers/movement/presale/ZTJQ_APL.h"
#include "servers/shell/ServidorLocal.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

constexpr const char* kHost = "127.0.0.2";

class AtivacaoRemota : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        PreparaBase();
        if (IsSkipped() || HasFailure()) return;
        m_sessao = PreparaEmpresaComSessao("LOJA", {3});
        ASSERT_NE(m_sessao, 0);
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        for (const auto& [info, programa] : {std::pair{InfoTabrin(), "Tabrin"}, std::pair{InfoBolvar(), "Bolvar"},
                                             std::pair{InfoGavrin(), "Gavrin"}, std::pair{InfoHorlan(), "Horlan"}})
            ASSERT_EQ(RegistraServidor(info, ZtBinDir() + programa), S_OK);
        // The back office's steps, as its operator runs them.
        const std::string instala = ZtBinDir() + "zt-instala";
        m_pacote = m_root.path() + "caixa1.pem";
        ASSERT_TRUE(RodaNaRaiz({instala, "--autoridade"}, m_root.path()));
        ASSERT_TRUE(RodaNaRaiz({instala, "--certificado-servico", kHost}, m_root.path()));
        ASSERT_TRUE(RodaNaRaiz({instala, "--certificado-cliente", "caixa1", m_pacote}, m_root.path()));
        ASSERT_TRUE(GravaValorCom("Porta", 0u));
        ASSERT_TRUE(m_servico.Inicia(m_root.path()));
        // The client computer's step, with the bundle copied to it.
        ASSERT_TRUE(RodaNaRaiz({instala, "--servidor-remoto", kHost, m_pacote}, m_cliente.path()));
        m_naCliente = std::make_unique<CNaRaiz>(m_cliente.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
        ASSERT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());
        ASSERT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Caixa).empty());
    }
    void TearDown() override {
        m_naCliente.reset();
        m_servico.Para();
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }
    virtual void PreparaBase() { ASSERT_TRUE(m_central.Prepara(ZtBackendTeste::sqlite)); }
    // A cash object made from the client computer and initialised for LOJA.
    std::unique_ptr<IZTJQ_Caixa> CaixaRemoto() const {
        std::unique_ptr<IZTJQ_Caixa> caixa;
        EXPECT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa), S_OK);
        if (caixa) {
            EXPECT_EQ(caixa->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
        }
        return caixa;
    }
    // A master-data object made from the client computer: S_OK, or why not.
    HRESULT CriaMestre() const {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        return CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre);
    }
    // zt-instala on the back office (`raiz` empty) or on the client computer.
    int Instala(const std::vector<std::string>& argumentos, std::string* saida, const std::string& raiz = "") const {
        std::vector<std::string> comando{ZtBinDir() + "zt-instala"};
        comando.insert(comando.end(), argumentos.begin(), argumentos.end());
        return RodaComSaida(comando, raiz.empty() ? m_root.path() : raiz, saida);
    }
    std::string Lista() const { return LeArquivoTeste(m_root.path() + "pki/revogados.pem"); }
    bool Iniciado(const CLSID& clsid) const {
        return std::filesystem::exists(m_root.path() + "run/" + GuidParaTexto(clsid, false) + ".log");
    }

    ZtBaseTeste m_central;
    int32_t m_sessao = 0;
    std::string m_pasta, m_pacote;
    CRaizExtra m_cliente;
    CServicoTeste m_servico;
    std::unique_ptr<CNaRaiz> m_naCliente;
};

}  // namespace

TEST_F(AtivacaoRemota, MestreECaixaDeOutroComputador) {
    std::unique_ptr<IZTJQ_Mestre> mestre;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
    // No master record yet: Tabrin logs the failure under the client computer's name.
    EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
    const std::string log = ConteudoArquivo(m_pasta + "JQMESLOG.DAT");
    EXPECT_NE(log.find("[caixa1] Falha ao abrir arquivo"), std::string::npos) << log;
    _REG_JQ_MESTREPS r{};
    ASSERT_EQ(mestre->Grava(r), S_OK);
    _REG_JQ_MESTREPS lido{};
    ASSERT_EQ(mestre->Le(&lido), S_OK);
    EXPECT_EQ(lido.iVersaoSistema, 10);

    std::unique_ptr<IZTJQ_Caixa> caixa;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa), S_OK);
    ASSERT_EQ(caixa->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    const uint16_t dia = MontaDMA(5, 3, 2014);
    const tagREG_JQ_CX_CCPS cupom = CupomDeTeste(0, 0, dia, true);
    int32_t posicao = 0;
    ASSERT_EQ(caixa->GravaCX(0, cupom, m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 1);
    tagREG_JQ_CX_CCPS volta;
    ASSERT_EQ(caixa->LeCX(posicao, dia, &volta), S_OK);
    EXPECT_EQ(volta.lNumeroCupom, cupom.lNumeroCupom);
    EXPECT_EQ(volta.vValorTotal, cupom.vValorTotal);
    EXPECT_EQ(volta.lNrSeqUnico, 1u);
    ASSERT_EQ(volta.pRegItensCXps.size(), cupom.pRegItensCXps.size());
    for (size_t i = 0; i < cupom.pRegItensCXps.size(); ++i)
        EXPECT_STREQ(volta.pRegItensCXps[i].cComplemento, cupom.pRegItensCXps[i].cComplemento);
    ASSERT_EQ(volta.pRegParcelasCXps.size(), cupom.pRegParcelasCXps.size());

    // Bolvar reaches Tabrin on its own computer as before: the same answer as
    // an object on the back office itself, and Tabrin was started there.
    const int32_t chave = static_cast<int32_t>(MontaChaveMA(DMAParaMA(dia), 25));
    tagREG_JQ_CX_CCPS porChave;
    const HRESULT remoto = caixa->LeCXCHVQuemGerou(chave, &porChave);
    mestre.reset();
    HRESULT local = E_FAIL;
    {
        CNaRaiz servidor(m_root.path());
        CZTJQ_Caixa noServidor;
        ASSERT_EQ(noServidor.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
        tagREG_JQ_CX_CCPS l;
        local = noServidor.LeCXCHVQuemGerou(chave, &l);
        noServidor.Finaliza();
    }
    EXPECT_EQ(remoto, local);
    EXPECT_TRUE(Iniciado(CLSID_ZTJQ_Mestre));
    EXPECT_EQ(caixa->Finaliza(), S_OK);
}

// Any till's certificate with a session the central database does not know:
// Inicializa is refused and the objects then answer as never started and
// write nothing into LOJA's folder (no card list, no report, no log line).
TEST_F(AtivacaoRemota, SessaoInventadaNaoPrendeAEmpresa) {
    const HRESULT kSemEmpresa = static_cast<HRESULT>(0x8004081Bu);
    const int32_t inventada = m_sessao + 1000;
    std::unique_ptr<IZTJQ_Mestre> mestre;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
    EXPECT_EQ(mestre->Inicializa("LOJA", 3, inventada, kCompilacaoMestre), E_ACCESSDENIED);
    tagREG_TAB_JQ_ITENS_CARTAOPS cartoes;
    cartoes.iQtd = 1;
    cartoes.registros.resize(1);
    EXPECT_EQ(mestre->GravaFormaPagtoFechaResumidoItensCartao(cartoes), kSemEmpresa);
    const uint16_t dia = MontaDMA(5, 3, 2014);
    EXPECT_TRUE(FAILED(mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, "log.csv", "Log", "Loja")));
    std::unique_ptr<IZTJQ_Caixa> caixa;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa), S_OK);
    EXPECT_EQ(caixa->Inicializa("LOJA", 3, inventada, kCompilacaoCaixa), E_ACCESSDENIED);
    int32_t posicao = 0;
    EXPECT_EQ(caixa->GravaCX(0, CupomDeTeste(0, 0, dia, true), inventada, &posicao), kSemEmpresa);
    EXPECT_TRUE(std::filesystem::is_empty(m_pasta));
}

// Bolvar killed while a remote client's coupon waits on it: the client's
// call fails with an RPC error, and a new object (a fresh Bolvar) goes on
// after the coupons already acknowledged, every one of them whole.
TEST_F(AtivacaoRemota, BolvarMortoDuranteUmGravaCXRemoto) {
    const uint16_t dia = MontaDMA(7, 3, 2014);
    std::unique_ptr<IZTJQ_Caixa> caixa = CaixaRemoto();
    ASSERT_TRUE(caixa);
    int32_t posicao = 0;
    for (int i = 0; i < 10; ++i) ASSERT_EQ(caixa->GravaCX(0, CupomDeTeste(1, i, dia, true), m_sessao, &posicao), S_OK);
    const pid_t bolvar = PidDoServidor(m_root.path(), CLSID_ZTJQ_Caixa);
    ASSERT_GT(bolvar, 0);
    ASSERT_TRUE(ParaProcesso(bolvar));
    HRESULT hr = S_OK;
    std::thread chamada([&] { hr = caixa->GravaCX(0, CupomDeTeste(1, 10, dia, true), m_sessao, &posicao); });
    ASSERT_EQ(kill(bolvar, SIGKILL), 0);
    chamada.join();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);

    std::unique_ptr<IZTJQ_Caixa> depois;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &depois), S_OK);
    ASSERT_EQ(depois->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    EXPECT_NE(PidDoServidor(m_root.path(), CLSID_ZTJQ_Caixa), bolvar);
    ASSERT_EQ(depois->GravaCX(0, CupomDeTeste(1, 10, dia, true), m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 11);
    for (int i = 0; i <= 10; ++i) {
        const tagREG_JQ_CX_CCPS esperado = CupomDeTeste(1, i, dia, true);
        tagREG_JQ_CX_CCPS lido;
        ASSERT_EQ(depois->LeCX(i + 1, dia, &lido), S_OK) << i;
        EXPECT_EQ(lido.lNumeroCupom, esperado.lNumeroCupom);
        EXPECT_EQ(lido.lNrSeqUnico, static_cast<uint32_t>(i + 1));
        ASSERT_EQ(lido.pRegItensCXps.size(), esperado.pRegItensCXps.size()) << i;
        for (size_t k = 0; k < esperado.pRegItensCXps.size(); ++k)
            EXPECT_STREQ(lido.pRegItensCXps[k].cComplemento, esperado.pRegItensCXps[k].cComplemento);
    }
}

// The pre-sale and DAV servers are registered for local activation only.
TEST_F(AtivacaoRemota, PreVendaEDAVNaoSaoServidosAOutroComputador) {
    ASSERT_EQ(ZtComRegistraServidorRemoto(CLSID_ZTJQ_APL, APPID_GAVRIN, kHost), ERROR_SUCCESS);
    ASSERT_EQ(ZtComRegistraServidorRemoto(CLSID_ZTJQ_DAV, APPID_HORLAN, kHost), ERROR_SUCCESS);
    std::unique_ptr<IZTJQ_APL> apl;
    EXPECT_EQ(CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &apl), E_ACCESSDENIED);
    std::unique_ptr<IZTJQ_DAV> dav;
    EXPECT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav), E_ACCESSDENIED);
    EXPECT_FALSE(Iniciado(CLSID_ZTJQ_APL));
    EXPECT_FALSE(Iniciado(CLSID_ZTJQ_DAV));
    const std::string log = m_servico.Log();
    for (const CLSID& c : {CLSID_ZTJQ_APL, CLSID_ZTJQ_DAV})
        EXPECT_NE(log.find(Cp1252ToUtf8("(caixa1): classe " + GuidParaTexto(c) + " só para ativação local")), std::string::npos)
            << log;
}

// Eight client programs on the client computer, 500 coupons each through
// GravaCX: every coupon is there once and the NSUs are exactly 1..4000.
TEST_F(AtivacaoRemota, OitoClientesQuinhentosCuponsCada) {
    constexpr int kClientes = 8, kCupons = 500;
    const uint16_t dia = MontaDMA(6, 3, 2014);
    std::vector<pid_t> clientes;
    for (int p = 0; p < kClientes; ++p) {
        clientes.push_back(IniciaNaRaiz({ZtBinDir() + "zt_bolvar_cliente", "socket", std::to_string(p),
                                         std::to_string(kCupons), "LOJA", "3", std::to_string(m_sessao),
                                         std::to_string(dia), "1"},
                                        m_cliente.path()));
        ASSERT_GT(clientes.back(), 0);
    }
    for (pid_t pid : clientes) {
        const int estado = EsperaPrograma(pid, 300000);
        EXPECT_TRUE(estado >= 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    }
    CNaRaiz servidor(m_root.path());
    CCaixaBase base;
    ASSERT_EQ(base.Inicializa("LOJA", 3, m_sessao), S_OK);
    CJQArqCupomCabecalho& cc = *base.Arquivos().Cabecalho();
    ASSERT_EQ(cc.Reabre('L', 0, dia), 0);
    int cabecalhos = -1;
    ASSERT_EQ(cc.QtdRegistros(&cabecalhos), 0);
    ASSERT_EQ(cabecalhos, kClientes * kCupons);
    std::set<uint32_t> nsus;
    std::set<std::pair<uint16_t, uint32_t>> cupons;
    for (int pos = 1; pos <= kClientes * kCupons; ++pos) {
        REG_CX_CC_DISCO d;
        ASSERT_EQ(cc.Le(pos, &d), 0);
        nsus.insert(d.lNrSeqUnico);
        cupons.insert({d.iPonteiroECF, d.lNumeroCupom});
    }
    base.Arquivos().FechaTodos();
    EXPECT_EQ(cupons.size(), size_t(kClientes * kCupons));
    ASSERT_EQ(nsus.size(), size_t(kClientes * kCupons));
    EXPECT_EQ(*nsus.begin(), 1u);
    EXPECT_EQ(*nsus.rbegin(), uint32_t(kClientes * kCupons));
    EXPECT_EQ(m_servico.Log().find("ativada " + GuidParaTexto(CLSID_ZTJQ_Caixa)) == std::string::npos, false);
}

// A client computer has one certificate in force: reissuing for its name
// revokes the bundles issued before, and revoking the name revokes every one.
TEST_F(AtivacaoRemota, ReemitirRevogaOsAnterioresERevogarRevogaTodos) {
    std::string saida;
    ASSERT_EQ(CriaMestre(), S_OK);
    const std::string novo = m_root.path() + "caixa1-novo.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", novo}, &saida), 0) << saida;
    EXPECT_NE(saida.find("Certificados anteriores de caixa1 revogados: 1"), std::string::npos) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED) << "the first bundle is no longer valid";
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, novo}, &saida, m_cliente.path()), 0) << saida;
    ASSERT_EQ(CriaMestre(), S_OK);

    ASSERT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, m_pacote}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED) << "nor the first one";
}

// A revocation list that does not load is an error to every step that would
// rewrite it: nothing is revoked or issued over it, and the computers revoked
// before stay revoked.
TEST_F(AtivacaoRemota, ListaDanificadaNaoEReescrita) {
    std::string saida;
    const std::string caixa2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", caixa2}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa2"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa8", m_root.path() + "caixa8.pem"}, &saida), 0) << saida;
    const std::string inteira = Lista();
    std::string erro;
    const std::string cortada = inteira.substr(0, inteira.size() / 2);
    ASSERT_TRUE(ZtComGravaArquivoSeguro(m_root.path() + "pki/revogados.pem", cortada, 0600, &erro)) << erro;
    EXPECT_NE(CriaMestre(), S_OK) << "a damaged list refuses everyone";

    for (const std::vector<std::string>& passo :
         {std::vector<std::string>{"--revoga-cliente", "caixa8"}, {"--revoga-cliente", "caixa1"},
          {"--certificado-cliente", "caixa2", m_root.path() + "caixa2-novo.pem"}}) {
        SCOPED_TRACE(passo[0] + " " + passo[1]);
        EXPECT_EQ(Instala(passo, &saida), 1) << saida;
        EXPECT_NE(saida.find(Cp1252ToUtf8("revogados.pem está danificada")), std::string::npos) << saida;
        EXPECT_EQ(Lista(), cortada);
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "caixa2-novo.pem"));

    // Mended from a copy, the list still holds caixa2.
    ASSERT_TRUE(ZtComGravaArquivoSeguro(m_root.path() + "pki/revogados.pem", inteira, 0600, &erro)) << erro;
    EXPECT_EQ(CriaMestre(), S_OK);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa2}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// The revocation list gone from the back office: the service refuses every
// computer, the revoked one and the rightful one alike, and its log says
// why; no revocation or reissue starts a new list over the missing one; the
// list restored from a copy lets the rightful computer in and keeps the
// revoked one out.
TEST_F(AtivacaoRemota, ListaAusenteRecusaTodosENaoERecomecada) {
    std::string saida;
    const std::string lista = m_root.path() + "pki/revogados.pem";
    const std::string caixa2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", caixa2}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa2"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa8", m_root.path() + "caixa8.pem"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa2}, &saida, m_cliente.path()), 0) << saida;
    ASSERT_EQ(CriaMestre(), E_ACCESSDENIED);
    const std::string inteira = Lista();
    ASSERT_EQ(std::remove(lista.c_str()), 0);

    for (const std::string& pacote : {caixa2, m_pacote}) {
        SCOPED_TRACE(pacote);
        ASSERT_EQ(Instala({"--servidor-remoto", kHost, pacote}, &saida, m_cliente.path()), 0) << saida;
        EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    }
    EXPECT_TRUE(EsperaCondicao([&] {
        return m_servico.Log().find(Cp1252ToUtf8("lista de revogados ausente: ") + lista) != std::string::npos;
    })) << m_servico.Log();
    EXPECT_FALSE(Iniciado(CLSID_ZTJQ_Mestre));

    for (const std::vector<std::string>& passo :
         {std::vector<std::string>{"--revoga-cliente", "caixa8"},
          {"--certificado-cliente", "caixa2", m_root.path() + "caixa2-novo.pem"}}) {
        SCOPED_TRACE(passo[0] + " " + passo[1]);
        EXPECT_EQ(Instala(passo, &saida), 1) << saida;
        EXPECT_NE(saida.find(Cp1252ToUtf8("revogados.pem não existe; restaure-a de uma cópia")), std::string::npos)
            << saida;
        EXPECT_FALSE(std::filesystem::exists(lista));
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "caixa2-novo.pem"));

    std::string erro;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(lista, inteira, 0600, &erro)) << erro;
    EXPECT_EQ(CriaMestre(), S_OK);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa2}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// Retiring a computer revokes every certificate the authority's index holds
// for it, even when the authority's copy of its current one is damaged; an
// authority made before the index builds it from its copies, and a copy it
// cannot read is then an error that revokes nothing.
TEST_F(AtivacaoRemota, RevogacaoPeloIndiceMesmoComCopiaDanificada) {
    std::string saida;
    const std::string novo = m_root.path() + "caixa1-novo.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", novo}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, novo}, &saida, m_cliente.path()), 0) << saida;
    ASSERT_EQ(CriaMestre(), S_OK);
    // The authority's copy of the certificate now in use, cut to 300 bytes.
    const std::string pacoteNovo = LeArquivoTeste(novo);
    const std::string certificadoNovo =
        pacoteNovo.substr(0, pacoteNovo.find("-----END CERTIFICATE-----") + std::strlen("-----END CERTIFICATE-----\n"));
    std::string copia;
    for (const auto& e : std::filesystem::directory_iterator(m_root.path() + "pki/emitidos/caixa1"))
        if (LeArquivoTeste(e.path().string()) == certificadoNovo) copia = e.path().string();
    ASSERT_FALSE(copia.empty());
    std::string erro;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(copia, certificadoNovo.substr(0, 300), 0600, &erro)) << erro;

    // Without the index (an authority made before it) the damaged copy is an
    // error, named, and nothing is revoked.
    const std::string indice = m_root.path() + "pki/indice.txt";
    const std::string indiceInteiro = LeArquivoTeste(indice);
    ASSERT_EQ(std::remove(indice.c_str()), 0);
    const std::string listaAntes = Lista();
    EXPECT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 1) << saida;
    EXPECT_NE(saida.find(copia), std::string::npos) << saida;
    EXPECT_EQ(Lista(), listaAntes);
    EXPECT_EQ(CriaMestre(), S_OK);

    // A damaged index is an error too, and is not rebuilt over.
    // The last line cut short.
    const std::string danificado = indiceInteiro.substr(0, indiceInteiro.size() - 5);
    ASSERT_TRUE(ZtComGravaArquivoSeguro(indice, danificado, 0600, &erro)) << erro;
    EXPECT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 1) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("indice.txt está danificado")), std::string::npos) << saida;
    EXPECT_EQ(LeArquivoTeste(indice), danificado);
    EXPECT_EQ(Lista(), listaAntes);

    // With it whole, the computer is retired whatever its copies.
    ASSERT_TRUE(ZtComGravaArquivoSeguro(indice, indiceInteiro, 0600, &erro)) << erro;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, m_pacote}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// An authority made before the index gets it from its copies at its next
// step, and revokes from it as from one it always had.
TEST_F(AtivacaoRemota, AutoridadeSemIndiceGanhaODasCopias) {
    std::string saida;
    const std::string indice = m_root.path() + "pki/indice.txt";
    const std::string indiceInteiro = LeArquivoTeste(indice);
    ASSERT_FALSE(indiceInteiro.empty());
    ASSERT_EQ(std::remove(indice.c_str()), 0);
    ASSERT_EQ(Instala({"--autoridade"}, &saida), 0) << saida;
    // The same lines, perhaps in another order.
    auto linhas = [](const std::string& texto) {
        std::multiset<std::string> l;
        std::istringstream in(texto);
        for (std::string linha; std::getline(in, linha);) l.insert(linha);
        return l;
    };
    EXPECT_EQ(linhas(LeArquivoTeste(indice)), linhas(indiceInteiro));
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// A wrong file given to --servidor-remoto is named and refused before this
// computer's working bundle is touched: a certificate without its key, the
// back office's own service bundle (whose key must never reach a till), a
// client bundle out of its dates, one whose key is another's.
TEST_F(AtivacaoRemota, ServidorRemotoComArquivoErradoMantemOPacote) {
    const std::string pacote = m_cliente.path() + "pki/cliente.pem";
    const std::string antes = LeArquivoTeste(pacote);
    std::string erro;
    ZtComPedidoCertificado vencido;
    vencido.nome = "caixa9";
    vencido.inicioSegundos = -7200;
    vencido.fimSegundos = -3600;
    ASSERT_TRUE(ZtComEmiteCertificado(m_root.path() + "pki/", vencido, m_root.path() + "vencido.pem", &erro)) << erro;
    // caixa1's certificate and authority with caixa9's key.
    const std::string bom = LeArquivoTeste(m_pacote), outro = LeArquivoTeste(m_root.path() + "vencido.pem");
    const auto chave = [](const std::string& p) {
        const size_t i = p.find("-----BEGIN PRIVATE KEY-----");
        const std::string fim = "-----END PRIVATE KEY-----\n";
        return p.substr(i, p.find(fim) + fim.size() - i);
    };
    std::string trocada = bom;
    trocada.replace(trocada.find(chave(bom)), chave(bom).size(), chave(outro));
    ASSERT_TRUE(ZtComGravaArquivoSeguro(m_root.path() + "trocada.pem", trocada, 0600, &erro)) << erro;

    const std::pair<std::string, const char*> casos[] = {
        {m_root.path() + "pki/autoridade.pem", "deve ser o pacote deste computador"},
        {m_root.path() + "pki/servico.pem", "unsuitable certificate purpose"},
        {m_root.path() + "vencido.pem", "certificate has expired"},
        {m_root.path() + "trocada.pem", ""},
    };
    for (const auto& [errado, motivo] : casos) {
        SCOPED_TRACE(errado);
        std::string saida;
        EXPECT_EQ(Instala({"--servidor-remoto", kHost, errado}, &saida, m_cliente.path()), 1);
        EXPECT_NE(saida.find(errado), std::string::npos) << saida;
        EXPECT_NE(saida.find(motivo), std::string::npos) << saida;
        EXPECT_EQ(saida.find(pacote), std::string::npos) << saida;
        EXPECT_EQ(LeArquivoTeste(pacote), antes);
        EXPECT_EQ(CriaMestre(), S_OK);
    }
}

// The service's address is one of this computer's; and the script that starts
// the service says "started" only once it listens, else why not.
TEST_F(AtivacaoRemota, EnderecoDoServicoEPartidaConferidos) {
    std::string saida;
    for (const char* endereco : {"192.0.2.10", "999.1.1.1", "retaguarda"}) {
        EXPECT_EQ(Instala({"--certificado-servico", endereco}, &saida), 1) << endereco;
        EXPECT_NE(saida.find(endereco), std::string::npos) << saida;
        CNaRaiz servidor(m_root.path());
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kZtComChaveRemota, "Endereco", ""), kHost);
    }
    EXPECT_EQ(Instala({"--certificado-servico", kHost, "999.1.1.1"}, &saida), 1) << saida;
    // Renewed for the same address: nothing more to do.
    ASSERT_EQ(Instala({"--certificado-servico", kHost, "retaguarda"}, &saida), 0) << saida;
    EXPECT_EQ(saida.find("reinicie"), std::string::npos) << saida;
    EXPECT_EQ(CriaMestre(), S_OK);
    // Reissued for another address while the service runs: the step says that
    // it must be restarted and the tills pointed at the new address.
    ASSERT_EQ(Instala({"--certificado-servico", "127.0.0.3"}, &saida), 0) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("O endereço do serviço mudou de 127.0.0.2 para 127.0.0.3: reinicie o serviço de "
                                      "ativação")),
              std::string::npos)
        << saida;
    ASSERT_EQ(Instala({"--certificado-servico", kHost}, &saida), 0) << saida;

    // Without the service's certificate the script says so and fails.
    {
        CRaizExtra semServico;
        EXPECT_EQ(RodaComSaida({ZtSourceDir() + "scripts/ativacao-com", "start"}, semServico.path(), &saida), 1);
        EXPECT_NE(saida.find("no service certificate at "), std::string::npos) << saida;
        EXPECT_NE(saida.find("pki/servico.pem"), std::string::npos) << saida;
    }
    // A second service on the port the first holds cannot listen.
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    const std::string script = ZtSourceDir() + "scripts/ativacao-com";
    setenv("ZT_BUILD_DIR", std::filesystem::path(ZtBinDir()).parent_path().parent_path().c_str(), 1);
    EXPECT_EQ(RodaComSaida({script, "start"}, m_root.path(), &saida), 1) << saida;
    EXPECT_EQ(saida.find("started"), std::string::npos) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("não foi possível ouvir em 127.0.0.2")), std::string::npos) << saida;
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "run/ativacao.pid"));

    // Stopped, the first gives way: the script starts one that listens.
    m_servico.Para();
    ASSERT_EQ(RodaComSaida({script, "start"}, m_root.path(), &saida), 0) << saida;
    EXPECT_NE(saida.find("started on port " + std::to_string(m_servico.Porta())), std::string::npos) << saida;
    EXPECT_EQ(CriaMestre(), S_OK);
    EXPECT_EQ(RodaComSaida({script, "stop"}, m_root.path(), &saida), 0) << saida;
}

// A till set up for a remote back office keeps it when ./run.sh registers
// the servers at its next start; and a computer that had registered its own
// servers before gives them up when pointed at the back office.
TEST_F(AtivacaoRemota, CaixaComRetaguardaRemotaNaoRegistraServidoresLocais) {
    std::string saida;
    const std::vector<std::string> registros = {"scripts/registra-tabrin", "scripts/registra-bolvar"};
    for (const std::string& script : registros)
        ASSERT_EQ(RodaComSaida({ZtSourceDir() + script, ZtBinDir()}, m_cliente.path(), &saida), 0) << saida;
    EXPECT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());
    EXPECT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Caixa).empty());
    EXPECT_EQ(CriaMestre(), S_OK);
    EXPECT_NE(m_servico.Log().find("ativada " + GuidParaTexto(CLSID_ZTJQ_Mestre)), std::string::npos);

    CRaizExtra antes;
    for (const std::string& script : registros)
        ASSERT_EQ(RodaComSaida({ZtSourceDir() + script, ZtBinDir()}, antes.path(), &saida), 0) << saida;
    {
        CNaRaiz naAntes(antes.path());
        ASSERT_FALSE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());
    }
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, m_pacote}, &saida, antes.path()), 0) << saida;
    CNaRaiz naAntes(antes.path());
    EXPECT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Mestre).empty());
    EXPECT_TRUE(ZtComServidorLocal(CLSID_ZTJQ_Caixa).empty());
    EXPECT_EQ(ZtComServidorRemoto(CLSID_ZTJQ_Mestre), kHost);
    EXPECT_EQ(ZtComServidorRemoto(CLSID_ZTJQ_Caixa), kHost);
}

// Revoking a computer ends the sessions it has open: its next call on an
// object made before is not served, and nothing more is written for it.
TEST_F(AtivacaoRemota, RevogacaoEncerraSessoesAbertas) {
    const uint16_t dia = MontaDMA(9, 3, 2014);
    std::unique_ptr<IZTJQ_Caixa> caixa = CaixaRemoto();
    ASSERT_TRUE(caixa);
    int32_t posicao = 0;
    ASSERT_EQ(caixa->GravaCX(0, CupomDeTeste(2, 0, dia, true), m_sessao, &posicao), S_OK);
    std::string saida;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 0) << saida;
    EXPECT_EQ(caixa->GravaCX(0, CupomDeTeste(2, 1, dia, true), m_sessao, &posicao), RPC_E_DISCONNECTED);
    EXPECT_TRUE(EsperaCondicao([&] {
        return LeArquivoTeste(m_root.path() + "run/" + GuidParaTexto(CLSID_ZTJQ_Caixa, false) + ".log")
                   .find("(caixa1) desligado: certificate revoked") != std::string::npos;
    }));
    CNaRaiz servidor(m_root.path());
    CCaixaBase base;
    ASSERT_EQ(base.Inicializa("LOJA", 3, m_sessao), S_OK);
    CJQArqCupomCabecalho& cc = *base.Arquivos().Cabecalho();
    ASSERT_EQ(cc.Reabre('L', 0, dia), 0);
    int cabecalhos = -1;
    EXPECT_EQ(cc.QtdRegistros(&cabecalhos), 0);
    EXPECT_EQ(cabecalhos, 1);
    base.Arquivos().FechaTodos();
}

// A refusal says what to fix: the client's log names a missing bundle and the
// service's reason, and the service's log says what the client objected to.
TEST_F(AtivacaoRemota, RecusasDizemOQueCorrigir) {
    CVariavelAmbiente terminal("LC_ALL", "C.UTF-8");
    const std::string pacote = m_cliente.path() + "pki/cliente.pem";
    const std::string bom = LeArquivoTeste(pacote);
    ASSERT_EQ(std::remove(pacote.c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    std::string cliente = testing::internal::GetCapturedStderr();
    EXPECT_NE(cliente.find("sem o certificado deste computador: " + pacote + " ausente"), std::string::npos) << cliente;

    // A bundle of another installation's authority.
    CRaizExtra outra;
    std::string saida;
    ASSERT_EQ(Instala({"--autoridade"}, &saida, outra.path()), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", outra.path() + "c.pem"}, &saida, outra.path()), 0) << saida;
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, outra.path() + "c.pem"}, &saida, m_cliente.path()), 0) << saida;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    cliente = testing::internal::GetCapturedStderr();
    EXPECT_NE(cliente.find(Cp1252ToUtf8("os dois lados não são da mesma instalação")), std::string::npos) << cliente;
    EXPECT_TRUE(EsperaCondicao([&] {
        return m_servico.Log().find(Cp1252ToUtf8("o outro lado não confia nesta autoridade")) != std::string::npos;
    })) << m_servico.Log();

    // The service's certificate made for another address than the one the
    // client reaches it by.
    std::string erro;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(pacote, bom, 0600, &erro)) << erro;
    ASSERT_EQ(CriaMestre(), S_OK);
    ASSERT_EQ(Instala({"--certificado-servico", "127.0.0.3"}, &saida), 0) << saida;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    cliente = testing::internal::GetCapturedStderr();
    EXPECT_NE(cliente.find(Cp1252ToUtf8("não confere com o usado para chegar a ele")), std::string::npos) << cliente;
    // The certificate is right for the new address: what is left is to
    // restart the service there and point the tills at it.
    EXPECT_NE(cliente.find(Cp1252ToUtf8("reinicie o serviço de ativação")), std::string::npos) << cliente;
    EXPECT_NE(cliente.find("zt-instala --servidor-remoto"), std::string::npos) << cliente;
    EXPECT_TRUE(EsperaCondicao([&] {
        const std::string log = m_servico.Log();
        return log.find(Cp1252ToUtf8("o nome ou endereço do certificado do serviço não confere")) != std::string::npos &&
               log.find(Cp1252ToUtf8("reinicie o serviço de ativação")) != std::string::npos;
    })) << m_servico.Log();

    // A bundle cut short on the client computer: the line names the file
    // and what belongs there.
    ASSERT_EQ(Instala({"--certificado-servico", kHost}, &saida), 0) << saida;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(pacote, bom.substr(0, 300), 0600, &erro)) << erro;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    cliente = testing::internal::GetCapturedStderr();
    EXPECT_NE(cliente.find("arquivo de certificado incompleto: " + pacote), std::string::npos) << cliente;
    EXPECT_NE(cliente.find("deve ser o pacote deste computador"), std::string::npos) << cliente;
    EXPECT_NE(cliente.find("zt-instala --certificado-cliente"), std::string::npos) << cliente;
}

// The installation run again on a till whose servers are on the back office
// (as ./run.sh does at every start) says where its reports are written: on
// the back office, not in a folder of this computer.
TEST_F(AtivacaoRemota, InstalacaoDoCaixaDizQueOsRelatoriosFicamNaRetaguarda) {
    std::string saida;
    ASSERT_EQ(Instala({}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("Relatórios dos servidores: na pasta de relatórios da retaguarda 127.0.0.2")),
              std::string::npos)
        << saida;
    EXPECT_EQ(saida.find(m_cliente.path() + "relatorios"), std::string::npos) << saida;
    // The back office's own installation names its folder.
    ASSERT_EQ(Instala({}, &saida), 0) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("Relatórios dos servidores: ") + m_root.path() + "relatorios/<empresa>/"),
              std::string::npos)
        << saida;
}

// The revocation list and the authority's index both lost: every computer is
// refused, and no ordinary step writes an empty list that would let the
// revoked ones back in; the list rebuilt from the record of revocations
// keeps them out.
TEST_F(AtivacaoRemota, ListaEIndicePerdidosNaoRecomecamVazios) {
    std::string saida;
    const std::string lista = m_root.path() + "pki/revogados.pem";
    const std::string caixa2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", caixa2}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa2"}, &saida), 0) << saida;
    ASSERT_EQ(std::remove(lista.c_str()), 0);
    ASSERT_EQ(std::remove((m_root.path() + "pki/indice.txt").c_str()), 0);

    for (const std::vector<std::string>& passo :
         {std::vector<std::string>{"--certificado-cliente", "caixa14", m_root.path() + "caixa14.pem"},
          {"--autoridade"}, {"--revoga-cliente", "caixa1"}}) {
        SCOPED_TRACE(passo[0]);
        EXPECT_EQ(Instala(passo, &saida), 1) << saida;
        EXPECT_NE(saida.find("zt-instala --refaz-revogados"), std::string::npos) << saida;
        EXPECT_FALSE(std::filesystem::exists(lista)) << "an empty list was written";
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "caixa14.pem"));
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa2}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);

    // Rebuilt from the record: caixa2 is still out, caixa1 back in.
    ASSERT_EQ(Instala({"--refaz-revogados"}, &saida), 0) << saida;
    EXPECT_NE(saida.find("(1 certificados revogados)"), std::string::npos) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, m_pacote}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), S_OK);
}

// A copy of the list from before a revocation, restored (as a backup would
// be), does not let the computer revoked since back in: the service refuses
// everyone and says how to rebuild it, and no step builds on it; a copy of
// the record restored alone does not take the authority back either.
TEST_F(AtivacaoRemota, ListaAntigaRestauradaERecusada) {
    std::string saida;
    const std::string lista = m_root.path() + "pki/revogados.pem";
    const std::string registro = m_root.path() + "pki/revogacoes.txt";
    const std::string copiaLista = Lista();
    const std::string copiaRegistro = LeArquivoTeste(registro);
    ASSERT_FALSE(copiaRegistro.empty());
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa1"}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);

    std::string erro;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(lista, copiaLista, 0600, &erro)) << erro;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED) << "the old list let the revoked computer back in";
    EXPECT_TRUE(EsperaCondicao([&] {
        return m_servico.Log().find(Cp1252ToUtf8("lista de revogados mais antiga (número 1) que a última emitida "
                                                 "pela autoridade (número 2)")) != std::string::npos;
    })) << m_servico.Log();
    EXPECT_NE(m_servico.Log().find("zt-instala --refaz-revogados"), std::string::npos);
    const std::string caixa3 = m_root.path() + "caixa3.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa3", caixa3}, &saida), 1) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("é mais antiga (número 1) que a última emitida")), std::string::npos) << saida;
    EXPECT_EQ(Lista(), copiaLista);

    // The record restored too: the registry still knows list 2.
    ASSERT_TRUE(ZtComGravaArquivoSeguro(registro, copiaRegistro, 0600, &erro)) << erro;
    EXPECT_EQ(Instala({"--refaz-revogados"}, &saida), 1) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("é mais antigo que a última lista emitida (número 2)")), std::string::npos)
        << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// The list restored from an old copy and rebuilt from the record: the
// computer revoked after the copy stays out, the others come back.
TEST_F(AtivacaoRemota, ListaRefeitaDoRegistroMantemOsRevogados) {
    std::string saida;
    const std::string lista = m_root.path() + "pki/revogados.pem";
    const std::string caixa2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", caixa2}, &saida), 0) << saida;
    const std::string copiaLista = Lista();
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa2"}, &saida), 0) << saida;
    std::string erro;
    ASSERT_TRUE(ZtComGravaArquivoSeguro(lista, copiaLista, 0600, &erro)) << erro;
    ASSERT_EQ(Instala({"--refaz-revogados"}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), S_OK);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa2}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
}

// With the index and the authority's copy of a computer's certificate both
// lost, the computer is still retired: by its certificate's file or by its
// serial number.
TEST_F(AtivacaoRemota, RevogacaoPeloArquivoOuPelaSerieSemIndiceNemCopia) {
    std::string saida;
    const std::string caixa13 = m_root.path() + "caixa13.pem";
    const std::string caixa14 = m_root.path() + "caixa14.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa13", caixa13}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa14", caixa14}, &saida), 0) << saida;
    ASSERT_EQ(std::remove((m_root.path() + "pki/indice.txt").c_str()), 0);
    for (const char* nome : {"caixa13", "caixa14"}) {
        std::error_code ec;
        std::filesystem::remove_all(m_root.path() + "pki/emitidos/" + nome, ec);
    }
    EXPECT_EQ(Instala({"--revoga-cliente", "caixa13"}, &saida), 1) << saida;
    EXPECT_NE(saida.find("--revoga-certificado ARQUIVO"), std::string::npos) << saida;

    // By the bundle the till was given.
    ASSERT_EQ(Instala({"--revoga-certificado", caixa13}, &saida), 0) << saida;
    EXPECT_NE(saida.find("caixa13"), std::string::npos) << saida;
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa13}, &saida, m_cliente.path()), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);

    // By the serial number, as `openssl x509 -serial` shows it.
    const std::string pem = LeArquivoTeste(caixa14);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(x, nullptr);
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get_serialNumber(x), nullptr);
    char* hex = BN_bn2hex(bn);
    const std::string serie = hex;
    OPENSSL_free(hex);
    BN_free(bn);
    X509_free(x);
    ASSERT_EQ(Instala({"--servidor-remoto", kHost, caixa14}, &saida, m_cliente.path()), 0) << saida;
    ASSERT_EQ(CriaMestre(), S_OK);
    ASSERT_EQ(Instala({"--revoga-serie", serie}, &saida), 0) << saida;
    EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);

    // The service's own bundle and a file of another authority are refused.
    EXPECT_EQ(Instala({"--revoga-certificado", m_root.path() + "pki/servico.pem"}, &saida), 1) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("certificado do serviço")), std::string::npos) << saida;
}

namespace {

// An impostor with a copy of a service bundle, listening on the back
// office's address (another port); it accepts one connection and tells
// whether the client finished the handshake with it and sent it a frame.
class CImpostor {
public:
    explicit CImpostor(const std::string& pacote) {
        std::string erro;
        m_contexto = ZtComContextoTls(true, pacote, "", &erro);
        m_escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        inet_pton(AF_INET, kHost, &end.sin_addr);
        socklen_t n = sizeof end;
        if (!m_contexto || bind(m_escuta, reinterpret_cast<sockaddr*>(&end), n) != 0 || listen(m_escuta, 8) != 0 ||
            getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &n) != 0)
            return;
        m_porta = ntohs(end.sin_port);
        m_fio = std::thread([this] {
            pollfd pf{m_escuta, POLLIN, 0};
            if (poll(&pf, 1, 10000) <= 0) return;
            const int fd = accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            CZtComTls tls(m_contexto, fd);
            if (!tls.Handshake(true, ZtComPrazoEm(5000))) return;
            std::vector<uint8_t> quadro;
            m_recebeu = tls.RecebeQuadro(quadro, ZtComPrazoEm(3000)) == ZtComRecepcao::Ok;
        });
    }
    ~CImpostor() {
        if (m_fio.joinable()) m_fio.join();
        if (m_escuta >= 0) close(m_escuta);
    }
    uint16_t Porta() const { return m_porta; }
    bool Recebeu() {
        if (m_fio.joinable()) m_fio.join();
        return m_recebeu;
    }

private:
    std::shared_ptr<SSL_CTX> m_contexto;
    int m_escuta = -1;
    uint16_t m_porta = 0;
    std::atomic<bool> m_recebeu{false};
    std::thread m_fio;
};

}  // namespace

// The service's certificate renewed on the back office (the old one
// revoked): whoever kept a copy of the old bundle is refused by a till given
// a bundle since (its list holds the old certificate), though it never met
// the renewed service; and still after that till installs a bundle made
// before the renewal (a renewal of the till's bundle keeps the newer list and
// the service it met). Neither time is the impostor sent anything.
TEST_F(AtivacaoRemota, ServicoRenovadoNaoEConfiadoComOPacoteAntigo) {
    std::string saida, erro;
    const std::string antigo = m_root.path() + "servico-antigo.pem";
    ASSERT_TRUE(ZtComGravaArquivoSeguro(antigo, LeArquivoTeste(m_root.path() + "pki/servico.pem"), 0600, &erro));
    const std::string anterior = m_root.path() + "caixa1-anterior.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", anterior}, &saida), 0) << saida;
    // Renewed; the till has not met the renewed service yet.
    ASSERT_EQ(Instala({"--certificado-servico", kHost}, &saida), 0) << saida;

    struct Caso {
        const char* nome;
        bool pacoteNovo;  // a bundle issued after the renewal, or the one before it
    };
    for (const Caso& c : {Caso{"pacote emitido depois", true}, Caso{"pacote anterior reinstalado", false}}) {
        SCOPED_TRACE(c.nome);
        std::string pacote = anterior;
        if (c.pacoteNovo) {
            pacote = m_root.path() + "caixa1-depois.pem";
            ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", pacote}, &saida), 0) << saida;
        }
        ASSERT_EQ(Instala({"--servidor-remoto", kHost, pacote}, &saida, m_cliente.path()), 0) << saida;
        CImpostor impostor(antigo);
        ASSERT_NE(impostor.Porta(), 0);
        ASSERT_TRUE(GravaValorCom("Porta", impostor.Porta()));
        EXPECT_EQ(CriaMestre(), E_ACCESSDENIED);
        EXPECT_FALSE(impostor.Recebeu()) << "the till sent its request to the impostor";
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
        if (!c.pacoteNovo) {
            EXPECT_EQ(CriaMestre(), E_ACCESSDENIED) << "the bundle issued before was revoked by the reissue";
        } else {
            EXPECT_EQ(CriaMestre(), S_OK);
        }
    }
}

// Another program holds the service's port (taken while the service was
// stopped): the service does not start, and says who holds the port (the
// account and, when visible, the process) and what to do.
TEST_F(AtivacaoRemota, PortaOcupadaNomeiaQuemAOcupa) {
    m_servico.Para();
    const int ocupa = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    inet_pton(AF_INET, kHost, &end.sin_addr);
    end.sin_port = htons(m_servico.Porta());
    ASSERT_EQ(bind(ocupa, reinterpret_cast<sockaddr*>(&end), sizeof end), 0) << std::strerror(errno);
    ASSERT_EQ(listen(ocupa, 4), 0);
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    std::string saida;
    setenv("ZT_BUILD_DIR", std::filesystem::path(ZtBinDir()).parent_path().parent_path().c_str(), 1);
    EXPECT_EQ(RodaComSaida({ZtSourceDir() + "scripts/ativacao-com", "start"}, m_root.path(), &saida), 1) << saida;
    close(ocupa);
    const std::string porta = std::to_string(m_servico.Porta());
    EXPECT_NE(saida.find(Cp1252ToUtf8("a porta " + porta + " está ocupada por usuário ")), std::string::npos) << saida;
    EXPECT_NE(saida.find("uid " + std::to_string(getuid())), std::string::npos) << saida;
    EXPECT_NE(saida.find("processo " + std::to_string(getpid())), std::string::npos) << saida;
    EXPECT_NE(saida.find("zt-instala --porta"), std::string::npos) << saida;
}

// Started by the system's service manager with the listening socket it
// keeps (socket activation), the service keeps its address across a
// restart: while it is down nobody else can take the port, and started again
// it serves on it.
TEST_F(AtivacaoRemota, SocketGuardadoEntreReinicios) {
    m_servico.Para();
    const int escuta = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in end{};
    end.sin_family = AF_INET;
    inet_pton(AF_INET, kHost, &end.sin_addr);
    socklen_t n = sizeof end;
    ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&end), n), 0);
    ASSERT_EQ(listen(escuta, SOMAXCONN), 0);
    ASSERT_EQ(getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &n), 0);
    const uint16_t porta = ntohs(end.sin_port);
    ASSERT_TRUE(GravaValorCom("Porta", porta));
    const std::string arquivoPorta = m_root.path() + "run/ativacao.porta";
    auto inicia = [&] {
        std::remove(arquivoPorta.c_str());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "ZT_ROOT=", 8) != 0) env.emplace_back(*e);
        env.push_back("ZT_ROOT=" + m_root.path());
        std::vector<std::string> args{"/bin/sh", "-c", "LISTEN_PID=$$ LISTEN_FDS=1 exec \"$0\"",
                                      ZtBinDir() + "zt-com-ativacao"};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t acoes;
        posix_spawn_file_actions_init(&acoes);
        posix_spawn_file_actions_adddup2(&acoes, escuta, 3);
        posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&acoes);
        EXPECT_TRUE(EsperaCondicao([&] { return std::atoi(LeArquivoTeste(arquivoPorta).c_str()) == porta; }));
        return pid;
    };
    auto para = [](pid_t pid) {
        kill(pid, SIGTERM);
        int estado = 0;
        EXPECT_TRUE(EsperaCondicao([&] { return waitpid(pid, &estado, WNOHANG) == pid; }));
    };
    pid_t pid = inicia();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(CriaMestre(), S_OK);
    para(pid);
    // Down: the port is still held, so no other program can take it.
    const int outro = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_NE(bind(outro, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
    close(outro);
    pid = inicia();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(CriaMestre(), S_OK);
    para(pid);
    close(escuta);
}

// The back office's registry lost (or damaged, or made anew by an
// installation run after the loss, without the service's address): the
// service does not start, and says which file and how to get it back,
// instead of starting where no till reaches it. Restored from its copy, the
// service starts and serves the tills again.
TEST_F(AtivacaoRemota, RegistroPerdidoNaoIniciaOServico) {
    m_servico.Para();
    const std::string script = ZtSourceDir() + "scripts/ativacao-com";
    setenv("ZT_BUILD_DIR", std::filesystem::path(ZtBinDir()).parent_path().parent_path().c_str(), 1);
    const std::string registro = m_root.path() + "registry.db";
    CRaizExtra copia;
    std::filesystem::copy_options sobre = std::filesystem::copy_options::overwrite_existing;
    for (const char* sufixo : {"", "-wal", "-shm"})
        if (std::filesystem::exists(registro + sufixo))
            std::filesystem::copy_file(registro + sufixo, copia.path() + "registry.db" + sufixo, sobre);
    auto semRegistro = [&] {
        for (const char* sufixo : {"", "-wal", "-shm"}) std::filesystem::remove(registro + sufixo);
    };
    struct Caso {
        const char* nome;
        std::function<void()> perde;
        const char* falta;
    };
    const Caso casos[] = {
        {"perdido", semRegistro, "não existe"},
        {"danificado",
         [&] {
             semRegistro();
             std::ofstream(registro) << std::string(4096, '\0');
         },
         "está danificado"},
        {"feito de novo pela instalação",
         [&] {
             semRegistro();
             std::string saida;
             ASSERT_EQ(Instala({}, &saida), 0) << saida;
         },
         "não tem o endereço do serviço"},
    };
    std::string saida;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.perde();
        EXPECT_EQ(RodaComSaida({script, "start"}, m_root.path(), &saida), 1) << saida;
        EXPECT_EQ(saida.find("started"), std::string::npos) << saida;
        EXPECT_NE(saida.find(Cp1252ToUtf8(std::string("o registro ") + registro + " " + c.falta)), std::string::npos)
            << saida;
        EXPECT_NE(saida.find(Cp1252ToUtf8("Restaure-o da última cópia de segurança")), std::string::npos) << saida;
        EXPECT_NE(saida.find("zt-instala --certificado-servico ENDERECO"), std::string::npos) << saida;
        EXPECT_FALSE(std::filesystem::exists(m_root.path() + "run/ativacao.pid"));
    }
    // The recovery step: the copy restored.
    semRegistro();
    for (const char* sufixo : {"", "-wal", "-shm"})
        if (std::filesystem::exists(copia.path() + "registry.db" + sufixo))
            std::filesystem::copy_file(copia.path() + "registry.db" + sufixo, registro + sufixo, sobre);
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_EQ(RodaComSaida({script, "start"}, m_root.path(), &saida), 0) << saida;
    EXPECT_NE(saida.find("started on port " + std::to_string(m_servico.Porta())), std::string::npos) << saida;
    EXPECT_EQ(CriaMestre(), S_OK);
    EXPECT_EQ(RodaComSaida({script, "stop"}, m_root.path(), &saida), 0) << saida;
}

namespace {

// Owner and bytes of every file under `pasta` and of the registry beside it.
std::map<std::string, std::pair<uid_t, std::string>> DonosEConteudos(const std::string& raiz) {
    std::map<std::string, std::pair<uid_t, std::string>> v;
    auto anota = [&](const std::filesystem::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) == 0)
            v[p.string()] = {st.st_uid, S_ISREG(st.st_mode) ? LeArquivoTeste(p.string()) : std::string()};
    };
    anota(raiz);
    if (std::filesystem::exists(raiz + "pki"))
        for (const auto& e : std::filesystem::recursive_directory_iterator(raiz + "pki")) anota(e.path());
    for (const char* sufixo : {"", "-wal", "-shm"}) anota(raiz + "registry.db" + sufixo);
    return v;
}

void MudaDono(const std::string& raiz, uid_t uid, gid_t gid) {
    ASSERT_EQ(lchown(raiz.c_str(), uid, gid), 0);
    for (const auto& e : std::filesystem::recursive_directory_iterator(raiz)) ASSERT_EQ(lchown(e.path().c_str(), uid, gid), 0);
}

}  // namespace

// The back office's installation belongs to its own account (`nobody`
// here); its administrator runs zt-instala as root. Every step refuses,
// naming the account the installation belongs to and how to run it as that
// account, and leaves every file of pki/ and the registry as it was (owner
// and contents): the tills are still served. The same for a till's
// installation and its step.
TEST_F(AtivacaoRemota, PassosComoRootNaInstalacaoDeOutraContaRecusados) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the steps as another account than the installation's";
    const passwd* conta = getpwnam("nobody");
    if (!conta) GTEST_SKIP() << "no `nobody` account";
    const uid_t uid = conta->pw_uid;
    const gid_t gid = conta->pw_gid;
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    std::string saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", m_root.path() + "caixa2.pem"}, &saida), 0) << saida;
    MudaDono(m_root.path(), uid, gid);
    MudaDono(m_cliente.path(), uid, gid);
    const auto antes = DonosEConteudos(m_root.path());
    const auto antesCliente = DonosEConteudos(m_cliente.path());
    const std::vector<std::vector<std::string>> passos = {
        {"--refaz-revogados"},
        {"--revoga-cliente", "caixa2"},
        {"--revoga-serie", "7F3A"},
        {"--revoga-certificado", m_root.path() + "caixa2.pem"},
        {"--certificado-cliente", "caixa3"},
        {"--certificado-servico", kHost},
        {"--autoridade"},
        {"--porta", "4791"},
    };
    for (const auto& passo : passos) {
        SCOPED_TRACE(passo.front());
        EXPECT_EQ(Instala(passo, &saida), 1) << saida;
        EXPECT_NE(saida.find(Cp1252ToUtf8("pertence à conta nobody (uid " + std::to_string(uid) + ")")),
                  std::string::npos)
            << saida;
        EXPECT_NE(saida.find("sudo -u nobody env ZT_ROOT=" + m_root.path() + " zt-instala"), std::string::npos)
            << saida;
        EXPECT_TRUE(DonosEConteudos(m_root.path()) == antes);
    }
    EXPECT_EQ(Instala({"--servidor-remoto", kHost, m_pacote}, &saida, m_cliente.path()), 1) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("pertence à conta nobody")), std::string::npos) << saida;
    EXPECT_TRUE(DonosEConteudos(m_cliente.path()) == antesCliente);
    // The scripts that register, start or stop the back office's programs
    // refuse alike, naming the account and the command to run as it, and
    // start nothing.
    std::string raiz = m_root.path();
    raiz.pop_back();
    const std::vector<std::vector<std::string>> scripts = {
        {"registra-tabrin"}, {"registra-bolvar"},         {"registra-gavrin"},         {"registra-horlan"},
        {"inicia-caixa"},    {"ativacao-com", "start"},   {"ativacao-com", "stop"},    {"atualiza-dados", "LOJA"},
    };
    for (const auto& passo : scripts) {
        SCOPED_TRACE(passo.front());
        std::vector<std::string> comando = passo;
        comando.front() = ZtSourceDir() + "scripts/" + passo.front();
        EXPECT_EQ(RodaComSaida(comando, m_root.path(), &saida), 1) << saida;
        EXPECT_NE(saida.find("belongs to account nobody (uid " + std::to_string(uid) + ")"), std::string::npos)
            << saida;
        EXPECT_NE(saida.find("sudo -u nobody env ZT_ROOT=" + raiz + " "), std::string::npos) << saida;
        EXPECT_TRUE(DonosEConteudos(m_root.path()) == antes);
    }
    // Reached through a link of root's, an installation of that account with
    // no remote clients (no pki/ folder) is refused alike.
    CRaizExtra semPki, ligacoes;
    ASSERT_EQ(mkdir((semPki.path() + "data").c_str(), 0700), 0);
    MudaDono(semPki.path(), uid, gid);
    const std::string ligacao = ligacoes.path() + "zt";
    ASSERT_EQ(symlink(semPki.path().c_str(), ligacao.c_str()), 0);
    const auto antesSemPki = DonosEConteudos(semPki.path());
    for (const auto& passo : scripts) {
        SCOPED_TRACE(passo.front() + " por uma ligação");
        std::vector<std::string> comando = passo;
        comando.front() = ZtSourceDir() + "scripts/" + passo.front();
        EXPECT_EQ(RodaComSaida(comando, ligacao, &saida), 1) << saida;
        EXPECT_NE(saida.find("belongs to account nobody (uid " + std::to_string(uid) + ")"), std::string::npos)
            << saida;
        EXPECT_TRUE(DonosEConteudos(semPki.path()) == antesSemPki);
    }
    // The service and a server started by hand refuse too: the service does
    // not listen, and nothing is written.
    EXPECT_FALSE(m_servico.Inicia(m_root.path()));
    EXPECT_EQ(RodaComSaida({ZtBinDir() + "Tabrin", "-RegServer"}, m_root.path(), &saida), static_cast<int>(0x80070005u & 0xFFu))
        << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8("pertence à conta nobody")), std::string::npos) << saida;
    EXPECT_TRUE(DonosEConteudos(m_root.path()) == antes);
}

// Renewing the service's certificate tells the administrator to give the
// tills new bundles, naming those whose bundles predate it (the ones in
// force: a retired till is not named); the service's first certificate,
// which retires none, says nothing of the sort.
TEST_F(AtivacaoRemota, RenovacaoDoServicoNomeiaOsCaixasAReemitir) {
    std::string saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", m_root.path() + "caixa2.pem"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa3", m_root.path() + "caixa3.pem"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--revoga-cliente", "caixa3"}, &saida), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-servico", kHost}, &saida), 0) << saida;
    EXPECT_NE(saida.find(Cp1252ToUtf8(
                  "Dê um pacote novo a cada caixa: os pacotes de caixa1, caixa2 são anteriores a este certificado")),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("zt-instala --certificado-cliente NOME"), std::string::npos) << saida;
    EXPECT_NE(saida.find("zt-instala --servidor-remoto " + std::string(kHost) + " NOME.pem"), std::string::npos)
        << saida;

    CRaizExtra nova;
    ASSERT_EQ(Instala({"--autoridade"}, &saida, nova.path()), 0) << saida;
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa1", nova.path() + "caixa1.pem"}, &saida, nova.path()), 0)
        << saida;
    ASSERT_EQ(Instala({"--certificado-servico", kHost}, &saida, nova.path()), 0) << saida;
    EXPECT_EQ(saida.find(Cp1252ToUtf8("Dê um pacote novo")), std::string::npos) << saida;
}

namespace {

// What a PostgreSQL server at its default max_connections (100, of which 3
// are kept for superusers) lets an ordinary account hold.
constexpr int kConexoesDeUmaConta = 97;

// The back office on PostgreSQL, its programs connecting as an account of
// their own held to kConexoesDeUmaConta connections, as a server left at
// its default would hold them.
class AtivacaoRemotaPostgres : public AtivacaoRemota {
protected:
    void PreparaBase() override {
        if (!m_central.Prepara(ZtBackendTeste::postgresql)) {
            if (!HasFailure()) GTEST_SKIP() << "ZT_TEST_PG not set: PostgreSQL not tested in this run";
            return;
        }
        m_conta = m_central.Esquema() + "_conta";
        try {
            soci::session s(soci::postgresql, m_central.Servidor());
            s << "CREATE ROLE " + m_conta + " LOGIN CONNECTION LIMIT " + std::to_string(kConexoesDeUmaConta);
            s << "ALTER SCHEMA " + m_central.Esquema() + " OWNER TO " + m_conta;
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                      m_central.Conexao() + " user=" + m_conta),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        AtivacaoRemota::TearDown();
        if (m_conta.empty()) return;
        try {
            soci::session s(soci::postgresql, m_central.Servidor());
            s << "SET client_min_messages = warning";
            long long fechadas = 0;
            s << "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = :u", soci::use(m_conta),
                soci::into(fechadas);
            s << "DROP OWNED BY " + m_conta + " CASCADE";
            s << "DROP ROLE IF EXISTS " + m_conta;
        } catch (const std::exception&) {
        }
    }
    // The connections the back office's account holds now.
    long long ConexoesDaConta() const {
        soci::session s(soci::postgresql, m_central.Servidor());
        long long n = 0;
        s << "SELECT COUNT(*) FROM pg_stat_activity WHERE usename = :u", soci::use(m_conta), soci::into(n);
        return n;
    }

    std::string m_conta;
};

}  // namespace

// With the service's open-files limit at 4096 a client computer may hold
// (4096 - 64) / 6 / 8, at most 32, objects of each server. One till's bundle
// keeps 32 master-data and 32 cash objects, each initialised: Tabrin and
// Bolvar hold no more connections than their two pools, and another till
// logs in (a new session in the central database) and is served, each
// object made and initialised under a second, at every try.
TEST_F(AtivacaoRemotaPostgres, UmPacoteComTodosOsObjetosNaoTomaAsConexoesDaBase) {
    constexpr size_t kPorCliente = 32;
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path(), 4096));
    std::string saida;
    const std::string pacote2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", pacote2}, &saida), 0) << saida;
    CRaizExtra honesto;
    ASSERT_TRUE(RodaNaRaiz({ZtBinDir() + "zt-instala", "--servidor-remoto", kHost, pacote2}, honesto.path()));
    {
        CNaRaiz naHonesto(honesto.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    // LOJA's first master record, as a new folder gets it.
    {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(mestre->Grava(r), S_OK);
    }

    // The bundle: every object each server gives it, until refused.
    std::vector<std::unique_ptr<IZTJQ_Mestre>> mestres;
    std::vector<std::unique_ptr<IZTJQ_Caixa>> caixas;
    for (size_t i = 0; i <= kPorCliente; ++i) {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        if (CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre) != S_OK) break;
        EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK) << i;
        mestres.push_back(std::move(mestre));
    }
    for (size_t i = 0; i <= kPorCliente; ++i) {
        std::unique_ptr<IZTJQ_Caixa> caixa;
        if (CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa) != S_OK) break;
        EXPECT_EQ(caixa->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK) << i;
        caixas.push_back(std::move(caixa));
    }
    EXPECT_EQ(mestres.size(), kPorCliente);
    EXPECT_EQ(caixas.size(), kPorCliente);
    EXPECT_LE(ConexoesDaConta(), 2 * kMaxConexoesBaseCentral);

    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        SCOPED_TRACE(tentativa);
        int32_t sessao = 0;
        {
            CNaRaiz retaguarda(m_root.path());
            CBaseCentral base;
            std::string erro;
            ASSERT_TRUE(base.Abre(&erro)) << erro;
            sessao = CriaSessao(base, "LOJA", 3);
            ASSERT_NE(sessao, 0);
        }
        CNaRaiz naHonesto(honesto.path());
        const auto inicio = std::chrono::steady_clock::now();
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        EXPECT_EQ(mestre->Inicializa("LOJA", 3, sessao, kCompilacaoMestre), S_OK);
        _REG_JQ_MESTREPS lido{};
        EXPECT_EQ(mestre->Le(&lido), S_OK);
        EXPECT_EQ(lido.iVersaoSistema, 10);
        std::unique_ptr<IZTJQ_Caixa> caixa;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa), S_OK);
        EXPECT_EQ(caixa->Inicializa("LOJA", 3, sessao, kCompilacaoCaixa), S_OK);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
        EXPECT_LT(ms, 1000);
        EXPECT_EQ(caixa->Finaliza(), S_OK);
    }
    // The bundle's objects go on answering.
    _REG_JQ_MESTREPS lido{};
    EXPECT_EQ(mestres.back()->Le(&lido), S_OK);
}

namespace {

// The calls of an object over its own TLS session with its server program.
class CCanalTls : public CZtComCanal {
public:
    explicit CCanalTls(std::unique_ptr<CZtComTls> tls) : m_tls(std::move(tls)) {}
    HRESULT Transacao(const std::vector<uint8_t>& pedido, std::vector<uint8_t>& resposta) override {
        if (!m_tls->EnviaQuadro(pedido.data(), pedido.size(), ZtComPrazoEm(10000)) ||
            m_tls->RecebeQuadro(resposta, ZtComPrazoEm(10000)) != ZtComRecepcao::Ok)
            return RPC_E_DISCONNECTED;
        return S_OK;
    }

private:
    std::unique_ptr<CZtComTls> m_tls;
};

// An object of `clsid` asked for with the bundle of `contexto` from the
// address `origem`, as a till behind that address asks for it: S_OK with the
// object, the service's answer, or E_FAIL when the connection failed.
template <class I>
HRESULT ObjetoDe(uint16_t porta, const std::shared_ptr<SSL_CTX>& contexto, const std::string& origem,
                 const CLSID& clsid, std::unique_ptr<I>* saida) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in de{}, para{};
    de.sin_family = para.sin_family = AF_INET;
    inet_pton(AF_INET, origem.c_str(), &de.sin_addr);
    inet_pton(AF_INET, kHost, &para.sin_addr);
    para.sin_port = htons(porta);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        if (fd >= 0) close(fd);
        return E_FAIL;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    CZtComTls servico(contexto, fd);
    servico.DefineHost(kHost);
    CZtComEscrita w;
    w.Pod<uint8_t>(kZtComAtivacao);
    w.Pod(clsid);
    w.Pod(ZtComInterface<I>::iid);
    std::vector<uint8_t> resposta;
    if (!servico.Handshake(false, ZtComPrazoEm(10000)) ||
        !servico.EnviaQuadro(w.Dados().data(), w.Dados().size(), ZtComPrazoEm(10000)) ||
        servico.RecebeQuadro(resposta, ZtComPrazoEm(10000)) != ZtComRecepcao::Ok || resposta.size() != 4)
        return E_FAIL;
    HRESULT hr = S_OK;
    std::memcpy(&hr, resposta.data(), sizeof hr);
    if (FAILED(hr)) return hr;
    if (!servico.TerminaSessao(ZtComPrazoEm(10000))) return E_FAIL;
    auto servidor = std::make_unique<CZtComTls>(contexto, servico.SoltaFd());
    servidor->DefineHost(kHost);
    if (!servidor->Handshake(false, ZtComPrazoEm(10000))) return E_FAIL;
    auto proxy = std::make_unique<typename ZtComInterface<I>::Proxy>();
    proxy->DefineCanal(std::make_unique<CCanalTls>(std::move(servidor)));
    *saida = std::move(proxy);
    return S_OK;
}

// The descriptors a process holds open now.
size_t DescritoresAbertos(pid_t pid) {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

}  // namespace

// The service and Tabrin with the open-files limit a service manager gives
// by default (1024). Bundles of tills gone wrong each hold every master-data
// object Tabrin gives them, each one initialised: two from the address the
// rightful till shares with them (tills behind one router), then eight more
// from an address each. The rightful till, on that shared address, is
// served (object made, initialised and read) under a second at every try,
// and Tabrin never comes near its limit: what an object holds is counted
// as it really is.
TEST_F(AtivacaoRemota, PacotesQueGuardamObjetosIniciadosNaoTiramOCaixa) {
    constexpr const char* kCompartilhado = "127.0.0.1";
    constexpr size_t kLimite = 1024;
    m_servico.Para();
    {
        CNaRaiz servidor(m_root.path());
        ASSERT_TRUE(GravaValorCom("Porta", m_servico.Porta()));
    }
    ASSERT_TRUE(m_servico.Inicia(m_root.path(), kLimite));
    {
        std::unique_ptr<IZTJQ_Mestre> mestre;
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
        EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(mestre->Grava(r), S_OK);
    }
    const pid_t tabrin = PidDoServidor(m_root.path(), CLSID_ZTJQ_Mestre);
    ASSERT_GT(tabrin, 0);
    std::string erro;
    auto pacote = [&](const std::string& nome) {
        const std::string arquivo = m_root.path() + nome + ".pem";
        std::string saida;
        EXPECT_EQ(Instala({"--certificado-cliente", nome, arquivo}, &saida), 0) << saida;
        return ZtComContextoTls(false, arquivo, "", &erro);
    };
    const std::shared_ptr<SSL_CTX> honesto = ZtComContextoTls(false, m_pacote, "", &erro);
    ASSERT_NE(honesto, nullptr) << erro;
    std::vector<std::unique_ptr<IZTJQ_Mestre>> guardados;
    // Every object Tabrin gives the bundle, each initialised.
    auto guardaTudo = [&](const std::string& nome, const std::string& origem) {
        const std::shared_ptr<SSL_CTX> contexto = pacote(nome);
        size_t n = 0;
        for (size_t i = 0; i < 64; ++i) {
            std::unique_ptr<IZTJQ_Mestre> mestre;
            if (ObjetoDe(m_servico.Porta(), contexto, origem, CLSID_ZTJQ_Mestre, &mestre) != S_OK) break;
            EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK) << nome << ' ' << i;
            guardados.push_back(std::move(mestre));
            ++n;
        }
        return n;
    };
    auto serveOCaixa = [&] {
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            SCOPED_TRACE(tentativa);
            const auto inicio = std::chrono::steady_clock::now();
            std::unique_ptr<IZTJQ_Mestre> mestre;
            ASSERT_EQ(ObjetoDe(m_servico.Porta(), honesto, kCompartilhado, CLSID_ZTJQ_Mestre, &mestre), S_OK);
            EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK);
            _REG_JQ_MESTREPS lido{};
            EXPECT_EQ(mestre->Le(&lido), S_OK);
            EXPECT_EQ(lido.iVersaoSistema, 10);
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio)
                          .count(),
                      1000);
        }
    };

    const size_t antes = DescritoresAbertos(tabrin);
    const size_t primeiro = guardaTudo("caixa9", kCompartilhado);
    ASSERT_GT(primeiro, 0u);
    std::printf("descritores por objeto iniciado: %.2f\n",
                static_cast<double>(DescritoresAbertos(tabrin) - antes) / static_cast<double>(primeiro));
    guardaTudo("caixa10", kCompartilhado);
    serveOCaixa();
    for (int i = 20; i < 28; ++i) {
        guardaTudo("caixa" + std::to_string(i), "127.0.0." + std::to_string(i));
        EXPECT_LT(DescritoresAbertos(tabrin), kLimite - 32) << i;
    }
    serveOCaixa();
    EXPECT_LT(DescritoresAbertos(tabrin), kLimite - 32);
}


// Two tills on other computers, each with its own bundle, over the service
// and Tabrin's and Bolvar's own processes. caixa1 asks Tabrin for COO-log
// reports under new names until its share of the reports' room is used:
// the next is refused with the disk-full answer, nothing written, and
// Tabrin's log names the till and the bound. Bolvar still takes caixa1's
// coupon, and caixa2's report is written.
TEST_F(AtivacaoRemota, RelatoriosDeUmCaixaSoAteSuaParte) {
    constexpr HRESULT kDiscoCheio = static_cast<HRESULT>(0x80070070u);
    constexpr uint64_t kParteKb = 16;
    const uint16_t dia = MontaDMA(5, 3, 2014);
    const std::string relatorios = m_root.path() + "relatorios/LOJA/";
    {
        // The reports' field lists where an installation keeps them, and a
        // small share per till.
        CNaRaiz servidor(m_root.path());
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                                      ZtSourceDir() + "data/Relatorios/"),
                  ERROR_SUCCESS);
        ASSERT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "EspacoPorClienteKB",
                                     static_cast<DWORD>(kParteKb)),
                  ERROR_SUCCESS);
    }
    std::unique_ptr<IZTJQ_Mestre> mestre;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, &mestre), S_OK);
    EXPECT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), static_cast<HRESULT>(0x80043EB7u));
    _REG_JQ_MESTREPS r{};
    ASSERT_EQ(mestre->Grava(r), S_OK);
    ASSERT_EQ(mestre->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK);

    // What the reports caixa1 got take on the disk, as the disk counts it.
    uint64_t ocupam = 0;
    int feitos = 0;
    HRESULT hr = S_OK;
    std::string nome;
    for (; feitos < 64; ++feitos) {
        nome = "r" + std::to_string(feitos) + ".csv";
        hr = mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, nome, "Log", "Loja");
        if (hr != S_OK) break;
        struct stat st {};
        ASSERT_EQ(stat((relatorios + nome).c_str(), &st), 0) << nome;
        EXPECT_LT(ocupam, kParteKb << 10) << nome;   // written only while some share was left
        ocupam += uint64_t(st.st_blocks) * 512;
    }
    EXPECT_EQ(hr, kDiscoCheio);
    EXPECT_GT(feitos, 0);
    EXPECT_GE(ocupam, kParteKb << 10);
    EXPECT_FALSE(std::filesystem::exists(relatorios + nome));
    const std::string log = LeArquivoTeste(m_root.path() + "run/" + GuidParaTexto(CLSID_ZTJQ_Mestre, false) + ".log");
    EXPECT_NE(log.find("cliente caixa1"), std::string::npos) << log;
    EXPECT_NE(log.find("EspacoPorClienteKB"), std::string::npos) << log;

    // The stores' writes are not the reports': Bolvar takes caixa1's coupon.
    std::unique_ptr<IZTJQ_Caixa> caixa = CaixaRemoto();
    ASSERT_NE(caixa, nullptr);
    int32_t posicao = 0;
    EXPECT_EQ(caixa->GravaCX(0, CupomDeTeste(0, 0, dia, true), m_sessao, &posicao), S_OK);
    EXPECT_EQ(posicao, 1);

    // Another till's report is written.
    std::string erro;
    std::string saida;
    const std::string pacote2 = m_root.path() + "caixa2.pem";
    ASSERT_EQ(Instala({"--certificado-cliente", "caixa2", pacote2}, &saida), 0) << saida;
    const std::shared_ptr<SSL_CTX> contexto2 = ZtComContextoTls(false, pacote2, "", &erro);
    ASSERT_NE(contexto2, nullptr) << erro;
    std::unique_ptr<IZTJQ_Mestre> outro;
    ASSERT_EQ(ObjetoDe(m_servico.Porta(), contexto2, "127.0.0.3", CLSID_ZTJQ_Mestre, &outro), S_OK);
    ASSERT_EQ(outro->Inicializa("LOJA", 3, m_sessao, kCompilacaoMestre), S_OK);
    EXPECT_EQ(outro->GeraRelatorioLogCOO(dia, dia, 1, 0, "outro.csv", "Log", "Loja"), S_OK);
    EXPECT_NE(LeArquivoTeste(relatorios + "outro.csv").find("COO"), std::string::npos);
    // caixa1 is still refused.
    EXPECT_EQ(mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, "mais.csv", "Log", "Loja"), kDiscoCheio);
}
