// Days outside the two-digit year window (1927-2026) named to the cash,
// pre-sale and DAV server programs over the COM stand-in: every method that
// reads or writes a day's or a month's file answers 2074 and touches no file,
// as the period searches do, instead of using the file of the day whose
// two-digit year it shares.
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Dados(const std::string& pasta) {
    std::map<std::string, std::string> d;
    for (const auto& e : fs::directory_iterator(pasta)) d[e.path().filename().string()] = ConteudoArquivo(e.path().string());
    return d;
}

TEST_F(QuatroServidores, DiasForaDaJanelaRecusadosPorTodoMetodo) {
    const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);
    ASSERT_NO_FATAL_FAILURE(Abre());
    // A coupon, a pre-sale and a DAV of the days those out-of-window days
    // would share files with (1948 and 1927).
    for (uint16_t dia : {MontaDMA(10, 4, 1948), MontaDMA(1, 1, 1927)}) {
        tagREG_JQ_CX_CCPS cupom{};
        cupom.lNumeroCupom = 1;
        cupom.iPonteiroECF = 1;
        cupom.iDataEmissao = cupom.iDataMovimento = dia;
        int32_t p = 0;
        ASSERT_EQ(m_caixa->GravaCX(0, cupom, m_sessao, &p), S_OK);
        tagREG_JQ_APLPS apl{};
        apl.iPonteiroFilial = 1;
        apl.iPonteiroECF = 1;
        apl.iDataEmissao = dia;
        ASSERT_EQ(m_apl->GravaAPL(0, apl, m_sessao, &p), S_OK);
        tagREG_JQ_DAVPS dav{};
        dav.iDataEmissao = dia;
        ASSERT_EQ(m_dav->GravaDAV(0, dav, &p), S_OK);
    }
    // Day 101 is in 1848 and 65381 is 1 January 2027; month 1 is January
    // 1848 and 2149 January 2027.
    const std::pair<uint16_t, uint16_t> fora[] = {{uint16_t(101), uint16_t(1)},
                                                  {uint16_t(kDMAMinimo - 1), uint16_t(kMAMinimo - 1)},
                                                  {uint16_t(kDMAMaximo + 1), uint16_t(kMAMaximo + 1)},
                                                  {uint16_t(65535), uint16_t(65535)}};
    for (const auto& [dia, mes] : fora) {
        struct Metodo {
            const char* nome;
            std::function<HRESULT()> chama;
        } metodos[] = {
            {"GravaCX",
             [&] {
                 tagREG_JQ_CX_CCPS c{};
                 c.lNumeroCupom = 2;
                 c.iPonteiroECF = 1;
                 c.iDataEmissao = c.iDataMovimento = dia;
                 int32_t p = 0;
                 return m_caixa->GravaCX(0, c, m_sessao, &p);
             }},
            {"LeCX", [&] { tagREG_JQ_CX_CCPS c; return m_caixa->LeCX(1, dia, &c); }},
            {"LeCXFisco", [&] { tagREG_JQ_CX_CCPS c; return m_caixa->LeCXFisco(1, dia, &c); }},
            {"LeCXNrCupom", [&] { tagREG_JQ_CX_CCPS c; return m_caixa->LeCXNrCupom(1, 1, dia, &c); }},
            {"Caixa BuscaRegistros",
             [&] {
                 tagREG_PTRS_JQ_CXCCPS p;
                 p.iQtd = 1;
                 p.pPonteiros = {1};
                 tagREG_TAB_JQ_CX_CCPS t;
                 return m_caixa->BuscaRegistros(dia, p, &t);
             }},
            {"MarcarCupomIntegradoFN", [&] { return m_caixa->MarcarCupomIntegradoFN(dia, 1, 1, m_sessao); }},
            {"CancelarCX", [&] { int32_t p = 0; return m_caixa->CancelarCX(dia, 1, 1, m_sessao, &p); }},
            {"RetirarChequeCX", [&] { tagREG_JQ_CX_CP_CHQPS c{}; return m_caixa->RetirarChequeCX(dia, c); }},
            {"GravaAPL",
             [&] {
                 tagREG_JQ_APLPS a{};
                 a.iPonteiroFilial = 1;
                 a.iPonteiroECF = 1;
                 a.iDataEmissao = dia;
                 int32_t p = 0;
                 return m_apl->GravaAPL(0, a, m_sessao, &p);
             }},
            {"LeAPL", [&] { tagREG_JQ_APLPS a; return m_apl->LeAPL(1, mes, &a); }},
            {"ExcluiAPL", [&] { return m_apl->ExcluiAPL(1, mes); }},
            {"APL BuscaRegistros",
             [&] {
                 tagREG_PTRS_JQ_APLPS p;
                 p.iQtd = 1;
                 p.pPonteiros = {1};
                 tagREG_TAB_JQ_APLPS t;
                 return m_apl->BuscaRegistros(mes, p, &t);
             }},
            {"GravaDAV",
             [&] {
                 tagREG_JQ_DAVPS d{};
                 d.iDataEmissao = dia;
                 int32_t p = 0;
                 return m_dav->GravaDAV(0, d, &p);
             }},
            {"LeDAV", [&] { tagREG_JQ_DAVPS d; return m_dav->LeDAV(1, mes, &d); }},
            {"CancelarItensDAV", [&] { return m_dav->CancelarItensDAV(1, mes); }},
            {"DAV BuscaRegistros",
             [&] {
                 tagREG_PTRS_JQ_DAVPS p;
                 p.iQtd = 1;
                 p.pPonteiros = {1};
                 tagREG_TAB_JQ_DAVPS t;
                 return m_dav->BuscaRegistros(mes, p, &t);
             }},
        };
        for (const Metodo& m : metodos) {
            SCOPED_TRACE(std::string(m.nome) + " " + std::to_string(dia));
            const auto antes = Dados(m_pasta);
            EXPECT_EQ(m.chama(), kArgumento);
            EXPECT_EQ(Dados(m_pasta), antes);
        }
    }
}

