// A client of the master-data server's store object that fails on purpose:
// binds to a company whose folder has no master record and reads it `n`
// times, so every read logs one line.
//   zt_tabrin_cliente <empresa> <n> <session of user 1>
#include <cstdlib>
#include <string>

#include "servers/master/MestreBase.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const int n = std::atoi(argv[2]);
    CMestreBase base;
    // The first failure is Inicializa's own read of the master record.
    if (base.Inicializa(argv[1], 1, std::atoi(argv[3]), kCompilacaoMestre) == S_OK) return 3;
    _REG_JQ_MESTREPS registro;
    for (int i = 1; i < n; ++i)
        if (base.Le(&registro) == S_OK) return 4;
    return 0;
}
