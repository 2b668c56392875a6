// The last reduction's answer read field by field, the daily summary built
// from it, and the fiscal day end through the exports.
#include "printer/drivers/epson/Epson.h"

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "printer/drivers/epson/testing/EpsonTeste.h"

using namespace epson_teste;

namespace {

// Zero-pads on the left to largura. A number that is already wider is kept whole; the comparison
// avoids a negative difference, which would wrap around in size_t.
std::string Digitos(long long n, size_t largura) {
    std::string s = std::to_string(n);
    return std::string(largura > s.size() ? largura - s.size() : 0, '0') + s;
}

// An answer of the last reduction in its fixed-width layout (1167 characters).
struct RespostaRZ {
    // These defaults form a valid answer. The member names and the note on the counters number the
    // fields from 1, while the driver's indexes start at 0: campo3 is c[2] there.
    std::string data = "15032010", hora = "235900", coo = "000123", crz = "000007", campo3 = "000100";
    std::vector<std::string> contadores{"000001", "000050", "009992", "000003", "000004", "000120", "000002",
                                        "000000", "000000"};   // fields 6 to 14
    std::string gt = Digitos(987654321, 18);
    // Amounts in cents: 150 is 1,50 and reaches the record as 15000.
    long long cancIcms = 150, cancIss = 20, desIcms = 300, desIss = 40, acrIcms = 500, acrIss = 60;
    // Each code must have exactly five characters, padded with blanks, or the codes after it would
    // slide away from their amounts.
    std::vector<std::pair<std::string, long long>> aliquotas;   // code, amount in cents
    std::string taxadas = "00";
    std::string movimento = "15032010";

