// The fiscal menu through the real program offscreen: the demo company
// opened from the menu, then each file command triggered from its menu
// entry; the utility library's period dialog is typed into and driven to OK,
// and its file lands, signed, in the installation's folder "PAF".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/servers/IZTJQ_DAV.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/com/ComAtivacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/AmbienteApp.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/front/Instalador.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/corvel/qt/Corvel.h"
#include "suite/rostal/RostalLogin.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace fs = std::filesystem;

namespace {

class AmbienteMenuFiscal : public CAmbienteApp {
public:
    bool GerenciadorTEFAtivo(char) override { return true; }
    void Aguarda(int) override {}
    void Encerra(int codigo) override { encerrado = codigo; }
    int encerrado = -1;
};

class LoginSupervisor : public IRostalPedeLogin {
public:
    bool Pede(RostalDadosLogin* dados, const std::string&) override {
        dados->empresa = "DEMO";
        dados->usuario = SupervisorTeste().nome;
        dados->senha = SupervisorTeste().senha;
        return true;
    }
};

class MenuFiscalAppTest : public ZtRootTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada(&m_pasta));
        InstalaListaArquivosPAFTeste(m_pasta);
        // Another brand, as the configuration dialog's printer tab stores it.
        if (!m_modelo.empty()) {
            ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", m_modelo));
        }
        int32_t sessao = 0;
        OpcoesDemo opcoes = OpcoesDemoTeste(3, {SupervisorTeste(), CaixaTeste()});
        if (!m_serieECF.empty()) opcoes.numeroSerieECF = m_serieECF;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao, m_sql));
        m_app = std::make_unique<CVendaroApp>(m_ambiente);
        const char* args[] = {"Vendaro"};
        ASSERT_TRUE(m_app->InitInstance(1, args));
        ASSERT_NE(m_ambiente->Frame(), nullptr);
        LoginSupervisor login;
        IRostalPedeLogin* anterior = RostalDefinePedeLogin(&login);
        m_caixas->QueueAnswer(IDYES);   // start of use: synchronise
        m_caixas->QueueAnswer(IDYES);   // use this printer
        Aciona(cmd::AbrirEmpresa);
        RostalDefinePedeLogin(anterior);
        ASSERT_TRUE(m_app->GetAppInfo()->EmpresaAberta());
        m_paf = m_pasta + "PAF/";
        m_executorAnterior = ZTDefineExecutorDialogo([this](QDialog& d) {
            d.show();
            m_titulos.push_back(Utf8ToCp1252(d.windowTitle().toStdString()));
            if (m_preenche) m_preenche(d);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
            return d.result();
        });
        m_caixas->Clear();
    }
    void TearDown() override {
        ZTDefineExecutorDialogo(m_executorAnterior);
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        FinalizaImpressoraFiscal();
    }
    void Aciona(int id) {
        auto* acao = m_ambiente->Frame()->findChild<QAction*>(QString::number(id));
        ASSERT_NE(acao, nullptr) << id;
        ASSERT_TRUE(m_ambiente->Documento()->Habilitado(id)) << id;
        acao->trigger();
        QApplication::processEvents();
    }
    static void Digita(QDialog& d, const char* campo, const char* texto) {
        auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(campo));
        ASSERT_NE(edit, nullptr) << campo;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(texto));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    std::vector<int> TiposLog() { return TiposLogCOODemo(); }
    // The log kinds a command adds.
    std::vector<int> TiposDe(int comando) {
        const size_t antes = TiposLog().size();
        Aciona(comando);
        const auto tipos = TiposLog();
        return {tipos.begin() + static_cast<long>(std::min(antes, tipos.size())), tipos.end()};
    }
    static std::string Fita() { return LeArquivoFiscalTeste(ZtPath("ecfsim/bematech-COM1/tape.txt")); }
    // The simulated printer's faults from now on.
    static void Falhas(const std::string& linhas) {
        std::ofstream(ZtPath("ecfsim/control")) << kRelogioImpressoraTeste << linhas;
    }
    // The MFD mirror of the COOs' range, typed in the dialog, landed signed.
    void EspelhoPorCOO(const std::vector<uint32_t>& coos, const std::string& serie) {
        m_preenche = [&](QDialog& d) {
            QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("PorCOO")), Qt::LeftButton);
            Digita(d, "COOInicial", std::to_string(coos.front()).c_str());
            Digita(d, "COOFinal", std::to_string(coos.back()).c_str());
        };
        Aciona(cmd::EspelhoMFD);
        m_preenche = nullptr;
        char faixa[32];
        std::snprintf(faixa, sizeof faixa, "%06u-%06u", coos.front(), coos.back());
        ConfereArquivo(NomeArquivoFiscal("EspelhoMFD", serie, faixa));
    }
    void ConfereArquivo(const std::string& nome) {
        const std::string chave = LeStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF",
                                                   "ChaveAssinatura", "");
        ConfereArquivoFiscalGerado(m_paf + nome, chave, m_root.path(), m_caixas->last().text);
    }

    ZTClockOverrideRegistro m_relogio{14, 12, 2026, 10, 0, 0};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    ZtBaseTeste m_baseTeste;
    std::shared_ptr<AmbienteMenuFiscal> m_ambiente = std::make_shared<AmbienteMenuFiscal>();
    std::unique_ptr<CVendaroApp> m_app;
    std::vector<std::string> m_sql;   // run on the demo company before the till starts
    std::string m_modelo;             // the printer model chosen after the installation ("" its own)
    std::string m_serieECF;           // the demo company's ECF ("" the simulated Bematech)
    std::string m_pasta, m_paf;
    ZTExecutorDialogo m_executorAnterior;
    std::function<void(QDialog&)> m_preenche;
    std::vector<std::string> m_titulos;
};

}  // namespace

