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

// The font of a document whose widest line holds `largo` characters and
// whose longest page `linhas` lines, on that writer's sheet.
struct SFontePdf {
    QFont fonte;
    double pontos = 0;
    size_t caracteres = 1;        // characters a PDF line holds
    size_t linhasPorPagina = 1;   // lines a PDF page holds
    bool cabe = false;            // every text page fits one sheet
};

SFontePdf EscolheFonte(QPdfWriter& pdf, size_t largo, size_t linhas) {
    largo = std::max<size_t>(1, largo);
    linhas = std::max<size_t>(1, linhas);
    SFontePdf f;
    const QFontMetricsF referencia(Fonte(72.0), &pdf);   // 72 points: sizes scale from it
    const double largura = pdf.width(), altura = pdf.height();
    const double pontosAltura = 72.0 * altura / (referencia.lineSpacing() * static_cast<double>(linhas));
    const double pontosLargura =
        72.0 * largura / (referencia.horizontalAdvance(QLatin1Char('M')) * static_cast<double>(largo));
    // Fitting the sheet, the font fills it (a short report prints large);
    // else the minimum, or what the page's lines leave room for up to 12 points.
    f.cabe = std::min(pontosAltura, pontosLargura) >= kPontosMinimoPdf;
    f.fonte = f.cabe ? Fonte(std::min(pontosAltura, pontosLargura))
                     : Fonte(std::max(kPontosMinimoPdf, std::min(pontosAltura, kPontosMaximo)), true);
    f.pontos = Pontos(f.fonte);
    const QFontMetricsF metrica(f.fonte, &pdf);
    f.caracteres = std::max<size_t>(1, static_cast<size_t>(largura / metrica.horizontalAdvance(QLatin1Char('M'))));
    f.linhasPorPagina = static_cast<size_t>(altura / metrica.lineSpacing());
    return f;
}

// One text page as the PDF pages it takes, each handed to `folha`.
template <class Folha>
void DivideTextoPagina(const std::vector<std::string>& p, const SFontePdf& f, size_t linhasFixas,
                       const std::vector<size_t>& colunas, Folha&& folha) {
    if (f.cabe) {
        folha(std::vector<std::string>(p));
        return;
    }
    const size_t n = f.caracteres;
    const size_t cabecalhoLinha = colunas.size() > 1 ? colunas[1] : 0;
    const size_t prefixo = cabecalhoLinha < n / 2 ? cabecalhoLinha : 0;
    const size_t fatia = n - prefixo;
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
        const size_t cabem = std::max(fixas + 1, f.linhasPorPagina);
        for (size_t de = fixas, primeira = 1; de < saida.size() || primeira; primeira = 0) {
            std::vector<std::string> pedaco(saida.begin(), saida.begin() + static_cast<std::ptrdiff_t>(fixas));
            const size_t ate = std::min(saida.size(), de + (cabem - fixas));
            pedaco.insert(pedaco.end(), saida.begin() + static_cast<std::ptrdiff_t>(de),
                          saida.begin() + static_cast<std::ptrdiff_t>(ate));
            folha(std::move(pedaco));
            de = ate;
        }
    }
}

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
    SFontePdf fonte;
    size_t linhasFixas = 0;
    std::vector<size_t> colunas;
    std::unique_ptr<QPainter> pintor;
    std::unique_ptr<QFontMetricsF> metrica;
    bool primeira = true;
};

CPdfRelatorio::CPdfRelatorio(size_t largo, size_t linhas, const std::string& titulo, size_t linhasFixas,
                             const std::vector<size_t>& colunas, std::function<void(const char*, size_t)> escreve) {
    if (!PdfDisponivel()) return;
    m_dados = std::make_unique<Dados>(std::move(escreve));
    m_dados->pdf.setTitle(DoSistema(titulo));
    m_dados->pdf.setCreator(QStringLiteral("Felvor"));
    ConfiguraPdf(m_dados->pdf);
    m_dados->fonte = EscolheFonte(m_dados->pdf, largo, linhas);
    m_dados->linhasFixas = linhasFixas;
    m_dados->colunas = colunas;
    m_dados->pintor = std::make_unique<QPainter>(&m_dados->pdf);
    QFont fonte = Fonte(72.0);
    fonte.setPixelSize(static_cast<int>(std::lround(m_dados->fonte.pontos * kResolucao / 72.0)));
    m_dados->pintor->setFont(fonte);
    m_dados->metrica = std::make_unique<QFontMetricsF>(fonte, &m_dados->pdf);
}

CPdfRelatorio::~CPdfRelatorio() { Termina(); }

void CPdfRelatorio::Pagina(const std::vector<std::string>& pagina) {
    if (!m_dados || !m_dados->pintor) return;
    Dados& d = *m_dados;
    DivideTextoPagina(pagina, d.fonte, d.linhasFixas, d.colunas, [&](const std::vector<std::string>& folha) {
        if (!d.primeira) d.pdf.newPage();
        d.primeira = false;
        double y = d.metrica->ascent();
        for (const std::string& l : folha) {
            d.pintor->drawText(QPointF(0, y), DoSistema(l));
            y += d.metrica->lineSpacing();
        }
    });
}

void CPdfRelatorio::Termina() {
    if (m_dados && m_dados->pintor) {
        m_dados->pintor->end();
        m_dados->pintor.reset();
    }
}
