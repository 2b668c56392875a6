// The fiscal menu's movements file over a busy month of the till's local
// files: 15,000 coupons of 5 items on one ECF (the cash reports' month: 30
// days of 500 coupons, 300 products and 30 services, a service on every
// fifth coupon, 1 or 2 instalments, a cheque on every eighth, a tenth with a
// named consumer and every twentieth cancelled), a Mapa Resumo with two
// rates and the COO log's supply and Z entries of each day. Beside it the
// floor: the same local files read once, every record, in the same run.
// The sales of the period (Sintegra) over the same month are written too.
// Counters: Linhas (lines of the file), MB (its size) and RSS_MB (the
// process's peak resident memory after the run).
//
//   PafMovimentos_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/ModoCurto.h"
#include "contracts/local/ArquivosDPL.h"
#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/DMA.h"
#include "foundation/files/ZTArqDyn.h"
#include "foundation/files/ZTArqEx.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelMovimentos.h"
#include "suite/nuvrel/NuvrelSintegra.h"

namespace {

namespace fs = std::filesystem;

// Read once at static initialisation, so ZT_BENCH_CURTO must be set before the program starts.
// Normal mode gives 30 × 500 = 15,000 coupons, short mode 2 × 10 = 20; the checks in the cases are
// computed from these same constants.
const int kDias = Curto(30, 2);
const int kCuponsPorDia = Curto(500, 10);
constexpr int kProdutos = 300, kServicos = 30, kFormas = 3;
constexpr const char* kEmpresa = "BENCH";
const DMA kInicio = MontaDMA(1, 3, 2026);

// A record file as the till leaves it: the zero record, then each record appended.
template <class R>
class CArquivoRegistros {
public:
    // Truncates the file and writes the zero record at position 0, so that real records are
    // numbered from 1 and a pointer of 0 can mean none.
    explicit CArquivoRegistros(const std::string& caminho) : m_saida(caminho, std::ios::binary | std::ios::trunc) {
        Acrescenta(R{});
        m_quantidade = 0;
    }
    // Answers the position of the record just written: 1 for the first after the zero record.
    int32_t Acrescenta(const R& r) {
        m_saida.write(reinterpret_cast<const char*>(&r), sizeof r);
        return ++m_quantidade;
    }
    // The position the next Acrescenta will give. It lets a record hold its own position, or be
    // pointed at, before it is written; that holds only while nothing else is appended to this
    // file in between.
    int32_t Proximo() const { return m_quantidade + 1; }

private:
    std::ofstream m_saida;
    int32_t m_quantidade = -1;
};

// Copies at most N - 1 characters and cuts the rest. The last byte is left untouched, so the
// terminator comes from the record having been zero-initialised with `{}` before the call.
template <size_t N>
void Texto(char (&campo)[N], const std::string& texto) {
    std::strncpy(campo, texto.c_str(), N - 1);
}

// The master data the movements name: products, services and payment forms.
void EscreveCadastrosPaf(const std::string& base, const std::string& empresa) {
    const auto nome = [&](uint16_t n) { return NomeArquivoLocal(base, n, empresa); };
    CArquivoRegistros<REG_DPL_PRODUTOS> produtos(nome(20));
    // Record p lands at position p, so the pointer stored in it and its place in the file agree,
    // and the items can name a product by a number from 1 to 300. Services and payment forms below
    // follow the same rule.
    for (int p = 1; p <= kProdutos; ++p) {
        REG_DPL_PRODUTOS r{};
        r.lPonteiroProduto = static_cast<uint32_t>(p);
        Texto(r.cCodigo, std::to_string(1000 + p));
        Texto(r.cDescricao, "Produto " + std::to_string(p));
        Texto(r.cUnidade, "UN");
        produtos.Acrescenta(r);
    }
    CArquivoRegistros<REG_DPL_SERVICOS> servicos(nome(28));
    for (int s = 1; s <= kServicos; ++s) {
        REG_DPL_SERVICOS r{};
        r.lPonteiroServico = static_cast<uint32_t>(s);
        Texto(r.cCodigo, "S" + std::to_string(s));
        Texto(r.cDescricao, "Servico " + std::to_string(s));
        Texto(r.cUnidade, "HORA");
        servicos.Acrescenta(r);
    }
    CArquivoRegistros<REG_DPL_FORMAPGTO> formas(nome(16));
    for (int f = 1; f <= kFormas; ++f) {
        REG_DPL_FORMAPGTO r{};
        r.iPonteiroFormaPgto = static_cast<uint16_t>(f);
        Texto(r.cNome, "Forma " + std::to_string(f));
        formas.Acrescenta(r);
    }
}

// Coupon `n` of the month (the `k`-th of its day), with its items,
// instalments, cheque and consumer, appended to the movement files.
REG_DPL_CX_CC EscreveCupomPaf(int n, int k, uint16_t data, uint32_t& coo, CArquivoRegistros<REG_DPL_CX_CC>& cupons,
                              CArquivoRegistros<REG_DPL_CX_CI>& itens, CArquivoRegistros<REG_DPL_CX_CP>& parcelas,
                              CArquivoRegistros<REG_DPL_CX_CP_CHQ>& cheques, CZTArqDyn& textos) {
    // COO and CCF run apart: `coo` is shared with the supply and Z entries, while the CCF counts
    // coupons only. The month's first coupon has COO 2, after the supply's 1, and CCF 1.
    REG_DPL_CX_CC c{};
    c.lNumeroCupom = static_cast<int32_t>(++coo);
    c.lNumeroCCF = n + 1;
    c.iPonteiroECF = 1;
    c.iDataEmissao = data;
    c.lHoraEmissao = 80000 + k * 10;
    // Taken ahead of the append at the end of this function, because the items, instalments and
    // cheques written first point back to the coupon. No other coupon may be appended in between.
    c.lPosFisica = cupons.Proximo();
    c.cStatus = n % 20 == 19 ? 1 : 0;
    // The coupon keeps just the first item's position and the count, so its five items must be
    // appended one after the other.
    c.lPonteiroItens = itens.Proximo();
    for (int j = 0; j < 5; ++j) {
        REG_DPL_CX_CI i{};
        // Only the last item of a coupon can be a service, on coupons 0, 5, 10 and so on.
        const bool servico = j == 4 && n % 5 == 0;
        i.cTipo = servico ? 1 : 0;
        // The pointer stays within 1 to 300 for products and 1 to 30 for services. The step of 31
        // keeps the products of one coupon distinct: coupon 1 sells 8, 39, 70, 101 and 132.
        i.lPonteiroProduto = servico ? 1 + n % kServicos : 1 + (n * 7 + j * 31) % kProdutos;
        // Quantities alternate between one and two units, 10000 standing for one, as the final
        // value below shows. The five items add up to 100000 + 400000 + 300000 + 800000 + 500000 =
        // 2100000.
        i.vQuantidade = 10000 * (1 + j % 2);
        i.vValorUnitario = 100000 * (1 + j);
        i.vValorFinalVenda = i.vValorUnitario * (1 + j % 2);
        i.vAliquota = servico ? 50000 : (j % 2 ? 180000 : 70000);
        i.cSitTributariaECF = servico ? 'S' : 'T';
        i.cCancelado = c.cStatus;
        i.lPonteiroCupom = c.lPosFisica;
        i.lPosFisica = itens.Acrescenta(i);
        // A cancelled coupon keeps its full total too; the day's sums rely on it for the cancelled
        // value.
        c.vValorTotal += i.vValorFinalVenda;
    }
    c.iQtdItens = 5;
    // Even coupons have one instalment and odd ones two. The total of 2100000 divides exactly
    // either way, so the instalments add up to the coupon.
    const int quantas = 1 + n % 2;
    c.lPonteiroParcelas = 0;
    for (int p = 0; p < quantas; ++p) {
        REG_DPL_CX_CP q{};
        q.vValorParcela = c.vValorTotal / quantas;
        q.iPonteiroFormaPgto = static_cast<uint16_t>(1 + p);
        q.iDataVencimento = static_cast<uint16_t>(data + 30 * p);
        q.lPonteiroCupom = c.lPosFisica;
        // Position read ahead of the append because the cheque, written before its instalment, has
        // to point to it.
        q.lPosFisica = parcelas.Proximo();
        // A multiple of 8 is even, so a coupon with a cheque has a single instalment and a single
        // cheque.
        if (n % 8 == 0) {
            REG_DPL_CX_CP_CHQ ch{};
            ch.vValorCheque = q.vValorParcela;
            ch.lPonteiroCupom = c.lPosFisica;
            ch.lPonteiroParcela = q.lPosFisica;
            ch.iNrParcela = static_cast<uint16_t>(p + 1);
            Texto(ch.cCodBanco, "341");
            Texto(ch.cNrCheque, "000123");
            ch.lPosFisica = cheques.Acrescenta(ch);
            // The cheque goes to its file first, since its position must be in the instalment when
            // that is written.
            q.lPonteiroCHQ = ch.lPosFisica;
            q.iQtdCHQ = 1;
        }
        parcelas.Acrescenta(q);
        // Position 0 is the zero record, so 0 here means that no instalment has been noted yet;
        // later ones leave the first one's position in place.
        if (c.lPonteiroParcelas == 0) c.lPonteiroParcelas = q.lPosFisica;
    }
    c.iQtdParcelas = static_cast<uint16_t>(quantas);
    // The name goes to the dynamic text file and the coupon keeps its position there. Adding n to
    // 10000000000 keeps the document number at 11 digits.
    if (n % 10 == 0) {
        unsigned posicao = 0;
        if (GravaArqDyn(&textos, "Cliente " + std::to_string(n), &posicao) != 0) std::abort();
        c.lPosTexto = static_cast<int32_t>(posicao);
        Texto(c.cCPF_CNPJ, std::to_string(10000000000LL + n));
    }
    // Written last, when the total, the counts and the pointers are complete. It lands on the
    // position reserved in lPosFisica.
    cupons.Acrescenta(c);
    return c;
}

}  // namespace

