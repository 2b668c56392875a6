// The item sale killed around the printer's item sale, on more than one
// printer brand: the next start cancels the coupon on the printer and stores
// it cancelled with exactly the items the printer held, their quantities,
// prices and totals as the printer's journal has them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/ProcessoFilho.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/testing/ImpressoraVinculadaTeste.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kChaveImpressora = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Impressora Fiscal\\";

struct SMarca {
    const char* nome;
    const char* modelo;
    const char* pasta;   // the simulator's folder under ecfsim/
    const char* serie;
};

const SMarca kMarcas[] = {
    {"Bematech", "Bematech MP-4000 TH FI", "bematech-COM1", "BESIM000001"},
    {"Daruma", "Daruma FS 700", "daruma-COM1", "DRSIM000001"},
    {"Epson", "Epson TM-T81 FBII", "epson-COM1", "EPSIM000001"},
};

struct SCaso {
    const char* nome;
    const char* ponto;
    int vez;           // the pass of the point that is killed (the helper's n-th item)
    int itensImpressora;
};

const SCaso kCasos[] = {
    {"AfterTheSecondItemOnThePrinter", morte::VendaAposVendeItem, 2, 2},
    {"AfterTheFirstItemOnThePrinter", morte::VendaAposVendeItem, 1, 1},
    {"BeforeTheSecondItemReachedThePrinter", morte::VendaAntesVendeItem, 2, 1},
    // The second item's tape lines, item list and pending item cleared, one
    // commit: killed just before it and just after it.
    {"BeforeTheSecondItemsSaveWasCommitted", morte::VendaLinhasPorConcluir, 2, 2},
    {"AfterTheSecondItemsSaveWasCommitted", morte::VendaAposGravacao, 2, 2},
};

struct SParametro {
    SMarca marca;
    SCaso caso;
};

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// An item of the printer's journal: its structured line.
struct SItemJornal {
    long long quantidade = 0, preco = 0;   // thousandths
    long long liquido = 0;                 // cents: gross less discount plus surcharge
};

struct SCupomJornal {
    bool achado = false, cancelado = false;
    std::vector<SItemJornal> itens;
};

SCupomJornal CupomNoJornal(const std::string& jornal, int32_t coo) {
    SCupomJornal c;
    const std::string cabeca = "@DOC CF " + std::to_string(coo) + " ";
    const size_t inicio = jornal.find(cabeca);
    if (inicio == std::string::npos) return c;
    c.achado = true;
    std::istringstream linhas(jornal.substr(inicio, jornal.find("@END", inicio) - inicio));
    std::string linha;
    while (std::getline(linhas, linha)) {
        if (linha.rfind("=X\x1f", 0) == 0) c.cancelado = true;
        if (linha.rfind("=I\x1f", 0) != 0) continue;
        const auto f = Divide(linha.substr(1), '\x1f');
        if (f.size() < 8) continue;
        SItemJornal item;
        item.quantidade = std::atoll(f[3].c_str());
        item.preco = std::atoll(f[4].c_str());
        item.liquido = std::atoll(f[5].c_str()) - std::atoll(f[6].c_str()) + std::atoll(f[7].c_str());
        c.itens.push_back(item);
    }
    return c;
}

std::string Ajudante() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zt_venda_ajudante").string();
}

