#pragma once
// Packed day numbers (DMA), month codes (MA), month-file keys (ChaveMA) and
// integration keys (ChaveIntegracao): building, splitting, texts, parsing,
// validation and weekdays.
//
// A DMA counts days from 1 = 1 January 1848 with every fourth year a leap
// year (1900 too); years live in a two-digit window, 27..99 = 1927..1999 and
// 00..26 = 2000..2026, so the valid values run from 28856 (01/01/1927) to
// 65380 (31/12/2026) and agree with the Gregorian calendar there. 0 = no date.
// An MA is (year - 1848) * 12 + month, 949..2148; 0 = no month.
// Every year argument may have two or four digits: only year % 100 is used.
// Text buffers belong to the caller: 11 bytes hold the longest date text
// (DD/MM/YYYY), 8 bytes the longest month text (MM/YYYY).
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

using DMA = uint16_t;
using MA = uint16_t;
// Bits 0-11: the MA of the month file; bits 12-31: the record's number there.
using ChaveMA = uint32_t;

// (number << 8) | module code, and the day of the movement.
struct ChaveIntegracao {
    int32_t lChave;
    uint16_t iDMA;
};
static_assert(sizeof(ChaveIntegracao) == 8);

// A month key with a 16-bit value beside it.
struct ChaveMAValor {
    uint32_t ulChaveMA;
    uint16_t iValor;
};
static_assert(sizeof(ChaveMAValor) == 8);

inline constexpr DMA kDMAMinimo = 28856;
inline constexpr DMA kDMAMaximo = 65380;
inline constexpr MA kMAMinimo = 949;
inline constexpr MA kMAMaximo = 2148;

// A day past the month's end becomes its last day (29/02 of a year that is not
// a multiple of 4 becomes 28/02); month 13 gives the same day of January of
// the next year; (0, 0, 0) gives 0. A month above 13 has no date: 0.
DMA MontaDMA(uint16_t dia, uint16_t mes, uint16_t ano);
// The same for a four-digit year, which must lie in the window: a year
// outside 1927-2026 has no day number and gives 0, never the day of the
// window's year with the same two last digits (2027 is not 1927).
DMA MontaDMAAnoCompleto(uint16_t dia, uint16_t mes, uint16_t anoQuatroDigitos);
// Any out pointer may be null; the year has four digits. 0 gives 0/0/0.
void DesmontaDMA(DMA dma, uint16_t* dia, uint16_t* mes, uint16_t* ano);
void DesmontaDMA(DMA dma, uint16_t& dia, uint16_t& mes, uint16_t& ano);

MA MontaMA(uint16_t mes, uint16_t ano);
// Returns the four-digit year; either out pointer may be null.
uint16_t DesmontaMA(MA ma, uint16_t* mes, uint16_t* ano);
MA DMAParaMA(DMA dma);
// The day of the month of the code, clamped to its last day; 0 for the code 0.
DMA DiaMAParaDMA(uint16_t dia, MA ma);
DMA DiaPtrMAParaDMA(uint16_t dia, const MA* ma);

// DD/MM/YY, or DD/MM/YYYY with the flag; 0 gives 00/00/00 or 00/00/0000.
void DMAParaTexto(DMA dma, char* buffer, bool anoQuatroDigitos);
void FormataDMAAno2(DMA dma, char* buffer);
void FormataPtrDMAAno2(const DMA* dma, char* buffer);
void FormataPtrDMA(const DMA* dma, char* buffer, bool anoQuatroDigitos);
// MM/YY, or MM/YYYY with the flag.
void MAParaTexto(MA ma, char* buffer, bool anoQuatroDigitos);

// DD/MM/YY, DD/MM/YYYY, DDMMYY or DDMMYYYY with any separators (only the
// digits of the first 14 characters count; with 8 digits the century must be
// 19 or 20 and only the window decides it). A text that is no real date
// (day 0, month outside 1-12, a day past the month's end) gives 0.
DMA TextoParaDMA(const char* texto);
DMA TextoParaDMA(const std::string& texto);
// A date a fiscal printer's clock answered, in the forms above. Such a clock
// never reads a year before 2000, so its two-digit year is always 20yy: a
// year past the last day of the window (31/12/2026) gives 0, never the same
// day of the 1900s that TextoParaDMA's window would make of it.
DMA DataImpressoraParaDMA(const std::string& texto);
// True when the date text, read as DataImpressoraParaDMA reads it, names a
// year past the window (so a 0 from it is no unreadable text but a day the
// system cannot hold).
bool DataImpressoraAposJanela(const std::string& texto);
// The printer's date text as a person reads it, DD/MM/YYYY (the two-digit
// year read as 20yy), also for a year past the window; a text of neither 6
// nor 8 digits comes back as it is.
std::string DataImpressoraLegivel(const std::string& texto);

// MM/YY; a month outside 1-12 gives 0.
MA TextoParaMA(const char* texto);
MA TextoParaMA(const std::string& texto);

// With at most 5 digits and no required day, the text is a month (1-12, or 13
// when accepted); otherwise a whole date as TextoParaDMA reads it.
bool ValidaTextoData(const char* texto, bool exigeDia, bool aceitaMes13);
bool TextoDataValido(const char* texto, bool exigeDia);
bool TextoDataValido(const std::string& texto, bool exigeDia);

