/*
 * Reads the local time, shifts it when the stored simulation setting asks for it, and formats or
 * packs the result for callers. A reading goes from HoraLocalReal, an installed source or the
 * machine's clock, to PegaFileTimeLocalAgora, which parses the registry text and applies the
 * shift. GetCurrentTime_LocalTime turns that into a calendar record, on which the date, time and
 * number getters build. The second half is pure conversion between counted, packed and textual
 * times of day and needs no clock. The only state shared in memory is the source pointer under its
 * mutex; the setting lives in the registry.
 */
#include "foundation/dates/Relogio.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/dates/Calendario.h"
#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTException.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Registry.h"

namespace {

constexpr int32_t kModuloRelogio = 1;
// One flag plus two moments of seven fields each: 1 + 7 + 7 = 15.
constexpr int kCamposDataHoraSimulada = 15;
// The ull operand makes the product 64-bit: 864,000,000,000 ticks do not fit in 32 bits.
constexpr ULONGLONG kTicksPorDia = 86400ull * kTicksPorSegundo;
// Days from 1 January 1601 (the file-time origin) to 1 January 1970.
constexpr int64_t kDias1601a1970 = 134774;
// Also keeps every valid record's tick count below 2^63, so it can be cast to int64_t.
constexpr WORD kAnoMaximoSystemTime = 30827;

// Guards the pointer g_fonte, not the function behind it, which runs outside the lock.
std::mutex g_mutexFonte;
std::shared_ptr<const FonteHoraReal> g_fonte;   // null: the machine's clock

// Copies the shared pointer under the lock and calls the source after releasing it. The copy keeps
// the function alive if another thread replaces it meanwhile, and a source that itself calls
// DefineFonteHoraReal does not deadlock.
ULONGLONG HoraLocalReal() {
    std::shared_ptr<const FonteHoraReal> fonte;
    {
        std::lock_guard trava(g_mutexFonte);
        fonte = g_fonte;
    }
    return fonte && *fonte ? (*fonte)() : HoraLocalDaMaquina();
}

// The month is checked before the day because the month length is looked up from it. wDayOfWeek is
// not examined, so a record with a wrong weekday still passes.
bool SystemTimeValido(const SYSTEMTIME& st) {
    if (st.wYear < 1601 || st.wYear > kAnoMaximoSystemTime) return false;
    if (st.wMonth < 1 || st.wMonth > 12) return false;
    if (st.wDay < 1 || st.wDay > zt_interno::DiasNoMesGregoriano(st.wYear, st.wMonth)) return false;
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// The file time of a record already known to be valid.
ULONGLONG TicksDe(const SYSTEMTIME& st) {
    // Years start at 1601, so the sum is never negative and the later unsigned cast is exact. 1
    // January 1970 gives 0 + 134774.
    const int64_t dias = zt_interno::DiasDesde1970(st.wYear, st.wMonth, st.wDay) + kDias1601a1970;
    const ULONGLONG msDoDia = ((st.wHour * 60ull + st.wMinute) * 60ull + st.wSecond) * 1000ull + st.wMilliseconds;
    return static_cast<ULONGLONG>(dias) * kTicksPorDia + msDoDia * kTicksPorMilissegundo;
}

// Reads "%u" as the C library does: blanks, an optional sign, at least one
// digit, wrapping at 32 bits.
bool LeUnsigned(const char*& p, uint32_t& valor) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // On failure `valor` is left alone, though `p` may already have moved past blanks and a sign.
    // On success `p` stands on the first character after the digits.
    bool negativo = false;
    if (*p == '+' || *p == '-') negativo = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<uint32_t>(*p++ - '0');
    // "-1" becomes 4294967295, which as a date or time field is then refused by the 16-bit check
    // in MontaDeCampos.
    valor = negativo ? 0u - v : v;
    return true;
}

// The fields of "%u;%u/%u/%u;%u:%u:%u:%u;%u/%u/%u;%u:%u:%u:%u" that could be read, in order.
int LeCamposDataHoraSimulada(const std::string& texto, uint32_t (&campos)[kCamposDataHoraSimulada]) {
    // Entry i is the character required right after field i, hence the index lidos - 1 once a
    // field has been counted.
    static constexpr char kSeparadores[kCamposDataHoraSimulada - 1] = {';', '/', '/', ';', ':', ':', ':',
                                                                       ';', '/', '/', ';', ':', ':', ':'};
    const char* p = texto.c_str();
    int lidos = 0;
    while (lidos < kCamposDataHoraSimulada) {
        if (!LeUnsigned(p, campos[lidos])) break;
        ++lidos;
        // The last field has no separator: stopping here keeps the index inside the table, and
        // text after the fifteenth number is ignored.
        if (lidos == kCamposDataHoraSimulada) break;
        if (*p != kSeparadores[lidos - 1]) break;
        ++p;
    }
    return lidos;
}

// Fields day, month, year, hour, minute, second, millisecond as a calendar record;
// false when a field does not fit or the record names no real moment.
bool MontaDeCampos(const uint32_t* c, SYSTEMTIME& st) {
    // Must come before the casts to WORD: a month of 65537 would otherwise be cut to 1 and pass as
    // January.
    for (int i = 0; i < 7; ++i) {
        if (c[i] > 0xFFFFu) return false;
    }
    st = MontaSystemTime(static_cast<WORD>(c[0]), static_cast<WORD>(c[1]), static_cast<WORD>(c[2]),
                         static_cast<WORD>(c[3]), static_cast<WORD>(c[4]), static_cast<WORD>(c[5]),
                         static_cast<WORD>(c[6]));
    return SystemTimeValido(st);
}

// Writes exactly two digits, the value modulo 100: 7 gives "07" and 107 also gives "07".
void Dois(std::string& s, unsigned v) {
    s += static_cast<char>('0' + (v / 10) % 10);
    s += static_cast<char>('0' + v % 10);
}

// Day and month take two characters each, so the month starts at offset 3; the callers that cut
// the day off with substr(3) depend on this.
std::string TextoDataDe(const SYSTEMTIME& st, bool anoQuatroDigitos) {
    std::string s;
    Dois(s, st.wDay);
    s += '/';
    Dois(s, st.wMonth);
    s += '/';
    if (anoQuatroDigitos) {
        Dois(s, st.wYear / 100);
        Dois(s, st.wYear % 100);
    } else {
        Dois(s, st.wYear % 100);
    }
    return s;
}

// Milliseconds have no place in struct tm, so a caller that needs them must add them back itself.
struct tm TmLocalDe(const SYSTEMTIME& st) {
    struct tm t {};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // A negative value makes mktime decide whether daylight saving applies to this local time.
    t.tm_isdst = -1;
    return t;
}

uint32_t Limita59(uint32_t segundos) { return segundos >= 60 ? 59 : segundos; }

// Each output is optional; a null pointer is skipped.
void Devolve(uint32_t h, uint32_t m, uint32_t s, uint32_t* ph, uint32_t* pm, uint32_t* ps) {
    if (ph) *ph = h;
    if (pm) *pm = m;
    if (ps) *ps = s;
}

}  // namespace

