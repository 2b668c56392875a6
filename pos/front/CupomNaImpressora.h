#pragma once
// What the printer itself says of one fiscal coupon: its MFD's fiscal file
// (Ato COTEPE/ICMS 17/04 layout), whose E14 record carries the coupon's CCF,
// COO and whether it was cancelled.
#include <cstdint>
#include <string>

#include "pos/store/VendaroDados.h"

class CImpressoraTela;

// The E14 record of COO `coo` in the fiscal file `caminho`: `fechado` when
// its cancellation indicator is "N", `cancelado` when "S". `semResposta`
// when the file cannot be read, has no E14 of that COO, or the record names
// another serial than `serie` or another CCF than `ccf`.
ECupomNaImpressora CupomNoArquivoMFD(const std::string& caminho, const std::string& serie, int32_t coo, int32_t ccf);

// Asks the printer of serial `serie` for the fiscal file of COO `coo` alone
// and reads it (CupomNoArquivoMFD). The file is a temporary of the
// installation's own (tmp/, a unique name), removed after; one a killed
// process left is removed by the next call of any process
// (RemoveSobrasArquivoMFD). A closed or cancelled answer is kept for the
// process, for that serial, COO and CCF (a printed coupon's record never
// changes back); no answer is asked again next time.
ECupomNaImpressora CupomNaImpressora(CImpressoraTela& impressora, const std::string& serie, int32_t coo, int32_t ccf);

// Removes the temporaries of CupomNaImpressora that no live process holds
// (a process killed while asking); does nothing while any process is asking.
void RemoveSobrasArquivoMFD();
