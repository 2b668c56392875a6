/*
 * Checks that anchored controls keep their distances from the window's edges when it grows, and
 * that registering a control twice leaves one entry. Each test places controls at fixed
 * rectangles, registers them by id and reads back the geometries or the list. The window is never
 * shown, so Qt holds back its resize event and the first test calls Redimensiona itself.
 */
#include "foundation/ui/qt/ZTDlgAnchors.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "foundation/ui/qt/IdControle.h"

namespace {

struct Janela {
    QWidget janela;
    QWidget* Filho(int32_t id, QRect r) {
        auto* w = new QWidget(&janela);
        DefineIdControle(w, id);
        w->setGeometry(r);
        return w;
    }
    // This size is set before any control is registered, because later moves are measured against
    // it.
    Janela() { janela.resize(200, 100); }
};

TEST(CZTDlgAnchors, AncorasADireitaEEmBaixoMovemOuEsticam) {
    Janela j;
    QWidget* direita = j.Filho(1, QRect(150, 10, 40, 20));
    QWidget* larga = j.Filho(2, QRect(10, 40, 180, 20));
    QWidget* alta = j.Filho(3, QRect(10, 10, 20, 80));
    QWidget* baixo = j.Filho(4, QRect(40, 70, 20, 20));
    QWidget* fixo = j.Filho(5, QRect(60, 10, 20, 20));
    CZTDlgAnchors ancoras(&j.janela);
    ancoras.AdicionaControle(1, CZTDlgAnchors::kDireita);
    ancoras.AdicionaControle(2, CZTDlgAnchors::kEsquerda | CZTDlgAnchors::kDireita);
    ancoras.AdicionaControle(3, CZTDlgAnchors::kTopo | CZTDlgAnchors::kBaixo);
    ancoras.AdicionaControle(4, CZTDlgAnchors::kBaixo);
    ancoras.AdicionaControle(5, CZTDlgAnchors::kTopo | CZTDlgAnchors::kEsquerda);

    // The window grows by 50 and 30. An anchor on one far edge shifts the control (150 + 50 =
    // 200), while opposite anchors stretch it (180 + 50 = 230).
    j.janela.resize(250, 130);
    ancoras.Redimensiona();
    EXPECT_EQ(direita->geometry(), QRect(200, 10, 40, 20));
    EXPECT_EQ(larga->geometry(), QRect(10, 40, 230, 20));
    EXPECT_EQ(alta->geometry(), QRect(10, 10, 20, 110));
    EXPECT_EQ(baixo->geometry(), QRect(40, 100, 20, 20));
    EXPECT_EQ(fixo->geometry(), QRect(60, 10, 20, 20));

    ancoras.Redimensiona();   // nothing changed: nothing moves
    EXPECT_EQ(direita->geometry(), QRect(200, 10, 40, 20));
}

TEST(CZTDlgAnchors, MesmoControleDuasVezesFicaComAsSegundasAncoras) {
    Janela j;
    j.Filho(1, QRect(150, 10, 40, 20));
    CZTDlgAnchors ancoras(&j.janela);
    ancoras.AdicionaControle(1, CZTDlgAnchors::kDireita);
    ancoras.AdicionaControle(1, CZTDlgAnchors::kBaixo);
    ancoras.AdicionaControle(77, CZTDlgAnchors::kBaixo);   // no such control
    // The second call replaced the anchors of control 1, and id 77 added no entry.
    ASSERT_EQ(ancoras.Controles().size(), 1u);
    EXPECT_EQ(ancoras.Controles()[0].ancoras, CZTDlgAnchors::kBaixo);
    ancoras.RemoveControle(1);
    EXPECT_TRUE(ancoras.Controles().empty());
}

}  // namespace