// The month of the cash reports' benchmark as the till's local files of
// company `empresa` under the base folder `base` (ending with '/'), all on
// ECF 1. Each file is written as it goes: nothing of the month is held.
void EscreveMesLocalPaf(const std::string& base, const std::string& empresa) {
    // The folders must exist first: opening an output stream does not create them.
    fs::create_directories(base + "Movimentos");
    fs::create_directories(base + "Cadastros");
    const auto nome = [&](uint16_t n) { return NomeArquivoLocal(base, n, empresa); };
    EscreveCadastrosPaf(base, empresa);
    CArquivoRegistros<REG_DPL_CX_CC> cupons(nome(1));
    CArquivoRegistros<REG_DPL_CX_CI> itens(nome(3));
    CArquivoRegistros<REG_DPL_CX_CP> parcelas(nome(4));
    CArquivoRegistros<REG_DPL_CX_CP_CHQ> cheques(nome(5));
    CArquivoRegistros<REG_DPL_MAPA_RESUMO> mapas(nome(6));
    CArquivoRegistros<REG_DPL_MR_ALIQ> aliquotas(nome(7));
    CArquivoRegistros<REG_DPL_LOGCOO> log(nome(8));
    CZTArqDyn textos;
    if (AbreArqDyn(nome(2), &textos,
                   CZTArqDyn::modeCreate | CZTArqDyn::modeNoTruncate | CZTArqDyn::shareDenyWrite |
                       CZTArqDyn::modeReadWrite,
                   TRUE) != 0)
        std::abort();
    // One COO sequence for the whole month. In normal mode day 0 uses 1 for the supply, 2 to 501
    // for the coupons and 502 for the Z; day 1 starts at 503.
    uint32_t coo = 0;
    for (int dia = 0; dia < kDias; ++dia) {
        const auto data = static_cast<uint16_t>(kInicio + dia);
        REG_DPL_LOGCOO suprimento{};
        suprimento.cTipoOperacao = 3;
        suprimento.lCOO = ++coo;
        suprimento.iData = data;
        suprimento.lHora = 75900;
        suprimento.iPonteiroECF = 1;
        log.Acrescenta(suprimento);
        // The Mapa's range starts at the day's first coupon, after the supply entry: 2 on day 0.
        const uint32_t cooInicial = coo + 1;
        int64_t bruto = 0, cancelado = 0;
        for (int k = 0; k < kCuponsPorDia; ++k) {
            // Numbered through the month and not restarted by day, so the patterns of services,
            // cheques and cancellations carry on: the first coupon of day 1 is 500.
            const int n = dia * kCuponsPorDia + k;
            const REG_DPL_CX_CC c = EscreveCupomPaf(n, k, data, coo, cupons, itens, parcelas, cheques, textos);
            // The gross value includes the cancelled coupons, whose value is also kept apart. A
            // normal day has 500 × 2100000 gross, of which 25 coupons are cancelled.
            bruto += c.vValorTotal;
            if (c.cStatus == 1) cancelado += c.vValorTotal;
        }
        REG_DPL_MAPA_RESUMO z{};
        z.iPonteiroECF = 1;
        z.iDataMovimento = data;
        z.iContReducaoZ = static_cast<uint16_t>(dia + 1);
        z.lCOOInicial = static_cast<int32_t>(cooInicial);
        // The Z takes a COO of its own, which closes the range; its log entry below repeats this
        // number without advancing the counter.
        z.lCOOFinal = static_cast<int32_t>(++coo);
        z.vValorVendaBruta = bruto;
        z.vValorCancel = cancelado;
        // Points to the first of the two rate records appended next, which must stay together.
        z.lPonteiroAliq = aliquotas.Proximo();
        z.iQtdAliq = 2;
        for (uint16_t aliquota : {700, 1800}) {
            REG_DPL_MR_ALIQ a{};
            a.iAliq = aliquota;
            a.cEhAliquotaDeICMS = 1;
            // The gross is simply halved between the two rates; it is not summed from the items by
            // their own rates.
            a.vValorAliq = bruto / 2;
            aliquotas.Acrescenta(a);
        }
        mapas.Acrescenta(z);
        REG_DPL_LOGCOO reducao{};
        reducao.cTipoOperacao = 8;
        reducao.lCOO = coo;
        reducao.iData = data;
        reducao.lHora = 220000;
        reducao.iPonteiroECF = 1;
        log.Acrescenta(reducao);
    }
    // The record files are closed by their destructors on return, which writes out what the
    // streams still buffer. Read the month only after this function has returned.
    FechaArqDyn(&textos);
}

