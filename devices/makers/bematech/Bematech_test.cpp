// The Bematech library driven through its exported functions, in the order a
// till calls them, with the answers, the files and the tape checked against
// each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "devices/ecf/EcfSim.h"
#include "devices/makers/testing/MakerTest.h"

namespace {

using Fn0 = int();
using Fn1 = int(char*);
using Fn2 = int(char*, char*);
using Fn3 = int(char*, char*, char*);
using FnInt3 = int(int*, int*, int*);
using FnVende = int(char*, char*, char*, char*, char*, int, char*, char*, char*);
using FnDepto = int(char*, char*, char*, char*, char*, char*, char*, char*, char*);
using FnArquivo = int(char*, char*, char*, char*, char*, int, char*, char*, int);
using FnSintegra = int(int, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*);
using FnDownload = int(char*, char*, char*, char*, char*);
using FnFormato = int(char*, char*, char*, char*, char*, char*, char*);

// Cuts at each separator and keeps empty pieces, so n separators give n + 1 pieces: "a,,b" gives
// "a", "" and "b", and an empty text gives one empty piece. The checks on the Z data depend on
// this, since they address fields by position.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        // The length runs up to the separator. With none left it is npos, which takes the rest of
        // the text as the last piece.
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// The value after the last blank of the line that names `label`.
long long ValueOfLine(const std::string& text, const std::string& label) {
    for (const auto& raw : Split(text, '\n')) {
        std::string line = raw;
        // The files end their lines with CR LF and Split only removes the LF, so the CR would
        // otherwise stay attached to the amount.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(label) == std::string::npos) continue;
        // The first line holding the label wins, wherever in the line the label stands. If there
        // is no blank, find_last_of gives npos, npos + 1 wraps to 0 and the whole line is read as
        // the amount.
        return Cents(line.substr(line.find_last_of(' ') + 1));
    }
    // A negative result marks a missing label, so it cannot be mistaken for a total that is
    // printed as zero.
    return -1;
}

// Gives each test a till with its own settings and a fixed clock. The helpers look an export up by
// name on each call and pass it writable buffers, as its char* parameters demand. Tests steer the
// simulated printer by rewriting the control file between calls, and compare the answers with the
// files in m_files and the printer's tape.
class BematechTest : public ZtRootTest {
protected:
    void SetUp() override {
        // The Path value has no final slash while m_files has one, so the tests also show that the
        // library joins folder and file name properly.
        m_folder = InstallSettings("BemaFI32.ini", "[Sistema]\r\nPorta=COM2\r\nPath=" + ZtPath("c/bema") + "\r\n");
        m_files = ZtPath("c/bema/");
        // The fixed clock makes dates such as 100326 predictable. Later calls to WriteControl
        // repeat this line because the new text replaces the old orders; leaving an order out is
        // how a test ends a fault.
        WriteControl("clock 2026-03-10 09:00:00\n");
    }
    // Looks the function up anew each time. It uses EXPECT because the ASSERT macros need a
    // function that returns void.
    template <class Fn>
    Fn* F(const char* name) {
        Fn* f = m_lib.Get<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    int Call0(const char* name) { return F<Fn0>(name)(); }
    // The text is taken by value so that data() points to a private writable copy, which lives
    // until the call has returned.
    int Call1(const char* name, std::string a) { return F<Fn1>(name)(a.data()); }
    // For exports that fill a buffer. The size must cover the longest answer plus its ending null,
    // so callers pass larger sizes for the long lists. Returning c_str() cuts the text at the
    // first null, which lets a test check the exact length of the answer.
    std::string Text1(const char* name, size_t size = 64) {
        std::string buf(size, '\0');
        EXPECT_EQ(F<Fn1>(name)(buf.data()), 1) << name;
        return buf.c_str();
    }
    // Price and discount carry no decimal separator. With dec = 2 the price "550" is 5,50, and
    // with kind "$" the discount "100" is 1,00; an empty discount means none.
    int Vende(std::string code, std::string desc, std::string rate, std::string kind, std::string qty, int dec,
              std::string price, std::string dkind, std::string disc) {
        return F<FnVende>("Bematech_FI_VendeItem")(code.data(), desc.data(), rate.data(), kind.data(), qty.data(),
                                                    dec, price.data(), dkind.data(), disc.data());
    }
    int Call3(const char* name, std::string a, std::string b, std::string c) {
        return F<Fn3>(name)(a.data(), b.data(), c.data());
    }
    int Call2(const char* name, std::string a, std::string b) { return F<Fn2>(name)(a.data(), b.data()); }
    // Brand and port together select the printer's folder, so the port here must match Porta in
    // SetUp.
    std::string Tape() { return ReadText(ecfsim::PrinterFolder(ecfsim::Brand::Bematech, "COM2") + "tape.txt"); }

    std::string m_folder, m_files;
    // Members are built before SetUp runs, so this object exists before the settings and the
    // control file are written.
    MakerLibrary m_lib{"BemaFI32.dll"};
};

// The Windows file name must lead to the Linux library, and only the maker's own names may be
// visible. The resolver helper and the mangled ecfsim function stand for internals that must stay
// hidden.
TEST_F(BematechTest, ExportsOnlyTheMakerFunctionsAndLoadsByWindowsName) {
    ASSERT_TRUE(m_lib.Loaded());
    EXPECT_NE(m_lib.Get<Fn0>("Bematech_FI_LeituraX"), nullptr);
    EXPECT_EQ(m_lib.Get<Fn0>("ZtResolve_Bematech_FI_LeituraX"), nullptr);
    EXPECT_EQ(m_lib.Get<Fn0>("_ZN6ecfsim6DigitsEli"), nullptr);
}

// One full day on a fresh printer. Each step adds to the same totals and document counter, so
// inserting, removing or moving a step changes the expected numbers further down.
TEST_F(BematechTest, ATillsDayAgreesAcrossAnswersFilesAndTape) {
    // The day opens with no supply, but the opening still prints an X reading, which takes
    // document number 1.
    ASSERT_EQ(Call2("Bematech_FI_AberturaDoDia", "000", ""), 1);
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "12345678909", "Fulano de Tal", "Rua A, 1"), 1);
    // 2 x 5,50 with 1,00 off; 1,5 kg x 7,99 rounded; a service at 5 % ISS; one item cancelled.
    ASSERT_EQ(Vende("001", "ARROZ", "1800", "I", "2", 2, "550", "$", "100"), 1);
    {
        // This call reads price and quantity with three decimals: "7990" is 7,99 and "1500" is
        // 1,500. The product 11,985 must round to 11,99; truncation would give 11,98 and upset
        // every later total.
        std::string c = "002", d = "FEIJAO", a = "01", p = "7990", q = "1500", acr = "000", des = "000", dep = "01",
                    u = "KG";
        ASSERT_EQ(F<FnDepto>("Bematech_FI_VendeItemDepartamento")(c.data(), d.data(), a.data(), p.data(), q.data(),
                                                                   acr.data(), des.data(), dep.data(), u.data()),
                  1);
    }
    ASSERT_EQ(Vende("003", "SERVICO", "S0500", "I", "1", 2, "2000", "$", ""), 1);
    ASSERT_EQ(Vende("004", "BALA", "II", "I", "1", 2, "300", "%", ""), 1);
    // The answer is the number of the item within the coupon, not its code; the code here is 004
    // without the fourth digit.
    EXPECT_EQ(Text1("Bematech_FI_UltimoItemVendido"), "0004");
    ASSERT_EQ(Call1("Bematech_FI_CancelaItemGenerico", "004"), 1);
    // 10,00 + 11,99 + 20,00 = 41,99. The cancelled 3,00 is out and the item discount of 1,00 is
    // already taken off.
    EXPECT_EQ(Cents(Text1("Bematech_FI_SubTotal")), 4199);
    int flags = 0;
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_FlagsFiscais")(&flags), 1);
    // Bit 1 tells that a coupon is open. It must clear once the coupon is finished, as checked
    // below.
    EXPECT_EQ(flags & 1, 1);

