// The Epson library driven through its exported functions in a till's order,
// and every kind of injected fault.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "devices/ecf/EcfSim.h"
#include "devices/makers/testing/MakerCalls.h"

namespace {

using FnVender = int(char*, char*, char*, int, char*, char*, int, char*, int);
using FnAjuste = int(char*, int, int, int);
using FnValor = int(char*, int);
using FnDadosMF = int(char*, char*, int, int, int, int, char*);

// Fixture that turns the exported functions into calls taking plain literals. The exports want
// writable char pointers, so the helpers take std::string by value and hand over the data of their
// own copy. Amounts travel as digit strings with a separate count of decimals: "400" with 2 is
// 4,00.
class EpsonTest : public ZtRootTest {
protected:
    void SetUp() override {
        // Fixes the printer's clock, because the dates and times expected below (15042026, 100000)
        // are read back from it.
        WriteControl("clock 2026-04-15 10:00:00\n");
        // The folders are made one level at a time, parent first, since mkdir does not create
        // missing parents. A folder that already exists only makes the call fail, and that result
        // is ignored.
        m_work = ZtPath("c/epson/");
        ::mkdir(ZtPath("c").c_str(), 0755);
        ::mkdir(m_work.c_str(), 0755);
        // A fatal failure in SetUp keeps the test body from running, so no test looks up functions
        // in a library that did not load.
        ASSERT_TRUE(m_lib.Loaded());
    }
    // Looks an export up by name and casts it to Fn. Nothing checks that Fn matches the real
    // signature, so the parameter list at each call site must be exact. A missing name is recorded
    // as a failure, but the null pointer still goes back to the caller.
    template <class Fn>
    Fn* F(const char* name) {
        auto* f = m_lib.Get<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // Returns the library's answer unchecked, so a test can expect a refusal as well as 0. qd and
    // pd say how many trailing digits of qty and price are decimals: "0750" with 3 is 0,750 and
    // "1290" with 2 is 12,90.
    int Vender(std::string code, std::string desc, std::string qty, int qd, std::string unit, std::string price,
               int pd, std::string rate) {
        return F<FnVender>("EPSON_Fiscal_Vender_Item")(code.data(), desc.data(), qty.data(), qd, unit.data(),
                                                       price.data(), pd, rate.data(), 1);
    }
    // Applies to the item sold last. The value has two decimals in both modes: "1250" is 12,50 %
    // when percent is 1, and "100" is 1,00 in money when it is 0. A discount of 1 lowers the
    // price.
    int Ajuste(std::string value, int discount, int percent) {
        return F<FnAjuste>("EPSON_Fiscal_Desconto_Acrescimo_Item")(value.data(), 2, discount, percent);
    }
    // For the exports that take just an amount, here with two decimals: "2000" is 20,00.
    int Valor(const char* name, std::string value) { return F<FnValor>(name)(value.data(), 2); }
    // Passes two empty extra texts and returns the raw answer, because one test expects a payment
    // to be refused.
    int Pagar(std::string form, std::string value) {
        std::string d, d2;
        return F<int(char*, char*, int, char*, char*)>("EPSON_Fiscal_Pagamento")(form.data(), value.data(), 2,
                                                                                 d.data(), d2.data());
    }
    // With range 0 the limits a and b are dates as DDMMYYYY, with 2 they are six-digit document
    // numbers. x, y and z choose the output, and the library adds the ending to base: in these
    // tests x 255 gives _ESP.txt, y 1 or 2 gives _CTP.txt and a nonzero z gives _SIN.txt.
    int DadosMF(std::string a, std::string b, int range, int x, int y, int z, std::string base) {
        return F<FnDadosMF>("EPSON_Obter_Dados_MF_MFD")(a.data(), b.data(), range, x, y, z, base.data());
    }
    // One answer of at most `size` characters, in a buffer one byte longer with a guard byte behind it.
    std::string Text(const char* name, size_t size) {
        std::string buf(size + 2, '\x7f');
        // The increment makes room for the terminator and leaves size as the index of the guard.
        // For size 3 the buffer has 5 bytes: 0 to 3 are cleared and byte 4 keeps 0x7f.
        std::memset(buf.data(), 0, ++size);
        auto* f = F<int(char*)>(name);
        // A missing function yields -9999, which can never equal the expected 0, so the check
        // fails instead of calling through null.
        EXPECT_EQ(f ? f(buf.data()) : -9999, 0) << name;
        EXPECT_EQ(buf[size], '\x7f') << name << " overran its buffer";
        // Going through c_str cuts the answer at its first zero byte, so callers that check size()
        // see the real length and not the buffer's.
        return buf.c_str();
    }
    // Returns nothing because the ASSERT macros need a void function, hence the reference
    // parameters. A failed ASSERT leaves only this helper: the caller goes on with its old
    // strings. Both states are 16 characters plus a terminator.
    void State(std::string& printer, std::string& fiscal) {
        std::string a(17, '\0'), b(17, '\0'), c(5, '\0'), d(101, '\0');
        ASSERT_EQ(F<int(char*, char*, char*, char*)>("EPSON_Obter_Estado_ImpressoraEX")(a.data(), b.data(), c.data(),
                                                                                       d.data()),
                  0);
        printer = a.c_str();
        fiscal = b.c_str();
    }
    // Reads what the simulated printer on COM1 has printed so far. It lies in the printer's own
    // folder, apart from the files the library writes to m_work.
    std::string Tape() { return ReadText(ecfsim::PrinterFolder(ecfsim::Brand::Epson, "COM1") + "tape.txt"); }

    std::string m_work;
    // Must stay above m_e, which is built from it: members are initialised in the order of their
    // declaration.
    MakerLibrary m_lib{"InterfaceEpson.DLL"};
    MakerCalls m_e{m_lib, ""};
};

// One coupon feeds all the later figures. Gross is 12,00 + 9,68 + 8,00 plus a surcharge of 0,82,
// so 30,50. Taking off the cancelled 8,00 and the discounts of 2,50 leaves 20,00 net. Changing an
// item means recomputing the answers, the X reading and the Z record.
TEST_F(EpsonTest, ATillsDayAgreesAcrossAnswersFilesAndTape) {
    ASSERT_EQ(m_e.Call("EPSON_Serial_Abrir_PortaEx"), 0);
    // Opening the day prints an X reading, which takes document number 1. The coupon is therefore
    // document 2, the number used for the extracts further down.
    ASSERT_EQ(m_e.Call("EPSON_RelatorioFiscal_Abrir_Jornada"), 0);
    {
        std::string doc = "12345678909", name = "Cliente", l1 = "Rua A, 10", l2 = "";
        ASSERT_EQ(F<int(char*, char*, char*, char*, int)>("EPSON_Fiscal_Abrir_Cupom")(doc.data(), name.data(),
                                                                                     l1.data(), l2.data(), 2),
                  0);
    }
    // 3 x 4,00 less 12,50 % (1,50); 0,750 kg x 12,90 = 9,675, rounded 9,68, less 1,00; a cancelled item.
    ASSERT_EQ(Vender("10", "OLEO", "3000", 3, "UN", "400", 2, "01"), 0);
    ASSERT_EQ(Ajuste("1250", 1, 1), 0);
    ASSERT_EQ(Vender("11", "QUEIJO", "0750", 3, "KG", "1290", 2, "T1200"), 0);
    ASSERT_EQ(Ajuste("100", 1, 0), 0);
    ASSERT_EQ(Vender("12", "REVISTA", "1000", 3, "", "800", 2, "N"), 0);
    ASSERT_EQ(Ajuste("000", 1, 0), 0);  // no discount: nothing to do
    EXPECT_EQ(Text("EPSON_Obter_Numero_Ultimo_Item", 3), "003");
    ASSERT_EQ(m_e.Call("EPSON_Fiscal_Cancelar_Item", {"003"}), 0);
    // 12,00 - 1,50 is 10,50 and 9,68 - 1,00 is 8,68. The cancelled third item no longer counts, so
    // the subtotal is 19,18.
    EXPECT_EQ(Cents(Text("EPSON_Fiscal_Obter_SubTotal", 12)), 1050 + 868);
    std::string printer, fiscal;
    State(printer, fiscal);
    // The last four characters of the fiscal state read 0001 while the coupon is open and go back
    // to 0000 once it is closed.
    EXPECT_EQ(fiscal.substr(12, 4), "0001");
    {
        // Here the discount flag is 0, so the amount is added: 19,18 + 0,82 = 20,00.
        std::string v = "82";
        ASSERT_EQ(F<FnAjuste>("EPSON_Fiscal_Desconto_Acrescimo_Subtotal")(v.data(), 2, 0, 0), 0);  // 20,00
    }
    ASSERT_EQ(Pagar("Cartão Débito", "1500"), 0);
    // 15,00 by card and 10,00 in cash exceed the total of 20,00, which gives the change of 5,00
    // checked in the X reading.
    ASSERT_EQ(Pagar("Dinheiro", "1000"), 0);
    ASSERT_EQ(F<int(int, int)>("EPSON_Fiscal_Fechar_Cupom")(1, 0), 0);
    State(printer, fiscal);
    EXPECT_EQ(fiscal.substr(12, 4), "0000");
    {
        // The linked receipt names a payment made on the coupon just closed, so form and value
        // repeat the card payment of 15,00.
        std::string form = "Cartão Débito", value = "1500", parts = "1";
        ASSERT_EQ(F<int(char*, char*, int, char*)>("EPSON_NaoFiscal_Abrir_CCD")(form.data(), value.data(), 2,
                                                                                parts.data()),
                  0);
    }
    ASSERT_EQ(m_e.Call("EPSON_NaoFiscal_Imprimir_LinhaEX", {"\n\rVIA CLIENTE\n\r"}), 0);
    ASSERT_EQ(F<int(int)>("EPSON_NaoFiscal_Fechar_CCD")(1), 0);
    ASSERT_EQ(Valor("EPSON_NaoFiscal_Fundo_Troco", "2000"), 0);
    ASSERT_EQ(Valor("EPSON_NaoFiscal_Sangria", "500"), 0);

    // Counters: X reading, coupon, linked receipt, supply, withdrawal.
    std::string counters = Text("EPSON_Obter_Contadores", 259);
    EXPECT_EQ(counters.substr(0, 6), "000005");
    EXPECT_EQ(counters.substr(12, 6), "000001");
    EXPECT_EQ(Text("EPSON_Obter_Numero_ECF_Loja", 7), "0010001");
    // The table has 20 entries of 44 characters, 880 in all. Within an entry the amount starts at
    // 17 and is 12 digits long.
    std::string table = Text("EPSON_Obter_Tabela_Pagamentos", 899);
    ASSERT_EQ(table.size(), 880u);
    // The amount lookup reads the name at 0..15, the list at 2..16: both see the same names.
    EXPECT_EQ(ecfsim::Trim(table.substr(0, 16)), "Dinheiro");
    EXPECT_EQ(ecfsim::Trim(table.substr(2, 15)), "Dinheiro");
    // The total counts what came in: neither the change of 5,00 nor the withdrawal of 5,00 is
    // taken off.
    EXPECT_EQ(Cents(table.substr(17, 12)), 3000);   // 10,00 received and the supply of 20,00
    // The card's place in the table is searched, not assumed. If it is not found, -1 stops the
    // test at the ASSERT before it can become a bad offset for substr.
    int debito = -1;
    for (int i = 0; i < 20; ++i)
        if (ecfsim::Trim(table.substr(44 * i, 16)) == "Cartão Débito") debito = i;
    ASSERT_GE(debito, 0);
    EXPECT_EQ(Cents(table.substr(44 * debito + 17, 12)), 1500);
    // Entries here are 34 characters: a two-digit code, a name of 15, then 13 digits of amount
    // from position 17. The second entry holds the supply.
    std::string nonFiscal = Text("EPSON_Obter_Tabela_NaoFiscais", 680);
    EXPECT_EQ(nonFiscal.substr(0, 2), "01");
    EXPECT_EQ(ecfsim::Trim(nonFiscal.substr(2, 15)), "Sangria");
    EXPECT_EQ(Cents(nonFiscal.substr(17, 13)), 500);
    EXPECT_EQ(Cents(nonFiscal.substr(34 + 17, 13)), 2000);
    {
        std::string day(20, '\0'), last(20, '\0');
        ASSERT_EQ(F<int(char*, char*)>("EPSON_Obter_Venda_Bruta")(day.data(), last.data()), 0);
        EXPECT_EQ(Cents(day.c_str()), 3050);
    }

    std::string xfile = m_work + "Retorno.txt";
    // Saving the reading to a file takes no document number: five documents exist before it and
    // the reduction below is still number 6.
    ASSERT_EQ(m_e.Call("EPSON_RelatorioFiscal_Salvar_LeituraX", {xfile}), 0);
    std::string x = ReadText(xfile);
    EXPECT_EQ(ValueOfLine(x, "Venda Bruta"), 3050);
    EXPECT_EQ(ValueOfLine(x, "Venda Líquida"), 2000);
    EXPECT_EQ(ValueOfLine(x, "Troco"), 500);
    EXPECT_EQ(ValueOfLine(x, "Suprimento"), 2000);

    std::string journey = Text("EPSON_Obter_Dados_Jornada", 67);
    EXPECT_EQ(journey.substr(0, 8), "15042026");
    EXPECT_EQ(journey.substr(28, 6), "000001");
    {
        // The reduction carries the time handed over here, not the clock's 10:00, so the record
        // shows 100500.
        std::string date = "15042026", time = "1005", out(2, '\0');
        ASSERT_EQ(F<int(char*, char*, int, char*)>("EPSON_RelatorioFiscal_RZ")(date.data(), time.data(), 2,
                                                                               out.data()),
                  0);
    }
    // The record has a fixed length, and the checks below depend on exact offsets. Amounts are
    // zero-padded cents, 18 digits for the gross sale and 17 for the other totals checked.
    std::string z = Text("EPSON_Obter_Dados_Ultima_RZ", 1167);
    ASSERT_EQ(z.size(), 1167u);
    EXPECT_EQ(z.substr(0, 8), "15042026");
    EXPECT_EQ(z.substr(8, 6), "100500");
    EXPECT_EQ(z.substr(20, 6), "000006");   // COO of the reduction
    EXPECT_EQ(z.substr(26, 6), "000001");   // CRZ
    EXPECT_EQ(Cents(z.substr(86, 18)), 3050);
    EXPECT_EQ(Cents(z.substr(104, 17)), 800);   // ICMS cancellations
    EXPECT_EQ(Cents(z.substr(155, 17)), 150 + 100);  // ICMS discounts
    EXPECT_EQ(Cents(z.substr(206, 17)), 82);    // ICMS surcharges
    // Rate codes are five characters each from 257, and the totals from 383 follow the same order
    // in steps of 17.
    EXPECT_EQ(z.substr(257, 10), "T1800T1200");
    // The surcharge of 0,82 is shared out by item value. 10,50 of 19,18 would get 44,89 cents,
    // which is cut to 44, and the other rate takes the remaining 38. The two totals then add up to
    // exactly 20,00.
    EXPECT_EQ(Cents(z.substr(383, 17)), 1050 + 44);
    EXPECT_EQ(Cents(z.substr(400, 17)), 868 + 38);
    EXPECT_EQ(z.substr(1157, 2), "05");
    EXPECT_EQ(z.substr(257 + 25, 5), "F1   ");  // after the taxed codes: F, I, N
    EXPECT_EQ(z.substr(1159, 8), "15042026");
    {
        // The reduction moves the day's gross sale to the second answer and starts the day again
        // at zero.
        std::string day(20, '\0'), last(20, '\0');
        ASSERT_EQ(F<int(char*, char*)>("EPSON_Obter_Venda_Bruta")(day.data(), last.data()), 0);
        EXPECT_EQ(Cents(day.c_str()), 0);
        EXPECT_EQ(Cents(last.c_str()), 3050);
    }

    std::string lmf = m_work + "lmf.txt";
    {
        std::string a = "0001", b = "0001";
        ASSERT_EQ(F<int(char*, char*, int, int, char*, int, int)>("EPSON_RelatorioFiscal_Leitura_MF")(
                      a.data(), b.data(), 16 + 0, 0, lmf.data(), 0, 0),
                  0);
    }
    EXPECT_NE(ReadText(lmf).find("CRZ 0001"), std::string::npos);
    ASSERT_EQ(DadosMF("15042026", "15042026", 0, 0, 1, 0, m_work + "ArquivoAtoCotepe"), 0);
    EXPECT_NE(ReadText(m_work + "ArquivoAtoCotepe_CTP.txt").find("E12"), std::string::npos);
    // Document 2 is the coupon. Its net total of 20,00 is expected as zero-padded cents followed
    // by N.
    ASSERT_EQ(DadosMF("000002", "000002", 2, 0, 2, 0, m_work + "AtoCotepe"), 0);
    std::string mfd = ReadText(m_work + "AtoCotepe_CTP.txt");
    EXPECT_NE(mfd.find("E14"), std::string::npos);
    EXPECT_NE(mfd.find("00000000002000N"), std::string::npos);
    ASSERT_EQ(DadosMF("000002", "000002", 2, 255, 0, 0, m_work + "EspelhoMFD"), 0);
    std::string mirror = ReadText(m_work + "EspelhoMFD_ESP.txt");
    EXPECT_NE(mirror.find("QUEIJO"), std::string::npos);
    // The withdrawal is document 5, outside the requested range, so its absence shows that the
    // limits are respected.
    EXPECT_EQ(mirror.find("SANGRIA"), std::string::npos);
    {
        std::string a = "000002", b = "000002", user, file = m_work + "download.mfd";
        ASSERT_EQ(F<int(char*, char*, int, char*, char*)>("EPSON_Obter_Arquivos_Binarios")(a.data(), b.data(), 2,
                                                                                           user.data(), file.data()),
                  0);
        EXPECT_NE(ReadText(file).find("@DOC"), std::string::npos);
    }

    // The strings must outlive the call and be writable, since config takes eleven char pointers.
    // The call comes before the export because the city name is looked for in the exported file.
    std::vector<std::string> company = {"EMPRESA TESTE", "RUA B", "20", "", "CENTRO", "CAMPINAS",
                                        "13000000", "SP", "1933334444", "1933335555", "CONTATO"};
    auto* config = F<int(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*)>(
        "EPSON_Config_Dados_Sintegra");
    ASSERT_EQ(config(company[0].data(), company[1].data(), company[2].data(), company[3].data(), company[4].data(),
                     company[5].data(), company[6].data(), company[7].data(), company[8].data(), company[9].data(),
                     company[10].data()),
              0);
    {
        std::string a = "01042026", b = "30042026", base = m_work + "Sintegra", o1(1024, '\0'), o2(1024, '\0');
        ASSERT_EQ(F<int(char*, char*, int, int, int, int, char*, char*, char*)>("EPSON_Obter_Dados_Arquivos_MF_MFD")(
                      a.data(), b.data(), 0, 0, 0, 127, base.data(), o1.data(), o2.data()),
                  0);
    }
    // The range covers all of April: 60M is checked with the day of the sale, 60R with only month
    // and year.
    std::string s = ReadText(m_work + "Sintegra_SIN.txt");
    EXPECT_NE(s.find("60M20260415"), std::string::npos);
    EXPECT_NE(s.find("60R042026"), std::string::npos);
    EXPECT_NE(s.find("CAMPINAS"), std::string::npos);

    std::string tape = Tape();
    EXPECT_NE(tape.find("TOTAL R$"), std::string::npos);
    EXPECT_NE(tape.find("20,00"), std::string::npos);
    EXPECT_NE(tape.find("TROCO R$"), std::string::npos);
    EXPECT_NE(tape.find("VIA CLIENTE"), std::string::npos);
    EXPECT_NE(tape.find("REDUÇÃO Z"), std::string::npos);
}

TEST_F(EpsonTest, TheSintegraFileFromTheMfdFindsAnUpperCasedFolder) {
    // The folder exists in mixed case while the path handed over is upper case. The library must
    // find the existing folder, yet the file itself keeps its upper-cased name, ARQUIVO_SIN.txt.
    std::string folder = ZtPath("c/epson/Fiscais/");
    ::mkdir(folder.c_str(), 0755);
    ASSERT_EQ(m_e.Call("EPSON_RelatorioFiscal_Abrir_Jornada"), 0);
    // The driver hands over the whole name upper-cased, without ".txt".
    ASSERT_EQ(DadosMF("01042026", "30042026", 0, 65535, 0, 'A' + 64, ecfsim::Upper(folder + "arquivo")), 0);
    std::string s = ReadText(folder + "ARQUIVO_SIN.txt");
    // No sale was made, yet the file must still open with record 10 and have a record 90 at the
    // start of a later line, after CR LF.
    EXPECT_EQ(s.substr(0, 2), "10");
    EXPECT_NE(s.find("\r\n90"), std::string::npos);
}

TEST_F(EpsonTest, IdentificationAndSettings) {
    std::string data = Text("EPSON_Obter_Dados_Impressora", 119);
    EXPECT_EQ(ecfsim::Trim(data.substr(0, 20)), "EPSIM000001");
    EXPECT_EQ(data.substr(100, 8), "01.00.02");
    EXPECT_EQ(Text("EPSON_Obter_Hora_Relogio", 14), "15042026100000");
    // No day has been opened in this test, so date and time come back as zeros.
    EXPECT_EQ(Text("EPSON_Obter_Data_Hora_Jornada", 14), "00000000000000");
    EXPECT_EQ(Cents(Text("EPSON_Obter_GT", 18)), 0);
    std::string rates = Text("EPSON_Obter_Tabela_Aliquotas", 552);
    // Five rates are set up from the start, 23 characters each. An entry begins with a letter, a
    // two-digit number and the rate with two decimals: T011800 is number 01 at 18,00 %.
    ASSERT_EQ(rates.size(), 5u * 23);
    EXPECT_EQ(rates.substr(0, 7), "T011800");
    EXPECT_EQ(rates.substr(4 * 23, 7), "S050500");
    {
        // The new rate goes behind the existing five and gets number 06. The flag 1 is what makes
        // it an S entry.
        std::string rate = "0300";
        ASSERT_EQ(F<int(char*, int)>("EPSON_Config_Aliquota")(rate.data(), 1), 0);
        EXPECT_EQ(Text("EPSON_Obter_Tabela_Aliquotas", 552).substr(5 * 23, 7), "S060300");
        std::string form = "Vale Refeicao";
        ASSERT_EQ(F<int(int, char*)>("EPSON_Config_Forma_PagamentoEx")(1, form.data()), 0);
        std::string table = Text("EPSON_Obter_Tabela_Pagamentos", 899);
        // The new form becomes the sixth entry, index 5, and the flag 1 passed above shows up as S
        // in the entry's last character.
        EXPECT_EQ(ecfsim::Trim(table.substr(5 * 44 + 2, 15)), "Vale Refeicao");
        EXPECT_EQ(table[5 * 44 + 43], 'S');
    }
    int dst = -1;
    ASSERT_EQ(F<int(int*)>("EPSON_Obter_Estado_Horario_Verao")(&dst), 0);
    EXPECT_EQ(dst, 0);
    // The call takes no argument and switches the setting from 0 to 1.
    ASSERT_EQ(m_e.Call("EPSON_Config_Horario_Verao"), 0);
    ASSERT_EQ(F<int(int*)>("EPSON_Obter_Estado_Horario_Verao")(&dst), 0);
    EXPECT_EQ(dst, 1);
    std::string a(2, '\0'), b(2, '\0');
    ASSERT_EQ(F<int(char*, char*)>("EPSON_Obter_Arredonda_Trunca_Fabricacao")(a.data(), b.data()), 0);
    EXPECT_EQ(a[0], 'S');  // rounds
    std::string printer, fiscal;
    State(printer, fiscal);
    // Character 3 of the printer state follows the drawer: 0 before the command, 1 after it.
    EXPECT_EQ(printer[3], '0');
    ASSERT_EQ(m_e.Call("EPSON_Impressora_Abrir_Gaveta"), 0);
    State(printer, fiscal);
    EXPECT_EQ(printer[3], '1');
}

TEST_F(EpsonTest, TheSummaryCloseAndTheLinkedFormCutToItsWidth) {
    std::string doc, name, l1, l2;
    ASSERT_EQ(F<int(char*, char*, char*, char*, int)>("EPSON_Fiscal_Abrir_Cupom")(doc.data(), name.data(), l1.data(),
                                                                                 l2.data(), 2),
              0);
    ASSERT_EQ(Vender("1", "CAFE", "2000", 3, "UN", "350", 2, "T1800"), 0);
    std::string out(13, '\0');
    // This closing needs no payment call beforehand: the full 2 x 3,50 = 7,00 is booked on the
    // first entry of the payment table.
    ASSERT_EQ(F<int(char*)>("EPSON_Fiscal_Fechar_CupomEx")(out.data()), 0);
    EXPECT_EQ(std::string(out.c_str()), "000001");
    EXPECT_EQ(Cents(Text("EPSON_Obter_Tabela_Pagamentos", 899).substr(17, 12)), 700);
    // A closing without discount or surcharge: the driver pays straight away.
    ASSERT_EQ(F<int(char*, char*, char*, char*, int)>("EPSON_Fiscal_Abrir_Cupom")(doc.data(), name.data(), l1.data(),
                                                                                 l2.data(), 2),
              0);
    ASSERT_EQ(Vender("1", "CAFE", "1000", 3, "UN", "350", 2, "T1800"), 0);
    // An unknown form must be refused without starting the payment phase, which is why the next
    // sale still succeeds. Cancelling that item brings the total back to the 3,50 paid by card.
    EXPECT_EQ(Pagar("Nao Existe", "350"), -27);
    ASSERT_EQ(Vender("2", "PAO", "1000", 3, "UN", "050", 2, "T1800"), 0);  // still open for sale
    ASSERT_EQ(m_e.Call("EPSON_Fiscal_Cancelar_Ultimo_Item"), 0);
    ASSERT_EQ(Pagar("Cartão Crédito", "350"), 0);
    ASSERT_EQ(F<int(int, int)>("EPSON_Fiscal_Fechar_Cupom")(1, 0), 0);
    // The name lacks its last letter, so the library has to match the registered form by its
    // beginning.
    std::string form = "Cartão Crédit", value = "";  // cut by the caller
    std::string parts = "1";
    ASSERT_EQ(F<int(char*, char*, int, char*)>("EPSON_NaoFiscal_Abrir_CCD")(form.data(), value.data(), 2,
                                                                            parts.data()),
              0);
    ASSERT_EQ(F<int(int)>("EPSON_NaoFiscal_Fechar_CCD")(1), 0);
    EXPECT_EQ(F<int(int)>("EPSON_NaoFiscal_Fechar_Relatorio_Gerencial")(1), -27);  // none open
    EXPECT_EQ(m_e.Call("EPSON_NaoFiscal_Imprimir_LinhaEX", {"texto"}), -27);
}

// --- faults -------------------------------------------------------------------

TEST_F(EpsonTest, AnInjectedFailureAnswersOnceNTimesOrAlways) {
    struct Caso { const char* line; int calls; std::vector<int> answers; };
    const Caso casos[] = {
        {"fail EPSON_Serial_Abrir_PortaEx -5\n", 2, {-5, 0}},
        {"fail EPSON_Serial_Abrir_PortaEx 1 once\n", 2, {1, 0}},
        {"fail EPSON_Serial_Abrir_PortaEx -27 2\n", 3, {-27, -27, 0}},
        {"fail EPSON_Serial_Abrir_PortaEx -2 always\n", 3, {-2, -2, -2}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.line);
        // Writing replaces the whole control text, so the clock line is repeated and the fault of
        // the previous case is gone.
        WriteControl(std::string("clock 2026-04-15 10:00:00\n") + c.line);
        for (int i = 0; i < c.calls; ++i) EXPECT_EQ(m_e.Call("EPSON_Serial_Abrir_PortaEx"), c.answers[i]);
    }
}

TEST_F(EpsonTest, AnInjectedSaleFailureSellsNothing) {
    WriteControl("clock 2026-04-15 10:00:00\nfail EPSON_Fiscal_Vender_Item -3\n");
    std::string doc, name, l1, l2;
    ASSERT_EQ(F<int(char*, char*, char*, char*, int)>("EPSON_Fiscal_Abrir_Cupom")(doc.data(), name.data(), l1.data(),
                                                                                 l2.data(), 2),
              0);
    EXPECT_EQ(Vender("1", "CAFE", "1000", 3, "UN", "350", 2, "T1800"), -3);
    // The injected answer must come before any effect: item 000 shows that nothing was registered.
    // The same sale then passes because the fault is used up.
    EXPECT_EQ(Text("EPSON_Obter_Numero_Ultimo_Item", 3), "000");
    EXPECT_EQ(Vender("1", "CAFE", "1000", 3, "UN", "350", 2, "T1800"), 0);
    EXPECT_EQ(Vender("1", "CAFE", "1000", 3, "UN", "350", 2, "T9900"), -3);  // the printer's own answer
}

TEST_F(EpsonTest, AMissingFunctionCannotBeFoundByName) {
    WriteControl("clock 2026-04-15 10:00:00\nmissing EPSON_Obter_Dados_MF_MFD\n");
    // Uses Get directly, because F would report the expected null as a failure. Only the address
    // matters, so void will do as the type.
    EXPECT_EQ(m_lib.Get<void>("EPSON_Obter_Dados_MF_MFD"), nullptr);
    EXPECT_NE(m_lib.Get<void>("EPSON_Obter_Arquivos_Binarios"), nullptr);
    WriteControl("clock 2026-04-15 10:00:00\n");
    // The library was not loaded again in between, so the control text is consulted at lookup
    // time.
    EXPECT_NE(m_lib.Get<void>("EPSON_Obter_Dados_MF_MFD"), nullptr);
}

TEST_F(EpsonTest, StatusBitsSetCharactersOfThePrinterState) {
    // 16388 is 16384 + 4, that is bits 14 and 2, and bit n sets character n counted from the left.
    // The second number comes back zero-padded to four digits as 0031.
    WriteControl("clock 2026-04-15 10:00:00\nstatus 16388 31\n");  // characters 2 and 14
    std::string a(17, '\0'), b(17, '\0'), c(5, '\0'), d(101, '\0');
    ASSERT_EQ(F<int(char*, char*, char*, char*)>("EPSON_Obter_Estado_ImpressoraEX")(a.data(), b.data(), c.data(),
                                                                                   d.data()),
              0);
    EXPECT_EQ(std::string(a.c_str()), "0010000000000010");
    EXPECT_EQ(std::string(c.c_str()), "0031");
}

TEST_F(EpsonTest, PaperOutRefusesPrintingAndShowsInTheState) {
    WriteControl("clock 2026-04-15 10:00:00\npaper out\n");
    std::string printer, fiscal;
    // The state can still be asked for without paper. Only printing is refused, with -27.
    State(printer, fiscal);
    EXPECT_EQ(printer[14], '1');
    EXPECT_EQ(m_e.Call("EPSON_RelatorioFiscal_LeituraX"), -27);
    WriteControl("clock 2026-04-15 10:00:00\npaper low\n");
    State(printer, fiscal);
    // Low paper sets character 13 and leaves 14 at 0, and the X reading still prints.
    EXPECT_EQ(printer.substr(13, 2), "10");
    EXPECT_EQ(m_e.Call("EPSON_RelatorioFiscal_LeituraX"), 0);
}

TEST_F(EpsonTest, ASilentPrinterAnswersTheCommunicationError) {
    // No clock line is needed, since a silent printer returns no time. Opening, printing and
    // querying must all give 1.
    WriteControl("silent\n");
    EXPECT_EQ(m_e.Call("EPSON_Serial_Abrir_PortaEx"), 1);
    EXPECT_EQ(m_e.Call("EPSON_RelatorioFiscal_LeituraX"), 1);
    std::string out(20, '\0');
    EXPECT_EQ(F<int(char*)>("EPSON_Obter_Hora_Relogio")(out.data()), 1);
}

}  // namespace

namespace {

TEST_F(EpsonTest, TheFiscalMemoryReadingTypeSaysWhatAndWhere) {
    // Opening the day and reducing it puts Z number 1, dated 15042026, into the fiscal memory, so
    // the ranges below have something to find.
    ASSERT_EQ(m_e.Call("EPSON_RelatorioFiscal_Abrir_Jornada"), 0);
    {
        std::string d = "15042026", t = "1000", out(2, '\0');
        ASSERT_EQ(F<int(char*, char*, int, char*)>("EPSON_RelatorioFiscal_RZ")(d.data(), t.data(), 2, out.data()), 0);
    }
    // The type adds up several choices. Odd values take dates and even ones Z numbers, and 16
    // sends the reading to a file: 19 is 16 + 3, dates to a file. Type 8 names no valid reading
    // and gets -2.
    struct Caso { int type; const char* first; const char* last; bool file; int answer; };
    const Caso casos[] = {
        {5, "15042026", "15042026", false, 0},  // dates, complete, printed
        {19, "15042026", "15042026", true, 0},  // dates, simplified, to the file
        {4, "0001", "0001", false, 0},          // Z numbers, complete, printed
        {18, "0001", "0001", true, 0},          // Z numbers, simplified, to the file
        {8, "0001", "0001", false, -2},
        {16, "0001", "0001", false, -2},        // to a file without a name
    };
    auto* f = F<int(char*, char*, int, int, char*, int, int)>("EPSON_RelatorioFiscal_Leitura_MF");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.type);
        // The type is part of the file name, so a case cannot pass by reading what another one
        // wrote.
        std::string a = c.first, b = c.last, file = c.file ? m_work + "lmf" + std::to_string(c.type) + ".txt" : "";
        EXPECT_EQ(f(a.data(), b.data(), c.type, 0, file.data(), 0, 0), c.answer);
        if (c.file && c.answer == 0) { EXPECT_NE(ReadText(file).find("0001"), std::string::npos); }
    }
}

