// A shop with two tills on one central database, as a shop installs it: each
// till its own installation (zt-instala --base-central with the shop's
// connection text), the demo loaded once (zt-centraldb-demo --se-vazia, as
// ./run.sh runs it), then the scripted day of both tills run at the same time
// as two processes of the day driver (zt-dia-soak). Both type the same
// pre-sale at coupon 3 (one sells it, the other is told and sells the next
// one); the Daruma till closes its customer's coupon 3 while its central
// database does not answer; the Bematech till is killed (kill -9) inside its
// synchronisation's upload, which runs beside the other till's, and started
// again. Afterwards every coupon each printer printed is in the central
// database once, under that printer's ECF; every pre-sale sold is sold once;
// every instalment of a customer's coupon is in the financial position once.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/centraldb/LinhaBase.h"
#include "suite/centraldb/PreVendaCentral.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

pid_t Inicia(const std::string& programa, const std::vector<std::string>& argumentos,
             const std::map<std::string, std::string>& ambiente, const std::string& saida) {
    return IniciaPrograma(ZtBinDir() + programa, argumentos, ambiente, saida);
}

int Espera(pid_t pid) { return EsperaPrograma(pid); }

int Executa(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& saida) {
    return Espera(Inicia(programa, argumentos, {}, saida));
}

// One till of the shop: its brand, its ZT_ROOT, how its day runs.
struct SCaixa {
    std::string marca;
    std::string raiz;   // ends with '/'
    bool semBaseNoCupom3 = false;
};

// ---------------------------------------------------------------- installation

class InstalacaoDaLoja : public ZtRootTest {};

// zt-instala --base-central writes the connection text the tills share and
// refuses one holding a password (it belongs in ~/.pgpass); the demo loader
// as ./run.sh runs it (--se-vazia) loads into a database without companies
// only, asking the configured database itself.
TEST_F(InstalacaoDaLoja, ConexaoInstaladaEDemonstracaoSoNumaBaseVazia) {
    const std::string saida = m_root.path() + "saida.txt";
    const std::string dados = ZtSourceDir() + "data";
    const std::string usuarios = dados + "/demo/usuarios.txt";
    const auto conexao = [] {
        return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    };
    EXPECT_EQ(Executa("zt-instala", {dados, "--base-central", "host=127.0.0.1 dbname=loja password=segredo"}, saida), 1);
    EXPECT_EQ(conexao(), "");
    EXPECT_NE(Le(saida).find("~/.pgpass"), std::string::npos) << Le(saida);
    EXPECT_EQ(Le(saida).find("segredo"), std::string::npos) << Le(saida);

    // A database file of the shop (the same road as a PostgreSQL text).
    const std::string loja = m_root.path() + "loja/central.db";
    ASSERT_EQ(Executa("zt-instala", {dados, "--base-central", loja}, saida), 0) << Le(saida);
    EXPECT_EQ(conexao(), loja);
    const auto empresas = [] {
        CBaseCentral base;
        std::vector<std::string> v(10);
        EXPECT_TRUE(base.Abre());
        if (base.Aberta()) base.Sessao() << "SELECT codigo FROM empresa ORDER BY codigo", soci::into(v);
        return v;
    };
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{kEmpresaDemo});
    EXPECT_FALSE(std::filesystem::exists(m_root.path() + "centraldb/central.db"));   // not the embedded one
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{kEmpresaDemo});

    // A shop's database holding its own company gets no demo.
    const std::string outra = m_root.path() + "outra/central.db";
    ASSERT_EQ(Executa("zt-instala", {dados, "--base-central", outra}, saida), 0) << Le(saida);
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo, razao_social) VALUES ('LOJA', 'Loja Real')";
    }
    ASSERT_EQ(Executa("zt-centraldb-demo", {"--se-vazia", usuarios}, saida), 0) << Le(saida);
    EXPECT_EQ(empresas(), std::vector<std::string>{"LOJA"});
    EXPECT_NE(Le(saida).find("outra empresa"), std::string::npos) << Le(saida);
}

// ---------------------------------------------------------------- two tills

