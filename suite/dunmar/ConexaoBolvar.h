#pragma once
// The connection to the cash server Bolvar: hands out IZTJQ_Caixa.
#include "contracts/servers/IZTJQ_Caixa.h"
#include "suite/dunmar/ConexaoServidor.h"

class CConexaoBolvar : public CConexaoServidor<IZTJQ_Caixa> {
public:
    CConexaoBolvar() : CConexaoServidor(CLSID_ZTJQ_Caixa) {}
};
