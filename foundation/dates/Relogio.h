#pragma once
// The system's clock. Every "now" of the system comes from here, never from
// the operating system directly, because a machine-wide setting can shift it:
// the string value ZT_DATETIME of HKLM
// "SYSTEM\CurrentControlSet\Control\Session Manager\Environment", laid out as
//     on;d/m/yyyy;h:m:s:ms;d/m/yyyy;h:m:s:ms
//     flag  simulated start S   real local moment R at which it was set
// When the flag is not 0 the clock shows S at the real moment R and runs on at
// real speed (now = N - R + S). The value is read anew at every call.
// A value with fewer than 15 fields, or whose S or R is no real calendar
// moment (month 13, 31 April, 25 o'clock ...), leaves the clock unshifted: a
// mistyped setting must not make every clock call of a server fail.
//
// Tests pin the clock with ZTClockOverride (foundation/dates/ZTClockOverride.h)
// or write the setting with GravaDataHoraSimulada. The packed day number ends
// on 31/12/2026: never let a test depend on the real date.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

#ifndef ZT_SYSTEMTIME_DEFINED
#define ZT_SYSTEMTIME_DEFINED
// The Windows calendar record and 64-bit file time (100 ns units since 1601).
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;   // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);
#endif

inline constexpr const char* kChaveDataHoraSimulada = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr const char* kValorDataHoraSimulada = "ZT_DATETIME";

// 100-ns ticks in the file-time scale.
inline constexpr ULONGLONG kTicksPorMilissegundo = 10000ull;
inline constexpr ULONGLONG kTicksPorSegundo = 10000000ull;

ULONGLONG FileTimeParaTicks(const FILETIME& ft);
FILETIME TicksParaFileTime(ULONGLONG ticks);

// Calendar record to file time; a record that names no real moment throws
// CZTException (module 1, ERROR_INVALID_PARAMETER).
void Helper_SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
ULONGLONG Helper_SystemTimeToFileTime(const SYSTEMTIME& st);
// File time to calendar record (weekday filled); false for values past the calendar.
bool FileTimeParaSystemTime(ULONGLONG ticks, SYSTEMTIME& st);
SYSTEMTIME MontaSystemTime(WORD dia, WORD mes, WORD ano, WORD hora = 0, WORD minuto = 0, WORD segundo = 0,
                           WORD milissegundo = 0);

// Where the real local time comes from: the machine's clock unless a test has
// installed its own source (see ZTClockOverride). An empty function restores
// the machine's clock. The source returns a local file time. Returns the
// source that was installed before (empty for the machine's clock).
using FonteHoraReal = std::function<ULONGLONG()>;
FonteHoraReal DefineFonteHoraReal(FonteHoraReal fonte);
// The real local time as the machine's clock gives it, ignoring any source.
ULONGLONG HoraLocalDaMaquina();

// The text of ZT_DATETIME; empty when missing.
std::string LeValorDataHoraSimulada();
// The clock's local time as a file time (the algorithm above).
ULONGLONG PegaFileTimeLocalAgora();
SYSTEMTIME GetCurrentTime_LocalTime();
ULONGLONG GetCurrentTime_SystemTimeAsFileTime();
SYSTEMTIME GetCurrentTime_SystemTime();
// Seconds since 1970 (UTC) of the clock's local time, daylight saving left to
// the platform; 0 for a year before 1900.
int64_t PegaAgoraCTime();
// The clock's local time as an OLE date (days since 30/12/1899 and the fraction of the day).
double PegaAgoraOleDateTime();
int32_t PegaAgoraTime32();

// DD/MM/YYYY or DD/MM/YY.
std::string PegaDataHojeTexto(bool anoQuatroDigitos);
// MM/YYYY or MM/YY.
std::string PegaMesHojeTexto(bool anoQuatroDigitos);
// Today's DMA (this month's MA). A clock outside 1927-2026 has no day number
// there and gives 0 rather than a day of the wrong century. With the alternate
// flag, the alternate counts (no caller uses them).
uint16_t PegaDMAHoje(bool contagemAlternativa = false);
uint16_t PegaMAHoje(bool contagemAlternativa = false);

uint32_t PegaMinutosAgora();    // h * 60 + m
uint32_t PegaHoraHHMMSS();      // h * 10000 + m * 100 + s
uint32_t PegaSegundosAgora();   // h * 3600 + m * 60 + s
uint16_t PegaHoraHHMM();        // h * 100 + m
std::string PegaHoraHHMMTexto();
void PegaHoraTexto(char* buffer);        // hh:mm:ss, 9 bytes
void PegaHoraMilisTexto(char* buffer);   // hh:mm:ss.mmm, 13 bytes
std::string PegaHoraTextoStr();
std::string SegundosParaTexto(uint32_t segundos, uint32_t* horas = nullptr, uint32_t* minutos = nullptr,
                              uint32_t* segs = nullptr);
std::string PegaHoraAgoraTexto();
std::string PegaDataHoraAgoraTexto(bool anoQuatroDigitos);

// Times of day as numbers. tipo 0: counted since midnight; tipo 1: packed
// digits. largura 0: to the minute; largura 1: to the second. So (0, 0) is
// minutes since midnight, (0, 1) seconds since midnight, (1, 0) hhmm and
// (1, 1) hhmmss. Other kinds or widths give 0 / leave the outputs alone.
uint32_t MontaHoraDia(int tipo, int largura, uint32_t horas, uint32_t minutos, uint32_t segundos);
void DesmontaHoraDia(uint32_t valor, int tipo, int largura, uint32_t* horas, uint32_t* minutos, uint32_t* segundos);

// Converters between the four forms; where the target has seconds and the
// source has none, `segundos` supplies them (60 or more become 59).
uint32_t HHMMSSParaHHMM(uint32_t hhmmss, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);
uint32_t HHMMParaHHMMSS(uint32_t hhmm, uint32_t segundos, uint32_t* h = nullptr, uint32_t* m = nullptr,
                        uint32_t* s = nullptr);
uint32_t SegundosParaMinutos(uint32_t segundos, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);
uint32_t MinutosParaSegundos(uint32_t minutos, uint32_t segundos, uint32_t* h = nullptr, uint32_t* m = nullptr,
                             uint32_t* s = nullptr);
uint32_t SegundosParaHHMMSS(uint32_t segundos, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);
uint32_t HHMMSSParaSegundos(uint32_t hhmmss, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);
uint32_t MinutosParaHHMM(uint32_t minutos, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);
uint32_t HHMMParaMinutos(uint32_t hhmm, uint32_t* h = nullptr, uint32_t* m = nullptr, uint32_t* s = nullptr);

// hh:mm texts. Valid: only digits and ':'; hours 0 with any minutes, 1-23
// with minutes up to 59.
bool HoraTextoValida(const char* texto);
bool HoraTextoValida(const std::string& texto);
uint32_t TextoParaMinutos(const char* texto);
uint32_t TextoParaMinutos(const std::string& texto);
void MinutosParaTexto(uint32_t minutos, char* buffer);   // "%02d:%02d", 6 bytes for 0..5999 minutes
std::string MinutosParaTextoStr(uint32_t minutos);

// The text of ZT_DATETIME for a start S set at the real local moment R.
std::string MontaValorDataHoraSimulada(bool ligado, const SYSTEMTIME& inicio, const SYSTEMTIME& momentoReal);
// Switches the shift on for every process of this installation: the clock
// shows `inicio` now and runs on from it. Returns the registry's result.
LONG GravaDataHoraSimulada(const SYSTEMTIME& inicio);
// Removes the setting: the clock is the machine's again.
LONG ApagaDataHoraSimulada();
