// The fiscal menu's printer files on the simulated printer of every brand:
// after a day of three coupons and a Z, the MFD mirror by dates and by COO
// holds those COOs, the MFD, TDM and fiscal-memory files are written, each
// signed with its MD5 shown; a failing maker function leaves no file and
// shows the printer layer's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"
#include "printer/core/testing/TesteDriver.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

namespace fs = std::filesystem;

namespace {

// One brand's row of data, used as the test parameter: the model to bind, the settings file to
// plant, if it has one, and the maker function the failure test breaks.
struct SMarcaFiscal {
    const char* nome;
    const char* modelo;
    const char* ini;            // the maker's settings file in the installation ("" none)
    const char* conteudoIni;    // %s: the maker's files folder
    const char* falhaEspelho;   // the maker function behind the MFD mirror
};

// Each row runs both tests. A row with a settings file needs a "%s" in its content, since SetUp
// replaces it without checking that it was found.
const SMarcaFiscal kMarcas[] = {
    {"Bematech", "Bematech MP-4000 TH FI", "BemaFI32.ini", "[Sistema]\r\nPorta=COM1\r\nPath=%s\r\n",
     "Bematech_FI_FormatoDadosMFD"},
    {"Daruma", "Daruma FS700 Mach 2", "", "", "rGerarEspelhoMFD_ECF_Daruma"},
    {"Elgin", "Elgin IF MFD FIT 1E", "Elgin.ini", "[Sistema]\r\nPorta=COM1\r\nPath=%s\r\n",
     "Elgin_FormatoDadosMFD"},
    {"Epson", "Epson TM-T81FBII", "", "", "EPSON_Obter_Dados_MF_MFD"},
    {"Sweda", "Sweda IF ST200", "SWC.ini", "[SWEDA]\r\nPORTA=COM1\r\nDIRETORIO=%s\r\n", "ECF_FormatoDadosMFD"},
};

// Gives each test its own installation, simulated printer, signing key and output folder. The
// clock, message box and window substitutes are members, so they are in place before SetUp and
// outlast TearDown.
class MenuFiscalMarcas : public ZtRootTest, public ::testing::WithParamInterface<SMarcaFiscal> {
protected:
    void SetUp() override {
        const SMarcaFiscal& m = GetParam();
        m_instalacao = ZtPath("c/Tovra/");
        fs::create_directories(m_instalacao);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa), "Path",
                            m_instalacao, "");
        const std::string arquivos = ZtPath("c/ecf/");
        fs::create_directories(arquivos);
        // An empty name means the brand gets no settings file.
        if (*m.ini) {
            std::string ini = m.conteudoIni;
            ini.replace(ini.find("%s"), 2, arquivos);
            lumeta_teste::GravaArquivo(m_instalacao + m.ini, ini);
        }
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Daruma\\ECF\\", "PortaSerial",
                                  "COM1"));
        fs::create_directories(ZtPath("ecfsim"));
        // Starts with no failure ordered, only the printer's clock set.
        Controle("");
        // The printer layer's waits return at once, so the tests spend no real time on them; the
        // earlier function is kept for TearDown.
        m_esperaAnterior = DefineEsperaLumeta([](DWORD) {});
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", m.modelo));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        char serie[260] = {};
        ASSERT_TRUE(PegaNumeroSerie(serie));
        // Trailing blanks are dropped because the entries build their file names from the trimmed
        // serial, and Nome must arrive at the same name.
        m_serie = serie;
        while (!m_serie.empty() && m_serie.back() == ' ') m_serie.pop_back();
        m_chave = m_root.path() + "chave.pem";
        ASSERT_TRUE(JQLGaranteChaveAssinatura(m_chave));
        m_saida = m_root.path() + "saida/";
        fs::create_directories(m_saida);
        m_dialogos->resposta.pasta = m_saida;
        m_anteriores = JQLDefineDialogos(m_dialogos);
    }
    // Undoes SetUp backwards, so the printer is closed while its waits still cost nothing.
    void TearDown() override {
        JQLDefineDialogos(m_anteriores);
        FinalizaImpressoraFiscal();
        DefineEsperaLumeta(m_esperaAnterior);
    }
    // Writes the whole control file, repeating the clock line each time so that the printer stays
    // at the same moment as m_relogio whatever orders follow it.
    void Controle(const std::string& linhas) {
        lumeta_teste::GravaArquivo(ZtPath("ecfsim/control"), "clock 2026-12-14 10:20:30\n" + linhas);
    }
    std::string Nome(const char* tipo, const std::string& sufixo) {
        return m_saida + NomeArquivoFiscal(tipo, m_serie, sufixo);
    }
    // Checks against the last message box, so it must be called before another entry shows its
    // own.
    std::string Conteudo(const std::string& caminho) {
        return ConfereArquivoFiscalGerado(caminho, m_chave, m_root.path(), m_caixas->last().text);
    }

    // Same instant as the control file's clock line: till and printer must agree on the day,
    // 14/12/2026, that the tests ask for.
    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::shared_ptr<CJanelasGravadas> m_janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas m_usoJanelas{m_janelas};
    std::shared_ptr<CDialogosFiscaisRoteiro> m_dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    std::shared_ptr<IJQLDialogos> m_anteriores;
    FuncaoEspera m_esperaAnterior;
    std::string m_instalacao, m_serie, m_chave, m_saida;
};

}  // namespace

