#pragma once
// The sales screen. So far it holds only the logo window (control 1031),
// created with the class "ZTDIBWND" when the first logo is shown.
#include <QWidget>
#include <string>

class CDibWnd;

class CVendaroFormView : public QWidget {
public:
    explicit CVendaroFormView(QWidget* pai = nullptr);
    // Shows the company's logo ("__ECFDPL-<code>-LOGOTIPO.BMP" in the base
    // folder); a missing or empty file, or a code that could leave the
    // folder, changes nothing.
    void CarregaLogotipo(const std::string& empresa);
    // Enables the screen's controls for an open company.
    void HabilitaControles(bool habilita);
    CDibWnd* Logotipo() const { return m_logotipo; }

private:
    QWidget* m_controle1031 = nullptr;
    CDibWnd* m_logotipo = nullptr;
};
