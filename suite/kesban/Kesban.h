#pragma once
// Kesban: the suite's scale library ("kesban.dll" -> libkesban.so). One scale
// on one serial port, spoken to with our own request/answer protocol (see
// README.md): the till sends ENQ, the scale answers STX, the weight text, ETX.
// Every call answers true on success; a failure writes its reason into the
// message buffer. Text buffers are kKesbanTamanhoTexto bytes and are zeroed
// by the calls before they write.
#include <cstddef>

inline constexpr size_t kKesbanTamanhoTexto = 260;

// The registry setting of the longest wait of one reading, in milliseconds
// (HKLM "SOFTWARE\ZT Rezoruvi\Kesban", DWORD "EsperaLeitura"; default 500).
inline constexpr const char* kKesbanChave = "SOFTWARE\\ZT Rezoruvi\\Kesban";
inline constexpr const char* kKesbanValorEspera = "EsperaLeitura";
inline constexpr unsigned kKesbanEsperaPadrao = 500;

// The texts the library answers with.
inline constexpr const char* kKesbanNaoResponde = "Balança não responde";

// Starts the library's use (idempotent).
bool InicializaBalanca();
// Ends it: every port still open is closed and its handle becomes invalid.
bool FinalizaBalanca();
// Opens the port that the serial device map names "COM<porta>" with the
// given line settings, Windows codes: parity 0 none, 1 odd, 2 even; stop
// bits 0 one, 2 two. An unsupported setting, an unmapped port or a device
// that will not open answers false with a message and opens nothing.
bool AbrePortaSerial(void** handle, int porta, int baud, int bitsDados, int paridade, int bitsParada,
                     char* mensagem);
// One reading: `peso` gets the weight text as the scale sent it; `resposta`
// the whole answer in printable form, `dispositivo` the port's device path,
// `reservado` stays empty. A silent scale answers false after the wait with
// kKesbanNaoResponde; any other answer than a framed weight answers false
// with the scale's own text.
bool LeituraBalanca(void* handle, char* peso, char* resposta, char* dispositivo, char* reservado, char* mensagem);
// Closes a port opened by AbrePortaSerial; false for an unknown handle.
bool FechaPortaSerial(void* handle);
