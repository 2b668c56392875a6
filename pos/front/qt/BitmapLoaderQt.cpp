#include <QImage>
#include <QPainter>
#include <QRect>

#include "pos/front/BitmapLoader.h"

void CBitmapLoader::RealizaPaleta(QPainter&) const {}

void CBitmapLoader::Desenha(QPainter& pintor, const QRect& destino, const QRect& origem) const {
    if (!Carregado()) return;
    // The packed bitmap with a file header in front is what Qt's reader takes;
    // the sizes were checked when it was read.
    QByteArray arquivo(14, '\0');
    const uint32_t tamanho = static_cast<uint32_t>(14 + m_dib.size());
    const uint32_t cabecalho = m_dib[0] | (m_dib[1] << 8) | (m_dib[2] << 16) | (static_cast<uint32_t>(m_dib[3]) << 24);
    const bool nucleo = cabecalho == 12;
    uint32_t tabela = static_cast<uint32_t>(m_paleta.size()) * (nucleo ? 3 : 4);
    if (cabecalho == 40 && (m_dib[16] | (m_dib[17] << 8)) == 3) tabela += 12;
    const uint32_t inicio = 14 + cabecalho + tabela;
    auto poe32 = [&](int pos, uint32_t v) {
        for (int i = 0; i < 4; ++i) arquivo[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    arquivo[0] = 'B';
    arquivo[1] = 'M';
    poe32(2, tamanho);
    poe32(10, inicio);
    arquivo.append(reinterpret_cast<const char*>(m_dib.data()), static_cast<qsizetype>(m_dib.size()));
    QImage imagem;
    if (!imagem.loadFromData(arquivo, "BMP")) return;
    // QImage holds its lines top-down, so the source rectangle is taken as it stands.
    pintor.drawImage(destino, imagem, QRect(origem.left(), origem.top(), origem.width(), origem.height()));
}
