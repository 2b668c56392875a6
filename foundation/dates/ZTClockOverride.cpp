/*
 * Replaces the clock's time source for the lifetime of an object and puts the former one back at
 * the end. One class installs an in-process source that reads an atomic tick count, which stands
 * still until it is advanced or set. The other saves the registry setting, writes a shifted one
 * and later restores or deletes it. Both keep the earlier state inside the object, so nested
 * objects must end in reverse order of creation.
 */
#include "foundation/dates/ZTClockOverride.h"

#include <atomic>
#include <memory>
#include <utility>

#include "platform/win/Registry.h"

struct ZTClockOverride::Estado {
    std::shared_ptr<std::atomic<ULONGLONG>> ticks = std::make_shared<std::atomic<ULONGLONG>>(0);
    FonteHoraReal anterior;   // restored at the end, so overrides nest
};

ZTClockOverride::ZTClockOverride(WORD dia, WORD mes, WORD ano, WORD hora, WORD minuto, WORD segundo,
                                 WORD milissegundo)
    : ZTClockOverride(MontaSystemTime(dia, mes, ano, hora, minuto, segundo, milissegundo)) {}

ZTClockOverride::ZTClockOverride(const SYSTEMTIME& agora) : m_estado(new Estado) {
    try {
        // Converting the date comes before installing the source: an invalid date throws here,
        // while the clock is still untouched. The destructor does not run for a failed
        // constructor, hence the delete below.
        Define(agora);
    } catch (...) {
        delete m_estado;
        throw;
    }
    // The source holds its own reference, so a clock call running while the
    // override ends still reads valid memory.
    m_estado->anterior = DefineFonteHoraReal([ticks = m_estado->ticks] { return ticks->load(); });
}

ZTClockOverride::~ZTClockOverride() {
    // The former source lives inside m_estado, so it is handed back before the delete.
    DefineFonteHoraReal(std::move(m_estado->anterior));
    delete m_estado;
}

void ZTClockOverride::Avanca(int64_t milissegundos) {
    const auto delta = milissegundos * static_cast<int64_t>(kTicksPorMilissegundo);
    // A negative step wraps as unsigned and the addition wraps back: -5 becomes 2^64 - 5, which
    // leaves the count five ticks lower.
    m_estado->ticks->fetch_add(static_cast<ULONGLONG>(delta));
}

void ZTClockOverride::Define(const SYSTEMTIME& agora) { m_estado->ticks->store(Helper_SystemTimeToFileTime(agora)); }

void ZTClockOverride::Define(WORD dia, WORD mes, WORD ano, WORD hora, WORD minuto, WORD segundo, WORD milissegundo) {
    Define(MontaSystemTime(dia, mes, ano, hora, minuto, segundo, milissegundo));
}

ZTClockOverrideRegistro::ZTClockOverrideRegistro(const SYSTEMTIME& inicio) {
    HKEY chave = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, 0, KEY_READ, &chave) == ERROR_SUCCESS) {
        DWORD tipo = 0, tamanho = 0;
        // Without a data buffer the query only tells whether the value exists. The text alone
        // cannot, since an absent value also reads as empty.
        m_tinhaAnterior = RegQueryValueExA(chave, kValorDataHoraSimulada, nullptr, &tipo, nullptr, &tamanho) ==
                          ERROR_SUCCESS;
        RegCloseKey(chave);
    }
    if (m_tinhaAnterior) m_anterior = LeValorDataHoraSimulada();
    GravaDataHoraSimulada(inicio);
}

ZTClockOverrideRegistro::ZTClockOverrideRegistro(WORD dia, WORD mes, WORD ano, WORD hora, WORD minuto, WORD segundo)
    : ZTClockOverrideRegistro(MontaSystemTime(dia, mes, ano, hora, minuto, segundo)) {}

ZTClockOverrideRegistro::~ZTClockOverrideRegistro() {
    if (!m_tinhaAnterior) {
        ApagaDataHoraSimulada();
        return;
    }
    HKEY chave = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kChaveDataHoraSimulada, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &chave, nullptr) != ERROR_SUCCESS)
        return;
    // The length of a REG_SZ value includes its terminator, hence the + 1.
    RegSetValueExA(chave, kValorDataHoraSimulada, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_anterior.c_str()),
                   static_cast<DWORD>(m_anterior.size() + 1));
    RegCloseKey(chave);
}
