// The Elgin library driven through its exported functions in a till's order.
#include <gtest/gtest.h>

#include "devices/ecf/EcfSim.h"
#include "devices/makers/testing/MakerCalls.h"

namespace {

using FnVende = int(char*, char*, char*, char*, char*, int, char*, char*, char*);

// Runs the library as a till would: settings and a fixed clock are written first, exported
// functions are then called by name, and the results are compared across answers, written files
// and the printed tape. MakerCalls covers functions that take texts, while those with int
// parameters are fetched from m_lib with their exact signature. The long test depends on its
// order, since each document moves the counters and totals that later checks read.
class ElginTest : public ZtRootTest {
protected:
    void SetUp() override {
        // The port named here has to match the one in Tape(), because the printer's folder is
        // found by brand and port. Path decides where Retorno.txt and Impressão.txt are looked for
        // below.
        InstallSettings("Elgin.ini", "[Sistema]\r\nPorta=COM3\r\nModeloImp=ELGIN_FIT\r\nPath=" + ZtPath("c/elgin") +
                                         "\r\n");
        m_files = ZtPath("c/elgin/");
        // The fixed clock is what lets the tests expect exact dates, such as 60I20260415.
        WriteControl("clock 2026-04-15 10:00:00\n");
    }
    // The texts are taken by value so that data() gives writable memory, as the char* parameters
    // demand, and it lives until the call returns.
    int Vende(std::string code, std::string desc, std::string rate, std::string kind, std::string qty, int dec,
              std::string price, std::string dkind, std::string disc) {
        auto* f = m_lib.Get<FnVende>("Elgin_VendeItem");
        EXPECT_NE(f, nullptr);
        return f(code.data(), desc.data(), rate.data(), kind.data(), qty.data(), dec, price.data(), dkind.data(),
                 disc.data());
    }
    std::string Tape() { return ReadText(ecfsim::PrinterFolder(ecfsim::Brand::Elgin, "COM3") + "tape.txt"); }

