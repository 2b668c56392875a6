/*
 * Tests the bitmap loader on files built byte by byte, so each header field can be set or spoiled
 * on its own. Bmp lays out a file, a test may patch it with Poe16 or Poe32, and the fixture writes
 * it to the test root for the loader to read. The cases cover centring, palette sizes for both
 * header kinds, refusal of inconsistent files and drawing through a QPainter.
 */
#include "pos/front/BitmapLoader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"

namespace {

// Low byte first, as bitmap files store numbers: 300 is written 2C 01. Bits above the sixteenth
// are dropped.
void Poe16(std::vector<uint8_t>& b, size_t pos, uint32_t v) {
    b[pos] = v & 0xFF;
    b[pos + 1] = (v >> 8) & 0xFF;
}
void Poe32(std::vector<uint8_t>& b, size_t pos, uint32_t v) {
    Poe16(b, pos, v & 0xFFFF);
    Poe16(b, pos + 2, v >> 16);
}

// A bitmap file: Windows header (40) or core header (12), `cores` table
// entries, the pixels of `largura` x `altura` at `bits`.
std::vector<uint8_t> Bmp(bool nucleo, int32_t largura, int32_t altura, uint16_t bits, uint32_t usadas,
                         uint32_t entradasTabela) {
    const uint32_t cab = nucleo ? 12 : 40;
    const uint32_t tabela = entradasTabela * (nucleo ? 3 : 4);
    // Bitmap lines are padded to a multiple of 4 bytes: 100 pixels of 24 bits are 2400 bits, (2400
    // + 31) / 32 = 75 words, 300 bytes.
    const uint32_t passo = ((static_cast<uint32_t>(largura) * bits + 31) / 32) * 4;
    // A negative height marks a top-down bitmap; the number of lines is its absolute value.
    const uint32_t pixels = passo * static_cast<uint32_t>(altura < 0 ? -altura : altura);
    std::vector<uint8_t> b(14 + cab + tabela + pixels, 0);
    b[0] = 'B';
    b[1] = 'M';
    Poe32(b, 2, static_cast<uint32_t>(b.size()));
    Poe32(b, 10, 14 + cab + tabela);
    Poe32(b, 14, cab);
    // The core header keeps width and height in 16 bits and has no count of used colours, so
    // `usadas` matters only for the Windows header.
    if (nucleo) {
        Poe16(b, 18, static_cast<uint32_t>(largura));
        Poe16(b, 20, static_cast<uint32_t>(altura));
        Poe16(b, 22, 1);
        Poe16(b, 24, bits);
    } else {
        Poe32(b, 18, static_cast<uint32_t>(largura));
        Poe32(b, 22, static_cast<uint32_t>(altura));
        Poe16(b, 26, 1);
        Poe16(b, 28, bits);
        Poe32(b, 46, usadas);
    }
    for (uint32_t i = 0; i < entradasTabela; ++i) {
        // A core table entry has 3 bytes; a Windows one has a fourth, left zero here.
        const size_t e = 14 + cab + i * (nucleo ? 3 : 4);
        b[e] = static_cast<uint8_t>(i);          // blue
        b[e + 1] = 0x10;                          // green
        b[e + 2] = 0x20;                          // red
    }
    return b;
}

class BitmapLoaderTeste : public ZtRootTest {
protected:
    std::string Grava(const std::vector<uint8_t>& bytes, const std::string& nome = "logo.bmp") {
        const std::string caminho = m_root.path() + nome;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to the loader.
        std::ofstream(caminho, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
        return caminho;
    }
    CBitmapLoader m_loader;
};

TEST(CentralizaDib, Table) {
    struct Caso {
        int l, t, w, h, bw, bh, x, y;
    };
    // The expected points halve window and bitmap separately, rounding each down. In the third
    // case 100 / 2 - 33 / 2 = 50 - 16 = 34, while halving the difference would give 33. In the
    // last, 5 + 20 - 50 = -25: a larger bitmap starts outside its window.
    const Caso casos[] = {
        {0, 0, 143, 78, 100, 50, 21, 14},   // the logo of 100 x 50 in 143 x 78
        {0, 0, 101, 51, 100, 50, 0, 0},      // odd window
        {0, 0, 100, 50, 33, 17, 34, 17},     // odd bitmap
        {5, 7, 40, 20, 100, 50, 5 - 30, 7 - 15},  // bitmap larger than its window
    };
    for (const auto& c : casos) {
        const PontoDib p = CentralizaDib(c.l, c.t, c.w, c.h, c.bw, c.bh);
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h;
    }
}

TEST_F(BitmapLoaderTeste, TrueColourWithoutPalette) {
    ASSERT_TRUE(m_loader.Carrega(Grava(Bmp(false, 100, 50, 24, 0, 0))));
    EXPECT_TRUE(m_loader.Carregado());
    EXPECT_EQ(m_loader.Largura(), 100);
    EXPECT_EQ(m_loader.Altura(), 50);
    EXPECT_TRUE(m_loader.Paleta().empty());
}

TEST_F(BitmapLoaderTeste, CoreHeaderEightBitsHas256EntriesOfThreeBytes) {
    ASSERT_TRUE(m_loader.Carrega(Grava(Bmp(true, 10, 4, 8, 0, 256))));
    ASSERT_EQ(m_loader.Paleta().size(), 256u);
    // Blue is the lowest byte: entry 0 has red 0x20, green 0x10 and blue 0.
    EXPECT_EQ(m_loader.Paleta()[0], 0x201000u);
    EXPECT_EQ(m_loader.Paleta()[255], 0x2010FFu);
    EXPECT_EQ(m_loader.Largura(), 10);
    EXPECT_EQ(m_loader.Altura(), 4);
}

TEST_F(BitmapLoaderTeste, UsedColoursOfTheWindowsHeader) {
    // The header declares 3 colours, so the palette has 3 entries and not the 256 that 8 bits
    // allow.
    ASSERT_TRUE(m_loader.Carrega(Grava(Bmp(false, 8, 2, 8, 3, 3))));
    EXPECT_EQ(m_loader.Paleta().size(), 3u);
}

TEST_F(BitmapLoaderTeste, FilesThatLieAreNotLoaded) {
    struct Caso {
        const char* nome;
        std::vector<uint8_t> bytes;
    };
    auto semBM = Bmp(false, 4, 4, 24, 0, 0);
    semBM[0] = 'X';
    auto muitasCores = Bmp(false, 4, 4, 8, 0, 0);
    // 300 entries of 4 bytes need 1200 bytes, more than the 1024 of the file, and 8 bits cannot
    // address them either.
    Poe32(muitasCores, 46, 300);
    muitasCores.resize(1024, 0);
    auto alto = Bmp(false, 4, 4, 24, 0, 0);
    // Lines of 12 bytes times 1,000,000 would need 12 million bytes; the file holds 48.
    Poe32(alto, 22, 1000000);
    auto curto = Bmp(false, 4, 4, 24, 0, 0);
    // 34 bytes end inside the header, which would run to byte 54.
    curto.resize(14 + 20);
    auto cabecalhoEstranho = Bmp(false, 4, 4, 24, 0, 0);
    Poe32(cabecalhoEstranho, 14, 20);
    auto profundidade = Bmp(false, 4, 4, 24, 0, 0);
    Poe16(profundidade, 28, 7);
    auto cabecalhoGrande = Bmp(false, 4, 4, 24, 0, 0);
    Poe32(cabecalhoGrande, 14, 0x7FFFFFFF);
    auto largo = Bmp(false, 4, 4, 32, 0, 0);
    // This width times 32 bits does not fit in 32 bits, so a size computed that narrowly would
    // wrap to a small number.
    Poe32(largo, 18, 0x7FFFFFFF);
    auto pixelsCortados = Bmp(false, 4, 4, 24, 0, 0);
    // Leaves 101 bytes of the 102 that the header promises.
    pixelsCortados.pop_back();
    const Caso casos[] = {
        {"no BM", semBM},
        {"used colours 300 in 1 KB", muitasCores},
        {"height 10^6", alto},
        {"shorter than its header", curto},
        {"header of 20 bytes", cabecalhoEstranho},
        {"depth 7", profundidade},
        {"header larger than the file", cabecalhoGrande},
        {"width 2^31-1", largo},
        {"one pixel byte short", pixelsCortados},
        {"only the file header", std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", {}},
    };
    for (const auto& c : casos) {
        EXPECT_FALSE(m_loader.Carrega(Grava(c.bytes))) << c.nome;
        EXPECT_FALSE(m_loader.Carregado()) << c.nome;
        EXPECT_TRUE(m_loader.Paleta().empty()) << c.nome;
    }
    EXPECT_FALSE(m_loader.Carrega(m_root.path() + "absent.bmp"));
}

TEST_F(BitmapLoaderTeste, DrawsTheBitmapWhereAsked) {
    auto bytes = Bmp(false, 2, 2, 24, 0, 0);
    // Bottom-up lines: the first stored line is the bottom one; all red.
    for (size_t linha = 0; linha < 2; ++linha)
        for (size_t coluna = 0; coluna < 2; ++coluna) {
            // Each line takes 8 bytes, 6 of pixels and 2 of padding, and the pixels start at 54.
            // The bytes go blue, green, red.
            const size_t i = 14 + 40 + linha * 8 + coluna * 3;
            bytes[i] = 0;
            bytes[i + 1] = 0;
            bytes[i + 2] = 0xFF;
        }
    ASSERT_TRUE(m_loader.Carrega(Grava(bytes)));
    QImage alvo(6, 6, QImage::Format_RGB32);
    alvo.fill(Qt::white);
    {
        // The painter's scope ends before the pixels are read, so the drawing is finished by then.
        QPainter p(&alvo);
        m_loader.Desenha(p, QRect(2, 2, 2, 2), QRect(0, 0, 2, 2));
    }
    EXPECT_EQ(alvo.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(alvo.pixelColor(3, 3), QColor(Qt::red));
    // The 2 x 2 target covers pixels 2 and 3 each way; 1 and 4 are its nearest outside neighbours
    // and must stay white.
    EXPECT_EQ(alvo.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(alvo.pixelColor(4, 4), QColor(Qt::white));
}

}  // namespace
