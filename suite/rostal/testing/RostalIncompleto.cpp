// A bridge for the tests of its callers: every refresh entry but the products
// one, each writing nothing and answering true. Built as librostal.so into a
// folder of its own, beside a copy of the caller's test helper.
#include <cstdint>
#include <string>

#define ENTRADA extern "C" __attribute__((visibility("default"))) bool

ENTRADA _ROSTAL_DPL_OnAtuMestreECF(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadEmissores(std::string, uint16_t, int32_t, std::string, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadClientes(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadVendedores(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadFormaPgto(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadCondPgto(std::string, uint16_t, int32_t, std::string, std::string, std::string,
                                     std::string, std::string) {
    return true;
}
ENTRADA _ROSTAL_DPL_OnAtuCadMensagens(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadTabPrePro(std::string, uint16_t, int32_t, std::string, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadServicos(std::string, uint16_t, int32_t, std::string, std::string, std::string) {
    return true;
}
ENTRADA _ROSTAL_DPL_OnAtuCadTabPreSer(std::string, uint16_t, int32_t, std::string, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadGradesPro(std::string, uint16_t, int32_t, std::string, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadAliqFil(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuCadUsuarios(std::string, uint16_t, int32_t, std::string) { return true; }
ENTRADA _ROSTAL_DPL_OnAtuLogoEmpresa(std::string, uint16_t, int32_t, std::string) { return true; }