ULONGLONG FileTimeParaTicks(const FILETIME& ft) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME TicksParaFileTime(ULONGLONG ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Validates first because TicksDe relies on a real date. When it throws, `ft` has not been
// written.
void Helper_SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft) {
    if (!SystemTimeValido(st))
        throw CZTException("Helper_SystemTimeToFileTime: SystemTimeToFileTime", kModuloRelogio, ERROR_INVALID_PARAMETER);
    ft = TicksParaFileTime(TicksDe(st));
}

ULONGLONG Helper_SystemTimeToFileTime(const SYSTEMTIME& st) {
    FILETIME ft;
    Helper_SystemTimeToFileTime(st, ft);
    return FileTimeParaTicks(ft);
}

bool FileTimeParaSystemTime(ULONGLONG ticks, SYSTEMTIME& st) {
    // Refuses values with the top bit set. What remains fits in a signed 64-bit number, which
    // callers that cast ticks to int64_t rely on.
    if (ticks >= 0x8000000000000000ull) return false;
    const auto dias = static_cast<int64_t>(ticks / kTicksPorDia);
    // Ticks below a millisecond are dropped here, so converting to a record and back may lose up
    // to 9999 ticks.
    const ULONGLONG ms = (ticks % kTicksPorDia) / kTicksPorMilissegundo;
    const zt_interno::DataCivil d = zt_interno::DataDeDias1970(dias - kDias1601a1970);
    // The output is written only after this last check, so `st` is unchanged whenever the result
    // is false.
    if (d.ano > kAnoMaximoSystemTime) return false;
    st.wYear = static_cast<WORD>(d.ano);
    st.wMonth = static_cast<WORD>(d.mes);
    st.wDay = static_cast<WORD>(d.dia);
    st.wDayOfWeek = static_cast<WORD>(zt_interno::DiaDaSemana1970(dias - kDias1601a1970));
    st.wHour = static_cast<WORD>(ms / 3600000ull);
    st.wMinute = static_cast<WORD>(ms / 60000ull % 60);
    st.wSecond = static_cast<WORD>(ms / 1000ull % 60);
    st.wMilliseconds = static_cast<WORD>(ms % 1000ull);
    return true;
}

