#pragma once
// Creating objects by class id: the classes this process serves itself, the
// in-process loop that calls them through the marshaller, and activation of a
// registered server program through its socket, started on demand.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/com/ComBase.h"
#include "platform/com/ComInterface.h"

// A class that this process can create: its interface, how to make an object,
// and how to run a marshalled call on one.
struct ZtComClasse {
    CLSID clsid{};
    IID iid{};
    std::function<std::unique_ptr<IUnknown>()> cria;
    bool (*despacha)(IUnknown& obj, uint16_t slot, CZtComLeitura& r, CZtComEscrita& w) = nullptr;
};

void ZtComRegistraClasse(const ZtComClasse& classe);
void ZtComRemoveClasse(const CLSID& clsid);
bool ZtComProcuraClasse(const CLSID& clsid, ZtComClasse* classe);

template <class I, class Impl>
void ZtComRegistraClasse(const CLSID& clsid) {
    static_assert(std::is_base_of_v<IUnknown, I> && std::is_base_of_v<I, Impl>);
    ZtComClasse c;
    c.clsid = clsid;
    c.iid = ZtComInterface<I>::iid;
    c.cria = [] { return std::unique_ptr<IUnknown>(static_cast<I*>(new Impl())); };
    c.despacha = [](IUnknown& obj, uint16_t slot, CZtComLeitura& r, CZtComEscrita& w) {
        return ZtComDespacha<I>(static_cast<I&>(obj), slot, r, w);
    };
    ZtComRegistraClasse(c);
}

// How long a client waits for a started server to answer, and for another
// client that is starting it (default 10000 ms, or ZT_COM_START_WAIT_MS).
void ZtComDefineEsperaInicio(uint32_t ms);
uint32_t ZtComEsperaInicio();

// The program registered for the class (HKCR CLSID\{...}\LocalServer32), empty when none.
std::string ZtComServidorLocal(const CLSID& clsid);

// The value under HKCR CLSID\{...} that a server writes at registration when
// its class may be activated from other computers ("1").
inline constexpr const char* kZtComValorAtivacaoRemota = "AtivacaoRemota";
bool ZtComAtivacaoRemotaPermitida(const CLSID& clsid);

// Connects to the registered program of the class (started when none runs)
// and asks it for an object: the socket of that object's connection in `fd`.
// `clienteRemoto`, when given, is the computer a remote client called from,
// which the server objects see for their logs.
HRESULT ZtComConectaServidorLocal(const CLSID& clsid, const IID& iid, const std::string* clienteRemoto, int* fd);

// A channel to a new object of the class. In-process context: a class this
// process serves, called through the marshaller; local server: the object of
// a connection to the registered program, started when none runs.
// REGDB_E_CLASSNOTREG when neither applies, CO_E_SERVER_EXEC_FAILURE when the
// program cannot be started or does not answer in time, E_NOINTERFACE when
// the class does not serve the interface. A class with no program here whose
// AppID names a "RemoteServerName" (or any class asked for with
// CLSCTX_REMOTE_SERVER alone) is activated on that host (ComRemoto.h).
HRESULT ZtComCriaCanal(const CLSID& clsid, const IID& iid, DWORD contexto, std::unique_ptr<CZtComCanal>* canal);

// A new object behind a proxy of the interface.
template <class I>
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* externo, DWORD contexto, std::unique_ptr<I>* saida) {
    if (!saida) return E_POINTER;
    saida->reset();
    if (externo) return CLASS_E_NOAGGREGATION;
    std::unique_ptr<CZtComCanal> canal;
    HRESULT hr = ZtComCriaCanal(clsid, ZtComInterface<I>::iid, contexto, &canal);
    if (FAILED(hr)) return hr;
    auto proxy = std::make_unique<typename ZtComInterface<I>::Proxy>();
    proxy->DefineCanal(std::move(canal));
    *saida = std::move(proxy);
    return S_OK;
}

// The object itself, with no marshalling at all, for tests of a class.
template <class I>
HRESULT ZtComCriaNoProcesso(const CLSID& clsid, std::unique_ptr<I>* saida) {
    if (!saida) return E_POINTER;
    saida->reset();
    ZtComClasse c;
    if (!ZtComProcuraClasse(clsid, &c)) return REGDB_E_CLASSNOTREG;
    if (c.iid != ZtComInterface<I>::iid) return E_NOINTERFACE;
    std::unique_ptr<IUnknown> obj = c.cria();
    if (!obj) return E_OUTOFMEMORY;
    saida->reset(static_cast<I*>(obj.release()));
    return S_OK;
}