    ASSERT_EQ(Call3("Bematech_FI_IniciaFechamentoCupom", "D", "%", "1000"), 1);  // 10 % of 41,99 = 4,20
    // 41,99 - 4,20 = 37,79: the subtotal follows the discount as soon as the closing has begun.
    EXPECT_EQ(Cents(Text1("Bematech_FI_SubTotal")), 3779);
    ASSERT_EQ(Call3("Bematech_FI_EfetuaFormaPagamentoDescricaoForma", "Cartão Crédito", "2000", ""), 1);
    // The two payments make 40,00 against 37,79, so the coupon gives 2,21 in change. That figure
    // returns in the X reading and on the tape.
    ASSERT_EQ(Call3("Bematech_FI_EfetuaFormaPagamentoDescricaoForma", "Dinheiro", "2000", ""), 1);
    ASSERT_EQ(Call1("Bematech_FI_TerminaFechamentoCupom", "Obrigado pela preferencia"), 1);
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_FlagsFiscais")(&flags), 1);
    EXPECT_EQ(flags & 1, 0);

    // The payment form must be one used in the coupon just closed. Value and coupon number may be
    // left empty.
    ASSERT_EQ(Call3("Bematech_FI_AbreComprovanteNaoFiscalVinculado", "Cartão Crédito", "", ""), 1);
    ASSERT_EQ(Call1("Bematech_FI_UsaComprovanteNaoFiscalVinculado", "COMPROVANTE TEF\r\nAPROVADO"), 1);
    ASSERT_EQ(Call0("Bematech_FI_FechaComprovanteNaoFiscalVinculado"), 1);
    ASSERT_EQ(Call2("Bematech_FI_Suprimento", "5000", "Dinheiro"), 1);
    ASSERT_EQ(Call1("Bematech_FI_Sangria", "1000"), 1);