// Never fails: an impossible date is returned as given with wDayOfWeek left at 0. Callers that
// need a real moment must check it, as MontaDeCampos does.
SYSTEMTIME MontaSystemTime(WORD dia, WORD mes, WORD ano, WORD hora, WORD minuto, WORD segundo, WORD milissegundo) {
    SYSTEMTIME st{};
    st.wYear = ano;
    st.wMonth = mes;
    st.wDay = dia;
    st.wHour = hora;
    st.wMinute = minuto;
    st.wSecond = segundo;
    st.wMilliseconds = milissegundo;
    if (SystemTimeValido(st))
        st.wDayOfWeek = static_cast<WORD>(zt_interno::DiaDaSemana1970(zt_interno::DiasDesde1970(ano, mes, dia)));
    return st;
}

FonteHoraReal DefineFonteHoraReal(FonteHoraReal fonte) {
    // An empty function becomes a null pointer, which HoraLocalReal takes as the machine's clock.
    // The allocation happens before the lock is taken, keeping the locked section to a pointer
    // swap.
    auto nova = fonte ? std::make_shared<const FonteHoraReal>(std::move(fonte)) : nullptr;
    // Declared outside the locked block so that the old source, if this was its last owner, is
    // destroyed after the mutex is released.
    std::shared_ptr<const FonteHoraReal> anterior;
    {
        std::lock_guard trava(g_mutexFonte);
        anterior = std::exchange(g_fonte, std::move(nova));
    }
    return anterior ? *anterior : FonteHoraReal{};
}

ULONGLONG HoraLocalDaMaquina() {
    struct timespec agora {};
    // Seconds and milliseconds come from this single reading; two readings could straddle a second
    // and disagree.
    clock_gettime(CLOCK_REALTIME, &agora);
    struct tm local {};
    localtime_r(&agora.tv_sec, &local);
    const SYSTEMTIME st = MontaSystemTime(static_cast<WORD>(local.tm_mday), static_cast<WORD>(local.tm_mon + 1),
                                          static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_hour),
                                          static_cast<WORD>(local.tm_min),
                                          // a leap second is shown as the last second of its minute
                                          static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec),
                                          static_cast<WORD>(agora.tv_nsec / 1000000));
    return Helper_SystemTimeToFileTime(st);
}

std::string LeValorDataHoraSimulada() {
    return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, kValorDataHoraSimulada);
}

ULONGLONG PegaFileTimeLocalAgora() {
    // The real time is read once and is also the answer on every path where the setting is absent,
    // off or unusable.
    const ULONGLONG agora = HoraLocalReal();
    uint32_t campos[kCamposDataHoraSimulada] = {};
    if (LeCamposDataHoraSimulada(LeValorDataHoraSimulada(), campos) != kCamposDataHoraSimulada || campos[0] == 0)
        return agora;
    SYSTEMTIME inicio{}, real{};
    // A setting that names no real moment is ignored rather than failing every call.
    if (!MontaDeCampos(&campos[1], inicio) || !MontaDeCampos(&campos[8], real)) return agora;
    // Signed arithmetic, because the difference is negative when the real clock stands before R.
    // With R at 10:00:00, S at 08:00:00 on another day and the real clock at 10:00:05, the result
    // is 08:00:05 on that day.
    const auto deslocado = static_cast<int64_t>(agora) - static_cast<int64_t>(TicksDe(real)) +
                           static_cast<int64_t>(TicksDe(inicio));
    // Filled only to prove that the shifted value still has a calendar record, so that later
    // conversions of it succeed; the record itself is discarded. The sign is tested first because
    // the cast would turn a negative value into a huge one.
    SYSTEMTIME conferido;
    if (deslocado < 0 || !FileTimeParaSystemTime(static_cast<ULONGLONG>(deslocado), conferido)) return agora;
    return static_cast<ULONGLONG>(deslocado);
}

