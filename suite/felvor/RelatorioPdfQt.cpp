// The PDF of a report's text pages on landscape A4 in a fixed-pitch font: one
// PDF page per text page when the text fits at a readable size, else the
// columns continue on the following PDF pages.
//
// Qt chooses the font and measures it (the size, the characters and lines a
// sheet holds); the document itself is written here: one text object per
// sheet, each line one string shown in the font's own single-byte encoding
// (Windows-1252 is the PDF's WinAnsiEncoding, so the report's bytes go as
// they are), the sheet's stream compressed, the font embedded once. A month
// of the cash report is some 24,000 sheets: drawing them glyph by glyph
// through a painter took most of a minute.
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRawFont>
#include <hb-subset.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "suite/felvor/MontaRelatorio.h"

namespace {

// True for a byte Windows-1252 gives no character: the control bytes, DEL
// and the five codes it leaves undefined.
bool SemCaractere(unsigned char c) {
    return c < 32 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Dots per inch the font is measured at: fine enough that a size rounded to
// whole dots stays within 0.06 point of the size asked.
constexpr int kResolucao = 1200;
constexpr double kPontosMaximo = 12.0;
// The sheets' streams: the fastest compression shrinks a report's sheets
// some eightfold; the default level would take a further eighth off, at a
// higher cost per byte.
constexpr int kCompressao = Z_BEST_SPEED;

QPageLayout Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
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

std::string Numero(double v) {
    char s[32];
    const int n = std::snprintf(s, sizeof s, "%.4f", v);
    std::string r(s, static_cast<size_t>(std::max(0, n)));
    while (!r.empty() && r.back() == '0') r.pop_back();
    if (!r.empty() && r.back() == '.') r.pop_back();
    return r == "-0" ? "0" : r;
}

void Inteiro(std::string& s, uint64_t v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    s.append(b, r.ptr);
}

uint32_t Le16(const QByteArray& t, int p) {
    return p + 2 <= t.size() ? (static_cast<uint8_t>(t[p]) << 8) | static_cast<uint8_t>(t[p + 1]) : 0;
}

// Deflates `dados` whole into `saida`.
bool Comprime(z_stream& z, const std::string& dados, std::string& saida) {
    saida.resize(deflateBound(&z, dados.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = static_cast<uInt>(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = deflate(&z, Z_FINISH);
    saida.resize(saida.size() - z.avail_out);
    deflateReset(&z);
    return r == Z_STREAM_END;
}

// The font file cut by HarfBuzz's subsetter to the glyphs of `caracteres`
// (and those they are composed of): outlines, metrics, character map and
// names; the glyphs' names dropped (the codes reach the glyphs through the
// character map). Empty when HarfBuzz cannot read or cut it.
std::string Subconjunto(const std::string& arquivo, const std::vector<uint32_t>& caracteres) {
    using Blob = std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)>;
    using Face = std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)>;
    using Entrada = std::unique_ptr<hb_subset_input_t, decltype(&hb_subset_input_destroy)>;
    const Blob origem(hb_blob_create(arquivo.data(), static_cast<unsigned>(arquivo.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr),
                      hb_blob_destroy);
    const Face face(hb_face_create(origem.get(), 0), hb_face_destroy);
    const Entrada entrada(hb_subset_input_create_or_fail(), hb_subset_input_destroy);
    if (!entrada) return {};
    hb_set_t* unicodes = hb_subset_input_unicode_set(entrada.get());
    for (const uint32_t c : caracteres) hb_set_add(unicodes, c);
    const Face cortada(hb_subset_or_fail(face.get(), entrada.get()), hb_face_destroy);
    if (!cortada) return {};
    const Blob resultado(hb_face_reference_blob(cortada.get()), hb_blob_destroy);
    unsigned tamanho = 0;
    const char* dados = hb_blob_get_data(resultado.get(), &tamanho);
    return dados && tamanho > 0 ? std::string(dados, tamanho) : std::string();
}

// The embedded font: its TrueType tables as a font file (the glyphs of the
// Windows-1252 characters only), compressed, with what the document's font
// dictionary says of it. Built once for the program
// (every report uses the same face, only its size changes).
struct FonteEmbutida {
    std::string nome;                 // the font's name, no blanks
    std::string arquivoComprimido;    // empty: the font is named, not embedded
    size_t tamanhoArquivo = 0;
    double larguras[256] = {};        // thousandths of the size, per code
    double ascendente = 800, descendente = -200, altura = 700;
    int caixa[4] = {0, -200, 600, 800};
};

// A TrueType file made of the tables given (sorted by tag): the table
// directory with each table's checksum, then the tables, each padded to four bytes.
std::string ArquivoDasTabelas(const std::vector<std::pair<const char*, QByteArray>>& presentes) {
    std::string arquivo;
    auto poe32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) arquivo += static_cast<char>((v >> s) & 0xFF);
    };
    auto poe16 = [&](uint32_t v) {
        arquivo += static_cast<char>((v >> 8) & 0xFF);
        arquivo += static_cast<char>(v & 0xFF);
    };
    const uint32_t n = static_cast<uint32_t>(presentes.size());
    uint32_t potencia = 1, expoente = 0;
    while (potencia * 2 <= n) {
        potencia *= 2;
        ++expoente;
    }
    poe32(0x00010000);
    poe16(n);
    poe16(potencia * 16);
    poe16(expoente);
    poe16(n * 16 - potencia * 16);
    uint32_t deslocamento = 12 + 16 * n;
    for (const auto& [tag, dados] : presentes) {
        uint32_t soma = 0;
        for (int k = 0; k < dados.size(); k += 4) {
            uint32_t palavra = 0;
            for (int b = 0; b < 4; ++b)
                palavra = (palavra << 8) | (k + b < dados.size() ? static_cast<uint8_t>(dados[k + b]) : 0u);
            soma += palavra;
        }
        arquivo.append(tag, 4);
        poe32(soma);
        poe32(deslocamento);
        poe32(static_cast<uint32_t>(dados.size()));
        deslocamento += (static_cast<uint32_t>(dados.size()) + 3u) & ~3u;
    }
    for (const auto& [tag, dados] : presentes) {
        arquivo.append(dados.constData(), static_cast<size_t>(dados.size()));
        arquivo.append((4 - dados.size() % 4) % 4, '\0');
    }
    return arquivo;
}

const FonteEmbutida& Embutida(const QFont& fonte) {
    static std::once_flag uma;
    static FonteEmbutida f;
    std::call_once(uma, [&] {
        // Without the font's file the font is named only, with Qt's measures.
        f.nome = "DejaVuSansMono";
        const QFontMetricsF m(fonte);
        const double mil = 1000.0 / std::max(1, fonte.pixelSize());
        std::fill(std::begin(f.larguras), std::end(f.larguras), m.horizontalAdvance(QLatin1Char('M')) * mil);
        f.ascendente = m.ascent() * mil;
        f.descendente = -m.descent() * mil;
        f.altura = m.capHeight() * mil;
        QRawFont raw = QRawFont::fromFont(fonte);
        if (!raw.isValid()) return;
        f.nome.clear();
        raw.setPixelSize(1000);
        QString nome = raw.familyName();
        if (raw.style() != QFont::StyleNormal || raw.weight() != QFont::Normal) nome += QLatin1Char('-') + raw.styleName();
        for (const QChar c : nome)
            if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) f.nome += static_cast<char>(c.unicode());
        if (f.nome.empty()) f.nome = "Fonte";
        f.ascendente = raw.ascent();
        f.descendente = -raw.descent();
        f.altura = raw.capHeight();
        // Each code's advance, from the glyph its character maps to.
        std::vector<uint32_t> caracteres;   // and the characters the codes are
        for (int c = 32; c < 256; ++c) {
            const QString s = QString::fromStdString(Cp1252ToUtf8(std::string(1, static_cast<char>(c))));
            const QList<quint32> glifos = raw.glyphIndexesForString(s);
            if (glifos.size() != 1) continue;
            caracteres.push_back(s.at(0).unicode());
            const QList<QPointF> avancos = raw.advancesForGlyphIndexes(glifos, QRawFont::UseDesignMetrics);
            if (!avancos.isEmpty()) f.larguras[c] = avancos[0].x();
        }
        const double padrao = f.larguras[int('M')];
        for (int c = 32; c < 256; ++c)
            if (f.larguras[c] <= 0) f.larguras[c] = padrao;
        const QByteArray head = raw.fontTable("head");
        const uint32_t unidades = Le16(head, 18);
        if (unidades > 0)
            for (int k = 0; k < 4; ++k)
                f.caixa[k] = static_cast<int>(std::lround(static_cast<int16_t>(Le16(head, 36 + 2 * k)) * 1000.0 / unidades));
        // The font file again from its tables (sorted by tag): what a reader
        // needs to draw TrueType outlines, and its names.
        static const char* const tabelas[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                              "hmtx", "loca", "maxp", "name", "post", "prep"};
        std::vector<std::pair<const char*, QByteArray>> presentes;
        for (const char* t : tabelas) {
            QByteArray dados = raw.fontTable(t);
            if (!dados.isEmpty()) presentes.emplace_back(t, std::move(dados));
        }
        auto tem = [&](const char* t) {
            return std::any_of(presentes.begin(), presentes.end(), [&](const auto& p) { return std::strcmp(p.first, t) == 0; });
        };
        if (!tem("glyf") || !tem("loca") || !tem("head") || !tem("cmap") || !tem("hmtx") || !tem("maxp") || !tem("hhea"))
            return;
        std::string arquivo = ArquivoDasTabelas(presentes);
        arquivo = Subconjunto(arquivo, caracteres);
        if (arquivo.empty()) return;
        z_stream z{};
        if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return;
        std::string comprimido;
        const bool ok = Comprime(z, arquivo, comprimido);
        deflateEnd(&z);
        if (!ok) return;
        f.arquivoComprimido = std::move(comprimido);
        f.tamanhoArquivo = arquivo.size();
        f.nome = "FELVOR+" + f.nome;   // the tag of a font embedded in part
    });
    return f;
}

// A text string of the document's information: UTF-16BE in hexadecimal.
std::string TextoInformacao(const std::string& sistema) {
    const QString s = QString::fromStdString(Cp1252ToUtf8(sistema));
    static const char hex[] = "0123456789ABCDEF";
    std::string r = "<FEFF";
    for (const QChar c : s) {
        const uint16_t u = c.unicode();
        for (int d = 12; d >= 0; d -= 4) r += hex[(u >> d) & 0xF];
    }
    return r + ">";
}

}  // namespace

