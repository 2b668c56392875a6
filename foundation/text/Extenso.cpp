/*
 * Spells an amount by way of a fixed 21-character text: integer digits at 0 to 17, the comma at 18
 * and cents at 19 and 20. ValorPorExtenso turns the currency into text, cuts it to two decimals
 * and capitalises the result of EscreveValorPorExtenso. That function has FormaDeTrabalho check
 * and pad the text first, because the later steps read digits by position without checks. It then
 * walks six groups of three digits, from quadrillions to units, choosing the joining words by
 * which later groups are zero.
 */
#include "foundation/text/Extenso.h"

#include "foundation/text/MoedaTexto.h"

namespace {

constexpr size_t kTamanhoForma = 21;   // 18 integer digits, ',', 2 cents digits
constexpr size_t kDigitosInteiros = 18;

const char* const kUnidades[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const kDezADezenove[] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                     "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "dez", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                                "oitenta", "noventa"};
// "cento" serves 101 to 199; exactly 100 is written "cem" by EscreveGrupo.
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};
// Indexed by group, 0 to 3. Thousands and units, groups 4 and 5, have no entry and must not be
// looked up here.
const char* const kEscalaSingular[] = {" quatrilhão", " trilhão", " bilhão", " milhão"};
const char* const kEscalaPlural[] = {" quatrilhões", " trilhões", " bilhões", " milhões"};

int D(const std::string& s, size_t i) { return s[i] - '0'; }

// Tests the half-open range [de, ate).
bool Zeros(const std::string& s, size_t de, size_t ate) {
    for (size_t i = de; i < ate; ++i)
        if (s[i] != '0') return false;
    return true;
}

// Tens and units of a group or of the cents.
void EscreveDezenaUnidade(int t, int u, std::string& saida) {
    if (t == 1) {
        saida += kDezADezenove[u];
    } else if (t >= 2) {
        saida += kDezenas[t];
        if (u != 0) {
            saida += " e ";
            saida += kUnidades[u];
        }
    } else if (u != 0) {
        saida += kUnidades[u];
    }
}

// Writes three digits starting at p, and nothing for 000. For 123 it joins "cento", " e " and
// "vinte e três".
void EscreveGrupo(const std::string& s, size_t p, std::string& saida) {
    const int h = D(s, p), t = D(s, p + 1), u = D(s, p + 2);
    if (h == 0 && t == 0 && u == 0) return;
    if (h == 1 && t == 0 && u == 0) {
        saida += "cem";
        return;
    }
    if (h != 0) {
        saida += kCentenas[h];
        if (t != 0 || u != 0) saida += " e ";
    }
    EscreveDezenaUnidade(t, u, saida);
}

// Brings the text to its working form; false when it is not accepted.
bool FormaDeTrabalho(std::string& s) {
    // Must come before the padding below, whose length subtraction would wrap around for a longer
    // text.
    if (s.size() > kTamanhoForma) return false;
    size_t virgulas = 0;
    for (char c : s) {
        if (c == ',')
            ++virgulas;
        else if (c < '0' || c > '9')
            return false;
    }
    if (virgulas > 1) return false;
    const size_t n = s.size();
    if (n >= 3 && s[n - 3] == ',') {
        // already two cents digits
    } else if (n >= 2 && s[n - 2] == ',') {
        // One decimal leaves room for 18 integer digits, the comma and that digit, 20 in all; the
        // added '0' fills the 21st place.
        if (n > 20) return false;
        s += '0';
    } else if (virgulas == 0) {
        // An empty text gets through here as well and becomes zero.
        if (n > kDigitosInteiros) return false;
        s += ",00";
    } else {
        return false;   // a ',' with no cents or with more than two decimals
    }
    s.insert(0, kTamanhoForma - s.size(), '0');
    return true;
}

}  // namespace

bool EscreveValorPorExtenso(std::string& valor, std::string& saida, bool comMoeda) {
    saida.clear();
    std::string s = valor;
    if (!s.empty() && s.front() == '-') {
        saida = "menos ";
        s.erase(0, 1);
    }
    if (!FormaDeTrabalho(s)) return false;
    // Only an accepted text is rewritten, and its minus sign is not kept in the padded form.
    valor = s;

    const int c1 = D(s, 19), c2 = D(s, 20);
    // Amounts below one real take this shorter path, which names centavos whatever comMoeda says.
    if (Zeros(s, 0, kDigitosInteiros)) {
        if (c1 == 0)
            saida += kUnidades[c2];
        else
            EscreveDezenaUnidade(c1, c2, saida);
        if (c1 == 0 && c2 == 1)
            saida += " centavo";
        else if (c1 != 0 || c2 != 0)
            saida += " centavos ";
        return true;   // written as it stands, trailing blank included
    }

    bool somenteUnidades = false;   // a scale word was followed by " e " before the units group
    for (size_t g = 0; g < 6; ++g) {
        const size_t p = g * 3;
        EscreveGrupo(s, p, saida);
        if (g < 4) {
            if (Zeros(s, p, p + 3)) continue;
            const bool um = s.compare(p, 3, "001") == 0;
            saida += um ? kEscalaSingular[g] : kEscalaPlural[g];
            // Nothing follows the scale word, so it takes "de": 1000000 gives "um milhão de"
            // before " reais".
            if (Zeros(s, p + 3, kDigitosInteiros)) {
                saida += " de";
            } else if (Zeros(s, p + 3, 15)) {
                saida += " e ";
                somenteUnidades = true;
            } else if (!somenteUnidades) {
                saida += ", ";
            }
        } else if (g == 4 && !Zeros(s, 12, 15)) {
            const int d = D(s, 15), e = D(s, 16), f = D(s, 17);
            if (d == 0 && e == 0 && f == 0)
                saida += " mil ";
            else if (d == 0 || (e == 0 && f == 0))
                saida += " mil e ";
            else
                saida += " mil, ";
        }
    }
    // Singular only for exactly 1; 1000001 ends in 1 but still takes "reais".
    const bool umReal = Zeros(s, 0, 17) && s[17] == '1';
    if (comMoeda)
        saida += umReal ? " real " : " reais ";
    else
        saida += ' ';

    if (c1 != 0 || c2 != 0) {
        saida += "e ";
        if (c1 == 0)
            saida += kUnidades[c2];
        else
            EscreveDezenaUnidade(c1, c2, saida);
        if (comMoeda) saida += (c1 == 0 && c2 == 1) ? " centavo" : " centavos";
    }

    if (!saida.empty() && saida.front() == ',') saida.erase(0, std::min<size_t>(2, saida.size()));
    while (!saida.empty() && saida.back() == ' ') saida.pop_back();
    return true;
}

std::string ValorPorExtenso(CURRENCY valor) {
    std::string texto = ConverteCYParaTexto(valor);
    // The words stop at the cents: a third or fourth decimal is cut.
    const size_t virgula = texto.find(',');
    // FormaDeTrabalho refuses more than two decimals, so "1,2399" has to become "1,23" first.
    if (virgula != std::string::npos && texto.size() > virgula + 3) texto.resize(virgula + 3);
    std::string saida;
    EscreveValorPorExtenso(texto, saida);
    if (!saida.empty() && saida[0] >= 'a' && saida[0] <= 'z') saida[0] = static_cast<char>(saida[0] - 'a' + 'A');
    return saida;
}
