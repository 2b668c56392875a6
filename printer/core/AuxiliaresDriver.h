#pragma once
// Small pieces that the brands' drivers use the same way: trimming, number
// texts written and read, the refusal of a number text too wide for its field,
// copies into the caller's buffer and over a file, an item's total worked out,
// a message that closes by itself, and zeroed answer buffers with room to
// spare behind the maker's documented size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "platform/win/WinTypes.h"

namespace lumeta_driver {

// Blanks, tabs and line ends off both ends.
std::string Apara(const std::string& texto);
// The text up to its zero or n characters, whichever comes first; empty for
// a null text or n <= 0.
std::string Corta(const char* texto, int n);
// The amount with that many decimals (cut, not rounded), as its digits only.
std::string DigitosValor(CY valor, int casas = 2);
// The number in decimal digits, zero-padded to at least `largura` (a minus
// sign goes before the zeros); never through the C locale.
std::string ComZeros(long long numero, int largura);
// A number text that must go whole fits its field: cut, it would be another
// number, so a longer one is refused instead.
inline bool Cabe(const std::string& texto, size_t largura) { return texto.size() <= largura; }
// Copies the text and its zero into the caller's buffer (nothing when it is
// null); the caller's buffer is sized for what is copied.
void CopiaParaCaller(char* destino, const std::string& texto);
// Copies over the destination (replacing it); false when it cannot.
bool CopiaSobre(const std::string& origem, const std::string& destino);
// A number text as a number; 0 when it is not one or does not fit.
uint16_t TextoUI2(const std::string& texto);
uint32_t TextoUI4(const std::string& texto);
// A figure the maker answered whole: exactly `largura` characters, each a
// digit (0: one digit or more, blanks around them allowed). A call that says
// success but wrote nothing, part of its figure or something else carries no
// figure, and the driver answers a failure then, never a zero.
bool FiguraInteira(const std::string& resposta, size_t largura);
// How many times a driver asks for a figure whose answer did not come whole
// before it gives the read up as failed (a query changes nothing on the
// printer, so asking again is safe).
inline constexpr int kLeiturasFigura = 3;
// The amount of a figure answered whole, with `casas` implied decimals;
// nothing when the answer is not whole.
std::optional<CY> QuantiaInteira(const std::string& resposta, size_t largura, int casas = 2);
// A date the maker answered whole: exactly `largura` digits, day, month and
// a year of two or four digits, naming a real day (one past the days the
// system holds gives 0, as DataImpressoraParaDMA reads it). With
// `zerosValem`, all zeros is a whole answer too: a date the printer does not
// hold yet (no day open, no reduction made), which gives 0. Anything else
// (nothing, part of the date, letters, a day that is none) is no date.
bool DataInteira(const std::string& resposta, size_t largura, bool zerosValem, DMA* dia);
// A time the maker answered whole: six digits, hours, minutes and seconds of
// a real time; `hhmmss` gets them as one number.
bool HoraInteira(const std::string& resposta, uint32_t* hhmmss);
// Price times quantity (both in ten-thousandths) as the printer charges it,
// in ten-thousandths of whole cents: cut, or rounded half up.
int64_t TotalItemCalculado(int64_t precoDezMil, int64_t quantidadeDezMil, bool trunca);
// The message window with the text, closing by itself after the period.
void MostraMensagemTemporizada(const std::string& texto, DWORD milissegundos);

// A zeroed buffer for a maker's answer. Only the documented size is read
// back; the room behind it keeps a longer answer from running over memory
// that is not the buffer's.
class CBufferResposta {
public:
    // How much of the documented size an answer may fill: all of it, or all
    // but the place of its terminating zero.
    enum class Leitura { Inteira, SemTerminador };

    CBufferResposta(size_t tamanho, Leitura leitura, size_t folga);
    char* Dados() { return m_dados.data(); }
    // The answer up to its zero, never past what the documented size allows.
    std::string Texto() const;

private:
    size_t m_limite;
    std::vector<char> m_dados;
};

}  // namespace lumeta_driver