bool PdfDisponivel() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct CPdfRelatorio::Dados {
    std::function<void(const char*, size_t)> escreve;
    uint64_t escritos = 0;
    std::vector<uint64_t> objetos;   // where each object starts (object n at n - 1; 0: not yet written)
    uint32_t folhas = 0;
    std::string titulo;
    // Where the sheets' first line lies and the step to the next (points).
    double esquerda = 0, primeira = 0, passo = 0, pontos = 0, largura = 0, altura = 0;
    std::string conteudo, comprimido, bloco;
    z_stream z{};
    bool zAberto = false;
    bool terminado = false;

    ~Dados() {
        if (zAberto) deflateEnd(&z);
    }
    void Escreve(const std::string& s) {
        escreve(s.data(), s.size());
        escritos += s.size();
    }
    // Starts object n in `bloco` (written at the next Escreve of it).
    void Objeto(uint32_t n) {
        if (objetos.size() < n) objetos.resize(n, 0);
        objetos[n - 1] = escritos + bloco.size();
        Inteiro(bloco, n);
        bloco += " 0 obj\n";
    }
    void Despeja() {
        Escreve(bloco);
        bloco.clear();
    }
};

namespace {
// Fixed objects: the catalogue, the page tree, the font, its descriptor and
// file, the information; then each sheet's page and its stream.
constexpr uint32_t kCatalogo = 1, kPaginas = 2, kFonte = 3, kDescritor = 4, kArquivoFonte = 5, kInformacao = 6,
                   kPrimeiraPagina = 7;
uint32_t PaginaDaFolha(uint32_t folha) { return kPrimeiraPagina + 2 * folha; }
}  // namespace