    std::string Texto() const {
        std::string t = data + hora + campo3 + coo + crz;
        for (const auto& c : contadores) t += c;
        t += gt;
        // The third amount of each group lands in fields 17, 20 and 23, which the reader does not
        // copy, so zeros will do.
        const long long valores[9] = {cancIcms, cancIss, 0, desIcms, desIss, 0, acrIcms, acrIss, 0};
        for (long long v : valores) t += Digitos(v, 17);
        std::string codigos, quantias;
        for (const auto& [codigo, valor] : aliquotas) {
            codigos += codigo;
            quantias += Digitos(valor, 17);
        }
        // Unused places get blank codes, which the reader passes over, and zero amounts. Both
        // lists hold 24 entries; resize would cut off more than that.
        codigos.resize(120, ' ');
        quantias.resize(408, '0');
        t += codigos + std::string(6, ' ') + quantias + std::string(26, '0') + std::string(340, '0');
        t += taxadas + movimento;
        return t;
    }
};

TEST(EpsonDadosReducao, CamposDaRespostaDeLarguraFixa) {
    RespostaRZ r;
    // One entry of each kind the reader tells apart, ICMS and ISS, plus a rate of zero in second
    // place to show that it is counted but not stored.
    r.aliquotas = {{"T1800", 12345}, {"T0000", 999}, {"S0500", 1000}, {"F1   ", 700},
                   {"FS1  ", 1000},  {"I1   ", 200}, {"IS1  ", 30},   {"N1   ", 400}, {"NS1  ", 50}};
    const std::string texto = r.Texto();
    ASSERT_EQ(texto.size(), 1167u);

    _REG_JQIMP_DADOS_REDUCAO_Z d;
    // Filled with junk so that the zeros checked below can come only from the reader's own
    // clearing.
    std::memset(&d, 0x5A, sizeof d);
    CEpson::LeDadosReducao(texto, d);
    EXPECT_EQ(d.iDataReducao, MontaDMA(15, 3, 2010));
    EXPECT_EQ(d.iDataMovimento, MontaDMA(15, 3, 2010));
    EXPECT_EQ(d.lContador1, 123u);
    EXPECT_EQ(d.iContador2, 7);
    EXPECT_EQ(d.iContador1, 1);
    EXPECT_EQ(d.lContador2, 50u);
    EXPECT_EQ(d.iContador5, 9992);
    EXPECT_EQ(d.iContador3, 3);
    EXPECT_EQ(d.lContador4, 4u);
    EXPECT_EQ(d.lContador3, 120u);
    EXPECT_EQ(d.iContador4, 2);
    // The answer counts cents and CY ten-thousandths, hence the factor of 100 here and in the sums
    // below.
    EXPECT_EQ(d.vGrandeTotal.int64, 987654321LL * 100);
    EXPECT_EQ(d.vCancelamentoICMS.int64, 15000);
    EXPECT_EQ(d.vCancelamentoISS.int64, 2000);
    EXPECT_EQ(d.vDescontoICMS.int64, 30000);
    EXPECT_EQ(d.vDescontoISS.int64, 4000);
    EXPECT_EQ(d.vAcrescimoICMS.int64, 50000);
    EXPECT_EQ(d.vAcrescimoISS.int64, 6000);

    // T1800: rate 1800, 123,45, index 1, ICMS. T0000 stores nothing but
    // counts: S0500 gets index 3.
    EXPECT_EQ(d.aAliquotas[0].iAliquota, 1800);
    EXPECT_EQ(d.aAliquotas[0].vValorAliquota.int64, 1234500);
    EXPECT_EQ(d.aAliquotas[0].cIndice, 1);
    EXPECT_EQ(d.aAliquotas[0].cEhICMS, 1);
    EXPECT_EQ(d.aAliquotas[1].iAliquota, 500);
    EXPECT_EQ(d.aAliquotas[1].cIndice, 3);
    EXPECT_EQ(d.aAliquotas[1].cEhICMS, 0);
    // The third place is still zero: of the three rate entries, T0000 took no place.
    EXPECT_EQ(d.aAliquotas[2].iAliquota, 0);
    EXPECT_EQ(d.vSubstituicaoICMS.int64, 70000);
    EXPECT_EQ(d.vSubstituicaoISS.int64, 100000);
    EXPECT_EQ(d.vIsentoICMS.int64, 20000);
    EXPECT_EQ(d.vIsentoISS.int64, 3000);
    EXPECT_EQ(d.vNaoIncidenciaICMS.int64, 40000);
    EXPECT_EQ(d.vNaoIncidenciaISS.int64, 5000);
    // Rates, F/I/N of both taxes, discounts and cancellations; surcharges not.
    EXPECT_EQ(d.vVendaBruta.int64, (12345 + 1000 + 700 + 1000 + 200 + 30 + 400 + 50 + 300 + 40 + 150 + 20) * 100LL);
    // The ICMS rates and the ICMS F/I/N amounts.
    EXPECT_EQ(d.vValorContabil.int64, (12345 + 700 + 200 + 400) * 100LL);
    for (uint8_t b : d.cFiller) EXPECT_EQ(b, 0);
}

TEST(EpsonDadosReducao, DezesseisAliquotasNoMaximo) {
    RespostaRZ r;
    // Twenty rates, from T0100 to T2000, of 1,00 each: four more than the record holds.
    for (int i = 1; i <= 20; ++i) r.aliquotas.push_back({"T" + Digitos(100 * i, 4), 100});
    r.aliquotas.push_back({"F1   ", 5000});   // after the sixteenth: not looked at
    _REG_JQIMP_DADOS_REDUCAO_Z d{};
    CEpson::LeDadosReducao(r.Texto(), d);
    // The last place holds the sixteenth rate, 16 x 100, and no later rate has overwritten it.
    EXPECT_EQ(d.aAliquotas[15].iAliquota, 1600);
    EXPECT_EQ(d.aAliquotas[15].cIndice, 16);
    EXPECT_EQ(d.vSubstituicaoICMS.int64, 0);
}

TEST(EpsonDadosReducao, RespostaCurtaPreencheOQueAlcanca) {
    RespostaRZ r;
    // The first fifteen fields take 104 characters, so six of the seventeen digits of the ICMS
    // cancellation remain and the lists of rates are missing altogether.
    const std::string curta = r.Texto().substr(0, 110);   // up to part of field 16
    _REG_JQIMP_DADOS_REDUCAO_Z d{};
    CEpson::LeDadosReducao(curta, d);
    EXPECT_EQ(d.lContador1, 123u);
    EXPECT_EQ(d.vGrandeTotal.int64, 987654321LL * 100);
    EXPECT_EQ(d.iDataMovimento, 0);
    // With no entries and no discounts, the cancellation is all that is added to the gross sale.
    // Its six surviving digits are zeros, so both sides are 0.
    EXPECT_EQ(d.vVendaBruta.int64, d.vCancelamentoICMS.int64);
    // The same record is used again: its date was filled by the call before, so a zero now shows
    // that an empty answer clears it.
    CEpson::LeDadosReducao("", d);
    EXPECT_EQ(d.iDataReducao, 0);
}

TEST(EpsonMapaResumo, TextoDoMapaComDuasAliquotas) {
    RespostaRZ r;
    r.aliquotas = {{"T1800", 12345}, {"S0500", 1000}, {"F1   ", 0}, {"I1   ", 12345}, {"N1   ", 5}};
    // Two taxed rates: the first two entries become the rate lines and the next three are read as
    // substitution, exemption and non-incidence.
    r.taxadas = "02";
    r.cancIcms = 150;
    r.cancIss = 20;
    r.desIcms = 300;
    r.desIss = 40;
    r.acrIcms = 500;
    r.acrIss = 60;
    // The gross sale comes as eighteen digits and keeps its leading zeros in the text, while the
    // net sale is printed from a number and has none.
    const std::string texto = CEpson::MontaMapaResumo(r.Texto(), "000000000000020000");
    // 200,00 - 1,50 - 0,20 - 3,00 - 0,40 + 5,00 + 0,60 = 200,50
    const std::string esperado =
        "Contador de Redução Z  :     000007\r\n"
        "COO                    :     000123\r\n"
        "Venda Bruta            :     0000000000000200,00\r\n"
        "Venda Líquida          :     200,50\r\n"
        "Cancelamentos          :     1,50\r\n"
        "Acréscimos             :     5,00\r\n"
        "Descontos              :     3,00\r\n"
        "ISS                    :     10,00\r\n"
        "Isenção                :     123,45\r\n"
        "Não Incidência         :     0,05\r\n"
        "Substituição Tributária:     0,00\r\n"
        "1800                   :     123,45\r\n"
        "0500                   :     10,00";
    EXPECT_EQ(texto, esperado);
}

class EpsonReducao : public EpsonTeste {};

// No export reaches the daily summary: it is a slot of the driver alone.
bool MapaResumoDireto() {
    // A driver object of its own, apart from the one the exports use. The driver's 0 for success
    // becomes true, like the results of the exports.
    CEpson driver;
    return driver.MapaResumo() == 0;
}

TEST_F(EpsonReducao, ReducaoZDadosEMapaResumoConferemComAImpressora) {
    CupomPago("Dinheiro");
    ASSERT_TRUE(ReducaoZ(false));   // the printer's clock: 10/03/2026 09:00

    _REG_JQIMP_DADOS_REDUCAO_Z d{};
    ASSERT_TRUE(DadosUltimaReducaoZ(d));
    // Taken from the simulated printer's pinned clock, not from the computer's date.
    EXPECT_EQ(d.iDataReducao, MontaDMA(10, 3, 2026));
    EXPECT_EQ(d.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(d.iContador2, 1);     // CRZ
    EXPECT_EQ(d.lContador1, 2u);    // the coupon, the reduction
    // One coupon of 10,00: 1000 cents, or 100000 in the record. With no discount or cancellation,
    // the grand total, the gross sale and the single rate all agree.
    EXPECT_EQ(d.vGrandeTotal.int64, 100000);
    EXPECT_EQ(d.vVendaBruta.int64, 100000);
    EXPECT_EQ(d.vValorContabil.int64, 100000);
    EXPECT_EQ(d.aAliquotas[0].iAliquota, 1800);
    EXPECT_EQ(d.aAliquotas[0].cIndice, 1);
    EXPECT_EQ(d.aAliquotas[0].vValorAliquota.int64, 100000);

    WORD dia = 0;
    int32_t hora = -1;
    ASSERT_TRUE(DataHoraReducao(dia, hora));
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
    EXPECT_EQ(hora, 90000);
    // The "Z" in the seventh place must survive: the export writes six characters and no
    // terminator.
    char data[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'Z'};
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    EXPECT_EQ(std::string(data, 7), "100326Z");

    ASSERT_TRUE(MapaResumoDireto());
    const std::string mapa = LeArquivo(m_instalacao + "Retorno.txt");
    // rfind from position 0 finds the text only at the very beginning, so this checks that the
    // summary opens with the counter.
    EXPECT_EQ(mapa.rfind("Contador de Redução Z  :     000001\r\n", 0), 0u) << mapa;
    EXPECT_NE(mapa.find("Venda Bruta            :     0000000000000010,00\r\n"), std::string::npos) << mapa;
    EXPECT_NE(mapa.find("1800                   :     10,00"), std::string::npos) << mapa;
}

TEST_F(EpsonReducao, MapaResumoQueNaoPodeSerGravadoFalha) {
    ASSERT_TRUE(ReducaoZ(false));
    // The return file's folder is changed after the start to one that does not exist, so the
    // summary is built but its file cannot be opened.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path",
                        ZtPath("nao/existe/"), "");
    EXPECT_FALSE(MapaResumoDireto());
    // Now the reading itself is refused, which ends the summary before any file is tried.
    Controle("fail EPSON_Obter_Dados_Ultima_RZ 1\n");
    EXPECT_FALSE(MapaResumoDireto());
}

TEST_F(EpsonReducao, DadosDaReducaoQueFalhamDeixamORegistroZerado) {
    Controle("fail EPSON_Obter_Dados_Ultima_RZ 1 2\n");
    _REG_JQIMP_DADOS_REDUCAO_Z d;
    // Junk in the record and nines in the variables below make sure that the zeros come from the
    // failing calls and were not there before.
    std::memset(&d, 0x5A, sizeof d);
    EXPECT_FALSE(DadosUltimaReducaoZ(d));
    const _REG_JQIMP_DADOS_REDUCAO_Z zero{};
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);
    WORD dia = 9;
    int32_t hora = 9;
    // The date and time are cleared before the reading too, so a caller who overlooks the failure
    // does not see old values.
    EXPECT_FALSE(DataHoraReducao(dia, hora));
    EXPECT_EQ(dia, 0);
    EXPECT_EQ(hora, 0);
}

