/*
 * Stores the identifiers of a connection and hands the delayed initialisation to the proxy; a
 * pointer that is no CZtComProxyBase, or is null, is passed over.
 */
#include "suite/dunmar/ConexaoServidor.h"

CConexaoServidorBase::CConexaoServidorBase(const CLSID& clsid, DWORD contexto) : m_clsid(clsid), m_contexto(contexto) {}

void CConexaoServidorBase::Guarda(const std::string& empresa, uint16_t usuario, int32_t sessao) {
    m_empresa = empresa;
    m_usuario = usuario;
    m_sessao = sessao;
}

void CConexaoServidorBase::AdiaInicializacao(IUnknown* proxy, std::function<HRESULT()> inicializa) {
    if (auto* p = dynamic_cast<CZtComProxyBase*>(proxy)) p->DefineAntesDaPrimeiraChamada(std::move(inicializa));
}
