#include "servers/shell/testing/InfoServidorTeste.h"

#include "servers/shell/testing/TesteCom.h"
#include "platform/testing/ZtTestRoot.h"

ZtServidorInfo InfoServidorTeste(bool servidorB) {
    ZtServidorInfo info;
    info.projeto = servidorB ? "ZTTESTEB" : "ZTTESTEA";
    info.classe = "ZTTeste";
    info.interfaceNome = "ITesteCom";
    info.clsid = servidorB ? CLSID_TesteComB : CLSID_TesteComA;
    info.iid = ZtComInterface<ITesteCom>::iid;
    info.libid = {0x6A1F2C43, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, servidorB ? uint8_t(0x2B) : uint8_t(0x2A)}};
    info.appid = {0x6A1F2C44, 0x1B7E, 0x4C1D, {0x9E, 0x21, 0x3C, 0x55, 0x0A, 0x7B, 0x12, servidorB ? uint8_t(0x3B) : uint8_t(0x3A)}};
    info.registraClasses = [servidorB] { RegistraClasseTeste(servidorB); };
    return info;
}

std::string ProgramaServidorTeste(bool servidorB) {
    return ZtBinDir() + (servidorB ? "zt_com_testserver_b" : "zt_com_testserver_a");
}
