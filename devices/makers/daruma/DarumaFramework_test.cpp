// The Daruma framework driven through its exported functions in a till's order,
// and every kind of injected fault.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/registry/ZTRegistry.h"
#include "devices/ecf/EcfSim.h"
#include "devices/makers/testing/MakerCalls.h"

namespace {

using FnVender = int(char*, char*, char*, char*, char*, char*, char*, char*);

// Drives the driver library as a till would, through functions looked up by name, and checks each
// effect from several sides: return codes, fixed-width answers, report files and the printer's
// tape. SetUp fixes the clock, the port COM4 and the two output folders, so answers and file paths
// are predictable. Vender, Info and Status wrap calls that need their own signatures, while m_d
// takes the calls whose arguments are plain texts. A test changes the simulated printer by
// rewriting the control file, and the new text takes effect from the next call.
class DarumaTest : public ZtRootTest {
protected:
    // The settings go through the driver's own regAlterarValor_Daruma, so a broken registry path
    // stops a test here. The asserts are fatal: if one fails, the test body does not run.
    void SetUp() override {
        WriteControl("clock 2026-04-15 10:00:00\n");
        m_files = ZtPath("c/daruma/arquivos/");
        m_reports = ZtPath("c/daruma/relatorios/");
        ASSERT_TRUE(m_lib.Loaded());
        ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\PortaSerial", "COM4"}), 1);
        ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"START\\LocalArquivos", m_files}), 1);
        ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"START\\LocalArquivosRelatorios", m_reports}), 1);
    }
    // The texts are taken by value because the exported function wants writable char pointers, and
    // data() on a local copy supplies them. A missing export gives -9999, which no test expects,
    // so the caller's comparison fails instead of a null pointer being called.
    int Vender(std::string rate, std::string qty, std::string price, std::string dkind, std::string disc,
               std::string code, std::string unit, std::string desc) {
        auto* f = m_lib.Get<FnVender>("iCFVender_ECF_Daruma");
        EXPECT_NE(f, nullptr);
        return f ? f(rate.data(), qty.data(), price.data(), dkind.data(), disc.data(), code.data(), unit.data(),
                     desc.data())
                 : -9999;
    }
    // Information by index into a buffer of the driver's size; a guard byte behind it must stay.
    std::string Info(int index, size_t size) {
        // One byte more than the caller's size is allocated and set to 0x7f, then the first size
        // bytes are zeroed. The extra byte at buf[size] changes only if the driver writes past the
        // size it was promised.
        std::string buf(size + 1, '\x7f');
        std::memset(buf.data(), 0, size);
        std::string idx = std::to_string(index);
        auto* f = m_lib.Get<int(char*, char*)>("rRetornarInformacao_ECF_Daruma");
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f(idx.data(), buf.data()), 1) << index;
        EXPECT_EQ(buf[size], '\x7f') << "index " << index << " overran its buffer";
        // Going through c_str() cuts the text at the first NUL, so the length of the result is
        // what the driver wrote and not the buffer's size.
        return buf.c_str();
    }
    // The answer is 14 characters plus the terminator. Each character carries its bits in the low
    // four, so '0' means that nothing is set, and the tests mask with 15 or with single bits.
    std::string Status() {
        std::string buf(15, '\0');
        EXPECT_EQ(m_lib.Get<int(char*)>("rStatusImpressora_ECF_Daruma")(buf.data()), 1);
        return buf.c_str();
    }
    // Reads the tape of COM4 only. A test that prints on another port must build that port's
    // folder itself.
    std::string Tape() { return ReadText(ecfsim::PrinterFolder(ecfsim::Brand::Daruma, "COM4") + "tape.txt"); }

    // Both paths end in a slash because the tests append bare file names to them.
    std::string m_files, m_reports;
    // Must stay declared before m_d, which is built from it: members are initialised in order of
    // declaration.
    MakerLibrary m_lib{"DarumaFrameWork.dll"};
    MakerCalls m_d{m_lib, ""};
};

