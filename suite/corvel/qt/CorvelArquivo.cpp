/*
 * Picks the first text of a file edit and decides whether a text may be accepted. Consiste writes
 * an accepted text to the profile under the label, and TextoInicial reads it back from there, so
 * both depend on the same SetSalvarUltimoLocal settings.
 */
#include "suite/corvel/qt/CorvelArquivo.h"

#include <filesystem>
#include <system_error>

#include "platform/win/Profile.h"

namespace {
constexpr const char* kSecaoUltimoLocal = "UltimoLocal";
}

void CZTArquivoEditLogica::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
}

void CZTArquivoEditLogica::SetSalvarUltimoLocal(bool salvar, const std::string& rotulo) {
    m_salvar = salvar;
    m_rotulo = rotulo;
}

std::string CZTArquivoEditLogica::TextoInicial() const {
    if (m_salvar && !m_rotulo.empty()) {
        const std::string ultimo = GetProfileStringA(kSecaoUltimoLocal, m_rotulo.c_str(), "");
        if (!ultimo.empty()) return ultimo;
    }
    return m_padrao;
}

bool CZTArquivoEditLogica::Consiste(const std::string& texto) {
    if (texto.empty()) return false;
    if (m_consistir) {
        std::error_code erro;
        const std::filesystem::path caminho(texto);
        // The overloads with an error code return false on a failed lookup, such as a folder
        // without access, instead of throwing.
        const bool existe = m_diretorio ? std::filesystem::is_directory(caminho, erro)
                                        : std::filesystem::is_regular_file(caminho, erro);
        if (!existe) return false;
    }
    // Written only after the checks, so a refused text never replaces the last accepted one.
    if (m_salvar && !m_rotulo.empty()) WriteProfileStringA(kSecaoUltimoLocal, m_rotulo.c_str(), texto.c_str());
    return true;
}

std::string TextoArquivoRecusado(bool diretorio) {
    return diretorio ? "Diretório inválido ou inexistente." : "Arquivo inválido ou inexistente.";
}
