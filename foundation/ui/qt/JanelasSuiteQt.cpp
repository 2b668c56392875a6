/*
 * Draws marked-up text piece by piece on one base line, moving right by each piece's width, and
 * finally gives the painter its font and pen back.
 */
#include "foundation/ui/qt/TextoMarcadoQt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "foundation/ui/JanelasSuite.h"
#include "platform/win/CodePage.h"

void DesenhaTextoMarcado(QPainter& pintor, const QPoint& origem, const std::string& texto) {
    const QFont base = pintor.font();
    const QPen canetaBase = pintor.pen();
    int x = origem.x();
    for (const auto& t : AnalisaTextoMarcado(texto)) {
        QFont fonte = base;
        // Without a bold tag the painter's own weight stays, whereas italic and underline always
        // follow the piece.
        if (t.negrito) fonte.setWeight(QFont::Bold);
        fonte.setItalic(t.italico);
        fonte.setUnderline(t.sublinhado);
        pintor.setFont(fonte);
        pintor.setPen(t.temCor ? QColor(static_cast<int>((t.cor >> 16) & 0xFF), static_cast<int>((t.cor >> 8) & 0xFF),
                                        static_cast<int>(t.cor & 0xFF))
                               : canetaBase.color());
        const QString pedaco = QString::fromStdString(Cp1252ToUtf8(t.texto));
        pintor.drawText(QPoint(x, origem.y()), pedaco);
        // Measured in the piece's own font, since bold text can be wider.
        x += QFontMetrics(fonte).horizontalAdvance(pedaco);
    }
    pintor.setFont(base);
    pintor.setPen(canetaBase);
}
