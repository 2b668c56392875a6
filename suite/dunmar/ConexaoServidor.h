#pragma once
// The generic part of the connection classes that hand out one server's
// interface by class id (CConexaoMestre, CConexaoBolvar, CConexaoGavrin...).
//
// Opening a connection activates the server at once, so an unreachable server
// fails Inicializa; the server's own Inicializa runs only before the first
// call made through the interface. Two servers that open connections to each
// other while they initialise therefore do not call each other for ever.
//
// A server's connection class names its class id:
//
//   class CConexaoBolvar : public CConexaoServidor<IZTJQ_Caixa> {
//   public:
//       CConexaoBolvar() : CConexaoServidor(CLSID_ZTJQ_Caixa) {}
//   };
//
// In a test process that registered the server's class itself
// (ZtComRegistraClasse), the connection reaches an object of this process
// through the marshaller; otherwise the registered server program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/ComAtivacao.h"

// The build number that the module's servers expect from their clients.
constexpr uint16_t kCompilacaoClienteServidores = 1307;

class CConexaoServidorBase {
public:
    CConexaoServidorBase(const CLSID& clsid, DWORD contexto);
    virtual ~CConexaoServidorBase() = default;
    CConexaoServidorBase(const CConexaoServidorBase&) = delete;
    CConexaoServidorBase& operator=(const CConexaoServidorBase&) = delete;

    const std::string& GetEmpresa() const { return m_empresa; }
    uint16_t GetUsuario() const { return m_usuario; }
    int32_t GetSessao() const { return m_sessao; }

protected:
    void Guarda(const std::string& empresa, uint16_t usuario, int32_t sessao);
    // Puts the server's initialisation before the first call through `proxy`.
    static void AdiaInicializacao(IUnknown* proxy, std::function<HRESULT()> inicializa);

    const CLSID m_clsid;
    const DWORD m_contexto;
    std::string m_empresa;
    uint16_t m_usuario = 0;
    int32_t m_sessao = 0;
};

template <class I>
class CConexaoServidor : public CConexaoServidorBase {
public:
    explicit CConexaoServidor(const CLSID& clsid, DWORD contexto = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)
        : CConexaoServidorBase(clsid, contexto) {}

    // Activates the server; its failure (REGDB_E_CLASSNOTREG,
    // CO_E_SERVER_EXEC_FAILURE...) comes back at once.
    HRESULT Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao) {
        m_interface.reset();
        Guarda(empresa, usuario, sessao);
        std::unique_ptr<I> i;
        HRESULT hr = CoCreateInstance<I>(m_clsid, nullptr, m_contexto, &i);
        if (FAILED(hr)) return hr;
        m_interface = std::move(i);
        AdiaInicializacao(m_interface.get(), [this] { return InicializaServidor(*m_interface); });
        return S_OK;
    }

    // The server's interface; null until Inicializa succeeds.
    I* GetInterface() const { return m_interface.get(); }
    I* operator->() const { return m_interface.get(); }
    bool EstaAberta() const { return m_interface != nullptr; }
    void Finaliza() { m_interface.reset(); }

protected:
    // What the server is told before the first call.
    virtual HRESULT InicializaServidor(I& servidor) {
        return servidor.Inicializa(m_empresa, m_usuario, m_sessao, kCompilacaoClienteServidores);
    }

private:
    std::unique_ptr<I> m_interface;
};