TEST_F(EpsonTest, ADayLeftOpenFromYesterdayShowsZPending) {
    ASSERT_EQ(m_e.Call("EPSON_RelatorioFiscal_Abrir_Jornada"), 0);
    std::string printer, fiscal;
    State(printer, fiscal);
    // Characters 4 to 7 of the fiscal state describe the day: 0001 open, 0002 open since an
    // earlier date, 0000 none open.
    EXPECT_EQ(fiscal.substr(4, 4), "0001");
    WriteControl("clock 2026-04-16 08:00:00\n");
    State(printer, fiscal);
    EXPECT_EQ(fiscal.substr(4, 4), "0002");
    std::string doc, name, l1, l2;
    // With the reduction pending, a new coupon is refused with -27 until the Z below is made.
    EXPECT_EQ(F<int(char*, char*, char*, char*, int)>("EPSON_Fiscal_Abrir_Cupom")(doc.data(), name.data(), l1.data(),
                                                                                 l2.data(), 2),
              -27);
    std::string d, t, out(2, '\0');
    ASSERT_EQ(F<int(char*, char*, int, char*)>("EPSON_RelatorioFiscal_RZ")(d.data(), t.data(), 2, out.data()), 0);
    State(printer, fiscal);
    EXPECT_EQ(fiscal.substr(4, 4), "0000");  // the Z closed yesterday's day: today is free
    // The record ends with the date the day was opened, the 15th, although the reduction was made
    // on the 16th.
    EXPECT_EQ(Text("EPSON_Obter_Dados_Ultima_RZ", 1167).substr(1159, 8), "15042026");
}

}  // namespace
