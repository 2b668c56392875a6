#pragma once
// The connection to the pre-sale server Gavrin: hands out IZTJQ_APL.
#include "contracts/servers/IZTJQ_APL.h"
#include "suite/dunmar/ConexaoServidor.h"

class CConexaoGavrin : public CConexaoServidor<IZTJQ_APL> {
public:
    CConexaoGavrin() : CConexaoServidor(CLSID_ZTJQ_APL) {}
};
