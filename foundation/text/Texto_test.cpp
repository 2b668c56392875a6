/*
 * Runs the text functions on small literals and compares the exact bytes they leave. The filters,
 * trims and padding rewrite the caller's buffer, so a test that reuses one copies the text in
 * again before the next call, or goes on from the previous result. The accented literals stand for
 * Windows-1252 bytes, one per letter.
 */
#include "foundation/text/Texto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Texto, FiltrosDeDigitos) {
    char destino[32];
    EXPECT_EQ(CopiaSomenteDigitos("111.444.777-35", destino), 11);
    EXPECT_STREQ(destino, "11144477735");
    EXPECT_EQ(CopiaSomenteDigitos(nullptr, destino), 0);
    EXPECT_EQ(CopiaSomenteDigitos("1", nullptr), 0);

    char b[32] = "R$ 1.234,56";
    EXPECT_STREQ(SomenteDigitos(b), "123456");
    std::strcpy(b, "R$ 1.234,56");
    EXPECT_STREQ(SomenteDigitosPonto(b), "1.23456");
    std::strcpy(b, "R$ 1.234,56");
    EXPECT_STREQ(SomenteDigitosVirgula(b), "1234,56");
    EXPECT_EQ(SomenteDigitosStr("a1b2c3"), "123");
    EXPECT_TRUE(SomenteDigitosSeparadores("12/05-2014 1.0"));
    EXPECT_FALSE(SomenteDigitosSeparadores("12a"));
}

TEST(Texto, BrancosEPreenchimento) {
    char b[512] = "  abc  ";
    EXPECT_STREQ(TiraBrancosDireita(b), "  abc");
    EXPECT_STREQ(TiraBrancosEsquerda(b), "abc");
    EXPECT_EQ(TiraBrancosDireitaStr("x  "), "x");
    EXPECT_EQ(TiraBrancosDireitaStr("   "), "");

    std::strcpy(b, "abc");
    EXPECT_STREQ(CompletaBrancos(b, 6), "abc   ");
    EXPECT_STREQ(CompletaBrancos(b, 2), "ab");
    std::strcpy(b, "abc");
    CompletaBrancos(b, 399);
    EXPECT_STREQ(b, "abc");

    // The x bytes lie past the terminator as leftovers that must become zero; memcmp sees them,
    // whereas a string comparison would stop at the first zero.
    char z[8] = {'a', 'b', 0, 'x', 'x', 'x', 0, 0};
    CompletaZeros(z, 6);
    EXPECT_EQ(std::memcmp(z, "ab\0\0\0\0", 6), 0);

    std::strcpy(b, "\"a\"b\"");
    EXPECT_STREQ(TiraAspas(b), "ab");
    EXPECT_STREQ(ProcuraCaractere("abc", 'b'), "bc");
    EXPECT_EQ(ProcuraCaractere("abc", 'z'), nullptr);
}

TEST(Texto, CaixaEAcentosEmWindows1252) {
    EXPECT_EQ(ParaMaiusculas("ação ñ ÿ"), "AÇÃO Ñ Ÿ");
    // In Windows-1252 × and ÷ are 0x20 apart like a letter pair, yet they are not letters and must
    // stay as they are.
    EXPECT_EQ(ParaMinusculas("ÉÓ÷×"), "éó÷×");
    EXPECT_TRUE(IguaisSemCaixa("Tovra Balança", "TOVRA BALANÇA"));
    EXPECT_FALSE(IguaisSemCaixa("ab", "abc"));
    EXPECT_EQ(TiraAcentosStr("ÀÁÂÃÄÅ Ç ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖ ÙÚÛÜ Ý àáâãäå ç èéêë ìíîï ñ òóôõö ùúûü ý ÿ ß"),
              "AAAAAA C EEEE IIII N OOOOO UUUU Y aaaaaa c eeee iiii n ooooo uuuu y y ß");
    char b[16] = "São Tomé";
    EXPECT_STREQ(TiraAcentos(b), "Sao Tome");
}

TEST(Texto, PaginaDeCodigoOEM) {
    std::string t = "ãõçÇ aé";
    ConverteAnsiParaOem(t);
    EXPECT_EQ(t, "\xC6\xE4\x87\x80 a\x82");
    char b[16] = "\x84\x94\x87\x80\x82\xC6";
    ConverteOemParaAnsi(b);
    // 0xC6 does not come back: the way back has its own table.
    EXPECT_STREQ(b, "ãõçÇé\xC6");
}

TEST(Texto, Escapes) {
    EXPECT_EQ(CodificaURL("a b&c=ç!'()*-._"), "a%20b%26c%3D%E7!'()*-._");
    EXPECT_EQ(CodificaIgual("a b=c"), "a b=3Dc");
    bool marca[256] = {};
    marca[static_cast<unsigned char>('x')] = true;
    EXPECT_EQ(CodificaCaracteres("axb", '#', marca), "a#78b");
}

TEST(Texto, DecimalCompactado) {
    const BYTE dados[] = {0x12, 0x3A};
    char saida[5];
    DescompactaBCD(saida, dados, 2);
    EXPECT_STREQ(saida, "123");

    // High nibble first: D, E, F give the three signs and 9 its digit, while B and C come out as
    // '0' + 11 and '0' + 12, that is ';' and '<'.
    const BYTE sinais[] = {0xDE, 0xF9, 0xBC};
    char s2[7];
    DescompactaBCD(s2, sinais, 3);
    EXPECT_STREQ(s2, "-./9;<");

    BYTE compactado[4];
    CompactaBCD("-1.5/", compactado, 4);
    const BYTE esperado[] = {0xD1, 0xE5, 0xFA, 0xAA};
    EXPECT_EQ(std::memcmp(compactado, esperado, 4), 0);
    // The space ends the packing instead of being skipped, so the second byte is filled with the
    // end nibble A and 34 is lost.
    CompactaBCD("12 34", compactado, 2);
    EXPECT_EQ(compactado[0], 0x12);
    EXPECT_EQ(compactado[1], 0xAA);
    EXPECT_EQ(NibbleParaCaractere(0x0A), '\0');
    EXPECT_EQ(NibbleParaCaractere(0x07), '7');
}

TEST(Texto, ModelosComCodigos) {
    EXPECT_EQ(CodigosDoModelo("Pago em *D a *c, *GD *gc"), 1 | 2 | 4 | 8);
    EXPECT_EQ(CodigosDoModelo("*DMA *MA *N * , *,"), 0);
    int32_t tipo = -1;
    EXPECT_EQ(ClassificaCodigoModelo("*DMA", tipo), 4);
    EXPECT_EQ(tipo, 0);
    EXPECT_EQ(ClassificaCodigoModelo("*gc", tipo), 3);
    EXPECT_EQ(tipo, 4);
    EXPECT_EQ(ClassificaCodigoModelo("* ", tipo), 0);

    // The line codes use up the last argument line by line, with either line ending: *DMA gets
    // 01/05, *MA gets 05/14, *N gets fim. The unknown *X stays as typed.
    EXPECT_EQ(PreencheModelo("Dia *DMA: *D por *C (*MA) *X *N", "d", "c", "gd", "gc", "01/05\r\n05/14\nfim"),
              "Dia 01/05: d por c (05/14) *X fim");
    EXPECT_EQ(PreencheModelo("", "d", "c", "gd", "gc", "linhas"), "linhas");
    // With one line for two codes, the second *N becomes empty.
    EXPECT_EQ(PreencheModelo("*N *N", "", "", "", "", "so uma"), "so uma ");
}
