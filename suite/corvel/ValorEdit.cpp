#include "suite/corvel/ValorEdit.h"

#include <algorithm>
#include <limits>

#include "platform/win/MessageBox.h"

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
    const uint64_t fracao = (absoluto % unidade) / static_cast<uint64_t>(Potencia10(escala - casas));
    std::string digitos = std::to_string(inteiro);
    std::string texto;
    for (size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) texto += '.';
        texto += digitos[i];
    }
    if (casas > 0) {
        std::string f = std::to_string(fracao);
        texto += ',' + std::string(static_cast<size_t>(casas) - f.size(), '0') + f;
    }
    if (negativo && (inteiro != 0 || fracao != 0)) texto = '-' + texto;
    return texto;
}

namespace {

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
        const bool tamanhoOk = primeiro ? (!grupo.empty() && grupo.size() <= 3) : grupo.size() == 3;
        if (!tamanhoOk || !SoDigitos(grupo)) return false;
        digitos += grupo;
        if (ponto == std::string::npos) return true;
        inicio = ponto + 1;
    }
}

}  // namespace

bool CZTEditValorLogica::LeTexto(const std::string& texto, int escala, int casas, int64_t& valor) {
    std::string t;
    for (char c : texto)
        if (c != ' ') t += c;
    if (!t.empty() && t.back() == '%') t.pop_back();
    bool negativo = false;
    if (!t.empty() && t.front() == '-') {
        negativo = true;
        t.erase(0, 1);
    }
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
    if (inteiro.empty() && fracao.empty()) return false;
    fracao.resize(static_cast<size_t>(escala), '0');
    inteiro.erase(0, std::min(inteiro.find_first_not_of('0'), inteiro.size()));
    const int64_t unidade = Potencia10(escala);
    if (inteiro.size() > 18) return false;
    int64_t parteInteira = 0;
    for (char c : inteiro) parteInteira = parteInteira * 10 + (c - '0');
    if (parteInteira > (std::numeric_limits<int64_t>::max() / unidade) - 1) return false;
    int64_t parteFracao = 0;
    for (char c : fracao) parteFracao = parteFracao * 10 + (c - '0');
    const int64_t total = parteInteira * unidade + parteFracao;
    valor = negativo ? -total : total;
    return true;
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
    const std::string exemplo = casas > 0 ? "1.234," + std::string(static_cast<size_t>(casas), '0') : "1.234";
    MessageBoxA(nullptr,
                ("Valor inválido: \"" + texto + "\".\n\nInforme o valor como em " + exemplo +
                 " (ponto entre os milhares, vírgula antes de no máximo " + std::to_string(casas) + " casas decimais).")
                    .c_str(),
                "Tovra ECF", MB_OK | MB_ICONERROR);
}
