// The Sweda library driven through its exported functions in a till's order.
#include <gtest/gtest.h>

#include "devices/ecf/EcfSim.h"
#include "devices/makers/testing/MakerCalls.h"

namespace {

using FnVende = int(char*, char*, char*, char*, char*, int, char*, char*, char*);

// Loads the library by name and calls its exports with writable char buffers, as a till would,
// then compares the answers with the files and the paper tape that result. Calls with plain text
// arguments go through m_s, which adds the ECF_ prefix; other signatures are fetched from m_lib
// and spelled out by hand. SetUp gives each test its settings and a fixed clock. The long test
// builds one day step by step, so changing a single sale shifts the expected figures in the
// readings, the reduction, the fiscal files and the tape.
class SwedaTest : public ZtRootTest {
protected:
    void SetUp() override {
        // The port here has to agree with the one in Tape(), and the folder with m_files, or the
        // tests would look in the wrong place.
        InstallSettings("SWC.ini", "[SWEDA]\r\nPORTA=COM4\r\nDIRETORIO=" + ZtPath("c/sweda") + "\r\n");
        m_files = ZtPath("c/sweda/");
        // The dates written out in the tests, such as 200526 and 20260520, hold only with this
        // clock.
        WriteControl("clock 2026-05-20 14:30:00\n");
    }
    // The strings are taken by value so that data() yields the writable char pointers the export
    // asks for.
    int Vende(std::string code, std::string desc, std::string rate, std::string kind, std::string qty, int dec,
              std::string price, std::string dkind, std::string disc) {
        auto* f = m_lib.Get<FnVende>("ECF_VendeItem");
        EXPECT_NE(f, nullptr);
        return f(code.data(), desc.data(), rate.data(), kind.data(), qty.data(), dec, price.data(), dkind.data(),
                 disc.data());
    }
    std::string Tape() { return ReadText(ecfsim::PrinterFolder(ecfsim::Brand::Sweda, "COM4") + "tape.txt"); }

