// The crash soak: the day of zt-dia-soak run in processes of its own, each
// killed (SIGKILL) at a kill point the seed picks, or inside the printer
// command that follows it; every next process starts the till again, lets it
// recover and goes on with the day. At the end the day is finished without a
// kill, checked from the outside, sent to the central database and checked
// again. The seed and the number of kills come from ZT_SOAK_SEMENTE and
// ZT_SOAK_MORTES (scripts/soak-dia sets them); a failure prints the command
// that replays it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/VerificaDia.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

constexpr uint32_t kSementePadrao = 20261214;
constexpr int kMortesPadrao = 30;
constexpr int kCupons = 8;          // one round of the day's steps
constexpr long kJanelaPontos = 40;  // a kill falls within this many points of a start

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

class DiaSoak : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada());
        InstalaMensagensTeste(m_root.path());
        std::filesystem::create_directories(ZtPath("exporta"));
        const OpcoesDemo opcoes = OpcoesDemoTeste(1, {SupervisorTeste()}, 1);
        int32_t sessao = 0;
        ASSERT_NO_FATAL_FAILURE(CarregaEmpresaDemo(m_baseTeste, opcoes, sessao));
        ASSERT_NO_FATAL_FAILURE(AbreEmpresaDemo(m_app, sessao));
        ASSERT_NO_FATAL_FAILURE(AtualizaCadastros(
            *m_app, {&CVendaroDados::AtualizaMestreECF, &CVendaroDados::AtualizaCadEmissores,
                     &CVendaroDados::AtualizaCadUsuarios, &CVendaroDados::AtualizaCadFormaPgto,
                     &CVendaroDados::AtualizaCadCondPgto, &CVendaroDados::AtualizaCadMensagens,
                     &CVendaroDados::AtualizaCadClientes, &CVendaroDados::AtualizaCadProdutos,
                     &CVendaroDados::AtualizaCadTabPrePro, &CVendaroDados::AtualizaCadAliqFil}));
        // TEF through the simulated manager, on its default folders.
        CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveTEF, kValorEmpresaTEF, "ZT Rezoruvi");
        // The card forms the payment names, linked, on the printer.
        ASSERT_TRUE(InicializaImpressoraFiscal());
        EXPECT_TRUE(ProgramaFormaPagto("CREDITO", true));
        EXPECT_TRUE(ProgramaFormaPagto("DEBITO", true));
        FinalizaImpressoraFiscal();
        REG_DPL_CONTROLE& c = m_app->GetControle();
        c.iFilial = 1;
        std::strcpy(c.cUF, "SP");
        c.cModuloTEF = 2;
        c.cFechamentoResumido = 1;
        ASSERT_NO_FATAL_FAILURE(GravaVinculo(c, "BESIM000001"));
        std::ofstream(ZtPath("controle.bin"), std::ios::binary).write(reinterpret_cast<const char*>(&c), sizeof c);
    }
    void TearDown() override {
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }

    SOpcoesVerificaDia Opcoes() const { return OpcoesVerificaDia(*m_app, kEmpresaDemo, 1, "bematech-COM1"); }

    ZtBaseTeste m_baseTeste;
    std::unique_ptr<CZTAppInfo> m_app;
};

