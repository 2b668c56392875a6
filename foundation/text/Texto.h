#pragma once
// Operations on the system's Windows-1252 texts: character filters, trims and
// padding, case and accent tables, the OEM code page, character escaping,
// packed decimal digits and the text templates. Buffer forms work in place on
// zero-terminated texts that the caller owns and sizes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/Brancos.h"
#include "platform/win/WinTypes.h"

// TextoAparado (two-sided trim) and CopiaParaCampo (copy into a fixed-width
// field) come from platform/win/Brancos.h, shared with the Windows layer.

// Case of a Windows-1252 byte (accented letters included).
unsigned char MaiusculaCP1252(unsigned char c);
std::string ParaMaiusculas(const std::string& texto);
std::string ParaMinusculas(const std::string& texto);
bool IguaisSemCaixa(const std::string& a, const std::string& b);

// Digits 0-9 of the source into the destination (terminated); 0 when either is null.
int32_t CopiaSomenteDigitos(const char* origem, char* destino);
char* SomenteDigitos(char* buffer);
std::string SomenteDigitosStr(const std::string& texto);
char* SomenteDigitosPonto(char* buffer);      // digits and '.'
char* SomenteDigitosVirgula(char* buffer);    // digits and ','
// True when every character is a digit, a space, '-', '.' or '/'.
bool SomenteDigitosSeparadores(const char* texto);

char* TiraBrancosDireita(char* buffer);
std::string TiraBrancosDireitaStr(const std::string& texto);
char* TiraBrancosEsquerda(char* buffer);
// Cuts the text to the length or pads it with spaces; texts stay below 400
// characters and a length of 399 or more is not padded.
char* CompletaBrancos(char* buffer, int32_t tamanho);
// Zero bytes from the end of the text up to the length.
char* CompletaZeros(char* buffer, int32_t tamanho);
char* TiraAspas(char* buffer);
std::string TiraAspasStr(const std::string& texto);
const char* ProcuraCaractere(const char* texto, char c);

void ConverteAnsiParaOem(std::string& texto);
char* ConverteOemParaAnsi(char* buffer);
char* TiraAcentos(char* buffer);
std::string TiraAcentosStr(const std::string& texto);

// Every byte whose flag is set becomes the marker and two upper-case hex digits.
std::string CodificaCaracteres(const std::string& texto, char marcador, const bool escapar[256]);
std::string CodificaURL(const std::string& texto);
std::string CodificaIgual(const std::string& texto);

// Packed decimal: two characters a byte, high nibble first (A ends the text,
// D '-', E '.', F '/'). `saida` holds 2n + 1 bytes.
void DescompactaBCD(char* saida, const BYTE* dados, int32_t n);
void CompactaBCD(const char* texto, BYTE* saida, int32_t n);
char NibbleParaCaractere(BYTE nibble);

// Text templates: "*D", "*C", "*GD", "*GC" and the line codes "*DMA", "*MA", "*N".
inline constexpr size_t kTamanhoMaximoModelo = 500;
int32_t CodigosDoModelo(const char* modelo);
// Length of the code at the asterisk (0 when none) and its kind (1 D, 2 C, 3 GD, 4 GC, 0 a line code).
int32_t ClassificaCodigoModelo(const char* asterisco, int32_t& tipo);
std::string PreencheModelo(const char* modelo, const std::string& textoD, const std::string& textoC,
                           const std::string& textoGD, const std::string& textoGC, const std::string& linhas);