TEST_F(MenuFiscalAppTest, CadastrosPeloMenu) {
    struct Caso {
        int comando;
        const char* titulo;
        const char* arquivo;
    };
    const Caso casos[] = {
        {cmd::TabelaProdutos, "Tabela de Produtos", "TabProdutos_BESIM000001_14122026.txt"},
        {cmd::Estoque, "Estoque", "Estoque_BESIM000001_14122026.txt"},
        {cmd::IndiceTecnicoProducao, "Tabela de Índice Técnico de Produção", "IndiceTecnico_BESIM000001_14122026.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        m_titulos.clear();
        Aciona(c.comando);
        ASSERT_EQ(m_titulos.size(), 1u);
        EXPECT_EQ(m_titulos[0], c.titulo);
        ConfereArquivo(c.arquivo);
    }
}

TEST_F(MenuFiscalAppTest, ArquivosDaImpressoraPeloMenu) {
    const auto coos = DiaComTresCuponsEZ();
    ASSERT_EQ(coos.size(), 3u);
    EspelhoPorCOO(coos, "BESIM000001");
    // The MFD file of today, by the dates the dialog starts with.
    m_preenche = nullptr;
    Aciona(cmd::ArqMFD);
    ConfereArquivo("MFD_BESIM000001_14122026.txt");
    // The fiscal memory from the download entry of the reports menu.
    m_preenche = [](QDialog& d) {
        QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("Tipo1")), Qt::LeftButton);
    };
    Aciona(cmd::DownloadMemoriaFiscal);
    ConfereArquivo("MF_BESIM000001_14122026.txt");
}

// Each brand's printer on the installation exactly as zt-instala leaves it,
// only the model chosen: the serial X reading, then the day's files of the
// fiscal menu from their menu entries (the MFD mirror by COO, the MFD and TDM
// files, the fiscal memory) land signed in "PAF", and the basic software of
// the printer is read. The makers' libraries write where the installation
// told them.
class MenuFiscalMarcaTest : public MenuFiscalAppTest, public ::testing::WithParamInterface<std::string> {
protected:
    MenuFiscalMarcaTest() {
        m_modelo = MarcaDia(GetParam())->modelo;
        m_serieECF = MarcaDia(GetParam())->serie;
    }
};

