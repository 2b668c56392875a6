/*
 * Follows one timer from refusal without a window, through start and restart, to its end with the
 * window. No event loop runs: the tick is sent by hand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <memory>

#include "suite/sintel/qt/SintelTimer.h"

namespace {

// Qt allows one application object, so an existing one is reused. The arguments are static because
// QCoreApplication keeps references to them.
QCoreApplication& Aplicacao() {
    static int argc = 1;
    static char nome[] = "zt_sintel_test";
    static char* argv[] = {nome, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

TEST(SintelTimer, UmTimerPorJanelaQueSoTicaEMorreComEla) {
    Aplicacao();
    EXPECT_FALSE(ZTSetTimerCheckMemory(nullptr));
    auto janela = std::make_unique<QObject>();
    EXPECT_EQ(ZTTimerCheckMemory(janela.get()), nullptr);
    ASSERT_TRUE(ZTSetTimerCheckMemory(janela.get()));
    QTimer* timer = ZTTimerCheckMemory(janela.get());
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), kZTIntervaloCheckMemory);
    // A second start keeps the one timer.
    ASSERT_TRUE(ZTSetTimerCheckMemory(janela.get()));
    EXPECT_EQ(janela->findChildren<QTimer*>().size(), 1);
    // A tick changes nothing on the window.
    QTimerEvent tique(timer->timerId());
    // Carries the timer's own id, so it counts as a timeout without the 60,000 ms wait.
    QCoreApplication::sendEvent(timer, &tique);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(janela->children().size(), 1);
    // QPointer turns null when its object is destroyed, which shows that the window deleted the
    // timer.
    QPointer<QTimer> vigia(timer);
    janela.reset();
    EXPECT_TRUE(vigia.isNull());
}

}  // namespace
