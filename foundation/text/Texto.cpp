/*
 * Cleans, compares, translates and encodes texts held one byte per character in the Windows code
 * page, with no use of the C locale. Case, accent and DOS conversions are lookups in 256-entry
 * tables built once by Tabelas; the filters share Filtra and the encoders share
 * CodificaCaracteres. The functions on char buffers work in place and take null, while the Str
 * versions return a new string. The last part packs number texts into half bytes and back, and
 * fills print models, where ClassificaCodigoModelo decides what each asterisk means for both model
 * functions.
 */
#include "foundation/text/Texto.h"

#include <array>
#include <cstring>


namespace {

bool EhDigito(unsigned char c) { return c >= '0' && c <= '9'; }

// Keeps, in place, the characters the predicate accepts.
template <typename Pred>
char* Filtra(char* buffer, Pred aceita) {
    if (!buffer) return buffer;
    // destino never gets ahead of p, so each character is read before its place can be
    // overwritten.
    char* destino = buffer;
    for (const char* p = buffer; *p; ++p)
        if (aceita(static_cast<unsigned char>(*p))) *destino++ = *p;
    *destino = '\0';
    return buffer;
}

struct Tabelas {
    std::array<unsigned char, 256> maiuscula{};
    std::array<unsigned char, 256> minuscula{};
    std::array<unsigned char, 256> ansiParaOem{};
    std::array<unsigned char, 256> oemParaAnsi{};
    std::array<unsigned char, 256> semAcento{};