class LojaDoisCaixas : public ZtRootTest {
protected:
    // The day driver on a till: `modo` "prepara" or "dia", with further
    // environment values.
    pid_t Dia(const SCaixa& c, const std::string& modo, std::map<std::string, std::string> extra = {}) {
        extra["ZT_ROOT"] = c.raiz;
        extra["QT_QPA_PLATFORM"] = "offscreen";
        extra["ZT_DIA_MARCA"] = c.marca;
        extra["ZT_DIA_BASE_CENTRAL"] = m_base.Conexao();
        extra["ZT_DIA_PREVENDA_DISPUTADA"] = "1";
        extra["ZT_DIA_BARREIRA"] = m_root.path() + "barreira";
        if (c.semBaseNoCupom3) extra["ZT_DIA_SEM_BASE_CUPOM3"] = "1";
        return Inicia("zt-dia-soak", {modo}, extra, c.raiz + "saida.txt");
    }
    std::string Saida(const SCaixa& c) { return Le(c.raiz + "saida.txt"); }

    ZtBaseTeste m_base;
};

// The COOs of the fiscal coupons in a printer's journal.
std::vector<long long> CuponsImpressos(const SCaixa& c) {
    const SMarcaDia* marca = MarcaDia(c.marca);
    const std::string j = Le(c.raiz + "ecfsim/" + marca->pastaEstado + "/mfd.txt");
    std::vector<long long> coos;
    for (size_t p = j.find("@DOC CF "); p != std::string::npos; p = j.find("@DOC CF ", p + 1)) {
        std::istringstream linha(j.substr(p + 8, j.find('\n', p) - p - 8));
        long long coo = 0;
        linha >> coo;
        coos.push_back(coo);
    }
    return coos;
}

