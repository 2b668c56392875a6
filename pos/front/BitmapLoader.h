#pragma once
// A device-independent bitmap read from a ".BMP" file: the packed bitmap
// (header, colour table and pixels), its palette and its size. Reading checks
// every size the header gives against the file, so a truncated or lying file
// is refused instead of read past its end. Drawing is on Qt (BitmapLoaderQt.cpp).
#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class QRect;

// Where a bitmap of `largura` x `altura` is drawn, unscaled and centred, in a
// rectangle: left + (width / 2 - bitmap width / 2), top likewise (integer halves).
struct PontoDib {
    int x = 0;
    int y = 0;
};
PontoDib CentralizaDib(int esquerda, int topo, int larguraJanela, int alturaJanela, int largura, int altura);

class CBitmapLoader {
public:
    CBitmapLoader() = default;
    virtual ~CBitmapLoader() = default;

    // Frees what was loaded and reads the file; true when a bitmap is loaded.
    bool Carrega(const std::string& caminho);
    void Libera();

    bool Carregado() const { return !m_dib.empty(); }
    int32_t Largura() const { return m_largura; }
    int32_t Altura() const { return m_altura; }
    // The palette's entries as 0xRRGGBB; empty when the bitmap has none.
    const std::vector<uint32_t>& Paleta() const { return m_paleta; }

    // Copies the pixels into the destination rectangle from the source
    // rectangle of the bitmap; nothing when no bitmap is loaded.
    void Desenha(QPainter& pintor, const QRect& destino, const QRect& origem) const;
    // The palette needs no realisation on Qt's true-colour surfaces.
    void RealizaPaleta(QPainter& pintor) const;

private:
    std::vector<uint8_t> m_dib;   // the packed bitmap: header, colour table and pixels
    std::vector<uint32_t> m_paleta;
    int32_t m_largura = 0;
    int32_t m_altura = 0;
};
