// The cash report of a month and of a year on the embedded central database:
// 500 coupons a day of 5 items (300 products, 30 services, 200 customers, 10
// sellers, a tenth from pre-sales, 1 or 2 instalments, some cheques) over the
// 365 days ending with March 2026, every column, the payment and cheque lines
// and every total; and the sales report of the same days (the fields of the
// month's sales benchmark). Beside each the floor: the same days read once
// through the cash server's search, every coupon whole.
// Counters: Consultas, the central-database reads of one report (the grid
// texts and order documents of the services on the central database
// included); PreVendas, the pre-sale server's reads; PicoMB, the process's
// peak resident memory while the report (or the reading) ran, its high-water
// mark reset first; AcimaMB, that peak above what the process held before.
//
//   CaixaRelatorioCaixa_bench --benchmark_counters_tabular=true
//   (about half a minute to prepare the year; the year's text is 1.4 GB)
// The reports alone under perf (see CPerfSoRelatorio):
//   mkfifo ctl ack; ZT_BENCH_PERF=ctl,ack perf record --control=fifo:ctl,ack -D -1 -g
//       CaixaRelatorioCaixa_bench --benchmark_filter='RelatorioCaixa/365/0'
// The reports' instructions against the floor's, each in a dump of its own:
//   valgrind --tool=callgrind --instr-atstart=no CaixaRelatorioCaixa_bench ...
// The month's text beside its PDF alone:
//   CaixaRelatorioCaixa_bench --benchmark_filter='RelatorioCaixa/30/(0|2)'
#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <soci/soci.h>
#include <stdlib.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ModoCurto.h"
#include "bench/PisoRelatorio.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/movement/cash/testing/PreVendasFalsas.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ServicosRelatorioCentral.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

namespace fs = std::filesystem;

const int kDiasMes = Curto(30, 2), kDiasAno = Curto(365, 4);
const int kCuponsPorDia = Curto(500, 10);
constexpr int kProdutos = 300, kServicos = 30, kClientes = 200, kVendedores = 10;
const DMA kInicio = MontaDMA(1, 3, 2026);                      // the month
const DMA kInicioAno = static_cast<DMA>(kInicio + kDiasMes - kDiasAno);   // the year ending with it

struct Ambiente {
    std::string pasta, saida;
    int32_t sessao = 0;
};

