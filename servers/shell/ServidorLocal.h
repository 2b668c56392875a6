#pragma once
// The shell that every server program runs: command-line switches,
// registration in the classes root, and serving its class until idle.
//
// A server program is its literals and a main:
//
//   int main(int argc, char** argv) {
//       ZtServidorInfo info;
//       info.projeto = "TABRIN";
//       info.classe = "ZTJQ_Mestre";
//       info.interfaceNome = "IZTJQ_Mestre";
//       info.clsid = CLSID_ZTJQ_Mestre;  (and iid, libid, appid)
//       info.registraClasses = [] { ZtComRegistraClasse<IZTJQ_Mestre, CZTJQ_Mestre>(CLSID_ZTJQ_Mestre); };
//       return ZtServidorMain(info, argc, argv);
//   }
#include <functional>
#include <string>

#include "platform/com/Guid.h"
#include "platform/win/WinTypes.h"

class CExeModule;

// The literals of one server program.
struct ZtServidorInfo {
    std::string projeto;          // "TABRIN": AppID name, "TABRIN.EXE", ProgID prefix
    std::string classe;           // "ZTJQ_Mestre"
    std::string interfaceNome;    // "IZTJQ_Mestre"
    CLSID clsid{};
    IID iid{};
    GUID libid{};
    GUID appid{};
    // Local and remote activation (master and cash servers) or local only.
    bool ativacaoRemota = true;
    // The class's CurVer, 'Programmable' and TypeLib entries (false: the DAV server's script writes none).
    bool chavesClasseCompletas = true;
    // Puts the served class in this process's class table.
    std::function<void()> registraClasses;
};

// Writes the AppID, the class, its ProgIDs, the type library and the interface
// under the classes root; `programa` is the full path of the program.
HRESULT RegistraServidor(const ZtServidorInfo& info, const std::string& programa);
// Removes what RegistraServidor wrote (the AppID and CLSID parents stay).
HRESULT DesregistraServidor(const ZtServidorInfo& info);

// The program's entry: scans the whole command line (program path included)
// for "RegServer" or "UnregServer" after "-" or "/", and either registers,
// unregisters or serves. Returns the registration's result, or 0 after serving.
// `modulo` lets tests watch and shorten the idle rule; null uses a private one.
HRESULT WinMain(const ZtServidorInfo& info, const std::string& linhaComando, const std::string& programa,
                CExeModule* modulo = nullptr);

// main() of a server program: WinMain on the process's command line. The idle
// time and the final pause come from ZT_COM_IDLE_MS and ZT_COM_EXIT_PAUSE_MS
// when set. A failure's exit status is its low byte (1 when that is 0), since
// a process status holds only 8 bits; the full result goes to stderr.
int ZtServidorMain(const ZtServidorInfo& info, int argc, char** argv);
