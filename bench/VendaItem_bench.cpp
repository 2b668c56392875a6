// One item sale of the sales screen, from F9 to its tape line and the saved
// mirror, in an open coupon on the fake screen, with 100,001 products in the
// local replica (price-table items and tax records synchronised from the
// demo seed). The product is the last in file order, found by its code as
// the product field does before F9. Two printers:
//   BM_VendaItemImediata   a driver put in for the Bematech brand that
//                          answers every call at once
//   BM_VendaItemSimulada   the durable simulated Bematech printer on COM1
//                          (its own commit per item included)
//
//   VendaItem_bench --benchmark_counters_tabular=true
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/EmpresaDemoBench.h"
#include "bench/ModoCurto.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Fabrica.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/ImpressoraFalsa.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

const int kProdutos = Curto(100001, 1001);

// Answers at once: every call succeeds, every rate is programmed, the item
// number follows the items sold.
class ImpressoraImediata : public CImpressoraFalsa {
public:
    int32_t VendeItem(_REG_JQIMP_ITEM_CUPOM& item) override {
        ++itens;
        item.vTotalItem.int64 = item.vPrecoUnitario.int64 * item.vQuantidade.int64 / 10000 - item.vDesconto.int64;
        return 0;
    }
    int32_t UltimoItemVendido(WORD& item) override {
        item = static_cast<WORD>(itens);
        return 0;
    }
    int32_t AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA, bool& cadastrada) override {
        cadastrada = true;
        return 0;
    }
    int itens = 0;
};

struct Ambiente {
    std::unique_ptr<CZTAppInfo> app;
    std::string raiz;
    bool ok = false;
};

// One installation in its own ZT_ROOT: the demo seed with 100,001 products
// in an embedded central database, synchronised into the local files.
Ambiente& Instalacao() {
    static Ambiente a = [] {
        Ambiente r;
        std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        r.raiz = base + "/";
        setenv("ZT_ROOT", base.c_str(), 1);
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        const ResultadoInstalacao instalacao = InstalaTovra(ZT_DADOS);
        if (!instalacao.ok) return r;
        std::filesystem::create_directories(r.raiz + "bema");
        WritePrivateProfileStringA("Sistema", "Path", (r.raiz + "bema/").c_str(),
                                   (instalacao.pastaInstalacao + "BemaFI32.ini").c_str());
        std::filesystem::create_directories(r.raiz + "ecfsim");
        std::ofstream(r.raiz + "ecfsim/control") << "clock 2026-12-14 10:20:30\n";
        int32_t sessao = 0;
        r.app = AbreEmpresaDemo(kProdutos, sessao);
        if (!r.app) return r;
        REG_DPL_CONTROLE& c = r.app->GetControle();
        CVendaroDados dados;
        const std::string e = r.app->GetCodigoEmpresa();
        r.ok = dados.AtualizaMestreECF(e, 1, sessao) && dados.AtualizaCadEmissores(e, 1, sessao) &&
               dados.AtualizaCadUsuarios(e, 1, sessao) && dados.AtualizaCadProdutos(e, 1, sessao) &&
               dados.AtualizaCadTabPrePro(e, 1, sessao) && dados.AtualizaCadAliqFil(e, 1, sessao);
        std::strcpy(c.cNumeroSerie, "BESIM000001");
        c.iPonteiroECF = 1;
        c.iFilial = 1;
        std::strcpy(c.cUF, "SP");
        dados.GravaControle(c);
        return r;
    }();
    return a;
}

void Venda(benchmark::State& state, bool imediata) {
    Ambiente& a = Instalacao();
    if (!a.ok) {
        state.SkipWithError("installation failed");
        return;
    }
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas(caixas);
    const FuncaoEspera espera = DefineEsperaLumeta([](DWORD) {});
    MarcaImpressora anterior;
    if (imediata)
        anterior = SubstituiMarcaImpressora("Bematech", "ImpressoraImediata",
                                            [] { return std::make_unique<ImpressoraImediata>(); });
    if (!InicializaImpressoraFiscal()) {
        state.SkipWithError("no printer");
        return;
    }
    CTelaFormularioFalsa tela;
    CVizinhosFalsos vizinhos;
    CImpressoraTela impressora;
    CVendaroFormViewLogica logica(tela, vizinhos, impressora, *a.app);
    CControlesItemFalsos controles;
    logica.SetControlesItem(&controles);
    const auto abre = [&] {
        logica.EsvaziaVenda();
        logica.Venda().cupomAberto = false;
        if (imediata) {
            // The immediate driver holds no coupon: the sale starts as one just opened.
            logica.Venda().cupomAberto = true;
            logica.Venda().cupom.lNumeroCupom = 42;
            logica.Venda().cupom.iDataEmissao = 1;
        } else {
            bool aberto = false;
            if (TemCupomAberto(&aberto) && aberto) CancelaCupom();
            if (!logica.AbreCupomFiscal(0, 0)) state.SkipWithError("coupon not opened");
        }
    };
    abre();
    const std::string codigo = std::to_string(1000 + kProdutos);
    int64_t vendidos = 0;
    for (auto _ : state) {
        if (logica.Venda().itens.size() >= 200) {
            state.PauseTiming();
            abre();
            state.ResumeTiming();
        }
        // The product field's lookup by code, then F9.
        REG_DPL_PRODUTOS p{};
        int32_t registro = 0;
        if (!CVendaroDados().LocalizaProdutoPorTexto(kEmpresaDemo, codigo, &registro, &p)) {
            state.SkipWithError("product not found");
            break;
        }
        controles.produto.lPonteiroProduto = p.lPonteiroProduto;
        tela.valores[ctl::Quantidade] = 100000000;
        tela.casas[ctl::Quantidade] = 3;
        tela.valores[ctl::ValorUnitario] = 298000000;
        tela.casas[ctl::ValorUnitario] = 2;
        tela.valores[ctl::DescontoUnitario] = 0;
        const size_t antes = logica.Venda().itens.size();
        logica.OnVenderItem();
        if (logica.Venda().itens.size() != antes + 1) {
            state.SkipWithError(caixas->count() ? caixas->last().text.c_str() : "item not sold");
            break;
        }
        ++vendidos;
    }
    state.counters["itens"] = static_cast<double>(vendidos);
    Amostras(state, static_cast<size_t>(vendidos));
    if (!imediata) {
        bool aberto = false;
        if (TemCupomAberto(&aberto) && aberto) CancelaCupom();
    }
    logica.SetControlesItem(nullptr);
    FinalizaImpressoraFiscal();
    if (imediata) SubstituiMarcaImpressora(anterior.marca, anterior.classe, anterior.criador);
    DefineEsperaLumeta(espera);
}

void BM_VendaItemImediata(benchmark::State& s) { Venda(s, true); }
void BM_VendaItemSimulada(benchmark::State& s) { Venda(s, false); }

}  // namespace

BENCHMARK(BM_VendaItemImediata)->Unit(benchmark::kMillisecond)->Iterations(Curto(400, 20))->Repetitions(Curto(5, 1))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VendaItemSimulada)->Unit(benchmark::kMillisecond)->Iterations(Curto(100, 10))->Repetitions(Curto(3, 1))
    ->ReportAggregatesOnly(true);

ZT_BENCHMARK_MAIN()
