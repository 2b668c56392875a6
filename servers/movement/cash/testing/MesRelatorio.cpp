/*
 * Builds, once per process, a demo company whose day files hold coupons spread over March 2026,
 * and connects server objects to it. PreparaMesRelatorio creates the folder, the central database
 * rows and the session, then writes the coupons through an object that LigaCaixaMes has set up.
 * Those two functions call each other, so the order of the static data and the flag in
 * PreparaMesRelatorio matters. Coupon contents depend only on index and day, which makes runs
 * repeatable.
 */
#include "servers/movement/cash/testing/MesRelatorio.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/pradex/testing/PradexTeste.h"

#include <soci/soci.h>

namespace {

// Does not return, so the code after each check can rely on the step having worked.
void Falha(const char* o) {
    std::fprintf(stderr, "MesRelatorio: %s\n", o);
    std::abort();
}

tagREG_JQ_CX_CCPS CupomDoMes(int k, uint16_t dia) {
    // The draws form one sequence seeded by k, so adding, removing or moving a draw changes the
    // later values of the coupon. For k = 0 the state starts at 17 and the first draw makes the
    // seller 9.
    uint32_t estado = static_cast<uint32_t>(k * 7919 + 17);
    auto sorteia = [&estado](uint32_t n) {
        estado = estado * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out. The
        // result lies in 0 to n - 1, and n must not be 0.
        return (estado >> 8) % n;
    };
    tagREG_JQ_CX_CCPS c;
    std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
    c.lNumeroCupom = static_cast<uint32_t>(k + 1);
    c.lNumeroCCF = c.lNumeroCupom;
    c.iPonteiroECF = 1;
    c.iDataMovimento = c.iDataEmissao = dia;
    // Runs from 80000 to 89990 and starts again at every thousandth coupon.
    c.lHoraEmissao = 80000 + static_cast<uint32_t>(k % 1000) * 10;
    c.iPonteiroVendedor = static_cast<uint16_t>(1 + sorteia(10));
    // About a quarter of the coupons get client 0. The second draw happens only for the others, so
    // the number of draws varies between coupons.
    c.lPonteiroCliente = sorteia(4) == 0 ? 0 : 1 + sorteia(200);
    c.iPonteiroCondicoesPgto = static_cast<uint16_t>(1 + sorteia(2));
    if (k % 10 == 0) {   // a tenth from pre-sales
        c.cOrigem = 1;
        c.lPosChave = static_cast<uint32_t>(1 + k / 10);
        c.iDataChave = DMAParaMA(dia);
    }
    for (int j = 0; j < 5; ++j) {
        tagREG_JQ_CX_CIPS i;
        std::memset(&i, 0, sizeof i);
        const bool servico = sorteia(6) == 0;
        i.cTipo = servico ? 1 : 0;
        i.regPosProduto.lPonteiroProduto = servico ? 1 + sorteia(30) : 1 + sorteia(300);
        i.iPonteiroTabelaPrecos = 1;
        i.vQuantidade = 10000 * (1 + sorteia(3));
        i.vValorUnitario = static_cast<int64_t>(100 + sorteia(5000)) * 1000000;
        i.vValorDescUnit = sorteia(5) == 0 ? i.vValorUnitario / 10 : 0;
        // Multiplies before dividing to keep precision. At unit value 100000000, discount 10000000
        // and quantity 20000 this gives 180000000, which adds 18000 to the coupon total.
        i.vValorFinalVenda = (i.vValorUnitario - i.vValorDescUnit) * i.vQuantidade / 10000;
        i.vAliquota = servico ? 50000 : 180000;
        i.vValorTotalIPI = servico ? 0 : 500;
        i.cSitTributariaECF = 'T';
        c.vValorTotal += i.vValorFinalVenda / 10000;
        c.pRegItensCXps.push_back(i);
    }
    c.iQtdItens = 5;
    c.vValorRecebido = c.vValorTotal;
    const int parcelas = 1 + static_cast<int>(sorteia(2));
    for (int j = 0; j < parcelas; ++j) {
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        // The halves add up exactly: each item contributes a multiple of 10 to the total, so it is
        // always even.
        p.vValorParcela = c.vValorTotal / parcelas;
        // The first instalment falls due on the day of the coupon, the second 30 days later.
        p.iDataVencimento = static_cast<uint16_t>(dia + 30 * j);
        const bool cheque = sorteia(8) == 0;
        p.iPonteiroFormaPgto = cheque ? 2 : 1;
        if (cheque) {
            tagREG_JQ_CX_CP_CHQPS ch;
            std::memset(&ch, 0, sizeof ch);
            ch.vValorCheque = p.vValorParcela;
            ch.iDataDisponivel = p.iDataVencimento;
            std::strcpy(ch.cCodBanco, "001");
            std::strcpy(ch.cNrCheque, "123456");
            p.pRegChequesParcelasCXps.push_back(ch);
            p.iQtdCHQ = 1;
        }
        c.pRegParcelasCXps.push_back(p);
    }
    c.iQtdParcelas = static_cast<uint16_t>(parcelas);
    return c;
}

}  // namespace