TEST_F(EpsonReducao, ReducaoZComTextosDoChamador) {
    struct Caso {
        const char* relogio;
        const char* data;
        const char* escrita;
    };
    // The century goes in only before a two-digit year. One reduction a day:
    // the printer's clock moves on between the two.
    const Caso casos[] = {{"2026-03-09 20:00:00", "09/03/26", "09032026"},
                          {"2026-03-10 20:00:00", "10/03/2026", "10032026"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.data);
        // The new clock replaces the fixture's 09:00; each case runs at 20:00 on its own day.
        Controle("", c.relogio);
        char data[16] = {}, hora[16] = "18:30:00";
        std::strcpy(data, c.data);
        EXPECT_TRUE(ReducaoZ(data, hora));
        // The caller gets back the date as it was sent: eight digits, without slashes.
        EXPECT_STREQ(data, c.escrita);
        // The time is sent as it came, colons included, unlike the date.
        EXPECT_STREQ(hora, "18:30:00");
    }
    WORD dia = 0;
    int32_t agora = 0;
    ASSERT_TRUE(DataHoraReducao(dia, agora));
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
    // 18:30 is the caller's time. The printer's clock stood at 20:00, so the reduction carries the
    // text that was sent.
    EXPECT_EQ(agora, 183000);
}