    // Counters: X reading, coupon, linked receipt, supply, withdrawal.
    EXPECT_EQ(Text1("Bematech_FI_NumeroCupom"), "000005");
    EXPECT_EQ(Text1("Bematech_FI_ContadorCupomFiscalMFD"), "000001");
    EXPECT_EQ(Text1("Bematech_FI_ContadorComprovantesCreditoMFD"), "0001");
    // Of the five documents only the coupon is fiscal, which leaves four: X reading, linked
    // receipt, supply and withdrawal.
    EXPECT_EQ(Text1("Bematech_FI_NumeroOperacoesNaoFiscais"), "000004");
    // The gross sale counts everything registered, before discounts and cancellations: 11,00 +
    // 11,99 + 20,00 + 3,00 = 45,99.
    EXPECT_EQ(Cents(Text1("Bematech_FI_VendaBruta")), 4599);
    // Equal to the gross sale only because this printer has no earlier days behind it.
    EXPECT_EQ(Cents(Text1("Bematech_FI_GrandeTotal")), 4599);
    // 52 entries of 58 characters make 3016, and one more byte holds the ending null.
    std::string forms = Text1("Bematech_FI_VerificaFormasPagamento", 3017);
    ASSERT_EQ(forms.size(), 52u * 58u);
    EXPECT_EQ(forms.substr(0, 16), "Dinheiro        ");
    // Neither the change of 2,21 nor the withdrawal of 10,00 is subtracted from the cash entry.
    EXPECT_EQ(Cents(forms.substr(16, 20)), 7000);   // 20,00 received and the supply of 50,00
    EXPECT_EQ(Cents(forms.substr(2 * 58 + 16, 20)), 2000);  // Cartão Crédito
    // The last two entries: the amount received and the change given.
    EXPECT_EQ(forms.substr(50 * 58, 16), "Valor Recebido  ");
    EXPECT_EQ(forms.substr(51 * 58, 16), "Troco           ");

    // X reading to the return file.
    ASSERT_EQ(Call0("Bematech_FI_LeituraXSerial"), 1);
    std::string x = ReadText(m_files + "Retorno.txt");
    EXPECT_EQ(ValueOfLine(x, "Totalizador Geral"), 4599);
    EXPECT_EQ(ValueOfLine(x, "Venda Bruta"), 4599);
    // 45,99 less 1,00 and 4,20 of discounts and 3,00 cancelled gives 37,79, the amount the
    // customer owed.
    EXPECT_EQ(ValueOfLine(x, "Venda Líquida"), 3779);
    EXPECT_EQ(ValueOfLine(x, "Suprimento"), 5000);
    EXPECT_EQ(ValueOfLine(x, "Sangria"), 1000);
    EXPECT_EQ(ValueOfLine(x, "Troco"), 221);

    // Z reduction and its data.
    ASSERT_EQ(Call2("Bematech_FI_ReducaoZ", "", ""), 1);
    std::string z = Text1("Bematech_FI_DadosUltimaReducaoMFD", 1279);
    auto f = Split(z, ',');
    // An ASSERT, because the checks below index up to field 36 and would read past the end of a
    // shorter list.
    ASSERT_GE(f.size(), 37u);
    EXPECT_EQ(f[2], "0001");                 // CRZ
    // The reduction is itself a numbered document and follows the five before it.
    EXPECT_EQ(f[3], "000006");               // COO of the reduction
    EXPECT_EQ(Cents(f[15]), 4599);           // GT
    // Field 16 packs one 14-digit amount per rate place, with 18 % in the first. The coupon
    // discount of 4,20 is spread over the items in proportion: 1,0002, 1,1993 and 2,0005 become
    // 1,00, 1,19 and 2,01, so the shares still add up to 4,20.
    EXPECT_EQ(Cents(f[16].substr(0, 14)), 1980);       // 18 %: 10,00 - 1,00 + 11,99 - 1,19
    EXPECT_EQ(Cents(f[16].substr(4 * 14, 14)), 1799);  // 5 % ISS: 20,00 - 2,01
    // The item discount of 1,00 plus the shares 1,00 and 1,19 of the two goods items. The
    // service's share of 2,01 is kept apart as ISS.
    EXPECT_EQ(Cents(f[23]), 319);            // ICMS discounts
    EXPECT_EQ(Cents(f[24]), 201);            // ISS discounts
    EXPECT_EQ(Cents(f[27]), 300);            // ICMS cancellations
    EXPECT_EQ(f[35].substr(0, 4), "1800");
    // Rates take four digits each, so offset 16 is the fifth place, the same place that holds the
    // ISS amount at 4 * 14 above.
    EXPECT_EQ(f[35].substr(16, 4), "0500");
    EXPECT_EQ(f[36], "100326");
    std::string d(16, '\0'), t(16, '\0');
    ASSERT_EQ(F<Fn2>("Bematech_FI_DataHoraReducao")(d.data(), t.data()), 1);
    EXPECT_STREQ(d.c_str(), "100326");
    // The daily gross sale starts again from zero after the reduction.
    EXPECT_EQ(Cents(Text1("Bematech_FI_VendaBruta")), 0);
    EXPECT_EQ(Text1("Bematech_FI_DataMovimentoUltimaReducaoMFD"), "100326");

