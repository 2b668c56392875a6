// The PDF of a report's text pages, drawn by Qt's PDF writer: one PDF page
// per text page, in a fixed-pitch font sized so that the longest line and a
// full page fit on a landscape A4 sheet.
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include "platform/win/CodePage.h"
#include "suite/felvor/MontaRelatorio.h"

namespace {

QString DoSistema(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }

}  // namespace

std::string GeraPdfPaginas(const std::vector<std::vector<std::string>>& paginas, const std::string& titulo) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return "";
    QByteArray bytes;
    {
        QBuffer saida(&bytes);
        saida.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&saida);
        pdf.setTitle(DoSistema(titulo));
        pdf.setCreator(QStringLiteral("Felvor"));
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
        size_t colunas = 1;
        size_t linhas = 1;
        for (const auto& p : paginas) {
            linhas = std::max(linhas, p.size());
            for (const std::string& l : p) colunas = std::max(colunas, l.size());
        }
        QPainter pintor(&pdf);
        QFont fonte(QStringLiteral("DejaVu Sans Mono"));
        fonte.setStyleHint(QFont::TypeWriter);
        fonte.setFixedPitch(true);
        fonte.setPixelSize(100);
        const QFontMetricsF referencia(fonte, &pdf);
        const double largura = pdf.width();
        const double altura = pdf.height();
        const double escalaLargura = largura / (referencia.horizontalAdvance(QLatin1Char('M')) * colunas);
        const double escalaAltura = altura / (referencia.lineSpacing() * linhas);
        fonte.setPixelSize(std::max(1, static_cast<int>(100 * std::min(escalaLargura, escalaAltura))));
        pintor.setFont(fonte);
        const QFontMetricsF metrica(fonte, &pdf);
        bool primeira = true;
        for (const auto& p : paginas) {
            if (!primeira) pdf.newPage();
            primeira = false;
            double y = metrica.ascent();
            for (const std::string& l : p) {
                pintor.drawText(QPointF(0, y), DoSistema(l));
                y += metrica.lineSpacing();
            }
        }
        pintor.end();
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
