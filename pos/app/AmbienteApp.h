#pragma once
// The program's environment: the Qt windows of pos/front with the sales
// screen's neighbours wired to the payment (CVendaroVizinhosApp).
#include <memory>

#include "pos/app/VendaroVizinhosApp.h"
#include "pos/front/qt/VendaroJanelas.h"

class CAmbienteApp : public CAmbienteJanelas {
public:
    CAmbienteApp();
    ~CAmbienteApp() override;

    IVendaroVizinhos* Vizinhos() override;
    void TelaCriada(CVendaroFormView& tela) override;
    CVendaroVizinhosApp* VizinhosApp() { return m_vizinhos.get(); }

private:
    std::unique_ptr<CVendaroVizinhosApp> m_vizinhos;
};
