// The fiscal menu's files run from the till's document (its command
// handlers, which find the utility library's entries by name) on the demo
// company and the simulated printer: the master-data tables from the local
// replica and the central database, the printer's MFD mirror, MFD and
// fiscal-memory files, and a failing printer command that leaves no file.
#include <gtest/gtest.h>
#include <soci/soci.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSerie = "BESIM000001";
const std::string kCnpj = "11222333000181";

std::string Cp(const std::string& texto, size_t largura) { return texto + std::string(largura - texto.size(), ' '); }

class MenuFiscalTest : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada(&m_pasta));
        m_esperaAnterior = DefineEsperaLumeta([](DWORD) {});
        std::ofstream lista(m_pasta + kListaArquivosPAF, std::ios::trunc);
        for (const char* nome : {"Vendaro", "libnuvrel.so"}) {
            lista << nome << "\n";
            std::ofstream(m_pasta + nome, std::ios::trunc) << nome;
        }
        m_saida = m_root.path() + "saida/";
        fs::create_directories(m_saida);
        m_dialogos->resposta.pasta = m_saida;
        m_dialogosAnteriores = JQLDefineDialogos(m_dialogos);
        const OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, m_sessao));
        m_app = AppEmpresaDemo(1, m_sessao);
        REG_DPL_CONTROLE& c = m_app->GetControle();
        m_logica = std::make_unique<CVendaroFormViewLogica>(m_tela, m_vizinhos, m_impressora, *m_app);
        m_doc = std::make_unique<CVendaroDoc>(*m_app);
        m_doc->SetFormView(m_logica.get());
        m_logica->documento = m_doc.get();
        ASSERT_TRUE(m_app->AbreEmpresa());
        ASSERT_TRUE(m_logica->SincronizaBases(kEmpresaDemo, c.iUsuario, c.lSessao, false));
        std::strcpy(c.cNumeroSerie, kSerie);
        ASSERT_TRUE(m_doc->CarregaDadosECF());
        ASSERT_TRUE(m_logica->IdentificaImpressora(false));
        ASSERT_TRUE(CVendaroDados().GravaControle(c));
        _JQL_Inicializa(kEmpresaDemo, c.iUsuario, c.lSessao);
        m_caixas->Clear();
    }
    void TearDown() override {
        JQLDefineDialogos(m_dialogosAnteriores);
        m_doc.reset();
        m_logica.reset();
        FinalizaImpressoraFiscal();
        DefineEsperaLumeta(m_esperaAnterior);
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }
    void Controle(const std::string& linhas) { std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste << linhas; }
    std::string Arquivo(const std::string& nome) const { return m_saida + nome; }
    std::string Chave() const {
        return LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF", "ChaveAssinatura", "");
    }
    // The file was written whole: signed (checked by openssl with the
    // installation's public key) and named with its MD5 in the closing box.
    std::vector<std::string> ConfereGerado(const std::string& caminho) {
        auto linhas = LinhasFiscais(ConfereArquivoFiscalGerado(caminho, Chave(), m_root.path(), m_caixas->last().text));
        if (!linhas.empty()) linhas.pop_back();   // the signature
        return linhas;
    }

    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_escopo{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<CDialogosFiscaisRoteiro> m_dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    std::shared_ptr<IJQLDialogos> m_dialogosAnteriores;
    FuncaoEspera m_esperaAnterior;
    ZtBaseTeste m_baseTeste;
    std::string m_pasta, m_saida;
    int32_t m_sessao = 0;
    std::unique_ptr<CZTAppInfo> m_app;
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTela m_impressora;
    std::unique_ptr<CVendaroFormViewLogica> m_logica;
    std::unique_ptr<CVendaroDoc> m_doc;
};

}  // namespace