    // After the reduction the day is closed until tomorrow.
    EXPECT_NE(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_FlagsFiscais")(&flags), 1);
    // Bit 8 tells that the day's reduction is done and no further sale is accepted on this date.
    EXPECT_EQ(flags & 8, 8);

    // Fiscal memory reading to file.
    ASSERT_EQ(Call3("Bematech_FI_LeituraMemoriaFiscalSerialDataMFD", "100326", "100326", "c"), 1);
    // The memory reading goes to the same file name as the X reading, so the earlier text had to
    // be read before this call.
    std::string lmf = ReadText(m_files + "Retorno.txt");
    EXPECT_NE(lmf.find("Software Básico"), std::string::npos);
    EXPECT_NE(lmf.find("VB 45,99 GT 45,99"), std::string::npos);

    // MFD download and its mirror.
    std::string mfd = ZtPath("c/saida.mfd"), mirror = ZtPath("c/espelho.txt");
    {
        // Here the range is given in document numbers, 1 to 6, which runs from the opening X
        // reading to the Z reduction.
        std::string a = mfd, tp = "2", i = "000001", e = "000006", u = "01";
        ASSERT_EQ(F<FnDownload>("Bematech_FI_DownloadMFD")(a.data(), tp.data(), i.data(), e.data(), u.data()), 1);
        std::string dst = mirror, fmt = "0";
        // The downloaded file is the input of this call, so the download must have succeeded
        // first.
        ASSERT_EQ(F<FnFormato>("Bematech_FI_FormatoDadosMFD")(a.data(), dst.data(), fmt.data(), tp.data(), i.data(),
                                                               e.data(), u.data()),
                  1);
    }
    std::string esp = ReadText(mirror);
    EXPECT_NE(esp.find("CUPOM FISCAL"), std::string::npos);
    EXPECT_NE(esp.find("TROCO R$"), std::string::npos);
    EXPECT_NE(esp.find("APROVADO"), std::string::npos);  // the linked receipt is in the journal too

    // Signed MFD file with keys from sign_bema.
    MakerLibrary sign("sign_bema.dll");
    ASSERT_TRUE(sign.Loaded());
    // Each buffer holds a key of 256 characters plus the ending null.
    std::string pub(257, '\0'), priv(257, '\0');
    ASSERT_EQ(sign.Get<Fn2>("genkkey")(pub.data(), priv.data()), 1);
    EXPECT_EQ(std::string(pub.c_str()).size(), 256u);
    {
        // The source name is left empty, so no downloaded file is needed first. The dates are
        // written with slashes here, unlike the six digits of the memory reading.
        std::string src = "", a = "10/03/2026", b = "10/03/2026", tp = "D", u = "01";
        ASSERT_EQ(F<FnArquivo>("Bematech_FI_ArquivoMFD")(src.data(), a.data(), b.data(), tp.data(), u.data(), 1,
                                                          pub.data(), priv.data(), 1),
                  1);
    }
    std::string serial = Text1("Bematech_FI_NumeroSerieMFD");
    // The serial number is padded with blanks to 20, and those blanks become part of the file name
    // built below.
    ASSERT_EQ(serial.size(), 20u);
    std::string ato = ReadText(m_files + serial + "_10032026_10032026.txt");
    ASSERT_FALSE(ato.empty());
    EXPECT_NE(ato.find("E14"), std::string::npos);
    EXPECT_NE(ato.find("00000000003779N"), std::string::npos);  // the coupon's total, not cancelled
    // The line break before EAD proves that the signature stands on a line of its own, not just
    // somewhere in the text.
    EXPECT_NE(ato.find("\r\nEAD"), std::string::npos);

    // Sintegra file of the month.
    std::string sint = ZtPath("c/sintegra.txt");
    {
        // The order must match the text parameters of the export after the leading number: file,
        // month, year, then the company's details.
        std::vector<std::string> a = {sint, "03", "2026", "EMPRESA", "RUA", "10", "", "CENTRO", "SAO PAULO",
                                      "01001000", "1133334444", "1133335555", "FULANO"};
        ASSERT_EQ(F<FnSintegra>("Bematech_FI_RelatorioSintegraMFD")(63, a[0].data(), a[1].data(), a[2].data(),
                                                                     a[3].data(), a[4].data(), a[5].data(), a[6].data(),
                                                                     a[7].data(), a[8].data(), a[9].data(),
                                                                     a[10].data(), a[11].data(), a[12].data()),
                  1);
    }
    std::string s = ReadText(sint);
    size_t m = s.find("60M20260310");
    ASSERT_NE(m, std::string::npos);
    // The sum skips the fields in front of the gross sale: 3 + 8 + 20 + 3 + 2 + 6 + 6 + 6 + 3 =
    // 57. The next 16 digits hold 45,99 in cents, the same figure that VendaBruta answered before
    // the reduction.
    EXPECT_EQ(s.substr(m + 3 + 8 + 20 + 3 + 2 + 6 + 6 + 6 + 3, 16), "0000000000004599");
    for (const auto& line : Split(s, '\n')) {
        // The text ends with a line break, so Split leaves an empty last piece that has no width
        // to check.
        if (line.empty()) continue;
        EXPECT_EQ(line.size(), 127u) << line;  // 126 and the CR
    }

    // The tape shows the same coupon.
    std::string tape = Tape();
    EXPECT_NE(tape.find("CUPOM FISCAL"), std::string::npos);
    EXPECT_NE(tape.find("37,79"), std::string::npos);
    EXPECT_NE(tape.find("TROCO R$"), std::string::npos);
    // 40,00 paid less 37,79 due.
    EXPECT_NE(tape.find("2,21"), std::string::npos);
    EXPECT_NE(tape.find("CANCELAMENTO ITEM 004"), std::string::npos);
    EXPECT_NE(tape.find("REDUÇÃO Z"), std::string::npos);
    EXPECT_NE(tape.find("APROVADO"), std::string::npos);
    EXPECT_NE(tape.find("SANGRIA"), std::string::npos);
}

// A day left open past midnight blocks sales until its reduction is made. The late reduction must
// not close the new day, unlike one made on its own date.
TEST_F(BematechTest, NextDayWithoutZAsksForTheReductionFirst) {
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    ASSERT_EQ(Vende("1", "ITEM", "01", "I", "1", 2, "100", "$", ""), 1);
    // The temporary strings live until the end of the whole expression, so their data() stays
    // valid during the call.
    ASSERT_EQ(F<Fn2>("Bematech_FI_FechaCupomResumido")(std::string("Dinheiro").data(), std::string("").data()), 1);
    WriteControl("clock 2026-03-11 08:00:00\n");
    EXPECT_NE(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    int flags = 0;
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_FlagsFiscais")(&flags), 1);
    // Bit 32 tells that the reduction of an earlier day is still pending.
    EXPECT_EQ(flags & 32, 32);
    ASSERT_EQ(Call2("Bematech_FI_ReducaoZ", "", ""), 1);
    // The reduction is made on 11 March but carries 10 March, the day whose sales it closes.
    EXPECT_EQ(Text1("Bematech_FI_DataMovimentoUltimaReducaoMFD"), "100326");
    EXPECT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);  // the new day opens at once
}

// The open coupon has to survive the process that opened it. A child opens it and sells one item,
// then the parent goes on through its own library object, so the state cannot live in process
// memory alone.
TEST_F(BematechTest, ARestartedProcessFindsTheCouponStillOpen) {
    pid_t child = fork();
    if (child == 0) {
        MakerLibrary lib("BemaFI32.dll");
        std::string a, b, c;
        // The two calls each answer 1 on success, so the sum must be 2 for the child to report
        // success through its exit code.
        int ok = lib.Get<Fn3>("Bematech_FI_AbreCupomMFD")(a.data(), b.data(), c.data());
        std::string code = "7", desc = "CAFE", rate = "01", kind = "I", qty = "3", price = "450", dk = "$", disc = "";
        ok += lib.Get<FnVende>("Bematech_FI_VendeItem")(code.data(), desc.data(), rate.data(), kind.data(), qty.data(),
                                                         2, price.data(), dk.data(), disc.data());
        // _exit ends the child at once, without running the parent's exit handlers or returning
        // into the test framework a second time.
        _exit(ok == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int flags = 0;
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_FlagsFiscais")(&flags), 1);
    EXPECT_EQ(flags & 1, 1);
    EXPECT_EQ(Text1("Bematech_FI_UltimoItemVendido"), "0001");
    // 3 x 4,50 = 13,50, sold entirely by the child.
    EXPECT_EQ(Cents(Text1("Bematech_FI_SubTotal")), 1350);
    ASSERT_EQ(Vende("8", "PAO", "01", "I", "1", 2, "150", "$", ""), 1);
    ASSERT_EQ(F<Fn2>("Bematech_FI_FechaCupomResumido")(std::string("Dinheiro").data(), std::string("").data()), 1);
    // The coupon is the printer's first document, as this test never opens the day with a reading.
    // The sale made by the parent joined it instead of starting a second one.
    EXPECT_EQ(Text1("Bematech_FI_NumeroCupom"), "000001");
    EXPECT_EQ(Cents(Text1("Bematech_FI_GrandeTotal")), 1500);
}

// A sale must be recorded whole or not at all. The child is stopped while committing its sale and
// killed there; the coupon, the subtotal and the tape must then look as if that sale had never
// begun.
TEST_F(BematechTest, AProcessKilledInTheMiddleOfASaleLeavesTheStateBeforeIt) {
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    ASSERT_EQ(Vende("1", "PRIMEIRO", "01", "I", "1", 2, "100", "$", ""), 1);
    std::string marker = ZtPath("paused");
    // The order makes the library hold in its commit and create the marker file, which tells the
    // parent that the child has reached that point.
    WriteControl("clock 2026-03-10 09:00:00\npause-commit " + marker + "\n");
    pid_t child = fork();
    if (child == 0) {
        MakerLibrary lib("BemaFI32.dll");
        std::string code = "2", desc = "INTERROMPIDO", rate = "01", kind = "I", qty = "1", price = "200", dk = "$",
                    disc = "";
        lib.Get<FnVende>("Bematech_FI_VendeItem")(code.data(), desc.data(), rate.data(), kind.data(), qty.data(), 2,
                                                   price.data(), dk.data(), disc.data());
        _exit(0);
    }
    // Waits at most 500 x 10 ms, about 5 seconds, so a child that never reaches the commit cannot
    // hang the test.
    for (int i = 0; i < 500 && !Exists(marker); ++i) usleep(10000);
    // Noted before the kill but asserted only after waitpid, so that a failed check does not leave
    // a running child or a zombie behind.
    bool paused = Exists(marker);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(paused);
    // Without this the parent's own sale further down would meet the same pause order.
    WriteControl("clock 2026-03-10 09:00:00\n");
    EXPECT_EQ(Text1("Bematech_FI_UltimoItemVendido"), "0001");
    EXPECT_EQ(Cents(Text1("Bematech_FI_SubTotal")), 100);
    EXPECT_EQ(Tape().find("INTERROMPIDO"), std::string::npos);
    ASSERT_EQ(Vende("3", "DEPOIS", "01", "I", "1", 2, "300", "$", ""), 1);
    // The interrupted sale used up no number: the next item takes place 2.
    EXPECT_EQ(Text1("Bematech_FI_UltimoItemVendido"), "0002");
    EXPECT_NE(Tape().find("DEPOIS"), std::string::npos);
}

// --- Faults injected through the control file

TEST_F(BematechTest, AFailureInjectedOnceAnswersItsCodeOnceThenTheCommandWorks) {
    WriteControl("clock 2026-03-10 09:00:00\nfail Bematech_FI_AbreCupomMFD -27 once\n");
    EXPECT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), -27);
    // The injected failure must leave nothing half opened, or this second attempt would be
    // refused.
    EXPECT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
}

// The number after the name is the answer to give, followed by how often: LeituraX answers 0 twice
// and then works, while NumeroCupom answers -5 for as long as the order stands.
TEST_F(BematechTest, AFailureInjectedNTimesOrAlwaysKeepsAnswering) {
    WriteControl("clock 2026-03-10 09:00:00\nfail Bematech_FI_LeituraX 0 2\nfail Bematech_FI_NumeroCupom -5 always\n");
    EXPECT_EQ(Call0("Bematech_FI_LeituraX"), 0);
    EXPECT_EQ(Call0("Bematech_FI_LeituraX"), 0);
    EXPECT_EQ(Call0("Bematech_FI_LeituraX"), 1);
    std::string buf(16, '\0');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(F<Fn1>("Bematech_FI_NumeroCupom")(buf.data()), -5);
}

// Tills may look up optional functions by name, so a library lacking one can be imitated. Only the
// named function disappears, and it is back as soon as the order is gone, because the lookup
// follows the current control file.
TEST_F(BematechTest, AMissingFunctionCannotBeFoundByName) {
    WriteControl("clock 2026-03-10 09:00:00\nmissing Bematech_FI_VerificaIndiceAliquotasIss\n");
    EXPECT_EQ(m_lib.Get<Fn1>("Bematech_FI_VerificaIndiceAliquotasIss"), nullptr);
    EXPECT_NE(m_lib.Get<Fn1>("Bematech_FI_RetornoAliquotas"), nullptr);
    WriteControl("clock 2026-03-10 09:00:00\n");
    EXPECT_NE(m_lib.Get<Fn1>("Bematech_FI_VerificaIndiceAliquotasIss"), nullptr);
}

TEST_F(BematechTest, StatusBitsFromTheControlFileShowInTheStatusBytes) {
    WriteControl("clock 2026-03-10 09:00:00\nstatus 0 8\n");
    int ack = 0, st1 = 0, st2 = 0;
    ASSERT_EQ(m_lib.Get<FnInt3>("Bematech_FI_RetornoImpressora")(&ack, &st1, &st2), 1);
    // 6 is the ASCII code ACK, the printer's acknowledgement.
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(st2, 8);
}

TEST_F(BematechTest, PaperOutRefusesPrintingAndPaperLowOnlyWarns) {
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    WriteControl("clock 2026-03-10 09:00:00\npaper out\n");
    // -27 is kStatusNot600: the printer answered, but its status prevents the command. A printer
    // that does not answer gives 0 instead.
    EXPECT_EQ(Vende("1", "ITEM", "01", "I", "1", 2, "100", "$", ""), -27);
    int ack = 0, st1 = 0, st2 = 0, st3 = 0;
    ASSERT_EQ(m_lib.Get<int(int*, int*, int*, int*)>("Bematech_FI_RetornoImpressoraMFD")(&ack, &st1, &st2, &st3), 1);
    // Bit 128 of the first status byte means paper out; bit 64, checked below, means paper low.
    EXPECT_EQ(st1 & 128, 128);
    WriteControl("clock 2026-03-10 09:00:00\npaper low\n");
    EXPECT_EQ(Vende("1", "ITEM", "01", "I", "1", 2, "100", "$", ""), 1);
    ASSERT_EQ(m_lib.Get<FnInt3>("Bematech_FI_RetornoImpressora")(&ack, &st1, &st2), 1);
    // Compared whole, not by bit: this answer leaves out the open coupon, which the state query
    // below adds as bit 2, giving 64 + 2 = 66.
    EXPECT_EQ(st1, 64);
    ASSERT_EQ(m_lib.Get<FnInt3>("Bematech_FI_VerificaEstadoImpressora")(&ack, &st1, &st2), 1);
    EXPECT_EQ(st1, 66);  // coupon open, paper low
}

// Silence is reported as kCommError by a query and by a printing command alike, and ends when the
// order is removed.
TEST_F(BematechTest, ASilentPrinterAnswersACommunicationError) {
    WriteControl("clock 2026-03-10 09:00:00\nsilent\n");
    EXPECT_EQ(Call0("Bematech_FI_VerificaImpressoraLigada"), 0);
    EXPECT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 0);
    WriteControl("clock 2026-03-10 09:00:00\n");
    EXPECT_EQ(Call0("Bematech_FI_VerificaImpressoraLigada"), 1);
}

