// The item sale killed at each named point, in a process of its own, with
// the simulated printer living on; the sales screen's start then runs in a
// fresh process. No coupon stays open, every opened one is cancelled once
// and stored at most once, cancelled; the mirror ends empty; a second start
// changes nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/IniFile.h"
#include "platform/win/Profile.h"
#include "foundation/dates/DMA.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/Instalador.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/SementeDemo.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

std::string Ajudante() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt_venda_ajudante").string();
}

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// Runs the helper; the status as waitpid gives it.
int Executa(const std::string& passo, const std::string& pontoMorte) {
    SAmbienteFilho ambiente;
    if (pontoMorte.empty())
        ambiente.remover = {"ZT_PONTO_MORTE"};
    else
        ambiente.definir = {{"ZT_PONTO_MORTE", pontoMorte}};
    return ExecutaFilho(Ajudante(), passo, ambiente);
}

// Runs the helper until the simulated printer stops inside the commit that
// follows the named point, and kills it there.
bool MataDentroDoComando(const std::string& ponto, const std::string& marca) {
    const SAmbienteFilho ambiente{{{"ZT_VENDA_PAUSA_EM", ponto}, {"ZT_VENDA_PAUSA_ARQ", marca}}, {"ZT_PONTO_MORTE"}};
    const bool parou = MataFilhoNaMarca(Ajudante(), "vende", ambiente, marca);
    // The printer lives on without the pause.
    std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 10:20:30\n";
    return parou;
}

struct CasoQueda {
    const char* nome;
    const char* ponto;
    bool dentroDoComando;   // the point arms the printer's pause instead
};

class VendaQuedaTeste : public ZtRootTest, public ::testing::WithParamInterface<CasoQueda> {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada());
        ASSERT_NO_FATAL_FAILURE(PreparaEmpresaParaFilho(m_baseTeste, m_app, "BESIM000001"));
    }
    void TearDown() override {
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }

    std::string Estado() const { return Le(ZtPath("ecfsim/bematech-COM1/state")); }
    // The simulator's COO counter and whether a coupon is open.
    int32_t Coo() const {
        const std::string s = Estado();
        const auto p = s.find("\ncounters\t");
        return p == std::string::npos ? 0 : std::atoi(s.c_str() + p + 10);
    }
    bool CupomAberto() const { return Estado().find("\ncoupon\topen") != std::string::npos; }
    // Journal blocks of fiscal coupons cancelled with COO `coo`.
    int CancelamentosNoJornal(int32_t coo) const {
        const std::string j = Le(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
        const std::string cabeca = "@DOC CF " + std::to_string(coo) + " ";
        int n = 0;
        for (size_t p = j.find(cabeca); p != std::string::npos; p = j.find(cabeca, p + 1)) {
            const size_t fim = j.find("@END", p);
            if (j.substr(p, fim - p).find("CUPOM CANCELADO") != std::string::npos) ++n;
        }
        return n;
    }
    std::vector<REG_DPL_CX_CC> CuponsGravados() const {
        const std::string bruto = Le(m_app->GetNomeArquivo(ARQ_DPL_CX_CC, kEmpresaDemo));
        std::vector<REG_DPL_CX_CC> r(bruto.size() / sizeof(REG_DPL_CX_CC));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(REG_DPL_CX_CC));
        return r;
    }
    std::string Arquivos() const {
        std::string r;
        for (uint16_t n = 1; n <= 5; ++n) r += Le(m_app->GetNomeArquivo(n, kEmpresaDemo)) + "|";
        return r;
    }

    ZtBaseTeste m_baseTeste;
    std::unique_ptr<CZTAppInfo> m_app;
};

class VendaQuedaMeiaNoite : public VendaQuedaTeste {};

