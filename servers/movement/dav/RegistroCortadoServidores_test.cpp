// A header file cut 50 bytes short (an append interrupted, a copy cut short)
// in each movement server, reached through the programs over the COM
// stand-in: every search and report that reads that day's or month's file
// answers 16022 rather than success without its last record, and no write
// appends after it (the folder's data files stay byte for byte).
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/master/upgrade/testing/FixturaVersoes.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

constexpr HRESULT kIncompleto = static_cast<HRESULT>(0x80043E96u);   // 16022

void Corta(const std::string& caminho, off_t bytes) {
    ASSERT_EQ(::truncate(caminho.c_str(), static_cast<off_t>(fs::file_size(caminho)) - bytes), 0);
}

tagREG_JQ_CX_CCPS Cupom(uint32_t numero, uint16_t dia) {
    tagREG_JQ_CX_CCPS c{};
    c.lNumeroCupom = numero;
    c.iPonteiroECF = 1;
    c.iDataEmissao = c.iDataMovimento = dia;
    c.pRegItensCXps.resize(1);
    c.pRegItensCXps[0].regPosProduto.lPonteiroProduto = numero;
    c.pRegItensCXps[0].vQuantidade = 10000;
    c.iQtdItens = 1;
    return c;
}

struct Chamada {
    const char* nome;
    std::function<HRESULT()> chama;
};

TEST_F(QuatroServidores, ArquivoCortadoEhErroEmBuscasERelatoriosENadaSeGravaDepois) {
    ASSERT_NO_FATAL_FAILURE(Abre());
    IZTJQ_Caixa* caixa = m_caixa.get();
    IZTJQ_APL* apl = m_apl.get();
    IZTJQ_DAV* dav = m_dav.get();
    const uint16_t ontem = MontaDMA(30, 7, 2014), dia = MontaDMA(31, 7, 2014);
    const uint16_t ma = static_cast<uint16_t>(DMAParaMA(dia));
    const std::string relatorios = m_root.path() + "relatorios/LOJA/";
    fs::create_directories(relatorios);

    // Two days of coupons, three months' worth of nothing else: three of each
    // in the day and month cut.
    int32_t posicao = 0;
    for (uint32_t n = 1; n <= 2; ++n) ASSERT_EQ(caixa->GravaCX(0, Cupom(n, ontem), m_sessao, &posicao), S_OK);
    for (uint32_t n = 11; n <= 13; ++n) ASSERT_EQ(caixa->GravaCX(0, Cupom(n, dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(dav->GravaDAV(0, DAVDoDia(dia), &posicao), S_OK);
    ASSERT_EQ(posicao, 3);
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "140731CC.DAT", 50));
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "JQAP0714.DAT", 50));
    ASSERT_NO_FATAL_FAILURE(Corta(m_pasta + "JQDV1407.DAT", 50));
    const auto antes = DadosDaPasta(m_pasta);

    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataFinal = dia;
    filtro.iDataInicial = ontem;
    // The reports over the cut day alone: the day before is whole.
    tagREG_FITLRO_JQ_CX_CCPS soDia = filtro;
    soDia.iDataInicial = dia;
    tagREG_FITLRO_JQ_APLPS filtroAPL{};
    filtroAPL.iMA = ma;
    filtroAPL.cStatus = 99;
    filtroAPL.usDataInicial = MontaDMA(1, 7, 2014);
    filtroAPL.usDataFinal = dia;
    ASSERT_EQ(apl->SetFiltro(filtroAPL), S_OK);
    tagREG_FITLRO_JQ_DAVPS filtroDAV{};
    filtroDAV.iMA = ma;
    filtroDAV.cStatus = 99;
    filtroDAV.iDMAInicial = MontaDMA(1, 7, 2014);
    filtroDAV.iDMAFinal = dia;
    const Chamada chamadas[] = {
        {"BuscaPonteiros(caixa)", [&] { tagREG_PTRS_JQ_CXCCPS p; return caixa->BuscaPonteiros(filtro, &p); }},
        {"BuscaPonteirosFisco", [&] { tagREG_PTRS_JQ_CXCCPS p; return caixa->BuscaPonteirosFisco(filtro, &p); }},
        {"BuscaCuponsPeriodo", [&] { tagREG_TAB_JQ_CX_CCPS t; return caixa->BuscaCuponsPeriodo(filtro, &t); }},
        {"GeraRelatorioCaixa", [&] { return caixa->GeraRelatorioCaixa(relatorios + "cx.txt", "Caixa", "Loja", soDia); }},
        {"GeraRelatorioVendas", [&] { return caixa->GeraRelatorioVendas(relatorios + "v.txt", "Vendas", "Loja", soDia); }},
        {"GravaCX", [&] { int32_t p = 0; return caixa->GravaCX(0, Cupom(14, dia), m_sessao, &p); }},
        {"BuscaPonteiros(APL)", [&] { tagREG_PTRS_JQ_APLPS p; return apl->BuscaPonteiros(filtroAPL, &p); }},
        {"BuscarChaves", [&] { tagREG_JQ_CHAVESPS c; return apl->BuscarChaves(&c); }},
        {"GeraRelatorioPreVendas",
         [&] { return apl->GeraRelatorioPreVendas(ontem, dia, 0, relatorios + "pv.txt", "Canceladas", "Loja"); }},
        {"GravaAPL", [&] { int32_t p = 0; return apl->GravaAPL(0, PreVendaDoDia(dia), m_sessao, &p); }},
        {"GravarPreVenda", [&] { uint32_t k = 0; return apl->GravarPreVenda(0, PreVendaDoDia(dia), &k); }},
        {"BuscaPonteiros(DAV)", [&] { tagREG_PTRS_JQ_DAVPS p; return dav->BuscaPonteiros(filtroDAV, &p); }},
        {"BuscaRegistrosPeriodo", [&] { tagREG_TAB_JQ_DAVPS t; return dav->BuscaRegistrosPeriodo(filtroDAV, &t); }},
        {"GeraRelatorioDocAuxiliarVendas",
         [&] { return dav->GeraRelatorioDocAuxiliarVendas(ontem, dia, 0, relatorios + "dav.txt", "DAVs", "Loja", 1); }},
        {"GravaDAV", [&] { int32_t p = 0; return dav->GravaDAV(0, DAVDoDia(dia), &p); }},
    };
    for (const Chamada& c : chamadas) EXPECT_EQ(c.chama(), kIncompleto) << c.nome;
    EXPECT_TRUE(DadosDaPasta(m_pasta) == antes) << "a pasta mudou";
    EXPECT_TRUE(fs::is_empty(relatorios));

    // The day before, whole, still reads.
    tagREG_PTRS_JQ_CXCCPS ontemPosicoes;
    tagREG_FITLRO_JQ_CX_CCPS soOntem = filtro;
    soOntem.iDMA = soOntem.iDataInicial = soOntem.iDataFinal = ontem;
    ASSERT_EQ(caixa->BuscaPonteiros(soOntem, &ontemPosicoes), S_OK);
    EXPECT_EQ(ontemPosicoes.iQtd, 2);
}

}  // namespace
