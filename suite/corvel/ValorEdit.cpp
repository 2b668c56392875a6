/*
 * Holds a value as a scaled integer and converts it to and from the text of an edit. Each setter,
 * and SetTexto once the text is accepted, stores its state first and then calls Atualizado, so an
 * override that reads GetTexto sees the new text. Formatting works on integers alone, with no
 * floating point rounding.
 */
#include "suite/corvel/ValorEdit.h"

#include <algorithm>
#include <limits>

#include "foundation/text/ValorDigitado.h"

namespace {

int64_t Potencia10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

CZTEditValorLogica::CZTEditValorLogica(int escala) : m_escala(escala == 8 ? 8 : 4) {}

void CZTEditValorLogica::SetCasasDecimais(int casas) {
    m_casas = std::clamp(casas, 0, m_escala);
    Atualizado();
}

void CZTEditValorLogica::SetValor(int64_t valor) {
    m_valor = (valor < 0 && m_opcao[1] == 0) ? 0 : valor;
    Atualizado();
}

void CZTEditValorLogica::SetOpcao(int percentual, int negativo, int vazioZero) {
    m_opcao = {percentual, negativo, vazioZero};
    if (m_valor < 0 && negativo == 0) m_valor = 0;
    Atualizado();
}

void CZTEditValorLogica::SetModo(int percentual, int simbolo, int reservado) {
    m_modo = {percentual, simbolo, reservado};
    Atualizado();
}

std::string CZTEditValorLogica::FormataTexto(int64_t valor, int escala, int casas) {
    const bool negativo = valor < 0;
    // Magnitude without overflow for the smallest value.
    const uint64_t absoluto = negativo ? 0 - static_cast<uint64_t>(valor) : static_cast<uint64_t>(valor);
    const uint64_t unidade = static_cast<uint64_t>(Potencia10(escala));
    const uint64_t inteiro = absoluto / unidade;
    // Dropping the hidden decimals truncates: 19999 at scale 4 with 2 decimals leaves 9999 / 100 =
    // 99, shown as "1,99". `casas` must lie between 0 and `escala`.
    const uint64_t fracao = (absoluto % unidade) / static_cast<uint64_t>(Potencia10(escala - casas));
    std::string digitos = std::to_string(inteiro);
    std::string texto;
    for (size_t i = 0; i < digitos.size(); ++i) {
        // A dot goes in where the digits left form whole groups of three: "1234" gets it before
        // the 2.
        if (i > 0 && (digitos.size() - i) % 3 == 0) texto += '.';
        texto += digitos[i];
    }
    if (casas > 0) {
        std::string f = std::to_string(fracao);
        // Leading zeros are restored, so a fraction of 5 with 2 decimals reads "05".
        texto += ',' + std::string(static_cast<size_t>(casas) - f.size(), '0') + f;
    }
    // Judged on the shown digits: -1 at scale 4 with 2 decimals gives "0,00", not "-0,00".
    if (negativo && (inteiro != 0 || fracao != 0)) texto = '-' + texto;
    return texto;
}


bool CZTEditValorLogica::LeTexto(const std::string& texto, int escala, int casas, int64_t& valor) {
    return LeValorDigitado(texto, escala, casas, valor);
}

bool CZTEditValorLogica::SetTexto(const std::string& texto) {
    int64_t v = 0;
    if (!LeTexto(texto, m_escala, m_casas, v)) return false;
    if (v < 0 && m_opcao[1] == 0) return false;
    m_valor = v;
    Atualizado();
    return true;
}

std::string CZTEditValorLogica::GetTexto() const {
    if (m_valor == 0 && m_opcao[2] != 0) return {};
    std::string texto = FormataTexto(m_valor, m_escala, m_casas);
    if (EmModoPercentual() && m_modo[1] != 0) texto += " %";
    return texto;
}

void CZTEditValorLogica::MostraValorInvalido(const std::string& texto, int casas) {
    MostraValorDigitadoInvalido(texto, casas);
}
