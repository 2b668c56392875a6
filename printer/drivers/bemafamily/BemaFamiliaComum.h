#pragma once
// Small helpers that the drivers of the Bematech family (Bematech, Elgin,
// Sweda and their shared steps) share: the maker's function shapes, vendor
// buffers with room to spare, texts cut and written back, amounts as digit
// texts. Internal to those drivers.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "printer/core/AuxiliaresDriver.h"

namespace bemafamilia_interno {

// The maker's function shapes. Text arguments are char*, as the maker declares
// them. The short shapes that many functions share are named by their arguments
// (T text, I int, PI int*); a longer one is named after the function it holds.
using Fn0 = int (*)();
using FnT = int (*)(char*);
using FnTT = int (*)(char*, char*);
using FnTTT = int (*)(char*, char*, char*);
using FnI = int (*)(int);
using FnPI = int (*)(int*);
using FnRetornoImpressora = int (*)(int*, int*, int*);
using FnVerificaEstadoImpressora = int (*)(int*, int*, int*);
// RetornoImpressoraMFD or VerificaEstadoImpressoraMFD, as the brand names it.
using FnRetornoImpressoraMFD = int (*)(int*, int*, int*, int*);
using FnTI = int (*)(char*, int);
using FnVendeItem = int (*)(char*, char*, char*, char*, char*, int, char*, char*, char*);
using FnVendeItemDepartamento = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*);
using FnImprimeChequeMFD = int (*)(char*, char*, char*, char*, char*, char*, char*, char*);
using FnFormatoDadosMFD = int (*)(char*, char*, char*, char*, char*, char*, char*);
using FnImprimeCheque = int (*)(char*, char*, char*, char*, char*, char*);
using FnDownloadMFD = int (*)(char*, char*, char*, char*, char*);
using FnReproduzirMemoriaFiscalMFD = int (*)(char*, char*, char*, char*, char*);
using FnArquivoMFD = int (*)(char*, char*, char*, char*, char*, int, char*, char*, int);
using FnSintegra = int (*)(int, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                           char*);

inline constexpr int kSucessoFornecedor = 1;

// Shared with the other brands' drivers.
using lumeta_driver::Apara;
using lumeta_driver::ComZeros;
using lumeta_driver::Corta;
using lumeta_driver::DigitosValor;
using lumeta_driver::CopiaParaCaller;
using lumeta_driver::CopiaSobre;

// A zeroed buffer for the maker's answer: the answer may fill the maker's
// documented size whole.
class CBufferFornecedor : public lumeta_driver::CBufferResposta {
public:
    explicit CBufferFornecedor(size_t tamanho) : CBufferResposta(tamanho, Leitura::Inteira, 1024) {}
};

// Copies the text and its zero over the caller's buffer (the text is never
// longer than what the buffer held).
inline void EscreveDeVolta(char* buffer, const std::string& texto) { CopiaParaCaller(buffer, texto); }
// Cuts the caller's text to n characters in place (the caller sees what is sent).
std::string CortaDeVolta(char* buffer, int n);
std::vector<std::string> Divide(const std::string& texto, char separador);

}  // namespace bemafamilia_interno
