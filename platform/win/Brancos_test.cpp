/*
 * Checks the trim, the field copy and the field read at their edges: blank-only text, text as wide
 * as the field or wider, width 0 and fields without a zero.
 */
#include "platform/win/Brancos.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Brancos, TrimsBothSides) {
    struct Caso { const char* texto; const char* esperado; };
    // Byte 0xA0, the no-break space of Windows-1252, is not in kBrancos and stays. Its literals
    // are split because "\xA0a" would read the a as another hexadecimal digit.
    for (const Caso c : {Caso{"  abc \t", "abc"}, Caso{"\r\n\v\fa b\f\v\n\r", "a b"}, Caso{"", ""},
                         Caso{" \t\r\n", ""}, Caso{"x", "x"}, Caso{"\xA0" "a\xA0", "\xA0" "a\xA0"}})
        EXPECT_EQ(TextoAparado(c.texto), c.esperado) << c.texto;
    EXPECT_EQ(TextoAparado(" \n a \n ", " "), "\n a \n");
    // The lengths are explicit because a view made from a plain literal would stop at the first
    // zero.
    EXPECT_EQ(TextoAparado(std::string_view("\0a\0", 3), std::string_view("\0", 1)), "a");
}

TEST(Brancos, CopyIntoFieldAlwaysEndsWithZero) {
    struct Caso { const char* texto; const char* esperado; };
    for (const Caso c : {Caso{"abc", "abc"}, Caso{"abcde", "abcd"}, Caso{"abcdefgh", "abcd"}, Caso{"", ""}}) {
        // One byte wider than the width passed below, so a write past the field shows up in
        // campo[5].
        char campo[6];
        std::memset(campo, 'X', sizeof campo);
        CopiaParaCampo(campo, 5, c.texto);
        EXPECT_STREQ(campo, c.esperado);
        for (size_t i = std::strlen(c.esperado); i < 5; ++i) EXPECT_EQ(campo[i], '\0') << i;
        EXPECT_EQ(campo[5], 'X'); // nothing past the field
    }
    char um = 'X';
    CopiaParaCampo(&um, 0, "abc");
    EXPECT_EQ(um, 'X');
    CopiaParaCampo(&um, 1, "abc");
    EXPECT_EQ(um, '\0');
}

TEST(Brancos, FieldReadStopsAtTheFirstZeroOrTheWidth) {
    const char cheio[4] = {'a', 'b', 'c', 'd'};  // filled to its width: no zero
    EXPECT_EQ(TextoDoCampo(cheio), "abcd");
    const char curto[6] = {'x', 'y', '\0', 'z', '\0', '\0'};
    EXPECT_EQ(TextoDoCampo(curto), "xy");
    EXPECT_EQ(TextoDoCampo(cheio, 2), "ab");
    EXPECT_EQ(TextoDoCampo(cheio, 0), "");
    char escrito[5];
    CopiaParaCampo(escrito, sizeof escrito, "abcdefg");
    EXPECT_EQ(TextoDoCampo(escrito), "abcd");
}
