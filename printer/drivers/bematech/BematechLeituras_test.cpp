// Readings, the Z reduction, the last reduction's data and the fiscal files,
// through the library's exports against the simulated Bematech printer.
#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "platform/win/Library.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bematech/testing/BematechTeste.h"

using namespace bematech_teste;

namespace {

using lumeta_teste::ArquivosDaPasta;
using lumeta_teste::Centavos;
using lumeta_teste::Divide;

// Adds to the shared fixture a way to read the last reduction straight from the maker's library,
// so the driver's parsed record can be checked against the raw text it came from.
class BematechLeitura : public BematechTeste {
protected:
    // Goes round the driver on purpose: an expected value taken through the driver's own parser
    // would repeat its mistakes.
    std::string RespostaReducao() {
        HMODULE biblioteca = LoadLibraryA("BemaFI32.dll");
        EXPECT_NE(biblioteca, nullptr);
        auto f = reinterpret_cast<int (*)(char*)>(GetProcAddress(biblioteca, "Bematech_FI_DadosUltimaReducaoMFD"));
        std::string buffer(1279 + 1024, '\0');
        EXPECT_EQ(f(buffer.data()), 1);
        FreeLibrary(biblioteca);
        // Ends the text at its first zero. The result is a copy, so it outlives the buffer.
        return buffer.c_str();
    }
};

TEST_F(BematechLeitura, LeituraXImpressa) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraX());
    // The tape must grow, which shows that the reading was printed and not merely answered with
    // success.
    EXPECT_GT(Fita().size(), antes);
    EXPECT_EQ(Texto(NumeroCupom), "000001");
}

TEST_F(BematechLeitura, LeituraXSerialPreencheORegistroDaTrocaDeOperador) {
    UmDia();
    // Money fields hold ten-thousandths, so 20,00 is stored as 200000; lHora holds the time as the
    // number HHMMSS.
    tagREG_REL_TROCA_OPERADOR troca{};
    ASSERT_TRUE(LeituraXSerial(&troca));
    // Items 20,00 + 5,00 + 4,00 + 6,00 + 20,00 (+ 1,00 cancelled) = 55,00;
    // 1,00 off: 54,00 net, 100,00 paid, 46,00 change.
    EXPECT_EQ(troca.vSuprimento.int64, 500000);
    EXPECT_EQ(troca.vSangria.int64, 200000);
    EXPECT_EQ(troca.vTroco.int64, 460000);
    EXPECT_EQ(troca.vVendaBruta.int64, 560000);   // net + discount + cancelled 1,00
    // Equal to the gross sales, 56,00, since the simulated printer has sold nothing before this
    // day.
    EXPECT_EQ(troca.vGrandeTotal.int64, 560000);
    // The net sales less the supply and the change.
    EXPECT_EQ(troca.vVendaLiquida.int64, 540000 - 500000 - 460000);
    EXPECT_EQ(troca.lCOO, 4);   // X reading, supply, coupon, withdrawal; this reading prints nothing
    EXPECT_EQ(troca.iData, MontaDMA(10, 3, 2026));
    // 09:00:00 without its leading zero.
    EXPECT_EQ(troca.lHora, 90000);
    EXPECT_FALSE(Existe(m_arquivos + "Retorno.txt"));
    // One pause means the first call succeeded: it is the wait before the return file is read.
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{3000}));
}

TEST_F(BematechLeitura, LeituraXSerialLeAsLinhasDoArquivoDeRetorno) {
    // The maker answers without writing: the driver reads the file found there.
    Controle("fail Bematech_FI_LeituraXSerial 1 once\n");
    // Mixes upper and lower case, repeats the supply and adds a line that belongs to no field. The
    // change must end as 12,00 and not 99,00.
    GravaArquivo(m_arquivos + "Retorno.txt",
                 "TOTALIZADOR GERAL   1.234,56\r\n"
                 "Venda Bruta 300,00\r\n"
                 "VENDA LÍQUIDA 200,00\r\n"
                 "Suprimento 50,00\r\n"
                 "Troco (V) 99,00\r\n"
                 "TROCO 12,00\r\n"
                 "Suprimento dinheiro 60,00\r\n"
                 "Outra linha 77,00\r\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    troca.vSangria.int64 = 4242;   // no line names it: kept
    ASSERT_TRUE(LeituraXSerial(&troca));
    // The thousands point is dropped: 1.234,56 becomes 12345600.
    EXPECT_EQ(troca.vGrandeTotal.int64, 12345600);
    EXPECT_EQ(troca.vVendaBruta.int64, 3000000);
    EXPECT_EQ(troca.vSuprimento.int64, 600000);   // a later line overwrites
    EXPECT_EQ(troca.vTroco.int64, 120000);
    // Uses the supply that won, 60,00, and not the first 50,00: 200,00 - 60,00 - 12,00 = 128,00.
    EXPECT_EQ(troca.vVendaLiquida.int64, 2000000 - 600000 - 120000);
    EXPECT_EQ(troca.vSangria.int64, 4242);
    EXPECT_FALSE(Existe(m_arquivos + "Retorno.txt"));
    // No file at all: failure, the window closed.
    Controle("fail Bematech_FI_LeituraXSerial 1 once\n");
    // The maker answers success again, but the first reading removed the file, so there is nothing
    // to load.
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);
}

