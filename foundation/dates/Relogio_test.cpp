/*
 * Checks that the clock answers with a simulated date and time when the registry holds a setting,
 * and with the real time when the setting is switched off or unusable. Most clock tests share a
 * fixture that pins the machine time at 13/12/2026 10:30, write a setting text and then read the
 * clock back through several functions. The expected answer is the simulated start plus the real
 * time elapsed since the recorded real moment. Later tests cover nested overrides, a child process
 * and the unpinned machine clock. The last group needs no clock at all, as it converts times of
 * day between number and text forms.
 */
#include "foundation/dates/Relogio.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/errors/ZTException.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// Stores the text as given, with no formatting step, so that tests can also plant malformed
// settings. The assertion needs a void function, and on failure it leaves this helper but not the
// calling test.
void GravaValor(const std::string& valor) {
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, kValorDataHoraSimulada, valor),
              ERROR_SUCCESS);
}

// Uses EXPECT for each field so that one wrong moment reports all its differing fields at once.
// The day of the week is not compared.
void EsperaMomento(const SYSTEMTIME& st, WORD d, WORD m, WORD a, WORD h, WORD mi, WORD s = 0, WORD ms = 0) {
    EXPECT_EQ(st.wDay, d);
    EXPECT_EQ(st.wMonth, m);
    EXPECT_EQ(st.wYear, a);
    EXPECT_EQ(st.wHour, h);
    EXPECT_EQ(st.wMinute, mi);
    EXPECT_EQ(st.wSecond, s);
    EXPECT_EQ(st.wMilliseconds, ms);
}

