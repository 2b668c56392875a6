#pragma once
// Small helpers that the Epson driver's files share: the maker's function
// shapes, answer buffers with room to spare, fields of fixed-position
// answers, texts cut and written back, amounts as digit texts. Internal to
// the driver.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "printer/core/AuxiliaresDriver.h"

namespace epson_interno {

// Why a TEF receipt asked for in the managerial report does not print.
inline constexpr const char* kTextoSemRelatorioGerencialTEF =
    "As impressoras fiscais Epson não têm relatório gerencial: o comprovante TEF não pode ser impresso.";

// The maker's function shapes. Text arguments are char*, as the maker declares
// them. The short shapes that many functions share are named by their arguments
// (T text, I int, PI int*); a longer one is named after the function it holds.
using Fn0 = int (*)();
using FnI = int (*)(int);
using FnPI = int (*)(int*);
using FnT = int (*)(char*);
using FnTT = int (*)(char*, char*);
using FnTI = int (*)(char*, int);
using FnConfigFormaPagamentoEx = int (*)(int, char*);
using FnFecharCupom = int (*)(int, int);
// EPSON_Fiscal_Desconto_Acrescimo_Item and _Subtotal.
using FnDescontoAcrescimo = int (*)(char*, int, int, int);
using FnAbrirCupom = int (*)(char*, char*, char*, char*, int);
using FnRelatorioFiscalRZ = int (*)(char*, char*, int, char*);
using FnAbrirCCD = int (*)(char*, char*, int, char*);
using FnObterEstadoImpressoraEX = int (*)(char*, char*, char*, char*);
using FnPagamento = int (*)(char*, char*, int, char*, char*);
using FnVenderItem = int (*)(char*, char*, char*, int, char*, char*, int, char*, int);
using FnLeituraMF = int (*)(char*, char*, int, int, char*, int, int);
using FnDadosMF = int (*)(char*, char*, int, int, int, int, char*);
using FnBinarios = int (*)(char*, char*, int, char*, char*);
using FnSintegra = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*);
using FnArquivosMF = int (*)(char*, char*, int, int, int, int, char*, char*, char*);

inline constexpr int kSucessoFornecedor = 0;

// Shared with the other brands' drivers.
using lumeta_driver::Apara;
using lumeta_driver::ComZeros;
using lumeta_driver::Corta;
using lumeta_driver::DigitosValor;
using lumeta_driver::CopiaParaCaller;
using lumeta_driver::CopiaSobre;

// A zeroed buffer for the maker's answer: the documented size counts the
// answer's terminating zero.
class CBufferEpson : public lumeta_driver::CBufferResposta {
public:
    explicit CBufferEpson(size_t tamanho) : CBufferResposta(tamanho, Leitura::SemTerminador, 1024) {}
};

// The characters [pos, pos + n) of a text, as far as it goes.
std::string Campo(const std::string& texto, size_t pos, size_t n);
// Copies the text and its zero over the caller's buffer (never longer than
// what the buffer held).
inline void EscreveDeVolta(char* buffer, const std::string& texto) { CopiaParaCaller(buffer, texto); }
// Every character of `tira` taken out of the text.
std::string Remove(const std::string& texto, const char* tira);
// "," before the last two characters (the text padded with zeros to 3 first).
std::string ComVirgula(std::string texto);
// Copies exactly the text's characters, without a zero.
void CopiaSemZero(char* destino, const std::string& texto);
// True when every character is a digit (and there is at least one).
bool SoDigitos(const std::string& texto);

}  // namespace epson_interno
