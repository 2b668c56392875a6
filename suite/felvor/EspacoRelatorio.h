#pragma once
// The disk room a report may take: the reports of each client computer and
// of all together within bounds, and a reserve on the reports' disk that no
// report may take (the stores beside it keep room to write).
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace felvor {

struct EspacoRelatorio {
    uint64_t maximo = UINT64_MAX;   // bytes the report's file may have
    uint64_t reserva = 0;           // bytes its disk keeps free
};

// The room for a report of `cliente` (a client computer's certificate name;
// empty for the back office's own) in the reports folder `raiz`, written in
// the open folder `pasta` (a folder below it), from HKLM
// "SOFTWARE\ZT Rezoruvi\Relatorios" values "EspacoPorClienteKB" (65536),
// "EspacoTotalKB" (1048576) and "ReservaDiscoKB" (65536). S_OK with it;
// else the disk-full HRESULT and why in `motivo`.
HRESULT EspacoParaRelatorio(int pasta, const std::string& raiz, const std::string& cliente, EspacoRelatorio* espaco,
                            std::string* motivo);

// Records that `cliente` wrote the file `relativo` (below `raiz`): it counts
// in the client's share while that same file is there (a report another
// client writes under its name later is that client's).
void AnotaRelatorioDoCliente(const std::string& raiz, const std::string& cliente, const std::string& relativo);

}  // namespace felvor
