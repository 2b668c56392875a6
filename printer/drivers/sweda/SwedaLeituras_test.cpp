// Readings, the Z reduction, the last reduction's data, the fiscal files
// reproduced from the memory and the Sintegra file, through the library's
// exports against the simulated Sweda printer.
#include <gtest/gtest.h>

#include "platform/win/Library.h"
#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"
#include "printer/drivers/sweda/Sweda.h"

using namespace bemafamilia_teste;

namespace {

class SwedaLeitura : public BemaFamiliaTeste {
protected:
    SwedaLeitura() : BemaFamiliaTeste(kSwedaTeste) {}
};

TEST_F(SwedaLeitura, LeituraXImpressaESerial) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraX());
    EXPECT_GT(Fita().size(), antes);

    UmDia();
    tagREG_REL_TROCA_OPERADOR troca{};
    ASSERT_TRUE(LeituraXSerial(&troca));
    EXPECT_EQ(troca.vSuprimento.int64, 500000);
    EXPECT_EQ(troca.vSangria.int64, 200000);
    EXPECT_EQ(troca.vTroco.int64, 460000);
    EXPECT_EQ(troca.vVendaLiquida.int64, 540000 - 500000 - 460000);
    EXPECT_EQ(troca.iData, MontaDMA(10, 3, 2026));
    // One attempt, no window; the return file stays.
    EXPECT_TRUE(Existe(m_arquivos + "Retorno.txt"));
    EXPECT_TRUE(Esperas().empty());
    Controle("fail " + Funcao("LeituraXSerial") + " 0 once\n");
    EXPECT_FALSE(LeituraXSerial(&troca));
}

TEST_F(SwedaLeitura, ReducaoZEDadosDaUltimaReducao) {
    UmDia();
    char bruta[32] = {}, total[32] = {};
    ASSERT_TRUE(VendaBruta(bruta));
    ASSERT_TRUE(GrandeTotal(total));
    ASSERT_TRUE(FechamentoDoDia(false));
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    EXPECT_EQ(z.iContador2, 1);
    EXPECT_EQ(z.vGrandeTotal.int64, Centavos(total) * 100);
    EXPECT_EQ(z.vVendaBruta.int64, Centavos(bruta) * 100);
    EXPECT_EQ(z.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.aAliquotas[4].cEhICMS, 0);
    char data[16] = {};
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    EXPECT_STREQ(data, "100326");
    // A second reduction on the same day is refused.
    char hora[] = "09:30:00", dia[] = "10/03/2026";
    EXPECT_FALSE(ReducaoZ(dia, hora));
}

TEST_F(SwedaLeitura, LeiturasDaMemoriaFiscalPeloArquivoDeRetorno) {
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(FechamentoDoDia(false));
    const WORD dia = MontaDMA(10, 3, 2026);
    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, false, false, ""));
    EXPECT_GT(Fita().size(), antes);
    const std::string porReducao = ZtPath("lmf.txt");
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, true, true, porReducao));
    EXPECT_FALSE(LeArquivo(porReducao).empty());
    EXPECT_FALSE(Existe(m_arquivos + "Retorno.txt"));
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 1, true, true, ""));
}

// Reduction numbers of five digits go whole: cut to four, 10000 would read as
// 1000 and the range 9999 to 10000 would be refused as reversed.
TEST_F(SwedaLeitura, LeituraDaMemoriaFiscalComReducaoDeCincoDigitos) {
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(FechamentoDoDia(false));
    EXPECT_TRUE(LeituraMemoriaFiscal(2, 9999, 10000, false, false, ""));
}

TEST_F(SwedaLeitura, ArquivosReproduzidosDaMemoria) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);
    // The image is deleted once reproduced.
    ASSERT_NO_FATAL_FAILURE(
        ConfereArquivosFiscais(dia, [this] { EXPECT_FALSE(Existe(m_arquivos + "ArquivoMF.mf")); }));
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("x.txt"), 3, 1, 4));
    EXPECT_FALSE(GerarArquivoMFD("", 2, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM("", 2, 1, 4));

    // A failed reproduction keeps the downloaded image.
    Controle("fail " + Funcao("ReproduzirMemoriaFiscalMFD") + " 0 always\n");
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm2.txt"), 2, 15, 230));
    EXPECT_TRUE(Existe(m_arquivos + "ArquivoMF.mf"));
    // Without the download function the slots that need it fail at once.
    ::unlink((m_arquivos + "ArquivoMF.mf").c_str());
    Controle("missing " + Funcao("DownloadMF") + "\n");
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(dia, dia, ZtPath("mf2.txt")));
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm3.txt"), 2, 1, 4));
    EXPECT_FALSE(Existe(m_arquivos + "ArquivoMF.mf"));
    ASSERT_TRUE(GerarArquivoMFD(ZtPath("mfd2.txt"), 2, 1, 4));   // needs no download
}

TEST_F(SwedaLeitura, JornalEEspelho) {
    UmDia();
    const std::string download = ZtPath("download.mfd");
    ASSERT_TRUE(DownloadMFD(download, 2, 1, 4));
    EXPECT_NE(LeArquivo(download).find("ARROZ"), std::string::npos);
    const std::string espelho = ZtPath("espelho.txt");
    ASSERT_TRUE(EspelhoMFD(espelho, 3, 0, 0));
    EXPECT_NE(LeArquivo(espelho).find("ARROZ"), std::string::npos);
}

TEST_F(SwedaLeitura, ArquivoSintegraCompleto) {
    UmDia();
    ASSERT_TRUE(FechamentoDoDia(false));
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "EMPRESA DE TESTE LTDA");
    std::strcpy(p.cCidade, "SAO PAULO");
    const std::string arquivo = ZtPath("sintegra.txt");
    ASSERT_TRUE(RelatorioSintegra(arquivo, MontaMA(3, 2026), p));
    const std::string texto = LeArquivo(arquivo);
    EXPECT_EQ(texto.substr(0, 2), "10");
    EXPECT_NE(texto.find("\n60M"), std::string::npos);
    EXPECT_NE(texto.find("\n60R"), std::string::npos);
}

}  // namespace