// A call whose day comes from today answers 2081, with the reason in the
// server's log, once today lies past the system's last day: an empty
// success would read as "nothing there".
TEST_F(QuatroServidores, ChamadasDoDiaDeHojeRespondemErroForaDaJanela) {
    const HRESULT kEstado = static_cast<HRESULT>(0x80040000u | 2081);
    ASSERT_NO_FATAL_FAILURE(Abre());
    struct Caso {
        WORD dia, mes, ano;
        bool fora;
    };
    for (const Caso c : {Caso{31, 12, 2026, false}, Caso{1, 1, 2027, true}}) {
        SCOPED_TRACE(c.ano * 10000 + c.mes * 100 + c.dia);
        // The servers run on the machine's clock: the setting's real moment
        // is the machine's too, not this process's pinned one.
        const FonteHoraReal pinada = DefineFonteHoraReal(HoraLocalDaMaquina);
        ZTClockOverrideRegistro relogio(c.dia, c.mes, c.ano, 0, 5);
        DefineFonteHoraReal(pinada);

        tagREG_FITLRO_JQ_APLPS filtro;
        std::memset(&filtro, 0, sizeof filtro);
        filtro.usDataInicial = MontaDMA(1, 12, 2026);
        ASSERT_EQ(m_apl->SetFiltro(filtro), S_OK);
        tagREG_JQ_CHAVESPS chaves;
        const HRESULT hrChaves = m_apl->BuscarChaves(&chaves);

        tagREG_TAB_JQ_TROCA_OPERADORPS trocas;
        const HRESULT hrTrocas = m_mestre->LeTrocaOperador(1, 0, 0, 0, &trocas);

        tagREG_FITLRO_JQ_CX_CCPS f;
        std::memset(&f, 0, sizeof f);
        f.iDataInicial = f.iDataFinal = MontaDMA(31, 12, 2026);
        const HRESULT hrVendas =
            m_caixa->GeraRelatorioVendas("vendas.csv", "Vendas", "Loja", f);
        if (c.fora) {
            EXPECT_EQ(hrChaves, kEstado);
            EXPECT_EQ(hrTrocas, kEstado);
            EXPECT_EQ(hrVendas, kEstado);
        } else {
            EXPECT_EQ(hrChaves, S_OK);
            EXPECT_EQ(hrTrocas, S_OK);
            EXPECT_EQ(hrVendas, S_OK);
        }
    }
}

}  // namespace
