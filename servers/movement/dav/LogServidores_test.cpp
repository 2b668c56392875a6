// The four server programs write their logs through one routine: each line,
// written by the program over the COM stand-in, carries the clock's time and
// the name of the server that wrote it, in that server's own log file.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

TEST_F(QuatroServidores, CadaLinhaDoLogNomeiaOServidorQueAEscreveu) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    // What the reports read: one Mapa Resumo, one pre-sale.
    _REG_JQ_MAPA_RESUMOPS mapa{};
    mapa.iDataMovimento = dia;
    mapa.iPonteiroECF = 1;
    int32_t posicao = 0;
    ASSERT_EQ(m_mestre->GravaMapaResumo(0, mapa, m_sessao, &posicao), S_OK);
    tagREG_JQ_APLPS preVenda{};
    preVenda.iPonteiroFilial = 1;
    preVenda.iPonteiroECF = 1;
    uint32_t chave = 0;
    ASSERT_EQ(m_apl->GravarPreVenda(0, preVenda, &chave), S_OK);
    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;

    // Each server logs the report it wrote (its full path) in its own file.
    const struct {
        const char* servidor;
        const char* log;
        std::function<HRESULT(const std::string&)> gera;
    } casos[] = {
        {"Tabrin", "JQMESLOG.DAT",
         [&](const std::string& a) { return m_mestre->GeraRelMapaResumo(0, 0, dia, dia, "Loja", a, "Mapa"); }},
        {"Bolvar", "JQCXLog.dat",
         [&](const std::string& a) { return m_caixa->GeraRelatorioCaixa(a, "Caixa", "Loja", filtro); }},
        {"Gavrin", "JQAPLLog.dat",
         [&](const std::string& a) { return m_apl->GeraRelatorioPreVendas(dia, dia, 0, a, "Canceladas", "Loja"); }},
        {"Horlan", "JQDAVLog.dat",
         [&](const std::string& a) { return m_dav->GeraRelatorioDocAuxiliarVendas(dia, dia, 0, a, "DAVs", "Loja", 1); }},
    };
    const std::string nossa = m_root.path() + "relatorios/LOJA/";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor);
        const std::string nome = std::string(c.servidor) + ".csv";
        ASSERT_EQ(c.gera(nome), S_OK);
        const std::string log = ConteudoArquivo(m_pasta + c.log);
        // The clock pinned at 31/07/2014 10:00, then the server's name.
        const std::string linha =
            "(31/07/14 10:00) " + std::string(c.servidor) + ": Relatório gravado: " + nossa + nome + "\r\n";
        EXPECT_NE(log.find(linha), std::string::npos) << log;
        // Every line of that file is the same server's.
        const std::string prefixo = "(31/07/14 10:00) " + std::string(c.servidor) + ": ";
        for (size_t inicio = 0; inicio < log.size();) {
            const size_t fim = log.find("\r\n", inicio);
            ASSERT_NE(fim, std::string::npos) << log;
            EXPECT_EQ(log.substr(inicio, prefixo.size()), prefixo) << log.substr(inicio, fim - inicio);
            inicio = fim + 2;
        }
    }
}

}  // namespace
