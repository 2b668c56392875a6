// The start-up against the simulated Bematech printer of the installation:
// the countdown shows in the printer layer's timed windows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
    WORD ContaProcessos(const std::string&) override { return 1; }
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

}  // namespace
