#pragma once
// Helpers that the Daruma driver's files share: the framework's function
// shapes, answer buffers, texts cut to the framework's widths, amount texts.
// Internal to the driver.
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "printer/core/AuxiliaresDriver.h"
#include "printer/core/Registros.h"

namespace daruma_interno {

// The maker's function shapes: the short ones that many functions share are
// named by their arguments (T text, I int, PI int*); a longer one is named
// after the function it holds.
using Fn0 = int (*)();
using FnT = int (*)(char*);
using FnTT = int (*)(char*, char*);
using FnTTT = int (*)(char*, char*, char*);
using FnCCDAbrirSimplificado = int (*)(char*, char*, char*, char*);
using FnI = int (*)(int);
using FnPI = int (*)(int*);
using FnLerDecimaisInt = int (*)(int*, int*);
using FnVender = int (*)(char*, char*, char*, char*, char*, char*, char*, char*);

inline constexpr int kSucessoFramework = 1;

// Shared with the other brands' drivers.
using lumeta_driver::Apara;
using lumeta_driver::ComZeros;
using lumeta_driver::DigitosValor;
using lumeta_driver::CopiaSobre;

// A text handed to the framework: a zero-filled buffer one byte longer than
// the framework's width, holding at most that many characters, so the
// framework never sees (or writes into) the caller's memory.
class CTextoFramework {
public:
    CTextoFramework(const std::string& texto, size_t largura);
    CTextoFramework(const char* texto, size_t largura);
    char* Dados() { return m_dados.data(); }

private:
    std::vector<char> m_dados;
};

// A zero-filled buffer for an answer of the framework: the documented size
// counts the answer's terminating zero.
class CRespostaFramework : public lumeta_driver::CBufferResposta {
public:
    explicit CRespostaFramework(size_t tamanho) : CBufferResposta(tamanho, Leitura::SemTerminador, 4096) {}
};

// The caller's text (null reads as empty).
std::string Texto(const char* texto);
// The pieces of a list text: cut at each separator, trimmed, empty pieces
// kept; a separator at the very end opens no further piece, and an empty text
// has no piece.
std::vector<std::string> DivideLista(const std::string& texto, char separador);
// The amount's digits with two decimals, cut not rounded, sign dropped
// (1.234,5 -> 123450).
// A number text for the framework; empty when it does not fit the width (a
// number cut to its leading digits would be another number).
std::optional<std::string> CabeOuRecusa(const std::string& texto, size_t largura);
// Copies at most n characters of the text and a zero into the caller's buffer.
void CopiaComTerminador(char* destino, const std::string& texto, size_t n);
// The non-fiscal totalizers of the information answer: twenty names of 15
// characters, then twenty amounts of 13 digits; unnamed places are skipped.
std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> TotalizadoresDaResposta(const std::string& resposta);
// The payment forms of a list: every named piece, numbered by its place.
std::vector<_REG_JQIMP_MEIO_PAGAMENTO> FormasDaLista(const std::string& resposta, char separador);
// The tax rates of a list: "T" ICMS or another letter ISS, then the rate in
// hundredths; pieces without digits or with rate 0 give no entry.
std::vector<_REG_JQIMP_ALIQUOTA> AliquotasDaLista(const std::string& resposta, char separador);

}  // namespace daruma_interno
