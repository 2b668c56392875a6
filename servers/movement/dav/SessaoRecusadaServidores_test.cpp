// A client that names a session the central database does not know, called
// over the COM stand-in on each of the four server programs: its Inicializa is
// refused, and from then on the object answers as one that was never started
// and writes nothing, even when it had been started before with a good session.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/dav/testing/QuatroServidores.h"
#include "suite/pradex/ConexaoPradex.h"

namespace {

namespace fs = std::filesystem;

// Every file of the installation's data and reports folders, with its bytes.
std::map<std::string, std::string> Conteudo(const std::string& raiz) {
    std::map<std::string, std::string> c;
    for (const char* pasta : {"dados", "relatorios"}) {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(raiz + pasta, ec))
            if (e.is_regular_file()) c[e.path().string()] = ConteudoArquivo(e.path().string());
    }
    return c;
}

TEST_F(QuatroServidores, InicializaRecusadoNaoPrendeAEmpresa) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    fs::create_directories(m_root.path() + "relatorios/LOJA/");
    const int32_t inventada = m_sessao + 1000;

    const tagREG_TAB_JQ_ITENS_CARTAOPS cartoes = Cartoes({7});
    tagREG_JQ_CX_CCPS cupom{};
    cupom.lNumeroCupom = 1;
    cupom.iPonteiroECF = 1;
    cupom.iDataEmissao = cupom.iDataMovimento = dia;
    tagREG_JQ_APLPS preVenda{};
    preVenda.iPonteiroFilial = 1;
    preVenda.iPonteiroECF = 1;
    preVenda.iDataEmissao = dia;
    tagREG_JQ_DAVPS dav{};
    dav.iDataEmissao = dia;
    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;

    // Each program: a client object's Inicializa, a write and a report.
    struct Servidor {
        const char* nome;
        std::function<HRESULT(int32_t)> inicializa;
        std::function<HRESULT()> grava, relatorio;
    };
    auto mestre = [&](IZTJQ_Mestre* m) {
        return Servidor{"Tabrin", [=](int32_t s) { return m->Inicializa("LOJA", 1, s, kCompilacaoMestre); },
                        [=] { return m->GravaFormaPagtoFechaResumidoItensCartao(cartoes); },
                        [=] { return m->GeraRelatorioLogCOO(dia, dia, 1, 0, "log.csv", "Log", "Loja"); }};
    };
    auto caixa = [&](IZTJQ_Caixa* c) {
        return Servidor{"Bolvar", [=](int32_t s) { return c->Inicializa("LOJA", 1, s, kCompilacaoCaixa); },
                        [=, this] {
                            int32_t p = 0;
                            return c->GravaCX(0, cupom, m_sessao, &p);
                        },
                        [=] { return c->GeraRelatorioVendas("vendas.csv", "Vendas", "Loja", filtro); }};
    };
    auto apl = [&](IZTJQ_APL* a) {
        return Servidor{"Gavrin", [=](int32_t s) { return a->Inicializa("LOJA", 1, s, kCompilacaoAPL); },
                        [=, this] {
                            int32_t p = 0;
                            return a->GravaAPL(0, preVenda, m_sessao, &p);
                        },
                        [=] { return a->GeraRelatorioPreVendas(dia, dia, 0, "apl.csv", "Canceladas", "Loja"); }};
    };
    auto horlan = [&](IZTJQ_DAV* d) {
        return Servidor{"Horlan", [=](int32_t s) { return d->Inicializa("LOJA", 1, s, kCompilacaoDAV); },
                        [=] {
                            int32_t p = 0;
                            return d->GravaDAV(0, dav, &p);
                        },
                        [=] { return d->GeraRelatorioDocAuxiliarVendas(dia, dia, 0, "dav.csv", "DAVs", "Loja", 1); }};
    };
    std::unique_ptr<IZTJQ_Mestre> novoMestre, virgemMestre;
    std::unique_ptr<IZTJQ_Caixa> novoCaixa, virgemCaixa;
    std::unique_ptr<IZTJQ_APL> novoAPL, virgemAPL;
    std::unique_ptr<IZTJQ_DAV> novoDAV, virgemDAV;
    for (auto* m : {&novoMestre, &virgemMestre})
        ASSERT_EQ(CoCreateInstance<IZTJQ_Mestre>(CLSID_ZTJQ_Mestre, nullptr, CLSCTX_LOCAL_SERVER, m), S_OK);
    for (auto* c : {&novoCaixa, &virgemCaixa})
        ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, c), S_OK);
    for (auto* a : {&novoAPL, &virgemAPL})
        ASSERT_EQ(CoCreateInstance<IZTJQ_APL>(CLSID_ZTJQ_APL, nullptr, CLSCTX_LOCAL_SERVER, a), S_OK);
    for (auto* d : {&novoDAV, &virgemDAV})
        ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, d), S_OK);

    // (refused object, object never started); the refused ones are a new
    // object and the one Abre started with a good session.
    const std::pair<Servidor, Servidor> casos[] = {
        {mestre(novoMestre.get()), mestre(virgemMestre.get())},
        {mestre(m_mestre.get()), mestre(virgemMestre.get())},
        {caixa(novoCaixa.get()), caixa(virgemCaixa.get())},
        {caixa(m_caixa.get()), caixa(virgemCaixa.get())},
        {apl(novoAPL.get()), apl(virgemAPL.get())},
        {apl(m_apl.get()), apl(virgemAPL.get())},
        {horlan(novoDAV.get()), horlan(virgemDAV.get())},
        {horlan(m_dav.get()), horlan(virgemDAV.get())},
    };
    for (const auto& [recusado, virgem] : casos) {
        SCOPED_TRACE(recusado.nome);
        const auto antes = Conteudo(m_root.path());
        EXPECT_EQ(recusado.inicializa(inventada), kPradexSessaoRecusada);
        const HRESULT semEmpresaGrava = virgem.grava();
        const HRESULT semEmpresaRelatorio = virgem.relatorio();
        EXPECT_TRUE(FAILED(semEmpresaGrava));
        EXPECT_EQ(recusado.grava(), semEmpresaGrava);
        EXPECT_EQ(recusado.relatorio(), semEmpresaRelatorio);
        EXPECT_EQ(Conteudo(m_root.path()), antes);
    }
    // The same objects started again with the good session serve LOJA.
    EXPECT_EQ(mestre(novoMestre.get()).inicializa(m_sessao), S_OK);
    EXPECT_EQ(mestre(novoMestre.get()).grava(), S_OK);
    EXPECT_EQ(caixa(novoCaixa.get()).inicializa(m_sessao), S_OK);
    EXPECT_EQ(caixa(novoCaixa.get()).grava(), S_OK);
}

}  // namespace
