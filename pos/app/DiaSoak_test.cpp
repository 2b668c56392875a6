// The crash soak: the scripted day at the till (zt-dia-soak, the real program
// and its main window) run in processes of its own, each killed (SIGKILL) at
// a kill point the seed picks, or inside the printer command that follows it;
// every next process starts the till again (after a kill now and then with
// the printer silent through its start), lets its start recover and goes
// on with the day from the step after the last one recorded. The day
// includes the soak's own sales (an instalment plan with cash change,
// coupons across midnight by card and in cash) and a bill paid by TEF from
// the administrative menu. A day ends with
// its closing (Z reduction, Mapa Resumo, upload); the next day runs on the
// same machine one date later, until the kills asked were made. The last day
// is then finished without a kill and everything is checked from the
// outside: the printer's journal and counters, the central database, the TEF
// manager's ledger. The seed and the number of kills come from
// ZT_SOAK_SEMENTE and ZT_SOAK_MORTES (scripts/soak-dia sets them); a failure
// prints the command that replays it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/PagamentoEsperado.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr uint32_t kSementePadrao = 20261214;
constexpr int kMortesPadrao = 30;
// A kill falls within this many kill points of its step's start (more than
// any one step passes).
constexpr long kJanelaPontos = 60;
// Coupon 3's pre-sale is dated on the first day, with its instalments due 30
// and 60 days later: the days stay within the first due date.
constexpr int kDiasMaximo = 29;
// Rounds of the day's coupons before its closing: more kills per day for a
// long soak, so its days stay within kDiasMaximo (about 7 kills a round).
int Rodadas(int mortes) { return 1 + mortes / 150; }

std::string Programa() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt-dia-soak").string();
}

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

long Ambiente(const char* nome, long padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? std::atol(v) : padrao;
}

// Runs the day until it ends or is killed; with `marca`, the day arms the
// printer to stop in a commit and is killed once the printer stopped there.
int ExecutaDia(const SAmbienteFilho& ambiente, const std::string& marca) {
    const pid_t filho = IniciaFilho(Programa(), "dia", ambiente);
    int status = 0;
    for (;;) {
        const pid_t fim = ::waitpid(filho, &status, marca.empty() ? 0 : WNOHANG);
        if (fim == filho) return status;
        if (std::filesystem::exists(marca)) {
            ::kill(filho, SIGKILL);
            ::waitpid(filho, &status, 0);
            return status;
        }
        ::usleep(2000);
    }
}

