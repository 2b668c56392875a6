// zt_gavrin_grava <company> <count>: writes <count> new pre-sales, branches
// 1 and 2 by turns, through a store object of this process whose master
// record and central-database checks are stand-ins. Exit 0 when all succeed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "servers/movement/presale/APLBase.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    CAPLBase base;
    ServicosAPL s;
    s.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS*) { return S_OK; };
    s.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
    base.DefineServicos(s);
    if (FAILED(base.Inicializa(argv[1], 1, 1))) return 3;
    const int n = std::atoi(argv[2]);
    for (int i = 0; i < n; ++i) {
        tagREG_JQ_APLPS r{};
        r.iPonteiroFilial = static_cast<uint16_t>(1 + i % 2);
        r.iPonteiroECF = 7;
        uint32_t chave = 0;
        const HRESULT hr = base.GravarPreVenda(0, &r, &chave);
        if (FAILED(hr)) {
            std::fprintf(stderr, "GravarPreVenda: 0x%08X\n", static_cast<unsigned>(hr));
            return 4;
        }
    }
    return 0;
}