TEST_F(MenuFiscalTest, TabelaDeProdutosDaReplicaLocal) {
    m_doc->Executa(cmd::TabelaProdutos);
    ASSERT_EQ(m_dialogos->pedidos.size(), 1u);
    EXPECT_FALSE(m_dialogos->pedidos[0].faixa);
    const auto linhas = ConfereGerado(Arquivo("TabProdutos_BESIM000001_14122026.txt"));
    const size_t produtos = fs::file_size(m_app->GetNomeArquivo(ARQ_DPL_PRODUTOS, kEmpresaDemo)) / sizeof(REG_DPL_PRODUTOS) - 1;
    ASSERT_EQ(produtos, 4u);
    ASSERT_EQ(linhas.size(), produtos + 2);
    EXPECT_EQ(CamposFiscais("P1", linhas[0])["razao"], Cp("TOVRA DEMONSTRAÇÃO COMÉRCIO LTDA", 50));
    bool trunca = false;
    ASSERT_TRUE(VerificaTruncamento(trunca));
    // Product 1001: rate 12 % in SP, price 1,87 in table 1; it is the produced item.
    EXPECT_EQ(linhas[1], "P2" + kCnpj + Cp("1001", 14) + Cp("ARROZ TIPO 1", 50) + Cp("KG", 6) + (trunca ? "T" : "A") +
                             "PT1200000000000187");
    EXPECT_EQ(CamposFiscais("P2", linhas[2])["ippt"], "T");
    EXPECT_EQ(CamposFiscais("P9", linhas.back())["total"], "000004");
}

TEST_F(MenuFiscalTest, EstoqueDaBaseCentralComQuantidadeNegativa) {
    m_doc->Executa(cmd::Estoque);
    const auto linhas = ConfereGerado(Arquivo("Estoque_BESIM000001_14122026.txt"));
    long long produtos = 0;
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "SELECT COUNT(*) FROM produto WHERE empresa = 'DEMO'", soci::into(produtos);
    }
    ASSERT_EQ(linhas.size(), static_cast<size_t>(produtos) + 2);
    auto e1 = CamposFiscais("E1", linhas[0]);
    EXPECT_EQ(e1["data"] + e1["hora"].substr(0, 2), "2026121410");
    EXPECT_EQ(linhas[2], "E2" + kCnpj + Cp("1002", 14) + Cp("FEIJÃO TIPO 1", 50) + Cp("KG", 6) + "-000003500");
    EXPECT_EQ(CamposFiscais("E9", linhas.back())["total"], "00000" + std::to_string(produtos));
}

TEST_F(MenuFiscalTest, IndiceTecnicoDeProducao) {
    m_doc->Executa(cmd::IndiceTecnicoProducao);
    const auto linhas = ConfereGerado(Arquivo("IndiceTecnico_BESIM000001_14122026.txt"));
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[1], "I2" + kCnpj + Cp("1001", 14) + Cp("ARROZ TIPO 1", 50) + Cp("1002", 14) +
                             Cp("FEIJÃO TIPO 1", 50) + "000001250" + Cp("KG", 6));
    EXPECT_EQ(CamposFiscais("I9", linhas.back())["total"], "000002");
}

TEST_F(MenuFiscalTest, SemIndiceTecnicoGravaCabecalhoETotalEAvisa) {
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "DELETE FROM indice_tecnico";
    }
    m_doc->Executa(cmd::IndiceTecnicoProducao);
    const std::string caminho = Arquivo("IndiceTecnico_BESIM000001_14122026.txt");
    ASSERT_TRUE(fs::exists(caminho));
    const auto todas = LinhasFiscais(LeArquivoFiscalTeste(caminho));
    ASSERT_EQ(todas.size(), 3u);
    EXPECT_EQ(todas[1].substr(0, 2), "I9");
    EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, Chave(), m_root.path()));
    std::vector<std::string> textos;
    for (const auto& caixa : m_caixas->shown()) textos.push_back(caixa.text);
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Nenhum índice técnico de produção cadastrado."), textos.end());
    EXPECT_EQ(m_caixas->last().text.rfind("Arquivo gerado: " + caminho, 0), 0u);
}

