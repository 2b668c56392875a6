// Readings, the Z reduction, the last reduction's data, the fiscal files in
// Elgin's names and the Sintegra file, through the library's exports against
// the simulated Elgin printer.
#include <gtest/gtest.h>

#include "platform/win/Library.h"
#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"
#include "printer/drivers/elgin/Elgin.h"

using namespace bemafamilia_teste;

namespace {

class ElginLeitura : public BemaFamiliaTeste {
protected:
    ElginLeitura() : BemaFamiliaTeste(kElginTeste) {}

    std::string RespostaReducao() {
        HMODULE biblioteca = LoadLibraryA("ELGIN.DLL");
        EXPECT_NE(biblioteca, nullptr);
        auto f = reinterpret_cast<int (*)(char*)>(GetProcAddress(biblioteca, "Elgin_DadosUltimaReducaoMFD"));
        std::string buffer(1280 + 1024, '\0');
        EXPECT_EQ(f(buffer.data()), 1);
        FreeLibrary(biblioteca);
        return buffer.c_str();
    }
};

TEST_F(ElginLeitura, LeituraXImpressa) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraX());
    EXPECT_GT(Fita().size(), antes);
    EXPECT_EQ(Texto(NumeroCupom), "000001");
}

TEST_F(ElginLeitura, LeituraXSerialUmaTentativaEArquivoMantido) {
    UmDia();
    tagREG_REL_TROCA_OPERADOR troca{};
    ASSERT_TRUE(LeituraXSerial(&troca));
    EXPECT_EQ(troca.vSuprimento.int64, 500000);
    EXPECT_EQ(troca.vSangria.int64, 200000);
    EXPECT_EQ(troca.vTroco.int64, 460000);
    EXPECT_EQ(troca.vVendaBruta.int64, 560000);
    EXPECT_EQ(troca.vVendaLiquida.int64, 540000 - 500000 - 460000);
    EXPECT_EQ(troca.lCOO, 4);
    EXPECT_EQ(troca.iData, MontaDMA(10, 3, 2026));
    EXPECT_EQ(troca.lHora, 90000);
    // No window, no wait, and the return file stays.
    EXPECT_TRUE(Existe(m_arquivos + "Retorno.txt"));
    EXPECT_TRUE(Esperas().empty());
    EXPECT_TRUE(m_janelas->Eventos().empty());

    // One refusal is the end of it.
    Controle("fail " + Funcao("LeituraXSerial") + " 0 once\n");
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_TRUE(Esperas().empty());
}

TEST_F(ElginLeitura, LeituraXSerialContaTodaLinhaDeTroco) {
    Controle("fail " + Funcao("LeituraXSerial") + " 1 once\n");
    GravaArquivo(m_arquivos + "Retorno.txt",
                 "Venda Bruta 1234,56\r\n"
                 "VENDA LÍQUIDA 200,00\r\n"
                 "Suprimento 10,00\r\n"
                 "TROCO 12,00\r\n"
                 "Troco (V) 3,00\r\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    troca.vSangria.int64 = 4242;   // no line names it: kept
    ASSERT_TRUE(LeituraXSerial(&troca));
    EXPECT_EQ(troca.vVendaBruta.int64, 12345600);
    EXPECT_EQ(troca.vSuprimento.int64, 100000);
    EXPECT_EQ(troca.vTroco.int64, 30000);   // the later line, "(v)" or not
    EXPECT_EQ(troca.vVendaLiquida.int64, 2000000 - 100000 - 30000);
    EXPECT_EQ(troca.vSangria.int64, 4242);

    ::unlink((m_arquivos + "Retorno.txt").c_str());
    Controle("fail " + Funcao("LeituraXSerial") + " 1 once\n");
    EXPECT_FALSE(LeituraXSerial(&troca));
}

TEST_F(ElginLeitura, ReducaoZEDadosDaUltimaReducao) {
    UmDia();
    char bruta[32] = {}, total[32] = {};
    ASSERT_TRUE(VendaBruta(bruta));
    ASSERT_TRUE(GrandeTotal(total));
    ASSERT_TRUE(FechamentoDoDia(false));

    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    const auto campos = Divide(RespostaReducao(), ',');
    ASSERT_GE(campos.size(), 37u);
    const auto n = [&](size_t i) { return Centavos(campos[i - 1]); };
    EXPECT_EQ(z.iContador2, 1);
    EXPECT_EQ(z.lContador1, n(4));
    EXPECT_EQ(z.vGrandeTotal.int64, Centavos(total) * 100);
    EXPECT_EQ(z.vVendaBruta.int64, Centavos(bruta) * 100);
    EXPECT_EQ(z.vCancelamentoICMS.int64, 10000);
    EXPECT_EQ(z.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.iDataReducao, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.aAliquotas[4].iAliquota, 500);
    EXPECT_EQ(z.aAliquotas[4].cEhICMS, 0);

    char data[16] = {};
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    EXPECT_STREQ(data, "100326");
    char primeiro[16] = {}, ultimo[16] = {};
    ASSERT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
    EXPECT_STREQ(primeiro, "000001");
}

TEST_F(ElginLeitura, LeiturasDaMemoriaFiscalPorImpressaoTxt) {
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(FechamentoDoDia(false));
    const WORD dia = MontaDMA(10, 3, 2026);

    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 12, true, false, ""));
    EXPECT_GT(Fita().size(), antes);

    const std::string porReducao = ZtPath("lmf_reducao.txt");
    GravaArquivo(porReducao, "antigo");
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, false, true, porReducao));
    const std::string texto = LeArquivo(porReducao);
    EXPECT_NE(texto, "antigo");
    EXPECT_FALSE(texto.empty());
    EXPECT_FALSE(Existe(m_arquivos + "Impressão.txt"));

    const std::string porData = ZtPath("lmf_data.txt");
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, true, true, porData));
    EXPECT_FALSE(LeArquivo(porData).empty());

    // A copy that cannot be made leaves the maker's file and fails.
    EXPECT_FALSE(LeituraMemoriaFiscal(1, dia, dia, true, true, ZtPath("nao/existe/lmf.txt")));
    EXPECT_TRUE(Existe(m_arquivos + "Impressão.txt"));

    EXPECT_FALSE(LeituraMemoriaFiscal(3, 1, 1, true, false, ""));
    Controle("fail " + Funcao("LeituraMemoriaFiscalSerialReducao") + " 1 always\n");
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 12, true, true, ""));   // never reaches the library
}

