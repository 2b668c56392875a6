#pragma once
// The printer, TEF and scale configuration dialog: the printer tab with one
// page per brand, the TEF manager's folders and the scale. What is stored, and
// in which order, lives in ConfigImpTEFDados.
#include <QDialog>
#include <QWidget>
#include <array>
#include <memory>

#include "foundation/ui/qt/ZTEnter.h"
#include "printer/config/ConfigImpTEFDados.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

// A tab page or brand page: Enter as Tab with Tab as Enter, the first control
// focused on a newly shown page, and no Enter ever reaching the dialog.
class CPaginaConfig : public QWidget, public IZTEnterPagina {
public:
    explicit CPaginaConfig(int32_t id);
    ~CPaginaConfig() override;
    // Called once the page stands in its tab widget.
    void VinculaEnter();

private:
    std::unique_ptr<CZTEnter> m_enter;
};

class CTabConfigImpBematech : public CPaginaConfig {
public:
    CTabConfigImpBematech();
    void Carrega(const CamposBematech& campos);
    CamposBematech Campos() const;

private:
    QComboBox *m_porta, *m_modoGaveta, *m_log, *m_logDiario;
};

class CTabConfigImpDaruma : public CPaginaConfig {
public:
    CTabConfigImpDaruma();
    void Carrega(const CamposDaruma& campos);
    CamposDaruma Campos() const;

private:
    QComboBox *m_porta, *m_modoGaveta, *m_log;
};

class CTabConfigImpElgin : public CPaginaConfig {
public:
    CTabConfigImpElgin();
    void Carrega(const CamposElgin& campos);
    CamposElgin Campos() const;

private:
    QComboBox *m_porta, *m_modoGaveta;
};

class CTabConfigImpEpson : public CPaginaConfig {
public:
    CTabConfigImpEpson();
};

class CTabConfigImpSweda : public CPaginaConfig {
public:
    CTabConfigImpSweda();
};

class CTabConfigImp : public CPaginaConfig {
public:
    CTabConfigImp();
    void Carrega(const std::string& modelo);
    std::string Modelo() const;
    // Shows the brand page of the model text: only that page is enabled.
    void MostraPaginaMarca();
    QTabWidget* Marcas() const { return m_marcas; }
    CTabConfigImpBematech* Bematech() const { return m_bematech; }
    CTabConfigImpDaruma* Daruma() const { return m_daruma; }
    CTabConfigImpElgin* Elgin() const { return m_elgin; }
    void VinculaPaginas();

private:
    QComboBox* m_modelo;
    QTabWidget* m_marcas;
    CTabConfigImpBematech* m_bematech;
    CTabConfigImpDaruma* m_daruma;
    CTabConfigImpElgin* m_elgin;
    CTabConfigImpEpson* m_epson;
    CTabConfigImpSweda* m_sweda;
};

class CTabConfigTEF : public CPaginaConfig {
public:
    CTabConfigTEF();
    void Carrega(const PastasTEF& pastas);
    PastasTEF Pastas() const;
    QLineEdit* Campo(size_t indice) const { return m_pastas[indice]; }

private:
    std::array<QLineEdit*, 8> m_pastas{};
};

class CTabConfigBal : public CPaginaConfig {
public:
    CTabConfigBal();
    void Carrega(const std::string& porta, const std::string& modelo, const std::string& capacidade);
    std::string Porta() const;
    std::string Modelo() const;
    std::string Capacidade() const;

private:
    QComboBox *m_porta, *m_modelo;
    QLineEdit* m_capacidade;
};

class CConfigImpTEF : public QDialog {
public:
    explicit CConfigImpTEF(QWidget* pai = nullptr);
    ~CConfigImpTEF() override;

    CTabConfigImp* TabImpressora() const { return m_impressora; }
    CTabConfigTEF* TabTEF() const { return m_tef; }
    CTabConfigBal* TabBalanca() const { return m_balanca; }
    QTabWidget* Pastas() const { return m_pastas; }
    // What the windows hold now, as the save would store it.
    ConfiguracaoImpTEF Configuracao() const;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* tecla) override;

private:
    QTabWidget* m_pastas;
    CTabConfigImp* m_impressora;
    CTabConfigTEF* m_tef;
    CTabConfigBal* m_balanca;
};

// The dialog run modally, as the export ConfiguraImpressoraFiscal (liblumeta.so)
// shows it through this library: true when closed with OK; false without a Qt
// application.
extern "C" __attribute__((visibility("default"))) bool ConfiguraImpressoraFiscalQt(bool tef);
