#pragma once
// The suite's memory-check timer of a frame window. It only ticks: nothing is
// checked, logged or shown. The timer is a child of the window and ends with
// it.
class QObject;
class QTimer;

// Interval of the timer, in milliseconds.
inline constexpr int kZTIntervaloCheckMemory = 60000;

// Starts (or restarts) the window's memory-check timer. False for no window
// or when the thread has no event loop to run a timer on.
bool ZTSetTimerCheckMemory(QObject* janela);

// The window's timer; null when none was started. For tests.
QTimer* ZTTimerCheckMemory(QObject* janela);
