#include "suite/rostal/RostalComum.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/GrupoArquivos.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Diagnostico.h"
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
    ZtDiagnostico(std::string("rostal ") + entrada, motivo);
}

namespace {
thread_local std::string g_ultimaRecusa;
}  // namespace

void RostalRegistraRecusa(const char* entrada, const char* motivo) {
    RostalRegistraFalha(entrada, motivo);
    g_ultimaRecusa = motivo;
}

void RostalEsqueceRecusa() { g_ultimaRecusa.clear(); }

// Not through RostalProtegido, which forgets the refusal it is asked for.
ROSTAL_ENTRADA(UltimaRecusa)(std::string* motivo) {
    if (g_ultimaRecusa.empty()) return false;
    try {
        if (motivo) *motivo = g_ultimaRecusa;
    } catch (...) {
        return false;
    }
    return true;
}

CArquivosNovos::~CArquivosNovos() {
    for (const std::string& t : m_temporarios) ::unlink(t.c_str());
}

void CArquivosNovos::Bytes(const std::string& caminho, std::string bytes) {
    m_arquivos.push_back({caminho, caminho + kMarcadorTemporarioCadastro + std::to_string(::getpid()), std::move(bytes)});
}

bool CArquivosNovos::Conclui() {
    // A refresh killed before has its group finished (or its temporaries
    // removed) before this one writes.
    std::set<std::string> pastas;
    for (const Arquivo& a : m_arquivos) pastas.insert(std::filesystem::path(a.caminho).parent_path().string());
    for (const std::string& pasta : pastas) ZtConcluiGruposInterrompidos(pasta, kMarcadorTemporarioCadastro);
    for (Arquivo& a : m_arquivos) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(a.caminho).parent_path(), ec);
        // A new temporary of its own beside the file, under the name that ties
        // it to this process (what lay there is removed, no link followed, the
        // file created exclusively), so a later run knows a dead one's.
        CArquivoTemporario t(a.caminho, 0600, a.temporario);
        if (!t.Aberto()) return false;
        m_temporarios.push_back(a.temporario);
        t.Solta();
        if (!t.Escreve(a.bytes) || !t.Fecha()) return false;
    }
    if (m_arquivos.empty()) return true;
    // The group's files become the replica together: through a journal that
    // the next start (or refresh) finishes when this process dies between
    // two renames.
    std::vector<ZtArquivoDoGrupo> grupo;
    for (const Arquivo& a : m_arquivos) grupo.push_back({a.temporario, a.caminho});
    const std::string diario = ZtDiarioDoGrupo(m_arquivos.front().caminho, kMarcadorTemporarioCadastro);
    if (!ZtRenomeiaGrupo(grupo, diario)) {
        // Once the journal is in place the temporaries belong to it.
        std::error_code ec;
        if (std::filesystem::exists(diario, ec)) m_temporarios.clear();
        return false;
    }
    m_temporarios.clear();
    m_arquivos.clear();
    return true;
}