void CadastraCentral() {
    CBaseCentral base;
    if (!base.Abre()) std::abort();
    soci::session& s = base.Sessao();
    soci::transaction t(s);
    for (int e = 1; e <= 3; ++e) {
        s << "INSERT INTO ecf (empresa, ponteiro, filial, numero_serie) VALUES ('BENCH', " << e << ", 1, 'BE0" << e
          << "')";
        s << "INSERT INTO ecf_caixa (empresa, ecf, numero_caixa) VALUES ('BENCH', " << e << ", " << e << ")";
        // The natures of operation the sales report shows for each item.
        s << "INSERT INTO ecf_natureza (empresa, ecf, natureza_produto, natureza_especial, natureza_substituicao,"
             " natureza_servico) VALUES ('BENCH', " << e << ", 1, 1, 1, 2)";
    }
    s << "INSERT INTO natureza (empresa, ponteiro, codigo, descricao, texto) VALUES ('BENCH', 1, '5.102', 'Venda',"
         " 'Venda de mercadoria')";
    s << "INSERT INTO natureza (empresa, ponteiro, codigo, descricao, texto) VALUES ('BENCH', 2, '5.933',"
         " 'Servico', 'Prestacao de servico')";
    for (int v = 1; v <= kVendedores; ++v)
        s << "INSERT INTO vendedor (empresa, ponteiro, codigo, nome) VALUES ('BENCH', " << v << ", 'V" << v
          << "', 'Vendedor " << v << "')";
    for (int c = 1; c <= 3; ++c)
        s << "INSERT INTO cond_pgto (empresa, ponteiro, codigo, descricao) VALUES ('BENCH', " << c << ", 'C" << c
          << "', 'Condicao " << c << "')";
    for (int f = 1; f <= 3; ++f)
        s << "INSERT INTO forma_pgto (empresa, ponteiro, nome) VALUES ('BENCH', " << f << ", 'Forma " << f << "')";
    s << "INSERT INTO unidade_medida (empresa, ponteiro, sigla) VALUES ('BENCH', 2, 'HORA')";
    for (int g = 1; g <= 5; ++g)
        s << "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
             " VALUES ('BENCH', 1, "
          << g << ", " << g << ", " << g << ", 'Tam " << g << "')";
    for (int p = 1; p <= kProdutos; ++p) {
        s << "INSERT INTO produto (empresa, ponteiro, codigo, descricao, unidade, grade1) VALUES ('BENCH', " << p
          << ", '" << 1000 + p << "', 'Produto " << p << "', 'UN', " << (p % 3 == 0 ? 1 : 0) << ")";
        s << "INSERT INTO produto_texto (empresa, produto, texto1, texto2, texto3) VALUES ('BENCH', " << p
          << ", 'Texto A', 'Texto B', 'Texto C')";
    }
    for (int v = 1; v <= kServicos; ++v) {
        s << "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('BENCH', " << v << ", 'S" << v
          << "', 'Servico " << v << "')";
        s << "INSERT INTO servico_unidade (empresa, servico, unidade) VALUES ('BENCH', " << v << ", 2)";
    }
    // The order document service is in use; every pre-sale's order has its document.
    s << "UPDATE empresa SET tipos_sistemas = '00000000000000000000000001' WHERE codigo = 'BENCH'";
    for (int n = 0; n < kDiasAno * kCuponsPorDia; n += 10)
        s << "INSERT INTO pedido_documento (empresa, chave, documento) VALUES ('BENCH', "
          << MontaChaveMA(DMAParaMA(kInicio), static_cast<uint32_t>(1 + n / 10)) << ", 'PED" << n / 10 << "')";
    for (int c = 1; c <= kClientes; ++c)
        s << "INSERT INTO cliente (empresa, ponteiro, codigo, nome, cpf_cnpj, endereco) VALUES ('BENCH', " << c
          << ", 'C" << c << "', 'Cliente " << c << "', '" << 10000000000LL + c << "', 'Rua " << c << "')";
    t.commit();
}

tagREG_JQ_CX_CCPS CupomDoMes(int dia, int k) {
    const int n = dia * kCuponsPorDia + k;
    tagREG_JQ_CX_CCPS c;
    std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
    c.lNumeroCupom = c.lNumeroCCF = static_cast<uint32_t>(n + 1);
    c.iPonteiroECF = static_cast<uint16_t>(1 + n % 3);
    c.iPonteiroFilial = 1;
    c.iDataMovimento = c.iDataEmissao = static_cast<uint16_t>(kInicioAno + dia);
    c.lHoraEmissao = static_cast<uint32_t>(80000 + k * 10);
    c.iPonteiroVendedor = static_cast<uint16_t>(1 + n % kVendedores);
    c.lPonteiroCliente = n % 4 == 0 ? 0 : static_cast<uint32_t>(1 + n % kClientes);
    c.iPonteiroCondicoesPgto = static_cast<uint16_t>(1 + n % 3);
    c.lNrSeqUnico = static_cast<uint32_t>(n + 1);
    if (n % 10 == 0) {
        c.cOrigem = 1;
        c.lPosChave = static_cast<uint32_t>(1 + n / 10);
        c.iDataChave = DMAParaMA(kInicio);
    }
    for (int j = 0; j < 5; ++j) {
        tagREG_JQ_CX_CIPS i;
        std::memset(&i, 0, sizeof i);
        const bool servico = j == 4 && n % 5 == 0;
        i.cTipo = servico ? 1 : 0;
        i.regPosProduto.lPonteiroProduto =
            static_cast<uint32_t>(servico ? 1 + n % kServicos : 1 + (n * 7 + j * 31) % kProdutos);
        if (!servico && i.regPosProduto.lPonteiroProduto % 3 == 0) i.regPosProduto.iPonteiroItemGrade1 = 1 + j;
        i.vQuantidade = 10000 * (1 + j % 2);
        i.vValorUnitario = 1000000000LL * (1 + j);
        i.vValorFinalVenda = i.vValorUnitario * (1 + j % 2);
        i.vAliquota = servico ? 50000 : (j % 2 ? 180000 : 70000);
        i.cSitTributariaECF = 'T';
        i.vValorTotalIPI = servico ? 0 : 1000;
        c.vValorTotal += i.vValorFinalVenda / 10000;
        c.pRegItensCXps.push_back(i);
    }
    c.iQtdItens = 5;
    const int parcelas = 1 + n % 2;
    for (int p = 0; p < parcelas; ++p) {
        tagREG_JQ_CX_CPPS q;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&q), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        q.vValorParcela = c.vValorTotal / parcelas;
        q.iPonteiroFormaPgto = static_cast<uint16_t>(1 + p);
        q.iDataVencimento = static_cast<uint16_t>(c.iDataEmissao + 30 * p);
        if (n % 8 == 0) {
            tagREG_JQ_CX_CP_CHQPS ch;
            std::memset(&ch, 0, sizeof ch);
            ch.vValorCheque = q.vValorParcela;
            ch.iDataDisponivel = q.iDataVencimento;
            std::strcpy(ch.cCodBanco, "341");
            std::strcpy(ch.cNrCheque, "000123");
            std::strcpy(ch.cTitular, "Titular");
            q.pRegChequesParcelasCXps.push_back(ch);
            q.iQtdCHQ = 1;
        }
        c.pRegParcelasCXps.push_back(q);
    }
    c.iQtdParcelas = static_cast<uint16_t>(parcelas);
    return c;
}

