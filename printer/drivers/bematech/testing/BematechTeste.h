#pragma once
// The fixture of the Bematech driver's tests: the shared driver fixture with
// the maker's settings file in the installation (the port COM2, and the
// folder of its files as the installation writes it) and the simulated
// printer on COM2.
#include "printer/config/ConfigImpTEFDados.h"
#include "printer/core/testing/TesteDriver.h"

namespace bematech_teste {

using lumeta_teste::Existe;
using lumeta_teste::GravaArquivo;
using lumeta_teste::Item;
using lumeta_teste::LeArquivo;
using lumeta_teste::Reais;

class BematechTeste : public CTesteDriverBase {
protected:
    void SetUp() override {
        CriaInstalacao();
        GravaArquivo(m_instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\n");
        // The folder of the maker's files as the installation writes it.
        ASSERT_TRUE(GravaPastaArquivosFabricantes());
        m_arquivos = m_instalacao + kPastaArquivosFabricantes + "/";
        PreparaSimulador();
        SelecionaImpressora("Bematech MP-4000 TH FI", "CBematechMP40FI");
    }

    std::string Fita() { return FitaDe("bematech-COM2"); }

    std::string m_arquivos;
};

}  // namespace bematech_teste