TEST_F(BematechLeitura, LeituraXSerialTentaDeNovoAteDezVezes) {
    // The two numbers are the answer to give and how many times to give it: three calls fail and
    // the fourth reaches the printer.
    Controle("fail Bematech_FI_LeituraXSerial 0 3\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    // A value the reading must replace, here with the zero total of a printer without sales.
    troca.vGrandeTotal.int64 = 12345;
    ASSERT_TRUE(LeituraXSerial(&troca));
    EXPECT_EQ(troca.vGrandeTotal.int64, 0);
    // Three pauses before the retries and one after the call that succeeded.
    EXPECT_EQ(Esperas(), (std::vector<DWORD>(4, 3000)));
    const auto eventos = m_janelas->Eventos();
    EXPECT_EQ(std::count(eventos.begin(), eventos.end(),
                         "texto 3002: Erro ao gerar informações LeituraX Serial.. Tentando novamente."),
              3);
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);

    m_janelas->Limpa();
    // Eleven failures use up the first call and its ten retries; with ten, the last retry would
    // succeed.
    Controle("fail Bematech_FI_LeituraXSerial 0 11\n");
    EXPECT_FALSE(LeituraXSerial(&troca));
    const auto eventos2 = m_janelas->Eventos();
    EXPECT_EQ(std::count(eventos2.begin(), eventos2.end(),
                         "texto 3002: Erro ao gerar informações LeituraX Serial.. Tentando novamente."),
              10);
    EXPECT_EQ(std::count(eventos2.begin(), eventos2.end(),
                         "texto 3002: Erro ao gerar informações LeituraX Serial.. Abortando Processo."),
              1);
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);
    // All eleven answers were spent on it: the next call reaches the printer.
    EXPECT_EQ(LeArquivo(ZtPath("ecfsim/control")).find("fail"), std::string::npos);
}

