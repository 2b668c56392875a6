// A day at the till: 500 coupons of 5 items each, with 100,001 products in
// the local replica, on a printer driver that answers every call at once
// (so no printer wait is in the figures) and closings in cash or by cheque
// through the summary closing (no TEF wait either). Each item sale (the
// product field's lookup by code, then F9) and each coupon closing (the
// summary closing's amount, the payment's closing, the stored coupon, the
// export file) is timed on its own; the medians are set against the targets
// (item sale at most 5 ms, closing at most 50 ms) and printed.
//
//   DiaVenda_bench
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/EmpresaDemoBench.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/MoedaTexto.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/app/VendaroVizinhosApp.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/testing/ControlesItemFalsos.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/payment/FinalizaResumido.h"
#include "pos/payment/testing/JanelaControlesFalsa.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Espera.h"
#include "printer/core/Fabrica.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/ImpressoraFalsa.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

constexpr int kProdutos = 100001;
constexpr int kCupons = 500;
constexpr int kItensPorCupom = 5;
constexpr double kAlvoItemMs = 5.0, kAlvoFechamentoMs = 50.0;

// Answers at once and keeps just what the till reads back: the open coupon,
// its COO and CCF, the items sold and the subtotal.
class ImpressoraImediata : public CImpressoraFalsa {
public:
    ImpressoraImediata() {
        // The printer's day and clock, which the coupon's header takes.
        m_dataImpressora = MontaDMA(14, 12, 2026);
        m_horaImpressora = 102030;
    }
    int32_t AbreCupom(std::string, std::string, std::string) override {
        aberto = true;
        ++coo;
        ++ccf;
        itens = 0;
        subtotal = 0;
        return 0;
    }
    int32_t PegaNumeroSerie(char* numeroSerie) override {
        std::strcpy(numeroSerie, "BESIM000001");   // the ECF the control record is bound to
        return 0;
    }
    int32_t TemCupomAberto(bool* a) override {
        *a = aberto;
        return 0;
    }
    int32_t NumeroCupom(char* numero) override {
        std::snprintf(numero, 7, "%06d", coo);
        return 0;
    }
    int32_t ContadorCupomFiscal(char* contador) override {
        std::snprintf(contador, 7, "%06d", ccf);
        return 0;
    }
    int32_t VendeItem(_REG_JQIMP_ITEM_CUPOM& item) override {
        ++itens;
        item.vTotalItem.int64 = item.vPrecoUnitario.int64 * item.vQuantidade.int64 / 10000 - item.vDesconto.int64;
        subtotal += item.vTotalItem.int64;
        return 0;
    }
    int32_t UltimoItemVendido(WORD& item) override {
        item = static_cast<WORD>(itens);
        return 0;
    }
    int32_t SubTotal(CY& valor) override {
        valor.int64 = subtotal;
        return 0;
    }
    int32_t AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA, bool& cadastrada) override {
        cadastrada = true;
        return 0;
    }
    int32_t TerminaFechamentoCupom(char*) override {
        aberto = false;
        return 0;
    }
    int32_t FechaCupomResumido(char*, char*) override {
        aberto = false;
        return 0;
    }
    int32_t CancelaCupom() override {
        aberto = false;
        return 0;
    }
    bool aberto = false;
    int coo = 100, ccf = 50, itens = 0;
    int64_t subtotal = 0;
};

struct Ambiente {
    std::unique_ptr<CZTAppInfo> app;
    std::string raiz;
    bool ok = false;
};

// One installation in its own ZT_ROOT: the demo seed with 100,001 products
// in an embedded central database, synchronised into the local files.
Ambiente Instala() {
    Ambiente r;
    std::string base = std::filesystem::temp_directory_path().string() + "/zt-bench-dia-XXXXXX";
    if (!mkdtemp(base.data())) std::abort();
    r.raiz = base + "/";
    setenv("ZT_ROOT", base.c_str(), 1);
    AfxSetRegistryKey("ZT Rezoruvi");
    AfxSetProfileName("Vendaro");
    const ResultadoInstalacao instalacao = InstalaTovra(ZT_DADOS);
    if (!instalacao.ok) return r;
    std::filesystem::create_directories(r.raiz + "exporta");
    int32_t sessao = 0;
    r.app = AbreEmpresaDemo(kProdutos, sessao);
    if (!r.app) return r;
    REG_DPL_CONTROLE& c = r.app->GetControle();
    CVendaroDados dados;
    const std::string e = r.app->GetCodigoEmpresa();
    r.ok = dados.AtualizaMestreECF(e, 1, sessao) && dados.AtualizaCadEmissores(e, 1, sessao) &&
           dados.AtualizaCadUsuarios(e, 1, sessao) && dados.AtualizaCadFormaPgto(e, 1, sessao) &&
           dados.AtualizaCadCondPgto(e, 1, sessao) && dados.AtualizaCadMensagens(e, 1, sessao) &&
           dados.AtualizaCadClientes(e, 1, sessao) && dados.AtualizaCadProdutos(e, 1, sessao) &&
           dados.AtualizaCadTabPrePro(e, 1, sessao) && dados.AtualizaCadAliqFil(e, 1, sessao);
    std::strcpy(c.cNumeroSerie, "BESIM000001");
    c.iPonteiroECF = 1;
    c.iFilial = 1;
    std::strcpy(c.cUF, "SP");
    c.cFechamentoResumido = 1;
    dados.GravaControle(c);
    r.app->SetPastaExportacao(r.raiz + "exporta/");
    return r;
}

