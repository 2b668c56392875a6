// Test main for plain tests: the whole run gets a private ZT_ROOT, so no test
// can touch a user's installation even when it forgets its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/PastaExecucao.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ZtTempRoot root;
    ZtPastaExecucaoPrivada(root);
    return RUN_ALL_TESTS();
}