// One continuous day, where each step builds on the documents before it. Adding, removing or
// reordering a printed document shifts the counters, the totals and the document numbers asked for
// further down.
TEST_F(DarumaTest, ATillsDayAgreesAcrossAnswersFilesAndTape) {
    ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\MensagemApl1", "TOVRA PDV 1.0"}), 1);
    std::string sep(1024, '\0');
    {
        std::string product = "ECF", key = "CaracterSeparador";
        ASSERT_EQ(m_lib.Get<int(char*, char*, char*)>("regRetornaValorChave_DarumaFramework")(
                      product.data(), key.data(), sep.data()),
                  1);
    }
    // The Z reading's data is split at ';' further down, so the default separator is settled
    // first.
    ASSERT_EQ(sep.c_str(), std::string(";"));
    ASSERT_EQ(m_d.Call("eAbrirSerial_Daruma", {"COM4", "115200"}), 1);
    ASSERT_EQ(m_d.Call("iLeituraX_ECF_Daruma"), 1);  // the day opens with the X reading
    ASSERT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"12345678909", "Cliente", "Rua A, 10"}), 1);
    int qd = 0, pd = 0;
    ASSERT_EQ(m_lib.Get<int(int*, int*)>("rLerDecimaisInt_ECF_Daruma")(&qd, &pd), 1);
    EXPECT_EQ(qd, 3);
    EXPECT_EQ(pd, 2);
    // 3 x 4,00 less 12,50 % (1,50); 0,750 kg x 12,90 = 9,675, rounded 9,68, less 1,00; a cancelled item.
    ASSERT_EQ(Vender("01", "3,000", "4,00", "D%", "1250", "10", "UN", "OLEO"), 1);
    // A rate can be given by position, as "01" above, or by name, as here. A percentage comes as
    // digits with two implied decimals ("1250" is 12,50 %), while this amount is written with its
    // comma.
    ASSERT_EQ(Vender("T1200", "0,750", "12,90", "D$", "1,00", "11", "KG", "QUEIJO"), 1);
    // This item exists to be cancelled. Its 8,00 must vanish from the subtotal but remain in gross
    // sales and appear among the day's cancellations.
    ASSERT_EQ(Vender("N1", "1,000", "8,00", "D$", "0,00", "12", "", "REVISTA"), 1);
    EXPECT_EQ(Info(58, 4), "003");
    EXPECT_EQ(Info(56, 2), "1");
    ASSERT_EQ(m_d.Call("iCFCancelarItem_ECF_Daruma", {"003"}), 1);
    EXPECT_EQ(Cents(m_d.Text("rCFSubTotal_ECF_Daruma", 12)), 1050 + 868);
    ASSERT_EQ(m_d.Call("iCFTotalizarCupom_ECF_Daruma", {"A$", "82"}), 1);  // 0,82 more: 20,00
    // 15,00 and 10,00 are paid against 20,00, which leaves the 5,00 of change checked below. These
    // amounts are in cents without a comma.
    ASSERT_EQ(m_d.Call("iCFEfetuarPagamento_ECF_Daruma", {"Cartão Débito", "1500", ""}), 1);
    ASSERT_EQ(m_d.Call("iCFEfetuarPagamento_ECF_Daruma", {"Dinheiro", "1000", ""}), 1);
    ASSERT_EQ(m_d.Call("iCFEncerrarConfigMsg_ECF_Daruma", {"Volte sempre"}), 1);
    EXPECT_EQ(Info(56, 2), "0");
    // Repeats the form and the amount of the card payment made on the coupon just closed.
    ASSERT_EQ(m_d.Call("iCCDAbrirSimplificado_ECF_Daruma", {"Cartão Débito", "1", "", "1500"}), 1);
    ASSERT_EQ(m_d.Call("iCCDImprimirTexto_ECF_Daruma", {"VIA CLIENTE"}), 1);
    ASSERT_EQ(m_d.Call("iCCDFechar_ECF_Daruma"), 1);
    ASSERT_EQ(m_d.Call("iSuprimento_ECF_Daruma", {"2000", ""}), 1);
    ASSERT_EQ(m_d.Call("iSangria_ECF_Daruma", {"500", ""}), 1);

    // Counters: X reading, coupon, linked receipt, supply, withdrawal.
    EXPECT_EQ(Info(26, 7), "000005");
    EXPECT_EQ(Info(27, 7), "000001");
    // Of the five documents one is the coupon and four are not, which is how 000001 and 000004 add
    // up to 000005.
    EXPECT_EQ(Info(28, 7), "000004");
    EXPECT_EQ(Info(30, 7), "000001");
    EXPECT_EQ(Info(45, 5), "0001");
    EXPECT_EQ(Info(70, 9), "15042026");
    std::string forms = Info(169, 574);
    // 573 characters are 20 names of 15 (300), 20 amounts of 13 (260) and a last 13 for the
    // change, which therefore starts at 560.
    ASSERT_EQ(forms.size(), 573u);
    EXPECT_EQ(ecfsim::Trim(forms.substr(0, 15)), "Dinheiro");
    EXPECT_EQ(Cents(forms.substr(560, 13)), 500);  // change
    int debito = -1;
    // The form's position is searched for, not assumed. The same index then finds its amount:
    // position 1 has its name at 15 and its amount at 300 + 13 = 313.
    for (int i = 0; i < 20; ++i)
        if (ecfsim::Trim(forms.substr(15 * i, 15)) == "Cartão Débito") debito = i;
    ASSERT_GE(debito, 0);
    EXPECT_EQ(Cents(forms.substr(300 + 13 * debito, 13)), 1500);
    // The same layout without the change, hence 560 characters. Sangria is in the first place with
    // its amount at 300, Suprimento in the second with its amount at 313.
    std::string nonFiscal = Info(170, 1024);
    EXPECT_EQ(ecfsim::Trim(nonFiscal.substr(0, 15)), "Sangria");
    EXPECT_EQ(Cents(nonFiscal.substr(300, 13)), 500);
    EXPECT_EQ(Cents(nonFiscal.substr(313, 13)), 2000);
    // Gross sales take the items before discounts, the cancelled one included, plus the surcharge:
    // 12,00 + 9,68 + 8,00 + 0,82 = 30,50.
    EXPECT_EQ(Cents(m_d.Text("rRetornarVendaBruta_ECF_Daruma", 18)), 3050);
    EXPECT_EQ(Status(), std::string(14, '0'));

    // Unlike iLeituraX, this reading goes to a file. It takes no document number: the Z reading
    // below still reports 000006 after the five printed documents.
    ASSERT_EQ(m_d.Call("rLeituraX_ECF_Daruma"), 1);
    std::string x = ReadText(m_files + "LEITURAX.TXT");
    EXPECT_EQ(ValueOfLine(x, "Venda Bruta"), 3050);
    // Net sales are the gross 30,50 less 8,00 cancelled and 2,50 of discounts (1,50 and 1,00),
    // which is the coupon's 20,00.
    EXPECT_EQ(ValueOfLine(x, "Venda Líquida"), 2000);
    EXPECT_EQ(ValueOfLine(x, "Troco"), 500);
    EXPECT_EQ(ValueOfLine(x, "Suprimento"), 2000);
    EXPECT_EQ(ValueOfLine(x, "Sangria"), 500);

    ASSERT_EQ(m_d.Call("iReducaoZ_ECF_Daruma", {"150426", "100500"}), 1);
    // The time comes back as passed to the Z reading, 10:05:00, although the control file's clock
    // stands at 10:00:00.
    EXPECT_EQ(Info(154, 15), "15042026100500");
    auto f = SplitText(m_d.Text("rRetornarDadosReducaoZ_ECF_Daruma", 1209), ';');
    ASSERT_GE(f.size(), 44u);
    EXPECT_EQ(f[0], "15042026");
    // The difference of two running totals has to equal the gross sales read before the Z.
    EXPECT_EQ(Cents(f[1]) - Cents(f[2]), 3050);  // gross sales of the day
    EXPECT_EQ(Cents(f[5]), 800);                 // ICMS cancellations
    EXPECT_EQ(Cents(f[7]), 82);                  // ICMS surcharges
    // The surcharge is shared by net value: 44 to the first item, 38 to the second.
    EXPECT_EQ(Cents(f[9].substr(0, 14)), 1050 + 44);
    // The first share is cut, not rounded: 82 x 1050 / 1918 = 44,89 gives 44. The second item
    // takes the remaining 82 - 44 = 38, so the shares add up to the surcharge exactly.
    EXPECT_EQ(Cents(f[9].substr(14, 14)), 868 + 38);
    // Rates are packed five characters each, with a leading 1 for the T rates and 0 for the S
    // rate. T1800 becomes 11800, and S0500, fifth in the list, is found at 4 x 5 = 20.
    EXPECT_EQ(f[26].substr(0, 10), "1180011200");
    EXPECT_EQ(f[26].substr(20, 5), "00500");  // the ISS rate
    EXPECT_EQ(f[28], "0001");
    EXPECT_EQ(f[30], "000006");
    EXPECT_EQ(f[32], "000001");
    EXPECT_EQ(f[37], "0001");

    ASSERT_EQ(m_d.Call("iMFLerSerial_ECF_Daruma", {"0001", "0001"}), 1);
    EXPECT_NE(ReadText(m_files + "retorno.txt").find("CRZ 0001"), std::string::npos);
    ASSERT_EQ(m_d.Call("rGerarMF_ECF_Daruma", {"DATAM", "15042026", "15042026"}), 1);
    EXPECT_NE(ReadText(m_reports + "ATO_MF_DATA.txt").find("E12"), std::string::npos);
    // Document 000002 is the sales coupon, because the X reading took 000001. A range with equal
    // ends selects that single document.
    ASSERT_EQ(m_d.Call("rGerarMFD_ECF_Daruma", {"COO", "000002", "000002"}), 1);
    std::string mfd = ReadText(m_reports + "ATO_MFD_COO.txt");
    EXPECT_NE(mfd.find("E14"), std::string::npos);
    // The coupon's 20,00 in cents, padded to 14 digits.
    EXPECT_NE(mfd.find("00000000002000N"), std::string::npos);
    ASSERT_EQ(m_d.Call("rGerarTDM_ECF_Daruma", {"DATAM", "15042026", "15042026"}), 1);
    EXPECT_TRUE(Exists(m_reports + "ATO_TDM_DATA.txt"));
    // With "2" the range is in document numbers; "3" takes dates, as the range test further down
    // shows.
    ASSERT_EQ(m_d.Call("rGerarEspelhoMFD_ECF_Daruma", {"2", "000002", "000002"}), 1);
    std::string mirror = ReadText(m_reports + "Espelho_MFD.txt");
    EXPECT_NE(mirror.find("QUEIJO"), std::string::npos);
    // The withdrawal is the fifth document, so finding it here would mean that the range was
    // ignored.
    EXPECT_EQ(mirror.find("SANGRIA"), std::string::npos);

    // Both settings have to be stored before the file is generated, since the town is looked for
    // in its text.
    ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\SINTEGRA\\Municipio", "CAMPINAS"}), 1);
    ASSERT_EQ(m_d.Call("regSintegra_ECF_Daruma", {"UF", "SP"}), 1);
    ASSERT_EQ(m_d.Call("rGerarSINTEGRA_ECF_Daruma", {"DATAM", "01042026", "30042026"}), 1);
    std::string s = ReadText(m_reports + "SINTEGRA.TXT");
    // The daily record writes its date year first, whereas the monthly one carries month and year,
    // 042026.
    EXPECT_NE(s.find("60M20260415"), std::string::npos);
    EXPECT_NE(s.find("60R042026"), std::string::npos);
    EXPECT_NE(s.find("CAMPINAS"), std::string::npos);

    std::string tape = Tape();
    EXPECT_NE(tape.find("TOTAL R$"), std::string::npos);
    EXPECT_NE(tape.find("20,00"), std::string::npos);
    EXPECT_NE(tape.find("TROCO R$"), std::string::npos);
    EXPECT_NE(tape.find("VIA CLIENTE"), std::string::npos);
    EXPECT_NE(tape.find("TOVRA PDV 1.0"), std::string::npos);
    EXPECT_NE(tape.find("REDUÇÃO Z"), std::string::npos);
}

