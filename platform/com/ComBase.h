#pragma once
// The base of every interface of the COM stand-in, the class contexts and the
// COM result codes that the transport answers with.
#include "platform/com/Guid.h"
#include "platform/win/WinTypes.h"

// Every interface derives from it. Lifetime is the owner's (std::unique_ptr):
// releasing a remote interface closes its connection, which ends its object.
class IUnknown {
public:
    virtual ~IUnknown() = default;
};

// Class contexts: in-process asks for an object of a class that this process
// serves itself; local server for the registered program.
#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL CLSCTX_SERVER

#ifndef RPC_E_SERVERFAULT
#define RPC_E_SERVERFAULT MakeHResult(0x80010105u)
#endif
#ifndef CO_E_SERVER_STOPPING
#define CO_E_SERVER_STOPPING MakeHResult(0x80004028u)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE MakeHResult(0x80004002u)
#endif
#ifndef HRESULT_RPC_S_SERVER_UNAVAILABLE
#define HRESULT_RPC_S_SERVER_UNAVAILABLE MakeHResult(0x800706BAu)
#endif
// A server that already holds its share of objects for that client computer
// (or its whole share for clients on other computers) refuses a new one.
#ifndef HRESULT_RPC_S_SERVER_TOO_BUSY
#define HRESULT_RPC_S_SERVER_TOO_BUSY MakeHResult(0x800706BBu)
#endif
