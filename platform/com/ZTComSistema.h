#pragma once
// The COM and system helpers that every program applies at start-up, and the
// small system queries that go with them.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComAtivacao.h"
#include "platform/com/ComBase.h"

// Process-wide COM security. Access to a server is its socket's owner-only
// mode and the peer-user check of the transport, and a client on another
// computer comes only through the activation service's mutual TLS, so there
// is nothing left to set; reports success.
HRESULT InicializaSegurancaCOM();
// The UI thread's OLE message filter: the stand-in has no busy or
// not-responding dialogs to switch off, so it does nothing.
void InstalaFiltroMensagensOLE();
// The library's animation and tip windows are Qt widgets, which need no
// registered window class.
void RegistraClassesJanela();

// The identifier in registry form, with braces.
std::string CLSIDParaTexto(const CLSID& clsid);
// A new identifier in registry form without braces (36 characters).
std::string GeraGUIDTexto();
// Every IPv4 address of this host as dotted text, separated by "  ,  ";
// empty when the host name or its resolution fails.
std::string PegaNomeHostIP(std::string* nomeHost = nullptr);
// The logged-on user's name (at most 260 characters).
std::string PegaNomeUsuario();

// The logical height of a font of `pontos` points on a device of
// `pixelsPorPolegada` vertical pixels per inch: -(points x pixels / 72),
// rounded half away from zero as the platform's multiply-divide does.
int32_t AlturaFontePontos(int32_t pixelsPorPolegada, int32_t pontos);

// The framework's exception for a failing HRESULT.
class COleException : public std::exception {
public:
    explicit COleException(HRESULT sc) : m_sc(sc) {}
    const char* what() const noexcept override { return "COleException"; }
    HRESULT m_sc;
};

// Interfaces handed from the thread that made them to another thread of the
// process. Interfaces of the stand-in may be called from any thread, so the
// list keeps the pointer and its identifier; the object stays owned by
// whoever made it. No lock of its own.
class CZTListaInterfaces {
public:
    // Appends the interface; a null one throws COleException(E_POINTER).
    void Empacota(const IID& iid, IUnknown* interfaceObj);
    // Takes the first interface out of the list. Throws COleException with
    // E_UNEXPECTED when the list is empty and E_NOINTERFACE when the first
    // one is of another interface (it then stays in the list).
    void Desempacota(const IID& iid, IUnknown** interfaceObj);
    int GetCount() const { return static_cast<int>(m_lista.size()); }

private:
    std::vector<std::pair<IID, IUnknown*>> m_lista;
};

// The remote-creation chain.

// Event-log types.
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004

// Proxies of the stand-in carry no authentication blanket: reports success.
HRESULT DefineSegurancaProxy(IUnknown* proxy);
// HKCR "CLSID\{...}" value "AppID", then "AppID\{...}" value "RemoteServerName"; empty when either is missing.
std::string PegaServidorRemoto(const CLSID& clsid);
// Runs the system's ping for the host, without a shell, and gives its output.
// An empty host gives "Falta informar o IP" and 0; a host that is not a plain
// name or address (an option, a blank, a shell character) gives E_INVALIDARG
// and runs nothing.
HRESULT PingServidor(const std::string& host, std::string* saida);
// Reports an event of the source "ZT Rezoruvi" (to syslog) whose identifier
// is the HRESULT, with the text and the details of the failure.
void RegistraEventoErro(const CLSID& clsid, HRESULT hr, uint16_t tipo, const std::string& texto);
// Where events go (tests capture them); null restores syslog.
using ZtDestinoEventos = std::function<void(uint16_t tipo, HRESULT id, const std::string& texto,
                                            const std::string& detalhes)>;
void DefineDestinoEventos(ZtDestinoEventos destino);
// The pause between attempts of CriaInstanciaRemota (500 ms; tests shorten it).
void DefineEsperaTentativasRemotas(uint32_t ms);

// The attempts loop of CriaInstanciaRemota around any creation.
HRESULT CriaInstanciaRemotaCom(const CLSID& clsid, DWORD flags, const std::function<HRESULT()>& cria);

// Creates an object of a server with up to 500 attempts while the server is
// unavailable (flag 2), reporting the attempts to the event log (flag 1).
template <class I>
HRESULT CriaInstanciaRemota(const CLSID& clsid, IUnknown* externo, DWORD contexto, std::unique_ptr<I>* saida,
                            DWORD flags) {
    if (!saida) return E_POINTER;
    HRESULT hr = CriaInstanciaRemotaCom(clsid, flags, [&] { return CoCreateInstance<I>(clsid, externo, contexto, saida); });
    if (SUCCEEDED(hr)) DefineSegurancaProxy(saida->get());
    return hr;
}