TEST_P(MenuFiscalMarcaTest, ArquivosDaImpressoraNaInstalacao) {
    const std::string serie = MarcaDia(GetParam())->serie;
    tagREG_REL_TROCA_OPERADOR leitura{};
    EXPECT_TRUE(LeituraXSerial(&leitura));
    const auto coos = DiaComTresCuponsEZ();
    ASSERT_EQ(coos.size(), 3u);
    EspelhoPorCOO(coos, serie);
    m_preenche = [](QDialog& d) {
        auto* tdm = d.findChild<QCheckBox*>(QStringLiteral("Marca"));
        ASSERT_NE(tdm, nullptr);
        QTest::mouseClick(tdm, Qt::LeftButton);
    };
    Aciona(cmd::ArqMFD);
    ConfereArquivo(NomeArquivoFiscal("MFD", serie, "14122026"));
    ConfereArquivo(NomeArquivoFiscal("TDM", serie, "14122026"));
    m_preenche = [](QDialog& d) {
        QTest::mouseClick(d.findChild<QRadioButton*>(QStringLiteral("Tipo1")), Qt::LeftButton);
    };
    Aciona(cmd::DownloadMemoriaFiscal);
    ConfereArquivo(NomeArquivoFiscal("MF", serie, "14122026"));
    char versao[64] = {}, tipo[64] = {}, modelo[128] = {};
    EXPECT_TRUE(VerificaInformacoesSB(versao, tipo, modelo));
}

INSTANTIATE_TEST_SUITE_P(Marcas, MenuFiscalMarcaTest,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const ::testing::TestParamInfo<std::string>& marca) { return marca.param; });

// On Epson, which has no managerial report, the parameters report prints
// nothing and the operator is told why.
class MenuFiscalEpsonTest : public MenuFiscalAppTest {
protected:
    MenuFiscalEpsonTest() {
        m_modelo = MarcaDia("Epson")->modelo;
        m_serieECF = MarcaDia("Epson")->serie;
    }
};

TEST_F(MenuFiscalEpsonTest, ParametrosDeConfiguracaoDizemPorQueNaoImprimem) {
    const std::string fita = LeArquivoFiscalTeste(ZtPath("ecfsim/epson-COM1/tape.txt"));
    EXPECT_EQ(TiposDe(cmd::ParametrosConfiguracao), std::vector<int>{6});
    EXPECT_EQ(LeArquivoFiscalTeste(ZtPath("ecfsim/epson-COM1/tape.txt")), fita);
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "Os Parâmetros de Configuração não podem ser impressos: as impressoras fiscais "
                                     "Epson não têm relatório gerencial.");
    EXPECT_EQ(m_caixas->last().type & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
}

