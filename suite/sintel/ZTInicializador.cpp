#include "suite/sintel/ZTInicializador.h"

CZTInicializador::CZTInicializador() = default;

// A derived class's hook cannot run from here (its part is gone already), so
// derived classes that need theirs call Finaliza in their own destructor.
CZTInicializador::~CZTInicializador() { Finaliza(); }

int32_t CZTInicializador::Inicializa(const std::string& empresa, int16_t usuario, int32_t sessao) {
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
    m_inicializado = true;
    return OnInicializa();
}

int32_t CZTInicializador::Finaliza() {
    if (!m_inicializado) return 0;
    const int32_t resultado = OnFinaliza();
    m_empresa.clear();
    m_usuario = 0;
    m_sessao = 0;
    m_inicializado = false;
    return resultado;
}

int32_t CZTInicializador::OnInicializa() { return 0; }
int32_t CZTInicializador::OnFinaliza() { return 0; }
void CZTInicializador::OnSetMostrarMensagens(bool mostrar) { m_mostrarMensagens = mostrar; }
void CZTInicializador::OnReloadBuffer() {}
void CZTInicializador::OnResetBuffer() {}
