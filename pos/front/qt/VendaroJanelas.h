#pragma once
// The till's environment with its Qt windows: the main frame with the sales
// screen; everything else as the printer layer does it.
#include <memory>

#include "pos/front/VendaroApp.h"
#include "pos/front/VendaroFormViewLogica.h"

class CAtivacaoJanelasQt;
class CMainFrame;
class CVendaroDoc;
class CVendaroFormView;

class CAmbienteJanelas : public CAmbienteVendaro {
public:
    CAmbienteJanelas();
    ~CAmbienteJanelas() override;

    void IniciaJanelas() override;
    bool CriaJanelaPrincipal() override;
    void MostraJanelaPrincipal() override;
    void MaximizaJanelaPrincipal() override;
    void AtualizaTitulo() override;
    void HabilitaControles(bool habilita) override;
    void MostraSobre() override;
    bool CupomAberto() override;
    void CalculaTotalCupom() override;
    void ConcluiVenda() override;
    void RepeteReinicioCupom() override;
    bool ConfereArquivosCupons(const std::string& empresa) override;
    bool AbreEmpresaLinhaComando() override;

    // The sales screen's printer (null: the default) and neighbours (the
    // program's or a test's), and its wait between tries of the pending-TEF check.
    virtual CImpressoraTela* ImpressoraTela() { return nullptr; }
    virtual IVendaroVizinhos* Vizinhos() = 0;
    // Called once the sales screen exists, before its start.
    virtual void TelaCriada(CVendaroFormView&) {}
    virtual void Aguarda(int milissegundos);

    CMainFrame* Frame() const { return m_frame.get(); }
    CVendaroFormView* Tela() const { return m_tela; }
    // The document: the target of menu 128, made with the main window.
    CVendaroDoc* Documento() const { return m_documento.get(); }

private:
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CVendaroDoc> m_documento;
    CVendaroFormView* m_tela = nullptr;
    // Gives the windows their activation where no window manager does.
    std::unique_ptr<CAtivacaoJanelasQt> m_ativacao;
};