// The fiscal coupons on the printer's journal.
int CuponsImpressos() {
    const std::string jornal = Le(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
    int n = 0;
    for (size_t p = jornal.find("@DOC CF "); p != std::string::npos; p = jornal.find("@DOC CF ", p + 1)) ++n;
    return n;
}

// The machine prepared as the soak prepares it; false with the status.
bool Prepara(const SAmbienteFilho& limpo) {
    const int preparo = ExecutaFilho(Programa(), "prepara", limpo);
    std::filesystem::create_directories(ZtPath("soak"));   // where the day leaves its marks
    return WIFEXITED(preparo) && WEXITSTATUS(preparo) == 0;
}

// The environment of a day's run with no kill asked.
SAmbienteFilho AmbienteLimpo() {
    SAmbienteFilho limpo;
    limpo.remover = {"ZT_PONTO_MORTE",     "ZT_TEF_PONTO_MORTE", "ZT_SOAK_MORRE_EM", "ZT_SOAK_MORRE_PASSO",
                     "ZT_SOAK_MORRE_NO",   "ZT_SOAK_PAUSA_ARQ",  "ZT_SOAK_DIA",      "ZT_SOAK_ATE",
                     "ZT_SOAK_SILENCIO_INICIO"};
    return limpo;
}

// Every day was closed, so uploaded: the central database speaks for the
// local files the upload emptied.
std::vector<SViolacao> VerificaDiasFechados() {
    CZTAppInfo app;
    EXPECT_TRUE(CVendaroDados().LeControle(&app.GetControle()));
    SOpcoesVerificaDia opcoes =
        OpcoesVerificaDia(app, kEmpresaDemo, static_cast<uint16_t>(app.GetControle().iPonteiroECF), "bematech-COM1");
    opcoes.baseCentral = true;
    return VerificaDia(opcoes);
}

// The printed coupons against what was typed in the phase that opened each
// (soak/coos, written by every run): their items (named "cupom-esperado"),
// then their payments, stored instalments and cheques and promissory notes,
// and every coupon's payments against what its step typed (printed, stored,
// exported).
std::string ConfereCuponsDigitados() {
    CBaseCentral base;
    if (!base.Abre()) return "cupom-esperado: base central fechada";
    cupom_esperado::SCadastroDemo cadastro;
    std::string erro;
    if (!cupom_esperado::LeCadastroDemo(base, kEmpresaDemo, 1, &cadastro, &erro)) return "cupom-esperado: " + erro;
    const auto documentos = JornalImpressora("bematech-COM1");
    const auto inicios = cupom_esperado::LeIniciosFase(Le(ZtPath("soak/coos")));
    const std::string d = cupom_esperado::ConfereCuponsPorFase(cadastro, "Bematech", documentos, inicios);
    return (d.empty() ? d : "cupom-esperado:\n" + d) +
           cupom_esperado::ConferePagamentosPorFase(base, kEmpresaDemo, documentos, inicios) +
           pagamento_esperado::ConferePagamentosDigitados(base, kEmpresaDemo, cadastro, "Bematech", documentos, inicios);
}

class DiaSoak : public ZtRootTest {};

// The day through the real program killed once at each named point of its
// closings and cancellations, in the day's order, every next start a fresh
// process of the program that recovers what the kill left: the closing
// killed before its stored step and before its export; the last coupon's
// cancellation before the printer, right after it, before the store and
// after it; the stored card coupon whose receipt was refused, right after
// the printer cancelled it and after its step said so; the open coupon's
// cancellation right after the store. At the day's end the printer's
// journal, the local and central copies, the export folder and the TEF
// ledger agree.
TEST_F(DiaSoak, KilledAtEachClosingAndCancellationPointTheNextStartFinishesIt) {
    const SAmbienteFilho limpo = AmbienteLimpo();
    ASSERT_TRUE(Prepara(limpo));
    const char* pontos[] = {morte::FechamentoGravado,
                            morte::FechamentoExportado,
                            morte::CancelamentoUltimoAntesImpressora,
                            morte::CancelamentoUltimoImpressora,
                            morte::CancelamentoUltimoAntesGravar,
                            morte::CancelamentoUltimoGravado,
                            morte::CancelamentoFechadoImpressora,
                            morte::CanceladoImpressora,
                            morte::CancelamentoGravado};
    SAmbienteFilho dia = limpo;
    dia.definir = {{"ZT_SOAK_DIA", "0"}, {"ZT_DIA_VENDAS_SOAK", "1"}};
    for (const char* ponto : pontos) {
        SCOPED_TRACE(ponto);
        SAmbienteFilho ambiente = dia;
        ambiente.definir.push_back({"ZT_SOAK_MORRE_NO", ponto});
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
        const int status = ExecutaDia(ambiente, "");
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_NE(Le(ZtPath("soak/ponto")).find(std::string("\n") + ponto + "\n"), std::string::npos);
    }
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    const int fim = ExecutaDia(dia, "");
    ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << "status " << fim;
    ASSERT_EQ(CDiaRoteiro::PassosFeitos(), CDiaRoteiro::Passos().size());
    const auto violacoes = VerificaDiasFechados();
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
    EXPECT_EQ(ConfereCuponsDigitados(), "");
}

// Coupon 3 killed at each point of its pre-sale (taken; its coupon open;
// the coupon named in it), the next start in a fresh process with the
// printer silent: what the kill left waits for the printer, and once it
// answers the step sells the pre-sale again (a coupon left open is cancelled
// first). The coupon sold again is the customer's typed before the pre-sale
// (CLI1001, the seed's), in the store and in his financial position (its
// cheque and its ticket instalment), its ticket instalment prints its one
// promissory note, and the pre-sales are issued once: the one sold names
// its coupon, and none is left taken with no coupon or naming the cancelled
// one.
struct CasoPreVendaMorta {
    const char* nome;
    const char* ponto;
    bool cupomAberto;   // the kill left a coupon open on the printer
};

class PreVendaMorta : public DiaSoak, public ::testing::WithParamInterface<CasoPreVendaMorta> {};

TEST_P(PreVendaMorta, SilentStartThenTheStepSellsItOnceToItsCustomer) {
    const CasoPreVendaMorta caso = GetParam();
    const SAmbienteFilho limpo = AmbienteLimpo();
    ASSERT_TRUE(Prepara(limpo));
    const auto& passos = CDiaRoteiro::Passos();
    const size_t depoisCupom3 = CDiaRoteiro::IndicePasso("cupom-3") + 1;
    ASSERT_LT(depoisCupom3, passos.size());
    SAmbienteFilho dia = limpo;
    dia.definir = {{"ZT_SOAK_DIA", "0"}, {"ZT_DIA_VENDAS_SOAK", "1"}, {"ZT_SOAK_ATE", passos[depoisCupom3]}};
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    SAmbienteFilho morte = dia;
    morte.definir.push_back({"ZT_SOAK_MORRE_NO", caso.ponto});
    morte.definir.push_back({"ZT_SOAK_MORRE_PASSO", "cupom-3"});
    const int morta = ExecutaDia(morte, "");
    ASSERT_TRUE(WIFSIGNALED(morta) && WTERMSIG(morta) == SIGKILL) << "status " << morta;
    const auto antes = JornalImpressora("bematech-COM1");
    ASSERT_FALSE(antes.empty());
    const int cooAberto = antes.back().coo + 1;   // the open coupon (not yet on the journal), or the next

    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    SAmbienteFilho silencio = dia;
    silencio.definir.push_back({"ZT_SOAK_SILENCIO_INICIO", "1"});
    const int fim = ExecutaDia(silencio, "");
    ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << "status " << fim;
    ASSERT_EQ(CDiaRoteiro::PassosFeitos(), depoisCupom3);

    // On the journal: the open coupon cancelled, then the coupon sold again
    // (paid Cheque 10,03 and Ticket 10,03) and its notes.
    const auto documentos = JornalImpressora("bematech-COM1");
    int cooVendido = 0;
    size_t posicao = 0;
    bool canceladoAberto = false;
    for (size_t n = 0; n < documentos.size(); ++n) {
        const SDocumentoJornal& d = documentos[n];
        if (d.tipo != "CF" || d.coo < cooAberto) continue;
        if (d.texto.find("\n=X\x1f") != std::string::npos) {
            canceladoAberto = canceladoAberto || d.coo == cooAberto;
            continue;
        }
        if (d.texto.find("\n=P\x1f" "Cheque") != std::string::npos) {
            cooVendido = d.coo;
            posicao = n;
        }
    }
    EXPECT_EQ(canceladoAberto, caso.cupomAberto) << "COO " << cooAberto;
    ASSERT_GE(cooVendido, caso.cupomAberto ? cooAberto + 1 : cooAberto);
    char cooTexto[16];
    std::snprintf(cooTexto, sizeof cooTexto, "%06d", cooVendido);
    int notas = 0;
    for (size_t m = posicao + 1; m < documentos.size() && documentos[m].tipo != "CF"; ++m)
        if (documentos[m].tipo == "RG" && documentos[m].texto.find("PROMISS") != std::string::npos &&
            documentos[m].texto.find(std::string("COO do Cupom Fiscal:          ") + cooTexto) != std::string::npos)
            ++notas;
    EXPECT_EQ(notas, 1) << "COO " << cooVendido;

    // The customer as the seed holds him.
    CBaseCentral base;
    ASSERT_TRUE(base.Abre());
    const std::string empresa = kEmpresaDemo, codigo = dia_roteiro::kClientePreVenda;
    long long cliente = 0;
    base.Sessao() << "SELECT ponteiro FROM cliente WHERE empresa = :e AND codigo = :c", soci::use(empresa),
        soci::use(codigo), soci::into(cliente);
    ASSERT_GT(cliente, 0);
    int guardados = 0;
    for (const REG_DPL_CX_CC& c : RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC)) {
        if (c.lNumeroCupom != cooVendido) continue;
        ++guardados;
        EXPECT_EQ(c.lPonteiroCliente, cliente) << "COO " << cooVendido;
    }
    EXPECT_EQ(guardados, 1);
    // The cheque and the ticket instalment in his financial position, keyed
    // "ECF-day-COO-instalment".
    std::vector<std::string> chaves;
    const std::string sufixo = "-" + std::to_string(cooVendido) + "-";
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT chave FROM posicao_financeira WHERE empresa = :e AND cliente = :c ORDER BY chave",
         soci::use(empresa), soci::use(cliente));
    for (const soci::row& l : linhas) {
        const std::string chave = ZtTextoBruto(l, 0);
        if (chave.find(sufixo) != std::string::npos) chaves.push_back(chave.substr(chave.rfind('-') + 1));
    }
    EXPECT_EQ(chaves, (std::vector<std::string>{"1", "2"}));
    // The pre-sales: the one issued names the coupon sold; any other was given back.
    int emitidas = 0;
    for (uint32_t n = dia_roteiro::kPosicaoPreVenda;; ++n) {
        tagREG_JQ_APLPS p{};
        if (!LePreVendaCentral(base, kEmpresaDemo, n, MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda), &p))
            break;
        if (p.cECFNF == 0 && p.cStatus == 0) continue;
        ++emitidas;
        EXPECT_EQ(p.cStatus, 0) << "pré-venda " << n;
        EXPECT_EQ(p.lNumeroCupom, static_cast<uint32_t>(cooVendido)) << "pré-venda " << n;
    }
    EXPECT_EQ(emitidas, 1);
}

