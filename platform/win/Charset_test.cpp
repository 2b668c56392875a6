/*
 * Pins what other code takes for granted: the byte values of accented literals, the widths and
 * codes of the Windows types, and the form of root paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/WinTypes.h"
#include "platform/win/ZtRoot.h"
#include "platform/testing/ZtTestRoot.h"

// The sources are UTF-8; the compiled literals must be Windows-1252 bytes.
TEST(ExecutionCharset, AccentedLiteralIsOneCp1252Byte) {
    // Were the literal kept as UTF-8, its size would be 5: two bytes each for the first two
    // letters and one for the o.
    const std::string s = "ção";
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xE7);
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xE3);
    EXPECT_EQ(static_cast<unsigned char>(s[2]), 'o');
    const std::string e = "É€";
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(e[0]), 0xC9);
    EXPECT_EQ(static_cast<unsigned char>(e[1]), 0x80);
}

TEST(WindowsTypes, WidthsAndCodes) {
    static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), static_cast<HRESULT>(0x80070020u));
    CURRENCY c;
    // Sets all 64 bits, so the unsigned low half reads 0xFFFFFFFF and the signed high half -1.
    c.int64 = -1;
    EXPECT_EQ(c.Lo, 0xFFFFFFFFu);
    EXPECT_EQ(c.Hi, -1);
}

TEST(ZtRootFolder, FollowsEnvironmentAndEndsWithSlash) {
    ZtTempRoot root;
    EXPECT_EQ(ZtRoot(), root.path());
    EXPECT_EQ(ZtPath("/c/tef/"), root.path() + "c/tef/");
}