    Tabelas() {
        // Each table starts as the identity, so a byte that no rule below mentions translates to
        // itself.
        for (int i = 0; i < 256; ++i)
            maiuscula[i] = minuscula[i] = ansiParaOem[i] = oemParaAnsi[i] = semAcento[i] =
                static_cast<unsigned char>(i);
        auto par = [this](int maior, int menor) {
            maiuscula[menor] = static_cast<unsigned char>(maior);
            minuscula[maior] = static_cast<unsigned char>(menor);
        };
        for (int c = 'a'; c <= 'z'; ++c) par(c - 32, c);
        // In this range too the capital lies 32 below the small letter. 0xFF is left out because
        // its capital, 0x9F, is not 32 away; it gets its own pair below.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) par(c - 32, c);   // ÷ and × are no letters
        par(0x8A, 0x9A);                     // Š š
        par(0x8C, 0x9C);                     // Œ œ
        par(0x8E, 0x9E);                     // Ž ž
        par(0x9F, 0xFF);                     // Ÿ ÿ

        // Windows characters to the DOS code page the old reports were printed in.
        const unsigned char oem[][2] = {
            {0xE3, 0xC6}, {0xF5, 0xE4}, {0xE2, 0x83}, {0xE0, 0x85}, {0xC4, 0x8E}, {0xC1, 0x8F}, {0xE1, 0xA0},
            {0xE9, 0x82}, {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xC9, 0x90}, {0xEF, 0x8B}, {0xEE, 0x8C},
            {0xEC, 0x8D}, {0xED, 0xA1}, {0xF4, 0x93}, {0xF2, 0x95}, {0xD5, 0x99}, {0xF3, 0xA2}, {0xFC, 0x81},
            {0xFB, 0x96}, {0xF9, 0x97}, {0xDC, 0x9A}, {0xFA, 0xA3}, {0xC7, 0x80}, {0xE7, 0x87}, {0xF1, 0xA4},
            {0xD1, 0xA5}};
        for (const auto& p : oem) ansiParaOem[p[0]] = p[1];
        // The way back is its own table: ã and õ come back from 0x84 and 0x94,
        // not from the bytes they are written as.
        const unsigned char ansi[][2] = {
            {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE2}, {0x84, 0xE3}, {0x85, 0xE0}, {0x87, 0xE7},
            {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8}, {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8D, 0xEC}, {0x8E, 0xC4},
            {0x8F, 0xC1}, {0x90, 0xC9}, {0x93, 0xF4}, {0x94, 0xF5}, {0x95, 0xF2}, {0x96, 0xFB}, {0x97, 0xF9},
            {0x99, 0xD5}, {0x9A, 0xDC}, {0xA0, 0xE1}, {0xA1, 0xED}, {0xA2, 0xF3}, {0xA3, 0xFA}, {0xA4, 0xF1},
            {0xA5, 0xD1}};
        for (const auto& p : ansi) oemParaAnsi[p[0]] = p[1];

        // Every byte from de to ate gets the same plain letter: 0xE1 lies in 0xE0 to 0xE5 and
        // becomes 'a'. Bytes between the ranges, such as 0xC6, stay as they are.
        auto faixa = [this](int de, int ate, char letra) {
            for (int c = de; c <= ate; ++c) semAcento[c] = static_cast<unsigned char>(letra);
        };
        faixa(0xC0, 0xC5, 'A');
        faixa(0xC7, 0xC7, 'C');
        faixa(0xC8, 0xCB, 'E');
        faixa(0xCC, 0xCF, 'I');
        faixa(0xD1, 0xD1, 'N');
        faixa(0xD2, 0xD6, 'O');
        faixa(0xD9, 0xDC, 'U');
        faixa(0xDD, 0xDD, 'Y');
        faixa(0xE0, 0xE5, 'a');
        faixa(0xE7, 0xE7, 'c');
        faixa(0xE8, 0xEB, 'e');
        faixa(0xEC, 0xEF, 'i');
        faixa(0xF1, 0xF1, 'n');
        faixa(0xF2, 0xF6, 'o');
        faixa(0xF9, 0xFC, 'u');
        faixa(0xFD, 0xFD, 'y');
        faixa(0xFF, 0xFF, 'y');
    }
};

// Built at the first call, so the tables are ready even when the static initialisation of another
// source file needs them.
const Tabelas& T() {
    static const Tabelas tabelas;
    return tabelas;
}

// Stops at the terminator, while TraduzStr goes by the string's size and passes over embedded zero
// bytes. Each byte gives one byte, so lengths do not change.
char* Traduz(char* buffer, const std::array<unsigned char, 256>& tabela) {
    if (!buffer) return buffer;
    // The cast to unsigned char matters: where char is signed, an accented letter would be a
    // negative index.
    for (char* p = buffer; *p; ++p) *p = static_cast<char>(tabela[static_cast<unsigned char>(*p)]);
    return buffer;
}

std::string TraduzStr(std::string texto, const std::array<unsigned char, 256>& tabela) {
    for (char& c : texto) c = static_cast<char>(tabela[static_cast<unsigned char>(c)]);
    return texto;
}

// The second argument must already be a capital, and an ASCII one, because it is compared as a
// plain char with an unsigned result.
bool Letra(char c, char maiuscula) { return MaiusculaCP1252(static_cast<unsigned char>(c)) == maiuscula; }

}  // namespace

unsigned char MaiusculaCP1252(unsigned char c) { return T().maiuscula[c]; }
std::string ParaMaiusculas(const std::string& texto) { return TraduzStr(texto, T().maiuscula); }
std::string ParaMinusculas(const std::string& texto) { return TraduzStr(texto, T().minuscula); }

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
    // Changing case keeps the number of bytes, so texts of different sizes cannot be equal. Blanks
    // at the end count.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (MaiusculaCP1252(static_cast<unsigned char>(a[i])) != MaiusculaCP1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Returns the number of digits copied. destino needs room for them and the terminator; if either
// pointer is null, nothing is written.
int32_t CopiaSomenteDigitos(const char* origem, char* destino) {
    if (!origem || !destino) return 0;
    int32_t n = 0;
    for (const char* p = origem; *p; ++p)
        if (EhDigito(static_cast<unsigned char>(*p))) destino[n++] = *p;
    destino[n] = '\0';
    return n;
}

char* SomenteDigitos(char* buffer) { return Filtra(buffer, EhDigito); }