// Local time of the test: fixed three hours behind UTC, no daylight saving.
class FusoFixo {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once setenv changes the variable. In a POSIX TZ text the offset counts westwards, so 3 means
    // UTC is local time plus three hours.
    FusoFixo() {
        if (const char* tz = std::getenv("TZ")) {
            m_tinha = true;
            m_anterior = tz;
        }
        setenv("TZ", "<-03>3", 1);
        // The C library keeps its own zone data, and tzset makes it read TZ again. The destructor
        // needs the same call after putting the variable back.
        tzset();
    }
    ~FusoFixo() {
        if (m_tinha)
            setenv("TZ", m_anterior.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was unset from one that held an empty text, since the destructor must
    // restore each differently.
    bool m_tinha = false;
    std::string m_anterior;
};

// GoogleTest builds a new fixture object for each test, so a test that advances or redefines
// m_real does not affect the next one.
class Relogio : public ZtRootTest {
protected:
    // The "real" clock of every test: 13/12/2026 10:30 local.
    ZTClockOverride m_real{13, 12, 2026, 10, 30};
};

// Fields are the on flag, the simulated start and the real moment it corresponds to. With the real
// clock at 10:30, half an hour after the recorded 10:00, the simulated clock shows 01/03/2014
// 08:30.
constexpr const char* kExemplo = "1;1/3/2014;08:00:00:000;13/12/2026;10:00:00:000";

}  // namespace

TEST_F(Relogio, SemDeslocamentoMostraAHoraReal) {
    for (const char* valor : {"", "0;1/3/2014;08:00:00:000;13/12/2026;10:00:00:000"}) {
        SCOPED_TRACE(valor);
        // The first pass writes nothing and so covers a setting that this test has not stored. The
        // second stores a complete shift whose leading 0 switches it off.
        if (*valor) GravaValor(valor);
        EsperaMomento(GetCurrentTime_LocalTime(), 13, 12, 2026, 10, 30);
    }
    EXPECT_EQ(LeValorDataHoraSimulada(), "0;1/3/2014;08:00:00:000;13/12/2026;10:00:00:000");
}

TEST_F(Relogio, ExemploDoDeslocamentoEOsMinutosSeguintes) {
    GravaValor(kExemplo);
    EsperaMomento(GetCurrentTime_LocalTime(), 1, 3, 2014, 8, 30);
    EXPECT_EQ(PegaDMAHoje(false), MontaDMA(1, 3, 2014));
    EXPECT_EQ(PegaMAHoje(false), MontaMA(3, 2014));
    EXPECT_EQ(PegaDataHojeTexto(true), "01/03/2014");
    EXPECT_EQ(PegaDataHojeTexto(false), "01/03/14");
    EXPECT_EQ(PegaMesHojeTexto(true), "03/2014");
    EXPECT_EQ(PegaMesHojeTexto(false), "03/14");

    // The simulated clock runs on at the real clock's speed.
    m_real.Avanca((3 * 3600 + 29 * 60 + 59) * 1000LL + 250);
    // 08:30 plus 3 h 29 min 59.250 s gives 11:59:59.250. The next step of 13 hours crosses
    // midnight, so the date must move to 02/03/2014 too.
    EsperaMomento(GetCurrentTime_LocalTime(), 1, 3, 2014, 11, 59, 59, 250);
    m_real.Avanca(13 * 3600 * 1000LL);
    EsperaMomento(GetCurrentTime_LocalTime(), 2, 3, 2014, 0, 59, 59, 250);
    EXPECT_EQ(PegaDMAHoje(false), MontaDMA(2, 3, 2014));
    // The number has no leading zeros: 00:59:59 is 0 * 10000 + 59 * 100 + 59 = 5959.
    EXPECT_EQ(PegaHoraHHMMSS(), 5959u);
}

// A full setting has 15 numbers: 1 flag, 3 for each date and 4 for each time. The first text lacks
// the last milliseconds and so has 14; the one with dashes shows that the separators count as
// well. Each must leave the real time showing.
TEST_F(Relogio, ValorComMenosDe15CamposEhIgnorado) {
    for (const char* valor : {"1;1/3/2014;08:00:00:000;13/12/2026;10:00:00", "1;1/3/2014", "lixo",
                              "1;1/3/2014;08:00:00:000;13-12-2026;10:00:00:000"}) {
        SCOPED_TRACE(valor);
        GravaValor(valor);
        EsperaMomento(GetCurrentTime_LocalTime(), 13, 12, 2026, 10, 30);
    }
}

// These texts have all their fields but hold a value no date or time can have, or a year out of
// reach, such as 1500, which comes before the 1601 start of FILETIME. The clock must fall back to
// the real time without throwing, because callers ask for the time everywhere.
TEST_F(Relogio, ValorComDataImpossivelNaoDerrubaORelogio) {
    for (const char* valor : {"1;1/13/2014;08:00:00:000;13/12/2026;10:00:00:000",
                              "1;31/4/2014;08:00:00:000;13/12/2026;10:00:00:000",
                              "1;29/2/2015;08:00:00:000;13/12/2026;10:00:00:000",
                              "1;1/3/2014;25:00:00:000;13/12/2026;10:00:00:000",
                              "1;1/3/2014;08:00:00:000;0/12/2026;10:00:00:000",
                              "1;1/3/2014;08:00:00:000;13/12/99999;10:00:00:000",
                              "1;1/3/-2014;08:00:00:000;13/12/2026;10:00:00:000",
                              "1;1/3/1500;08:00:00:000;13/12/2026;10:00:00:000"}) {
        SCOPED_TRACE(valor);
        GravaValor(valor);
        // Declared outside the macro so that the value can be checked after it. Had the call
        // thrown, st would stay zeroed and the next check would fail as well.
        SYSTEMTIME st{};
        EXPECT_NO_THROW(st = GetCurrentTime_LocalTime());
        EsperaMomento(st, 13, 12, 2026, 10, 30);
        EXPECT_NO_THROW(GetCurrentTime_SystemTime());
        EXPECT_EQ(PegaDMAHoje(false), MontaDMA(13, 12, 2026));
    }
}

// The elapsed time may be negative: 10:30 is 30 minutes before the recorded 11:00, so the clock
// shows 08:00 less 30 minutes.
TEST_F(Relogio, MomentoRealNoFuturoMostraHoraAntesDoInicio) {
    GravaValor("1;1/3/2014;08:00:00:000;13/12/2026;11:00:00:000");
    EsperaMomento(GetCurrentTime_LocalTime(), 1, 3, 2014, 7, 30);
}

TEST_F(Relogio, ForaDaJanelaDeDatasNaoHaDiaCompactado) {
    // The recorded real moment equals the pinned one, so the elapsed time is zero and the clock
    // shows exactly the simulated start. The text functions can show 2027, while the packed day
    // and month give 0 because their window ends in 2026.
    GravaValor("1;2/1/2027;08:00:00:000;13/12/2026;10:30:00:000");
    EXPECT_EQ(PegaDataHojeTexto(true), "02/01/2027");
    EXPECT_EQ(PegaDMAHoje(false), 0);   // not 02/01/1927
    EXPECT_EQ(PegaMAHoje(false), 0);
}

TEST_F(Relogio, HorasDoDia) {
    // One-digit hour, minute and second, and milliseconds below 100, show which forms pad with
    // zeros. The numeric forms drop them (905), and the texts with colons keep them
    // (09:05:07.045).
    m_real.Define(13, 12, 2026, 9, 5, 7, 45);
    EXPECT_EQ(PegaHoraHHMMSS(), 90507u);
    EXPECT_EQ(PegaMinutosAgora(), 545u);
    EXPECT_EQ(PegaSegundosAgora(), 9u * 3600 + 5 * 60 + 7);
    EXPECT_EQ(PegaHoraHHMM(), 905);
    EXPECT_EQ(PegaHoraHHMMTexto(), "905");
    EXPECT_EQ(PegaHoraTextoStr(), "09:05:07");
    // Twelve characters for HH:MM:SS.mmm and one for the terminator.
    char milis[13];
    PegaHoraMilisTexto(milis);
    EXPECT_STREQ(milis, "09:05:07.045");
    EXPECT_EQ(PegaHoraAgoraTexto(), "09:05:07");
    EXPECT_EQ(PegaDataHoraAgoraTexto(true), "13/12/2026 09:05:07");
    EXPECT_EQ(PegaDataHoraAgoraTexto(false), "13/12/26 09:05:07");
}

// The pinned clock holds local time, so changing the zone leaves it at 10:30 and moves only the
// conversion to UTC. Simulated 08:30 local becomes 11:30 UTC, while the OLE date stays in local
// time.
TEST_F(Relogio, HoraUniversalEValorDeTempo) {
    FusoFixo fuso;
    GravaValor(kExemplo);
    EsperaMomento(GetCurrentTime_SystemTime(), 1, 3, 2014, 11, 30);
    const ULONGLONG utc = GetCurrentTime_SystemTimeAsFileTime();
    EXPECT_EQ(utc, Helper_SystemTimeToFileTime(MontaSystemTime(1, 3, 2014, 11, 30)));
    // 2014-03-01 11:30:00 UTC
    EXPECT_EQ(PegaAgoraCTime(), 1393673400);
    EXPECT_EQ(PegaAgoraTime32(), 1393673400);
    // 41699 is 01/03/2014 as an OLE date; 08:30 is 0.354166... of the day.
    EXPECT_DOUBLE_EQ(PegaAgoraOleDateTime(), 41699.0 + 8.5 / 24.0);
}

// Month 13 must raise an exception that names the failing helper and carries a system error code.
// The way back reports failure by its return value instead, as the last line shows with a count
// whose top bit is set.
TEST_F(Relogio, ConversaoDeRegistroInvalidoLancaExcecao) {
    try {
        Helper_SystemTimeToFileTime(MontaSystemTime(1, 13, 2014));
        FAIL() << "no exception";
    } catch (const CZTException& e) {
        EXPECT_EQ(e.GetTexto(), "Helper_SystemTimeToFileTime: SystemTimeToFileTime");
        EXPECT_EQ(e.GetModulo(), 1);
        EXPECT_EQ(e.GetNumero(), 0);
        EXPECT_NE(e.GetErroSO(), 0);
    }
    SYSTEMTIME st{};
    // The last millisecond of a year checks that the round trip neither rounds nor loses a part.
    EXPECT_TRUE(FileTimeParaSystemTime(Helper_SystemTimeToFileTime(MontaSystemTime(31, 12, 2026, 23, 59, 59, 999)), st));
    EsperaMomento(st, 31, 12, 2026, 23, 59, 59, 999);
    EXPECT_EQ(st.wDayOfWeek, 4);   // a Thursday
    EXPECT_FALSE(FileTimeParaSystemTime(0x8000000000000000ull, st));
}

TEST_F(Relogio, SobreposicoesSeEncaixam) {
    {
        ZTClockOverride interno(1, 1, 2000, 12);
        EsperaMomento(GetCurrentTime_LocalTime(), 1, 1, 2000, 12, 0);
        // 55519 is 01/01/2000 in the packed count: 55517 days after 01/01/1848, which is itself
        // day 2.
        EXPECT_EQ(PegaDMAHoje(), 55519);
    }
    EsperaMomento(GetCurrentTime_LocalTime(), 13, 12, 2026, 10, 30);
}

TEST_F(Relogio, SobreposicaoPeloRegistroValeParaOutrosProcessos) {
    {
        ZTClockOverrideRegistro registro(1, 3, 2014, 8, 0, 0);
        // The real moment is taken from the pinned clock, 10:30, and not from the machine. Numbers
        // are written without padding, and the reader accepts this form as well as the padded one.
        EXPECT_EQ(LeValorDataHoraSimulada(), "1;1/3/2014;8:0:0:0;13/12/2026;10:30:0:0");
        EsperaMomento(GetCurrentTime_LocalTime(), 1, 3, 2014, 8, 0);
        m_real.Avanca(1500);
        EsperaMomento(GetCurrentTime_LocalTime(), 1, 3, 2014, 8, 0, 1, 500);
    }
    // No value existed before the override, so ending it removes the value instead of restoring
    // one.
    EXPECT_EQ(LeValorDataHoraSimulada(), "");
    GravaValor(kExemplo);
    { ZTClockOverrideRegistro registro(2, 2, 2002); }
    EXPECT_EQ(LeValorDataHoraSimulada(), kExemplo);   // the earlier setting comes back
    EXPECT_EQ(ApagaDataHoraSimulada(), ERROR_SUCCESS);
    EXPECT_EQ(LeValorDataHoraSimulada(), "");
}

// Has no pinned clock, because an in-process override would be copied into the child by fork and
// hide whether the registry setting alone does the work.
class RelogioEntreProcessos : public ZtRootTest {};

TEST_F(RelogioEntreProcessos, OutroProcessoVeODeslocamentoGravado) {
    ZTClockOverrideRegistro registro(1, 3, 2014, 8, 0, 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // Another process of the installation, on the machine's own clock.
        const SYSTEMTIME st = GetCurrentTime_LocalTime();
        // The child runs on real time since the setting was written, so up to five minutes of
        // delay are accepted. The result goes out as an exit code because test failures recorded
        // in the child do not reach the parent.
        const bool ok = st.wYear == 2014 && st.wMonth == 3 && st.wDay == 1 && st.wHour == 8 && st.wMinute < 5 &&
                        PegaDMAHoje() == MontaDMA(1, 3, 2014);
        // _exit skips destructors and exit handlers. Otherwise the child could end its copy of the
        // override and remove the setting the parent still uses.
        _exit(ok ? 0 : 1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}

TEST(RelogioDaMaquina, SemFonteInjetadaUsaOSistema) {
    // The reading under test is bracketed by two direct readings of the machine clock, with one
    // second of slack on each side.
    const ULONGLONG antes = HoraLocalDaMaquina();
    const ULONGLONG agora = PegaFileTimeLocalAgora();
    EXPECT_GE(agora + kTicksPorSegundo, antes);
    EXPECT_LE(agora, HoraLocalDaMaquina() + kTicksPorSegundo);
}

TEST(HoraDoDia, MontaEDesmonta) {
    struct Caso { int tipo, largura; uint32_t esperado; };
    // For 12:30:45 the known forms are minutes (12 * 60 + 30 = 750), seconds (45045), HHMM and
    // HHMMSS. The last two pairs are unknown forms and give 0, which the loop uses as its marker
    // for them.
    const Caso casos[] = {{0, 0, 750}, {0, 1, 45045}, {1, 0, 1230}, {1, 1, 123045}, {2, 0, 0}, {0, 2, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << "," << c.largura);
        EXPECT_EQ(MontaHoraDia(c.tipo, c.largura, 12, 30, 45), c.esperado);
        uint32_t h = 99, m = 99, s = 99;
        DesmontaHoraDia(c.esperado, c.tipo, c.largura, &h, &m, &s);
        if (c.esperado == 0) {
            EXPECT_EQ(h, 99u);   // unknown forms leave the outputs alone
            continue;
        }
        EXPECT_EQ(h, 12u);
        EXPECT_EQ(m, 30u);
        // The forms without seconds cannot give them back, so 45 returns as 0.
        EXPECT_EQ(s, c.largura == 1 ? 45u : 0u);
    }
}

TEST(HoraDoDia, Conversores) {
    // Seconds above 59 are held at 59 and do not carry into the minutes, here and in
    // MinutosParaSegundos: 750 * 60 + 59 = 45059.
    EXPECT_EQ(HHMMParaHHMMSS(1230, 75), 123059u);
    EXPECT_EQ(HHMMParaHHMMSS(1230, 15), 123015u);
    EXPECT_EQ(SegundosParaHHMMSS(7200), 20000u);
    EXPECT_EQ(HHMMParaMinutos(1230), 750u);
    EXPECT_EQ(HHMMSSParaHHMM(123059), 1230u);
    // Leftover seconds are dropped, not rounded: 45059 is one second short of minute 751 and still
    // gives 750.
    EXPECT_EQ(SegundosParaMinutos(45059), 750u);
    EXPECT_EQ(MinutosParaSegundos(750, 60), 45059u);
    EXPECT_EQ(HHMMSSParaSegundos(123059), 45059u);
    EXPECT_EQ(MinutosParaHHMM(750), 1230u);
    uint32_t h = 0, m = 0, s = 0;
    EXPECT_EQ(SegundosParaHHMMSS(3725, &h, &m, &s), 10205u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 5u);
    EXPECT_EQ(SegundosParaTexto(3725, &h, &m, &s), "01:02:05");
}

TEST(HoraDoDia, TextosHHMM) {
    struct Caso { const char* texto; bool valida; };
    const Caso casos[] = {{"24:00", false}, {"12:60", false}, {"12h30", false}, {"23:59", true},
                          {"0:75", true},   {"00:00", true},  {"7:05", true},   {"12:30 ", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(HoraTextoValida(c.texto), c.valida);
    }
    EXPECT_EQ(TextoParaMinutos("12:30"), 750u);
    // A letter after the hour does not disturb the reading, as long as the colon is there.
    EXPECT_EQ(TextoParaMinutos("12h:30"), 750u);
    EXPECT_EQ(MinutosParaTextoStr(750), "12:30");
    EXPECT_EQ(MinutosParaTextoStr(5), "00:05");
    // Five characters and the terminator, the exact size of HH:MM.
    char buffer[6];
    MinutosParaTexto(750, buffer);
    EXPECT_STREQ(buffer, "12:30");
}
