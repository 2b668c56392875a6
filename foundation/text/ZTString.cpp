/*
 * Builds, splits, searches, pads and cuts strings held as single bytes, converting UTF-16 input to
 * Windows-1252 on the way in. Counting hits, finding the last one and listing text positions go
 * through one helper, so they agree on overlaps and on an empty search text. Formatting runs under
 * a temporary per-thread locale that is put back on return. The padding, appending and shortening
 * methods change the string itself, while splitting and slicing leave it alone and hand out new
 * strings.
 */
#include "foundation/text/ZTString.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "foundation/text/Texto.h"
#include "platform/win/CodePage.h"

namespace {

// vsnprintf under the "C" locale for this thread only: the GUI sets the
// user's locale, and a "%.2f" must still write a '.'.
class LocaleC {
public:
    LocaleC() {
        // Created once, on first use, and kept for the life of the process, so formatting calls
        // don't pay for a new locale each time.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        m_anterior = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    }
    ~LocaleC() {
        if (m_anterior) uselocale(m_anterior);
    }
    LocaleC(const LocaleC&) = delete;
    LocaleC& operator=(const LocaleC&) = delete;

private:
    // Null when the "C" locale could not be created; the destructor then has nothing to restore.
    locale_t m_anterior;
};

std::u16string Wide(const char16_t* texto, size_t n) { return std::u16string(texto, n); }

// Counts char16_t units up to the terminator; the caller must have ruled out null.
size_t Comprimento16(const char16_t* texto) {
    size_t n = 0;
    while (texto[n]) ++n;
    return n;
}

// Positions where `parte` starts, searching again from the position after each hit.
std::vector<int> Ocorrencias(const std::string& s, const char* parte) {
    std::vector<int> r;
    // An empty text would match at every position, so it counts as no hit at all.
    if (!parte || !*parte) return r;
    for (size_t p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) r.push_back(static_cast<int>(p));
    return r;
}

}  // namespace

CZTString::CZTString(const char16_t* texto)
    : std::string(texto ? Utf16ToCp1252(Wide(texto, Comprimento16(texto))) : std::string()) {}

// The count is an upper limit: copying stops at an earlier NUL, and the buffer needs no terminator
// if it holds n bytes.
CZTString::CZTString(const char* texto, int32_t n)
    : std::string(texto && n > 0 ? std::string(texto, strnlen(texto, static_cast<size_t>(n))) : std::string()) {}

CZTString::CZTString(const char16_t* texto, int32_t n) {
    if (!texto || n <= 0) return;
    size_t tamanho = 0;
    while (tamanho < static_cast<size_t>(n) && texto[tamanho]) ++tamanho;
    assign(Utf16ToCp1252(Wide(texto, tamanho)));
}

CZTString CZTString::Format(const char* formato, ...) {
    va_list argumentos;
    va_start(argumentos, formato);
    // Picks the va_list overload, since an exact match beats the ellipsis.
    CZTString r = Format(formato, argumentos);
    va_end(argumentos);
    return r;
}

CZTString CZTString::Format(const char* formato, va_list argumentos) {
    if (!formato) return CZTString();
    LocaleC locale;
    // The measuring pass consumes its argument list, so it gets a copy and the original stays
    // usable for the writing pass.
    va_list copia;
    va_copy(copia, argumentos);
    const int n = std::vsnprintf(nullptr, 0, formato, copia);
    va_end(copia);
    if (n <= 0) return CZTString();
    // One extra byte for the terminator vsnprintf writes; the resize below drops it again.
    std::string r(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(r.data(), r.size(), formato, argumentos);
    r.resize(static_cast<size_t>(n));
    return r;
}

int32_t CZTString::ProcuraUltimo(const char* parte) const {
    const std::vector<int> hits = Ocorrencias(*this, parte);
    return hits.empty() ? -1 : hits.back();
}

int32_t CZTString::ContaOcorrencias(const char* parte) const {
    return static_cast<int32_t>(Ocorrencias(*this, parte).size());
}

// Text after the last separator is a piece too, even when empty: "a;" gives "a" and "", because
// the search restarts at size(), where substr is still valid.
void CZTString::Separa(char separador, bool ignoraVazios, CZTArray<CZTString, const CZTString&>& partes) const {
    partes.RemoveAll();
    size_t inicio = 0;
    while (true) {
        const size_t fim = find(separador, inicio);
        const CZTString peca = substr(inicio, fim == npos ? npos : fim - inicio);
        if (!(ignoraVazios && peca.empty())) partes.Add(peca);
        if (fim == npos) break;
        inicio = fim + 1;
    }
}

void CZTString::TiraBrancosDireita() { assign(TiraBrancosDireitaStr(*this)); }
void CZTString::SomenteDigitos() { assign(SomenteDigitosStr(*this)); }
void CZTString::TiraAspas() { assign(TiraAspasStr(*this)); }

bool CZTString::ComecaCom(const char* prefixo) const {
    if (!prefixo) return true;
    return compare(0, std::strlen(prefixo), prefixo) == 0 && size() >= std::strlen(prefixo);
}

bool CZTString::TerminaCom(const char* sufixo) const {
    if (!sufixo) return true;
    // The size test must come first, or size() - n would wrap around for a suffix longer than the
    // string.
    const size_t n = std::strlen(sufixo);
    return size() >= n && compare(size() - n, n, sufixo) == 0;
}

void CZTString::CompletaEsquerda(int32_t largura, char preenchimento) {
    if (largura > 0 && size() < static_cast<size_t>(largura)) insert(0, static_cast<size_t>(largura) - size(), preenchimento);
}

void CZTString::CompletaDireita(int32_t largura, char preenchimento) {
    if (largura > 0 && size() < static_cast<size_t>(largura)) append(static_cast<size_t>(largura) - size(), preenchimento);
}

int32_t CZTString::PosicoesCaractere(char c, std::vector<int>& posicoes) const {
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] == c) posicoes.push_back(static_cast<int>(i));
    return -1;
}