double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentil95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

double Ms(std::chrono::steady_clock::time_point de, std::chrono::steady_clock::time_point ate) {
    return std::chrono::duration<double, std::milli>(ate - de).count();
}

void BM_DiaVenda(benchmark::State& state) {
    static Ambiente a = Instala();
    if (!a.ok) {
        state.SkipWithError("installation failed");
        return;
    }
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas(caixas);
    const FuncaoEspera espera = DefineEsperaLumeta([](DWORD) {});
    ImpressoraImediata* impressoraAtual = nullptr;
    const MarcaImpressora anterior = SubstituiMarcaImpressora("Bematech", "ImpressoraImediata", [&] {
        auto i = std::make_unique<ImpressoraImediata>();
        impressoraAtual = i.get();
        return i;
    });
    if (!InicializaImpressoraFiscal()) {
        state.SkipWithError("no printer");
        return;
    }
    std::vector<double> itens, fechamentos;
    for (auto _ : state) {
        CTelaFormularioFalsa tela;
        CImpressoraTela impressora;
        CVendaroVizinhosApp vizinhos(*a.app);
        CVendaroFormViewLogica logica(tela, vizinhos, impressora, *a.app);
        vizinhos.Liga(logica, nullptr);
        SDialogosPagamento dialogos;
        dialogos.leCheques = [](std::string& banco, std::string& agencia, std::string& conta, std::string& comp,
                                std::string& numero) {
            banco = "001", agencia = "1234", conta = "567890", comp = "018", numero = "000123";
            return true;
        };
        vizinhos.Adaptador()->SetDialogos(dialogos);
        CControlesItemFalsos controles;
        logica.controlesItem = &controles;
        bool cheque = false;
        vizinhos.SetExecutorResumido([&](IVendaroTelaVenda& t) {
            CJanelaControlesFalsa janela;
            CFinalizaResumido dialogo(janela, t, a.app->GetControle(), [](int32_t& forma) {
                forma = -1;
                return false;
            });
            dialogo.OnInitDialog();
            const int64_t total = dialogo.TotalPagar() / 100;
            janela.SetTexto(kResValor, std::to_string(cheque ? total : total + 5000) + (cheque ? "c" : "d"));
            dialogo.OnChangeValor();
            return dialogo.OnFinaliza();
        });

        for (int cupom = 0; cupom < kCupons; ++cupom) {
            if (!logica.AbreCupomFiscal(0, 0)) {
                state.SkipWithError(caixas->count() ? caixas->last().text.c_str() : "coupon not opened");
                break;
            }
            for (int i = 0; i < kItensPorCupom; ++i) {
                const auto inicio = std::chrono::steady_clock::now();
                // The product field's lookup by code (the last product in file order), then F9.
                const std::string codigo = std::to_string(1000 + kProdutos);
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
                logica.OnVenderItem();
                itens.push_back(Ms(inicio, std::chrono::steady_clock::now()));
            }
            if (logica.Itens().size() != static_cast<size_t>(kItensPorCupom)) {
                state.SkipWithError(caixas->count() ? caixas->last().text.c_str() : "item not sold");
                break;
            }
            cheque = cupom % 5 == 4;
            const auto inicio = std::chrono::steady_clock::now();
            // The form's subtotal text, as the window shows it (the fake screen keeps text and value apart).
            tela.textos[ctl::SubTotal] = FormataCYCasas(CURRENCY{.int64 = logica.Cabecalho().vValorTotal}, 2);
            logica.OnFinalizaResumido();
            fechamentos.push_back(Ms(inicio, std::chrono::steady_clock::now()));
            if (logica.cupomAberto || (impressoraAtual && impressoraAtual->aberto)) {
                state.SkipWithError(caixas->count() ? caixas->last().text.c_str() : "coupon not closed");
                break;
            }
        }
        logica.controlesItem = nullptr;
    }
    const double item = Mediana(itens), fechamento = Mediana(fechamentos);
    state.counters["item_mediana_ms"] = item;
    state.counters["item_p95_ms"] = Percentil95(itens);
    state.counters["fechamento_mediana_ms"] = fechamento;
    state.counters["fechamento_p95_ms"] = Percentil95(fechamentos);
    std::printf("dia: %zu itens, %zu fechamentos\n", itens.size(), fechamentos.size());
    std::printf("venda de item: mediana %.3f ms (p95 %.3f ms), alvo <= %.0f ms: %s\n", item, Percentil95(itens),
                kAlvoItemMs, item <= kAlvoItemMs ? "ok" : "ACIMA");
    std::printf("fechamento:    mediana %.3f ms (p95 %.3f ms), alvo <= %.0f ms: %s\n", fechamento,
                Percentil95(fechamentos), kAlvoFechamentoMs, fechamento <= kAlvoFechamentoMs ? "ok" : "ACIMA");
    FinalizaImpressoraFiscal();
    SubstituiMarcaImpressora(anterior.marca, anterior.classe, anterior.criador);
    DefineEsperaLumeta(espera);
}

}  // namespace

BENCHMARK(BM_DiaVenda)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
