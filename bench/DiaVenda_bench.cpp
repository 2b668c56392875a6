// A day at the till: 500 coupons of 5 items each, with 100,001 products in
// the local replica, on a printer driver that answers every call at once
// (so no printer wait is in the figures) and closings in cash or by cheque
// through the summary closing (no TEF wait either). Each coupon is opened as
// the operator opens it, by the first item's F9 (timed apart: the opening
// with its checks and that item); each later item sale (the product field's
// lookup by code, then F9) and each coupon closing (the summary closing's
// amount, the payment's closing, the stored coupon, the export file) is
// timed on its own; the medians are set against the targets (item sale at
// most 5 ms, closing at most 50 ms) and printed. The driver's COO and CCF
// live with the installation, so every coupon it counts is one the till
// stored, and the till's check of printed coupons lets every opening by.
//
// Beside the day: the closing of coupons of 1, 5, 20 and 100 items over
// PIS/COFINS files of 100, 10,000 and 100,000 records, and 10,000 item sales
// with their p50/p99/max, each printed beside the floor of a durable write
// (an append and fdatasync in the installation's folder) measured in the
// same run; beside each closing, the settings store's writes it made.
//
//   taskset -c 2,3 DiaVenda_bench [--benchmark_filter=BM_VendaItem]
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//     DiaVenda_bench --benchmark_filter=BM_FechamentoCupom/20/100/
//   (the closings' instructions, counted alone)
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench/EmpresaDemoBench.h"
#include "contracts/local/RegistrosDPL.h"
#include "bench/ModoCurto.h"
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
#include "pos/store/ArquivoLocal.h"
#include "pos/store/IndicePISCOFINS.h"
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

const int kProdutos = Curto(100001, 1001);
const int kCupons = Curto(500, 5);
constexpr int kItensPorCupom = 5;
constexpr double kAlvoItemMs = 5.0, kAlvoFechamentoMs = 50.0;

// The printer's counters, kept with the installation whose files hold its
// coupons: every driver a benchmark puts in goes on from them, as one printer
// goes on from day to day.
struct ContadoresImpressora {
    int coo = 0, ccf = 0;
};

