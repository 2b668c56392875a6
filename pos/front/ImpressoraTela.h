#pragma once
// The printer calls the sales screen's logic and the fiscal day's closing
// make; by default the printer library's, replaced in tests.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

// The printer calls of the screen (default: the printer library).
class CImpressoraTela {
public:
    virtual ~CImpressoraTela() = default;
    virtual bool TemCupomAberto(bool* aberto);
    virtual bool NumeroCupom(char* numero);
    virtual bool ContadorCupomFiscal(char* contador);
    virtual bool NumeroSerie(std::string* serie);
    virtual bool SubTotal(CY& subtotal);
    virtual bool UltimoItemVendido(WORD& item);
    virtual bool DataMovimento(WORD& data);
    virtual bool VerificaTruncamento(bool& trunca);
    virtual bool DataUltimaReducaoZ(char* data);
    virtual bool DataHoraReducao(WORD& data, int32_t& hora);
    virtual bool DataHoraImpressora(WORD& data, DWORD& hora);
    // The MFD's fiscal file (Ato COTEPE/ICMS 17/04 layout) of the documents
    // COO `coo` to `coo`, written to `arquivo`.
    virtual bool ArquivoMFDDoCOO(const std::string& arquivo, int32_t coo);
};
