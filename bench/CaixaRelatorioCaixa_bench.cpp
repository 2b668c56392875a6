// The cash report of a month on the embedded central database: 15,000
// coupons of 5 items (300 products, 30 services, 200 customers, 10 sellers, a
// tenth from pre-sales, 1 or 2 instalments, some cheques), every column, the
// payment and cheque lines and every total. Beside it the floor: the same
// days read once through the cash server's search, every coupon whole.
// Counters: Consultas, the central-database reads of one report (the grid
// texts and order documents of the services on the central database
// included); PreVendas, the pre-sale server's reads.
//
//   CaixaRelatorioCaixa_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <soci/soci.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

constexpr int kDias = 30;
constexpr int kCuponsPorDia = 500;
constexpr int kProdutos = 300, kServicos = 30, kClientes = 200, kVendedores = 10;
const DMA kInicio = MontaDMA(1, 3, 2026);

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
    }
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
    for (int n = 0; n < kDias * kCuponsPorDia; n += 10)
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
    c.iDataMovimento = c.iDataEmissao = static_cast<uint16_t>(kInicio + dia);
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
        for (int d = 0; d < kDias; ++d)
            for (int k = 0; k < kCuponsPorDia; ++k) {
                int32_t pos = 0;
                if (cx.GravaCX(0, CupomDoMes(d, k), r.sessao, &pos) != S_OK) std::abort();
            }
        return r;
    }();
    return a;
}

tagREG_FITLRO_JQ_CX_CCPS FiltroDoMes() {
    tagREG_FITLRO_JQ_CX_CCPS f;
    std::memset(&f, 0, sizeof f);
    f.iDataInicial = kInicio;
    f.iDataFinal = static_cast<uint16_t>(kInicio + kDias - 1);
    f.cMostrarTotalPeriodo = 1;
    f.cMostrarFormasPgto = 1;
    f.cMostrarTotalAliquotas = 1;
    f.cMostrarDetalhesCheques = 1;
    return f;
}

void RelatorioCaixa(benchmark::State& state) {
    const Ambiente& a = Prepara();
    CZTJQ_Caixa cx;
    if (cx.Inicializa("BENCH", 3, a.sessao, kCompilacaoCaixa) != S_OK) std::abort();
    const tagREG_FITLRO_JQ_CX_CCPS f = FiltroDoMes();
    if (getenv("ZT_BENCH_CAMPOS"))
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\CX", "Campos", getenv("ZT_BENCH_CAMPOS"));
    double consultas = 0, preVendas = 0;
    const std::string nome = state.range(0) == 0 ? "caixa.txt" : "caixa.csv";
    for (auto _ : state) {
        ZeraLeiturasPradex();
        EstadoPreVendasFalsas::Instancia().leituras = 0;
        const HRESULT hr = cx.GeraRelatorioCaixa(a.saida + nome, "Caixa", "Bench Ltda", f);
        if (hr != S_OK) {
            state.SkipWithError("report failed");
            break;
        }
        consultas = static_cast<double>(TotalLeiturasPradex());
        preVendas = EstadoPreVendasFalsas::Instancia().leituras;
    }
    // ZT_BENCH_GUARDA=<folder>: keeps a copy of the report, to compare builds byte for byte.
    if (const char* guarda = getenv("ZT_BENCH_GUARDA"))
        fs::copy_file(a.saida + nome, std::string(guarda) + "/" + nome, fs::copy_options::overwrite_existing);
    state.counters["Consultas"] = consultas;
    state.counters["PreVendas"] = preVendas;
    state.counters["MB"] = static_cast<double>(fs::file_size(a.saida + nome)) / 1e6;
    state.counters["Cupons"] = kDias * kCuponsPorDia;
}

// The floor: the month's coupons read once, whole.
void LeituraDoMes(benchmark::State& state) {
    const Ambiente& a = Prepara();
    CZTJQ_Caixa cx;
    if (cx.Inicializa("BENCH", 3, a.sessao, kCompilacaoCaixa) != S_OK) std::abort();
    tagREG_FITLRO_JQ_CX_CCPS f = FiltroDoMes();
    for (auto _ : state) {
        int total = 0;
        for (uint32_t d = f.iDataInicial; d <= f.iDataFinal; ++d) {
            f.iDMA = static_cast<uint16_t>(d);
            tagREG_PTRS_JQ_CXCCPS p;
            tagREG_TAB_JQ_CX_CCPS t;
            if (cx.BuscaPonteiros(f, &p) != S_OK || cx.BuscaRegistros(f.iDMA, p, &t) != S_OK) {
                state.SkipWithError("search failed");
                return;
            }
            total += t.iQtd;
            benchmark::DoNotOptimize(t);
        }
        if (total != kDias * kCuponsPorDia) state.SkipWithError("coupons missing");
    }
    state.counters["Cupons"] = kDias * kCuponsPorDia;
}

}  // namespace

BENCHMARK(LeituraDoMes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RelatorioCaixa)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