TEST_P(MenuFiscalMarcas, EspelhoMFDArquivoMFDEMemoriaFiscal) {
    const auto coos = DiaComTresCuponsEZ();
    ASSERT_EQ(coos.size(), 3u);
    // A failed check inside the helper does not end this test by itself; without a complete day
    // the files below would mean nothing.
    if (HasFailure()) return;
    const uint16_t dia = MontaDMA(14, 12, 2026);
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida};
    EXPECT_TRUE(_JQL_EspelhoMFD());
    const std::string porDatas = Conteudo(Nome("EspelhoMFD", "14122026"));
    // The same mirror asked by COO. The file name then carries the range in six digits each: COOs
    // 12 to 14 would give "000012-000014".
    m_dialogos->resposta = {0, EFaixaFiscal::COO, coos.front(), coos.back(), m_saida};
    EXPECT_TRUE(_JQL_EspelhoMFD());
    char sufixo[32];
    std::snprintf(sufixo, sizeof sufixo, "%06u-%06u", coos.front(), coos.back());
    const std::string porCOO = Conteudo(Nome("EspelhoMFD", sufixo));
    // Each COO is sought zero-padded to six digits, as 12 would be "000012", in both mirrors.
    for (uint32_t coo : coos) {
        char seis[16];
        std::snprintf(seis, sizeof seis, "%06u", coo);
        EXPECT_NE(porDatas.find(seis), std::string::npos) << coo;
        EXPECT_NE(porCOO.find(seis), std::string::npos) << coo;
    }

    // With the last field true, one run must leave two files, MFD and TDM, both checked against
    // the same closing message.
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida, true};
    EXPECT_TRUE(_JQL_ArqMFD());
    Conteudo(Nome("MFD", "14122026"));
    Conteudo(Nome("TDM", "14122026"));
    // First field 1 instead of 0: the same entry now yields the fiscal-memory file, named "MF".
    m_dialogos->resposta = {1, EFaixaFiscal::Datas, dia, dia, m_saida};
    EXPECT_TRUE(_JQL_EspelhoMFD());
    Conteudo(Nome("MF", "14122026"));
}

TEST_P(MenuFiscalMarcas, FuncaoDoFabricanteQueFalhaNaoDeixaArquivo) {
    DiaComTresCuponsEZ();
    // Ordered only after the day is done, so the coupons and the Z are made by a working printer
    // and just the mirror fails.
    Controle(std::string("fail ") + GetParam().falhaEspelho + " 0 always\n");
    const uint16_t dia = MontaDMA(14, 12, 2026);
    m_dialogos->resposta = {0, EFaixaFiscal::Datas, dia, dia, m_saida};
    EXPECT_FALSE(_JQL_EspelhoMFD());
    // The folder must be wholly empty, which also rules out a leftover temporary file.
    EXPECT_TRUE(fs::is_empty(m_saida));
    // Only the start of the message is compared; what follows it may differ by brand.
    EXPECT_EQ(m_caixas->last().text.rfind("A impressora fiscal não gerou o arquivo.", 0), 0u) << m_caixas->last().text;
}

// The brand's name ends each test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Marcas, MenuFiscalMarcas, ::testing::ValuesIn(kMarcas),
                         [](const auto& caso) { return std::string(caso.param.nome); });