// Answers at once and keeps just what the till reads back: the open coupon,
// its COO and CCF, the items sold and the subtotal.
class ImpressoraImediata : public CImpressoraFalsa {
public:
    explicit ImpressoraImediata(ContadoresImpressora& c) : coo(c.coo), ccf(c.ccf) {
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
    // The same day and clock as text, as the COO log takes them.
    int32_t DataHoraImpressora(char* data, char* hora) override {
        std::strcpy(data, "141226");
        std::strcpy(hora, "102030");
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
    int &coo, &ccf;
    int itens = 0;
    int64_t subtotal = 0;
};

struct Ambiente {
    std::unique_ptr<CZTAppInfo> app;
    std::string raiz;
    ContadoresImpressora contadores;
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

// The one installation every benchmark of the run shares.
Ambiente& Instalacao() {
    static Ambiente& a = *new Ambiente(Instala());
    return a;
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

// What a summary line says of a target: nothing measured is no "ok".
const char* Veredito(const std::vector<double>& medidas, bool dentro) {
    return medidas.empty() ? "NADA MEDIDO" : dentro ? "ok" : "ACIMA";
}

double Ms(std::chrono::steady_clock::time_point de, std::chrono::steady_clock::time_point ate) {
    return std::chrono::duration<double, std::milli>(ate - de).count();
}

// The sales screen of one till on the immediate driver, with the summary
// closing paying in cash (or by cheque when asked).
struct Caixa {
    explicit Caixa(Ambiente& a)
        : ambiente(a), vizinhos(*a.app), logica(tela, vizinhos, impressora, *a.app) {
        vizinhos.Liga(logica, nullptr);
        SDialogosPagamento dialogos;
        dialogos.leCheques = [](std::string& banco, std::string& agencia, std::string& conta, std::string& comp,
                                std::string& numero) {
            banco = "001", agencia = "1234", conta = "567890", comp = "018", numero = "000123";
            return true;
        };
        vizinhos.Adaptador()->SetDialogos(dialogos);
        logica.SetControlesItem(&controles);
        vizinhos.SetExecutorResumido([this](IVendaroTelaVenda& t) {
            CJanelaControlesFalsa janela;
            CFinalizaResumido dialogo(janela, t, ambiente.app->GetControle(), [](int32_t& forma) {
                forma = -1;
                return false;
            });
            dialogo.OnInitDialog();
            const int64_t total = dialogo.TotalPagar() / 100;
            janela.SetTexto(kResValor, std::to_string(cheque ? total : total + 5000) + (cheque ? "c" : "d"));
            dialogo.OnChangeValor();
            return dialogo.OnFinaliza();
        });
    }
    ~Caixa() { logica.SetControlesItem(nullptr); }

    // F9 on a screen without a coupon: the till makes the coupon's header,
    // opens it on the printer and sells the item into it.
    bool AbreComItem() { return VendeItem() && logica.Venda().cupomAberto && logica.Venda().itens.size() == 1; }
    // The product field's lookup by code (the last product in file order), then F9.
    bool VendeItem() {
        const std::string codigo = std::to_string(1000 + kProdutos);
        REG_DPL_PRODUTOS p{};
        int32_t registro = 0;
        if (!CVendaroDados().LocalizaProdutoPorTexto(kEmpresaDemo, codigo, &registro, &p)) return false;
        controles.produto.lPonteiroProduto = p.lPonteiroProduto;
        tela.valores[ctl::Quantidade] = 100000000;
        tela.casas[ctl::Quantidade] = 3;
        tela.valores[ctl::ValorUnitario] = 298000000;
        tela.casas[ctl::ValorUnitario] = 2;
        tela.valores[ctl::DescontoUnitario] = 0;
        logica.OnVenderItem();
        return true;
    }
    void Fecha() {
        // The form's subtotal text, as the window shows it (the fake screen keeps text and value apart).
        tela.textos[ctl::SubTotal] = FormataCYCasas(CURRENCY{.int64 = logica.Venda().cupom.vValorTotal}, 2);
        logica.OnFinalizaResumido();
    }

    Ambiente& ambiente;
    CTelaFormularioFalsa tela;
    CImpressoraTela impressora;
    CVendaroVizinhosApp vizinhos;
    CVendaroFormViewLogica logica;
    CControlesItemFalsos controles;
    bool cheque = false;
};

// The printer driver of the benchmarks, installed for one benchmark's life.
struct ImpressoraDoBench {
    explicit ImpressoraDoBench(ContadoresImpressora& contadores)
        : espera(DefineEsperaLumeta([](DWORD) {})),
          anterior(SubstituiMarcaImpressora("Bematech", "ImpressoraImediata", [this, &contadores] {
              auto i = std::make_unique<ImpressoraImediata>(contadores);
              atual = i.get();
              return i;
          })) {
        ok = InicializaImpressoraFiscal();
    }
    ~ImpressoraDoBench() {
        FinalizaImpressoraFiscal();
        SubstituiMarcaImpressora(anterior.marca, anterior.classe, anterior.criador);
        DefineEsperaLumeta(espera);
    }
    ImpressoraImediata* atual = nullptr;
    FuncaoEspera espera;
    MarcaImpressora anterior;
    bool ok = false;
};

// What each benchmark of the sale runs over: the installation, the boxes
// answered by a double (the last one's text says why a step failed) and the
// printer driver; `ok` false when the benchmark was skipped, with its reason.
struct Bancada {
    explicit Bancada(benchmark::State& state) : a(Instalacao()) {
        if (!a.ok)
            state.SkipWithError("installation failed");
        else if (!driver.ok)
            state.SkipWithError("no printer");
        ok = a.ok && driver.ok;
    }
    // Every box shown so far (the first one is mostly the cause).
    std::string Motivo(const char* semCaixa) const {
        std::string t;
        for (const auto& caixa : caixas->shown()) t += (t.empty() ? "" : " | ") + caixa.text;
        return t.empty() ? semCaixa : t;
    }
    Ambiente& a;
    std::shared_ptr<ScriptedMessageBox> caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend usoCaixas{caixas};
    ImpressoraDoBench driver{a.contadores};
    bool ok = false;
};

// The coupons the till stored against the driver's counters: CCFs 1 to its
// CCF, each once, the last COO its COO. Empty when they agree, else why not.
std::string ConfereContadores(const ContadoresImpressora& contadores) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_CX_CC, kEmpresaDemo, &caminho)) return "coupons file without a name";
    std::ifstream f(caminho, std::ios::binary);
    REG_DPL_CX_CC r{};
    if (!f.read(reinterpret_cast<char*>(&r), sizeof r)) return "coupons file unreadable";   // record 0
    std::set<int32_t> ccfs;
    int32_t ultimoCOO = 0;
    while (f.read(reinterpret_cast<char*>(&r), sizeof r)) {
        const int32_t ccf = r.lNumeroCCF, coo = r.lNumeroCupom;
        if (r.iPonteiroECF != 1) continue;
        if (!ccfs.insert(ccf).second) return "CCF " + std::to_string(ccf) + " stored twice";
        ultimoCOO = std::max(ultimoCOO, coo);
    }
    const bool iguais = static_cast<int>(ccfs.size()) == contadores.ccf &&
                        (ccfs.empty() || (*ccfs.begin() == 1 && *ccfs.rbegin() == contadores.ccf)) &&
                        ultimoCOO == contadores.coo;
    if (iguais) return {};
    return "the printer counted CCF " + std::to_string(contadores.ccf) + " and COO " + std::to_string(contadores.coo) +
           "; the till stored " + std::to_string(ccfs.size()) + " coupons, the last COO " + std::to_string(ultimoCOO);
}

// This thread's CPU time, in ms: the software's share of a step, without its waits for the disk.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Distribuicao {
    double p50 = 0, p99 = 0, max = 0;
};

