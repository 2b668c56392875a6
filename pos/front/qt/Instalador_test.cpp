#include "pos/front/Instalador.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "foundation/dates/Relogio.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/qt/MainFrame.h"
#include "pos/front/VendaroApp.h"
#include "pos/front/qt/VendaroJanelas.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "suite/centraldb/SementeDemo.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Arquivos(const std::string& raiz) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        if (!e.is_regular_file() || e.path().filename() == "registry.db" ||
            e.path().filename().string().rfind("registry.db", 0) == 0)
            continue;
        std::ifstream f(e.path(), std::ios::binary);
        r[e.path().string()] = std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return r;
}

std::map<std::string, std::string> Valores() {
    const std::string modulo = std::string(kChaveSuiteInstalacao) + "\\" + PegaNomeModulo(kModuloCaixa);
    return {
        {"Mensagens", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveSuiteInstalacao, "Mensagens", "")},
        {"Ajuda", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveSuiteInstalacao, "Ajuda", "")},
        {"Feriados", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveSuiteInstalacao, "Feriados", "")},
        {"Path", LeStringRegistry(HKEY_LOCAL_MACHINE, modulo, "Path", "")},
        {"Modelo", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", "")},
        {"Cheque", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Cheque", "")},
        {"ChaveAssinatura", LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, "ChaveAssinatura", "")},
    };
}

class InstaladorTeste : public ZtRootTest {};

TEST_F(InstaladorTeste, SecondRunChangesNothing) {
    const std::string dados = ZtSourceDir() + "data";
    const ResultadoInstalacao primeira = InstalaTovra(dados);
    ASSERT_TRUE(primeira.ok) << primeira.erro;
    const auto valores = Valores();
    const auto arquivos = Arquivos(m_root.path());
    const ResultadoInstalacao segunda = InstalaTovra(dados);
    ASSERT_TRUE(segunda.ok) << segunda.erro;
    EXPECT_EQ(Valores(), valores);
    EXPECT_EQ(Arquivos(m_root.path()), arquivos);

    EXPECT_EQ(PegaDiretorioMensagens(), valores.at("Mensagens"));
    EXPECT_TRUE(fs::exists(PegaDiretorioMensagens() + "ZTJQMens.txt"));
    EXPECT_TRUE(fs::exists(PegaDiretorioAjuda() + "JQ.ContextHelp"));
    EXPECT_TRUE(fs::exists(valores.at("Feriados") + "DEMO.txt"));
    EXPECT_TRUE(fs::exists(PegaDiretorioRelatorios() + "JQCampos.txt"));
    EXPECT_EQ(PegaDiretorioInstalacao(kModuloCaixa), primeira.pastaInstalacao);
    EXPECT_EQ(valores.at("Modelo"), kModeloSimulado);
    EXPECT_TRUE(fs::exists(primeira.pastaInstalacao + "BemaFI32.ini"));

    for (const std::string& privado : {primeira.chaveAssinatura, primeira.senhaTela}) {
        struct stat info {};
        ASSERT_EQ(stat(privado.c_str(), &info), 0) << privado;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << privado;
    }
    EXPECT_EQ(valores.at("ChaveAssinatura"), primeira.chaveAssinatura);
    EXPECT_NE(arquivos.at(primeira.chaveAssinatura).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
    // The key is nowhere in the registry.
    EXPECT_EQ(valores.at("ChaveAssinatura").find("BEGIN"), std::string::npos);
}

TEST_F(InstaladorTeste, MissingDataFolderIsReported) {
    const ResultadoInstalacao r = InstalaTovra(m_root.path() + "nada");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.empty());
}

// After the installation the till starts without asking for the printer model
// (the printer layer on the installed simulated printer).
class AmbienteInstalado : public CAmbienteJanelas {
public:
    bool DataHoraImpressora(char* data, char* hora) override {
        std::strcpy(data, "141226");
        std::strcpy(hora, "102030");
        return true;
    }
    void ExibeMensagem(const std::string&, WORD) override {}
    bool GerenciadorTEFAtivo(char) override { return true; }
    IVendaroVizinhos* Vizinhos() override { return &vizinhos; }
    CVizinhosFalsos vizinhos;
    void Encerra(int codigo) override { encerrado = codigo; }
    int encerrado = -1;
};