// The font: a document whose every text page fits the sheet at the minimum
// size gets the largest size that fits (a short report prints large); a
// wider one the minimum, or what its longest page leaves room for up to 12
// points. The characters and lines a sheet holds come from that font's own
// metrics, as it is drawn.
CPdfRelatorio::CPdfRelatorio(size_t largo, size_t linhas, const std::string& titulo,
                             std::function<void(const char*, size_t)> escreve) {
    if (!PdfDisponivel()) return;
    m_dados = std::make_unique<Dados>();
    Dados& d = *m_dados;
    d.escreve = std::move(escreve);
    d.titulo = titulo;
    if (deflateInit(&d.z, kCompressao) != Z_OK) {
        m_dados.reset();
        return;
    }
    d.zAberto = true;
    // The measures are taken on a PDF device at the drawing's resolution,
    // which nothing is ever drawn on.
    QBuffer nada;
    nada.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&nada);
    pdf.setResolution(kResolucao);
    const QPageLayout layout = Layout();
    pdf.setPageLayout(layout);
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
    const QFontMetricsF m(fonte, &pdf);
    m_caracteres = std::max<size_t>(1, static_cast<size_t>(largura / m.horizontalAdvance(QLatin1Char('M'))));

    // Device dots to points on the sheet (its origin at the bottom left).
    const double escala = 72.0 / kResolucao;
    const QRectF folha = layout.fullRect(QPageLayout::Point), area = layout.paintRect(QPageLayout::Point);
    d.largura = folha.width();
    d.altura = folha.height();
    d.esquerda = area.left();
    d.primeira = folha.height() - area.top() - m.ascent() * escala;
    d.passo = m.lineSpacing() * escala;
    d.pontos = m_pontos;

    const FonteEmbutida& f = Embutida(fonte);
    d.bloco = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    d.Objeto(kFonte);
    d.bloco += "<< /Type /Font /Subtype /TrueType /BaseFont /" + f.nome +
               " /FirstChar 32 /LastChar 255 /Encoding /WinAnsiEncoding /FontDescriptor 4 0 R /Widths [";
    for (int c = 32; c < 256; ++c) d.bloco += (c > 32 ? " " : "") + Numero(f.larguras[c]);
    d.bloco += "] >>\nendobj\n";
    d.Objeto(kDescritor);
    // Flags: fixed pitch (1), Latin characters (32).
    d.bloco += "<< /Type /FontDescriptor /FontName /" + f.nome + " /Flags 33 /FontBBox [" +
               std::to_string(f.caixa[0]) + " " + std::to_string(f.caixa[1]) + " " + std::to_string(f.caixa[2]) + " " +
               std::to_string(f.caixa[3]) + "] /ItalicAngle 0 /Ascent " + Numero(f.ascendente) + " /Descent " +
               Numero(f.descendente) + " /CapHeight " + Numero(f.altura) + " /StemV 80";
    if (!f.arquivoComprimido.empty()) d.bloco += " /FontFile2 5 0 R";
    d.bloco += " >>\nendobj\n";
    if (!f.arquivoComprimido.empty()) {
        d.Objeto(kArquivoFonte);
        d.bloco += "<< /Length " + std::to_string(f.arquivoComprimido.size()) + " /Length1 " +
                   std::to_string(f.tamanhoArquivo) + " /Filter /FlateDecode >>\nstream\n";
        d.Despeja();
        d.Escreve(f.arquivoComprimido);
        d.bloco += "\nendstream\nendobj\n";
    } else {
        d.Objeto(kArquivoFonte);   // the font is only named
        d.bloco += "null\nendobj\n";
    }
    d.Despeja();
}

