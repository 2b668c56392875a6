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

// Every call that answers or stores today's day answers 2081, with the reason
// in the server's log, once today lies past the system's last day: an empty
// success would read as "nothing there", a day number of 2027 would be one of
// 1927, and a stored day 0 would be no date. On 31/12/2026 each succeeds.
TEST_F(QuatroServidores, ChamadasDoDiaDeHojeRespondemErroForaDaJanela) {
    const HRESULT kEstado = static_cast<HRESULT>(0x80040000u | 2081);
    const DMA kUltimoDia = MontaDMA(31, 12, 2026);
    ASSERT_NO_FATAL_FAILURE(Abre());
    // Two pre-sales of the fixture's day (31/07/2014), one to cancel and one
    // to delete.
    tagREG_JQ_APLPS preVenda{};
    preVenda.iPonteiroFilial = 1;
    preVenda.iPonteiroECF = 1;
    uint32_t aCancelar = 0, aExcluir = 0;
    ASSERT_EQ(m_apl->GravarPreVenda(0, preVenda, &aCancelar), S_OK);
    ASSERT_EQ(m_apl->GravarPreVenda(0, preVenda, &aExcluir), S_OK);

    // What each call answered: its result and the day it handed back (0 when
    // it hands back none).
    struct Resposta {
        HRESULT hr;
        uint16_t dia;
    };
    struct Metodo {
        const char* nome;
        std::function<Resposta()> chama;
    } metodos[] = {
        {"DataHoraServidor",
         [&] {
             uint16_t dia = 0xFFFF;
             int32_t hora = -1;
             const HRESULT hr = m_mestre->DataHoraServidor(&dia, &hora);
             return Resposta{hr, dia};
         }},
        {"LeUltimoLogCOO",
         [&] {
             _REG_JQ_LOGCOO log{};
             const HRESULT hr = m_mestre->LeUltimoLogCOO(1, &log);
             return Resposta{hr, log.iData};
         }},
        {"GetModoOperacao", [&] { uint8_t modo = 0; return Resposta{m_mestre->GetModoOperacao(1, &modo), 0}; }},
        {"LeTrocaOperador",
         [&] {
             tagREG_TAB_JQ_TROCA_OPERADORPS trocas;
             return Resposta{m_mestre->LeTrocaOperador(1, 0, 0, 0, &trocas), 0};
         }},
        // Before the coupon below: the report of a day with no coupon.
        {"GeraRelatorioVendas",
         [&] {
             tagREG_FITLRO_JQ_CX_CCPS f;
             std::memset(&f, 0, sizeof f);
             f.iDataInicial = f.iDataFinal = kUltimoDia;
             return Resposta{m_caixa->GeraRelatorioVendas("vendas.csv", "Vendas", "Loja", f), 0};
         }},
        {"GravaCX do dia de hoje",
         [&] {
             tagREG_JQ_CX_CCPS c{};
             c.lNumeroCupom = 7;
             c.iPonteiroECF = 1;
             c.iDataEmissao = kUltimoDia;
             int32_t p = 0;
             return Resposta{m_caixa->GravaCX(0, c, m_sessao, &p), 0};
         }},
        {"BuscarChaves",
         [&] {
             tagREG_FITLRO_JQ_APLPS filtro;
             std::memset(&filtro, 0, sizeof filtro);
             filtro.usDataInicial = MontaDMA(1, 12, 2026);
             if (m_apl->SetFiltro(filtro) != S_OK) return Resposta{E_FAIL, 0};
             tagREG_JQ_CHAVESPS chaves;
             return Resposta{m_apl->BuscarChaves(&chaves), 0};
         }},
        {"GravarPreVenda",
         [&] {
             uint32_t chave = 0;
             return Resposta{m_apl->GravarPreVenda(0, preVenda, &chave), 0};
         }},
        {"GravaAPL",
         [&] {
             tagREG_JQ_APLPS a = preVenda;
             a.iDataEmissao = kUltimoDia;
             int32_t p = 0;
             return Resposta{m_apl->GravaAPL(0, a, m_sessao, &p), 0};
         }},
        {"CancelarPreVenda", [&] { return Resposta{m_apl->CancelarPreVenda(aCancelar), 0}; }},
        {"ExcluiAPL",
         [&] {
             return Resposta{m_apl->ExcluiAPL(static_cast<int32_t>(NumeroDaChaveMA(aExcluir)), PegaMADaChave(aExcluir)),
                             0};
         }},
        {"GravaDAV",
         [&] {
             tagREG_JQ_DAVPS d{};
             d.iDataEmissao = kUltimoDia;
             int32_t p = 0;
             return Resposta{m_dav->GravaDAV(0, d, &p), 0};
         }},
    };
    struct Caso {
        WORD dia, mes, ano;
        bool fora;
    };
    for (const Caso c : {Caso{31, 12, 2026, false}, Caso{1, 1, 2027, true}}) {
        // The servers run on the machine's clock: the setting's real moment
        // is the machine's too, not this process's pinned one.
        const FonteHoraReal pinada = DefineFonteHoraReal(HoraLocalDaMaquina);
        ZTClockOverrideRegistro relogio(c.dia, c.mes, c.ano, 0, 5);
        DefineFonteHoraReal(pinada);
        for (const Metodo& m : metodos) {
            SCOPED_TRACE(std::string(m.nome) + " em " + std::to_string(c.ano * 10000 + c.mes * 100 + c.dia));
            const Resposta r = m.chama();
            if (c.fora) {
                EXPECT_EQ(r.hr, kEstado);
                // Never a day of 1927 (nor any other): no day at all.
                EXPECT_EQ(r.dia, 0);
            } else {
                EXPECT_EQ(r.hr, S_OK);
                if (r.dia != 0) {
                    EXPECT_EQ(r.dia, kUltimoDia);
                }
            }
        }
    }
    // What the 2026 calls stored is dated that day; the 2027 calls stored
    // nothing more: one DAV and two pre-sales of 12/2026 (GravarPreVenda's
    // and GravaAPL's).
    tagREG_JQ_DAVPS dav{};
    EXPECT_EQ(m_dav->LeDAV(1, MontaMA(12, 2026), &dav), S_OK);
    EXPECT_EQ(dav.iDataUltimaAlteracao, kUltimoDia);
    EXPECT_NE(m_dav->LeDAV(2, MontaMA(12, 2026), &dav), S_OK);
    for (int32_t posicao : {1, 2}) {
        tagREG_JQ_APLPS apl{};
        EXPECT_EQ(m_apl->LeAPL(posicao, MontaMA(12, 2026), &apl), S_OK);
        EXPECT_EQ(apl.iDataUltimaAlteracao, kUltimoDia);
    }
    tagREG_JQ_APLPS apl{};
    EXPECT_NE(m_apl->LeAPL(3, MontaMA(12, 2026), &apl), S_OK);
}

}  // namespace
