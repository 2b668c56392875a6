#pragma once
// Pinning "now" in tests.
//
// ZTClockOverride replaces, for its lifetime and in this process only, the
// real time source under the foundation clock with a manual one that stands
// still until the test moves it. Every clock function (GetCurrentTime_LocalTime,
// PegaDMAHoje, PegaHoraHHMMSS ...) then answers from it. The ZT_DATETIME
// setting still applies on top of it, as it does on top of the real clock.
//
//     ZTClockOverride relogio(13, 12, 2026, 10, 30);     // 13/12/2026 10:30:00.000 local
//     EXPECT_EQ(PegaHoraHHMMSS(), 103000u);
//     relogio.Avanca(90 * 1000);                          // 90 s later
//     EXPECT_EQ(PegaHoraHHMMSS(), 103130u);
//
// ZTClockOverrideRegistro writes ZT_DATETIME of the test's ZT_ROOT, so child
// processes (servers, helpers) see the same shifted clock; it runs at real
// speed from the given start, and the previous value comes back at the end.
// Use dates between 1927 and 2026: the packed day number has no others.
// Overrides nest (the inner one gives back the outer one); create and end
// them on the test's main thread.
#include <cstdint>
#include <string>

#include "foundation/dates/Relogio.h"

class ZTClockOverride {
public:
    ZTClockOverride(WORD dia, WORD mes, WORD ano, WORD hora = 0, WORD minuto = 0, WORD segundo = 0,
                    WORD milissegundo = 0);
    explicit ZTClockOverride(const SYSTEMTIME& agora);
    ~ZTClockOverride();
    ZTClockOverride(const ZTClockOverride&) = delete;
    ZTClockOverride& operator=(const ZTClockOverride&) = delete;

    // Moves the pinned time by that many milliseconds (backwards when negative).
    void Avanca(int64_t milissegundos);
    // Sets the pinned time.
    void Define(const SYSTEMTIME& agora);
    void Define(WORD dia, WORD mes, WORD ano, WORD hora = 0, WORD minuto = 0, WORD segundo = 0, WORD milissegundo = 0);

private:
    struct Estado;
    Estado* m_estado;
};

class ZTClockOverrideRegistro {
public:
    explicit ZTClockOverrideRegistro(const SYSTEMTIME& inicio);
    ZTClockOverrideRegistro(WORD dia, WORD mes, WORD ano, WORD hora = 0, WORD minuto = 0, WORD segundo = 0);
    ~ZTClockOverrideRegistro();
    ZTClockOverrideRegistro(const ZTClockOverrideRegistro&) = delete;
    ZTClockOverrideRegistro& operator=(const ZTClockOverrideRegistro&) = delete;

private:
    std::string m_anterior;
    bool m_tinhaAnterior = false;
};