const Ambiente& Prepara() {
    static const Ambiente a = [] {
        Ambiente r;
        std::string base = fs::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        static std::string raiz;
        raiz = base;
        std::atexit([] {
            std::error_code erro;
            fs::remove_all(raiz, erro);
        });
        setenv("ZT_ROOT", base.c_str(), 1);
        r.pasta = base + "/dados/BENCH/";
        r.saida = base + "/relatorios/BENCH/";
        fs::create_directories(r.pasta);
        fs::create_directories(r.saida);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\BENCH", "JQ", r.pasta);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios",
                            std::string(ZT_DADOS) + "/Relatorios/");
        std::string campos;
        for (int k = 201; k <= 226; ++k) campos += std::to_string(k) + ",";
        for (int k = 301; k <= 323; ++k) campos += std::to_string(k) + ",";
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\CX", "Campos", campos);
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\Vendas", "Campos",
                            "505,506,504,508,522,530,401,402,404,406,408,418,603,701,703,704,705,803");
        r.sessao = PreparaEmpresaComSessao("BENCH", {3});
        if (r.sessao == 0) std::abort();
        CadastraCentral();
        RegistraPreVendasFalsas();
        RegistraServicosRelatorio();
        CZTJQ_Caixa cx;
        if (cx.Inicializa("BENCH", 3, r.sessao, kCompilacaoCaixa) != S_OK) std::abort();
        cx.Base().DefineConsultaPisCofins([](bool, const uint8_t*, uint8_t* resposta) {
            const int64_t pis = 16500, cofins = 76000;
            std::memcpy(resposta + 16, &pis, 8);
            std::memcpy(resposta + 52, &cofins, 8);
            return S_OK;
        });
        for (int d = 0; d < kDiasAno; ++d)
            for (int k = 0; k < kCuponsPorDia; ++k) {
                int32_t pos = 0;
                if (cx.GravaCX(0, CupomDoMes(d, k), r.sessao, &pos) != S_OK) std::abort();
            }
        return r;
    }();
    return a;
}

// The month (range 30) or the year (365) ending with March 2026.
tagREG_FITLRO_JQ_CX_CCPS FiltroDe(int dias) {
    tagREG_FITLRO_JQ_CX_CCPS f;
    std::memset(&f, 0, sizeof f);
    f.iDataInicial = static_cast<uint16_t>(kInicio + kDiasMes - dias);
    f.iDataFinal = static_cast<uint16_t>(kInicio + kDiasMes - 1);
    f.cMostrarTotalPeriodo = 1;
    f.cMostrarFormasPgto = 1;
    f.cMostrarTotalAliquotas = 1;
    f.cMostrarDetalhesCheques = 1;
    return f;
}

// A field of /proc/self/status in MB ("VmHWM", "VmRSS").
double StatusMB(const std::string& campo) {
    std::ifstream f("/proc/self/status");
    for (std::string linha; std::getline(f, linha);)
        if (linha.compare(0, campo.size() + 1, campo + ":") == 0)
            return std::atof(linha.c_str() + campo.size() + 1) / 1024.0;
    return 0;
}