Distribuicao Distribui(std::vector<double> v) {
    Distribuicao d;
    if (v.empty()) return d;
    std::sort(v.begin(), v.end());
    auto p = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
    d.p50 = p(0.50), d.p99 = p(0.99), d.max = v.back();
    return d;
}

// The settings store's committed writes so far: the change counter beside it
// (`registry.db-gen`), bumped once per write by every process.
uint64_t EscritasRegistro(const std::string& raiz) {
    uint64_t n = 0;
    std::ifstream f(raiz + "registry.db-gen", std::ios::binary);
    f.read(reinterpret_cast<char*>(&n), sizeof n);
    return f ? n : 0;
}

// The floor of a durable write on this disk: `vezes` appends of one record
// followed by fdatasync, in a file of the installation's folder, each timed.
Distribuicao Piso(const std::string& raiz, int vezes) {
    const std::string caminho = raiz + "piso.dat";
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return {};
    char registro[256] = {};
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(vezes));
    for (int i = 0; i < vezes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        if (::write(fd, registro, sizeof registro) != static_cast<ssize_t>(sizeof registro) || ::fdatasync(fd) != 0)
            break;
        ms.push_back(Ms(inicio, std::chrono::steady_clock::now()));
    }
    ::close(fd);
    std::remove(caminho.c_str());
    return Distribui(std::move(ms));
}

void Conta(benchmark::State& state, const char* nome, const Distribuicao& d) {
    state.counters[std::string(nome) + "_p50_ms"] = d.p50;
    state.counters[std::string(nome) + "_p99_ms"] = d.p99;
    state.counters[std::string(nome) + "_max_ms"] = d.max;
}