TEST_F(BematechTest, ReportsAreNamedAndListedByPlace) {
    ASSERT_EQ(Call2("Bematech_FI_NomeiaRelatorioGerencialMFD", "04", "DAV EMITIDOS"), 1);
    // Place 1 already belongs to the general report and cannot be renamed.
    EXPECT_NE(Call2("Bematech_FI_NomeiaRelatorioGerencialMFD", "01", "OUTRO"), 1);
    std::string list = Text1("Bematech_FI_VerificaRelatorioGerencialMFD", 660);
    auto pieces = Split(list, ',');
    // One piece for each of the 30 report places, named or not, so the place number gives the
    // position.
    ASSERT_EQ(pieces.size(), 30u);
    EXPECT_EQ(ecfsim::Trim(pieces[0].substr(4)), "RELATORIO GERAL");
    // Places count from 1 and pieces from 0, so place 04 is piece 3. The first four characters
    // come before the name, and Trim removes the padding.
    EXPECT_EQ(ecfsim::Trim(pieces[3].substr(4)), "DAV EMITIDOS");
    ASSERT_EQ(Call1("Bematech_FI_AbreRelatorioGerencialMFD", "04"), 1);
    ASSERT_EQ(Call1("Bematech_FI_RelatorioGerencial", "linha do relatorio"), 1);
    ASSERT_EQ(Call0("Bematech_FI_FechaRelatorioGerencial"), 1);
    EXPECT_EQ(Text1("Bematech_FI_ContadorRelatoriosGerenciaisMFD"), "000001");
    EXPECT_NE(Tape().find("linha do relatorio"), std::string::npos);
}

