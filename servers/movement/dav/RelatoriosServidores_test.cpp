// Every report method of the four server programs, called over the COM
// stand-in by company LOJA's client, with the targets a client could aim at
// another company's or the installation's files, or with names holding control
// characters: each is refused and left as it was, and only a plain name inside
// LOJA's reports folder is written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/errors/ZTMensagem.h"
#include "platform/win/CodePage.h"
#include "servers/movement/dav/testing/QuatroServidores.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

namespace fs = std::filesystem;

void Escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

std::set<std::string> Arquivos(const std::string& pasta) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(pasta)) s.insert(e.path().filename().string());
    return s;
}

TEST_F(QuatroServidores, TodoRelatorioSoGravaNaPastaDaEmpresa) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    IZTJQ_Mestre* mestre = m_mestre.get();
    IZTJQ_Caixa* caixa = m_caixa.get();
    IZTJQ_APL* apl = m_apl.get();
    IZTJQ_DAV* dav = m_dav.get();
    _REG_JQ_MAPA_RESUMOPS mapa{};
    mapa.iDataMovimento = dia;
    mapa.iPonteiroECF = 1;
    int32_t posicao = 0;
    ASSERT_EQ(mestre->GravaMapaResumo(0, mapa, m_sessao, &posicao), S_OK);
    tagREG_JQ_APLPS preVenda{};
    preVenda.iPonteiroFilial = 1;
    preVenda.iPonteiroECF = 1;
    uint32_t chave = 0;
    ASSERT_EQ(apl->GravarPreVenda(0, preVenda, &chave), S_OK);

    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;
    tagREG_JQ_FILTRO_TROCA_OPERADOR troca{};
    troca.iPtrECF = 1;
    troca.iData = dia;
    struct Metodo {
        const char* nome;
        std::string log;
        std::function<HRESULT(const std::string&)> gera;
    } metodos[] = {
        {"GeraRelMapaResumo", "JQMESLOG.DAT",
         [&](const std::string& a) { return mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja", a, "Mapa"); }},
        {"GeraRelatorioLogCOO", "JQMESLOG.DAT",
         [&](const std::string& a) { return mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, a, "Log", "Loja"); }},
        {"GeraRelatorioTrocaOperador", "JQMESLOG.DAT",
         [&](const std::string& a) { return mestre->GeraRelatorioTrocaOperador(troca, a, "Trocas", "Loja"); }},
        {"GeraRelatorioCaixa", "JQCXLog.dat",
         [&](const std::string& a) { return caixa->GeraRelatorioCaixa(a, "Caixa", "Loja", filtro); }},
        {"GeraRelatorioVendas", "JQCXLog.dat",
         [&](const std::string& a) { return caixa->GeraRelatorioVendas(a, "Vendas", "Loja", filtro); }},
        {"GeraRelatorioVendasQuantidade", "JQCXLog.dat",
         [&](const std::string& a) { return caixa->GeraRelatorioVendasQuantidade(a, "Quant", "Loja", filtro); }},
        {"GeraRelatorioAPL", "JQAPLLog.dat",
         [&](const std::string& a) {
             return apl->GeraRelatorioAPL(a, "Pre-venda", "Loja", static_cast<uint16_t>(chave & 0xFFFu),
                                          static_cast<int32_t>(chave >> 12));
         }},
        {"GeraRelatorioPreVendas", "JQAPLLog.dat",
         [&](const std::string& a) { return apl->GeraRelatorioPreVendas(dia, dia, 0, a, "Canceladas", "Loja"); }},
        {"GeraRelatorioDocAuxiliarVendas", "JQDAVLog.dat",
         [&](const std::string& a) { return dav->GeraRelatorioDocAuxiliarVendas(dia, dia, 0, a, "DAVs", "Loja", 1); }},
    };

    // What a client of LOJA might aim at: OUTRA's master record, the
    // registry, the central database, links and ".." forms to them, and
    // OUTRA's own reports.
    const std::string relatorios = m_root.path() + "relatorios/";
    const std::string nossa = relatorios + "LOJA/";
    const std::string dela = relatorios + "OUTRA/";
    fs::create_directories(nossa);
    fs::create_directories(dela);
    const std::string mestreOutra = m_outra + "JQMESTRE.DAT";
    Escreve(mestreOutra, std::string(512, 'M'));
    Escreve(dela + "dela.csv", "DELA");
    const std::string registro = m_root.path() + "registry.db";
    const std::string central = CBaseCentral::CaminhoSQLite();
    fs::create_symlink(mestreOutra, nossa + "mestre.csv");
    fs::create_symlink(registro, nossa + "registro.csv");
    fs::create_symlink(m_outra, nossa + "outra");
    struct Alvo {
        const char* nome;
        std::string arquivo;
        std::string guardado;   // the file that must stay as it is
    } alvos[] = {
        {"mestre de OUTRA", mestreOutra, mestreOutra},
        {"registro", registro, registro},
        {"base central", central, central},
        {"ligação ao mestre de OUTRA", "mestre.csv", mestreOutra},
        {"ligação ao registro", nossa + "registro.csv", registro},
        {"pasta ligada à de OUTRA", "outra/JQMESTRE.DAT", mestreOutra},
        {"ponto-ponto", "../../dados/OUTRA/JQMESTRE.DAT", mestreOutra},
        {"ponto-ponto absoluto", nossa + "../../centraldb/central.db", central},
        {"relatórios de OUTRA", dela + "dela.csv", dela + "dela.csv"},
        {"ponto-ponto a OUTRA", "../OUTRA/dela.csv", dela + "dela.csv"},
        // Names a terminal or a listing would act on: no such file is made.
        {"nome com LF", "a\nb.csv", nossa + "a\nb.csv"},
        {"nome com ESC", "\x1b[31mvermelho.csv", nossa + "\x1b[31mvermelho.csv"},
        {"nome com CR", "c\rd.txt", nossa + "c\rd.txt"},
        {"nome com DEL", "e\x7f.pdf", nossa + "e\x7f.pdf"},
        {"caminho absoluto com TAB", nossa + "f\tg.csv", nossa + "f\tg.csv"},
    };
    std::set<std::string> esperadosNossa = Arquivos(nossa);
    for (const Metodo& metodo : metodos) {
        for (const Alvo& alvo : alvos) {
            SCOPED_TRACE(std::string(metodo.nome) + " -> " + alvo.nome);
            // The registry and the central database change under the servers'
            // own work; their first page shows whether a report replaced them.
            const std::string antes = ConteudoArquivo(alvo.guardado).substr(0, 512);
            EXPECT_EQ(metodo.gera(alvo.arquivo), E_INVALIDARG);
            EXPECT_EQ(ConteudoArquivo(alvo.guardado).substr(0, 512), antes);
            EXPECT_FALSE(fs::exists(alvo.guardado + ".tmp"));
        }
        SCOPED_TRACE(metodo.nome);
        const std::string nome = std::string(metodo.nome) + ".csv";
        ASSERT_EQ(metodo.gera(nome), S_OK);
        EXPECT_TRUE(fs::is_regular_file(nossa + nome));
        esperadosNossa.insert(nome);
        // The log names the full path written, since no method answers it.
        EXPECT_NE(ConteudoArquivo(m_pasta + metodo.log).find("Relatório gravado: " + nossa + nome), std::string::npos);
    }
    EXPECT_EQ(ConteudoArquivo(mestreOutra), std::string(512, 'M'));
    EXPECT_EQ(Arquivos(dela), std::set<std::string>{"dela.csv"});
    EXPECT_EQ(Arquivos(nossa), esperadosNossa);
    EXPECT_EQ(Arquivos(m_outra), std::set<std::string>{"JQMESTRE.DAT"});
}