class ItemPendenteQueda : public ZtRootTest, public ::testing::WithParamInterface<SParametro> {
protected:
    void SetUp() override {
        const SMarca& marca = GetParam().marca;
        AfxSetRegistryKey("ZT Rezoruvi");
        AfxSetProfileName("Vendaro");
        ASSERT_NO_FATAL_FAILURE(InstalaComImpressoraSimulada());
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressora, "Modelo", marca.modelo));
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressora, "Porta", "COM1"));
        if (std::string(marca.nome) == "Daruma") {
            ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial", "COM1"));
        }
        ASSERT_NO_FATAL_FAILURE(PreparaEmpresaParaFilho(m_baseTeste, m_app, marca.serie));
    }
    void TearDown() override {
        m_app.reset();
        AfxSetRegistryKey(nullptr);
    }

    std::string Pasta() const { return ZtPath(std::string("ecfsim/") + GetParam().marca.pasta + "/"); }
    int32_t Coo() const {
        const std::string s = Le(Pasta() + "state");
        const auto p = s.find("\ncounters\t");
        return p == std::string::npos ? 0 : std::atoi(s.c_str() + p + 10);
    }
    bool CupomAberto() const { return Le(Pasta() + "state").find("\ncoupon\topen") != std::string::npos; }
    // The store's coupon of that COO, found once in the coupons' file, read whole.
    void LeCupomGuardado(int32_t coo, REG_DPL_CX_CC& cabecalho, std::vector<REG_DPL_CX_CI>& itens) {
        const std::string bruto = Le(m_app->GetNomeArquivo(ARQ_DPL_CX_CC, kEmpresaDemo));
        std::vector<REG_DPL_CX_CC> cupons(bruto.size() / sizeof(REG_DPL_CX_CC));
        if (!cupons.empty())
            std::memcpy(static_cast<void*>(cupons.data()), bruto.data(), cupons.size() * sizeof(REG_DPL_CX_CC));
        int32_t registro = 0, vezes = 0;
        for (size_t i = 1; i < cupons.size(); ++i)
            if (cupons[i].lNumeroCupom == coo) {
                registro = static_cast<int32_t>(i);
                ++vezes;
            }
        ASSERT_EQ(vezes, 1);
        std::vector<REG_DPL_CX_CP> parcelas;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        ASSERT_TRUE(
            CVendaroDados().LeCupomFiscalCompleto(kEmpresaDemo, registro, &cabecalho, &itens, &parcelas, &cheques));
    }

    ZtBaseTeste m_baseTeste;
    std::unique_ptr<CZTAppInfo> m_app;
};

TEST_P(ItemPendenteQueda, StoredCancelledWithEveryItemThePrinterHeld) {
    const SCaso& caso = GetParam().caso;
    const int32_t cooAntes = Coo();
    SAmbienteFilho morte;
    morte.definir = {{"ZT_VENDA_MORTE_EM", caso.ponto}, {"ZT_VENDA_MORTE_VEZ", std::to_string(caso.vez)}};
    morte.remover = {"ZT_PONTO_MORTE"};
    const int status = ExecutaFilho(Ajudante(), "vende", morte);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int32_t coo = Coo();
    ASSERT_GT(coo, cooAntes);
    ASSERT_TRUE(CupomAberto());

    SAmbienteFilho normal;
    normal.remover = {"ZT_PONTO_MORTE", "ZT_VENDA_MORTE_EM", "ZT_VENDA_MORTE_VEZ"};
    const int inicio = ExecutaFilho(Ajudante(), "inicio", normal);
    ASSERT_TRUE(WIFEXITED(inicio)) << inicio;
    EXPECT_EQ(WEXITSTATUS(inicio), 0);
    EXPECT_FALSE(CupomAberto());

    // The printer: the coupon cancelled with its items.
    const SCupomJornal jornal = CupomNoJornal(Le(Pasta() + "mfd.txt"), coo);
    ASSERT_TRUE(jornal.achado);
    EXPECT_TRUE(jornal.cancelado);
    ASSERT_EQ(static_cast<int>(jornal.itens.size()), caso.itensImpressora);

    // The store: that coupon once, cancelled, with the same items.
    REG_DPL_CX_CC cabecalho{};
    std::vector<REG_DPL_CX_CI> itens;
    ASSERT_NO_FATAL_FAILURE(LeCupomGuardado(coo, cabecalho, itens));
    EXPECT_EQ(cabecalho.cStatus, 1);
    EXPECT_EQ(cabecalho.iQtdItens, caso.itensImpressora);
    ASSERT_EQ(itens.size(), jornal.itens.size());
    long long total = 0;
    for (size_t i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(itens[i].cCancelado, 1);
        EXPECT_EQ(itens[i].lPonteiroProduto, 4);
        EXPECT_EQ(itens[i].vQuantidade, jornal.itens[i].quantidade * 10);
        EXPECT_EQ(itens[i].vValorUnitario, jornal.itens[i].preco * 10);
        EXPECT_EQ(itens[i].vValorFinalVenda, jornal.itens[i].liquido * 100);
        total += jornal.itens[i].liquido * 100;
    }
    EXPECT_EQ(cabecalho.vValorTotal, total);

    // Nothing left pending in the mirror; a second start changes nothing.
    std::vector<BYTE> pendente;
    GetProfileBinary(kSecaoCupomVenda, "ItemPendente", pendente);
    EXPECT_TRUE(pendente.empty());
    EXPECT_TRUE(LeCupomItens().empty());
    const std::string estado = Le(Pasta() + "state");
    const int denovo = ExecutaFilho(Ajudante(), "inicio", normal);
    ASSERT_TRUE(WIFEXITED(denovo));
    EXPECT_EQ(WEXITSTATUS(denovo), 0);
    EXPECT_EQ(Le(Pasta() + "state"), estado);
}

