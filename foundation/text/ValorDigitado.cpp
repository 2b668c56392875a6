/*
 * Turns a number typed in Brazilian notation into an integer scaled by a power of ten, and shows
 * the message for a text that was refused. The text is stripped of spaces, percent sign and minus,
 * split at the comma, and its two halves are checked before being joined. With scale 2, "-1.234,5"
 * becomes -123450. On refusal the caller's value stays untouched.
 */
#include "foundation/text/ValorDigitado.h"

#include <algorithm>
#include <limits>

#include "platform/win/MessageBox.h"

namespace {

// Fits in 64 bits up to n = 18.
int64_t Potencia10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// True for an empty text, which is why "5," is accepted with no decimals.
bool SoDigitos(const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The integer part as written in Brazil: plain digits, or groups of three
// after the first (1 to 3 digits) joined by "." ("1.000", "2.500.000").
bool LeParteInteira(const std::string& t, std::string& digitos) {
    digitos.clear();
    if (t.find('.') == std::string::npos) {
        if (!SoDigitos(t)) return false;
        digitos = t;
        return true;
    }
    size_t inicio = 0;
    for (bool primeiro = true;; primeiro = false) {
        const size_t ponto = t.find('.', inicio);
        const std::string grupo = t.substr(inicio, ponto == std::string::npos ? std::string::npos : ponto - inicio);
        // So "12.34" and "1234.567" are refused, and so is "1.", whose last group is empty.
        const bool tamanhoOk = primeiro ? (!grupo.empty() && grupo.size() <= 3) : grupo.size() == 3;
        if (!tamanhoOk || !SoDigitos(grupo)) return false;
        digitos += grupo;
        if (ponto == std::string::npos) return true;
        inicio = ponto + 1;
    }
}

}  // namespace

bool LeValorDigitado(const std::string& texto, int escala, int casas, int64_t& valor) {
    std::string t;
    // Spaces go wherever they stand, so "1 000" reads as 1000.
    for (char c : texto)
        if (c != ' ') t += c;
    if (!t.empty() && t.back() == '%') t.pop_back();
    bool negativo = false;
    if (!t.empty() && t.front() == '-') {
        negativo = true;
        t.erase(0, 1);
    }
    // A blank field counts as zero, and so does a lone "-" or "%".
    if (t.empty()) {
        valor = 0;
        return true;
    }
    // One decimal comma at most; its decimals never more than the field's,
    // so no digit the operator typed is ever dropped.
    const size_t virgula = t.find(',');
    if (virgula != std::string::npos && t.find(',', virgula + 1) != std::string::npos) return false;
    const std::string textoInteiro = t.substr(0, virgula);
    std::string fracao = virgula == std::string::npos ? std::string() : t.substr(virgula + 1);
    if (!SoDigitos(fracao) || fracao.size() > static_cast<size_t>(std::min(casas, escala))) return false;
    std::string inteiro;
    if (!textoInteiro.empty() && !LeParteInteira(textoInteiro, inteiro)) return false;
    // ",5" is a valid half, but a comma with no digit on either side is not.
    if (inteiro.empty() && fracao.empty()) return false;
    // Zeros on the right give the decimals their place value: with scale 2, "5" becomes 50.
    fracao.resize(static_cast<size_t>(escala), '0');
    // Leading zeros must not count towards the 18-digit limit below. When all are zeros the search
    // finds nothing, and the minimum then erases the whole text.
    inteiro.erase(0, std::min(inteiro.find_first_not_of('0'), inteiro.size()));
    const int64_t unidade = Potencia10(escala);
    // Eighteen digits fit in 64 bits, so the loop below cannot overflow.
    if (inteiro.size() > 18) return false;
    int64_t parteInteira = 0;
    for (char c : inteiro) parteInteira = parteInteira * 10 + (c - '0');
    // The 1 taken off leaves room for the decimals, which stay below one unit.
    if (parteInteira > (std::numeric_limits<int64_t>::max() / unidade) - 1) return false;
    int64_t parteFracao = 0;
    for (char c : fracao) parteFracao = parteFracao * 10 + (c - '0');
    const int64_t total = parteInteira * unidade + parteFracao;
    valor = negativo ? -total : total;
    return true;
}

void MostraValorDigitadoInvalido(const std::string& texto, int casas, const std::string& minimo,
                                 const std::string& maximo) {
    // The example follows the field: "1.234,00" for two decimals, no comma for none.
    const std::string exemplo = casas > 0 ? "1.234," + std::string(static_cast<size_t>(casas), '0') : "1.234";
    std::string mensagem = "Valor inválido: \"" + texto + "\".\n\nInforme o valor como em " + exemplo +
                           " (ponto entre os milhares, vírgula antes de no máximo " + std::to_string(casas) +
                           " casas decimais).";
    // The range is mentioned when both limits are given; one alone is left out.
    if (!minimo.empty() && !maximo.empty()) mensagem += "\n\nO campo aceita de " + minimo + " a " + maximo + ".";
    MessageBoxA(nullptr, mensagem.c_str(), "Tovra ECF", MB_OK | MB_ICONERROR);
}
