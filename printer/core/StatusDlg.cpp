#include "printer/core/StatusDlg.h"

#include <mutex>
#include <utility>

#include "platform/win/WinTypes.h"
#include "printer/core/Diagnostico.h"
#include "printer/core/Espera.h"
#include "printer/core/BibliotecaJanelas.h"

namespace {

// The Qt windows (qt/StatusDlgQt.cpp, in the windows' library), or null when
// the program runs no Qt application or the library cannot be loaded.
std::shared_ptr<IJanelasLumeta> JanelasLumetaQt() {
    using Fabrica = IJanelasLumeta* (*)();
    const auto fabrica =
        reinterpret_cast<Fabrica>(FuncaoBibliotecaJanelas(kBibliotecaJanelasLumeta, "CriaJanelasLumetaQt"));
    IJanelasLumeta* janelas = fabrica ? fabrica() : nullptr;
    // The windows' library keeps its object for the life of the process.
    return janelas ? std::shared_ptr<IJanelasLumeta>(janelas, [](IJanelasLumeta*) {}) : nullptr;
}

// Without a screen the texts go to the log; a timed modal run still keeps its
// caller for the period, as the window would.
class CJanelaSemTela : public IJanelaStatus {
public:
    explicit CJanelaSemTela(TipoJanelaStatus tipo) : m_tipo(static_cast<int>(tipo)) {}
    void Mostra() override {}
    void DefineTexto(const std::string& texto) override {
        RegistraLogLumeta("[" + std::to_string(m_tipo) + "] " + texto);
    }

private:
    int m_tipo;
};

class CJanelasSemTela : public IJanelasLumeta {
public:
    int ExecutaModal(const std::string& texto, DWORD milissegundos) override {
        RegistraLogLumeta(texto);
        EsperaLumeta(milissegundos);
        return IDOK;
    }
    std::unique_ptr<IJanelaStatus> CriaJanela(TipoJanelaStatus tipo, HWND) override {
        return std::make_unique<CJanelaSemTela>(tipo);
    }
};

std::mutex g_mutexJanelas;
std::shared_ptr<IJanelasLumeta> g_janelas;

}  // namespace

IJanelaStatus::~IJanelaStatus() = default;
IJanelasLumeta::~IJanelasLumeta() = default;

void DefineJanelasLumeta(std::shared_ptr<IJanelasLumeta> janelas) {
    std::scoped_lock trava(g_mutexJanelas);
    g_janelas = std::move(janelas);
}

std::shared_ptr<IJanelasLumeta> GetJanelasLumeta() {
    std::scoped_lock trava(g_mutexJanelas);
    if (g_janelas) return g_janelas;
    // Chosen at each call while none is installed: a program may create its
    // Qt application after loading the library.
    if (auto qt = JanelasLumetaQt()) return qt;
    static const auto semTela = std::make_shared<CJanelasSemTela>();
    return semTela;
}

CStatusDlg::CStatusDlg(HWND pai) : m_pai(pai) {}

CStatusDlg::~CStatusDlg() = default;

void CStatusDlg::SetPeriodo(DWORD milissegundos) {
    m_periodo = milissegundos;
    if (m_periodo != 0) return;
    if (!m_janela) {
        m_janela = GetJanelasLumeta()->CriaJanela(TipoJanelaStatus::Aguarde, m_pai);
        // A text given before the window existed is not lost.
        if (!m_texto.empty()) m_janela->DefineTexto(m_texto);
    }
    m_janela->Mostra();
}

void CStatusDlg::SetTexto(const std::string& texto) {
    m_texto = texto;
    if (m_periodo == 0 && m_janela) m_janela->DefineTexto(texto);
}

int CStatusDlg::DoModal() {
    return GetJanelasLumeta()->ExecutaModal(m_texto, m_periodo);
}

void CStatusDlg::Fecha() {
    m_janela.reset();
}

CStatusRetImp::CStatusRetImp(HWND pai) : m_pai(pai) {}

CStatusRetImp::~CStatusRetImp() = default;

void CStatusRetImp::CriaSeFalta() {
    if (!m_janela) m_janela = GetJanelasLumeta()->CriaJanela(TipoJanelaStatus::RetornoImpressora, m_pai);
}

void CStatusRetImp::Mostra() {
    CriaSeFalta();
    m_janela->Mostra();
}

void CStatusRetImp::SetTexto(const std::string& texto) {
    // A text given before showing creates the window, not yet shown.
    CriaSeFalta();
    m_janela->DefineTexto(texto);
}

void CStatusRetImp::Fecha() {
    m_janela.reset();
}
