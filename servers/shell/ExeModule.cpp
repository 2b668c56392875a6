/*
 * Keeps a server program running while locks are held and posts its end after a quiet time. The
 * Unlock that reaches zero signals the monitor thread, which waits for a whole quiet period
 * without another signal, runs the suspension and posts the end if the count is still zero; that
 * releases LacoMensagens and EsperaFim. The suspension is read without a lock, so it must be set
 * before IniciaMonitor.
 */
#include "servers/shell/ExeModule.h"

#include <chrono>
#include <cstring>

#include "platform/win/ExcecaoCapturada.h"

CExeModule::CExeModule() = default;

CExeModule::~CExeModule() {
    {
        // Set under the mutex, so the monitor cannot miss it between testing its condition and
        // sleeping.
        std::lock_guard trava(m_mutex);
        m_destruindo = true;
    }
    m_cv.notify_all();
    if (m_monitor.joinable()) m_monitor.join();
}

LONG CExeModule::Lock() { return ++m_lockCount; }

LONG CExeModule::Unlock() {
    LONG n = --m_lockCount;
    if (n == 0) {
        // Marked before the signal, so a release landing just as the quiet wait runs out is still
        // seen.
        m_atividade = true;
        Sinaliza();
    }
    return n;
}

bool CExeModule::IniciaMonitor() {
    // A second call is refused too.
    if (m_monitor.joinable()) return false;
    try {
        m_monitor = std::thread([this] { ThreadMonitorEncerramento(this); });
    } catch (...) {
        RegistraExcecaoCapturada("ExeModule: IniciaMonitor");
        return false;
    }
    return true;
}

void CExeModule::Sinaliza() {
    {
        std::lock_guard trava(m_mutex);
        m_evento = true;
    }
    m_cv.notify_all();
}

bool CExeModule::EsperaEvento(int64_t ms) {
    std::unique_lock trava(m_mutex);
    auto pronto = [this] { return m_evento || m_destruindo; };
    if (ms < 0)
        m_cv.wait(trava, pronto);
    else if (!m_cv.wait_for(trava, std::chrono::milliseconds(ms), pronto))
        return false;
    if (m_destruindo) return true;
    m_evento = false;  // auto-reset
    return true;
}

void CExeModule::MonitoraEncerramento() {
    for (;;) {
        EsperaEvento(-1);
        bool quieto;
        do {
            // EsperaEvento also returns true on destruction; without this exit the loop would
            // spin.
            if (m_destruindo) return;
            m_atividade = false;
            quieto = !EsperaEvento(m_tempoOciosoMs);
        } while (!quieto);
        if (m_atividade || m_lockCount != 0) continue;
        // Called without the mutex held, so the callback may itself use Lock and Unlock.
        if (m_suspende) m_suspende();
        // A connection that came while suspending counts; the class objects
        // stay suspended and the next activation starts a new program.
        if (m_atividade || m_lockCount != 0) continue;
        break;
    }
    PostaFim();
}

void CExeModule::PostaFim() {
    {
        std::lock_guard trava(m_mutex);
        m_fimPostado = true;
    }
    m_cv.notify_all();
}

void CExeModule::LacoMensagens() {
    std::unique_lock trava(m_mutex);
    m_cv.wait(trava, [this] { return m_fimPostado; });
}

bool CExeModule::EsperaFim(DWORD ms) {
    std::unique_lock trava(m_mutex);
    return m_cv.wait_for(trava, std::chrono::milliseconds(ms), [this] { return m_fimPostado; });
}

DWORD ThreadMonitorEncerramento(CExeModule* modulo) {
    modulo->MonitoraEncerramento();
    return 0;
}

// The loop stops before the text's terminator, which strchr would otherwise find in any set.
const char* BuscaUmDosCaracteres(const char* texto, const char* conjunto) {
    if (!texto || !conjunto) return nullptr;
    // Windows-1252 has one byte per character.
    for (const char* p = texto; *p; ++p)
        if (std::strchr(conjunto, *p)) return p + 1;
    return nullptr;
}