TEST_F(BematechLeitura, LeituraXSerialSemPastaDeArquivosFalha) {
    // Rewrites the maker's settings with the port alone, so they name no folder for the return
    // file. The window must be closed on this way out too.
    GravaArquivo(m_instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_EQ(m_janelas->JanelasAbertas(), 0);
}

TEST_F(BematechLeitura, ReducaoZEDadosDaUltimaReducaoConferemComAImpressora) {
    UmDia();
    // Both totals are read before the day is closed, to be compared afterwards with what the
    // reduction reports.
    char bruta[32] = {}, total[32] = {};
    ASSERT_TRUE(VendaBruta(bruta));
    ASSERT_TRUE(GrandeTotal(total));
    ASSERT_TRUE(FechamentoDoDia(false));

    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    const auto campos = Divide(RespostaReducao(), ',');
    // Guards the direct indexing below, which goes as far as campos[35].
    ASSERT_GE(campos.size(), 37u);
    // Counts fields from 1, so n(2) reads campos[1]. The digits are taken as a whole number, which
    // for money means cents.
    const auto n = [&](size_t i) { return Centavos(campos[i - 1]); };
    // Cents to ten-thousandths: 4,00 is 400 in the answer and 40000 in the record.
    const auto cy = [&](size_t i) { return n(i) * 100; };
    EXPECT_EQ(z.iContador1, n(2));
    // A fixed number beside the comparison with the raw field, which alone would also pass if the
    // wrong field were read on both sides.
    EXPECT_EQ(z.iContador2, 1);   // the first reduction
    EXPECT_EQ(z.iContador2, n(3));
    EXPECT_EQ(z.lContador1, n(4));
    EXPECT_EQ(z.lContador2, n(5));
    EXPECT_EQ(z.lContador3, n(6));
    EXPECT_EQ(z.lContador4, n(7));
    EXPECT_EQ(z.iContador3, n(9));
    EXPECT_EQ(z.iContador4, n(10));
    EXPECT_EQ(z.iContador5, n(13));
    EXPECT_EQ(z.vGrandeTotal.int64, cy(16));
    EXPECT_EQ(z.vGrandeTotal.int64, Centavos(total) * 100);
    EXPECT_EQ(z.vIsentoICMS.int64, cy(18));
    EXPECT_EQ(z.vNaoIncidenciaICMS.int64, cy(19));
    EXPECT_EQ(z.vSubstituicaoICMS.int64, cy(20));
    EXPECT_EQ(z.vIsentoISS.int64, cy(21));
    EXPECT_EQ(z.vNaoIncidenciaISS.int64, cy(22));
    EXPECT_EQ(z.vSubstituicaoISS.int64, cy(23));
    EXPECT_EQ(z.vDescontoICMS.int64, cy(24));
    EXPECT_EQ(z.vDescontoISS.int64, cy(25));
    EXPECT_EQ(z.vAcrescimoICMS.int64, cy(26));
    EXPECT_EQ(z.vAcrescimoISS.int64, cy(27));
    EXPECT_EQ(z.vCancelamentoICMS.int64, cy(28));
    EXPECT_EQ(z.vCancelamentoISS.int64, cy(29));
    EXPECT_EQ(z.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.iDataReducao, MontaDMA(10, 3, 2026));

    // Exempt 4,00 and substituted 6,00; the cancelled 1,00 and the 1,00 off.
    EXPECT_GT(z.vIsentoICMS.int64, 0);
    EXPECT_GT(z.vSubstituicaoICMS.int64, 0);
    // The single cancelled item, 1,00.
    EXPECT_EQ(z.vCancelamentoICMS.int64, 10000);
    // The rates that sold, in the printer's order, with their day totals.
    const std::string codigos = campos[35], totais = campos[16];
    int64_t somaAliquotas = 0, somaICMS = 0;
    size_t guardadas = 0;
    // The answer has 16 fixed places, with 4 digits of code and 14 of total in each. Place 5 has
    // its code at offset 16 and its total at offset 56.
    for (size_t indice = 1; indice <= 16; ++indice) {
        // A zero code is an unused place. It takes no slot in aAliquotas, so the stored rates stay
        // packed at the front.
        if (Centavos(codigos.substr((indice - 1) * 4, 4)) == 0) continue;
        ASSERT_LT(guardadas, 16u);
        const auto& a = z.aAliquotas[guardadas++];
        // The slot may differ from the printer's place, so cIndice has to keep the place itself.
        EXPECT_EQ(a.cIndice, indice);
        EXPECT_EQ(a.vValorAliquota.int64, Centavos(totais.substr((indice - 1) * 14, 14)) * 100);
        somaAliquotas += a.vValorAliquota.int64;
        // The accounting value checked below counts ICMS rates alone, while the gross sales count
        // both kinds.
        if (a.cEhICMS) somaICMS += a.vValorAliquota.int64;
    }
    EXPECT_EQ(guardadas, 5u);   // the five programmed rates have codes
    // The fifth rate is the one that is not ICMS, so its total must stay out of vValorContabil.
    EXPECT_EQ(z.aAliquotas[4].cEhICMS, 0);
    EXPECT_EQ(z.aAliquotas[4].iAliquota, 500);
    EXPECT_EQ(z.aAliquotas[4].vValorAliquota.int64, Centavos(totais.substr(4 * 14, 14)) * 100);
    // Gross sales add back discounts and cancellations; the surcharges read above are not part of
    // the sum.
    EXPECT_EQ(z.vVendaBruta.int64, z.vSubstituicaoICMS.int64 + z.vSubstituicaoISS.int64 + z.vIsentoICMS.int64 +
                                       z.vIsentoISS.int64 + z.vNaoIncidenciaICMS.int64 + z.vNaoIncidenciaISS.int64 +
                                       z.vDescontoICMS.int64 + z.vDescontoISS.int64 + z.vCancelamentoICMS.int64 +
                                       z.vCancelamentoISS.int64 + somaAliquotas);
    EXPECT_EQ(z.vValorContabil.int64,
              z.vSubstituicaoICMS.int64 + z.vIsentoICMS.int64 + z.vNaoIncidenciaICMS.int64 + somaICMS);
    // Ties the sum to the gross sales the printer gave before the reduction.
    EXPECT_EQ(z.vVendaBruta.int64, Centavos(bruta) * 100);

    char data[16] = {};
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    // Day, month and two digits of the year, without separators.
    EXPECT_STREQ(data, "100326");
    WORD dataReducao = 0;
    int32_t horaReducao = 0;
    ASSERT_TRUE(DataHoraReducao(dataReducao, horaReducao));
    EXPECT_EQ(dataReducao, MontaDMA(10, 3, 2026));
    EXPECT_EQ(horaReducao, 90000);
}

TEST_F(BematechLeitura, ReducaoZComDataEHoraDoChamadorEscritasDeVolta) {
    ASSERT_TRUE(AberturaDoDia());
    // Longer than a date and a time need: the driver must cut the caller's buffers in place, to 10
    // and 8 characters.
    char data[] = "10/03/2026XYZ", hora[] = "09:30:00123";
    ASSERT_TRUE(ReducaoZ(data, hora));
    EXPECT_STREQ(data, "10/03/2026");
    EXPECT_STREQ(hora, "09:30:00");
    WORD d = 0;
    int32_t h = 0;
    ASSERT_TRUE(DataHoraReducao(d, h));
    // The time given by the caller, 09:30:00, and not the simulated clock's 09:00:00.
    EXPECT_EQ(h, 93000);
}

TEST_F(BematechLeitura, DadosDaReducaoSemReducaoOuComFalha) {
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    // Fills the record with a non-zero pattern, so that a zero after the failed call proves the
    // driver cleared it.
    std::memset(&z, 0x5a, sizeof z);
    // Without a count the failure lasts until Controle is called again.
    Controle("fail Bematech_FI_DadosUltimaReducaoMFD 0\n");
    EXPECT_FALSE(DadosUltimaReducaoZ(z));
    EXPECT_EQ(z.vGrandeTotal.int64, 0);   // cleared first
    Controle("");
    // A printer that has made no reduction still answers with success, and the record stays at
    // zero.
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    EXPECT_EQ(z.iContador2, 0);
    EXPECT_EQ(z.aAliquotas[0].cIndice, 0);   // no rate code before the first reduction
}

TEST_F(BematechLeitura, LeiturasDaMemoriaFiscal) {
    ASSERT_TRUE(AberturaDoDia());
    // Closing the day puts one reduction in the fiscal memory, which the ranges 1 to 1 and today
    // to today then select.
    ASSERT_TRUE(FechamentoDoDia(false));
    const WORD dia = MontaDMA(10, 3, 2026);

    const size_t antes = Fita().size();
    // Type 2 selects by reduction number and type 1 by date. With the second flag false the
    // reading goes to the paper.
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, true, false, ""));
    EXPECT_GT(Fita().size(), antes);

    const std::string porReducao = ZtPath("lmf_reducao.txt");
    // An older file at the target must be replaced, not kept.
    GravaArquivo(porReducao, "antigo");
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, false, true, porReducao));
    const std::string texto = LeArquivo(porReducao);
    EXPECT_NE(texto, "antigo");
    EXPECT_FALSE(texto.empty());
    EXPECT_FALSE(Existe(m_arquivos + "Retorno.txt"));

    const std::string porData = ZtPath("lmf_data.txt");
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, true, true, porData));
    EXPECT_FALSE(LeArquivo(porData).empty());

    // There is no type 3, and a reading to a file needs a path.
    EXPECT_FALSE(LeituraMemoriaFiscal(3, 1, 1, true, false, ""));
    EXPECT_FALSE(LeituraMemoriaFiscal(1, dia, dia, true, true, ""));
}