namespace {

// No window in a benchmark: a progress that always goes on.
class CDialogosBench : public IJQLDialogos {
public:
    bool PedePeriodo(const SPedidoPeriodo&, SPeriodoFiscal&) override { return false; }
    std::unique_ptr<IJQLProgresso> AbreProgresso(const std::string&, size_t) override {
        struct Segue : IJQLProgresso {
            bool Avanca(size_t) override { return true; }
        };
        return std::make_unique<Segue>();
    }
};

struct Ambiente {
    std::string base, saida;
};

// Builds the month on the first call and answers the same one afterwards. The cases call it before
// their timed loop, so its cost stays out of their times.
const Ambiente& Prepara() {
    static const Ambiente a = [] {
        Ambiente r;
        // mkdtemp writes the final name over the X's, hence the modifiable string.
        std::string raiz = fs::temp_directory_path().string() + "/zt-bench-XXXXXX";
        if (!mkdtemp(raiz.data())) std::abort();
        // An atexit handler cannot capture, so the path lives in a static. It is constructed
        // before the handler is registered, and is therefore destroyed only after the handler has
        // run.
        static std::string apagar;
        apagar = raiz;
        std::atexit([] {
            std::error_code erro;
            fs::remove_all(apagar, erro);
        });
        // The last argument replaces a ZT_ROOT already in the environment.
        setenv("ZT_ROOT", raiz.c_str(), 1);
        // The final '/' is needed: folder names are appended directly to this path.
        r.base = raiz + "/c/Base-ECF-Duplano/";
        r.saida = raiz + "/PAF/";
        fs::create_directories(r.saida);
        if (!JQLGaranteChaveAssinatura(raiz + "/chave.pem")) std::abort();
        JQLDefineDialogos(std::make_shared<CDialogosBench>());
        EscreveMesLocalPaf(r.base, kEmpresa);
        return r;
    }();
    return a;
}

// The peak belongs to the process and does not go down, so a case's figure includes the month's
// setup and the cases run before it. To compare the memory of one case, select it alone. Linux
// gives ru_maxrss in kilobytes.
double PicoMemoriaMB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

void MovimentosDoMes(benchmark::State& state) {
    const Ambiente& a = Prepara();
    // Message boxes go to this script instead of a window, and the text of the last one becomes
    // the case's error.
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    SMovimentosECF m;
    m.pastaBase = a.base;
    m.empresa = kEmpresa;
    m.ecf = 1;
    m.inicio = kInicio;
    // The last day is included: 1 to 30 March 2026 in normal mode, 1 to 2 March in short mode.
    m.fim = kInicio + kDias - 1;
    m.empresaFiscal = {"11222333000181", "110042490114", "", "Bench Ltda"};
    m.serie = "BE01";
    m.marca = "Bematech";
    m.modelo = "MP-4000 TH FI";
    m.versao = "5.2 ERP 5.27";
    const std::string caminho = a.saida + "Movimentos_BE01_01032026.txt";
    SContagemMovimentos n;
    for (auto _ : state) {
        std::error_code ec;
        // Each pass starts with no file of this name. The error code is ignored because the first
        // pass finds none to remove.
        fs::remove(caminho, ec);
        ArquivosGerados gerados;
        if (!GravaMovimentosECF(m, caminho, gerados, &n)) {
            state.SkipWithError(caixas->last().text.c_str());
            break;
        }
    }
    size_t linhas = 0;
    for (uint32_t k : n.registros) linhas += k;
    // A run that left coupons out would look fast, so the count must match the month: 15,000, or
    // 20 in short mode. It is read after the loop and has to be that of one pass, not the sum of
    // the passes.
    if (n.registros[4] != static_cast<uint32_t>(kDias * kCuponsPorDia)) state.SkipWithError("coupons missing");
    state.counters["Linhas"] = static_cast<double>(linhas + 1);
    std::error_code ec;
    state.counters["MB"] = static_cast<double>(fs::file_size(caminho, ec)) / 1e6;
    state.counters["RSS_MB"] = PicoMemoriaMB();
}

// The sales of the period over the month: the local files read, the lines
// made as they are written, the file signed.
void SintegraDoMes(benchmark::State& state) {
    const Ambiente& a = Prepara();
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    SEstabelecimentoSintegra e;
    e.cnpj = "11222333000181";
    e.inscricaoEstadual = "110042490114";
    e.razaoSocial = "Bench Ltda";
    e.municipio = "Porto Velho";
    e.uf = "RO";
    const std::string caminho = a.saida + "Sintegra_BE01_01032026.txt";
    // Kept outside the loop because the file object it comes from ends with each pass.
    size_t linhas = 0;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(caminho, ec);
        // Reading the local files is part of the timed work here, so this case compares directly
        // with the floor.
        const SMovimentosSintegra m = LeMovimentosSintegra(a.base, kEmpresa);
        const CArquivoSintegra arquivo(m, e, kInicio, kInicio + kDias - 1, 1, "BE01");
        linhas = arquivo.Linhas();
        ArquivosGerados gerados;
        if (!GravaArquivoSintegra(arquivo, caminho, gerados)) {
            state.SkipWithError(caixas->last().text.c_str());
            break;
        }
    }
    state.counters["Linhas"] = static_cast<double>(linhas);
    std::error_code ec;
    state.counters["MB"] = static_cast<double>(fs::file_size(caminho, ec)) / 1e6;
    state.counters["RSS_MB"] = PicoMemoriaMB();
}

