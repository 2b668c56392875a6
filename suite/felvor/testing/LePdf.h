#pragma once
// Tests of the PDF reports: what a PDF reader shows, as poppler's pdftotext
// reads it: each page's size and each word's box (points, origin top left).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"

struct SPaginaPdf {
    double largura = 0, altura = 0;
};
struct SPalavraPdf {
    size_t pagina = 0;   // index into the pages
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string texto;
};

namespace le_pdf {
inline double Atributo(const std::string& linha, const std::string& nome) {
    const size_t p = linha.find(nome + "=\"");
    return p == std::string::npos ? 0 : std::atof(linha.c_str() + p + nome.size() + 2);
}
}  // namespace le_pdf

// False, with what qpdf said, when the file is no sound PDF as qpdf checks
// it (its structure, cross-reference table and streams; a warning counts:
// poppler repairs a broken table without a word) or qpdf is missing.
inline bool ConfereQpdf(const std::string& pdf, std::string* erro) {
    const std::string saida = pdf + ".qpdf.txt";
    const std::string comando = "qpdf --check '" + pdf + "' > '" + saida + "' 2>&1";
    const int status = std::system(comando.c_str());
    std::ifstream e(saida);
    const std::string dito((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    std::remove(saida.c_str());
    if (status == 0) return true;
    *erro = "qpdf --check falhou (qpdf instalado?): " + comando + "\n" + dito;
    return false;
}

// False, with the reason, when the file fails qpdf's check, or pdftotext is
// missing or cannot read it.
inline bool LePdf(const std::string& pdf, std::vector<SPaginaPdf>* paginas, std::vector<SPalavraPdf>* palavras,
                  std::string* erro) {
    if (!ConfereQpdf(pdf, erro)) return false;
    const std::string saida = pdf + ".bbox.html";
    const std::string comando = "pdftotext -enc UTF-8 -bbox '" + pdf + "' '" + saida + "' 2>&1";
    if (std::system(comando.c_str()) != 0) {
        *erro = "pdftotext falhou (poppler-utils instalado?): " + comando;
        return false;
    }
    std::ifstream e(saida);
    for (std::string linha; std::getline(e, linha);) {
        if (linha.find("<page ") != std::string::npos) {
            paginas->push_back({le_pdf::Atributo(linha, "width"), le_pdf::Atributo(linha, "height")});
        } else if (linha.find("<word ") != std::string::npos && !paginas->empty()) {
            SPalavraPdf p;
            p.pagina = paginas->size() - 1;
            p.xMin = le_pdf::Atributo(linha, "xMin");
            p.yMin = le_pdf::Atributo(linha, "yMin");
            p.xMax = le_pdf::Atributo(linha, "xMax");
            p.yMax = le_pdf::Atributo(linha, "yMax");
            const size_t a = linha.find('>'), b = linha.rfind("</word>");
            if (a != std::string::npos && b != std::string::npos && b > a) p.texto = linha.substr(a + 1, b - a - 1);
            palavras->push_back(std::move(p));
        }
    }
    std::remove(saida.c_str());
    if (paginas->empty()) *erro = "nenhuma página lida de " + pdf;
    return !paginas->empty();
}

// The same PDF as a reader lays out its text: each sheet's lines top to
// bottom (poppler's words, pdftotext -bbox, on one line when their boxes
// share a top), each line's words left to right (in the system's code page,
// as the program's own texts), and the font sizes the
// sheet's text is set in as the document states them (pdftohtml's font
// list, points; read at 3 times the size, so within 1/6 point), not a
// word box's height.
struct STextoPdf {
    double esquerda = 0, largura = 0;
    std::string texto;
};
struct SLinhaPdf {
    double topo = 0;
    std::vector<STextoPdf> textos;
    // The words joined by one blank.
    std::string Texto() const {
        std::string s;
        for (const STextoPdf& t : textos) s += (s.empty() ? "" : " ") + t.texto;
        return s;
    }
};
struct SFolhaPdf {
    double largura = 0, altura = 0;
    std::vector<SLinhaPdf> linhas;
    std::vector<double> pontos;   // the sizes of the fonts of its text
};

namespace le_pdf {
inline std::string AtributoTexto(const std::string& linha, const std::string& nome) {
    const size_t p = linha.find(nome + "=\"");
    if (p == std::string::npos) return std::string();
    const size_t a = p + nome.size() + 2;
    return linha.substr(a, linha.find('"', a) - a);
}
inline std::string Entidades(std::string s) {
    const std::pair<const char*, const char*> e[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                                     {"&#34;", "\""}, {"&apos;", "'"}, {"&#39;", "'"},
                                                     {"&amp;", "&"}};
    for (const auto& [de, para] : e)
        for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + 1)) s.replace(p, std::strlen(de), para);
    return s;
}
}  // namespace le_pdf