TEST_F(MenuFiscalTest, ArquivoExistenteRespondidoNaoFicaComoEstava) {
    const std::string caminho = Arquivo("Estoque_BESIM000001_14122026.txt");
    std::ofstream(caminho) << "antigo";
    m_caixas->QueueAnswer(IDNO);
    m_doc->Executa(cmd::Estoque);
    EXPECT_EQ(LeArquivoFiscalTeste(caminho), "antigo");
    EXPECT_EQ(m_caixas->last().text, "Substituir Estoque_BESIM000001_14122026.txt?");
}

TEST_F(MenuFiscalTest, EscNaoGravaNada) {
    m_dialogos->aceita = false;
    for (int id : {cmd::EspelhoMFD, cmd::ArqMFD, cmd::TabelaProdutos, cmd::Estoque, cmd::IndiceTecnicoProducao,
                   cmd::DownloadMemoriaFiscal})
        m_doc->Executa(id);
    EXPECT_EQ(m_dialogos->pedidos.size(), 6u);
    EXPECT_TRUE(fs::is_empty(m_saida));
    EXPECT_EQ(m_caixas->count(), 0u);
}

TEST_F(MenuFiscalTest, EspelhoMFDPorDatasEPorCOO) {
    const auto coos = DiaComTresCuponsEZ();
    ASSERT_EQ(coos.size(), 3u);
    const uint16_t dia = MontaDMA(14, 12, 2026);
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida};
    m_doc->Executa(cmd::EspelhoMFD);
    std::string texto;
    for (const auto& l : ConfereGerado(Arquivo("EspelhoMFD_BESIM000001_14122026.txt"))) texto += l + "\n";
    for (uint32_t coo : coos) EXPECT_NE(texto.find(std::to_string(coo)), std::string::npos) << coo;

    m_dialogos->resposta = {0, EFaixaFiscal::COO, coos.front(), coos.back(), m_saida};
    m_doc->Executa(cmd::EspelhoMFD);
    char nome[64];
    std::snprintf(nome, sizeof nome, "EspelhoMFD_BESIM000001_%06u-%06u.txt", coos.front(), coos.back());
    texto.clear();
    for (const auto& l : ConfereGerado(Arquivo(nome))) texto += l + "\n";
    for (uint32_t coo : coos) EXPECT_NE(texto.find(std::to_string(coo)), std::string::npos) << coo;
}

TEST_F(MenuFiscalTest, ArquivoMFDComTDMEMemoriaFiscal) {
    DiaComTresCuponsEZ();
    const uint16_t dia = MontaDMA(14, 12, 2026);
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    m_doc->Executa(cmd::ArqMFD);
    ConfereGerado(Arquivo("MFD_BESIM000001_14122026.txt"));
    ConfereGerado(Arquivo("TDM_BESIM000001_14122026.txt"));
    m_dialogos->resposta = {1, EFaixaFiscal::Datas, dia, dia, m_saida};
    m_doc->Executa(cmd::DownloadMemoriaFiscal);
    ConfereGerado(Arquivo("MF_BESIM000001_14122026.txt"));
}

TEST_F(MenuFiscalTest, ComandoDaImpressoraQueFalhaNaoDeixaArquivo) {
    DiaComTresCuponsEZ();
    const uint16_t dia = MontaDMA(14, 12, 2026);
    Controle("fail Bematech_FI_FormatoDadosMFD 0 always\nfail Bematech_FI_ArquivoMFD 0 always\n");
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    m_doc->Executa(cmd::EspelhoMFD);
    m_doc->Executa(cmd::ArqMFD);
    EXPECT_TRUE(fs::is_empty(m_saida));
    EXPECT_EQ(m_caixas->last().text.rfind("A impressora fiscal não gerou o arquivo.", 0), 0u) << m_caixas->last().text;
}