// Checks the length of each answer as well as its fit. In most rows the buffer is the text plus
// its terminator; 79 and 170 have room to spare and must still stop at their own length.
TEST_F(DarumaTest, InformationAnswersFitTheDriversBuffers) {
    struct Caso { int index; size_t size; size_t length; };
    const Caso casos[] = {{1, 19, 18},  {26, 7, 6},   {27, 7, 6},   {28, 7, 6},   {30, 7, 6},
                          {33, 7, 6},   {45, 5, 4},   {56, 2, 1},   {58, 4, 3},   {70, 9, 8},
                          {78, 22, 21}, {79, 8, 5},   {83, 7, 6},   {90, 21, 20}, {94, 3, 2},
                          {107, 4, 3},  {108, 2, 1},  {129, 5, 4},  {154, 15, 14}, {169, 574, 573},
                          {170, 1024, 560}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Info(c.index, c.size).size(), c.length);
    }
    EXPECT_EQ(Info(83, 7), "010002");
    // Names shorter than their field come padded to the full width, so they are trimmed before
    // comparing.
    EXPECT_EQ(ecfsim::Trim(Info(78, 22)), "DRSIM000004");
    EXPECT_EQ(ecfsim::Trim(Info(90, 21)), "11.222.333/0001-81");
    EXPECT_EQ(Info(70, 9), "00000000");  // no day open yet
    std::string idx = "999", out(64, '\0');
    // An unknown index is refused with -2.
    EXPECT_EQ(m_lib.Get<int(char*, char*)>("rRetornarInformacao_ECF_Daruma")(idx.data(), out.data()), -2);
}