// The rates are set on the object, not globally, so each new object has to pass through here. On
// the first use in a process this also builds the whole month.
void LigaCaixaMes(CZTJQ_Caixa& cx) {
    const MesRelatorio& m = PreparaMesRelatorio();
    if (cx.Inicializa(m.empresa, m.usuario, m.sessao, kCompilacaoCaixa) != S_OK) Falha("Inicializa");
    cx.Base().DefineConsultaPisCofins([](bool, const uint8_t*, uint8_t* r) {
        const int64_t pis = 16500, cofins = 76000;
        std::memcpy(r + 16, &pis, 8);
        std::memcpy(r + 52, &cofins, 8);
        return S_OK;
    });
}

const MesRelatorio& PreparaMesRelatorio(int cupons) {
    // Initialised on the first call only, so the coupon count of that call holds for the process
    // and later values of cupons are ignored.
    static const MesRelatorio mes = [cupons] {
        MesRelatorio m;
        const char* raiz = std::getenv("ZT_ROOT");
        if (!raiz || !*raiz) Falha("ZT_ROOT not set");
        m.empresa = kEmpresaDemo;
        m.usuario = 90;
        m.pasta = std::string(raiz) + "/dados/" + m.empresa + "/";
        // mkdir creates one level at a time, so the parent comes first. The results are ignored,
        // as the folders may already exist.
        mkdir((std::string(raiz) + "/dados").c_str(), 0755);
        mkdir(m.pasta.c_str(), 0755);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\" + m.empresa, "JQ", m.pasta);
        {
            // The block closes this object's life before the session is prepared below.
            CBaseCentral base;
            if (!base.Abre()) Falha("central database");
            OpcoesDemo o;
            // These counts match the ranges CupomDoMes draws from: products 1 to 300, services 1
            // to 30, clients 1 to 200. Raising a range there needs the same change here.
            o.produtos = 300;
            o.servicos = 30;
            o.clientes = 200;
            std::string erro;
            if (!CarregaDemo(base, o, &erro)) Falha(erro.c_str());
            // Coupons draw sellers from 1 to 10; numbers 6 to 10 are added here.
            for (int v = 6; v <= 10; ++v)
                base.Sessao() << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('DEMO', " +
                                     std::to_string(v) + ", 'V" + std::to_string(v) + "', 'Vendedor " +
                                     std::to_string(v) + "')";
        }
        m.sessao = PreparaEmpresaComSessao(m.empresa, {m.usuario});
        if (m.sessao == 0) Falha("session");
        m.primeiroDia = MontaDMA(1, 3, 2026);
        m.ultimoDia = MontaDMA(31, 3, 2026);
        m.cupons = cupons;
        return m;
    }();
    static bool gravado = false;
    if (!gravado) {
        // Set before LigaCaixaMes, which calls this function again; with the flag still false that
        // would recurse without end. The writing also has to stay outside the initialiser of mes,
        // because re-entering a static's initialisation is undefined.
        gravado = true;
        CZTJQ_Caixa cx;
        LigaCaixaMes(cx);
        const int dias = mes.ultimoDia - mes.primeiroDia + 1;
        for (int k = 0; k < mes.cupons; ++k) {
            // Spreads the coupons evenly in day order. With 310 coupons and 31 days, k = 0 to 9
            // fall on the first day and k = 309 on the last; k stays below the count, so the day
            // never passes the month's end.
            const auto dia = static_cast<uint16_t>(mes.primeiroDia + k * dias / mes.cupons);
            int32_t pos = 0;
            if (cx.GravaCX(0, CupomDoMes(k, dia), mes.sessao, &pos) != S_OK) Falha("GravaCX");
        }
        cx.Finaliza();
    }
    return mes;
}
