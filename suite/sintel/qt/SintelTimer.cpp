/*
 * Keeps one named QTimer as a direct child of the window. A start looks it up by that name and
 * creates it only when it is missing, so a repeated call begins the interval again on the same
 * timer.
 */
#include "suite/sintel/qt/SintelTimer.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
constexpr const char* kNomeTimer = "ZTTimerCheckMemory";
}

bool ZTSetTimerCheckMemory(QObject* janela) {
    if (!janela || !QCoreApplication::instance()) return false;
    QTimer* timer = ZTTimerCheckMemory(janela);
    if (!timer) {
        timer = new QTimer(janela);
        timer->setObjectName(kNomeTimer);
        // Each tick does nothing: the check has nothing to look at here.
        QObject::connect(timer, &QTimer::timeout, timer, [] {});
    }
    timer->start(kZTIntervaloCheckMemory);
    return timer->isActive();
}

QTimer* ZTTimerCheckMemory(QObject* janela) {
    // Direct children only, so the timer of a nested object isn't taken for this one's.
    return janela ? janela->findChild<QTimer*>(kNomeTimer, Qt::FindDirectChildrenOnly) : nullptr;
}
