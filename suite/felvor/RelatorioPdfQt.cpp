// The PDF of a report's text pages, drawn by Qt's PDF writer on landscape A4
// in a fixed-pitch font: one PDF page per text page when the text fits at a
// readable size, else the columns continue on the following PDF pages.
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#include "platform/win/CodePage.h"
#include "suite/felvor/MontaRelatorio.h"

namespace {

constexpr int kResolucao = 300;   // dots per inch of the PDF's drawing
constexpr double kPontosMaximo = 12.0;

QString DoSistema(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }

void ConfiguraPdf(QPdfWriter& pdf) {
    pdf.setResolution(kResolucao);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
}

// The font at that many points, in whole pixels of the drawing: rounded down,
// or up with `arredondaAcima` (a minimum size stays a minimum).
QFont Fonte(double pontos, bool arredondaAcima = false) {
    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    const double pixels = pontos * kResolucao / 72.0;
    fonte.setPixelSize(std::max(1, static_cast<int>(arredondaAcima ? std::ceil(pixels) : std::floor(pixels))));
    return fonte;
}

double Pontos(const QFont& fonte) { return fonte.pixelSize() * 72.0 / kResolucao; }

// A heading line cut to `largura`: its longest run of blanks shrinks first,
// so "Company ...... Página: 3" keeps both ends.
std::string EncaixaFixa(std::string linha, size_t largura) {
    while (linha.size() > largura) {
        size_t melhor = std::string::npos, tamanho = 1;
        for (size_t i = 0; i < linha.size();) {
            if (linha[i] != ' ') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < linha.size() && linha[j] == ' ') ++j;
            if (j - i > tamanho) melhor = i, tamanho = j - i;
            i = j;
        }
        if (melhor == std::string::npos) return linha.substr(0, largura);
        linha.erase(melhor, std::min(tamanho - 1, linha.size() - largura));
    }
    return linha;
}

}  // namespace

SLayoutPdf MontaLayoutPdf(const std::vector<std::vector<std::string>>& paginas, size_t linhasFixas,
                          const std::vector<size_t>& colunas) {
    SLayoutPdf layout;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return layout;
    QBuffer nada;
    nada.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&nada);
    ConfiguraPdf(pdf);
    size_t largo = 1, linhas = 1;
    for (const auto& p : paginas) {
        linhas = std::max(linhas, p.size());
        for (const std::string& l : p) largo = std::max(largo, l.size());
    }
    const QFontMetricsF referencia(Fonte(72.0), &pdf);   // 72 points: sizes scale from it
    const double largura = pdf.width(), altura = pdf.height();
    const double pontosAltura = 72.0 * altura / (referencia.lineSpacing() * static_cast<double>(linhas));
    const double pontosLargura =
        72.0 * largura / (referencia.horizontalAdvance(QLatin1Char('M')) * static_cast<double>(largo));
    // Fitting the sheet, the font fills it (a short report prints large);
    // else the minimum, or what the page's lines leave room for up to 12 points.
    const bool cabe = std::min(pontosAltura, pontosLargura) >= kPontosMinimoPdf;
    const QFont fonte = cabe ? Fonte(std::min(pontosAltura, pontosLargura))
                             : Fonte(std::max(kPontosMinimoPdf, std::min(pontosAltura, kPontosMaximo)), true);
    layout.pontos = Pontos(fonte);
    const QFontMetricsF metrica(fonte, &pdf);
    layout.caracteres = std::max<size_t>(1, static_cast<size_t>(largura / metrica.horizontalAdvance(QLatin1Char('M'))));
    const size_t linhasPorPagina = static_cast<size_t>(altura / metrica.lineSpacing());
    if (cabe) {
        layout.paginas = paginas;
        return layout;
    }
    const size_t n = layout.caracteres;
    const size_t cabecalhoLinha = colunas.size() > 1 ? colunas[1] : 0;
    const size_t prefixo = cabecalhoLinha < n / 2 ? cabecalhoLinha : 0;
    const size_t fatia = n - prefixo;
    for (const auto& p : paginas) {
        size_t maior = 0;
        for (size_t i = linhasFixas; i < p.size(); ++i) maior = std::max(maior, p[i].size());
        // The page's pieces: each ends where a column starts, when one does
        // within its room (a column wider than a page is cut where it must).
        std::vector<std::pair<size_t, size_t>> partes;
        if (maior <= n) {
            partes.emplace_back(0, maior);
        } else {
            for (size_t inicio = prefixo; inicio < maior;) {
                size_t fim = std::min(maior, inicio + fatia);
                if (fim < maior)
                    for (size_t c : colunas)
                        if (c > inicio && c <= inicio + fatia) fim = c;
                partes.emplace_back(inicio, fim);
                inicio = fim;
            }
        }
        for (const auto& [inicio, fim] : partes) {
            std::vector<std::string> saida;
            for (size_t i = 0; i < p.size(); ++i) {
                const std::string& l = p[i];
                if (i < linhasFixas) {
                    saida.push_back(EncaixaFixa(l, n));
                    continue;
                }
                if (partes.size() == 1) {
                    saida.push_back(l);
                    continue;
                }
                std::string parte = l.substr(0, std::min(prefixo, l.size()));
                if (inicio < l.size()) {
                    parte.resize(prefixo, ' ');
                    parte += l.substr(inicio, fim - inicio);
                }
                saida.push_back(parte);
            }
            // Lines the sheet cannot hold at this size go on a page of their
            // own under the same fixed heading.
            const size_t fixas = std::min(linhasFixas, saida.size());
            const size_t cabem = std::max(fixas + 1, linhasPorPagina);
            for (size_t de = fixas, primeira = 1; de < saida.size() || primeira; primeira = 0) {
                std::vector<std::string> folha(saida.begin(), saida.begin() + static_cast<std::ptrdiff_t>(fixas));
                const size_t ate = std::min(saida.size(), de + (cabem - fixas));
                folha.insert(folha.end(), saida.begin() + static_cast<std::ptrdiff_t>(de),
                             saida.begin() + static_cast<std::ptrdiff_t>(ate));
                layout.paginas.push_back(std::move(folha));
                de = ate;
            }
        }
    }
    return layout;
}

std::string GeraPdfPaginas(const std::vector<std::vector<std::string>>& paginas, const std::string& titulo,
                           size_t linhasFixas, const std::vector<size_t>& colunas) {
    const SLayoutPdf layout = MontaLayoutPdf(paginas, linhasFixas, colunas);
    if (layout.pontos <= 0) return "";
    QByteArray bytes;
    {
        QBuffer saida(&bytes);
        saida.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&saida);
        pdf.setTitle(DoSistema(titulo));
        pdf.setCreator(QStringLiteral("Felvor"));
        ConfiguraPdf(pdf);
        QPainter pintor(&pdf);
        QFont fonte = Fonte(72.0);
        fonte.setPixelSize(static_cast<int>(std::lround(layout.pontos * kResolucao / 72.0)));
        pintor.setFont(fonte);
        const QFontMetricsF metrica(fonte, &pdf);
        bool primeira = true;
        for (const auto& p : layout.paginas) {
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
