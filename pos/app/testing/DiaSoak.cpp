// zt-dia-soak: the scripted day at the till (CDiaRoteiro: the real program
// with its main window and dialogs, offscreen) for the crash soak, run as its
// own process on the soak's ZT_ROOT:
//   zt-dia-soak prepara   the machine prepared once (installation, printer,
//                         demo company, servers, TEF folders)
//   zt-dia-soak dia       the program started (its start recovers what a
//                         killed run left: an interrupted closing, the
//                         pending TEF, a coupon left open) and the day
//                         continued from the step after the last recorded
//                         one to its closing
// The day's date is the scripted one ZT_SOAK_DIA days later (0 unless set),
// so several days run in a row on one root; the caller sets the printer's
// clock to it (RelogioImpressoraDia).
//
// ZT_SOAK_MORRE_EM=N kills the process (SIGKILL) at the N-th named kill point
// it passes; with ZT_SOAK_MORRE_PASSO=phase (a step, or "inicio": the
// program's start, where it recovers what a kill left) only the points
// passed while the day is in that phase count, and a phase left before the
// N-th is killed as it ends (the next step about to begin, the start done,
// or the run's last step done): a kill aimed at a phase the run reaches
// always falls in it. With ZT_SOAK_PAUSA_ARQ set it instead arms the simulated
// printer to stop inside its next commit (creating that file), for the soak
// to kill it there; with N 0 (and both set) it arms the printer as that
// step begins. Either way the point's name and the step it fell in go
// to soak/ponto first. The points each step passed are added up in
// soak/pontos ("step count" lines, the most seen in one run), so the soak
// can aim inside a step. ZT_SOAK_MORRE_NO=name kills it at the first pass of
// that point instead (within the step ZT_SOAK_MORRE_PASSO names, when set). ZT_SOAK_PONTOS=1 lists every point passed on stderr.
// ZT_SOAK_ATE=step ends the run before that step (a round of coupons).
// Each run appends to soak/coos the printer's COO as its start and each step
// begin ("inicio 12", "cupom-1 12" lines), so every document the printer
// printed after it is known to be that phase's.
// ZT_SOAK_SILENCIO_INICIO=1 keeps the printer silent through the program's
// start; it answers again before the first step.
// ZT_SOAK_MORRE_PONTO=name kills the process at the first pass of that named
// point instead.
// ZT_DIA_CUPOM_ABERTO=customer: instead of the day, the company, the day and
// the till are opened, a coupon is opened for that customer (typed in his
// field) with 1004 sold on price table 2, and the process kills itself with
// the coupon open.
//
// The day's options (SOpcoesDia), for a shop of several tills: ZT_DIA_MARCA
// (the printer's brand), ZT_DIA_BASE_CENTRAL (the shop's central database),
// ZT_DIA_INSTALADO=1 (zt-instala was run already, the brand's printer chosen there),
// ZT_DIA_PREVENDA_DISPUTADA=1 (with ZT_DIA_BARREIRA, the folder the tills
// meet in after reading the pre-sale), ZT_DIA_SEM_BASE_CUPOM3=1 and
// ZT_DIA_CANCELA_SEM_BASE=1; ZT_DIA_VENDAS_SOAK=1 runs the soak's own sales
// (SOpcoesDia::vendasDoSoak).
#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/errors/PontoMorte.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"

