#pragma once
// The module object of a server program: its lock count and the monitor that
// ends the program after a quiet time once its last object is gone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/win/WinTypes.h"

class CExeModule {
public:
    static constexpr DWORD kTempoOciosoMs = 5000;
    static constexpr DWORD kPausaFimMs = 1000;

    CExeModule();
    ~CExeModule();
    CExeModule(const CExeModule&) = delete;
    CExeModule& operator=(const CExeModule&) = delete;

    LONG Lock();
    // Takes one away; at zero marks activity and wakes the monitor.
    LONG Unlock();

    // Starts the monitor thread; false when it cannot.
    bool IniciaMonitor();
    // The idle-shutdown loop, run by the monitor thread.
    void MonitoraEncerramento();

    // What suspending the class objects means for this program.
    void DefineSuspensao(std::function<void()> suspende) { m_suspende = std::move(suspende); }
    // Quiet time before the end and pause after the loop (tests shorten them).
    void DefineTempos(DWORD ociosoMs, DWORD pausaFimMs) {
        m_tempoOciosoMs = ociosoMs;
        m_pausaFimMs = pausaFimMs;
    }
    DWORD GetTempoOcioso() const { return m_tempoOciosoMs; }
    DWORD GetPausaFim() const { return m_pausaFimMs; }

    // The message loop: returns once the quit message has been posted.
    void LacoMensagens();
    // Waits up to `ms` for the quit message; true when it came.
    bool EsperaFim(DWORD ms);
    void PostaFim();

    void DefineThreadPrincipal(DWORD id) { m_threadPrincipal = id; }

private:
    // The shutdown event: auto-reset, not signalled at creation.
    void Sinaliza();
    bool EsperaEvento(int64_t ms);  // ms < 0: no limit

    std::atomic<LONG> m_lockCount{0};
    DWORD m_threadPrincipal = 0;
    std::atomic<bool> m_atividade{false};
    std::atomic<DWORD> m_tempoOciosoMs{kTempoOciosoMs};
    std::atomic<DWORD> m_pausaFimMs{kPausaFimMs};
    std::function<void()> m_suspende;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_evento = false;
    bool m_fimPostado = false;
    std::atomic<bool> m_destruindo{false};
    std::thread m_monitor;
};

// Thread entry of the monitor.
DWORD ThreadMonitorEncerramento(CExeModule* modulo);

// The position just after the first character of `texto` that is in
// `conjunto`, or null when the text ends first (or is null or empty).
const char* BuscaUmDosCaracteres(const char* texto, const char* conjunto);
