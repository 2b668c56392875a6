/*
 * Turns a payment manager's answer file into a list of field lines, then answers queries from that
 * list. LerArquivo must succeed first: it splits the file, parses each line with LeLinha and keeps
 * the result only when the closing field is present. PossuiCampo and GetTextoViasImpressao read
 * the kept list without touching the file again, so after a refused read they find nothing.
 */
#include "suite/nuvrel/JQLArquivoTEF.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace {

constexpr WORD kCampoFim = 999;
constexpr WORD kLinhasPrimeiraVia = 29;
constexpr WORD kLinhasSegundaVia = 713;

bool Digitos(const std::string& s, size_t ini, size_t n) {
    if (s.size() < ini + n) return false;
    for (size_t i = ini; i < ini + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The caller must have checked the three characters with Digitos. The result is 0 to 999, so it
// fits a WORD.
WORD Numero(const std::string& s, size_t ini) {
    return static_cast<WORD>((s[ini] - '0') * 100 + (s[ini + 1] - '0') * 10 + (s[ini + 2] - '0'));
}

// Never refuses a line: a missing or malformed code or position becomes 0. For 029-001 = "L1" it
// gives field 29, position 1, text L1 and the text flag set.
CLinhaArqTEF LeLinha(const std::string& linha) {
    const WORD campo = Digitos(linha, 0, 3) ? Numero(linha, 0) : 0;
    const WORD posicao = linha.size() > 3 && linha[3] == '-' && Digitos(linha, 4, 3) ? Numero(linha, 4) : 0;
    std::string valor;
    // The first '=' separates, so later ones stay in the value. Just one blank after it is
    // dropped; further blanks belong to the value.
    const size_t igual = linha.find('=');
    if (igual != std::string::npos) {
        valor = linha.substr(igual + 1);
        if (!valor.empty() && valor.front() == ' ') valor.erase(valor.begin());
    }
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    const bool texto = valor.size() >= 2 && valor.front() == '"' && valor.back() == '"';
    if (texto) valor = valor.substr(1, valor.size() - 2);
    return CLinhaArqTEF(campo, posicao, valor, texto);
}

std::string Via(const std::vector<CLinhaArqTEF>& linhas, WORD campo) {
    // The map orders lines by position, whatever their order in the file; a repeated position
    // keeps the last text. The line count in 028 or 712 is not consulted.
    std::map<WORD, std::string> porPosicao;
    for (const auto& l : linhas)
        if (l.GetCampo() == campo) porPosicao[l.GetPosicao()] = l.GetTexto();
    std::string via;
    for (const auto& [posicao, texto] : porPosicao) via += texto + "\r\n";
    return via;
}

}  // namespace

CJQLArquivoTEF::CJQLArquivoTEF(std::string arquivo) : m_sArquivo(std::move(arquivo)) {}
CJQLArquivoTEF::~CJQLArquivoTEF() = default;

bool CJQLArquivoTEF::LerArquivo() {
    m_linhas.clear();
    std::ifstream entrada(m_sArquivo, std::ios::binary);
    if (!entrada) return false;
    const std::string conteudo((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    size_t ini = 0;
    while (ini < conteudo.size()) {
        size_t fim = conteudo.find('\n', ini);
        if (fim == std::string::npos) fim = conteudo.size();
        std::string linha = conteudo.substr(ini, fim - ini);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) m_linhas.push_back(LeLinha(linha));
        // Without a final newline fim is the file size, so this steps past the end and the loop
        // stops.
        ini = fim + 1;
    }
    // Blank lines were dropped above, so they may follow the closing field.
    if (m_linhas.empty() || m_linhas.back().GetCampo() != kCampoFim) {
        m_linhas.clear();
        return false;
    }
    return true;
}

bool CJQLArquivoTEF::PossuiCampo(WORD campo, T_Lista<CLinhaArqTEF>& linhas) const {
    bool achou = false;
    for (const auto& l : m_linhas)
        if (l.GetCampo() == campo) {
            linhas.Adiciona(l);
            achou = true;
        }
    return achou;
}

bool CJQLArquivoTEF::GetTextoViasImpressao(std::string& primeiraVia, std::string& segundaVia) const {
    primeiraVia = Via(m_linhas, kLinhasPrimeiraVia);
    segundaVia = Via(m_linhas, kLinhasSegundaVia);
    // Without a first copy there is no receipt, even if 713 lines exist, and both outputs end up
    // empty.
    if (primeiraVia.empty()) {
        segundaVia.clear();
        return false;
    }
    if (segundaVia.empty()) segundaVia = primeiraVia;
    return true;
}