std::string SomenteDigitosStr(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (EhDigito(static_cast<unsigned char>(c))) r += c;
    return r;
}

char* SomenteDigitosPonto(char* buffer) {
    return Filtra(buffer, [](unsigned char c) { return EhDigito(c) || c == '.'; });
}

char* SomenteDigitosVirgula(char* buffer) {
    return Filtra(buffer, [](unsigned char c) { return EhDigito(c) || c == ','; });
}

// Tells whether the text holds nothing but digits, blanks, '-', '.' and '/'. It does not ask for a
// digit: null, "" and "-" are all accepted.
bool SomenteDigitosSeparadores(const char* texto) {
    if (!texto) return true;
    for (const char* p = texto; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!EhDigito(c) && c != ' ' && c != '-' && c != '.' && c != '/') return false;
    }
    return true;
}

char* TiraBrancosDireita(char* buffer) {
    if (!buffer) return buffer;
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == ' ') buffer[--n] = '\0';
    return buffer;
}

std::string TiraBrancosDireitaStr(const std::string& texto) {
    // When the text is all blanks there is no last other character, and the result is empty.
    const size_t fim = texto.find_last_not_of(' ');
    return fim == std::string::npos ? std::string() : texto.substr(0, fim + 1);
}

char* TiraBrancosEsquerda(char* buffer) {
    if (!buffer) return buffer;
    size_t i = 0;
    while (buffer[i] == ' ') ++i;
    // Source and target overlap, which memmove allows and memcpy does not. The extra byte moves
    // the terminator too.
    if (i) std::memmove(buffer, buffer + i, std::strlen(buffer + i) + 1);
    return buffer;
}

// Makes the text exactly tamanho characters long by cutting or padding it, so the buffer needs
// tamanho + 1 bytes. From 399 on it cuts a longer text but leaves a shorter one unpadded.
char* CompletaBrancos(char* buffer, int32_t tamanho) {
    if (!buffer || tamanho < 0) return buffer;
    const size_t n = std::strlen(buffer);
    const size_t alvo = static_cast<size_t>(tamanho);
    if (n > alvo) {
        buffer[alvo] = '\0';
    } else if (tamanho < 399) {
        std::memset(buffer + n, ' ', alvo - n);
        buffer[alvo] = '\0';
    }
    return buffer;
}

char* CompletaZeros(char* buffer, int32_t tamanho) {
    if (!buffer || tamanho < 0) return buffer;
    const size_t n = std::strlen(buffer);
    // The fill is zero bytes, not the digit '0': with "abc" and 8, bytes 3 to 7 are cleared and
    // the text still reads "abc". It clears what an earlier, longer text left in a fixed-size
    // field.
    if (static_cast<size_t>(tamanho) > n) std::memset(buffer + n, 0, static_cast<size_t>(tamanho) - n);
    return buffer;
}

// Drops every double quote, those inside the text included.
char* TiraAspas(char* buffer) {
    return Filtra(buffer, [](unsigned char c) { return c != '"'; });
}

std::string TiraAspasStr(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (c != '"') r += c;
    return r;
}

const char* ProcuraCaractere(const char* texto, char c) { return texto ? std::strchr(texto, c) : nullptr; }

void ConverteAnsiParaOem(std::string& texto) { texto = TraduzStr(texto, T().ansiParaOem); }
char* ConverteOemParaAnsi(char* buffer) { return Traduz(buffer, T().oemParaAnsi); }
char* TiraAcentos(char* buffer) { return Traduz(buffer, T().semAcento); }
std::string TiraAcentosStr(const std::string& texto) { return TraduzStr(texto, T().semAcento); }

// Replaces each byte marked in escapar by the marker and two capital hexadecimal digits: 0xE7 with
// '%' becomes "%E7". The marker is not treated specially, so the set has to include it for the
// result to be decodable.
std::string CodificaCaracteres(const std::string& texto, char marcador, const bool escapar[256]) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (escapar[b]) {
            r += marcador;
            r += kHex[b >> 4];
            r += kHex[b & 0x0F];
        } else {
            r += c;
        }
    }
    return r;
}

