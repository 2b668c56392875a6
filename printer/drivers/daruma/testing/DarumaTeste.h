#pragma once
// The fixture of the Daruma driver's tests: the shared driver fixture with the
// simulated printer on COM3, chosen through the framework's own port setting.
#include "printer/core/testing/TesteDriver.h"

namespace daruma_teste {

using lumeta_teste::Existe;
using lumeta_teste::GravaArquivo;
using lumeta_teste::Item;
using lumeta_teste::LeArquivo;
using lumeta_teste::Reais;

inline constexpr const char* kChaveDarumaECF = "Software\\Daruma\\ECF";
inline constexpr const char* kChaveDarumaSTART = "Software\\Daruma\\START";

inline std::string Registro(const char* chave, const char* nome) {
    std::string valor;
    GetInfRegHKey(HKEY_LOCAL_MACHINE, chave, nome, &valor);
    return valor;
}

class DarumaTeste : public CTesteDriverBase {
protected:
    void SetUp() override {
        PreparaSimulador();
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "PortaSerial", "COM3"));
        SelecionaImpressora("Daruma FS700 Mach 2", "CDaruma");
    }

    std::string PastaImpressora() { return PastaSimulada("daruma-COM3"); }
    std::string Fita() { return FitaDe("daruma-COM3"); }
};

}  // namespace daruma_teste