TEST_F(DarumaTest, SettingsLiveInTheRegistryKeyTheDialogWrites) {
    // The configuration dialog's "Porta" chooses the printer until the framework's own port is stored.
    ASSERT_EQ(ApagaValorRegistry(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "PortaSerial"), ERROR_SUCCESS);
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF", "Porta", "COM7"), ERROR_SUCCESS);
    auto* read = m_lib.Get<int(char*, char*, char*)>("regRetornaValorChave_DarumaFramework");
    std::string out(1024, '\0'), product = "ECF", key = "PortaSerial";
    ASSERT_EQ(read(product.data(), key.data(), out.data()), 1);
    EXPECT_EQ(std::string(out.c_str()), "COM7");
    ASSERT_EQ(m_d.Call("iLeituraX_ECF_Daruma"), 1);
    // The tape under COM7 shows that printing follows the same fallback as the read above, not
    // just the settings call.
    EXPECT_TRUE(Exists(ecfsim::PrinterFolder(ecfsim::Brand::Daruma, "COM7") + "tape.txt"));
    // A key with sub-keys is stored below the product's key.
    ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\CF\\TamanhoMinimoDescricao", "00"}), 1);
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, "Software\\Daruma\\ECF\\CF", "TamanhoMinimoDescricao"), "00");
    key = "NaoExiste";
    // A key that is not stored answers -5, while a name without a product part, as in the next
    // call, is refused with -2.
    EXPECT_EQ(read(product.data(), key.data(), out.data()), -5);
    EXPECT_EQ(m_d.Call("regAlterarValor_Daruma", {"SemProduto", "1"}), -2);
}