// The other reports of the fiscal menu say the same in a box naming the
// brand: nothing printed, nothing logged.
TEST_F(MenuFiscalEpsonTest, RelatoriosDoMenuDizemPorQueNaoImprimem) {
    const struct {
        int comando;
        const char* texto;
    } casos[] = {
        {cmd::MeiosPagamento,
         "Os Meios de Pagamento não podem ser impressos: as impressoras fiscais Epson não têm relatório gerencial."},
        {cmd::IdentificacaoPAFECF, "A Identificação do PAF-ECF não pode ser impressa: as impressoras fiscais Epson "
                                   "não têm relatório gerencial."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        const std::string fita = LeArquivoFiscalTeste(ZtPath("ecfsim/epson-COM1/tape.txt"));
        const size_t caixas = m_caixas->count();
        EXPECT_TRUE(TiposDe(c.comando).empty());
        EXPECT_EQ(LeArquivoFiscalTeste(ZtPath("ecfsim/epson-COM1/tape.txt")), fita);
        ASSERT_EQ(m_caixas->count(), caixas + 1);
        EXPECT_EQ(m_caixas->last().text, c.texto);
        EXPECT_EQ(m_caixas->last().type & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
    }
}

// The till prepares the utility library for the opened company: the PAF-ECF
// identification report prints it, with the program's version and the
// developer's CNPJ the installation wrote (the file list's N1 and N2).
TEST_F(MenuFiscalAppTest, IdentificacaoDoPAFECFMostraAEmpresa) {
    const std::string cnpj = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovraPAF, "CNPJDesenvolvedor", "");
    EXPECT_EQ(cnpj, SDesenvolvedorPAF{}.cnpj);
    // The printer's managerial reports, as its configuration leaves them.
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    Aciona(cmd::IdentificacaoPAFECF);
    const std::string fita = LeArquivoFiscalTeste(ZtPath("ecfsim/bematech-COM1/tape.txt"));
    EXPECT_NE(fita.find("IDENTIFICAÇÃO DO PAF-ECF"), std::string::npos) << fita;
    EXPECT_NE(fita.find("Empresa: DEMO"), std::string::npos) << fita;
    EXPECT_NE(fita.find("Versão: 5.2 ERP 5.27"), std::string::npos) << fita;
    EXPECT_NE(fita.find("CNPJ do desenvolvedor: " + cnpj), std::string::npos) << fita;
}

// The sales of two days, written by the till's store, from the menu entry:
// the dates typed in the dialog and left with Tab.
TEST_F(MenuFiscalAppTest, VendasDoPeriodoPeloMenu) {
    const uint16_t ontem = MontaDMA(13, 12, 2026), hoje = MontaDMA(14, 12, 2026);
    const REG_DPL_CONTROLE& controle = m_app->GetAppInfo()->GetControle();
    CVendaroDados dados;
    for (const uint16_t dia : {ontem, hoje}) {
        REG_DPL_CX_CC c{};
        c.iDataEmissao = dia;
        c.lNumeroCupom = dia == hoje ? 2 : 1;
        c.iPonteiroECF = controle.iPonteiroECF;
        const std::vector<REG_DPL_CX_CI> itens;
        const std::vector<REG_DPL_CX_CP> parcelas;
        const std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(dados.GravaCupomFiscal("DEMO", c, &itens, &parcelas, &cheques, ""));
        REG_DPL_MAPA_RESUMO m{};
        m.iDataMovimento = dia;
        m.iPonteiroECF = controle.iPonteiroECF;
        m.lCOOInicial = m.lCOOFinal = c.lNumeroCupom;
        m.iContReducaoZ = c.lNumeroCupom;
        m.vValorVendaBruta = 100000;
        const std::vector<REG_DPL_MR_ALIQ> aliquotas{{100000, 1200, 1, {}}};
        ASSERT_TRUE(dados.GravaMapaResumo("DEMO", 0, m, &aliquotas));
    }
    m_preenche = [](QDialog& d) { Digita(d, "DataInicial", "13122026"); };
    Aciona(cmd::VendasPeriodo);
    ASSERT_EQ(m_titulos.size(), 1u);
    EXPECT_EQ(m_titulos[0], "Vendas do Período");
    ConfereArquivo("Sintegra_BESIM000001_13122026.txt");
    const auto linhas = ConfereLayoutFiscal(m_paf + "Sintegra_BESIM000001_13122026.txt");
    EXPECT_EQ(LinhasDoTipo(linhas, "60M").size(), 2u);
    EXPECT_EQ(CamposFiscais("10", linhas[0])["inicio"] + CamposFiscais("10", linhas[0])["fim"], "2026121320261214");
}

// A DAV stored through the DAV server, then the menu entry with "Gerar
// arquivo" ticked: the report on the tape and the file.
TEST_F(MenuFiscalAppTest, DAVsEmitidosPeloMenu) {
    ZTClockOverrideRegistro relogioServidores{14, 12, 2026, 10, 0, 0};
    const std::string chaveEmpresa = "SOFTWARE\\ZT Rezoruvi\\Empresas\\DEMO";
    if (LeStringRegistry(HKEY_LOCAL_MACHINE, chaveEmpresa, "JQ", "").empty()) {
        fs::create_directories(m_root.path() + "dados/DEMO");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, chaveEmpresa, "JQ", m_root.path() + "dados/DEMO/");
    }
    setenv("ZT_COM_IDLE_MS", "300", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    ASSERT_EQ(std::system((ZtBinDir() + "Horlan -RegServer").c_str()), 0);
    {
        std::unique_ptr<IZTJQ_DAV> horlan;
        ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &horlan), S_OK);
        const REG_DPL_CONTROLE& c = m_app->GetAppInfo()->GetControle();
        ASSERT_EQ(horlan->Inicializa("DEMO", c.iUsuario, c.lSessao, 1307), S_OK);
        tagREG_JQ_DAVPS r{};
        r.iDataEmissao = MontaDMA(14, 12, 2026);
        r.vValorTotal = 4560000;
        int32_t posicao = 0;
        ASSERT_EQ(horlan->GravaDAV(0, r, &posicao), S_OK);
    }
    ASSERT_TRUE(CadastrarTodosRelatorioGerenciais());
    m_preenche = [](QDialog& d) {
        auto* marca = d.findChild<QCheckBox*>(QStringLiteral("Marca"));
        ASSERT_NE(marca, nullptr);
        QTest::mouseClick(marca, Qt::LeftButton);
    };
    Aciona(cmd::DAVEmitidos);
    unsetenv("ZT_COM_IDLE_MS");
    unsetenv("ZT_COM_EXIT_PAUSE_MS");
    ASSERT_EQ(m_titulos.size(), 1u);
    EXPECT_EQ(m_titulos[0], "DAV Emitidos");
    const std::string fita = LeArquivoFiscalTeste(ZtPath("ecfsim/bematech-COM1/tape.txt"));
    EXPECT_NE(fita.find("1          14/12/2026 PEDIDO              456,00"), std::string::npos) << fita;
    ConfereArquivo("DAV_BESIM000001_14122026.txt");
    const auto linhas = ConfereLayoutFiscal(m_paf + "DAV_BESIM000001_14122026.txt");
    ASSERT_EQ(linhas.size(), 4u);   // D1, D2, D9 and the signature
    EXPECT_EQ(CamposFiscais("D2", linhas[1])["valor"], "00000000045600");
}