    std::string m_files;
    // Has to stay above m_s, which is built from it: members are initialised in order of
    // declaration.
    MakerLibrary m_lib{"CONVECF.DLL"};
    MakerCalls m_s{m_lib, "ECF_"};
};

TEST_F(SwedaTest, ATillsDayAgreesAcrossAnswersFilesAndTape) {
    ASSERT_TRUE(m_lib.Loaded());
    ASSERT_EQ(m_s.Call("AbrePortaSerial"), 1);
    EXPECT_EQ(m_lib.Get<int()>("ECF_VerificaModeloEcf")(), 1);
    ASSERT_EQ(m_s.Call("AberturaDoDia", {"1000", "Dinheiro"}), 1);  // opens with a supply of 10,00
    ASSERT_EQ(m_s.Call("AbreCupomMFD", {"", "", ""}), 1);
    // Set before the sale it applies to; the tape is later expected to show "6,000 LT X 4,29".
    ASSERT_EQ(m_s.Call("UsaUnidadeMedida", {"LT"}), 1);
    ASSERT_EQ(Vende("20", "LEITE", "03", "I", "6", 2, "429", "$", "054"), 1);  // 25,74 - 0,54 = 25,20 at 7 %
    ASSERT_EQ(m_s.Call("AumentaDescricaoItem", {"DETERGENTE LIQUIDO NEUTRO 500 ML EMBALAGEM"}), 1);
    ASSERT_EQ(Vende("21", "DETERGENTE", "FF", "I", "2", 3, "1995", "$", ""), 1);  // 2 x 1,995 = 3,99
    // Sold only to be cancelled as item 003. Its 9,90 stays in the gross total and leaves 25,20 +
    // 3,99 = 29,19 before the coupon discount of 0,19.
    ASSERT_EQ(Vende("22", "PILHA", "01", "I", "1", 2, "990", "$", ""), 1);
    ASSERT_EQ(m_s.Call("CancelaItemGenerico", {"003"}), 1);
    ASSERT_EQ(m_s.Call("IniciaFechamentoCupom", {"D", "$", "019"}), 1);  // total 29,00
    ASSERT_EQ(m_s.Call("EfetuaFormaPagamentoDescricaoForma", {"Cheque", "2000", "banco 001"}), 1);
    // 20,00 + 10,00 paid against 29,00 leaves the 1,00 of change that the X reading has to show.
    ASSERT_EQ(m_s.Call("EfetuaFormaPagamentoDescricaoForma", {"Dinheiro", "1000", ""}), 1);
    ASSERT_EQ(m_s.Call("TerminaFechamentoCupom", {"Obrigado"}), 1);
    ASSERT_EQ(m_s.Call("Sangria", {"1500"}), 1);
    ASSERT_EQ(m_s.Call("Suprimento", {"500", "Dinheiro"}), 1);

    std::string value(32, '\0');
    ASSERT_EQ(m_s.Call("ValorFormaPagamento", {"dinheiro", std::string(32, '\0')}), 1);
    // The buffer is passed directly here so that the amount can be read back. The temporary string
    // lives until the call has returned.
    ASSERT_EQ(m_lib.Get<int(char*, char*)>("ECF_ValorFormaPagamento")(std::string("Cheque").data(), value.data()), 1);
    EXPECT_EQ(Cents(value.c_str()), 2000);
    EXPECT_EQ(m_s.Text("NumeroCupom"), "000005");  // X reading, supply, coupon, withdrawal, supply
    EXPECT_EQ(m_s.Text("ContadorCupomFiscalMFD"), "000001");
    // Net sales plus the item discount, the coupon discount and the cancelled item: 39,63, the
    // same as 25,74 + 3,99 + 9,90.
    EXPECT_EQ(Cents(m_s.Text("GrandeTotal")), 2900 + 54 + 19 + 990);

    ASSERT_EQ(m_s.Call("LeituraXSerial"), 1);
    std::string x = ReadText(m_files + "Retorno.txt");
    EXPECT_EQ(ValueOfLine(x, "Venda Líquida"), 2900);
    // The opening 10,00 and the later 5,00 together.
    EXPECT_EQ(ValueOfLine(x, "Suprimento"), 1500);
    EXPECT_EQ(ValueOfLine(x, "Sangria"), 1500);
    EXPECT_EQ(ValueOfLine(x, "Troco"), 100);

    ASSERT_EQ(m_s.Call("ReducaoZ", {"20/05/2026", "14:35:00"}), 1);
    auto f = SplitText(m_s.Text("DadosUltimaReducaoMFD", 1279), ',');
    // Stops the test before the fixed indexes below could run past the end of a short answer.
    ASSERT_GE(f.size(), 37u);
    EXPECT_EQ(Cents(f[15]), 3963);
    EXPECT_EQ(Cents(f[19]), 399 - 3);             // substitution with its share of the discount
    // Third slot of 14 digits, for the rate sold as "03". The 0,19 is shared in proportion: 25,20
    // of 29,19 bears 0,16 and 3,99 bears 0,03.
    EXPECT_EQ(Cents(f[16].substr(2 * 14, 14)), 2520 - 16);
    EXPECT_EQ(Cents(f[27]), 990);

    std::string image = m_files + "ArquivoMF.mf", dest = ZtPath("c/tdm-sweda.txt");
    // Has to come first, as both reproductions below are refused when the image does not exist.
    ASSERT_EQ(m_s.Call("DownloadMF", {image}), 1);
    ASSERT_EQ(m_s.Call("ReproduzirMemoriaFiscalMFD", {"3", "20052026", "20052026", dest, image}), 1);
    std::string tdm = ReadText(dest);
    EXPECT_NE(tdm.find("E14"), std::string::npos);
    EXPECT_NE(tdm.find("00000000002900N"), std::string::npos);
    std::string mf = ZtPath("c/mf-sweda.txt");
    // Six-digit dates work here because an image is given; without one they would be taken for COO
    // numbers.
    ASSERT_EQ(m_s.Call("ReproduzirMemoriaFiscalMFD", {"2", "200526", "200526", mf, image}), 1);
    EXPECT_NE(ReadText(mf).find("E12"), std::string::npos);

    ASSERT_EQ(m_s.Call("LeituraMemoriaFiscalSerialDataMFD", {"200526", "200526", "s"}), 1);
    // Day and grand total are equal because this day's sales are the printer's first.
    EXPECT_NE(ReadText(m_files + "Retorno.txt").find("VB 39,63 GT 39,63"), std::string::npos);
    std::string journal = ZtPath("c/sweda.mfd"), mirror = ZtPath("c/sweda-espelho.txt");
    ASSERT_EQ(m_s.Call("DownloadMFD", {journal, "1", "200526", "200526", "01"}), 1);
    ASSERT_EQ(m_s.Call("FormatoDadosMFD", {journal, mirror, "0", "1", "200526", "200526", "01"}), 1);
    EXPECT_NE(ReadText(mirror).find("LEITE"), std::string::npos);
    std::string sint = ZtPath("c/sintegra-sweda.txt");
    {
        std::vector<std::string> a = {sint, "05", "2026", "EMPRESA", "RUA", "10", "", "CENTRO", "CIDADE",
                                      "01001000", "1133334444", "1133335555", "CONTATO"};
        auto* fn = m_lib.Get<int(int, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                                 char*, char*)>("ECF_RelatorioSintegraMFD");
        ASSERT_NE(fn, nullptr);
        ASSERT_EQ(fn(63, a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(), a[6].data(),
                     a[7].data(), a[8].data(), a[9].data(), a[10].data(), a[11].data(), a[12].data()),
                  1);
    }
    std::string sintegra = ReadText(sint);
    size_t m = sintegra.find("60M20260520");
    // Without this stop, adding the offset to npos would wrap round to a small position and
    // compare unrelated text.
    ASSERT_NE(m, std::string::npos);
    EXPECT_EQ(sintegra.substr(m + 3 + 8 + 20 + 3 + 2 + 6 + 6 + 6 + 3, 16), "0000000000003963");
    // The rate 0700 is followed by twelve digits of amount, the same 25,04 as in the reduction.
    EXPECT_NE(sintegra.find("60A20260520" + std::string(ecfsim::PadRight("SWSIM000004", 20)) + "0700000000002504"),
              std::string::npos);

    std::string tape = Tape();
    EXPECT_NE(tape.find("DETERGENTE LIQUIDO NEUTRO 500 ML EMBALAGEM"), std::string::npos);
    EXPECT_NE(tape.find("6,000 LT X 4,29"), std::string::npos);
    EXPECT_NE(tape.find("29,00"), std::string::npos);
    EXPECT_NE(tape.find("banco 001"), std::string::npos);
}

TEST_F(SwedaTest, ChequesArePrintedWithTheProgrammedCurrency) {
    ASSERT_EQ(m_s.Call("ProgramaMoedaPlural", {"reais"}), 1);
    auto* f = m_lib.Get<int(char*, char*, char*, char*, char*, char*, char*, char*)>("ECF_ImprimeChequeMFD");
    ASSERT_NE(f, nullptr);
    // The last two values fill verso and linhas, which the export accepts but does not pass on.
    std::vector<std::string> a = {"001", "12345", "FORNECEDOR LTDA", "SAO PAULO", "20/05/2026", "", "0", "0"};
    ASSERT_EQ(f(a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(), a[6].data(),
                a[7].data()),
              1);
    EXPECT_NE(Tape().find("[cheque] banco 001 valor 123,45 (reais) a FORNECEDOR LTDA"), std::string::npos);
}

TEST_F(SwedaTest, AnInjectedFailureOfTheTefModeAnswersItsCode) {
    WriteControl("clock 2026-05-20 14:30:00\nfail ECF_IniciaModoTEF -1 once\n");
    // The failure is set for one call only, so the next call succeeds.
    EXPECT_EQ(m_s.Call("IniciaModoTEF"), -1);
    EXPECT_EQ(m_s.Call("IniciaModoTEF"), 1);
    EXPECT_EQ(m_s.Call("FinalizaModoTEF"), 1);
}

}  // namespace