TEST_F(DarumaTest, ListsAreCutByTheSeparatorSetting) {
    ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\CaracterSeparador", "|"}), 1);
    auto rates = SplitText(m_d.Text("rLerAliquotas_ECF_Daruma", 149), '|');
    ASSERT_EQ(rates.size(), 5u);
    EXPECT_EQ(rates[0], "T1800");
    EXPECT_EQ(rates[4], "S0500");
    auto forms = SplitText(m_d.Text("rLerMeiosPagto_ECF_Daruma", 330), '|');
    EXPECT_EQ(forms[0], "Dinheiro");
    // Reports: every place, so that the first empty position is the next one the framework fills.
    auto rg = SplitText(m_d.Text("rLerRG_ECF_Daruma", 360), '|');
    // All 30 places come back even when unused, so the count is fixed and an empty entry marks a
    // free place.
    ASSERT_EQ(rg.size(), 30u);
    EXPECT_EQ(rg[0], "RELATORIO GERAL");
    EXPECT_EQ(ecfsim::Trim(rg[1]), "");
    ASSERT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"RG", "VENDAS"}), 1);
    rg = SplitText(m_d.Text("rLerRG_ECF_Daruma", 360), '|');
    EXPECT_EQ(rg[1], "VENDAS");
    // Indexes count from 1 here: "VENDAS" sits at rg[1] and is opened as 2.
    ASSERT_EQ(m_lib.Get<int(int)>("iRGAbrirIndice_ECF_Daruma")(2), 1);
    ASSERT_EQ(m_d.Call("iRGImprimirTexto_ECF_Daruma", {"linha do relatorio"}), 1);
    ASSERT_EQ(m_d.Call("iRGFechar_ECF_Daruma"), 1);
    EXPECT_NE(Tape().find("VENDAS"), std::string::npos);
    ASSERT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"FPGTO", "Vale"}), 1);
    EXPECT_EQ(SplitText(m_d.Text("rLerMeiosPagto_ECF_Daruma", 330), '|').back(), "Vale");
    EXPECT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"OUTRO", "x"}), -2);
}

TEST_F(DarumaTest, RatesAndDaylightSavingAreProgrammedWithTheDayClosed) {
    ASSERT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"ALIQUOTA", "S0300"}), 1);
    // A rate given without a letter is stored as a T rate and reads back as T1000.
    ASSERT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"ALIQUOTA", "1000"}), 1);
    auto rates = SplitText(m_d.Text("rLerAliquotas_ECF_Daruma", 149), ';');
    ASSERT_EQ(rates.size(), 7u);
    EXPECT_EQ(rates[5], "S0300");
    EXPECT_EQ(rates[6], "T1000");
    EXPECT_EQ(Info(108, 2), "0");
    ASSERT_EQ(m_d.Call("confHabilitarHorarioVerao_ECF_Daruma"), 1);
    ASSERT_EQ(m_d.Call("confHabilitarHorarioVerao_ECF_Daruma"), 1);  // already on: stays on
    EXPECT_EQ(Info(108, 2), "1");
    ASSERT_EQ(m_d.Call("confDesabilitarHorarioVerao_ECF_Daruma"), 1);
    EXPECT_EQ(Info(108, 2), "0");
    EXPECT_EQ(Vender("01", "1", "1,00", "D$", "", "1", "", "X"), -1);  // no coupon open
    ASSERT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
    // A rate that is not programmed is refused with -3. The coupon stays open and unchanged, so
    // the subtotal below holds the next item alone.
    EXPECT_EQ(Vender("T9900", "1", "1,00", "D$", "", "1", "", "X"), -3);
    ASSERT_EQ(Vender("S0300", "2", "1,50", "A%", "1000", "1", "", "SERVICO"), 1);  // 3,00 plus 10 %
    EXPECT_EQ(Cents(m_d.Text("rCFSubTotal_ECF_Daruma", 12)), 330);
    // Written like the "1000" accepted above; what differs is that a coupon has since been opened,
    // and so the answer is -1.
    EXPECT_EQ(m_d.Call("confCadastrarPadrao_ECF_Daruma", {"ALIQUOTA", "0900"}), -1);
}