std::vector<SParametro> Parametros() {
    std::vector<SParametro> p;
    for (const SMarca& m : kMarcas)
        for (const SCaso& c : kCasos) p.push_back({m, c});
    return p;
}

// Epson refuses an item's discount after printing the item: it takes the
// item off again. Killed after that and before the item list holds it, the
// next start stores the coupon cancelled with that item too, cancelled at its
// full price as the printer's journal holds it.
class ItemTiradoQueda : public ItemPendenteQueda {};

TEST_P(ItemTiradoQueda, TheItemThePrinterTookOffIsStoredCancelled) {
    const int32_t cooAntes = Coo();
    SAmbienteFilho queda;
    queda.definir = {{"ZT_VENDA_MORTE_EM", GetParam().caso.ponto}, {"ZT_VENDA_MORTE_VEZ", "1"}};
    queda.remover = {"ZT_PONTO_MORTE"};
    const int status = ExecutaFilho(Ajudante(), "vende-desconto-recusado", queda);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int32_t coo = Coo();
    ASSERT_GT(coo, cooAntes);
    ASSERT_TRUE(CupomAberto());

    SAmbienteFilho normal;
    normal.remover = {"ZT_PONTO_MORTE", "ZT_VENDA_MORTE_EM", "ZT_VENDA_MORTE_VEZ"};
    const int inicio = ExecutaFilho(Ajudante(), "inicio", normal);
    ASSERT_TRUE(WIFEXITED(inicio)) << inicio;
    EXPECT_EQ(WEXITSTATUS(inicio), 0);
    EXPECT_FALSE(CupomAberto());

    // The printer: the coupon cancelled; its second item printed at 2,98 with
    // no discount and taken off.
    const std::string jornal = Le(Pasta() + "mfd.txt");
    const SCupomJornal cupom = CupomNoJornal(jornal, coo);
    ASSERT_TRUE(cupom.achado);
    EXPECT_TRUE(cupom.cancelado);
    ASSERT_EQ(cupom.itens.size(), 2u);
    EXPECT_EQ(cupom.itens[1].liquido, 298);
    const std::string bloco = jornal.substr(jornal.find("@DOC CF " + std::to_string(coo) + " "));
    const size_t segundo = bloco.find("=I\x1f" "2\x1f");
    ASSERT_NE(segundo, std::string::npos);
    const auto campos = Divide(bloco.substr(segundo + 1, bloco.find('\n', segundo) - segundo - 1), '\x1f');
    ASSERT_GE(campos.size(), 11u);
    EXPECT_EQ(campos[10], "1") << "the printer took the item off";

    // The store: that coupon once, cancelled, with both items; the second as
    // the printer left it.
    REG_DPL_CX_CC cabecalho{};
    std::vector<REG_DPL_CX_CI> itens;
    ASSERT_NO_FATAL_FAILURE(LeCupomGuardado(coo, cabecalho, itens));
    EXPECT_EQ(cabecalho.cStatus, 1);
    EXPECT_EQ(cabecalho.iQtdItens, 2);
    ASSERT_EQ(itens.size(), 2u);
    for (size_t i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(itens[i].cCancelado, 1);
        EXPECT_EQ(itens[i].lPonteiroProduto, 4);
        EXPECT_EQ(itens[i].vQuantidade, cupom.itens[i].quantidade * 10);
        EXPECT_EQ(itens[i].vValorUnitario, cupom.itens[i].preco * 10);
        EXPECT_EQ(itens[i].vValorFinalVenda, cupom.itens[i].liquido * 100);
    }
    EXPECT_EQ(itens[1].vValorDescUnit, 0);
    std::vector<BYTE> pendente;
    GetProfileBinary(kSecaoCupomVenda, "ItemPendente", pendente);
    EXPECT_TRUE(pendente.empty());
}

INSTANTIATE_TEST_SUITE_P(Epson, ItemTiradoQueda,
                         ::testing::Values(SParametro{kMarcas[2], {"DiscountRefused", morte::VendaItemTiradoPelaImpressora, 1, 2}}),
                         [](const ::testing::TestParamInfo<SParametro>& i) { return std::string(i.param.caso.nome); });

INSTANTIATE_TEST_SUITE_P(Marcas, ItemPendenteQueda, ::testing::ValuesIn(Parametros()),
                         [](const ::testing::TestParamInfo<SParametro>& i) {
                             return std::string(i.param.marca.nome) + "_" + i.param.caso.nome;
                         });

}  // namespace
