// The start-up against the simulated Bematech printer of the installation:
// the countdown shows in the printer layer's timed windows. The installation
// of each brand's simulated printer: the printer layer reaches it and reads
// that brand's own serial.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroApp.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/JanelasGravadas.h"

namespace {

class AmbienteSimulado : public CAmbienteVendaro {
public:
    bool GerenciadorTEFAtivo(char) override { return true; }
    void Encerra(int codigo) override { encerrado = codigo; }
    int encerrado = -1;
};

class VendaroImpressoraTeste : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
};

TEST_F(VendaroImpressoraTeste, PrinterAnsweringAtTheFourthTry) {
    ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
    ::mkdir(ZtPath("ecfsim").c_str(), 0755);
    std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n"
                                            << "fail Bematech_FI_DataHoraImpressora 0 3\n";
    auto janelas = std::make_shared<CJanelasGravadas>();
    CJanelasSubstitutas usoJanelas(janelas);
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas(caixas);
    auto ambiente = std::make_shared<AmbienteSimulado>();
    CVendaroApp app(ambiente);
    const char* args[] = {"Vendaro", "/EDEMO"};
    ASSERT_TRUE(app.InitInstance(2, args));
    std::vector<std::string> modais;
    for (const auto& e : janelas->Eventos())
        if (e.rfind("modal", 0) == 0) modais.push_back(e);
    EXPECT_EQ(modais, (std::vector<std::string>{
                          "modal 1000: Aguarde, estabelecendo comunicação com Impressora Fiscal. 15",
                          "modal 1000: Aguarde, estabelecendo comunicação com Impressora Fiscal. 14",
                          "modal 1000: Aguarde, estabelecendo comunicação com Impressora Fiscal. 13",
                          "modal 2000: Data e Hora da Impressora Fiscal: 14/12/26 10:20:30",
                      }));
    EXPECT_EQ(caixas->count(), 0u);
    EXPECT_EQ(ambiente->encerrado, -1);
}

// zt-instala --impressora MARCA: the brand's model is the configured one and
// the printer layer reads that brand's serial from it (serials as the
// simulated printers are made: brand letters, "SIM", the port's digits).
// Each brand's printer is a printer of its own: two tills installed with
// two brands never share a serial. A brand not on the list installs nothing.
TEST(InstalaImpressoraSimulada, CadaMarcaSuaImpressoraESeuNumeroDeSerie) {
    struct Caso {
        const char* marca;
        const char* modelo;
        const char* serie;
    };
    const Caso casos[] = {
        {"Bematech", "Bematech MP-4000 TH FI", "BESIM000001"}, {"daruma", "Daruma FS 700", "DRSIM000001"},
        {"Elgin", "Elgin IF MFD FIT 1E", "ELSIM000001"},       {"EPSON", "Epson TM-T81 FBII", "EPSIM000001"},
        {"Sweda", "Sweda IF ST200", "SWSIM000001"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca);
        ZtTempRoot raiz;
        // A model chosen before gives way to the brand asked for.
        ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
        const ResultadoInstalacao r = InstalaTovra(ZtSourceDir() + "data", "", c.marca);
        ASSERT_TRUE(r.ok) << r.erro;
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", ""), c.modelo);
        EXPECT_NE(std::find(r.feito.begin(), r.feito.end(),
                            std::string("Impressora fiscal: ") + c.modelo + " em COM1 (simulada, número de série " +
                                c.serie + ")"),
                  r.feito.end());
        ::mkdir(ZtPath("ecfsim").c_str(), 0755);
        std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n";
        ASSERT_TRUE(InicializaImpressoraFiscal());
        std::string serie;
        EXPECT_TRUE(NumeroSerieImpressora(&serie));
        EXPECT_EQ(serie, c.serie);
        FinalizaImpressoraFiscal();
        // Installed again without a brand: the brand stays.
        ASSERT_TRUE(InstalaTovra(ZtSourceDir() + "data").ok);
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", ""), c.modelo);
    }
    ZtTempRoot raiz;
    const ResultadoInstalacao r = InstalaTovra(ZtSourceDir() + "data", "", "Olivetti");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erro, "impressora desconhecida: Olivetti (Bematech, Daruma, Elgin, Epson, Sweda)");
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", ""), "");
    EXPECT_FALSE(std::filesystem::exists(raiz.path() + "c"));
}

}  // namespace