CPdfRelatorio::~CPdfRelatorio() { Termina(); }

void CPdfRelatorio::Folha(const std::vector<std::string>& linhas) {
    if (!m_dados || m_dados->terminado) return;
    Dados& d = *m_dados;
    std::string& c = d.conteudo;
    c.clear();
    c += "BT\n/F1 " + Numero(d.pontos) + " Tf\n" + Numero(d.passo) + " TL\n" + Numero(d.esquerda) + " " +
         Numero(d.primeira) + " Td\n";
    bool primeira = true;
    for (const std::string& l : linhas) {
        if (!primeira) c += "T*\n";
        primeira = false;
        if (l.empty()) continue;
        c += '(';
        for (const char ch : l) {
            switch (ch) {
            case '(': c += "\\("; break;
            case ')': c += "\\)"; break;
            case '\\': c += "\\\\"; break;
            default:
                // A byte that is no character in Windows-1252 (a control
                // byte such as a tab in a name, DEL, or one of the five codes
                // it leaves undefined) has no glyph in the font: it holds its
                // character's place as a blank, as in the text form, so what
                // follows stays at its column. (A reader would draw DEL and
                // the undefined codes as bullets.)
                c += SemCaractere(static_cast<unsigned char>(ch)) ? ' ' : ch;
            }
        }
        c += ")Tj\n";
    }
    c += "ET\n";
    if (!Comprime(d.z, c, d.comprimido)) {
        // Not expected (the output is sized for the worst case): the sheet goes as it is.
        d.comprimido.clear();
    }
    const uint32_t pagina = PaginaDaFolha(d.folhas++);
    d.Objeto(pagina);
    d.bloco += "<< /Type /Page /Parent 2 0 R /Contents ";
    Inteiro(d.bloco, pagina + 1);
    d.bloco += " 0 R >>\nendobj\n";
    d.Objeto(pagina + 1);
    const bool comprimido = !d.comprimido.empty();
    d.bloco += "<< /Length ";
    Inteiro(d.bloco, comprimido ? d.comprimido.size() : c.size());
    d.bloco += comprimido ? " /Filter /FlateDecode >>\nstream\n" : " >>\nstream\n";
    d.bloco += comprimido ? d.comprimido : c;
    d.bloco += "\nendstream\nendobj\n";
    d.Despeja();
}

