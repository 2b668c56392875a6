// zt_horlan_grava <company> <mode> <count> [<session>]: writes DAVs of 31 July
// 2014 through a store object of this process, or through the server program
// Horlan when a session is given. Modes:
//   novos   <count> new DAVs, branches 0 and 1 by turns;
//   cupom   the DAVs at positions 1..count become coupons (read, number set, written back);
//   edita   reads the DAVs at positions 1..count first, writes one byte to its
//           standard output and waits for one byte on its standard input,
//           then writes each back with seller 9.
// Exit 0 when all succeed.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "platform/com/ComAtivacao.h"
#include "servers/movement/dav/DAVBase.h"

namespace {

int Falha(const char* onde, HRESULT hr) {
    std::fprintf(stderr, "zt_horlan_grava %s: 0x%08X\n", onde, static_cast<unsigned>(hr));
    return 4;
}

// The same calls through the store object or the interface.
struct Alvo {
    CDAVBase* base = nullptr;
    IZTJQ_DAV* dav = nullptr;
    HRESULT Le(int32_t p, uint16_t ma, tagREG_JQ_DAVPS* r) { return base ? base->LeDAV(p, ma, r) : dav->LeDAV(p, ma, r); }
    HRESULT Grava(int32_t p, const tagREG_JQ_DAVPS& r, int32_t* o) {
        return base ? base->GravaDAV(p, r, o) : dav->GravaDAV(p, r, o);
    }
};

int Executa(Alvo& a, const std::string& modo, int n) {
    const uint16_t ma = MontaMA(7, 2014);
    if (modo == "novos") {
        for (int i = 0; i < n; ++i) {
            tagREG_JQ_DAVPS r{};
            std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
            r.iDataEmissao = MontaDMA(31, 7, 2014);
            r.iPonteiroFilial = static_cast<uint16_t>(i % 2);
            r.iPonteiroECF = 7;
            r.vValorTotal = 10000 * (i + 1);
            int32_t p = 0;
            const HRESULT hr = a.Grava(0, r, &p);
            if (FAILED(hr)) return Falha("novos", hr);
        }
        return 0;
    }
    if (modo == "cupom") {
        for (int p = 1; p <= n; ++p) {
            tagREG_JQ_DAVPS r;
            HRESULT hr = a.Le(p, ma, &r);
            if (FAILED(hr)) return Falha("cupom/le", hr);
            r.lNumeroCupom = static_cast<uint32_t>(1000 + p);
            r.cECFNF = 1;
            r.iDataEmissaoCupom = r.iDataEmissao;
            int32_t o = 0;
            hr = a.Grava(p, r, &o);
            if (FAILED(hr)) return Falha("cupom/grava", hr);
        }
        return 0;
    }
    if (modo == "edita") {
        std::vector<tagREG_JQ_DAVPS> copias(static_cast<size_t>(n));
        for (int p = 1; p <= n; ++p) {
            const HRESULT hr = a.Le(p, ma, &copias[size_t(p - 1)]);
            if (FAILED(hr)) return Falha("edita/le", hr);
        }
        // The copies are read: the caller may start the other writer now.
        char byte = 'L';
        if (::write(1, &byte, 1) != 1 || ::read(0, &byte, 1) != 1) return 3;
        for (int p = 1; p <= n; ++p) {
            tagREG_JQ_DAVPS& r = copias[size_t(p - 1)];
            r.iPonteiroVendedor = 9;
            int32_t o = 0;
            const HRESULT hr = a.Grava(p, r, &o);
            if (FAILED(hr)) return Falha("edita/grava", hr);
        }
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string empresa = argv[1], modo = argv[2];
    const int n = std::atoi(argv[3]);
    Alvo alvo;
    if (argc > 4) {
        std::unique_ptr<IZTJQ_DAV> dav;
        HRESULT hr = CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav);
        if (FAILED(hr)) return Falha("cria", hr);
        hr = dav->Inicializa(empresa, 1, std::atoi(argv[4]), kCompilacaoDAV);
        if (FAILED(hr)) return Falha("inicializa", hr);
        alvo.dav = dav.get();
        return Executa(alvo, modo, n);
    }
    // A store object of this process: the central database's session check is a stand-in.
    CDAVBase base;
    base.DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
    const HRESULT hr = base.Inicializa(empresa, 1, 1);
    if (FAILED(hr)) return Falha("inicializa", hr);
    alvo.base = &base;
    return Executa(alvo, modo, n);
}
