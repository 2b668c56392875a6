#include "suite/rostal/RostalComum.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "foundation/files/ArquivoTemporario.h"
#include "suite/centraldb/UsuariosCentral.h"
#include "platform/win/CodePage.h"

CConexaoRostal::CConexaoRostal(const std::string& empresa, uint16_t usuario, int32_t sessao, bool exigeSessao)
    : m_empresa(ParaBase(empresa)) {
    std::string erro;
    if (!m_base.Abre(&erro)) {
        RostalRegistraFalha("base central", erro.c_str());
        return;
    }
    if (exigeSessao && !SessaoValida(m_base, sessao, empresa, usuario)) {
        RostalRegistraFalha("sessão", "sessão desconhecida para a empresa e o usuário");
        return;
    }
    m_ok = true;
}

CConexaoRostal::CConexaoRostal() {
    std::string erro;
    m_ok = m_base.Abre(&erro);
    if (!m_ok) RostalRegistraFalha("base central", erro.c_str());
}

void RostalRegistraFalha(const char* entrada, const char* motivo) {
    std::fprintf(stderr, "rostal: %s: %s\n", Cp1252ToUtf8(entrada).c_str(), Cp1252ToUtf8(motivo).c_str());
}

CArquivosNovos::~CArquivosNovos() {
    for (const std::string& t : m_temporarios) ::unlink(t.c_str());
}

void CArquivosNovos::Bytes(const std::string& caminho, std::string bytes) {
    m_arquivos.push_back({caminho, caminho + ".rostal-" + std::to_string(::getpid()), std::move(bytes)});
}

bool CArquivosNovos::Conclui() {
    for (Arquivo& a : m_arquivos) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(a.caminho).parent_path(), ec);
        // A new temporary of its own beside the file (exclusive, no link followed).
        CArquivoTemporario t(a.caminho);
        if (!t.Aberto()) return false;
        a.temporario = t.Temporario();
        m_temporarios.push_back(a.temporario);
        t.Solta();
        if (!t.Escreve(a.bytes) || !t.Fecha()) return false;
    }
    for (Arquivo& a : m_arquivos) {
        if (::rename(a.temporario.c_str(), a.caminho.c_str()) != 0) return false;
        std::erase(m_temporarios, a.temporario);
    }
    m_arquivos.clear();
    return true;
}