// The page tree (every sheet in one), the catalogue, the information, the
// cross-reference table and the trailer.
void CPdfRelatorio::Termina() {
    if (!m_dados || m_dados->terminado) return;
    Dados& d = *m_dados;
    if (d.folhas == 0) Folha({});   // a document has at least one sheet
    d.terminado = true;
    d.Objeto(kPaginas);
    d.bloco += "<< /Type /Pages /MediaBox [0 0 " + Numero(d.largura) + " " + Numero(d.altura) +
               "] /Resources << /Font << /F1 3 0 R >> >> /Count ";
    Inteiro(d.bloco, d.folhas);
    d.bloco += " /Kids [";
    for (uint32_t k = 0; k < d.folhas; ++k) {
        if (k % 16 == 0) d.bloco += '\n';
        Inteiro(d.bloco, PaginaDaFolha(k));
        d.bloco += " 0 R ";
    }
    d.bloco += "] >>\nendobj\n";
    d.Objeto(kCatalogo);
    d.bloco += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    d.Objeto(kInformacao);
    d.bloco += "<< /Title " + TextoInformacao(d.titulo) + " /Creator (Felvor) >>\nendobj\n";
    const uint64_t xref = d.escritos + d.bloco.size();
    d.bloco += "xref\n0 ";
    Inteiro(d.bloco, d.objetos.size() + 1);
    d.bloco += "\n0000000000 65535 f \n";
    char entrada[24];
    for (const uint64_t o : d.objetos) {
        std::snprintf(entrada, sizeof entrada, "%010llu 00000 n \n", static_cast<unsigned long long>(o));
        d.bloco += entrada;
    }
    d.bloco += "trailer\n<< /Size ";
    Inteiro(d.bloco, d.objetos.size() + 1);
    d.bloco += " /Root 1 0 R /Info 6 0 R >>\nstartxref\n";
    Inteiro(d.bloco, xref);
    d.bloco += "\n%%EOF\n";
    d.Despeja();
}