namespace {

// Marks the bytes to be escaped: all but ASCII letters, digits and a few signs. Neither '%' nor
// '=' is among the free ones, so both encoders below escape their own marker.
std::array<bool, 256> ConjuntoURL(bool manterEspaco) {
    std::array<bool, 256> escapar{};
    for (int c = 0; c < 256; ++c) {
        const bool livre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("!'()*-._", c) != nullptr || (manterEspaco && c == ' ');
        // strchr also finds the terminator of its list, which would make byte 0 count as free; the
        // second condition marks it again.
        escapar[c] = !livre || c == 0;
    }
    return escapar;
}

}  // namespace

// A blank becomes "%20", not '+'. The set is built at the first call and kept.
std::string CodificaURL(const std::string& texto) {
    static const auto conjunto = ConjuntoURL(false);
    return CodificaCaracteres(texto, '%', conjunto.data());
}

// Leaves blanks alone and writes '=' itself as "=3D". Line breaks are escaped like other control
// bytes, and no line is folded.
std::string CodificaIgual(const std::string& texto) {
    static const auto conjunto = ConjuntoURL(true);
    return CodificaCaracteres(texto, '=', conjunto.data());
}

char NibbleParaCaractere(BYTE nibble) {
    switch (nibble & 0x0F) {
    // The filler becomes a terminator, so an unpacked text ends where its filler begins.
    case 0x0A: return '\0';
    case 0x0D: return '-';
    case 0x0E: return '.';
    case 0x0F: return '/';
    default: return static_cast<char>('0' + (nibble & 0x0F));   // B and C give ';' and '<'
    }
}

// Writes two characters per byte, the high half first, and a terminator, so saida needs 2 * n + 1
// bytes. The bytes 0x12 0x3A give "123" followed by zero bytes.
void DescompactaBCD(char* saida, const BYTE* dados, int32_t n) {
    if (!saida) return;
    if (!dados || n <= 0) {
        saida[0] = '\0';
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        saida[2 * i] = NibbleParaCaractere(static_cast<BYTE>(dados[i] >> 4));
        saida[2 * i + 1] = NibbleParaCaractere(static_cast<BYTE>(dados[i] & 0x0F));
    }
    saida[2 * n] = '\0';
}

// The reverse of DescompactaBCD: fills exactly n bytes, with 0x0A in the halves left over. "123"
// in 3 bytes gives 0x12 0x3A 0xAA, and characters beyond 2 * n are not read.
void CompactaBCD(const char* texto, BYTE* saida, int32_t n) {
    if (!saida || n <= 0) return;
    // Once set, the text is not looked at again. Without it, the loop would read beyond the
    // terminator of a text shorter than 2 * n.
    bool terminou = !texto;
    auto nibble = [&](int32_t i) -> BYTE {
        if (terminou) return 0x0A;
        const char c = texto[i];
        if (c == '\0' || c == ' ') {
            terminou = true;
            return 0x0A;
        }
        if (c >= '0' && c <= '9') return static_cast<BYTE>(c - '0');
        switch (c) {
        case '-': return 0x0D;
        case '.': return 0x0E;
        case '/': return 0x0F;
        case ';': return 0x0B;
        case '<': return 0x0C;
        default: return 0x0A;
        }
    };
    for (int32_t i = 0; i < n; ++i) {
        // Two statements, because nibble remembers the end of the text: inside one expression the
        // compiler could evaluate the low half first.
        const BYTE alto = nibble(2 * i);
        const BYTE baixo = nibble(2 * i + 1);
        saida[i] = static_cast<BYTE>(alto << 4 | baixo);
    }
}