SYSTEMTIME GetCurrentTime_LocalTime() {
    SYSTEMTIME st{};
    // A shifted value was already checked, but an unshifted one from an installed source arrives
    // unchecked, so the conversion can still fail.
    if (!FileTimeParaSystemTime(PegaFileTimeLocalAgora(), st))
        throw CZTException("GetCurrentTime_LocalTime: FileTimeToSystemTime", kModuloRelogio, ERROR_INVALID_PARAMETER);
    return st;
}

// Converts the possibly shifted local time to UTC with the process's time zone rules, rather than
// asking the machine for UTC, so both clocks show the same simulation.
ULONGLONG GetCurrentTime_SystemTimeAsFileTime() {
    const ULONGLONG local = PegaFileTimeLocalAgora();
    SYSTEMTIME st{};
    struct tm t {};
    // Preset to mktime's error value, so a failed calendar conversion and a failed mktime end in
    // the same throw.
    time_t utc = -1;
    if (FileTimeParaSystemTime(local, st)) {
        t = TmLocalDe(st);
        utc = mktime(&t);
    }
    if (utc == static_cast<time_t>(-1))
        throw CZTException("GetCurrentTime_SystemTimeAsFileTime: LocalFileTimeToFileTime", kModuloRelogio,
                           ERROR_INVALID_PARAMETER);
    // Moves the origin from 1970 to 1601 by adding 134774 * 86400 = 11644473600 seconds. The
    // fraction of the second is taken from the local value, since mktime works in whole seconds.
    const int64_t ticks = (static_cast<int64_t>(utc) + kDias1601a1970 * 86400) * static_cast<int64_t>(kTicksPorSegundo) +
                          static_cast<int64_t>(local % kTicksPorSegundo);
    // A local time in the first hours of 1601, in a zone ahead of UTC, falls before the file-time
    // origin.
    if (ticks < 0)
        throw CZTException("GetCurrentTime_SystemTimeAsFileTime: LocalFileTimeToFileTime", kModuloRelogio,
                           ERROR_INVALID_PARAMETER);
    return static_cast<ULONGLONG>(ticks);
}

SYSTEMTIME GetCurrentTime_SystemTime() {
    SYSTEMTIME st{};
    if (!FileTimeParaSystemTime(GetCurrentTime_SystemTimeAsFileTime(), st))
        throw CZTException("GetCurrentTime_SystemTime: FileTimeToSystemTime", kModuloRelogio, ERROR_INVALID_PARAMETER);
    return st;
}

int64_t PegaAgoraCTime() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    // Earlier years would make tm_year negative. The 0 returned here is also what a failed mktime
    // gives, so callers cannot tell the two apart.
    if (st.wYear < 1900) return 0;
    struct tm t = TmLocalDe(st);
    const time_t v = mktime(&t);
    return v == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(v);
}

double PegaAgoraOleDateTime() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    // Day 0 of the OLE date is 30 December 1899.
    const int64_t dias = zt_interno::DiasDesde1970(st.wYear, st.wMonth, st.wDay) + 25569;
    // Noon gives 0.5, so 18:00 on 1 January 1970 comes out as 25569.75.
    const double fracao = ((st.wHour * 60.0 + st.wMinute) * 60.0 + st.wSecond + st.wMilliseconds / 1000.0) / 86400.0;
    return static_cast<double>(dias) + fracao;
}

int32_t PegaAgoraTime32() { return static_cast<int32_t>(PegaAgoraCTime()); }

std::string PegaDataHojeTexto(bool anoQuatroDigitos) { return TextoDataDe(GetCurrentTime_LocalTime(), anoQuatroDigitos); }

// Cuts off the day and its slash: "05/03/2025" becomes "03/2025".
std::string PegaMesHojeTexto(bool anoQuatroDigitos) { return PegaDataHojeTexto(anoQuatroDigitos).substr(3); }