int32_t CZTString::PosicoesTexto(const char* parte, std::vector<int>& posicoes) const {
    for (int p : Ocorrencias(*this, parte)) posicoes.push_back(p);
    return -1;
}

// Reads leading blanks, one optional sign and then digits, stopping at the first other character;
// with no digits the answer is 0. The extra test for a zero byte is needed because strchr also
// finds its own terminator.
int32_t CZTString::ParaInteiro() const {
    size_t i = 0;
    while (i < size() && std::strchr(" \t\n\r\f\v", (*this)[i]) && (*this)[i]) ++i;
    bool negativo = false;
    if (i < size() && ((*this)[i] == '-' || (*this)[i] == '+')) negativo = (*this)[i++] == '-';
    // The loop lets 2147483648 through, one above INT32_MAX, so that "-2147483648" still comes out
    // exact.
    int64_t v = 0;
    for (; i < size() && (*this)[i] >= '0' && (*this)[i] <= '9'; ++i) {
        v = v * 10 + ((*this)[i] - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1) break;   // saturates below instead of overflowing
    }
    if (negativo) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void CZTString::Acrescenta(const std::string& separador, const std::string& texto, bool sempre) {
    if (sempre || (!texto.empty() && !empty())) append(separador);
    append(texto);
}

void CZTString::Abrevia(int32_t largura) {
    if (largura < 0) largura = 0;
    const size_t l = static_cast<size_t>(largura);
    if (size() <= l) return;
    resize(l);
    // The dots replace the last three characters kept: ten characters cut to 6 become three plus
    // "...". A width of 3 or less leaves only dots.
    for (size_t i = l > 3 ? l - 3 : 0; i < l; ++i) (*this)[i] = '.';
}

// The end is exclusive: 1 to 4 of "abcdef" is "bcd". Clamping the end to the size also sends a
// start past the end to the empty answer, so substr never throws.
CZTString CZTString::Trecho(int32_t inicio, int32_t fim) const {
    const int32_t tamanho = static_cast<int32_t>(size());
    if (inicio < 0) inicio = 0;
    if (fim > tamanho) fim = tamanho;
    if (inicio >= fim) return CZTString();
    return substr(static_cast<size_t>(inicio), static_cast<size_t>(fim - inicio));
}