TEST_F(BematechLeitura, ArquivosMFDTDMAtoCotepeEEspelho) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);

    const std::string download = ZtPath("download.mfd");
    // Type 3 is accepted with an empty range. Type 4 and a missing path are refused.
    ASSERT_TRUE(DownloadMFD(download, 3, 0, 0));
    EXPECT_FALSE(LeArquivo(download).empty());
    EXPECT_FALSE(DownloadMFD(download, 4, 0, 0));
    EXPECT_FALSE(DownloadMFD("", 3, 0, 0));

    const std::string espelho = ZtPath("espelho.txt");
    // Documents 1 to 4 are those of the day, and the coupon among them holds the item looked for.
    ASSERT_TRUE(EspelhoMFD(espelho, 2, 1, 4));
    EXPECT_NE(LeArquivo(espelho).find("ARROZ"), std::string::npos);

    // The maker's copy does not stay behind.
    ASSERT_NO_FATAL_FAILURE(ConfereArquivosFiscais(dia, [this] {
        // The maker's files begin with the serial number, so no name in the folder may still
        // contain its start.
        for (const auto& nome : ArquivosDaPasta(m_arquivos)) EXPECT_EQ(nome.find("BESIM"), std::string::npos) << nome;
    }));
    // The signed files know types 1 and 2, and a call without a target path is refused before the
    // maker is asked.
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("x.txt"), 3, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM("", 2, 1, 4));
}

