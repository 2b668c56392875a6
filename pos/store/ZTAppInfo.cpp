#include "pos/store/ZTAppInfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/errors/ZTException.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "foundation/text/Texto.h"
#include "platform/win/ZtRoot.h"

namespace fs = std::filesystem;

namespace {

CZTAppInfo* g_atual = nullptr;

// An existing folder is no failure; anything else that fails is ignored, as
// only the base folder itself decides where the replica lives.
void CriaSubpastas(const std::string& base) {
    std::error_code ec;
    fs::create_directory(ConcatenaCaminho(base, "Cadastros/"), ec);
    fs::create_directory(ConcatenaCaminho(base, "Movimentos/"), ec);
}

}  // namespace

bool ValidaCodigoEmpresa(const std::string& codigo, std::string* erro) {
    const char* motivo = nullptr;
    if (codigo.find_first_of("/\\") != std::string::npos)
        motivo = "O código da empresa não pode conter separadores de pasta (\"/\" ou \"\\\").";
    else if (codigo.find("..") != std::string::npos)
        motivo = "O código da empresa não pode conter \"..\".";
    else if (codigo.find('\0') != std::string::npos)
        motivo = "O código da empresa não pode conter o caractere nulo.";
    if (!motivo) return true;
    if (erro) *erro = motivo;
    return false;
}

CZTAppInfo::CZTAppInfo() {
    LocalizaDiretorioBase();
    m_anterior = g_atual;
    g_atual = this;
}

CZTAppInfo::~CZTAppInfo() {
    if (g_atual == this) g_atual = m_anterior;
}

CZTAppInfo* CZTAppInfo::GetAtual() { return g_atual; }

void CZTAppInfo::LocalizaDiretorioBase() {
    std::string instalacao = PegaDiretorioInstalacao(kModuloCaixa);
    // A folder that is not absolute cannot hold the replica: names are then
    // built relative to the current folder.
    if (instalacao.empty() || instalacao.front() != '/') return;
    instalacao.erase(instalacao.rfind('/') + 1);
    CopiaParaCampo(m_controle.cDiretorioBase, sizeof m_controle.cDiretorioBase,
               ConcatenaCaminho(instalacao, kNomePastaBase));

    // The folder may have been made in another letter case; on a file system
    // that tells cases apart the path kept must be the one that exists.
    const std::string existente = ProcuraPastaBaseLocal(instalacao);
    if (!existente.empty()) {
        CopiaParaCampo(m_controle.cDiretorioBase, sizeof m_controle.cDiretorioBase, existente);
        CriaSubpastas(existente);
        return;
    }

    std::string base = ConcatenaCaminho(instalacao, std::string(kNomePastaBase) + "/");
    std::error_code ec;
    if (!fs::create_directory(base, ec) || ec) {
        base = ZtPath(std::string("c/") + kNomePastaBase + "/");
        fs::create_directories(base, ec);
    }
    CopiaParaCampo(m_controle.cDiretorioBase, sizeof m_controle.cDiretorioBase, base);
    CriaSubpastas(base);
}

std::string CZTAppInfo::GetDiretorioBase() const {
    return TextoDoCampo(m_controle.cDiretorioBase);
}

std::string CZTAppInfo::GetCodigoEmpresa() const {
    return TextoDoCampo(m_controle.cCodigoEmpresa);
}

const char* CZTAppInfo::GetSufixoArquivo(uint16_t numero) {
    return numero < kQuantidadeArquivosLocais ? kSufixosArquivosLocais[numero] : "";
}

std::string CZTAppInfo::GetNomeArquivo(uint16_t numero, const std::string& empresa) const {
    std::string erro;
    if (!ValidaCodigoEmpresa(empresa, &erro)) throw CZTException(erro, kModuloCaixa, 0);
    return NomeArquivoLocal(GetDiretorioBase(), numero, empresa);
}

std::string CZTAppInfo::GetNomeArquivoControle() const {
    return ConcatenaCaminho(GetDiretorioBase(), kNomeArquivoControle);
}
