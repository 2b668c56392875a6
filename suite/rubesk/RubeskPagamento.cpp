/*
 * Turns a payment condition or form, given by position or typed by the operator, into the code and
 * name to show, read from a local file. The position setters look up the record and hand its texts
 * to DefineRegistro. ResolveDigitado takes the pending text with TomaDigitado, matches it against
 * the file and goes through the same setter, or zeroes the position and calls SemRegistro. File
 * names come first: without them only position 0 succeeds.
 */
#include "suite/rubesk/RubeskPagamento.h"

#include <cstdlib>
#include <vector>

namespace {

// Accepts one to five digits up to 65535, so "65535" passes and "65536" does not; the length limit
// keeps strtoul far from overflow.
bool Numerico(const std::string& texto, uint32_t& numero) {
    if (texto.empty() || texto.size() > 5) return false;
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    numero = static_cast<uint32_t>(std::strtoul(texto.c_str(), nullptr, 10));
    return numero <= 0xFFFF;
}

}  // namespace

void CEditCondPgtoDplLogica::SetNomeArqCondPgto(const std::string& condicoes) { DefineArquivos({condicoes}); }

bool CEditCondPgtoDplLogica::SetPosicaoCondPgto(uint16_t codigo) {
    m_codigo = codigo;
    if (codigo != 0 && !GetArquivos().empty()) {
        const auto registros = LeRegistros<REG_DPL_CONDPGTO>(GetArquivos()[0]);
        // Record 0 is the file's zero record.
        for (size_t i = 1; i < registros.size(); ++i)
            if (registros[i].iPonteiroCondPgto == codigo) {
                std::string texto = TextoCampo(registros[i].cTexto8, sizeof registros[i].cTexto8);
                DefineRegistro(texto.empty() ? std::to_string(codigo) : texto,
                               TextoCampo(registros[i].cTexto20, sizeof registros[i].cTexto20));
                return true;
            }
    }
    // An unknown code stays in m_codigo and is shown as its number without a name; code 0 empties
    // both texts.
    DefineRegistro(codigo ? std::to_string(codigo) : std::string(), {});
    return codigo == 0;
}

void CEditCondPgtoDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    if (!codigo.empty() && !GetArquivos().empty()) {
        const auto registros = LeRegistros<REG_DPL_CONDPGTO>(GetArquivos()[0]);
        for (size_t i = 1; i < registros.size(); ++i)
            if (registros[i].iPonteiroCondPgto != 0 &&
                CodigoNormalizado(TextoCampo(registros[i].cTexto8, sizeof registros[i].cTexto8)) == codigo) {
                SetPosicaoCondPgto(registros[i].iPonteiroCondPgto);
                return;
            }
        uint32_t numero = 0;
        // The number is tried after all code texts, so a text "21" wins over condition 21. A typed
        // "0" makes the setter succeed, yet still ends as no record.
        if (Numerico(codigo, numero) && SetPosicaoCondPgto(static_cast<uint16_t>(numero)) && numero != 0) return;
    }
    m_codigo = 0;
    SemRegistro(codigo);
}

void CEditFormaPgtoDplLogica::SetNomeArqFormaPgto(const std::string& formas) { DefineArquivos({formas}); }

bool CEditFormaPgtoDplLogica::SetPosicaoFormaPgto(uint16_t registro) {
    m_registro = registro;
    REG_DPL_FORMAPGTO forma{};
    if (registro != 0 && !GetArquivos().empty() &&
        // The local files keep a zero record 0: position p lies at p record lengths.
        LeRegistro(GetArquivos()[0], static_cast<uint32_t>(registro) + 1, &forma, sizeof forma)) {
        // The code shown comes from the record, not from its position: position 2 may show "11".
        DefineRegistro(std::to_string(forma.iPonteiroFormaPgto), TextoCampo(forma.cNome, sizeof forma.cNome));
        return true;
    }
    // Unlike a condition, a form that cannot be read is not kept as the position.
    m_registro = 0;
    DefineRegistro({}, {});
    return registro == 0;
}

void CEditFormaPgtoDplLogica::ResolveDigitado() {
    std::string codigo;
    if (!TomaDigitado(codigo)) return;
    uint32_t numero = 0;
    if (Numerico(codigo, numero) && numero != 0 && !GetArquivos().empty()) {
        const auto registros = LeRegistros<REG_DPL_FORMAPGTO>(GetArquivos()[0]);
        for (size_t i = 1; i < registros.size(); ++i)
            if (registros[i].iPonteiroFormaPgto == numero) {
                SetPosicaoFormaPgto(static_cast<uint16_t>(i));
                return;
            }
    }
    m_registro = 0;
    SemRegistro(codigo);
}