TEST_F(EpsonReducao, FechamentoDoDiaEnviaAHoraQueEscreve) {
    // Only the computer's clock is moved; the printer's stays at 09:00, so 17:45:12 can come from
    // nowhere else.
    ZTClockOverride relogio(10, 3, 2026, 17, 45, 12);
    // The time goes in empty and the export fills it; the reduction read back must show the same
    // 174512.
    char data[16] = "10/03/26", hora[16] = {};
    ASSERT_TRUE(FechamentoDoDia(data, hora));
    EXPECT_STREQ(hora, "174512");
    WORD dia = 0;
    int32_t agora = 0;
    ASSERT_TRUE(DataHoraReducao(dia, agora));
    EXPECT_EQ(agora, 174512);
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
}

TEST_F(EpsonReducao, ReducaoComRelogioAjustado) {
    // Two minutes ahead of the printer's 09:00, near enough for the adjusted time to be accepted.
    ZTClockOverride relogio(10, 3, 2026, 9, 2, 0);
    ASSERT_TRUE(FechamentoDoDia(true));
    WORD dia = 0;
    int32_t agora = 0;
    ASSERT_TRUE(DataHoraReducao(dia, agora));
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
    EXPECT_EQ(agora, 90200);   // hhmm sent: the computer's minute, within the printer's five
    // With the entry missing from the library the driver gives up before it works out a date or
    // time.
    Controle("missing EPSON_RelatorioFiscal_RZ\n");
    EXPECT_FALSE(ReducaoZ(false));
}