    std::string m_files;
    MakerLibrary m_lib{"ELGIN.DLL"};
    // Members are built in the order they are declared, so m_lib must stay above m_e, which is
    // built from it.
    MakerCalls m_e{m_lib, "Elgin_"};
};

TEST_F(ElginTest, ATillsDayAgreesAcrossAnswersFilesAndTape) {
    ASSERT_TRUE(m_lib.Loaded());
    ASSERT_EQ(m_e.Call("AbrePortaSerial"), 1);
    ASSERT_EQ(m_e.Call("AberturaDoDia", {"000", ""}), 1);
    ASSERT_EQ(m_e.Call("AbreCupomMFD", {"12345678909", "Cliente", ""}), 1);
    // 3 x 4,00 with 12,50 % off (1,50); 0,750 kg x 12,90 = 9,675 rounded to 9,68; a cancelled item.
    ASSERT_EQ(Vende("10", "OLEO", "01", "I", "3", 2, "400", "%", "12,50"), 1);
    // Kind "F" reads "0750" as 0,750 and the price is 12,90. The gross of 9,68 less the 1,00
    // discount leaves 8,68, the 868 expected below.
    ASSERT_EQ(Vende("11", "QUEIJO", "T1200", "F", "0750", 2, "1290", "$", "1,00"), 1);
    ASSERT_EQ(Vende("12", "REVISTA", "N1", "I", "1", 2, "800", "$", ""), 1);
    ASSERT_EQ(m_e.Call("CancelaItemAnterior"), 1);
    EXPECT_EQ(Cents(m_e.Text("SubTotal")), 1050 + 868);
    // 10,50 + 8,68 = 19,18, and 0,82 more makes 20,00.
    ASSERT_EQ(m_e.Call("IniciaFechamentoCupom", {"A", "$", "082"}), 1);  // surcharge 0,82: total 20,00
    ASSERT_EQ(m_e.Call("EfetuaFormaPagamentoDescricaoForma", {"Cartão Débito", "1500", ""}), 1);
    // 15,00 on the card and 10,00 in cash pay 25,00 for a coupon of 20,00, so the X reading must
    // show a change of 5,00.
    ASSERT_EQ(m_e.Call("EfetuaFormaPagamentoDescricaoForma", {"Dinheiro", "1000", ""}), 1);
    ASSERT_EQ(m_e.Call("TerminaFechamentoCupom", {"Volte sempre"}), 1);
    ASSERT_EQ(m_e.Call("AbreComprovanteNaoFiscalVinculado", {"Cartão Débito", "1500", ""}), 1);
    ASSERT_EQ(m_e.Call("UsaComprovanteNaoFiscalVinculado", {"VIA CLIENTE"}), 1);
    ASSERT_EQ(m_e.Call("FechaComprovanteNaoFiscalVinculado"), 1);
    ASSERT_EQ(m_e.Call("Suprimento", {"2000", "Dinheiro"}), 1);
    ASSERT_EQ(m_e.Call("Sangria", {"500"}), 1);

    // The numbers run on from the day's opening: the coupon is 2, the linked receipt 3, the supply
    // 4 and the withdrawal 5.
    EXPECT_EQ(m_e.Text("NumeroCupom"), "000005");
    EXPECT_EQ(m_e.Text("ContadorCupomFiscalMFD"), "000001");
    // Gross sales add back what the net total lost: discounts of 1,50 and 1,00 and the cancelled
    // item of 8,00, so 20,00 becomes 30,50.
    EXPECT_EQ(Cents(m_e.Text("VendaBruta")), 2000 + 150 + 100 + 800);
    ASSERT_EQ(m_e.Call("LeituraXSerial"), 1);
    std::string x = ReadText(m_files + "Retorno.txt");
    EXPECT_EQ(ValueOfLine(x, "Venda Bruta"), 3050);
    EXPECT_EQ(ValueOfLine(x, "Venda Líquida"), 2000);
    EXPECT_EQ(ValueOfLine(x, "Troco"), 500);
    EXPECT_EQ(ValueOfLine(x, "Suprimento"), 2000);

    int ack = 0;
    std::string status(260, '\0');
    ASSERT_EQ(m_lib.Get<int(int*, char*)>("Elgin_RetornoImpressora")(&ack, status.data()), 1);
    EXPECT_EQ(ack, 6);

    ASSERT_EQ(m_e.Call("ReducaoZ", {"150426", "100500"}), 1);
    auto f = SplitText(m_e.Text("DadosUltimaReducaoMFD", 1280), ',');
    // A fatal check, since the lines below index up to f[27].
    ASSERT_GE(f.size(), 37u);
    EXPECT_EQ(f[2], "0001");
    EXPECT_EQ(Cents(f[15]), 3050);
    // The surcharge of 0,82 is shared by net value: 82 x 1050 / 1918 = 44 to the first item, 38 to the second.
    EXPECT_EQ(Cents(f[16].substr(0, 14)), 1050 + 44);
    // The amounts by rate are packed in 14-digit columns. The second item takes what is left, 82 -
    // 44 = 38, so that 1094 + 906 is again 2000.
    EXPECT_EQ(Cents(f[16].substr(14, 14)), 868 + 38);
    EXPECT_EQ(Cents(f[27]), 800);

    ASSERT_EQ(m_e.Call("LeituraMemoriaFiscalSerialReducao", {"0001", "0001", "s"}), 1);
    std::string lmf = ReadText(m_files + "Impressão.txt");
    EXPECT_NE(lmf.find("CRZ 0001"), std::string::npos);

    std::string image = m_files + "ArquivoTDM.tdm", dest = ZtPath("c/mfd-elgin.txt");
    std::string serial = m_e.Text("NumeroSerie");
    // This must come before the call below: GeraAto17 refuses when the image file does not exist.
    ASSERT_EQ(m_lib.Get<int(char*, char*, int)>("Elgin_LeMemoriasBinario")(image.data(), serial.data(), 1), 1);
    {
        std::string a = "15042026", b = "15042026", u = "0001", k = "MFD";
        ASSERT_EQ(m_lib.Get<int(char*, char*, char*, char*, int, char*, char*)>("Elgin_GeraArquivoATO17Binario")(
                      image.data(), dest.data(), a.data(), b.data(), 'M', u.data(), k.data()),
                  1);
    }
    std::string ato = ReadText(dest);
    EXPECT_NE(ato.find("E14"), std::string::npos);
    EXPECT_NE(ato.find("00000000002000N"), std::string::npos);

    std::string journal = ZtPath("c/elgin.mfd"), mirror = ZtPath("c/elgin-espelho.txt");
    ASSERT_EQ(m_e.Call("DownloadMFD", {journal, "2", "000002", "000002", "01"}), 1);
    // Reads the journal that DownloadMFD has just written, so the two calls cannot change places.
    ASSERT_EQ(m_e.Call("FormatoDadosMFD", {journal, mirror, "0", "2", "000002", "000002", "01"}), 1);
    std::string esp = ReadText(mirror);
    EXPECT_NE(esp.find("QUEIJO"), std::string::npos);
    EXPECT_EQ(esp.find("SANGRIA"), std::string::npos);  // only COO 2, the coupon

    std::string sint = ZtPath("c/sintegra-elgin.txt");
    {
        std::vector<std::string> a = {sint, "04", "2026", "EMPRESA", "RUA", "10", "", "CENTRO", "CIDADE",
                                      "01001000", "1133334444", "1133335555", "CONTATO"};
        auto* fn = m_lib.Get<int(int, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                                 char*, char*)>("Elgin_RelatorioSintegraMFD");
        ASSERT_NE(fn, nullptr);
        // Thirteen texts follow the int, in the order of the export's parameters; a wrong count or
        // order would not be caught by the compiler, because the signature is given by hand.
        ASSERT_EQ(fn(28, a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(), a[6].data(),
                     a[7].data(), a[8].data(), a[9].data(), a[10].data(), a[11].data(), a[12].data()),
                  1);
    }
    std::string s = ReadText(sint);
    EXPECT_EQ(s.find("60M"), std::string::npos);  // 28 = 60D, 60I, 60R
    EXPECT_NE(s.find("60I20260415"), std::string::npos);
    EXPECT_NE(s.find("60R042026"), std::string::npos);

    std::string tape = Tape();
    EXPECT_NE(tape.find("TOTAL R$"), std::string::npos);
    EXPECT_NE(tape.find("20,00"), std::string::npos);
    EXPECT_NE(tape.find("TROCO R$"), std::string::npos);
    EXPECT_NE(tape.find("VIA CLIENTE"), std::string::npos);
    EXPECT_NE(tape.find("REDUÇÃO Z"), std::string::npos);
}

TEST_F(ElginTest, ReportsAreNumberedFromZero) {
    ASSERT_EQ(m_e.Call("NomeiaRelatorioGerencialMFD", {"02", "VENDAS"}), 1);
    auto pieces = SplitText(m_e.Text("VerificaRelatorioGerencialMFD", 660), ',');
    ASSERT_EQ(pieces.size(), 20u);
    EXPECT_EQ(ecfsim::Trim(pieces[2].substr(4)), "VENDAS");
    // Twenty reports numbered from 0 end at 19, so 20 is the first index out of range.
    EXPECT_NE(m_e.Call("NomeiaRelatorioGerencialMFD", {"20", "FORA"}), 1);
    ASSERT_EQ(m_e.Call("AbreRelatorioGerencialMFD", {"02"}), 1);
    ASSERT_EQ(m_e.Call("RelatorioGerencial", {"texto"}), 1);
    ASSERT_EQ(m_e.Call("FechaRelatorioGerencial"), 1);
}

TEST_F(ElginTest, TheInstalledVersionWithoutTheBinaryFunctionsIsAControlLine) {
    WriteControl("clock 2026-04-15 10:00:00\nmissing Elgin_LeMemoriasBinario\nmissing Elgin_GeraArquivoATO17Binario\n");
    // Each name listed as missing is answered with null, while others in the same library are
    // still found.
    EXPECT_EQ(m_lib.Get<void>("Elgin_LeMemoriasBinario"), nullptr);
    EXPECT_EQ(m_lib.Get<void>("Elgin_GeraArquivoATO17Binario"), nullptr);
    EXPECT_NE(m_lib.Get<void>("Elgin_LeituraX"), nullptr);
}

TEST_F(ElginTest, PaperOutShowsInTheStatusOfTheMfdQuery) {
    WriteControl("clock 2026-04-15 10:00:00\npaper out\n");
    int a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(m_lib.Get<int(int*, int*, int*, int*)>("Elgin_VerificaEstadoImpressoraMFD")(&a, &b, &c, &d), 1);
    // The query itself succeeds with the paper out; the trouble shows in bit 128 of the first
    // status, and a printing command is refused with -27.
    EXPECT_EQ(b & 128, 128);
    EXPECT_EQ(m_e.Call("LeituraX"), -27);
}

}  // namespace