// Reads a file record by record, from position 1 to skip the zero record, and answers how many
// there were. R must be the type the file was written with, since its size sets the record length.
// A failure aborts the program.
template <class R>
size_t LeTodos(const std::string& caminho) {
    CZTArqEx arquivo;
    arquivo.SetUsaCatalogo(0);
    arquivo.SetLimpaCacheAposGravar(false);
    if (arquivo.Abre(caminho.c_str(), 'L', sizeof(R), 0, 1) != 0) std::abort();
    arquivo.AlocaCache(1 << 16);
    const int n = arquivo.GetQuantidadeRegistros();
    R r{};
    for (int i = 1; i <= n; ++i) {
        if (arquivo.LeRegistro(i, &r) != 0) std::abort();
        // Keeps the compiler from dropping reads whose result nobody uses.
        benchmark::DoNotOptimize(r);
    }
    return static_cast<size_t>(n);
}

// The floor: every record of the month's local files read once.
void LeituraDoMes(benchmark::State& state) {
    const Ambiente& a = Prepara();
    const auto nome = [&](uint16_t n) { return NomeArquivoLocal(a.base, n, kEmpresa); };
    for (auto _ : state) {
        // Covers the seven movement record files. The consumers' texts in file 2 and the master
        // data are not part of this floor.
        const size_t cupons = LeTodos<REG_DPL_CX_CC>(nome(1));
        LeTodos<REG_DPL_CX_CI>(nome(3));
        LeTodos<REG_DPL_CX_CP>(nome(4));
        LeTodos<REG_DPL_CX_CP_CHQ>(nome(5));
        LeTodos<REG_DPL_MAPA_RESUMO>(nome(6));
        LeTodos<REG_DPL_MR_ALIQ>(nome(7));
        LeTodos<REG_DPL_LOGCOO>(nome(8));
        if (cupons != static_cast<size_t>(kDias * kCuponsPorDia)) state.SkipWithError("coupons missing");
    }
    state.counters["RSS_MB"] = PicoMemoriaMB();
}

}  // namespace

// The iteration count is fixed, so the minimum time does not apply to these cases, even the one
// that short mode adds. The floor is registered first and so runs before the others, which keeps
// their memory out of its peak.
BENCHMARK(LeituraDoMes)->Iterations(Curto(3, 1))->Unit(benchmark::kMillisecond);
BENCHMARK(MovimentosDoMes)->Iterations(Curto(3, 1))->Unit(benchmark::kMillisecond);
BENCHMARK(SintegraDoMes)->Iterations(Curto(3, 1))->Unit(benchmark::kMillisecond);

ZT_BENCHMARK_MAIN()