// The framework's rounding switch decides an item's total with a third
// decimal of a cent: "T" truncates it, "A" (and a switch never stored)
// rounds it half up; a surcharge in per cent is taken from that total.
TEST_F(DarumaTest, ItemTotalsTruncateOrRoundAsTheSettingSays) {
    // A null modo leaves the setting unstored. That row must come first, because once a later row
    // stores a value nothing removes it. The field total is the subtotal in cents after any
    // surcharge, and impresso is the item's total before it.
    struct Caso { const char* modo; const char* qtd; const char* preco; const char* tipo; const char* valor;
                  int64_t total; const char* impresso; };
    const Caso casos[] = {
        // 1,234 x 2,34 = 2,88756
        {nullptr, "1,234", "2,34", "", "", 289, "2,89"},
        {"T", "1,234", "2,34", "", "", 288, "2,88"},
        {"A", "1,234", "2,34", "", "", 289, "2,89"},
        // 0,750 x 12,90 = 9,675
        {"T", "0,750", "12,90", "", "", 967, "9,67"},
        {"A", "0,750", "12,90", "", "", 968, "9,68"},
        // 0,500 x 2,49 = 1,245: truncated 1,24 plus 10 % (0,124 -> 0,12) = 1,36;
        // rounded 1,25 plus 10 % (0,125 -> 0,13) = 1,38
        {"T", "0,500", "2,49", "A%", "1000", 136, "1,24"},
        {"A", "0,500", "2,49", "A%", "1000", 138, "1,25"},
    };
    ASSERT_EQ(m_d.Call("iLeituraX_ECF_Daruma"), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.modo ? c.modo : "(never stored)") + " " + c.qtd + " x " + c.preco);
        if (c.modo) {
            ASSERT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\ArredondarTruncar", c.modo}), 1);
        }
        ASSERT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
        ASSERT_EQ(Vender("01", c.qtd, c.preco, c.tipo, c.valor, "1", "KG", "QUEIJO"), 1);
        EXPECT_EQ(Cents(m_d.Text("rCFSubTotal_ECF_Daruma", 12)), c.total);
        // The item's line on the tape carries the total as decided.
        const std::string tape = Tape();
        // The tape keeps the items of the earlier rows, so the search runs backwards to reach the
        // latest one.
        const size_t linha = tape.rfind(" X ");
        ASSERT_NE(linha, std::string::npos);
        const std::string item = tape.substr(linha, tape.find('\n', linha) - linha);
        // The total is the last word of the line. With a surcharge it differs from the subtotal:
        // the line shows 1,24 where the subtotal is 1,36.
        EXPECT_EQ(ecfsim::Trim(item).substr(ecfsim::Trim(item).rfind(' ') + 1), c.impresso) << item;
        // Closes the row, so that the next one can open a coupon and its subtotal starts from
        // zero.
        ASSERT_EQ(m_d.Call("iCFCancelar_ECF_Daruma"), 1);
    }
}

TEST_F(DarumaTest, TheDrawerAndTheClock) {
    int state = -1;
    ASSERT_EQ(m_lib.Get<int(int*)>("rStatusGaveta_ECF_Daruma")(&state), 1);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(m_d.Call("eAbrirGaveta_ECF_Daruma"), 1);
    ASSERT_EQ(m_lib.Get<int(int*)>("rStatusGaveta_ECF_Daruma")(&state), 1);
    EXPECT_EQ(state, 1);
    std::string date(9, '\0'), time(7, '\0');
    ASSERT_EQ(m_lib.Get<int(char*, char*)>("rDataHoraImpressora_ECF_Daruma")(date.data(), time.data()), 1);
    EXPECT_EQ(std::string(date.c_str()), "15042026");
    // The time is the control file's 10:00:00 to the second, so the printer follows that clock and
    // not the computer's.
    EXPECT_EQ(std::string(time.c_str()), "100000");
}

