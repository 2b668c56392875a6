#pragma once
// The connection to the master-data server Tabrin: hands out IZTJQ_Mestre.
#include "contracts/servers/IZTJQ_Mestre.h"
#include "suite/dunmar/ConexaoServidor.h"

class CConexaoMestre : public CConexaoServidor<IZTJQ_Mestre> {
public:
    CConexaoMestre() : CConexaoServidor(CLSID_ZTJQ_Mestre) {}
};