TEST_F(LojaDoisCaixas, DiasAoMesmoTempoGuardamCadaCupomPreVendaEParcelaUmaVez) {
    ZT_PREPARA(m_base.Prepara(ZtBackendTeste::postgresql));
    const SCaixa bematech{"Bematech", m_root.path() + "caixa-bematech/", false};
    const SCaixa daruma{"Daruma", m_root.path() + "caixa-daruma/", true};
    const std::vector<const SCaixa*> caixas = {&bematech, &daruma};
    for (const SCaixa* c : caixas) ASSERT_EQ(::mkdir(c->raiz.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_root.path() + "barreira").c_str(), 0755), 0);

    // Each till installed as a shop installs it, one after the other; the
    // first loads the demo, the second finds it.
    for (const SCaixa* c : caixas) ASSERT_EQ(Espera(Dia(*c, "prepara")), 0) << Saida(*c);
    EXPECT_NE(Saida(daruma).find("tem a empresa de demonstra"), std::string::npos) << Saida(daruma);

    // The company openings and the four coupons of both, at the same time.
    {
        const pid_t a = Dia(bematech, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}});
        const pid_t b = Dia(daruma, "dia", {{"ZT_SOAK_ATE", "troca-gerente"}});
        EXPECT_EQ(Espera(a), 0) << Saida(bematech);
        EXPECT_EQ(Espera(b), 0) << Saida(daruma);
        ASSERT_FALSE(HasFailure());
    }
    // The rest of both days; the Bematech till killed inside its upload,
    // then started again to the end of its day.
    {
        const pid_t a = Dia(bematech, "dia", {{"ZT_SOAK_MORRE_PONTO", "envio-cupom-aceito"}});
        const pid_t b = Dia(daruma, "dia");
        EXPECT_EQ(Espera(a), -SIGKILL) << Saida(bematech);
        EXPECT_EQ(Espera(b), 0) << Saida(daruma);
        EXPECT_NE(Le(bematech.raiz + "soak/ponto").find("sincronizacao\nenvio-cupom-aceito"), std::string::npos)
            << Le(bematech.raiz + "soak/ponto");
        EXPECT_EQ(Espera(Dia(bematech, "dia")), 0) << Saida(bematech);
        ASSERT_FALSE(HasFailure());
    }

    soci::session s(soci::postgresql, m_base.Conexao());
    // Every coupon each printer printed, once, under that printer's ECF.
    for (const SCaixa* c : caixas) {
        SCOPED_TRACE(c->marca);
        long long ecf = 0;
        const std::string serie = MarcaDia(c->marca)->serie;
        s << "SELECT ponteiro FROM ecf WHERE empresa = 'DEMO' AND numero_serie = :s", soci::use(serie), soci::into(ecf);
        ASSERT_GT(ecf, 0);
        std::vector<long long> centrais(50);
        s << "SELECT coo FROM cupom WHERE empresa = 'DEMO' AND ecf = :e ORDER BY coo", soci::use(ecf),
            soci::into(centrais);
        std::vector<long long> impressos = CuponsImpressos(*c);
        std::sort(impressos.begin(), impressos.end());
        EXPECT_EQ(impressos.size(), static_cast<size_t>(dia_roteiro::kCupons));
        EXPECT_EQ(centrais, impressos);
    }

    // The pre-sale both typed: one was told (and printed nothing), the other
    // sold it; each pre-sale sold is the pre-sale of one coupon only.
    std::vector<std::string> recusas;
    for (const SCaixa* c : caixas)
        if (const std::string r = Le(c->raiz + "dia/prevenda-recusada"); !r.empty()) recusas.push_back(r);
    EXPECT_EQ(recusas, std::vector<std::string>{std::to_string(dia_roteiro::kPosicaoPreVenda) + "\n"});
    std::map<long long, int> cuponsPorPreVenda;
    soci::rowset<soci::row> cupons = (s.prepare << "SELECT registro FROM cupom WHERE empresa = 'DEMO'");
    for (const soci::row& l : cupons) {
        REG_DPL_CX_CC c{};
        ASSERT_TRUE(DeHex(ZtTextoBruto(l, 0), &c, sizeof c));
        if (c.lSeqPreVenda > 0) ++cuponsPorPreVenda[c.lSeqPreVenda];
    }
    EXPECT_EQ(cuponsPorPreVenda, (std::map<long long, int>{{1, 1}, {2, 1}}));
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(m_base.Conexao(), &erro)) << erro;
    for (uint32_t n : {1u, 2u}) {
        tagREG_JQ_APLPS p{};
        ASSERT_TRUE(LePreVendaCentral(base, kEmpresaDemo, n, MontaMA(dia_roteiro::kMesPreVenda, dia_roteiro::kAnoPreVenda),
                                      &p));
        EXPECT_EQ(p.cECFNF, 1) << n;
        EXPECT_EQ(p.cStatus, 0) << n;
        EXPECT_GT(p.lNumeroCupom, 0u) << n;
    }

    // The Daruma till closed its coupon 3 without the central database: its
    // instalments came with its upload. Every instalment of a customer's
    // coupon that goes to the position is there once.
    EXPECT_NE(Le(daruma.raiz + "dia/caixas.txt").find("Erro ao regravar a pr"), std::string::npos);
    std::set<std::string> esperadas, lancadas;
    soci::rowset<soci::row> parcelas =
        (s.prepare << "SELECT c.ecf, c.data, c.coo, p.ordem FROM cupom c JOIN cupom_parcela p ON p.empresa = c.empresa"
                      " AND p.ecf = c.ecf AND p.data = c.data AND p.coo = c.coo JOIN forma_pgto f ON f.empresa ="
                      " c.empresa AND f.ponteiro = p.forma_pgto WHERE c.empresa = 'DEMO' AND c.cliente <> 0 AND"
                      " c.status <> 1 AND f.tef = 0 AND f.tipo <> 1");
    for (const soci::row& l : parcelas)
        esperadas.insert(std::to_string(ZtInteiro(l, 0)) + "-" + std::to_string(ZtInteiro(l, 1)) + "-" +
                         std::to_string(ZtInteiro(l, 2)) + "-" + std::to_string(ZtInteiro(l, 3)));
    long long linhas = 0;
    soci::rowset<soci::row> posicao = (s.prepare << "SELECT chave FROM posicao_financeira WHERE empresa = 'DEMO'");
    for (const soci::row& l : posicao) {
        lancadas.insert(ZtTextoBruto(l, 0));
        ++linhas;
    }
    EXPECT_EQ(esperadas.size(), 4u);   // coupon 3 of each till: cheque and ticket
    EXPECT_EQ(lancadas, esperadas);
    EXPECT_EQ(linhas, static_cast<long long>(lancadas.size()));
}

}  // namespace