// Returns the length of the code, asterisk included, or 0 for a plain asterisk. tipo is 1 to 4 for
// *D, *C, *GD and *GC, and 0 for *DMA, *MA and *N, which stand for a line. Case does not matter.
int32_t ClassificaCodigoModelo(const char* asterisco, int32_t& tipo) {
    tipo = 0;
    if (!asterisco || *asterisco != '*') return 0;
    const char* p = asterisco + 1;
    if (Letra(p[0], 'D')) {
        // Tested before *D is accepted, otherwise "*DMA" would be read as *D followed by the text
        // "MA". Each letter is read after the one before it has matched, so the test stops at the
        // terminator.
        if (Letra(p[1], 'M') && Letra(p[2], 'A')) return 4;   // *DMA
        tipo = 1;
        return 2;
    }
    if (Letra(p[0], 'M') && Letra(p[1], 'A')) return 3;      // *MA
    if (Letra(p[0], 'N')) return 2;
    if (Letra(p[0], 'C')) {
        tipo = 2;
        return 2;
    }
    if (Letra(p[0], 'G')) {
        if (Letra(p[1], 'D')) {
            tipo = 3;
            return 3;
        }
        if (Letra(p[1], 'C')) {
            tipo = 4;
            return 3;
        }
    }
    return 0;   // "* ", "*," and every other asterisk are plain text
}

// Tells which of the four texts a model asks for: 1 for *D, 2 for *C, 4 for *GD and 8 for *GC. "*D
// *GC *D" gives 9; the codes that stand for a line set no bit.
int32_t CodigosDoModelo(const char* modelo) {
    if (!modelo) return 0;
    int32_t bits = 0;
    const size_t n = strnlen(modelo, kTamanhoMaximoModelo);
    for (size_t i = 0; i < n; ++i) {
        if (modelo[i] != '*') continue;
        int32_t tipo = 0;
        const int32_t tam = ClassificaCodigoModelo(modelo + i, tipo);
        if (tipo > 0) bits |= 1 << (tipo - 1);
        // The loop adds 1 itself, so the step is one less than the code's length.
        if (tam > 0) i += static_cast<size_t>(tam) - 1;
    }
    return bits;
}

// Copies the model, putting a text in place of each typed code and the next line of linhas in
// place of each line code. With the model "*N-*D", the lines "a" and "b" and textoD "x", the
// result is "a-x": lines without a code are dropped. Inserted texts are not searched for codes.
// Without a model, linhas comes back whole.
std::string PreencheModelo(const char* modelo, const std::string& textoD, const std::string& textoC,
                           const std::string& textoGD, const std::string& textoGC, const std::string& linhas) {
    if (!modelo || !*modelo) return linhas;
    const std::string m(modelo, strnlen(modelo, kTamanhoMaximoModelo));
    // The order must follow the tipo values 1 to 4 of ClassificaCodigoModelo, since tipo - 1 is
    // the index.
    const std::string* textos[] = {&textoD, &textoC, &textoGD, &textoGC};
    size_t proximaLinha = 0;
    auto pegaLinha = [&]() {
        // With more codes than lines, the extra codes are replaced by nothing.
        if (proximaLinha >= linhas.size()) return std::string();
        size_t fim = linhas.find_first_of("\r\n", proximaLinha);
        if (fim == std::string::npos) fim = linhas.size();
        std::string linha = linhas.substr(proximaLinha, fim - proximaLinha);
        // Testing '\r' before '\n' takes a "\r\n" pair as one break; the other way round, the '\n'
        // would be left to start an empty line.
        if (fim < linhas.size() && linhas[fim] == '\r') ++fim;
        if (fim < linhas.size() && linhas[fim] == '\n') ++fim;
        proximaLinha = fim;
        return linha;
    };
    std::string r;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] != '*') {
            r += m[i];
            continue;
        }
        int32_t tipo = 0;
        const int32_t tam = ClassificaCodigoModelo(m.c_str() + i, tipo);
        if (tam == 0) {
            r += '*';
            continue;
        }
        r += tipo > 0 ? *textos[tipo - 1] : pegaLinha();
        i += static_cast<size_t>(tam) - 1;
    }
    return r;
}
