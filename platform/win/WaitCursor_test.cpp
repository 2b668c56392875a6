// The wait cursor's scopes: shown by the first, restored by the last, also
// when a scope is left by an exception.
#include "platform/win/WaitCursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class WaitCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder holds this fixture's address, so it must not stay installed after the test;
        // the backend it replaces is kept for TearDown.
        m_previous = SetWaitCursorBackend([this](bool show) { calls.push_back(show ? "on" : "off"); });
    }
    void TearDown() override { SetWaitCursorBackend(m_previous); }

    std::vector<std::string> calls;

private:
    WaitCursorBackend m_previous;
};

TEST_F(WaitCursorTest, NestedScopesShowItOnceAndRestoreItOnce) {
    EXPECT_EQ(WaitCursorDepth(), 0);
    {
        CWaitCursor outer;
        EXPECT_EQ(WaitCursorDepth(), 1);
        {
            CWaitCursor inner;
            EXPECT_EQ(WaitCursorDepth(), 2);
        }
        // The inner scope only took the count from 2 to 1, so no "off" has come yet.
        EXPECT_EQ(calls, (std::vector<std::string>{"on"}));
    }
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
}

TEST_F(WaitCursorTest, AnExceptionLeavingTheScopeRestoresIt) {
    EXPECT_THROW(
        {
            CWaitCursor cursor;
            throw std::runtime_error("printer gone");
        },
        std::runtime_error);
    // Unwinding runs the scope's destructor before EXPECT_THROW catches the exception, so the
    // count is already back to 0 here.
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"on", "off"}));
}

TEST_F(WaitCursorTest, WithoutABackendTheScopesAreOnlyCounted) {
    // This removes the fixture's recorder, which is why calls stays empty; TearDown still puts
    // back the backend saved in SetUp.
    SetWaitCursorBackend(nullptr);
    {
        CWaitCursor cursor;
        EXPECT_EQ(WaitCursorDepth(), 1);
    }
    EXPECT_EQ(WaitCursorDepth(), 0);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