uint16_t PegaDMAHoje(bool contagemAlternativa) {
    // One reading serves both the text and the year check, so they cannot fall on different sides
    // of midnight.
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    // The flag does double duty: the alternate count is parsed from a four-digit year, the normal
    // one from two digits.
    const std::string texto = TextoDataDe(st, contagemAlternativa);
    if (contagemAlternativa) return static_cast<uint16_t>(TextoParaDiaAlternativo(texto.c_str()));
    // Two-digit years wrap: 2027 would read as 1927.
    if (st.wYear < 1927 || st.wYear > 2026) return 0;
    return TextoParaDMA(texto);
}

uint16_t PegaMAHoje(bool contagemAlternativa) {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    // The month part of the same text, built from this function's own reading so that the year
    // check below matches it.
    const std::string texto = TextoDataDe(st, contagemAlternativa).substr(3);
    if (contagemAlternativa) return static_cast<uint16_t>(TextoParaMesAlternativo(texto.c_str()));
    // Same window as in PegaDMAHoje, for the same two-digit year.
    if (st.wYear < 1927 || st.wYear > 2026) return 0;
    return TextoParaMA(texto);
}

uint32_t PegaMinutosAgora() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    return st.wHour * 60u + st.wMinute;
}

uint32_t PegaHoraHHMMSS() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    return st.wHour * 10000u + st.wMinute * 100u + st.wSecond;
}

uint32_t PegaSegundosAgora() {
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    return st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
}

// Repacks one reading of minutes since midnight: 885 is 14 * 100 + 45 = 1445.
uint16_t PegaHoraHHMM() {
    const uint32_t minutos = PegaMinutosAgora();
    return static_cast<uint16_t>((minutos / 60) * 100 + minutos % 60);
}

// No padding and no colon: 09:05 gives "905" and midnight gives "0".
std::string PegaHoraHHMMTexto() { return std::to_string(PegaHoraHHMM()); }

// The caller supplies at least 9 bytes. A null buffer returns before the clock is read.
void PegaHoraTexto(char* buffer) {
    if (!buffer) return;
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    std::string s;
    Dois(s, st.wHour);
    s += ':';
    Dois(s, st.wMinute);
    s += ':';
    Dois(s, st.wSecond);
    s.copy(buffer, s.size());
    // string::copy writes no terminator, so it is added by hand.
    buffer[s.size()] = '\0';
}

void PegaHoraMilisTexto(char* buffer) {
    if (!buffer) return;
    const SYSTEMTIME st = GetCurrentTime_LocalTime();
    std::string s;
    Dois(s, st.wHour);
    s += ':';
    Dois(s, st.wMinute);
    s += ':';
    Dois(s, st.wSecond);
    s += '.';
    // The hundreds digit is written apart because Dois handles two digits: 7 ms becomes "0" then
    // "07".
    s += static_cast<char>('0' + st.wMilliseconds / 100 % 10);
    Dois(s, st.wMilliseconds % 100);
    s.copy(buffer, s.size());
    buffer[s.size()] = '\0';
}

std::string PegaHoraTextoStr() {
    char buffer[9];
    PegaHoraTexto(buffer);
    return buffer;
}

// Also serves durations, as hours do not wrap at 24: 90061 seconds gives "25:01:01". The three
// outputs may be null.
std::string SegundosParaTexto(uint32_t segundos, uint32_t* horas, uint32_t* minutos, uint32_t* segs) {
    const uint32_t h = segundos / 3600, m = segundos % 3600 / 60, s = segundos % 60;
    Devolve(h, m, s, horas, minutos, segs);
    // Hours are not written with Dois, which would cut 100 to "00".
    std::string texto = h < 10 ? "0" + std::to_string(h) : std::to_string(h);
    texto += ':';
    Dois(texto, m);
    texto += ':';
    Dois(texto, s);
    return texto;
}

std::string PegaHoraAgoraTexto() { return SegundosParaTexto(PegaSegundosAgora()); }

std::string PegaDataHoraAgoraTexto(bool anoQuatroDigitos) {
    return PegaDataHojeTexto(anoQuatroDigitos) + " " + PegaHoraAgoraTexto();
}

// Ranges are not checked or carried: 14 hours and 75 minutes packed as hhmm give 1475.
uint32_t MontaHoraDia(int tipo, int largura, uint32_t horas, uint32_t minutos, uint32_t segundos) {
    if (tipo == 0 && largura == 0) return horas * 60 + minutos;
    if (tipo == 0 && largura == 1) return horas * 3600 + minutos * 60 + segundos;
    if (tipo == 1 && largura == 0) return horas * 100 + minutos;
    if (tipo == 1 && largura == 1) return horas * 10000 + minutos * 100 + segundos;
    return 0;
}