// The peak resident memory of what runs between Comeca and Termina: the
// kernel's high-water mark is reset (clear_refs 5) and read after; `antes`
// is what the process held before the first run.
struct Pico {
    double antes = -1, pico = 0;
    void Comeca() {
        std::ofstream("/proc/self/clear_refs") << "5";
        if (antes < 0) antes = StatusMB("VmRSS");
    }
    void Termina(benchmark::State& state) {
        pico = std::max(pico, StatusMB("VmHWM"));
        state.counters["PicoMB"] = pico;
        state.counters["AcimaMB"] = pico - antes;
    }
};

// ZT_BENCH_PERF=<control fifo>,<ack fifo> (perf record --control=fifo:...
// -D -1): perf samples the reports alone, switched on just before each and
// off just after, without the data's set-up or the floor's reads. With
// ZT_BENCH_PERF_PISO=1 as well, perf samples the floor's reads alone
// instead (perf stat of both, to compare them).
class CPerfSoRelatorio {
public:
    CPerfSoRelatorio() {
        const char* v = getenv("ZT_BENCH_PERF");
        if (!v) return;
        m_piso = getenv("ZT_BENCH_PERF_PISO") != nullptr;
        const std::string s = v;
        const size_t virgula = s.find(',');
        if (virgula == std::string::npos) return;
        m_controle = std::fopen(s.substr(0, virgula).c_str(), "w");
        m_resposta = std::fopen(s.substr(virgula + 1).c_str(), "r");
    }
    ~CPerfSoRelatorio() {
        if (m_controle) std::fclose(m_controle);
        if (m_resposta) std::fclose(m_resposta);
    }
    CPerfSoRelatorio(const CPerfSoRelatorio&) = delete;
    CPerfSoRelatorio& operator=(const CPerfSoRelatorio&) = delete;
    void Liga() {
        CALLGRIND_START_INSTRUMENTATION;
        if (!m_piso) Manda("enable");
    }
    void Desliga() {
        if (!m_piso) Manda("disable");
        CALLGRIND_DUMP_STATS_AT("relatorio");
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    // Under callgrind (--instr-atstart=no) the floor's reading is counted
    // apart, in a dump of its own.
    void LigaPiso() {
        CALLGRIND_START_INSTRUMENTATION;
        if (m_piso) Manda("enable");
    }
    void DesligaPiso() {
        if (m_piso) Manda("disable");
        CALLGRIND_DUMP_STATS_AT("piso");
        CALLGRIND_STOP_INSTRUMENTATION;
    }

private:
    void Manda(const char* comando) {
        if (!m_controle || !m_resposta) return;
        std::fprintf(m_controle, "%s\n", comando);
        std::fflush(m_controle);
        char ack[16];
        std::fgets(ack, sizeof ack, m_resposta);
    }
    std::FILE* m_controle = nullptr;
    std::FILE* m_resposta = nullptr;
    bool m_piso = false;
};

// Arguments: the days (30 or 365), then 0 text, 1 CSV, 2 PDF; 3 the sales
// report as text.
void RelatorioCaixa(benchmark::State& state) {
    const Ambiente& a = Prepara();
    CZTJQ_Caixa cx;
    if (cx.Inicializa("BENCH", 3, a.sessao, kCompilacaoCaixa) != S_OK) std::abort();
    const int dias = static_cast<int>(state.range(0));
    const tagREG_FITLRO_JQ_CX_CCPS f = FiltroDe(dias);
    if (getenv("ZT_BENCH_CAMPOS"))
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\CX", "Campos", getenv("ZT_BENCH_CAMPOS"));
    double consultas = 0, preVendas = 0;
    const int64_t formato = state.range(1);
    const std::string nome = formato == 0   ? "caixa.txt"
                             : formato == 1 ? "caixa.csv"
                             : formato == 2 ? "caixa.pdf"
                                            : "vendas.txt";
    Pico pico;
    // Each report beside a floor read just before it, so a machine whose
    // speed drifts between runs still gives a fair ratio (VezesPiso); and
    // the report's CPU time on all its threads (CpuMs), against the floor's
    // (CpuVezesPiso: what a loaded machine's waits for a core leave out).
    double relatorio = 0, piso = 0, cpu = 0, cpuPiso = 0;
    CPerfSoRelatorio perf;
    for (auto _ : state) {
        state.PauseTiming();
        const double p0 = Agora(), cp0 = CpuProcesso();
        perf.LigaPiso();
        if (LePeriodoCaixa(cx, f) < 0) state.SkipWithError("search failed");
        perf.DesligaPiso();
        piso += Agora() - p0;
        cpuPiso += CpuProcesso() - cp0;
        ZeraLeiturasPradex();
        EstadoPreVendasFalsas::Instancia().leituras = 0;
        pico.Comeca();
        state.ResumeTiming();
        perf.Liga();
        const double r0 = Agora(), c0 = CpuProcesso();
        const HRESULT hr = formato == 3 ? cx.GeraRelatorioVendas(a.saida + nome, "Vendas", "Bench Ltda", f)
                                        : cx.GeraRelatorioCaixa(a.saida + nome, "Caixa", "Bench Ltda", f);
        relatorio += Agora() - r0;
        cpu += CpuProcesso() - c0;
        perf.Desliga();
        pico.Termina(state);
        if (hr != S_OK) {
            state.SkipWithError("report failed");
            break;
        }
        consultas = static_cast<double>(TotalLeiturasPradex());
        preVendas = EstadoPreVendasFalsas::Instancia().leituras;
    }
    // ZT_BENCH_GUARDA=<folder>: keeps a copy of the report, to compare builds byte for byte.
    if (const char* guarda = getenv("ZT_BENCH_GUARDA"))
        fs::copy_file(a.saida + nome, std::string(guarda) + "/" + std::to_string(dias) + nome,
                      fs::copy_options::overwrite_existing);
    state.counters["VezesPiso"] = piso > 0 ? relatorio / piso : 0;
    state.counters["CpuMs"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["CpuVezesPiso"] = cpuPiso > 0 ? cpu / cpuPiso : 0;
    state.counters["Consultas"] = consultas;
    state.counters["PreVendas"] = preVendas;
    state.counters["MB"] = static_cast<double>(fs::file_size(a.saida + nome)) / 1e6;
    state.counters["Cupons"] = dias * kCuponsPorDia;
    std::error_code ec;
    fs::remove(a.saida + nome, ec);
}

// The floor: the period's coupons read once, whole.
void LeituraDoPeriodo(benchmark::State& state) {
    const Ambiente& a = Prepara();
    CZTJQ_Caixa cx;
    if (cx.Inicializa("BENCH", 3, a.sessao, kCompilacaoCaixa) != S_OK) std::abort();
    const int dias = static_cast<int>(state.range(0));
    Pico pico;
    for (auto _ : state) {
        pico.Comeca();
        const int64_t total = LePeriodoCaixa(cx, FiltroDe(dias));
        pico.Termina(state);
        if (total < 0) {
            state.SkipWithError("search failed");
            return;
        }
        if (total != dias * kCuponsPorDia) state.SkipWithError("coupons missing");
    }
    state.counters["Cupons"] = dias * kCuponsPorDia;
}

}  // namespace

BENCHMARK(LeituraDoPeriodo)->Arg(kDiasMes)->Arg(kDiasAno)->Iterations(Curto(3, 1))->Unit(benchmark::kMillisecond);
BENCHMARK(RelatorioCaixa)
    ->Args({kDiasMes, 0})
    ->Args({kDiasMes, 1})
    ->Args({kDiasAno, 0})
    ->Args({kDiasAno, 1})
    ->Args({kDiasMes, 3})
    ->Args({kDiasAno, 3})
    ->Iterations(Curto(3, 1))
    ->Unit(benchmark::kMillisecond);
// The month's PDF (every column: each text page on several sheets, some
// 24,000 sheets).
BENCHMARK(RelatorioCaixa)->Args({kDiasMes, 2})->Iterations(Curto(3, 1))->Unit(benchmark::kMillisecond);

// The PDF's font is chosen and measured by Qt, which needs the program's
// QGuiApplication (offscreen).
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication aplicacao(argc, argv);
    return ExecutaBenchmarks(argc, argv);
}
