#pragma once
// The printer layer's two small windows: the wait/message window (CStatusDlg,
// template 3002) and the printer-answer window (CStatusRetImp, template 3006).
// The classes hold the logic; a backend draws the windows. In a program with a
// Qt application the Qt backend (qt/StatusDlgQt.cpp, in the windows' library
// that BibliotecaJanelas.h names) is used; without one a headless backend logs
// the texts (a timed modal run still lasts its period, through EsperaLumeta);
// tests install their own backend (printer/core/testing/JanelasGravadas.h),
// so no test waits on a window.
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"
#include "printer/core/LumetaApi.h"

// The template numbers double as the windows' kinds.
enum class TipoJanelaStatus : int { Aguarde = 3002, RetornoImpressora = 3006 };

// One modeless window; it closes when destroyed.
class LUMETA_API IJanelaStatus {
public:
    virtual ~IJanelaStatus();
    virtual void Mostra() = 0;
    // Control 3006 of the wait window, 3016 of the answer window.
    virtual void DefineTexto(const std::string& texto) = 0;
};

class LUMETA_API IJanelasLumeta {
public:
    virtual ~IJanelasLumeta();
    // The wait window run modally: shows the text and returns IDOK when the
    // period has elapsed. A period of 0 has no timer: the window then offers
    // its OK button, so it can be closed at all.
    virtual int ExecutaModal(const std::string& texto, DWORD milissegundos) = 0;
    virtual std::unique_ptr<IJanelaStatus> CriaJanela(TipoJanelaStatus tipo, HWND pai) = 0;
};

// Installs a backend for the whole process; null returns to the default one.
LUMETA_API void DefineJanelasLumeta(std::shared_ptr<IJanelasLumeta> janelas);
// The backend in force (never null).
LUMETA_API std::shared_ptr<IJanelasLumeta> GetJanelasLumeta();

class LUMETA_API CStatusDlg {
public:
    explicit CStatusDlg(HWND pai = nullptr);
    ~CStatusDlg();
    CStatusDlg(const CStatusDlg&) = delete;
    CStatusDlg& operator=(const CStatusDlg&) = delete;

    // A non-zero period is kept for a modal run; 0 shows the window at once,
    // modeless.
    void SetPeriodo(DWORD milissegundos);
    // Kept for the modal run, or put into the modeless window at once.
    void SetTexto(const std::string& texto);
    // Runs the window modally for the period; returns IDOK.
    int DoModal();
    // Closes the modeless window (destruction does it too).
    void Fecha();

    const std::string& GetTexto() const { return m_texto; }
    bool EstaVisivel() const { return m_janela != nullptr; }

private:
    HWND m_pai;
    std::string m_texto;
    DWORD m_periodo = 0;
    std::unique_ptr<IJanelaStatus> m_janela;
};

class LUMETA_API CStatusRetImp {
public:
    explicit CStatusRetImp(HWND pai = nullptr);
    ~CStatusRetImp();
    CStatusRetImp(const CStatusRetImp&) = delete;
    CStatusRetImp& operator=(const CStatusRetImp&) = delete;

    void Mostra();
    void SetTexto(const std::string& texto);
    void Fecha();
    bool EstaVisivel() const { return m_janela != nullptr; }

private:
    void CriaSeFalta();

    HWND m_pai;
    std::unique_ptr<IJanelaStatus> m_janela;
};