inline bool LeFolhasPdf(const std::string& pdf, std::vector<SFolhaPdf>* folhas, std::string* erro) {
    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    if (!LePdf(pdf, &paginas, &palavras, erro)) return false;
    for (const SPaginaPdf& p : paginas) folhas->push_back({p.largura, p.altura, {}, {}});
    for (const SPalavraPdf& w : palavras) {
        std::vector<SLinhaPdf>& linhas = (*folhas)[w.pagina].linhas;
        auto l = linhas.begin();
        while (l != linhas.end() && std::abs(l->topo - w.yMin) > 0.5) ++l;
        if (l == linhas.end()) {
            linhas.push_back({w.yMin, {}});
            l = linhas.end() - 1;
        }
        l->textos.push_back({w.xMin, w.xMax - w.xMin, Utf8ToCp1252(le_pdf::Entidades(w.texto))});
    }
    for (SFolhaPdf& f : *folhas) {
        std::sort(f.linhas.begin(), f.linhas.end(), [](const SLinhaPdf& a, const SLinhaPdf& b) { return a.topo < b.topo; });
        for (SLinhaPdf& l : f.linhas)
            std::sort(l.textos.begin(), l.textos.end(),
                      [](const STextoPdf& a, const STextoPdf& b) { return a.esquerda < b.esquerda; });
    }
    // The font sizes, from the reader's font list.
    constexpr double kZoom = 3;   // pdftohtml's largest
    const std::string saida = pdf + ".xml";
    const std::string comando = "pdftohtml -q -xml -i -stdout -zoom 3 '" + pdf + "' > '" + saida + "'";
    if (std::system(comando.c_str()) != 0) {
        *erro = "pdftohtml falhou (poppler-utils instalado?): " + comando;
        return false;
    }
    std::ifstream e(saida);
    std::vector<std::pair<std::string, double>> fontes;   // id, size
    size_t pagina = 0;
    for (std::string linha; std::getline(e, linha);) {
        if (linha.find("<page ") != std::string::npos) {
            pagina = static_cast<size_t>(le_pdf::Atributo(linha, "number"));
        } else if (linha.find("<fontspec ") != std::string::npos) {
            fontes.emplace_back(le_pdf::AtributoTexto(linha, "id"), le_pdf::Atributo(linha, "size") / kZoom);
        } else if (linha.find("<text ") != std::string::npos && pagina >= 1 && pagina <= folhas->size()) {
            const std::string id = le_pdf::AtributoTexto(linha, "font");
            for (const auto& [i, tamanho] : fontes)
                if (i == id) {
                    std::vector<double>& pontos = (*folhas)[pagina - 1].pontos;
                    if (std::find(pontos.begin(), pontos.end(), tamanho) == pontos.end()) pontos.push_back(tamanho);
                }
        }
    }
    std::remove(saida.c_str());
    if (folhas->empty()) *erro = "nenhuma página lida de " + pdf;
    return !folhas->empty();
}