TEST_F(DiaSoak, KilledAnywhereTheDayLosesAndDoublesNothing) {
    const auto semente = static_cast<uint32_t>(Ambiente("ZT_SOAK_SEMENTE", kSementePadrao));
    const int alvo = static_cast<int>(Ambiente("ZT_SOAK_MORTES", kMortesPadrao));
    const std::string repete =
        "scripts/soak-dia " + std::to_string(semente) + " " + std::to_string(alvo);
    std::cout << "soak: semente " << semente << ", " << alvo << " mortes (repetir: " << repete << ")\n";
    SCOPED_TRACE("repetir: " + repete);

    std::filesystem::create_directories(ZtPath("soak"));   // where the day keeps its step and marks
    std::mt19937 gerador(semente);
    int mortes = 0, pausas = 0, rodadas = 0;
    std::map<int, int> porPasso;           // kills by step of the round
    std::map<std::string, int> porPonto;   // kills by the kill point passed last
    while (mortes < alvo) {
        const bool pausa = gerador() % 4 == 0;
        const long em = 1 + static_cast<long>(gerador() % kJanelaPontos);
        const std::string marca = pausa ? ZtPath("soak/parado-" + std::to_string(mortes)) : "";
        SAmbienteFilho ambiente;
        ambiente.definir = {{"ZT_SOAK_MORRE_EM", std::to_string(em)}, {"ZT_SOAK_CUPONS", std::to_string(kCupons)}};
        if (pausa) ambiente.definir.push_back({"ZT_SOAK_PAUSA_ARQ", marca});
        ambiente.remover = {"ZT_PONTO_MORTE", "ZT_TEF_PONTO_MORTE"};
        const int passo = std::atoi(Le(ZtPath("soak/passo")).c_str());
        std::filesystem::remove(ZtPath("soak/ponto"));
        if (std::getenv("ZT_SOAK_DETALHE"))
            std::cout << "  corrida: passo " << passo << ", morre no ponto " << em << (pausa ? " (na impressora)" : "")
                      << std::endl;
        const int status = ExecutaDia(ambiente, marca);
        // The printer lives on without a pause left armed.
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << kRelogioImpressoraTeste;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++mortes;
            if (pausa) ++pausas;
            ++porPasso[passo];
            std::string ponto = Le(ZtPath("soak/ponto"));
            if (!ponto.empty() && ponto.back() == '\n') ponto.pop_back();
            ++porPonto[ponto + (pausa ? " (na impressora)" : "")];
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "o dia parou com " << status << " no passo " << passo << " depois de " << mortes << " mortes";
        // The round ended before the next kill: the day goes on with another.
        ++rodadas;
        std::filesystem::remove(ZtPath("soak/passo"));
    }

    // The last round to its end, without a kill.
    SAmbienteFilho ambiente;
    ambiente.definir = {{"ZT_SOAK_CUPONS", std::to_string(kCupons)}};
    ambiente.remover = {"ZT_PONTO_MORTE", "ZT_TEF_PONTO_MORTE", "ZT_SOAK_MORRE_EM", "ZT_SOAK_PAUSA_ARQ"};
    const int fim = ExecutaDia(ambiente, "");
    ASSERT_TRUE(WIFEXITED(fim) && WEXITSTATUS(fim) == 0) << "status " << fim;

    std::cout << "soak: " << mortes << " mortes (" << pausas << " dentro de um comando da impressora), " << rodadas + 1
              << " rodadas de " << kCupons << " cupons\n";
    for (const auto& [passo, n] : porPasso) std::cout << "  passo " << passo << ": " << n << "\n";
    for (const auto& [ponto, n] : porPonto) std::cout << "  " << (ponto.empty() ? "?" : ponto) << ": " << n << "\n";
    EXPECT_GE(mortes, alvo);
    // The kills reach every kind of step: cash, cheque, card and cancellation.
    std::map<int, int> porTipo;
    for (const auto& [passo, n] : porPasso) porTipo[passo % 4] += n;
    if (alvo >= 30) {
        EXPECT_EQ(porTipo.size(), 4u);
    }

    const auto locais = VerificaDia(Opcoes());
    EXPECT_TRUE(locais.empty()) << TextoViolacoes(locais);

    const int envio = ExecutaFilho(Programa(), "envia", ambiente);
    ASSERT_TRUE(WIFEXITED(envio) && WEXITSTATUS(envio) == 0) << "envio: status " << envio;
    SOpcoesVerificaDia central = Opcoes();
    central.baseCentral = true;
    const auto naBase = VerificaDia(central);
    EXPECT_TRUE(naBase.empty()) << TextoViolacoes(naBase);
}

}  // namespace