// A company that has had no Mapa Resumo yet has no summaries file: its
// report answers a number of its own whose text says so (and what to do
// when there had been some), not a bare "file not found"; the server's log
// names the file. Once a summary is written the same call makes the report.
TEST_F(QuatroServidores, MapaResumoDeEmpresaNovaDizOQueFalta) {
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Mensagens",
                                  ZtSourceDir() + "data/Mensagens/"),
              ERROR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(Abre());
    const uint16_t dia = MontaDMA(31, 7, 2014);
    const HRESULT hr = m_mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja", "mapa.csv", "Mapa");
    EXPECT_EQ(hr, static_cast<HRESULT>(0x8004085Au));   // 2138
    const std::string texto = Cp1252ToUtf8(CarregaMensagem(static_cast<int32_t>(hr & 0xFFFF), "JQ"));
    EXPECT_NE(texto.find("Nenhum Mapa Resumo"), std::string::npos) << texto;
    EXPECT_NE(texto.find("restaure"), std::string::npos) << texto;
    EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find(m_pasta + "JQMAPRES.DAT"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_root.path() + "relatorios/LOJA/mapa.csv"));

    _REG_JQ_MAPA_RESUMOPS mapa{};
    mapa.iDataMovimento = dia;
    mapa.iPonteiroECF = 1;
    int32_t posicao = 0;
    ASSERT_EQ(m_mestre->GravaMapaResumo(0, mapa, m_sessao, &posicao), S_OK);
    EXPECT_EQ(m_mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja", "mapa.csv", "Mapa"), S_OK);
    EXPECT_TRUE(fs::is_regular_file(m_root.path() + "relatorios/LOJA/mapa.csv"));
}

}  // namespace