INSTANTIATE_TEST_SUITE_P(Pontos, PreVendaMorta,
                         ::testing::Values(CasoPreVendaMorta{"Tomada", morte::PreVendaAposTomada, false},
                                           CasoPreVendaMorta{"CupomAberto", morte::PreVendaAposAbertura, true},
                                           CasoPreVendaMorta{"CupomNomeado", morte::PreVendaAposRegravacao, true}),
                         [](const ::testing::TestParamInfo<CasoPreVendaMorta>& i) { return std::string(i.param.nome); });

// The soak's bill payment by TEF (step contas-tef) killed once at each named
// point it passes and once inside its receipt's printing (the printer
// stopped in its first commit of the step), every next start a fresh process
// of the program that settles what the kill left; the last run pays the bill
// and checks it itself (one approval confirmed, its receipt twice in one
// managerial report). Then every bill approval of the ledger ended once, a
// confirmed one with its receipt on the journal, and the day is sound.
TEST_F(DiaSoak, KilledInTheBillPaymentTheNextStartSettlesItOnce) {
    const SAmbienteFilho limpo = AmbienteLimpo();
    ASSERT_TRUE(Prepara(limpo));
    SAmbienteFilho dia = limpo;
    dia.definir = {{"ZT_SOAK_DIA", "0"}, {"ZT_DIA_VENDAS_SOAK", "1"}};
    // Each kill's bill approval as the next start ends it: undone while the
    // receipt is not printed and the confirmation not decided (also when the
    // printer stopped inside the receipt), confirmed once it was decided.
    struct Morte {
        const char* ponto;   // null: inside the receipt's printing
        const char* fim;
    };
    const Morte mortes[] = {{morte::TEFRequisicaoCopiada, "DESFEITA"},   {morte::TEFResposta, "DESFEITA"},
                            {morte::TEFComprovanteGuardado, "DESFEITA"}, {morte::TEFConfirmando, "CONFIRMADA"},
                            {morte::TEFConfirmacaoColocada, "CONFIRMADA"}, {morte::ContasConfirmada, "CONFIRMADA"},
                            {morte::ContasLimpa, "CONFIRMADA"},          {nullptr, "DESFEITA"}};
    std::vector<std::string> fins;
    for (const Morte& m : mortes) {
        const char* ponto = m.ponto;
        fins.push_back(m.fim);
        SCOPED_TRACE(ponto ? ponto : "na impressora");
        SAmbienteFilho ambiente = dia;
        ambiente.definir.push_back({"ZT_SOAK_MORRE_PASSO", "contas-tef"});
        const std::string marca = ponto ? "" : ZtPath("soak/parado-contas");
        if (ponto) {
            ambiente.definir.push_back({"ZT_SOAK_MORRE_NO", ponto});
        } else {
            ambiente.definir.push_back({"ZT_SOAK_MORRE_EM", "0"});
            ambiente.definir.push_back({"ZT_SOAK_PAUSA_ARQ", marca});
        }
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
        const int status = ExecutaDia(ambiente, marca);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        if (ponto) EXPECT_EQ(Le(ZtPath("soak/ponto")), std::string("contas-tef\n") + ponto + "\n");
        else EXPECT_TRUE(std::filesystem::exists(marca));
    }
    fins.push_back("CONFIRMADA");   // the last run's
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    const int fim = ExecutaDia(dia, "");
    ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << "status " << fim << "\n" << Le(ZtPath("dia/falhas.txt"));
    ASSERT_EQ(CDiaRoteiro::PassosFeitos(), CDiaRoteiro::Passos().size());
    // The manager's ledger: the bill approvals in order, each ended once as above.
    std::map<std::string, std::string> fimPorNsu;
    std::vector<std::string> contas;
    std::istringstream razao(Le(ZtPath("tefsim/ledger")));
    for (std::string linha; std::getline(razao, linha);) {
        const size_t n = linha.find(" nsu=");
        if (n == std::string::npos) continue;
        const std::string tipo = linha.substr(0, linha.find(' ')), nsu = linha.substr(n + 5, 6);
        if (tipo == "APROVADA" && linha.find(" op=CONTAS") != std::string::npos) contas.push_back(nsu);
        else if (tipo == "CONFIRMADA" || tipo == "DESFEITA") fimPorNsu[nsu] += (fimPorNsu[nsu].empty() ? "" : "+") + tipo;
    }
    std::vector<std::string> vistos;
    for (const std::string& nsu : contas) vistos.push_back(fimPorNsu[nsu]);
    EXPECT_EQ(vistos, fins) << Le(ZtPath("tefsim/ledger"));
    const auto violacoes = VerificaDiasFechados();
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
    EXPECT_EQ(ConfereCuponsDigitados(), "");
}

