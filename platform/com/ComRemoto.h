#pragma once
// The client side of remote activation: a TLS connection to the activation
// service of the host that serves the class, carrying the same frames as a
// local server's socket.
#include <memory>
#include <string>

#include "platform/com/ComBase.h"
#include "platform/com/ComInterface.h"

// The host that serves the class for this computer: HKCR "CLSID\{...}" value
// "AppID", then "AppID\{...}" value "RemoteServerName"; empty when either is
// missing.
std::string ZtComServidorRemoto(const CLSID& clsid);
// On a client computer: the class is served by `host` (writes both values).
// An empty host removes the remote server name.
LONG ZtComRegistraServidorRemoto(const CLSID& clsid, const GUID& appid, const std::string& host);

// Connects to the host's activation service (HKLM COM "Porta"), proves this
// computer with its certificate bundle ("Certificado"), checks the service's
// certificate against the same authority and the host's name, and asks for an
// object of the class; once it is made, the service ends its session and the
// calls go over a new one with the server program on the same connection,
// checked the same way. Every wait has its limit ("EsperaConexao",
// "EsperaHandshake", "EsperaChamada" for the answer and for each call).
// RPC_S_SERVER_UNAVAILABLE (as an HRESULT) when the service cannot be reached
// or does not answer in time, E_ACCESSDENIED when either side refuses the
// other's certificate or this computer has none, else the service's answer
// (REGDB_E_CLASSNOTREG, CO_E_SERVER_EXEC_FAILURE...). A call that fails or
// outlives its limit closes the connection and gives RPC_E_DISCONNECTED.
HRESULT ZtComAtivaRemoto(const CLSID& clsid, const IID& iid, const std::string& host,
                         std::unique_ptr<CZtComCanal>* canal);