// --- faults -------------------------------------------------------------------

TEST_F(DarumaTest, AnInjectedFailureAnswersOnceNTimesOrAlways) {
    // A fail line without a count works once, a number gives the count, and "always" does not run
    // out. Where the fault ends, calls is one more than the count, so the last answer shows normal
    // service again.
    struct Caso { const char* line; int calls; std::vector<int> answers; };
    const Caso casos[] = {
        {"fail rVerificarImpressoraLigada_ECF_Daruma -1\n", 2, {-1, 1}},
        {"fail rVerificarImpressoraLigada_ECF_Daruma -6 once\n", 2, {-6, 1}},
        {"fail rVerificarImpressoraLigada_ECF_Daruma 0 2\n", 3, {0, 0, 1}},
        {"fail rVerificarImpressoraLigada_ECF_Daruma -12 always\n", 3, {-12, -12, -12}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.line);
        // Rewriting the file replaces the previous row's fault as well, so rows do not add up.
        WriteControl(std::string("clock 2026-04-15 10:00:00\n") + c.line);
        for (int i = 0; i < c.calls; ++i) EXPECT_EQ(m_d.Call("rVerificarImpressoraLigada_ECF_Daruma"), c.answers[i]);
    }
}

TEST_F(DarumaTest, AnInjectedFailureDoesNotReachThePrinter) {
    WriteControl("clock 2026-04-15 10:00:00\nfail iCFAbrir_ECF_Daruma -1\n");
    EXPECT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), -1);
    // The counter is still at zero, so the refused call took no document number. Info itself
    // works, because the fault is tied to one function name.
    EXPECT_EQ(Info(26, 7), "000000");
    EXPECT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
    EXPECT_EQ(Info(56, 2), "1");
}

TEST_F(DarumaTest, AMissingFunctionCannotBeFoundByName) {
    WriteControl("clock 2026-04-15 10:00:00\nmissing rGerarTDM_ECF_Daruma\n");
    // The lookup is made anew at each Get, so a function can disappear and return while the
    // library stays loaded.
    EXPECT_EQ(m_lib.Get<void>("rGerarTDM_ECF_Daruma"), nullptr);
    EXPECT_NE(m_lib.Get<void>("rGerarMFD_ECF_Daruma"), nullptr);
    WriteControl("clock 2026-04-15 10:00:00\n");
    EXPECT_NE(m_lib.Get<void>("rGerarTDM_ECF_Daruma"), nullptr);
}

TEST_F(DarumaTest, StatusBitsAreAddedToTheNamedByte) {
    WriteControl("clock 2026-04-15 10:00:00\nstatus 8 9\n");  // cover open, ECF blocked
    std::string s = Status();
    ASSERT_EQ(s.size(), 14u);
    // The 9 is 8 + 1, both bits in the character at index 8. The next check makes sure that they
    // did not spill into another one.
    EXPECT_EQ(s[8] & 15, 9);
    EXPECT_EQ(s[3] & 15, 0);
}

TEST_F(DarumaTest, StatusShowsTheDocumentAndTheDay) {
    ASSERT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
    // Bit 2 of character 6 is set while a coupon is open and clears when it is cancelled.
    EXPECT_EQ(Status()[6] & 2, 2);
    ASSERT_EQ(m_d.Call("iCFCancelar_ECF_Daruma"), 1);
    EXPECT_EQ(Status()[6] & 2, 0);
    ASSERT_EQ(m_d.Call("iReducaoZ_ECF_Daruma", {"", ""}), 1);
    EXPECT_EQ(Status()[3] & 8, 8);  // Z already taken today
    WriteControl("clock 2026-04-16 09:00:00\n");
    // The bit belongs to the calendar day: moving the clock past midnight clears it without any
    // printing.
    EXPECT_EQ(Status()[3] & 8, 0);
}

TEST_F(DarumaTest, PaperOutRefusesPrintingAndShowsInTheStatus) {
    WriteControl("clock 2026-04-15 10:00:00\npaper out\n");
    EXPECT_EQ(Status()[3] & 1, 1);
    EXPECT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), -1);
    WriteControl("clock 2026-04-15 10:00:00\npaper low\n");
    // Low paper sets bit 2 and leaves bit 1, paper out, clear. It is a warning, so the coupon
    // below still opens.
    EXPECT_EQ(Status()[3] & 3, 2);
    EXPECT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
}

