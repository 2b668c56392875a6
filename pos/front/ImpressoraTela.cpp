/*
 * Passes each call straight to a global function of the printer library and returns its result
 * unchanged, keeping no state; only the journal file request checks its argument first.
 */
#include "pos/front/ImpressoraTela.h"

#include "printer/core/Lumeta.h"

// The leading :: is needed here and in the methods below that share their name with the library's
// function: without it the call would find the member itself and recurse without end.
bool CImpressoraTela::TemCupomAberto(bool* aberto) { return ::TemCupomAberto(aberto); }
bool CImpressoraTela::NumeroCupom(char* numero) { return ::NumeroCupom(numero); }
bool CImpressoraTela::ContadorCupomFiscal(char* contador) { return ::ContadorCupomFiscal(contador); }
bool CImpressoraTela::NumeroSerie(std::string* serie) { return ::NumeroSerieImpressora(serie); }
bool CImpressoraTela::SubTotal(CY& subtotal) { return ::SubTotal(subtotal); }
bool CImpressoraTela::UltimoItemVendido(WORD& item) { return ::UltimoItemVendido(item); }
bool CImpressoraTela::DataMovimento(WORD& data) { return ::DataMovimento(data); }
bool CImpressoraTela::VerificaTruncamento(bool& trunca) { return ::VerificaTruncamento(trunca); }
bool CImpressoraTela::DataUltimaReducaoZ(char* data) { return ::DataUltimaReducaoZ(data); }
bool CImpressoraTela::DataHoraReducao(WORD& data, int32_t& hora) { return ::DataHoraReducao(data, hora); }
bool CImpressoraTela::DataHoraImpressora(WORD& data, DWORD& hora) { return ::DataHoraImpressora(data, hora); }
// A zero or negative COO returns false before the library is called, so no file is asked for; the
// cast would otherwise turn -1 into 4294967295. COO 123 is passed as both ends, 123 to 123.
bool CImpressoraTela::ArquivoMFDDoCOO(const std::string& arquivo, int32_t coo) {
    // Kind 2: the range is of COOs.
    return coo > 0 && ::GerarArquivoMFD(arquivo, 2, static_cast<DWORD>(coo), static_cast<DWORD>(coo));
}