TEST_F(ElginLeitura, ArquivosAtoCotepeEJornal) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);

    const std::string download = ZtPath("download.mfd");
    ASSERT_TRUE(DownloadMFD(download, 3, 0, 0));
    EXPECT_FALSE(LeArquivo(download).empty());
    const std::string espelho = ZtPath("espelho.txt");
    ASSERT_TRUE(EspelhoMFD(espelho, 2, 1, 4));
    EXPECT_NE(LeArquivo(espelho).find("ARROZ"), std::string::npos);

    // The binary image is removed once converted.
    ASSERT_NO_FATAL_FAILURE(ConfereArquivosFiscais(dia, [this] {
        EXPECT_FALSE(Existe(m_arquivos + "ArquivoTDM.tdm"));
        EXPECT_FALSE(Existe(m_arquivos + "ArquivoMF.mf"));
    }));
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("x.txt"), 3, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM("", 2, 1, 4));

    // A failed conversion keeps the image under the brand's names.
    Controle("fail " + Funcao("GeraArquivoATO17Binario") + " 0 always\n");
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm2.txt"), 2, 1, 4));
    EXPECT_TRUE(Existe(m_arquivos + "ArquivoTDM.tdm"));
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(dia, dia, ZtPath("mf2.txt")));
    EXPECT_TRUE(Existe(m_arquivos + "ArquivoMF.mf"));
}

TEST_F(ElginLeitura, BibliotecaSemMemoriaBinariaNaoGeraArquivos) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);
    Controle("missing " + Funcao("LeMemoriasBinario") + "\n");
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(dia, dia, ZtPath("mf.txt")));
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm.txt"), 2, 1, 4));
    EXPECT_TRUE(ArquivosDaPasta(m_arquivos).empty());
    Controle("missing " + Funcao("GeraArquivoATO17Binario") + "\n");
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(Existe(ZtPath("mfd.txt")));
}

TEST_F(ElginLeitura, ArquivoSintegraSemOsRegistrosForaDaSelecao) {
    UmDia();
    ASSERT_TRUE(FechamentoDoDia(false));
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "EMPRESA DE TESTE LTDA");
    std::strcpy(p.cEndereco, "RUA DAS FLORES");
    std::strcpy(p.cNumero, "100");
    std::strcpy(p.cCidade, "SAO PAULO");
    std::strcpy(p.cCEP, "01001000");
    const std::string arquivo = ZtPath("sintegra.txt");
    ASSERT_TRUE(RelatorioSintegra(arquivo, MontaMA(3, 2026), p));
    const std::string texto = LeArquivo(arquivo);
    ASSERT_FALSE(texto.empty());
    EXPECT_EQ(texto.substr(0, 2), "10");
    EXPECT_NE(texto.find("EMPRESA DE TESTE LTDA"), std::string::npos);
    // This brand asks for 60D, 60I and 60R only.
    EXPECT_EQ(texto.find("\n60M"), std::string::npos);
    EXPECT_EQ(texto.find("\n60A"), std::string::npos);
    EXPECT_EQ(texto.find("\n75"), std::string::npos);
    EXPECT_NE(texto.find("\n60R"), std::string::npos);

    char nome[260], mes[] = "03", ano[] = "2026", razao[] = "EMPRESA", vazio[] = "";
    std::strcpy(nome, ZtPath("sintegra2.txt").c_str());
    ASSERT_TRUE(RelatorioSintegraMFD(63, nome, mes, ano, razao, vazio, vazio, vazio, vazio, vazio, vazio, vazio, vazio,
                                     vazio));
    EXPECT_NE(LeArquivo(ZtPath("sintegra2.txt")).find("\n60M"), std::string::npos);
}

}  // namespace
