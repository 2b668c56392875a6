// Files the server programs replace whole (Tabrin's card list of the short
// closing, a report of the report builder), called over the COM stand-in with
// links planted beside them under the names their temporaries used to take:
// no link is written through, and the file is replaced whole.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "servers/movement/dav/testing/QuatroServidores.h"

namespace {

namespace fs = std::filesystem;

void Escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << conteudo;
}

TEST_F(QuatroServidores, TemporariosNaoSeguemLigacoesPlantadas) {
    const uint16_t dia = MontaDMA(31, 7, 2014);
    ASSERT_NO_FATAL_FAILURE(Abre());
    // OUTRA's master record and one of its reports: what a planted link aims at.
    const std::string mestreOutra = m_outra + "JQMESTRE.DAT";
    const std::string dela = m_root.path() + "relatorios/OUTRA/dela.csv";
    const std::string nossa = m_root.path() + "relatorios/LOJA/";
    fs::create_directories(nossa);
    fs::create_directories(fs::path(dela).parent_path());
    Escreve(mestreOutra, std::string(512, 'M'));
    Escreve(dela, "DELA");

    const std::string cartoes = m_pasta + "JQFRICRT.DAT";
    fs::create_symlink(mestreOutra, cartoes + ".novo");
    ASSERT_EQ(::link(dela.c_str(), (cartoes + ".tmp").c_str()), 0);
    ASSERT_EQ(m_mestre->GravaFormaPagtoFechaResumidoItensCartao(Cartoes({7, 8})), S_OK);
    EXPECT_FALSE(fs::is_symlink(cartoes));
    EXPECT_EQ(ConteudoArquivo(cartoes).size(), 24u);
    tagREG_TAB_JQ_ITENS_CARTAOPS lidos;
    ASSERT_EQ(m_mestre->LeFormaPagtoFechaResumidoItensCartao(&lidos), S_OK);
    EXPECT_EQ(lidos.iQtd, 2);

    const std::string relatorio = nossa + "log.csv";
    ASSERT_EQ(::link(dela.c_str(), (relatorio + ".tmp").c_str()), 0);
    ASSERT_EQ(m_mestre->GeraRelatorioLogCOO(dia, dia, 1, 0, "log.csv", "Log", "Loja"), S_OK);
    EXPECT_FALSE(fs::equivalent(relatorio, dela));
    EXPECT_NE(ConteudoArquivo(relatorio).find("COO"), std::string::npos);

    EXPECT_EQ(ConteudoArquivo(mestreOutra), std::string(512, 'M'));
    EXPECT_EQ(ConteudoArquivo(dela), "DELA");
}

}  // namespace
