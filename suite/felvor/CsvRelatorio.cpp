#include "suite/felvor/CsvRelatorio.h"

#include <cstdint>
#include <cstring>

#include "suite/felvor/RegistroLinhas.h"

namespace felvor {

namespace {

// Whether the field holds ; " CR or LF: eight bytes at a time, a byte
// equal to one of them found as a zero byte of the word xor'ed with it.
bool PedeAspas(std::string_view t) {
    constexpr uint64_t kUns = 0x0101010101010101ull, kAltos = 0x8080808080808080ull;
    const auto tem = [](uint64_t w, char c) {
        const uint64_t x = w ^ (kUns * static_cast<uint8_t>(c));
        return ((x - kUns) & ~x & kAltos) != 0;
    };
    size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, t.data() + i, 8);
        if (tem(w, ';') || tem(w, '"') || tem(w, '\r') || tem(w, '\n')) return true;
    }
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

// A code a spreadsheet would read as a number and lose its leading zeros
// (CPF, CNPJ, keys like "0626-000001"): a leading 0, then digits and the
// separators . - / only. A date (DD/MM/YY or DD/MM/YYYY) is left alone: read
// as a date it loses nothing.
bool CodigoComZeros(std::string_view t) {
    if (t.size() < 2 || t[0] != '0') return false;
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '/') return false;
    const bool data = (t.size() == 8 || t.size() == 10) && t[2] == '/' && t[5] == '/' &&
                      t.find_first_not_of("0123456789/") == std::string_view::npos;
    return !data;
}

// A number as the reports write it ("-1.234,50", "12,5"): a spreadsheet reads
// it as the number it is, never as a formula.
bool Numero(std::string_view t) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    if (t.empty() || t[0] < '0' || t[0] > '9') return false;
    return t.find_first_not_of("0123456789.,") == std::string_view::npos;
}

// A text a spreadsheet would take for a formula (a customer named "=2+3", or
// "@SUM(...)"): it starts with = + - @, a tab or a CR, and is no number.
bool PareceFormula(std::string_view t) {
    if (t.empty()) return false;
    const char c = t[0];
    return (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r') && !Numero(t);
}

// A field written at p as PoeCampoCsv would append it, when it needs no
// quotes and no apostrophe (most fields): at most its length and 3 bytes;
// false, with nothing written, otherwise.
bool PoeCampoDireto(char*& p, std::string_view t) {
    if (t.empty()) return true;
    const char primeiro = t[0];
    const bool comum = primeiro != '0' && primeiro != '=' && primeiro != '+' && primeiro != '-' &&
                       primeiro != '@' && primeiro != '\t' && primeiro != '\r';
    if (!comum) {
        if (PareceFormula(t)) return false;
        if (CodigoComZeros(t)) {
            *p++ = '=';
            *p++ = '"';
            CopiaCurta(p, t.data(), t.size());
            p += t.size();
            *p++ = '"';
            return true;
        }
    }
    if (PedeAspas(t)) return false;
    CopiaCurta(p, t.data(), t.size());
    p += t.size();
    return true;
}

// A main or subordinate line's row written straight into room made once,
// when every cell goes as PoeCampoDireto writes it; false, with nothing
// written, otherwise. A cell's record is its text and at least two bytes,
// so twice the line's bytes and 3 hold the row ("P", each cell's ";" and
// at most its text and 3 more bytes, CR LF).
bool PoeLinhaDireta(std::string& s, CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes) {
    const size_t inicio = s.size();
    s.resize(inicio + 2 * bytes.size() + 3);
    char* p = s.data() + inicio;
    *p++ = tipo == CMontaRelatorio::Linha::Tipo::principal ? 'P' : 'S';
    bool direta = true;
    ParaCadaCelula(bytes, [&](uint32_t, int32_t, std::string_view t) {
        if (!direta) return;
        *p++ = ';';
        direta = PoeCampoDireto(p, t);
    });
    if (!direta) {
        s.resize(inicio);
        return false;
    }
    *p++ = '\r';
    *p++ = '\n';
    s.resize(static_cast<size_t>(p - s.data()));
    return true;
}

}  // namespace

void PoeCampoCsv(std::string& s, std::string_view t) {
    if (t.empty()) return;
    // Most fields: no formula's or code's first byte, nothing to quote.
    const char primeiro = t[0];
    if (primeiro != '0' && primeiro != '=' && primeiro != '+' && primeiro != '-' && primeiro != '@' &&
        primeiro != '\t' && primeiro != '\r' && !PedeAspas(t)) {
        s.append(t);
        return;
    }
    std::string neutro;
    if (PareceFormula(t)) {
        // A leading apostrophe: the spreadsheet shows the text as it is and
        // evaluates nothing.
        neutro = "'";
        neutro.append(t);
        t = neutro;
    }
    if (CodigoComZeros(t)) {
        // ="0123": the spreadsheet keeps it as the text it is.
        s += "=\"";
        s.append(t);
        s += '"';
        return;
    }
    if (!PedeAspas(t)) {
        s.append(t);
        return;
    }
    s += '"';
    for (char c : t) {
        if (c == '"') s += '"';
        s += c;
    }
    s += '"';
}

// A stored line as a CSV row: "P" or "S" and its cells, or "T" and a whole
// text line without its control bytes (an empty one is left out).
void PoeLinhaCsv(std::string& s, CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes) {
    if (tipo == CMontaRelatorio::Linha::Tipo::texto) {
        bool quebra = false;
        const std::string_view limpo = SemControle(bytes, &quebra);
        if (limpo.empty()) return;
        s += "T;";
        PoeCampoCsv(s, limpo);
        s += "\r\n";
        return;
    }
    if (PoeLinhaDireta(s, tipo, bytes)) return;
    s += tipo == CMontaRelatorio::Linha::Tipo::principal ? 'P' : 'S';
    ParaCadaCelula(bytes, [&](uint32_t, int32_t, std::string_view t) {
        s += ';';
        PoeCampoCsv(s, t);
    });
    s += "\r\n";
}

}  // namespace felvor