// The reports of the fiscal menu through its entries, on a printer that has
// none of their managerial reports programmed yet (the day not opened): each
// prints and logs its kind once made.
TEST_F(MenuFiscalAppTest, RelatoriosImprimemERegistramSeuTipo) {
    struct Caso {
        int comando;
        int tipo;
        const char* titulo;   // on the tape; null for the fiscal memory readings
    };
    const Caso casos[] = {
        {cmd::LMFC, 12, nullptr},
        {cmd::LMFS, 12, nullptr},
        {cmd::MeiosPagamento, 6, "MEIOS DE PAGAMENTO"},
        {cmd::IdentificacaoPAFECF, 6, "IDENTIFICAÇÃO DO PAF-ECF"},
        {cmd::ParametrosConfiguracao, 6, "PARÂMETROS DE CONFIGURAÇÃO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        m_caixas->Clear();
        m_janelas->Limpa();
        const size_t fita = Fita().size();
        EXPECT_EQ(TiposDe(c.comando), std::vector<int>{c.tipo});
        const std::string nova = Fita().substr(std::min(fita, Fita().size()));
        EXPECT_FALSE(nova.empty());
        if (c.titulo) { EXPECT_NE(nova.find(c.titulo), std::string::npos) << nova; }
        EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->last().text;
        EXPECT_TRUE(m_janelas->Eventos().empty()) << ::testing::PrintToString(m_janelas->Eventos());
    }
}

// A report the printer refuses: the reports that log on success log nothing,
// the payment means, the PAF-ECF identification and the parameters report say
// so in their box; the parameters report logs kind 6 whatever its result.
TEST_F(MenuFiscalAppTest, RelatorioRecusado) {
    struct Caso {
        int comando;
        const char* falhas;
        std::vector<int> tipos;
        const char* caixa;   // null: no box
    };
    const std::string gerencial =
        "fail Bematech_FI_AbreRelatorioGerencialMFD 0 always\nfail Bematech_FI_RelatorioGerencial 0 always\n";
    const Caso casos[] = {
        {cmd::LMFC, "fail Bematech_FI_LeituraMemoriaFiscalDataMFD 0 always\n", {}, nullptr},
        {cmd::MeiosPagamento, gerencial.c_str(), {}, "Não foi possível emitir o relatório de meios de pagamento."},
        {cmd::IdentificacaoPAFECF, gerencial.c_str(), {}, "Não foi possível emitir a identificação do PAF-ECF."},
        {cmd::ParametrosConfiguracao, gerencial.c_str(), {6}, "Não foi possível emitir os Parâmetros de Configuração."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        Falhas(c.falhas);
        m_caixas->Clear();
        const std::string fita = Fita();
        EXPECT_EQ(TiposDe(c.comando), c.tipos);
        EXPECT_EQ(Fita(), fita);
        if (c.caixa) {
            ASSERT_EQ(m_caixas->count(), 1u);
            EXPECT_EQ(m_caixas->last().text, c.caixa);
            EXPECT_EQ(m_caixas->last().type & 0xF0u, static_cast<UINT>(MB_ICONWARNING));
        } else {
            EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->last().text;
        }
    }
}

// The commands that need the central database stop, before the printer and
// before any dialog, when it does not answer: a server that is not running,
// or a setting that names no database. The operator sees the timed message.
// Once it answers again the same command runs.
TEST_F(MenuFiscalAppTest, SemBaseCentralOsComandosParamComAMensagem) {
    const int comandos[] = {cmd::TabelaProdutos, cmd::Estoque,        cmd::DAVEmitidos,         cmd::MovimentosECF,
                            cmd::MeiosPagamento, cmd::IdentificacaoPAFECF, cmd::VendasPeriodo, cmd::IndiceTecnicoProducao};
    const std::string conexoes[] = {
        "host=127.0.0.1 port=1 dbname=central connect_timeout=2",
        ZtPath("registry.db/central.db"),
    };
    for (const std::string& conexao : conexoes) {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
                  ERROR_SUCCESS);
        for (int comando : comandos) {
            SCOPED_TRACE(conexao + " " + std::to_string(comando));
            m_caixas->Clear();
            m_janelas->Limpa();
            m_titulos.clear();
            const std::string fita = Fita();
            EXPECT_EQ(TiposDe(comando), std::vector<int>{});
            EXPECT_EQ(m_janelas->Eventos(), std::vector<std::string>{
                                                "modal 5000: Não foi possivel estabelcer conexão com servidores da base central"});
            EXPECT_EQ(m_caixas->count(), 0u) << m_caixas->last().text;
            EXPECT_TRUE(m_titulos.empty());
            EXPECT_EQ(Fita(), fita);
        }
    }
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, ""), ERROR_SUCCESS);
    m_janelas->Limpa();
    EXPECT_EQ(TiposDe(cmd::MeiosPagamento), std::vector<int>{6});
    EXPECT_TRUE(m_janelas->Eventos().empty()) << ::testing::PrintToString(m_janelas->Eventos());
    EXPECT_NE(Fita().find("MEIOS DE PAGAMENTO"), std::string::npos);
}