TEST_F(EpsonReducao, LeituraXImpressaEParaArquivo) {
    // This one goes to paper, so the tape is checked; LeituraXSerial below reads its amounts from
    // the saved file.
    ASSERT_TRUE(LeituraX());
    EXPECT_NE(Fita().find("LEITURA X"), std::string::npos);
    CupomPago("Dinheiro");
    // Cash put in, 50,00, and cash taken out, 10,00. The amounts differ from each other, so a swap
    // of the two fields would be noticed.
    ASSERT_TRUE(Suprimento(Reais(5000), ""));
    ASSERT_TRUE(Sangria(Reais(1000)));

    // Starts zeroed because the driver fills only what it finds and does not clear the record.
    tagREG_REL_TROCA_OPERADOR leitura{};
    ASSERT_TRUE(LeituraXSerial(&leitura));
    EXPECT_EQ(leitura.vGrandeTotal.int64, 100000);
    EXPECT_EQ(leitura.vVendaBruta.int64, 100000);
    // Equal to the gross sale, as the coupon has no discount or cancellation.
    EXPECT_EQ(leitura.vVendaLiquida.int64, 100000);
    EXPECT_EQ(leitura.vSuprimento.int64, 500000);
    EXPECT_EQ(leitura.vSangria.int64, 100000);
    EXPECT_EQ(leitura.iData, MontaDMA(10, 3, 2026));
    EXPECT_EQ(leitura.lHora, 90000);
    char coo[16] = {};
    ASSERT_TRUE(NumeroCupom(coo));
    // The COO does not come from the file: the driver asks the printer for it after the reading,
    // as this call does.
    EXPECT_EQ(leitura.lCOO, std::atoi(coo));
    EXPECT_TRUE(Existe(m_instalacao + "Retorno.txt"));
    EXPECT_FALSE(LeituraXSerial(nullptr));
}

TEST_F(EpsonReducao, LeituraXParaArquivoSemPastaFalha) {
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", "", "");
    tagREG_REL_TROCA_OPERADOR leitura{};
    EXPECT_FALSE(LeituraXSerial(&leitura));
}

TEST_F(EpsonReducao, PrimeiroEUltimoCOODoDia) {
    CupomPago("Dinheiro");
    CupomPago("Dinheiro");
    // The seventh character of each buffer guards its end: six digits are written and "Z" must
    // stay.
    char primeiro[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'Z'}, ultimo[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'Z'};
    ASSERT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
    EXPECT_EQ(std::string(primeiro, 7), "000001Z");
    EXPECT_EQ(std::string(ultimo, 7), "000002Z");
}

TEST_F(EpsonReducao, RelatorioDeConfiguracaoQueNaoImprimeFalha) {
    // The tape is kept from before the call: the export must fail and also leave nothing new on
    // paper.
    const std::string antes = Fita();
    EXPECT_FALSE(ImprimeConfiguracoesImpressora());
    EXPECT_EQ(Fita(), antes);
}

}  // namespace
