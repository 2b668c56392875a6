// Test main for window tests: Qt runs offscreen, the run has a private ZT_ROOT.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/testing/PastaExecucao.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleMock(&argc, argv);
    ZtTempRoot root;
    ZtPastaExecucaoPrivada(root);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
