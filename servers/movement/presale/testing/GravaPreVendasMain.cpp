// zt_gavrin_grava <company> <count> [<session>]: writes <count> new
// pre-sales, branches 1 and 2 by turns. Without a session through a store
// object of this process whose master record and central-database checks are
// stand-ins; with one through the server program Gavrin. Exit 0 when all succeed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/com/ComAtivacao.h"
#include "servers/movement/presale/APLBase.h"

namespace {

tagREG_JQ_APLPS PreVenda(int i) {
    tagREG_JQ_APLPS r{};
    r.iPonteiroFilial = static_cast<uint16_t>(1 + i % 2);
    r.iPonteiroECF = 7;
    return r;
}

int Falha(HRESULT hr) {
    std::fprintf(stderr, "zt_gavrin_grava: 0x%08X\n", static_cast<unsigned>(hr));
    return 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int n = std::atoi(argv[2]);
    if (argc > 3) {
        std::unique_ptr<IZTJQ_APL> apl;
        HRESULT hr = CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, &apl);
        if (FAILED(hr)) return Falha(hr);
        hr = apl->Inicializa(argv[1], 1, std::atoi(argv[3]), kCompilacaoAPL);
        if (FAILED(hr)) return Falha(hr);
        for (int i = 0; i < n; ++i) {
            uint32_t chave = 0;
            hr = apl->GravarPreVenda(0, PreVenda(i), &chave);
            if (FAILED(hr)) return Falha(hr);
        }
        return 0;
    }
    CAPLBase base;
    ServicosAPL s;
    s.leMestre = [](const std::string&, uint16_t, int32_t, _REG_JQ_MESTREPS*) { return S_OK; };
    s.verificaFilialUsuario = [](const std::string&, uint16_t, int32_t) { return S_OK; };
    base.DefineServicos(s);
    HRESULT hr = base.Inicializa(argv[1], 1, 1);
    if (FAILED(hr)) return Falha(hr);
    for (int i = 0; i < n; ++i) {
        uint32_t chave = 0;
        const tagREG_JQ_APLPS r = PreVenda(i);
        hr = base.GravarPreVenda(0, &r, &chave);
        if (FAILED(hr)) return Falha(hr);
    }
    return 0;
}
