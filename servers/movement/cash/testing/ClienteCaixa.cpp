// A client of the cash server for the multi-process tests: writes the test
// coupons of one program, through a Bolvar program or with an object of its
// own, then (when asked) one more coupon during which a preload library may
// kill this process.
//   zt_bolvar_cliente <socket|local> <program> <coupons> <company> <user>
//                     <session> <day> <nsu 0|1> [<kill operation>]
// Exit 0 when every coupon was acknowledged, else 20 + the number that were.
// With a kill operation one more coupon follows: with an object of this
// process it runs with ZT_SHIM_MORTE_OPERACAO set to the operation (writes
// counted from there; the test preloads the library into this program);
// through Bolvar the server started for this client runs under the library
// named by ZT_SHIM_BOLVAR, counting its writes from its own start.
//   zt_bolvar_cliente <cancelar|marcar> <program> <coupons> <company> <user>
//                     <session> <day> <results file>
// cancels or marks the program's test coupons 0..coupons-1 with an object of
// its own and writes one line "index HRESULT" per coupon to the results file.
//   zt_bolvar_cliente <pis-socket|pis-local> <program> <pairs> <company> <user>
//                     <session> <day> <results file>
// appends that many PIS/COFINS pairs through GravaPisCofins (through Bolvar
// or with an object of its own), the PIS tax of pair i being
// program * 100000 + i and the COFINS tax its negative, and writes one line
// "tax position" per pair to the results file.
// With ZT_CAIXA_LARGADA naming a FIFO, it starts only when the writer of the
// FIFO closes it, so two clients can be started together.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/com/ComAtivacao.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/CupomTeste.h"
#include "suite/pradex/ServicoNotasCentral.h"

namespace {

// Waits until the writer of the FIFO that ZT_CAIXA_LARGADA names closes it.
bool EsperaLargada() {
    const char* largada = std::getenv("ZT_CAIXA_LARGADA");
    if (!largada) return true;
    const int fd = ::open(largada, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char c;
    while (::read(fd, &c, 1) > 0) {
    }
    ::close(fd);
    return true;
}

int GravaPares(IZTJQ_Caixa& caixa, int programa, int pares, uint16_t dia, const char* arquivo) {
    if (!EsperaLargada()) return 6;
    std::ofstream resultados(arquivo);
    for (int i = 0; i < pares; ++i) {
        REG_JQ_PIS_COFINS_ITEM_PS par{};
        par.pis.vImposto = programa * 100000 + i;
        par.cofins.vImposto = -par.pis.vImposto;
        par.cofins.bPisOuCofins = 1;
        KEY_PIS_COFINS chave{};
        const HRESULT hr = caixa.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &chave);
        if (hr != S_OK) return 20 + i;
        resultados << par.pis.vImposto << ' ' << chave.lPos << '\n';
    }
    caixa.Finaliza();
    return resultados.good() ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9 && argc != 10) return 2;
    const std::string modo = argv[1];
    const int programa = std::atoi(argv[2]);
    const int cupons = std::atoi(argv[3]);
    const std::string empresa = argv[4];
    const auto usuario = static_cast<uint16_t>(std::atoi(argv[5]));
    const auto sessao = static_cast<int32_t>(std::atol(argv[6]));
    const auto dia = static_cast<uint16_t>(std::atoi(argv[7]));
    const bool nsu = std::atoi(argv[8]) != 0;

    if (modo == "pis-socket" || modo == "pis-local") {
        std::unique_ptr<IZTJQ_Caixa> caixa;
        if (modo == "pis-socket") {
            if (FAILED(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa))) return 3;
        } else {
            caixa = std::make_unique<CZTJQ_Caixa>();
        }
        if (caixa->Inicializa(empresa, usuario, sessao, kCompilacaoCaixa) != S_OK) return 4;
        return GravaPares(*caixa, programa, cupons, dia, argv[8]);
    }
    if (modo == "cancelar" || modo == "marcar") {
        if (argc != 9) return 2;
        CZTJQ_Caixa caixa;
        if (caixa.Inicializa(empresa, usuario, sessao, kCompilacaoCaixa) != S_OK) return 4;
        if (!EsperaLargada()) return 6;
        std::ofstream resultados(argv[8]);
        const uint16_t ecf = static_cast<uint16_t>(programa + 1);
        for (int i = 0; i < cupons; ++i) {
            const int32_t coo = programa * 100000 + i + 1;
            int32_t chave = 0;
            const HRESULT hr = modo == "cancelar" ? caixa.CancelarCX(dia, ecf, coo, sessao, &chave)
                                                  : caixa.MarcarCupomIntegradoFN(dia, ecf, coo, sessao);
            resultados << i << ' ' << static_cast<unsigned>(hr) << '\n';
        }
        caixa.Finaliza();
        return resultados.good() ? 0 : 5;
    }
    const bool morte = argc == 10;
    std::unique_ptr<IZTJQ_Caixa> caixa;
    if (modo == "socket" && morte) {
        const char* shim = std::getenv("ZT_SHIM_BOLVAR");
        if (!shim) return 2;
        setenv("LD_PRELOAD", shim, 1);
        setenv("ZT_SHIM_MORTE_OPERACAO", argv[9], 1);
    }
    if (modo == "socket") {
        if (FAILED(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &caixa))) return 3;
    } else {
        RegistraServicoNotas();
        caixa = std::make_unique<CZTJQ_Caixa>();
    }
    if (caixa->Inicializa(empresa, usuario, sessao, kCompilacaoCaixa) != S_OK) return 4;
    const int total = morte ? cupons + 1 : cupons;
    for (int i = 0; i < total; ++i) {
        if (morte && i == cupons && modo != "socket") setenv("ZT_SHIM_MORTE_OPERACAO", argv[9], 1);
        int32_t posicao = 0;
        const HRESULT hr = caixa->GravaCX(0, CupomDeTeste(programa, i, dia, nsu), sessao, &posicao);
        if (hr != S_OK) {
            std::fprintf(stderr, "coupon %d: 0x%08X\n", i, static_cast<unsigned>(hr));
            return 20 + i;
        }
    }
    caixa->Finaliza();
    return 0;
}