TEST_F(BematechLeitura, NomesDosArquivosDoFabricante) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);
    // When the copy cannot be made the maker's file stays, under its own name.
    const std::string semPasta = ZtPath("nao/existe/arquivo.txt");
    EXPECT_FALSE(GerarArquivoMFD(semPasta, 2, 1, 4));
    // The 11 characters of the serial are followed by 4 blanks, making 15, and the counters carry
    // no leading zeros.
    EXPECT_TRUE(Existe(m_arquivos + "BESIM000002    _1_4.txt"));
    EXPECT_FALSE(GerarArquivoTDM(semPasta, 1, dia, dia));
    // Here the serial is filled to 20 with 9 blanks, and the dates have four-digit years.
    EXPECT_TRUE(Existe(m_arquivos + "BESIM000002         _10032026_10032026.txt"));
}

TEST_F(BematechLeitura, ChaveDeAssinaturaQueFalhaImpedeOArquivo) {
    UmDia();
    // The keys are made before the maker is asked for the file, so this failure must leave nothing
    // at the target.
    Controle("fail genkkey 0\n");
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(Existe(ZtPath("mfd.txt")));
    std::string a, b;
    Controle("");
    // Static, so it needs no driver object or open port.
    ASSERT_TRUE(CBematech::GeraChavesAssinatura(&a, &b));
    // The full key length: the 257-byte buffer less its closing zero.
    EXPECT_EQ(a.size(), 256u);
    EXPECT_EQ(b.size(), 256u);
}

TEST_F(BematechLeitura, ArquivoSintegra) {
    UmDia();
    ASSERT_TRUE(FechamentoDoDia(false));
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "EMPRESA DE TESTE LTDA");
    std::strcpy(p.cEndereco, "RUA DAS FLORES");
    std::strcpy(p.cNumero, "100");
    std::strcpy(p.cBairro, "CENTRO");
    std::strcpy(p.cCidade, "SAO PAULO");
    std::strcpy(p.cCEP, "01001000");
    std::strcpy(p.cTelefone1, "1133334444");
    std::strcpy(p.cContato, "FULANO");
    const std::string arquivo = ZtPath("sintegra.txt");
    ASSERT_TRUE(RelatorioSintegra(arquivo, MontaMA(3, 2026), p));
    const std::string texto = LeArquivo(arquivo);
    ASSERT_FALSE(texto.empty());
    // A Sintegra file opens with record 10, which identifies the company; 60M is the daily master
    // record of a fiscal printer.
    EXPECT_EQ(texto.substr(0, 2), "10");
    EXPECT_NE(texto.find("EMPRESA DE TESTE LTDA"), std::string::npos);
    EXPECT_NE(texto.find("\n60M"), std::string::npos);
    for (const auto& linha : Divide(texto, '\n')) {
        std::string l = linha;
        // Splitting at the line feed leaves the carriage return behind, which would make a record
        // 127 long instead of the fixed 126.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // Skips the empty piece after the last line break.
        if (!l.empty()) { EXPECT_EQ(l.size(), 126u) << l; }
    }

    // Writable arrays, because this export takes plain char pointers.
    char nome[260], mes[] = "03", ano[] = "2026", razao[] = "EMPRESA", vazio[] = "";
    std::strcpy(nome, ZtPath("sintegra2.txt").c_str());
    ASSERT_TRUE(RelatorioSintegraMFD(63, nome, mes, ano, razao, vazio, vazio, vazio, vazio, vazio, vazio, vazio, vazio,
                                     vazio));
    EXPECT_TRUE(Existe(ZtPath("sintegra2.txt")));
}

}  // namespace
