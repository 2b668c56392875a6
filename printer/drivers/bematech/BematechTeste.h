#pragma once
// The fixture of the Bematech driver's tests: the shared driver fixture with
// the maker's settings file in the installation and the simulated printer on
// COM2.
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
        m_arquivos = ZtPath("c/bema/");
        ::mkdir(m_arquivos.c_str(), 0755);
        GravaArquivo(m_instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\nPath=" + m_arquivos + "\r\n");
        PreparaSimulador();
        SelecionaImpressora("Bematech MP-4000 TH FI", "CBematechMP40FI");
    }

    std::string Fita() { return FitaDe("bematech-COM2"); }

    std::string m_arquivos;
};

}  // namespace bematech_teste
