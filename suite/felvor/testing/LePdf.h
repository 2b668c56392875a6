#pragma once
// Tests of the PDF reports: what a PDF reader shows, as poppler's pdftotext
// reads it: each page's size and each word's box (points, origin top left).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// False, with the reason, when pdftotext is missing or cannot read the file.
inline bool LePdf(const std::string& pdf, std::vector<SPaginaPdf>* paginas, std::vector<SPalavraPdf>* palavras,
                  std::string* erro) {
    const std::string saida = pdf + ".bbox.html";
    const std::string comando = "pdftotext -bbox '" + pdf + "' '" + saida + "' 2>&1";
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