void BM_DiaVenda(benchmark::State& state) {
    Bancada b(state);
    if (!b.ok) return;
    Ambiente& a = b.a;
    std::vector<double> aberturas, itens, fechamentos;
    for (auto _ : state) {
        Caixa caixa(a);
        for (int cupom = 0; cupom < kCupons; ++cupom) {
            const auto abertura = std::chrono::steady_clock::now();
            if (!caixa.AbreComItem()) {
                state.SkipWithError(b.Motivo("coupon not opened").c_str());
                break;
            }
            aberturas.push_back(Ms(abertura, std::chrono::steady_clock::now()));
            for (int i = 1; i < kItensPorCupom; ++i) {
                const auto inicio = std::chrono::steady_clock::now();
                if (!caixa.VendeItem()) {
                    state.SkipWithError("product not found");
                    break;
                }
                itens.push_back(Ms(inicio, std::chrono::steady_clock::now()));
            }
            if (caixa.logica.Venda().itens.size() != static_cast<size_t>(kItensPorCupom)) {
                state.SkipWithError(b.Motivo("item not sold").c_str());
                break;
            }
            caixa.cheque = cupom % 5 == 4;
            const auto inicio = std::chrono::steady_clock::now();
            caixa.Fecha();
            fechamentos.push_back(Ms(inicio, std::chrono::steady_clock::now()));
            if (caixa.logica.Venda().cupomAberto || (b.driver.atual && b.driver.atual->aberto)) {
                state.SkipWithError(b.Motivo("coupon not closed").c_str());
                break;
            }
        }
    }
    if (const std::string diferenca = ConfereContadores(a.contadores); !diferenca.empty() && !state.error_occurred())
        state.SkipWithError(diferenca.c_str());
    const double item = Mediana(itens), fechamento = Mediana(fechamentos);
    Amostras(state, std::min(itens.size(), fechamentos.size()));
    state.counters["item_mediana_ms"] = item;
    state.counters["item_p95_ms"] = Percentil95(itens);
    state.counters["fechamento_mediana_ms"] = fechamento;
    state.counters["fechamento_p95_ms"] = Percentil95(fechamentos);
    std::printf("dia: %zu cupons abertos com o 1.º item, %zu itens mais, %zu fechamentos\n", aberturas.size(),
                itens.size(), fechamentos.size());
    std::printf("abertura com o 1.º item: mediana %.3f ms (p95 %.3f ms)\n", Mediana(aberturas), Percentil95(aberturas));
    std::printf("venda de item: mediana %.3f ms (p95 %.3f ms), alvo <= %.0f ms: %s\n", item, Percentil95(itens),
                kAlvoItemMs, Veredito(itens, item <= kAlvoItemMs));
    std::printf("fechamento:    mediana %.3f ms (p95 %.3f ms), alvo <= %.0f ms: %s\n", fechamento,
                Percentil95(fechamentos), kAlvoFechamentoMs, Veredito(fechamentos, fechamento <= kAlvoFechamentoMs));
}

// The products' PIS/COFINS file with `registros` records: other products'
// records first, the sold product's two (PIS, then COFINS) at the very end,
// written beside and put in place as a synchronisation does.
bool EscrevePISCOFINS(int registros, uint32_t ponteiroVendido) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_PRODUTOS_PIS_COFINS, kEmpresaDemo, &caminho)) return false;
    std::vector<REG_DPL_PIS_COFINS> r(static_cast<size_t>(registros) + 1);   // record 0 stays zero
    for (int i = 1; i <= registros; ++i) {
        REG_DPL_PIS_COFINS& c = r[static_cast<size_t>(i)];
        const bool vendido = i > registros - 2;
        c.lPonteiro = vendido ? ponteiroVendido : static_cast<uint32_t>(1 + (i - 1) / 2);
        if (!vendido && c.lPonteiro == ponteiroVendido) c.lPonteiro = ponteiroVendido + 1;
        c.iAliquota = (i % 2) ? 165 : 760;
        c.cTipoContribuicao = (i % 2) ? 0 : 1;
    }
    const std::string novo = caminho + ".novo";
    {
        std::ofstream f(novo, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size() * sizeof r[0]));
        if (!f) return false;
    }
    return std::rename(novo.c_str(), caminho.c_str()) == 0;
}