bool DMAValido(DMA dma);
bool MAValido(MA ma);
constexpr DMA DMAMinimo() { return kDMAMinimo; }
constexpr DMA DMAMaximo() { return kDMAMaximo; }
constexpr MA MAMinimo() { return kMAMinimo; }
constexpr MA MAMaximo() { return kMAMaximo; }

// 1 = Sunday .. 7 = Saturday; 0 for a value that is no date. With the
// alternate flag the value is a count of the alternate day count below.
uint16_t PegaDiaSemana(uint32_t dma, bool contagemAlternativa = false);
// "Domingo" .. "Sábado" ("Dom" .. "Sáb" abbreviated); empty for no date.
std::string NomeDiaSemana(uint32_t dma, bool abrevia = false, bool contagemAlternativa = false);

// (ma & 0xFFFF) | (numero << 12) in 32 bits: numbers above 1048575 lose their top bits.
ChaveMA MontaChaveMA(MA ma, uint32_t numero);
MA PegaMADaChave(ChaveMA chave);
uint32_t NumeroDaChaveMA(ChaveMA chave);
// Both outputs are filled (a null pointer is skipped); the MA is also returned.
MA DesmontaChaveMA(ChaveMA chave, MA* ma, uint32_t* numero);
MA DesmontaChaveMA(ChaveMA chave, MA& ma, uint32_t& numero);
// The month as MM/YY into the buffer; the number through the pointer.
void ChaveMAParaTexto(ChaveMA chave, char* buffer, uint32_t* numero);
void MADaChaveParaTexto(ChaveMA chave, char* buffer);
// MMYY-NNNNNN: "0314-000025"; the key 0 gives "0000-000000".
std::string FormataChaveMA(ChaveMA chave);
// Reads MMYY-N; 0 when the month is not 1-12 or the number is not 1..1048575.
ChaveMA TextoParaChaveMA(const char* texto);
ChaveMA TextoParaChaveMA(const std::string& texto);
// From an MM/YY text and a number.
ChaveMA MontaChaveMATexto(const char* texto, uint32_t numero);
// -1, 0 or 1: months first, then the whole keys as unsigned numbers.
int ComparaChaveMA(ChaveMA a, ChaveMA b);

// Integration keys: word = (numero << 8) | module code, with the day beside it.
ChaveIntegracao* MontaChaveIntegracao(ChaveIntegracao* chave, int32_t numero, BYTE modulo, DMA dma);
ChaveIntegracao& MontaChaveIntegracao(ChaveIntegracao& chave, int32_t numero, BYTE modulo, DMA dma);
ChaveIntegracao* MontaChaveIntegracao(int32_t numero, BYTE modulo, DMA dma, ChaveIntegracao* chave);
ChaveIntegracao& MontaChaveIntegracao(int32_t numero, BYTE modulo, DMA dma, ChaveIntegracao& chave);
int32_t NumeroDaChaveIntegracao(const ChaveIntegracao& chave);
BYTE ModuloDaChaveIntegracao(const ChaveIntegracao& chave);
DMA DataDaChaveIntegracao(const ChaveIntegracao& chave);
void DesmontaChaveIntegracao(const ChaveIntegracao& chave, int32_t* numero, BYTE* modulo, DMA* dma);
// The compact 32-bit form relative to a base day: numero << 12 | modulo << 7
// (module codes below 32) | s << 6 | |dma - base| & 0x3F, s = 1 before the base.
uint32_t CompactaChaveIntegracao(const ChaveIntegracao& chave, DMA base);
ChaveIntegracao ExpandeChaveIntegracao(uint32_t compacta, DMA base);
ChaveMAValor* MontaChaveMAValor(ChaveMAValor* registro, ChaveMA chave, uint16_t valor);
void DesmontaChaveMAValor(const ChaveMAValor& registro, ChaveMA* chave, uint16_t* valor);

// The alternate day count: 1 = 1 January 1850, every fourth year from 1852 a
// leap year. It is reached only through the alternate flags.
uint32_t DMAParaDiaAlternativo(DMA dma);
DMA DiaAlternativoParaDMA(uint32_t dia);
uint32_t MontaDiaAlternativo(uint16_t dia, uint16_t mes, uint16_t anoQuatroDigitos);
uint32_t TextoParaDiaAlternativo(const char* texto);          // digits DDMMYYYY
void DiaAlternativoParaTexto(uint32_t dia, char* buffer);      // DD/MM/YYYY, 11 bytes
// Month count: year * 12 + month - 22200 (1 = January 1850).
uint32_t TextoParaMesAlternativo(const char* texto);           // digits MMYYYY
void MesAlternativoParaTexto(uint32_t mes, char* buffer);      // MM/YYYY, 8 bytes

// "YYYY-MM-DD hh:mm:ss": the day (0 for a year outside 1927-2026), and the
// time hhmmss through `hora` (when given and the text is longer than 17
// characters).
DMA TimestampParaDMA(const char* texto, uint32_t* hora = nullptr);
// A time value (seconds since 1970) to its local day, and a day to its local midnight.
DMA Time32ParaDMA(int32_t tempo);
int64_t DMAParaTime(DMA dma);
int32_t DMAParaTime32(DMA dma);

// Month texts MM/YY, and a day of the alternate count (1 = 1 January 1850)
// as DD/MM/YYYY; buffers of 8 and 11 bytes.
void FormataMAAno2(uint16_t ma, char* buffer);
void FormataPtrMAAno2(const uint16_t* ma, char* buffer);
void FormataPtrDia1850(const uint32_t* dia, char* buffer);