TEST_F(InstaladorTeste, TillStartsWithoutTheModelQuestion) {
    ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    auto ambiente = std::make_shared<AmbienteInstalado>();
    CVendaroApp app(ambiente);
    // No company: a command line's company would stay open only once bound
    // to an ECF, which a fresh installation is not.
    const char* args[] = {"Vendaro"};
    ASSERT_TRUE(app.InitInstance(1, args));
    EXPECT_EQ(caixas->count(), 0u);
    EXPECT_EQ(ambiente->encerrado, -1);
    EXPECT_STREQ(app.GetAppInfo()->GetControle().cModeloImpressora, kModeloSimulado);
    ASSERT_NE(ambiente->Frame(), nullptr);
    EXPECT_TRUE(ambiente->Frame()->isVisible());
    EXPECT_EQ(ambiente->Frame()->windowTitle(), "Tovra ECF - Duplano - ");
}

}  // namespace

// zt-instala --relogio-simulado: the simulated clock (from 1 June 2026) when
// today, or the last due date of the demo's longest payment term from today,
// lies outside 1927-2026; the machine's clock otherwise. On 15/12/2026 the
// demo's two-instalment condition already falls due in 2027.
TEST_F(InstaladorTeste, SimulatedClockWhenTheLongestTermReachesPastTheSystemsLastDay) {
    struct Caso {
        WORD dia, mes, ano;
        bool simulado;
    };
    const Caso casos[] = {{1, 6, 2026, false},  {3, 8, 2026, false}, {4, 8, 2026, true},
                          {15, 12, 2026, true}, {2, 1, 2027, true},  {31, 12, 1926, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.dia) + "/" + std::to_string(c.mes) + "/" + std::to_string(c.ano));
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, kValorDataHoraSimulada, "", ""),
                  ERROR_SUCCESS);
        std::vector<std::string> feito;
        std::string erro;
        EXPECT_TRUE(AcertaRelogioSimulado(MontaSystemTime(c.dia, c.mes, c.ano, 9, 30, 0), kPrazoMaximoDemo, feito, &erro))
            << erro;
        EXPECT_EQ(!LeValorDataHoraSimulada().empty(), c.simulado);
        EXPECT_EQ(feito.size(), c.simulado ? 1u : 0u);
    }
}

// The demo's next start after the day's Z (./run.sh runs zt-instala
// --relogio-simulado at every start): the simulated clock moves to 08:00 of
// the next working day, Sunday skipped; before any Z of the clock's day, or
// with no day left in 2026, it stays.
TEST_F(InstaladorTeste, NextStartAfterTheZMovesTheSimulatedClockToTheNextWorkingDay) {
    // zt-instala reads the machine's clock: so does the setting here.
    const FonteHoraReal anterior = DefineFonteHoraReal(HoraLocalDaMaquina);
    struct Caso {
        WORD dia, mes, ano;     // the simulated clock's day (10:00)
        const char* ultimoZ;    // the printer's last Z, yyyymmdd
        WORD diaDepois, mesDepois, horaDepois;
    };
    const Caso casos[] = {
        {1, 6, 2026, "20260601", 2, 6, 8},      // Monday -> Tuesday
        {6, 6, 2026, "20260606", 8, 6, 8},      // Saturday -> Monday
        {1, 6, 2026, "20260529", 1, 6, 10},     // no Z today: stays
        {31, 12, 2026, "20261231", 31, 12, 10}, // no day left: stays
    };
    const std::string instala = ZtBinDir() + "zt-instala " + ZtSourceDir() + "data --relogio-simulado >/dev/null";
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.dia) + "/" + std::to_string(c.mes) + " " + c.ultimoZ);
        ASSERT_EQ(GravaDataHoraSimulada(MontaSystemTime(c.dia, c.mes, c.ano, 10, 0, 0)), ERROR_SUCCESS);
        const std::string pasta = ZtPath("ecfsim/bematech-COM1");
        fs::create_directories(pasta);
        std::ofstream(pasta + "/state", std::ios::binary | std::ios::trunc)
            << "counters\t12\x1f" "3\x1f" "0\x1f" "0\x1f" "0\x1f" "4\x1f" "1\n"
            << "dayState\t0\x1f" << c.ultimoZ << "\x1f" << c.ultimoZ << "\n";
        ASSERT_EQ(std::system(instala.c_str()), 0);
        const SYSTEMTIME agora = GetCurrentTime_LocalTime();
        EXPECT_EQ(agora.wDay, c.diaDepois);
        EXPECT_EQ(agora.wMonth, c.mesDepois);
        EXPECT_EQ(agora.wYear, c.ano);
        EXPECT_EQ(agora.wHour, c.horaDepois);
    }
    DefineFonteHoraReal(anterior);
}