// The closing of coupons of state.range(0) items over a PIS/COFINS file of
// state.range(1) records: each closing timed alone, beside the floor measured
// in the same run.
void BM_FechamentoCupom(benchmark::State& state) {
    Bancada b(state);
    if (!b.ok) return;
    Ambiente& a = b.a;
    const int itensCupom = static_cast<int>(state.range(0)), registros = static_cast<int>(state.range(1));
    const int kCuponsMedidos = Curto(30, 3);
    REG_DPL_PRODUTOS p{};
    int32_t registro = 0;
    if (!CVendaroDados().LocalizaProdutoPorTexto(kEmpresaDemo, std::to_string(1000 + kProdutos), &registro, &p) ||
        !EscrevePISCOFINS(registros, p.lPonteiroProduto)) {
        state.SkipWithError("PIS/COFINS file not written");
        return;
    }
    // A synchronisation happens long before the sales: the file is past the
    // age under which its key index is not kept (two seconds).
    // In short mode every index is kept at once instead (no timing is read there).
    if (ModoCurto())
        ZtSetIdadeMinimaIndicePISCOFINS(0);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    std::vector<double> fechamentos, cpus, escritas, aberturas;
    // Under callgrind (--instr-atstart=no --collect-atstart=no) only the
    // closings are counted: the instructions of 30 closings, the figure the
    // machine's load does not move.
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        Caixa caixa(a);
        for (int cupom = 0; cupom < kCuponsMedidos; ++cupom) {
            const uint64_t antesAbertura = EscritasRegistro(a.raiz);
            if (!caixa.AbreComItem()) {
                state.SkipWithError(b.Motivo("coupon not opened").c_str());
                break;
            }
            aberturas.push_back(static_cast<double>(EscritasRegistro(a.raiz) - antesAbertura));
            for (int i = 1; i < itensCupom; ++i) caixa.VendeItem();
            if (caixa.logica.Venda().itens.size() != static_cast<size_t>(itensCupom)) {
                state.SkipWithError(b.Motivo("item not sold").c_str());
                break;
            }
            const uint64_t gravadas = EscritasRegistro(a.raiz);
            const double cpu = CpuMs();
            const auto inicio = std::chrono::steady_clock::now();
            CALLGRIND_TOGGLE_COLLECT;
            caixa.Fecha();
            CALLGRIND_TOGGLE_COLLECT;
            fechamentos.push_back(Ms(inicio, std::chrono::steady_clock::now()));
            cpus.push_back(CpuMs() - cpu);
            escritas.push_back(static_cast<double>(EscritasRegistro(a.raiz) - gravadas));
            if (caixa.logica.Venda().cupomAberto) {
                state.SkipWithError(b.Motivo("coupon not closed").c_str());
                break;
            }
        }
    }
    if (const std::string diferenca = ConfereContadores(a.contadores); !diferenca.empty() && !state.error_occurred())
        state.SkipWithError(diferenca.c_str());
    const Distribuicao f = Distribui(fechamentos), cpu = Distribui(cpus), piso = Piso(a.raiz, Curto(500, 20));
    Amostras(state, fechamentos.size());
    Conta(state, "fechamento", f);
    Conta(state, "cpu", cpu);
    Conta(state, "piso", piso);
    const double gravacoes = Mediana(escritas);
    state.counters["registro_escritas"] = gravacoes;
    const double gravacoesAbertura = Mediana(aberturas);
    state.counters["abertura_escritas"] = gravacoesAbertura;
    std::printf("fechamento de %3d itens sobre %6d registros PIS/COFINS: p50 %7.3f p99 %7.3f max %7.3f ms"
                " (CPU p50 %6.3f p99 %6.3f ms; %.0f escritas no registro; abertura do cupom seguinte %.0f)"
                " | piso p50 %.3f p99 %.3f ms\n",
                itensCupom, registros, f.p50, f.p99, f.max, cpu.p50, cpu.p99, gravacoes, gravacoesAbertura,
                piso.p50, piso.p99);
}

