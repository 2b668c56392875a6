/*
 * Creates the neighbours on demand and ties them to the sales screen.
 */
#include "pos/app/AmbienteApp.h"

#include "pos/front/qt/VendaroFormView.h"

CAmbienteApp::CAmbienteApp() = default;
CAmbienteApp::~CAmbienteApp() = default;

IVendaroVizinhos* CAmbienteApp::Vizinhos() {
    if (!m_vizinhos) {
        CVendaroApp* app = CVendaroApp::GetAtual();
        // Nothing is kept on this path, so a later call tries again once an application exists.
        if (!app) return nullptr;
        m_vizinhos = std::make_unique<CVendaroVizinhosApp>(*app->GetAppInfo());
    }
    return m_vizinhos.get();
}

void CAmbienteApp::TelaCriada(CVendaroFormView& tela) {
    // Links only neighbours that Vizinhos() has already created. The handle is the address of the
    // QWidget part, so whoever turns it back must cast to QWidget first.
    if (m_vizinhos) m_vizinhos->Liga(tela.Logica(), reinterpret_cast<HWND>(static_cast<QWidget*>(&tela)));
}