// Inverse of MontaHoraDia for times in range. The minute-wide forms set the seconds to 0, while an
// unknown form writes nothing, so callers should preset their outputs.
void DesmontaHoraDia(uint32_t valor, int tipo, int largura, uint32_t* horas, uint32_t* minutos, uint32_t* segundos) {
    if (tipo == 0 && largura == 0) {
        Devolve(valor / 60, valor % 60, 0, horas, minutos, segundos);
    } else if (tipo == 0 && largura == 1) {
        Devolve(valor / 3600, valor % 3600 / 60, valor % 60, horas, minutos, segundos);
    } else if (tipo == 1 && largura == 0) {
        Devolve(valor / 100, valor % 100, 0, horas, minutos, segundos);
    } else if (tipo == 1 && largura == 1) {
        // 143005 splits into 143005 / 10000 = 14, 1430 % 100 = 30 and 143005 % 100 = 5.
        Devolve(valor / 10000, valor / 100 % 100, valor % 100, horas, minutos, segundos);
    }
}

namespace {

// Splits in one form and joins in another; `segundos` < 0 keeps the source's seconds.
uint32_t Converte(uint32_t valor, int tipoDe, int larguraDe, int tipoPara, int larguraPara, int64_t segundos,
                  uint32_t* ph, uint32_t* pm, uint32_t* ps) {
    // Preset because DesmontaHoraDia leaves them alone for an unknown form.
    uint32_t h = 0, m = 0, s = 0;
    DesmontaHoraDia(valor, tipoDe, larguraDe, &h, &m, &s);
    // The parameter is 64-bit so that -1 can mean "keep" while the full uint32_t range remains
    // usable as seconds; 75 becomes 59.
    if (segundos >= 0) s = Limita59(static_cast<uint32_t>(segundos > 0xFFFFFFFF ? 59 : segundos));
    Devolve(h, m, s, ph, pm, ps);
    return MontaHoraDia(tipoPara, larguraPara, h, m, s);
}

}  // namespace

// Seconds are dropped, not rounded: 143059 gives 1430, though `s` still receives 59.
uint32_t HHMMSSParaHHMM(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 1, 1, 1, 0, -1, h, m, s); }
// 1430 with 75 seconds gives 143059, and `s` receives the limited 59.
uint32_t HHMMParaHHMMSS(uint32_t v, uint32_t segundos, uint32_t* h, uint32_t* m, uint32_t* s) {
    return Converte(v, 1, 0, 1, 1, segundos, h, m, s);
}
// Rounds down: 3599 seconds is 59 minutes.
uint32_t SegundosParaMinutos(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 0, 1, 0, 0, -1, h, m, s); }
uint32_t MinutosParaSegundos(uint32_t v, uint32_t segundos, uint32_t* h, uint32_t* m, uint32_t* s) {
    return Converte(v, 0, 0, 0, 1, segundos, h, m, s);
}
// 52205 seconds gives 143005.
uint32_t SegundosParaHHMMSS(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 0, 1, 1, 1, -1, h, m, s); }
uint32_t HHMMSSParaSegundos(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 1, 1, 0, 1, -1, h, m, s); }
uint32_t MinutosParaHHMM(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 0, 0, 1, 0, -1, h, m, s); }
// Packed digits are not validated: 1430 gives 870, and 1475 is taken as 14 hours and 75 minutes,
// giving 915.
uint32_t HHMMParaMinutos(uint32_t v, uint32_t* h, uint32_t* m, uint32_t* s) { return Converte(v, 1, 0, 0, 0, -1, h, m, s); }