// 10,000 item sales (coupons of 20 items, each opened by its first item and
// closed, both untimed: 19 timed sales a coupon), each timed, beside the
// floor of 10,000 appends with fdatasync measured in the same run.
void BM_VendaItem(benchmark::State& state) {
    Bancada b(state);
    if (!b.ok) return;
    Ambiente& a = b.a;
    const int kVendas = Curto(10000, 100);
    constexpr int kItensCupom = 20;
    const Distribuicao piso = Piso(a.raiz, kVendas);
    std::vector<double> itens, cpus, escritas;
    std::vector<std::vector<double>> cpusPorPosicao(kItensCupom);   // by the item's place in its coupon
    itens.reserve(kVendas);
    cpus.reserve(kVendas);
    for (auto _ : state) {
        Caixa caixa(a);
        while (itens.size() < static_cast<size_t>(kVendas)) {
            if (!caixa.AbreComItem()) {
                state.SkipWithError(b.Motivo("coupon not opened").c_str());
                break;
            }
            for (int i = 1; i < kItensCupom; ++i) {
                const uint64_t gravadas = EscritasRegistro(a.raiz);
                const double cpu = CpuMs();
                const auto inicio = std::chrono::steady_clock::now();
                caixa.VendeItem();
                itens.push_back(Ms(inicio, std::chrono::steady_clock::now()));
                cpus.push_back(CpuMs() - cpu);
                cpusPorPosicao[static_cast<size_t>(i)].push_back(cpus.back());
                escritas.push_back(static_cast<double>(EscritasRegistro(a.raiz) - gravadas));
            }
            if (caixa.logica.Venda().itens.size() != static_cast<size_t>(kItensCupom)) {
                state.SkipWithError(b.Motivo("item not sold").c_str());
                break;
            }
            caixa.Fecha();
            if (caixa.logica.Venda().cupomAberto) {
                state.SkipWithError(b.Motivo("coupon not closed").c_str());
                break;
            }
        }
    }
    if (const std::string diferenca = ConfereContadores(a.contadores); !diferenca.empty() && !state.error_occurred())
        state.SkipWithError(diferenca.c_str());
    const Distribuicao v = Distribui(itens), cpu = Distribui(cpus);
    Amostras(state, itens.size());
    Conta(state, "item", v);
    Conta(state, "cpu", cpu);
    Conta(state, "piso", piso);
    std::printf("venda de item (%zu vendas): p50 %.3f p99 %.3f max %.3f ms (CPU p50 %.3f p99 %.3f ms)"
                " | piso p50 %.3f p99 %.3f max %.3f ms | p99 / p99 do piso = %.2f\n",
                itens.size(), v.p50, v.p99, v.max, cpu.p50, cpu.p99, piso.p50, piso.p99, piso.max,
                piso.p99 > 0 ? v.p99 / piso.p99 : 0);
    const double gravacoes = Mediana(escritas);
    state.counters["registro_escritas"] = gravacoes;
    std::printf("venda de item: %.0f escritas no registro por venda; CPU p50 por posição no cupom:", gravacoes);
    for (size_t i : {1u, 4u, 9u, 19u}) std::printf(" %zu.º %.3f ms", i + 1, Mediana(cpusPorPosicao[i]));
    std::printf("\n");
}

}  // namespace

BENCHMARK(BM_DiaVenda)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FechamentoCupom)
    ->ArgsProduct(Curto<std::vector<std::vector<int64_t>>>({{1, 5, 20, 100}, {100, 10000, 100000}}, {{5}, {100, 10000}}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_VendaItem)->Unit(benchmark::kSecond)->Iterations(1);

ZT_BENCHMARK_MAIN()