namespace {

// Exit codes the soak reads.
enum : int { kFim = 0, kErroUso = 64, kErroPreparo = 65, kErroPasso = 70 };

long Ambiente(const char* nome, long padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? std::atol(v) : padrao;
}

// The points each step passed in this run, and the most any run saw.
std::map<std::string, long>& PontosPorPasso() {
    static std::map<std::string, long> pontos;
    return pontos;
}

void GravaPontosPorPasso() {
    std::map<std::string, long> maximos;
    {
        std::ifstream e(ZtPath("soak/pontos"));
        std::string passo;
        long n = 0;
        while (e >> passo >> n) maximos[passo] = std::max(maximos[passo], n);
    }
    for (const auto& [passo, n] : PontosPorPasso()) maximos[passo] = std::max(maximos[passo], n);
    std::ofstream s(ZtPath("soak/pontos"), std::ios::trunc);
    for (const auto& [passo, n] : maximos) s << passo << " " << n << "\n";
}

// Where a phase of the run falls: the start first, then the day's steps, then its end.
size_t OrdemFase(const std::string& fase) {
    if (fase == "inicio") return 0;
    return 1 + CDiaRoteiro::IndicePasso(fase);
}

// Kills the run in its aimed phase when that phase ends without the kill
// (nothing when none is aimed or the kill was made).
std::function<void()> g_fimDaFase = [] {};

// The printer's COO as its state holds it (0 when unread).
long CooImpressora(const std::string& pasta) {
    std::ifstream estado(ZtPath("ecfsim/" + pasta + "/state"), std::ios::binary);
    for (std::string linha; std::getline(estado, linha);)
        if (linha.rfind("counters\t", 0) == 0) return std::atol(linha.c_str() + 9);
    return 0;
}

// "phase COO day" appended to soak/coos and flushed (a kill may follow at
// once): the day is the one the soak set for the run ("20260615", from the
// printer's clock line of that day).
void GravaCooFase(const std::string& fase, const std::string& pasta, int diasDepois) {
    const std::string relogio = RelogioImpressoraDia(diasDepois);   // "clock yyyy-mm-dd hh:mm:ss"
    const std::string dia = relogio.size() >= 16 ? relogio.substr(6, 4) + relogio.substr(11, 2) + relogio.substr(14, 2) : "";
    std::ofstream(ZtPath("soak/coos"), std::ios::app) << fase << " " << CooImpressora(pasta) << " " << dia << "\n"
                                                      << std::flush;
}

// The kill at the N-th point passed, or in the phase named: the program's
// start ("inicio") or a step (or the printer armed to stop there). With N 0
// and a step named, the printer is armed as that step begins: the kill falls
// inside its first printer command (a step that passes no kill point, such
// as an operator change, a supply or an X reading). Every step begun is
// recorded in soak/pontos, with 0 when it passed no point, and with the
// printer's COO (of `pasta`) in soak/coos.
void ArmaMorte(SOpcoesDia& opcoes, const std::string& pasta) {
    const long alvo = Ambiente("ZT_SOAK_MORRE_EM", 0);
    const bool lista = Ambiente("ZT_SOAK_PONTOS", 0) != 0;
    // One named point (ZT_SOAK_MORRE_PONTO): killed at its first pass, the
    // step and point recorded for the test that asked.
    const char* pontoMorte = std::getenv("ZT_SOAK_MORRE_PONTO");
    const std::string pontoUnico = pontoMorte ? pontoMorte : "";
    if (!pontoUnico.empty()) {
        DefineObservadorPontoMorte([pontoUnico](const char* nome) {
            if (pontoUnico != nome) return;
            std::ofstream(ZtPath("soak/ponto"), std::ios::binary | std::ios::trunc)
                << CDiaRoteiro::PassoEmCurso() << "\n" << nome << "\n";
            std::raise(SIGKILL);
        });
        return;
    }
    const char* pausa = std::getenv("ZT_SOAK_PAUSA_ARQ");
    const std::string arquivo = pausa ? pausa : "";
    const char* passoAlvo = std::getenv("ZT_SOAK_MORRE_PASSO");
    const std::string noPasso = passoAlvo ? passoAlvo : "";
    const size_t ordemAlvo = noPasso.empty() ? 0 : OrdemFase(noPasso);
    const char* pontoAlvo = std::getenv("ZT_SOAK_MORRE_NO");
    const std::string noPonto = pontoAlvo ? pontoAlvo : "";
    auto passados = std::make_shared<long>(0);
    auto feito = std::make_shared<bool>(false);
    // The aimed phase begun (the start is, as the run begins).
    auto iniciada = std::make_shared<bool>(noPasso == "inicio");
    // The printer armed to stop inside a commit, for the soak to kill it there.
    auto armada = std::make_shared<bool>(false);
    // The aimed phase ends without its N-th point, or with the printer armed
    // and not stopped within it: killed here, in it.
    g_fimDaFase = [=] {
        if (noPasso.empty() || !noPonto.empty() || !*iniciada) return;
        const bool semParada = *armada && !std::filesystem::exists(arquivo);
        if (!semParada && (alvo <= 0 || *feito)) return;
        *feito = true;
        GravaPontosPorPasso();
        std::ofstream(ZtPath("soak/ponto"), std::ios::binary | std::ios::trunc)
            << noPasso << "\n" << "(fim da fase, " << *passados << " de " << alvo << " pontos)" << "\nfim\n"
            << std::flush;
        std::raise(SIGKILL);
    };
    GravaCooFase("inicio", pasta, opcoes.diasDepois);
    const auto depoisDoInicio = opcoes.depoisDoInicio;
    opcoes.depoisDoInicio = [=] {
        if (noPasso == "inicio") g_fimDaFase();
        if (depoisDoInicio) depoisDoInicio();
    };
    const int dias = opcoes.diasDepois;
    opcoes.aoComecarPasso = [=](const std::string& passo) {
        PontosPorPasso()[passo];   // begun, even if it passes no point
        GravaCooFase(passo, pasta, dias);
        if (passo != noPasso) g_fimDaFase();   // the aimed phase, begun before, is left
        if (passo == noPasso) *iniciada = true;
        if (alvo != 0 || noPasso != passo || arquivo.empty() || !noPonto.empty() || *feito) return;
        *feito = true;
        GravaPontosPorPasso();
        std::ofstream(ZtPath("soak/ponto"), std::ios::binary | std::ios::trunc)
            << passo << "\n" << "(primeiro comando da impressora do passo)" << "\n";
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "pause-commit " << arquivo << "\n";
        *armada = true;
    };
    DefineObservadorPontoMorte([=](const char* nome) {
        const std::string passo = CDiaRoteiro::PassoEmCurso();
        ++PontosPorPasso()[passo];
        if (lista) std::fprintf(stderr, "ponto %ld %s %s\n", *passados + 1, passo.c_str(), nome);
        if ((alvo <= 0 && noPonto.empty()) || *feito) return;
        bool agora = false;
        if (!noPonto.empty()) {
            agora = noPonto == nome && (noPasso.empty() || passo == noPasso);
        } else if (noPasso.empty()) {
            agora = ++*passados == alvo;
        } else if (passo == noPasso) {
            agora = ++*passados == alvo;
        } else if (*iniciada) {
            // The phase was left before its N-th point (the run ending).
            g_fimDaFase();
        } else {
            // The phase was passed by without beginning: the next point.
            agora = OrdemFase(passo) > ordemAlvo;
        }
        if (!agora) return;
        *feito = true;
        GravaPontosPorPasso();
        std::ofstream(ZtPath("soak/ponto"), std::ios::binary | std::ios::trunc) << passo << "\n" << nome << "\n";
        if (arquivo.empty()) std::raise(SIGKILL);
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "pause-commit " << arquivo << "\n";
        *armada = true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return kErroUso;
    const std::string modo = argv[1];
    if (modo != "prepara" && modo != "dia") return kErroUso;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qt(argc, argv);
    std::filesystem::create_directories(ZtPath("soak"));

    SOpcoesDia opcoes;
    opcoes.diasDepois = static_cast<int>(Ambiente("ZT_SOAK_DIA", 0));
    if (const char* marca = std::getenv("ZT_DIA_MARCA"); marca && *marca) opcoes.marca = marca;
    if (const char* base = std::getenv("ZT_DIA_BASE_CENTRAL"); base && *base) opcoes.baseCentral = base;
    opcoes.instalado = Ambiente("ZT_DIA_INSTALADO", 0) != 0;
    opcoes.preVendaDisputada = Ambiente("ZT_DIA_PREVENDA_DISPUTADA", 0) != 0;
    opcoes.semBaseNoFechamentoCupom3 = Ambiente("ZT_DIA_SEM_BASE_CUPOM3", 0) != 0;
    opcoes.clienteCanceladoSemBase = Ambiente("ZT_DIA_CANCELA_SEM_BASE", 0) != 0;
    if (const char* barreira = std::getenv("ZT_DIA_BARREIRA"); barreira && *barreira) opcoes.barreiraPreVenda = barreira;
    const SMarcaDia* marca = MarcaDia(opcoes.marca);
    const std::string pasta = marca ? marca->pastaEstado : "bematech-COM1";
    // A day's closing killed after its Z reduction was finished by the
    // start (its Mapa Resumo read back and stored); the printer takes no
    // second reduction that day, and the day's movements go up with the
    // next closing's upload.
    const long diaAtual = opcoes.diasDepois;
    opcoes.passoFeito = [diaAtual, pasta](const std::string& passo) {
        return passo == "fechamento-dia" && ReducoesZImpressora(pasta) > diaAtual;
    };
    // ZT_SOAK_SILENCIO_INICIO=1: the printer is silent while the program
    // starts (its start cannot finish what a kill left) and answers again
    // before the day goes on.
    if (modo == "dia" && Ambiente("ZT_SOAK_SILENCIO_INICIO", 0) != 0) {
        std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "silent\n";
        opcoes.depoisDoInicio = [] {
            std::ifstream entrada(ZtPath("ecfsim/control"), std::ios::binary);
            std::string texto((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
            entrada.close();
            for (size_t p = texto.find("silent\n"); p != std::string::npos; p = texto.find("silent\n"))
                texto.erase(p, 7);
            const std::string temporario = ZtPath("ecfsim/control.silencio");
            std::ofstream(temporario, std::ios::binary | std::ios::trunc) << texto;
            std::rename(temporario.c_str(), ZtPath("ecfsim/control").c_str());
        };
    }
    opcoes.vendasDoSoak = Ambiente("ZT_DIA_VENDAS_SOAK", 0) != 0;
    if (modo == "dia") ArmaMorte(opcoes, pasta);
    CDiaRoteiro dia(opcoes);
    bool ok = false;
    if (modo == "prepara") {
        ok = dia.PreparaMaquina();
    } else {
        // ZT_SOAK_ATE: the run stops before that step (another round of the
        // day's coupons follows), else it goes on to the day's closing.
        const auto& passos = CDiaRoteiro::Passos();
        const char* ate = std::getenv("ZT_SOAK_ATE");
        const size_t fim = ate && *ate ? CDiaRoteiro::IndicePasso(ate) : passos.size();
        if (const char* cliente = std::getenv("ZT_DIA_CUPOM_ABERTO"); cliente && *cliente) {
            ok = dia.ExecutaCom(3, [cliente = std::string(cliente)](CDiaRoteiro::Estado& e) {
                e.Ativa();
                QWidget* campo = e.Controle(e.Tela(), ctl::Cliente);
                e.Digita(campo, cliente);
                e.Tecla(campo, Qt::Key_Tab);
                QApplication::processEvents();
                if (e.Tela()->Logica().Venda().clienteAceito != 1) {
                    e.Falha("cliente " + cliente + " não aceito");
                    return false;
                }
                dia_roteiro::EscolheTabela(e, "2");
                e.VendeItem("1004", "", "");
                if (!e.Tela()->Logica().Venda().cupomAberto) {
                    e.Falha("o cupom não abriu");
                    return false;
                }
                std::raise(SIGKILL);
                return false;
            });
        } else {
            ok = dia.Executa(CDiaRoteiro::PassosFeitos(), fim);
        }
        GravaPontosPorPasso();
        if (ok) g_fimDaFase();   // the run's last step was the one aimed at
    }
    if (!ok) {
        for (const std::string& f : dia.Falhas()) std::fprintf(stderr, "zt-dia-soak %s: %s\n", modo.c_str(), f.c_str());
        const auto caixas = dia.CaixasMostradas();
        for (size_t i = caixas.size() > 5 ? caixas.size() - 5 : 0; i < caixas.size(); ++i)
            std::fprintf(stderr, "  caixa: %s\n", caixas[i].c_str());
        return modo == "prepara" ? kErroPreparo : kErroPasso;
    }
    return kFim;
}
