#pragma once
// The till's environment with its Qt windows: the main frame with the sales
// screen; everything else as the printer layer does it.
#include <memory>

#include "pos/front/VendaroApp.h"

class CMainFrame;
class CVendaroFormView;

class CAmbienteJanelas : public CAmbienteVendaro {
public:
    CAmbienteJanelas();
    ~CAmbienteJanelas() override;

    bool CriaJanelaPrincipal() override;
    void MostraJanelaPrincipal() override;
    void MaximizaJanelaPrincipal() override;
    void AtualizaTitulo() override;
    void HabilitaControles(bool habilita) override;
    void MostraSobre() override;

    CMainFrame* Frame() const { return m_frame.get(); }
    CVendaroFormView* Tela() const { return m_tela; }

private:
    std::unique_ptr<CMainFrame> m_frame;
    CVendaroFormView* m_tela = nullptr;
};
