// The PDF of a report's text pages, drawn by Qt's PDF writer on landscape A4
// in a fixed-pitch font: one PDF page per text page when the text fits at a
// readable size, else the columns continue on the following PDF pages.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/win/CodePage.h"
#include "suite/felvor/MontaRelatorio.h"

namespace {

// Dots per inch of the PDF's drawing: fine enough that a size rounded to
// whole dots stays within 0.06 point of the size asked.
constexpr int kResolucao = 1200;
constexpr double kPontosMaximo = 12.0;

QString DoSistema(const std::string& texto) { return QString::fromStdString(Cp1252ToUtf8(texto)); }

void ConfiguraPdf(QPdfWriter& pdf) {
    pdf.setResolution(kResolucao);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
}

// The font at that many points, in whole dots of the drawing: rounded down,
// or up with `arredondaAcima` (a minimum size stays a minimum).
QFont Fonte(double pontos, bool arredondaAcima = false) {
    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    const double pixels = pontos * kResolucao / 72.0;
    fonte.setPixelSize(std::max(1, static_cast<int>(arredondaAcima ? std::ceil(pixels) : std::floor(pixels))));
    return fonte;
}

double PontosDaFonte(const QFont& fonte) { return fonte.pixelSize() * 72.0 / kResolucao; }

// What the PDF writer writes, handed on as it comes.
class CDispositivoPdf : public QIODevice {
public:
    explicit CDispositivoPdf(std::function<void(const char*, size_t)> escreve) : m_escreve(std::move(escreve)) {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override {
        m_escreve(dados, static_cast<size_t>(tamanho));
        return tamanho;
    }

private:
    std::function<void(const char*, size_t)> m_escreve;
};

}  // namespace

bool PdfDisponivel() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct CPdfRelatorio::Dados {
    explicit Dados(std::function<void(const char*, size_t)> escreve)
        : dispositivo(std::move(escreve)), pdf(&dispositivo) {}
    CDispositivoPdf dispositivo;
    QPdfWriter pdf;
    std::unique_ptr<QPainter> pintor;
    std::unique_ptr<QFontMetricsF> metrica;
    bool primeira = true;
};

// The font: a document whose every text page fits the sheet at the minimum
// size gets the largest size that fits (a short report prints large); a
// wider one the minimum, or what its longest page leaves room for up to 12
// points. The characters and lines a sheet holds come from that font's own
// metrics, as it is drawn.
CPdfRelatorio::CPdfRelatorio(size_t largo, size_t linhas, const std::string& titulo,
                             std::function<void(const char*, size_t)> escreve) {
    if (!PdfDisponivel()) return;
    m_dados = std::make_unique<Dados>(std::move(escreve));
    QPdfWriter& pdf = m_dados->pdf;
    pdf.setTitle(DoSistema(titulo));
    pdf.setCreator(QStringLiteral("Felvor"));
    ConfiguraPdf(pdf);
    largo = std::max<size_t>(1, largo);
    linhas = std::max<size_t>(1, linhas);
    const QFontMetricsF referencia(Fonte(72.0), &pdf);   // 72 points: sizes scale from it
    const double largura = pdf.width(), altura = pdf.height();
    const double pontosAltura = 72.0 * altura / (referencia.lineSpacing() * static_cast<double>(linhas));
    const double pontosLargura =
        72.0 * largura / (referencia.horizontalAdvance(QLatin1Char('M')) * static_cast<double>(largo));
    m_cabe = std::min(pontosAltura, pontosLargura) >= kPontosMinimoPdf;
    const double pontos =
        m_cabe ? std::min(pontosAltura, pontosLargura) : std::max(kPontosMinimoPdf, std::min(pontosAltura, kPontosMaximo));
    QFont fonte = Fonte(pontos, !m_cabe);
    // The lines a sheet holds at a font, as it is drawn: the last line's
    // descent stays on the sheet.
    auto linhasNaFolha = [&](const QFont& f) {
        const QFontMetricsF m(f, &pdf);
        return std::max<size_t>(
            1, static_cast<size_t>(std::floor((altura - m.ascent() - m.descent()) / m.lineSpacing())) + 1);
    };
    // Scaled metrics are not exactly proportional: the size comes down a dot
    // at a time until the longest page fits, as far as the minimum allows.
    const int minimo = Fonte(kPontosMinimoPdf, true).pixelSize();
    while (linhasNaFolha(fonte) < linhas && fonte.pixelSize() > minimo) fonte.setPixelSize(fonte.pixelSize() - 1);
    m_pontos = PontosDaFonte(fonte);
    m_linhasPorFolha = linhasNaFolha(fonte);
    m_dados->pintor = std::make_unique<QPainter>(&pdf);
    m_dados->pintor->setFont(fonte);
    m_dados->metrica = std::make_unique<QFontMetricsF>(m_dados->pintor->font(), &pdf);
    const QFontMetricsF& m = *m_dados->metrica;
    m_caracteres = std::max<size_t>(1, static_cast<size_t>(largura / m.horizontalAdvance(QLatin1Char('M'))));
}

CPdfRelatorio::~CPdfRelatorio() { Termina(); }

void CPdfRelatorio::Folha(const std::vector<std::string>& linhas) {
    if (!m_dados || !m_dados->pintor) return;
    Dados& d = *m_dados;
    if (!d.primeira) d.pdf.newPage();
    d.primeira = false;
    double y = d.metrica->ascent();
    for (const std::string& l : linhas) {
        if (!l.empty()) d.pintor->drawText(QPointF(0, y), DoSistema(l));
        y += d.metrica->lineSpacing();
    }
}

void CPdfRelatorio::Termina() {
    if (m_dados && m_dados->pintor) {
        m_dados->pintor->end();
        m_dados->pintor.reset();
    }
}
