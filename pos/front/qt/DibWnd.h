#pragma once
// The logo window (class "ZTDIBWND"): a bitmap drawn unscaled and centred on
// the background colour, the whole window covered at each paint.
#include <QColor>
#include <QWidget>
#include <string>

#include "pos/front/BitmapLoader.h"

class CDibWnd : public QWidget {
public:
    explicit CDibWnd(QWidget* pai = nullptr);

    // Loads the bitmap; remembers the path on success, forgets it on failure,
    // repaints either way.
    bool CarregaArquivo(const std::string& caminho);
    const std::string& Caminho() const { return m_caminho; }
    const CBitmapLoader& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    std::string m_caminho;
    int64_t m_corFundo = -1;   // -1: the system's button-face colour
    CBitmapLoader m_bitmap;
};
