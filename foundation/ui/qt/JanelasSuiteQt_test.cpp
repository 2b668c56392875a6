/*
 * Tests the registered class names, the splitting of marked-up text into styled pieces, and the
 * drawing of those pieces on an image.
 */
#include "foundation/ui/JanelasSuite.h"
#include "foundation/ui/qt/TextoMarcadoQt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(JanelasSuite, ClassesRegistradasNaPartida) {
    RegistraClassesJanela();
    // The second call checks that registering twice does no harm.
    RegistraClassesJanela();
    EXPECT_TRUE(ClasseJanelaRegistrada("ZT_TOOLTIP_WND"));
    EXPECT_TRUE(ClasseJanelaRegistrada("WNDBMPANIMATE"));
    EXPECT_FALSE(ClasseJanelaRegistrada("OUTRA"));
}

TEST(JanelasSuite, TextoMarcadoAninhaEIgnoraColchetesQueNaoSaoMarcas) {
    // Seven tags leave six pieces, because [/I] and [C00ff80] touch and nothing is stored between
    // them. [Cxyz] is no valid tag and stays inside the coloured piece.
    const auto trechos = AnalisaTextoMarcado("a[B]b[I]c[/B]d[/I][C00ff80]e[Cxyz]f[/C]g");
    ASSERT_EQ(trechos.size(), 6u);
    EXPECT_EQ(trechos[0].texto, "a");
    EXPECT_FALSE(trechos[0].negrito);
    EXPECT_TRUE(trechos[1].negrito);
    EXPECT_FALSE(trechos[1].italico);
    EXPECT_TRUE(trechos[2].negrito && trechos[2].italico);
    EXPECT_TRUE(!trechos[3].negrito && trechos[3].italico);
    EXPECT_EQ(trechos[4].texto, "e[Cxyz]f");
    EXPECT_TRUE(trechos[4].temCor);
    EXPECT_EQ(trechos[4].cor, 0x00FF80u);
    EXPECT_FALSE(trechos[5].temCor);
    EXPECT_EQ(RemoveMarcacao("[U]Total:[/U] [C123456]10[/C] [X]"), "Total: 10 [X]");
}

TEST(JanelasSuite, DesenhaSemFalhar) {
    QImage imagem(200, 30, QImage::Format_ARGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    DesenhaTextoMarcado(pintor, QPoint(2, 20), "[B]Negrito[/B] [Cff0000]vermelho[/C]");
    // Painting must be finished before the pixels are read.
    pintor.end();
    bool temVermelho = false;
    for (int x = 0; x < imagem.width() && !temVermelho; ++x)
        for (int y = 0; y < imagem.height() && !temVermelho; ++y) {
            const QColor c = imagem.pixelColor(x, y);
            // The limits leave room for smoothed glyph edges, whose red is mixed with the white
            // ground.
            temVermelho = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(temVermelho);
}

}  // namespace