namespace {

// Hours and minutes of an hh:mm text: the digits before and after the first ':'.
// False when a character is neither a digit nor ':' (and `estrito` is set).
bool LeHoraTexto(const char* texto, bool estrito, uint32_t& horas, uint32_t& minutos) {
    // Set before anything else, so callers may pass uninitialised variables; a null text counts as
    // 0:00. A second ':' starts no new field, so "12:34:56" yields 12 and 3456.
    horas = minutos = 0;
    if (!texto) return true;
    bool depois = false;
    for (const char* p = texto; *p; ++p) {
        if (*p == ':') {
            depois = true;
        } else if (*p >= '0' && *p <= '9') {
            uint32_t& alvo = depois ? minutos : horas;
            // Once a number reaches nine digits further ones are ignored, which caps it at
            // 999,999,999 and prevents a 32-bit wrap.
            if (alvo < 100000000u) alvo = alvo * 10 + static_cast<uint32_t>(*p - '0');
        } else if (estrito) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool HoraTextoValida(const char* texto) {
    uint32_t horas, minutos;
    if (!LeHoraTexto(texto, true, horas, minutos)) return false;
    // Null, empty and ":" texts pass here, and so does "0:75", since minutes are not limited when
    // the hours are 0.
    if (horas == 0) return true;
    return horas <= 23 && minutos <= 59;
}

bool HoraTextoValida(const std::string& texto) { return HoraTextoValida(texto.c_str()); }

// Lenient reading: foreign characters are skipped, so "8h:30" gives 510. Use HoraTextoValida first
// where malformed text must be refused.
uint32_t TextoParaMinutos(const char* texto) {
    uint32_t horas, minutos;
    LeHoraTexto(texto, false, horas, minutos);
    return horas * 60 + minutos;
}

uint32_t TextoParaMinutos(const std::string& texto) { return TextoParaMinutos(texto.c_str()); }

// The buffer must grow with the hours: the largest text, "1092:15" for 65535 minutes, needs 8
// bytes with its terminator.
void MinutosParaTexto(uint32_t minutos, char* buffer) {
    if (!buffer) return;
    const std::string s = MinutosParaTextoStr(minutos);
    s.copy(buffer, s.size());
    buffer[s.size()] = '\0';
}

std::string MinutosParaTextoStr(uint32_t minutos) {
    // Only the low 16 bits count: 65596 minutes is shown as "01:00".
    const auto m16 = static_cast<uint16_t>(minutos);
    const unsigned h = m16 / 60u, m = m16 % 60u;
    std::string s = h < 10 ? "0" + std::to_string(h) : std::to_string(h);
    s += ':';
    Dois(s, m);
    return s;
}

// Writes the numbers unpadded in the field order that LeCamposDataHoraSimulada reads back. The
// records are not validated, so an impossible one yields a text the clock will ignore.
std::string MontaValorDataHoraSimulada(bool ligado, const SYSTEMTIME& inicio, const SYSTEMTIME& momentoReal) {
    auto parte = [](const SYSTEMTIME& st) {
        return std::to_string(st.wDay) + "/" + std::to_string(st.wMonth) + "/" + std::to_string(st.wYear) + ";" +
               std::to_string(st.wHour) + ":" + std::to_string(st.wMinute) + ":" + std::to_string(st.wSecond) + ":" +
               std::to_string(st.wMilliseconds);
    };
    return std::string(ligado ? "1" : "0") + ";" + parte(inicio) + ";" + parte(momentoReal);
}

LONG GravaDataHoraSimulada(const SYSTEMTIME& inicio) {
    SYSTEMTIME real{};
    // Takes the unshifted time on purpose: with an earlier simulation still active, the shifted
    // clock would store a wrong R and the new start would be off by the old shift.
    FileTimeParaSystemTime(HoraLocalReal(), real);
    const std::string valor = MontaValorDataHoraSimulada(true, inicio, real);
    HKEY chave = nullptr;
    // Opens the key, or creates it if it does not exist.
    LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &chave, nullptr);
    if (r != ERROR_SUCCESS) return r;
    // The length includes the terminating null, as REG_SZ data requires.
    r = RegSetValueExA(chave, kValorDataHoraSimulada, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                       static_cast<DWORD>(valor.size() + 1));
    // Closed whether or not the write succeeded; `r` keeps the write's result.
    RegCloseKey(chave);
    return r;
}

// A missing key or value counts as success, so removing the setting twice is harmless.
LONG ApagaDataHoraSimulada() {
    HKEY chave = nullptr;
    LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, 0, KEY_WRITE, &chave);
    if (r == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (r != ERROR_SUCCESS) return r;
    r = RegDeleteValueA(chave, kValorDataHoraSimulada);
    RegCloseKey(chave);
    return r == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : r;
}