TEST_F(BematechTest, RatesListTheIssIndexesApart) {
    // 16 rates of four digits and 15 commas make 79 characters, plus the ending null. Free places
    // read 0000.
    EXPECT_EQ(Text1("Bematech_FI_RetornoAliquotas", 80),
              "1800,1200,0700,2500,0500,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000,0000");
    // The list holds place numbers, not rates: 05 is the place of the 5 % rate above.
    EXPECT_EQ(Text1("Bematech_FI_VerificaIndiceAliquotasIss", 49), "05");
    ASSERT_EQ(F<int(char*, int)>("Bematech_FI_ProgramaAliquota")(std::string("0300").data(), 1), 1);
    // The new rate takes the first free place, 06, and its flag of 1 puts it among the ISS places.
    EXPECT_EQ(Text1("Bematech_FI_VerificaIndiceAliquotasIss", 49), "05,06");
}

}  // namespace

namespace {

// Follows a card receipt that is printed, then printed again after a failure. The second copy
// cannot use the linked receipt, so it goes to a managerial report, and each way has its own
// counter.
TEST_F(BematechTest, ATefReceiptPrintsInTheLinkedReceiptAndARetryInReportOne) {
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    ASSERT_EQ(Vende("1", "ITEM", "01", "I", "1", 2, "5000", "$", ""), 1);
    ASSERT_EQ(F<Fn2>("Bematech_FI_FechaCupomResumido")(std::string("Cartão Débito").data(), std::string("").data()),
              1);
    ASSERT_EQ(Call0("Bematech_FI_IniciaModoTEF"), 1);
    ASSERT_EQ(Call3("Bematech_FI_AbreComprovanteNaoFiscalVinculado", "Cartão Débito", "", ""), 1);
    // The text arrives in pieces with mixed line breaks, LF CR as well as CR LF, and the library
    // must accept both.
    ASSERT_EQ(Call1("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF", "\n\r\n\rREDE XYZ\n\r"), 1);
    ASSERT_EQ(Call1("Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF", "VALOR 50,00\n\r"), 1);
    // The retry: close what is open, then reprint in a managerial report.
    ASSERT_EQ(Call0("Bematech_FI_FechaComprovanteNaoFiscalVinculado"), 1);
    EXPECT_NE(Call0("Bematech_FI_FechaRelatorioGerencial"), 1);  // none open
    // No report was opened by name, so this first text opens one by itself. The next text
    // continues in the same report, which is why the counter ends at 1.
    ASSERT_EQ(Call1("Bematech_FI_RelatorioGerencialTEF", "\r\n\r\n"), 1);
    ASSERT_EQ(Call1("Bematech_FI_RelatorioGerencialTEF", "\n\r\n\rREDE XYZ\n\r"), 1);
    ASSERT_EQ(Call0("Bematech_FI_FechaRelatorioGerencial"), 1);
    ASSERT_EQ(Call0("Bematech_FI_FinalizaModoTEF"), 1);
    EXPECT_EQ(Text1("Bematech_FI_ContadorComprovantesCreditoMFD"), "0001");
    EXPECT_EQ(Text1("Bematech_FI_ContadorRelatoriosGerenciaisMFD"), "000001");
    std::string tape = Tape();
    size_t first = tape.find("REDE XYZ");
    ASSERT_NE(first, std::string::npos);
    // Searching from just after the first hit demands a second copy: one from the linked receipt,
    // one from the report.
    EXPECT_NE(tape.find("REDE XYZ", first + 1), std::string::npos);
    EXPECT_NE(tape.find("VALOR 50,00"), std::string::npos);
}

TEST_F(BematechTest, TheDrawerReadsOpenUntilTheNextDocument) {
    // Starts at a value the printer does not answer, so the check shows that the call really wrote
    // the state.
    int state = -1;
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_VerificaEstadoGaveta")(&state), 1);
    // 1 stands for a closed drawer and 0 for an open one, the reverse of what a flag might
    // suggest.
    EXPECT_EQ(state, 1);
    ASSERT_EQ(Call0("Bematech_FI_AcionaGaveta"), 1);
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_VerificaEstadoGaveta")(&state), 1);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(Call3("Bematech_FI_AbreCupomMFD", "", "", ""), 1);
    ASSERT_EQ(m_lib.Get<int(int*)>("Bematech_FI_VerificaEstadoGaveta")(&state), 1);
    // The simulated drawer has no one to shut it, so opening the coupon returns it to closed.
    EXPECT_EQ(state, 1);
}

}  // namespace
