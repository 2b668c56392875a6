/*
 * Checks the four converters between Windows-1252, UTF-8 and UTF-16, first with bytes that must
 * come back unchanged, then with input that is malformed or that 1252 cannot hold. The expected
 * question marks pin how many bytes the UTF-8 decoder consumes for each bad sequence, so a change
 * in how it finds the next character shows up as a different count.
 */
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePage, EveryByteSurvivesUtf8AndUtf16RoundTrips) {
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    const std::u16string utf16 = Cp1252ToUtf16(all);
    ASSERT_EQ(utf16.size(), 256u);
    EXPECT_EQ(Utf16ToCp1252(utf16), all);
}

TEST(CodePage, HighBytesFollowTheWindowsTable) {
    struct Caso {
        unsigned char byte;
        char16_t unit;
        const char* utf8;
    };
    // A row can be worked by hand: for U+0160, 0x160 >> 6 is 5 and gives 0xC5, and the low six
    // bits 0x20 give 0xA0.
    const Caso casos[] = {
        {0x80, u'\u20AC', "\xE2\x82\xAC"},   // euro
        {0x81, u'\u0081', "\xC2\x81"},       // undefined: C1 control, as Windows maps it
        {0x8A, u'\u0160', "\xC5\xA0"},
        {0x8D, u'\u008D', "\xC2\x8D"},
        {0x93, u'\u201C', "\xE2\x80\x9C"},
        {0x96, u'\u2013', "\xE2\x80\x93"},
        {0x9F, u'\u0178', "\xC5\xB8"},
        {0xA0, u'\u00A0', "\xC2\xA0"},
        {0xE7, u'\u00E7', "\xC3\xA7"},       // ç
        {0xFF, u'\u00FF', "\xC3\xBF"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const std::string one(1, static_cast<char>(c.byte));
        EXPECT_EQ(Cp1252ToUtf16(one), std::u16string(1, c.unit));
        EXPECT_EQ(Cp1252ToUtf8(one), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), one);
    }
}

TEST(CodePage, LiteralsOfTheSystemConvertToUtf8) {
    // The execution charset makes this literal CP1252 bytes.
    EXPECT_EQ(Cp1252ToUtf8("Não é possível €"), "N\xC3\xA3o \xC3\xA9 poss\xC3\xADvel \xE2\x82\xAC");
    EXPECT_EQ(Utf8ToCp1252("N\xC3\xA3o \xC3\xA9 poss\xC3\xADvel \xE2\x82\xAC"), "Não é possível €");
}

TEST(CodePage, UnmappableAndMalformedBecomeOneQuestionMarkEach) {
    struct Caso {
        const char* name;
        std::string utf8;
        std::string expected;
    };
    // A byte refused as a continuation is not consumed. After E0 the second byte must be at least
    // A0, so in E0 80 80 the lead gives one mark and each stray 80 another, three in all. In E2 82
    // z the first two bytes are a valid prefix and give a single mark.
    const Caso casos[] = {
        {"outside 1252", "a\xE2\x86\x92z", "a?z"},                  // arrow
        {"non-BMP", "a\xF0\x9F\x98\x80z", "a?z"},                  // emoji
        {"lone continuation", "a\x80z", "a?z"},
        {"truncated at end", "a\xE2\x82", "a?"},
        {"truncated mid-text", "a\xE2\x82z", "a?z"},
        {"overlong slash", "a\xC0\xAFz", "a??z"},                  // C0 never leads; AF is a stray continuation
        {"overlong three bytes", "a\xE0\x80\x80z", "a???z"},
        {"encoded surrogate", "a\xED\xA0\x80z", "a???z"},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", "a????z"},
        {"invalid lead", "a\xFFz", "a?z"},
        {"question mark itself", "?", "?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected);
    }
}

TEST(CodePage, Utf16OutsideTheCodePageBecomesQuestionMarks) {
    EXPECT_EQ(Utf16ToCp1252(u"a\u2192z"), "a?z");
    EXPECT_EQ(Utf16ToCp1252(u"a\U0001F600z"), "a?z");   // one pair, one character
    std::u16string lone = u"a";
    // Appended as a number because C++ does not accept a surrogate as a universal character name
    // in a literal.
    lone += static_cast<char16_t>(0xD800);
    lone += u'z';
    EXPECT_EQ(Utf16ToCp1252(lone), "a?z");
    EXPECT_EQ(Utf16ToCp1252(u"\u20AC\u00E7"), "\x80\xE7");
}

TEST(CodePage, EmptyTextStaysEmpty) {
    EXPECT_EQ(Cp1252ToUtf8(""), "");
    EXPECT_EQ(Utf8ToCp1252(""), "");
    EXPECT_EQ(Cp1252ToUtf16(""), u"");
    EXPECT_EQ(Utf16ToCp1252(u""), "");
}