// The parameters report prints what the till passes and what the printer
// layer holds: the ECF's branch and pointer from the control record (branch 2
// on ECF 1 here, so the two cannot be mistaken for each other), the model and
// the port of the installation.
class MenuFiscalFilialTest : public MenuFiscalAppTest {
protected:
    MenuFiscalFilialTest() { m_sql = {"UPDATE ecf SET filial = 2"}; }
};

TEST_F(MenuFiscalFilialTest, ParametrosLevamFilialECFModeloEPorta) {
    const REG_DPL_CONTROLE& controle = m_app->GetAppInfo()->GetControle();
    ASSERT_EQ(controle.iFilial, 2);
    ASSERT_EQ(controle.iPonteiroECF, 1);
    const std::string modelo = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", "");
    ASSERT_FALSE(modelo.empty());
    const size_t antes = Fita().size();
    EXPECT_EQ(TiposDe(cmd::ParametrosConfiguracao), std::vector<int>{6});
    const std::string nova = Fita().substr(antes);
    for (const std::string& linha : {std::string("PARÂMETROS DE CONFIGURAÇÃO"), std::string("Filial: 2"),
                                     std::string("ECF: 1"), "Modelo: " + modelo, std::string("Porta: COM1")}) {
        EXPECT_NE(nova.find(linha), std::string::npos) << linha << "\n" << nova;
    }
}