TEST_F(DiaSoak, KilledAnywhereTheDayLosesAndDoublesNothing) {
    const auto semente = static_cast<uint32_t>(Ambiente("ZT_SOAK_SEMENTE", kSementePadrao));
    const int alvo = static_cast<int>(Ambiente("ZT_SOAK_MORTES", kMortesPadrao));
    const std::string repete = "scripts/soak-dia " + std::to_string(semente) + " " + std::to_string(alvo);
    std::cout << "soak: semente " << semente << ", " << alvo << " mortes (repetir: " << repete << ")" << std::endl;
    SCOPED_TRACE("repetir: " + repete);
    const auto inicio = std::chrono::steady_clock::now();

    const SAmbienteFilho limpo = AmbienteLimpo();
    ASSERT_TRUE(Prepara(limpo));

    std::mt19937 gerador(semente);
    int mortes = 0, pausas = 0, dia = 0, corridas = 0, rodada = 0, silencios = 0;
    const int rodadas = Rodadas(alvo);
    const auto& passos = CDiaRoteiro::Passos();
    // A round of the day's coupons: the cashier takes the till, sells, hands it back.
    const size_t inicioRodada = CDiaRoteiro::IndicePasso("troca-caixa");
    const size_t depoisCupons = CDiaRoteiro::IndicePasso("suprimento");
    ASSERT_LT(depoisCupons, passos.size());
    std::map<std::string, int> porPasso;   // kills by the day's step
    std::map<std::string, int> porPonto;   // kills by the kill point passed last
    const bool detalhe = std::getenv("ZT_SOAK_DETALHE") != nullptr;
    auto ambienteDoDia = [&] {
        SAmbienteFilho a = limpo;
        a.definir = {{"ZT_SOAK_DIA", std::to_string(dia)}, {"ZT_DIA_VENDAS_SOAK", "1"}};
        if (rodada + 1 < rodadas) a.definir.push_back({"ZT_SOAK_ATE", "suprimento"});
        // The printer's clock at the day's date, with no pause left armed.
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(dia);
        return a;
    };
    // Kills aimed by phase. Each pass over the day's steps (a round, or the
    // whole day) plans a few kills: the phases killed least so far among
    // the program's start ("inicio", where it recovers what a kill left) and
    // the steps the pass reaches (ties by the seed), in the day's order. A run
    // aims at the next planned step, or at the start when a start kill is
    // planned and the run before was killed (so there is something to
    // recover); a kill moves the plan on past it, so the day always gets
    // further, and a pass whose plan is spent runs to its end. A kill aimed
    // at a phase falls in it (a phase left before the point aimed at is
    // killed as it ends), and the least killed phases are aimed at first: so
    // every phase of the day gets kills, whatever the seed.
    const size_t mortesPorPasse = std::max<size_t>(4, (static_cast<size_t>(alvo) + 16 * rodadas - 1) / (16 * rodadas));
    std::vector<std::string> plano;   // the steps planned, in the day's order
    int inicios = 0;                  // start kills planned in this pass
    bool anteriorMorta = false;       // the run before was killed
    bool planejado = false;
    const auto ordem = [&](const std::string& fase) {
        return fase == "inicio" ? 0
                                : 1 + static_cast<long>(std::find(passos.begin(), passos.end(), fase) - passos.begin());
    };
    const auto planeja = [&]() {
        std::vector<std::string> fases = {"inicio"};
        const size_t ate = rodada + 1 < rodadas ? depoisCupons : passos.size();
        for (size_t i = CDiaRoteiro::PassosFeitos(); i < ate; ++i) fases.push_back(passos[i]);
        plano.clear();
        std::map<std::string, int> miradas = porPasso;   // the kills made, and those planned here
        for (size_t k = 0; k < mortesPorPasse; ++k) {
            std::vector<std::string> menos;
            int minimo = 0;
            for (const std::string& fase : fases) {
                // The first kill of a pass falls in a step: a start kill needs a killed run before it.
                if (k == 0 && fase == "inicio") continue;
                const int n = miradas[fase];
                if (menos.empty() || n < minimo) {
                    menos = {fase};
                    minimo = n;
                } else if (n == minimo) {
                    menos.push_back(fase);
                }
            }
            plano.push_back(menos[gerador() % menos.size()]);
            ++miradas[plano.back()];
        }
        std::stable_sort(plano.begin(), plano.end(),
                         [&](const std::string& a, const std::string& b) { return ordem(a) < ordem(b); });
        inicios = static_cast<int>(std::count(plano.begin(), plano.end(), std::string("inicio")));
        plano.erase(std::remove(plano.begin(), plano.end(), std::string("inicio")), plano.end());
        planejado = true;
    };
    const auto pontosDoPasso = [&](const std::string& passo) {
        std::ifstream e(ZtPath("soak/pontos"));
        std::string nome;
        long n = 0;
        while (e >> nome >> n)
            if (nome == passo) return std::min(n, kJanelaPontos);   // 0: begun, never passing a point
        return 3L;   // not seen yet: early in the step
    };
    while (mortes < alvo) {
        ASSERT_LT(dia, kDiasMaximo) << "dias demais para " << alvo << " mortes";
        if (!planejado) planeja();
        // Planned steps the day has passed already are dropped.
        while (!plano.empty() &&
               ordem(plano.front()) < ordem(passos[std::min(CDiaRoteiro::PassosFeitos(), passos.size() - 1)]))
            plano.erase(plano.begin());
        const bool noInicio = inicios > 0 && anteriorMorta;
        const bool mira = noInicio || !plano.empty();
        const std::string passoAlvo = noInicio ? "inicio" : mira ? plano.front() : "";
        // A step that passes no kill point is killed inside its first
        // printer command (N 0: the printer armed as the step begins).
        const long pontos = mira ? pontosDoPasso(passoAlvo) : 0;
        const bool semPontos = mira && !noInicio && pontos == 0;
        const bool pausa = mira && (semPontos || gerador() % 4 == 0);
        const long em = !mira || semPontos ? 0 : 1 + static_cast<long>(gerador() % static_cast<unsigned long>(std::max(1L, pontos)));
        const std::string marca = pausa ? ZtPath("soak/parado-" + std::to_string(mortes)) : "";
        SAmbienteFilho ambiente = ambienteDoDia();
        if (mira) {
            ambiente.definir.push_back({"ZT_SOAK_MORRE_EM", std::to_string(em)});
            ambiente.definir.push_back({"ZT_SOAK_MORRE_PASSO", passoAlvo});
            if (noInicio)
                --inicios;
            else
                plano.erase(plano.begin());
        }
        if (pausa) ambiente.definir.push_back({"ZT_SOAK_PAUSA_ARQ", marca});
        // After a kill the printer is now and then silent while the till
        // starts: what the kill left waits, and nothing is sold over it.
        const bool silencio = anteriorMorta && gerador() % 3 == 0;
        if (silencio) {
            ambiente.definir.push_back({"ZT_SOAK_SILENCIO_INICIO", "1"});
            ++silencios;
        }
        const size_t feitos = CDiaRoteiro::PassosFeitos();
        std::filesystem::remove(ZtPath("soak/ponto"));
        if (detalhe)
            std::cout << "  corrida: dia " << dia << ", passo " << feitos << ", morre no ponto " << em << " de "
                      << passoAlvo << (pausa ? " (na impressora)" : "") << std::endl;
        const auto antes = std::chrono::steady_clock::now();
        const int status = ExecutaDia(ambiente, marca);
        ++corridas;
        if (detalhe)
            std::cout << "    " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - antes).count()
                      << " ms, passo " << CDiaRoteiro::PassosFeitos() << std::endl;
        anteriorMorta = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (anteriorMorta) {
            ++mortes;
            std::istringstream ponto(Le(ZtPath("soak/ponto")));
            std::string passo, nome, fimDaFase;
            std::getline(ponto, passo);
            std::getline(ponto, nome);
            std::getline(ponto, fimDaFase);   // "fim": killed as the phase ended, not in the printer
            const bool naImpressora = pausa && fimDaFase != "fim";
            if (naImpressora) ++pausas;
            ++porPasso[passo.empty() ? "?" : passo];
            ++porPonto[(nome.empty() ? "?" : nome.rfind("(fim da fase", 0) == 0 ? "(fim da fase)" : nome) +
                       (naImpressora ? " (na impressora)" : "")];
            if (detalhe) std::cout << "    morta em " << passo << ": " << nome << std::endl;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "o dia " << dia << " parou com " << status << " a partir do passo " << feitos << " depois de "
            << mortes << " mortes";
        planejado = false;
        if (rodada + 1 < rodadas) {
            // The round's coupons done: another round on the same day.
            ASSERT_EQ(CDiaRoteiro::PassosFeitos(), depoisCupons);
            ++rodada;
            std::ofstream(ZtPath("dia/progresso"), std::ios::trunc) << inicioRodada << "\n";
            continue;
        }
        ASSERT_EQ(CDiaRoteiro::PassosFeitos(), passos.size());
        // The day ended with its closing before the next kill: the next one.
        ++dia;
        rodada = 0;
        std::ofstream(ZtPath("dia/progresso"), std::ios::trunc) << "0\n";
    }

    // The last day to its closing, without a kill. A day whose closing the
    // last kill cut after its Z was closed by the start, which does not
    // upload (the next closing does): the day after it then runs whole.
    if (ReducoesZImpressora("bematech-COM1") > dia) {
        ++dia;
        std::ofstream(ZtPath("dia/progresso"), std::ios::trunc) << "0\n";
    }
    rodada = rodadas;
    const int fim = ExecutaDia(ambienteDoDia(), "");
    ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << "status " << fim;
    ASSERT_EQ(CDiaRoteiro::PassosFeitos(), CDiaRoteiro::Passos().size());

    const double segundos =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::cout << "soak: " << mortes << " mortes (" << pausas << " dentro de um comando da impressora, " << silencios
              << " seguidas de um inicio com a impressora muda), "
              << corridas + 1 << " corridas, " << dia + 1 << " dias de " << rodadas << " rodada(s), " << CuponsImpressos() << " cupons, "
              << static_cast<int>(segundos) << " s" << std::endl;
    std::vector<std::string> fases = {"inicio"};
    fases.insert(fases.end(), passos.begin(), passos.end());
    for (const std::string& fase : fases) std::cout << "  fase " << fase << ": " << porPasso[fase] << "\n";
    for (const auto& [passo, n] : porPasso)
        if (std::find(fases.begin(), fases.end(), passo) == fases.end()) std::cout << "  fora das fases " << passo << ": " << n << "\n";
    for (const auto& [ponto, n] : porPonto) std::cout << "  " << ponto << ": " << n << "\n";
    EXPECT_GE(mortes, alvo);
    // Every phase is killed: the program's start (where it finishes what a
    // kill left) and each of the day's steps, the company's opening, those
    // without kill points and the soak's own sales too. A soak too short for
    // one kill a phase is not held to it.
    if (static_cast<size_t>(alvo) >= passos.size() + 1 + 8) {
        std::string semMorte;
        for (const std::string& fase : fases)
            if (porPasso[fase] == 0) semMorte += " " + fase;
        EXPECT_EQ(semMorte, "") << "fases sem morte:" << semMorte;
    }

    const auto violacoes = VerificaDiasFechados();
    EXPECT_TRUE(violacoes.empty()) << TextoViolacoes(violacoes);
    // Every coupon that ended printed against what its phase typed, worked
    // out from the seed apart from the till.
    EXPECT_EQ(ConfereCuponsDigitados(), "");
}

}  // namespace