TEST_P(VendaQuedaTeste, NextStartLeavesPrinterAndFilesConsistent) {
    const CasoQueda& caso = GetParam();
    const int32_t cooAntes = Coo();
    if (caso.dentroDoComando) {
        ASSERT_TRUE(MataDentroDoComando(caso.ponto, ZtPath("parado")));
    } else {
        const int status = Executa("vende", caso.ponto);
        if (*caso.ponto)
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const int32_t cooVenda = Coo();
    const bool abriu = cooVenda > cooAntes;
    if (std::string(caso.ponto) != morte::VendaAntesAbreCupom) { EXPECT_TRUE(abriu); }
    if (abriu) { EXPECT_TRUE(CupomAberto()); }

    const int status = Executa("inicio", "");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(CupomAberto());
    if (abriu) { EXPECT_EQ(CancelamentosNoJornal(cooVenda), 1); }
    int registros = 0;
    for (const REG_DPL_CX_CC& c : CuponsGravados()) {
        if (c.lNumeroCupom != cooVenda || cooVenda == 0) continue;
        ++registros;
        EXPECT_EQ(c.cStatus, 1);
    }
    EXPECT_LE(registros, 1);
    const REG_DPL_CX_CC espelho = LeCupomCabecalho();
    EXPECT_EQ(espelho.lNumeroCupom, 0);
    EXPECT_TRUE(LeCupomItens().empty());
    EXPECT_TRUE(LeCupomFitaDetalhe().empty());

    const std::string estado = Estado(), arquivos = Arquivos();
    const int denovo = Executa("inicio", "");
    ASSERT_TRUE(WIFEXITED(denovo));
    EXPECT_EQ(WEXITSTATUS(denovo), 0);
    EXPECT_EQ(Estado(), estado);
    EXPECT_EQ(Arquivos(), arquivos);
}

// A coupon opened at 23:58 and left open by a kill, the till started again
// at 00:05 the next day: the start cancels it on the printer, which files it
// (its journal entry) on the day it opened, and the till keeps it cancelled
// with that day.
TEST_F(VendaQuedaMeiaNoite, CouponLeftOpenOverMidnightIsCancelledOnItsOpeningDay) {
    std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-14 23:58:00\n";
    const int status = Executa("vende", morte::VendaAposGravacao);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int32_t coo = Coo();
    ASSERT_TRUE(CupomAberto());
    std::ofstream(ZtPath("ecfsim/control")) << "clock 2026-12-15 00:05:00\n";
    const int inicio = Executa("inicio", "");
    ASSERT_TRUE(WIFEXITED(inicio)) << inicio;
    EXPECT_EQ(WEXITSTATUS(inicio), 0);
    EXPECT_FALSE(CupomAberto());
    EXPECT_EQ(CancelamentosNoJornal(coo), 1);
    const std::string j = Le(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
    const size_t p = j.find("@DOC CF " + std::to_string(coo) + " ");
    ASSERT_NE(p, std::string::npos);
    const std::string cabeca = j.substr(p, j.find('\n', p) - p);
    EXPECT_NE(cabeca.find(" 20261214 235800"), std::string::npos) << cabeca;
    int registros = 0;
    for (const REG_DPL_CX_CC& c : CuponsGravados()) {
        if (c.lNumeroCupom != coo) continue;
        ++registros;
        EXPECT_EQ(c.cStatus, 1);
        EXPECT_EQ(c.iDataEmissao, MontaDMA(14, 12, 2026));
    }
    EXPECT_EQ(registros, 1);
}

// A coupon the printer opened before the till kept it, found by the next
// start while the printer answers its coupon counter damaged three times:
// the start decides nothing (the coupon stays open), and the start after
// cancels it and keeps it with the counter the printer printed, never 0.
TEST_F(VendaQuedaMeiaNoite, CouponUnknownToTheTillIsNeverKeptWithoutItsCounter) {
    const int status = Executa("vende", morte::VendaAposAbreCupom);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int32_t coo = Coo();
    ASSERT_TRUE(CupomAberto());
    std::ofstream(ZtPath("ecfsim/control"))
        << "clock 2026-12-14 10:20:30\nanswer Bematech_FI_ContadorCupomFiscalMFD letters 3\n";
    const int primeiro = Executa("inicio", "");
    ASSERT_TRUE(WIFEXITED(primeiro)) << primeiro;
    for (const REG_DPL_CX_CC& c : CuponsGravados())
        EXPECT_FALSE(c.lNumeroCupom == coo && c.lNumeroCCF == 0) << "kept with CCF 0";
    const int segundo = Executa("inicio", "");
    ASSERT_TRUE(WIFEXITED(segundo)) << segundo;
    EXPECT_EQ(WEXITSTATUS(segundo), 0);
    EXPECT_FALSE(CupomAberto());
    const std::string j = Le(ZtPath("ecfsim/bematech-COM1/mfd.txt"));
    const size_t p = j.find("@DOC CF " + std::to_string(coo) + " ");
    ASSERT_NE(p, std::string::npos);
    const int32_t ccfImpresso = std::atoi(j.c_str() + p + 8 + std::to_string(coo).size());
    ASSERT_GT(ccfImpresso, 0);
    int registros = 0;
    for (const REG_DPL_CX_CC& c : CuponsGravados()) {
        if (c.lNumeroCupom != coo) continue;
        ++registros;
        EXPECT_EQ(c.lNumeroCCF, ccfImpresso);
    }
    EXPECT_LE(registros, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pontos, VendaQuedaTeste,
    ::testing::Values(CasoQueda{"SemQueda", "", false},
                      CasoQueda{"AntesDeAbrir", morte::VendaAntesAbreCupom, false},
                      CasoQueda{"DepoisDeAbrir", morte::VendaAposAbreCupom, false},
                      CasoQueda{"DepoisDoLogCOO", morte::VendaAposLogCOO, false},
                      CasoQueda{"DepoisDoCabecalho", morte::VendaAposCabecalho, false},
                      CasoQueda{"DepoisDoVendeItem", morte::VendaAposVendeItem, false},
                      CasoQueda{"DepoisDaGravacao", morte::VendaAposGravacao, false},
                      CasoQueda{"DepoisDoCancelaItem", morte::VendaAposCancelaItem, false},
                      CasoQueda{"DentroDoComandoDaImpressora", morte::VendaAposCabecalho, true}),
    [](const ::testing::TestParamInfo<CasoQueda>& i) { return std::string(i.param.nome); });

}  // namespace