TEST_F(DarumaTest, ASilentPrinterAnswersZeroButTheSettingsStillWork) {
    // This text has no clock line, which is harmless because nothing below depends on the time.
    WriteControl("silent\n");
    EXPECT_EQ(m_d.Call("rVerificarImpressoraLigada_ECF_Daruma"), 0);
    EXPECT_EQ(m_d.Call("eAbrirSerial_Daruma", {"COM4", "115200"}), 0);
    EXPECT_EQ(m_d.Call("iLeituraX_ECF_Daruma"), 0);
    // Settings are kept in the registry, so storing and reading them back succeeds without an
    // answer from the printer.
    EXPECT_EQ(m_d.Call("regAlterarValor_Daruma", {"ECF\\ArredondarTruncar", "T"}), 1);
    std::string out(1024, '\0');
    std::string product = "ECF", key = "ArredondarTruncar";
    EXPECT_EQ(m_lib.Get<int(char*, char*, char*)>("regRetornaValorChave_DarumaFramework")(product.data(), key.data(),
                                                                                         out.data()),
              1);
    EXPECT_EQ(std::string(out.c_str()), "T");
}

}  // namespace

namespace {

TEST_F(DarumaTest, ADayLeftOpenFromYesterdayShowsZPending) {
    ASSERT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), 1);
    // Cancelling the coupon does not undo the opening of the day, which is all this test needs
    // from it.
    ASSERT_EQ(m_d.Call("iCFCancelar_ECF_Daruma"), 1);
    WriteControl("clock 2026-04-16 08:00:00\n");
    EXPECT_EQ(Status()[3] & 4, 4);
    // While yesterday's Z is pending no coupon opens; the Z reading has to come first.
    EXPECT_EQ(m_d.Call("iCFAbrir_ECF_Daruma", {"", "", ""}), -1);
    ASSERT_EQ(m_d.Call("iReducaoZ_ECF_Daruma", {"", ""}), 1);
    // 12 covers bit 4, Z pending, and bit 8, Z already taken. The late Z closes the 15th, so it
    // clears the first without setting the second for the 16th.
    EXPECT_EQ(Status()[3] & 12, 0);
    auto f = SplitText(m_d.Text("rRetornarDadosReducaoZ_ECF_Daruma", 1209), ';');
    EXPECT_EQ(f[0], "15042026");
    // Field 0 keeps the day the sales belong to, while this one gives the day the Z was taken.
    EXPECT_EQ(f[44], "16042026");
    EXPECT_EQ(f[39], "0001");  // the cancelled coupon
}

TEST_F(DarumaTest, FileRequestsCheckTheirKindAndRange) {
    // No sale is made in this test, so a well-formed request answers 1 even over an empty memory.
    // An unknown kind, a reversed range, a kind the function does not take and letters in a number
    // each give -2.
    struct Caso { const char* function; const char* kind; const char* first; const char* last; int answer; };
    const Caso casos[] = {
        {"rGerarMFD_ECF_Daruma", "DATAM", "01032014", "31032014", 1},
        {"rGerarMFD_ECF_Daruma", "COO", "000015", "000230", 1},
        {"rGerarMFD_ECF_Daruma", "XYZ", "000015", "000230", -2},
        {"rGerarMFD_ECF_Daruma", "COO", "000230", "000015", -2},
        {"rGerarMF_ECF_Daruma", "COO", "000001", "000002", -2},
        {"rGerarEspelhoMFD_ECF_Daruma", "3", "010314", "310314", 1},
        {"rGerarSINTEGRA_ECF_Daruma", "DATAM", "01022016", "29022016", 1},
        {"iMFLer_ECF_Daruma", "", "0012", "0015", 1},
        {"iMFLer_ECF_Daruma", "", "abc", "0015", -2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.function) + " " + c.kind + " " + c.first);
        // This function takes the two ends of the range and no kind, so it needs a call with two
        // arguments.
        if (std::string(c.function) == "iMFLer_ECF_Daruma")
            EXPECT_EQ(m_d.Call(c.function, {c.first, c.last}), c.answer);
        else
            EXPECT_EQ(m_d.Call(c.function, {c.kind, c.first, c.last}), c.answer);
    }
    // The kind of range is part of the file name, so the date and the document requests leave
    // separate files.
    EXPECT_TRUE(Exists(m_reports + "ATO_MFD_DATA.txt"));
    EXPECT_TRUE(Exists(m_reports + "ATO_MFD_COO.txt"));
    EXPECT_TRUE(Exists(m_reports + "Espelho_MFD.txt"));
    EXPECT_TRUE(Exists(m_reports + "SINTEGRA.TXT"));
}

}  // namespace
