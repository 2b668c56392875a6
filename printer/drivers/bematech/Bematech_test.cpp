// The sale road through the library's exports, as the till calls them,
// against the simulated Bematech printer.
#include "printer/drivers/bematech/Bematech.h"

#include <gtest/gtest.h>

#include "printer/core/Fabrica.h"
#include "printer/drivers/bematech/testing/BematechTeste.h"

using namespace bematech_teste;

namespace {

// Gives this file's tests a suite of their own over the shared fixture. Googletest builds a new
// object and runs SetUp for each TEST_F, so coupons, counters and faults set in one test are not
// carried in the fixture to the next.
class BematechVenda : public BematechTeste {};

// Amounts are in ten-thousandths, so 219800 is 21,98. The three sales give 21,98 + 11,99 + 4,49;
// cancelling the second leaves 26,47, the discount 24,47, and the later figures of the test all
// rest on that.
TEST_F(BematechVenda, UmCupomInteiroComDescontoDuasFormasETroco) {
    ASSERT_TRUE(AberturaDoDia());
    // The document is passed with blanks around it on purpose: the opening must accept it as
    // typed.
    ASSERT_TRUE(AbreCupom("  12345678909 ", "Fulano de Tal", "Rua A, 1"));
    bool aberto = false;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);

    _REG_JQIMP_ITEM_CUPOM a{}, b{}, c{};
    // 10,999 with two decimals is cut to 10,99; 2 x 10,99.
    VendeConfere(Item("001", "ARROZ", "01", 109990, 20000, 0), 219800, &a);
    // The sale hands back the item with the price it really used, 10,99, not the 10,999 that was
    // passed in.
    EXPECT_EQ(a.vPrecoUnitario.int64, 109900);
    // 1,5 x 7,99 = 11,985, rounded by the printer to 11,99.
    VendeConfere(Item("002", "FEIJAO", "03", 79900, 15000, 0, true), 119900, &b);
    // With the fractional flag set, the quantity 1,5 must come back unchanged.
    EXPECT_EQ(b.vQuantidade.int64, 15000);
    // 1,7 units without the fractional flag sell 1; 0,505 off is rounded to 0,51.
    VendeConfere(Item("003", "SABAO", "01", 50000, 17000, 5050), 44900, &c);
    // Without the flag 1,7 becomes 1. The expected total follows from both adjusted fields: 1 x
    // 5,00 less 0,51 is 4,49.
    EXPECT_EQ(c.vQuantidade.int64, 10000);
    EXPECT_EQ(c.vDesconto.int64, 5100);

    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 3);
    // Item numbers count from 1, so this takes out the 11,99 of FEIJAO and leaves 21,98 + 4,49 =
    // 26,47.
    ASSERT_TRUE(CancelaItem(2));
    EXPECT_EQ(SubTotalAgora(), 219800 + 44900);

    // False and true choose a discount given as a value. Reais takes cents, so 200 is 2,00, or
    // 20000 in the units of the subtotal.
    ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(200)));
    EXPECT_EQ(SubTotalAgora(), 219800 + 44900 - 20000);
    // The text amounts are in cents: "2000" is 20,00. They are arrays and not literals because the
    // exports take writable text.
    char forma1[] = "Dinheiro", valor1[] = "2000", desc1[] = "";
    char forma2[] = "Cheque", valor2[] = "1000", desc2[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma1, valor1, desc1));
    // 4,47 is left after the first form, so a cheque of 10,00 overpays the coupon and the printer
    // must give change.
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma2, valor2, desc2));
    char mensagem[] = "Obrigado pela preferencia";
    ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);

    // X reading of the day's opening, then the coupon.
    EXPECT_EQ(Texto(NumeroCupom), "000002");
    // The X reading raised the document number but not this counter, which stands at one coupon.
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000001");
    char valor[32] = {};
    ASSERT_TRUE(ValorFormaPagamento("Dinheiro", valor));
    // The answer keeps its leading zeros and has a comma before the cents. It holds what was paid
    // in this form, untouched by the change given.
    EXPECT_EQ(std::string(valor), "000000000000000020,00");
    EXPECT_FALSE(ValorFormaPagamento("dinheiro", valor));   // case counts
    char bruta[32] = {};
    ASSERT_TRUE(VendaBruta(bruta));
    const std::string fita = Fita();
    EXPECT_NE(fita.find("TROCO"), std::string::npos);
    EXPECT_NE(fita.find("5,53"), std::string::npos);   // 30,00 paid for 24,47
    EXPECT_NE(fita.find("ARROZ"), std::string::npos);
    // A cancelled item stays on the tape: its line was printed before the cancellation.
    EXPECT_NE(fita.find("FEIJAO"), std::string::npos);
}

// The counterpart of the rounding in the full coupon: the same FEIJAO sale must come to 11,98 once
// the printer truncates.
TEST_F(BematechVenda, ComTruncamentoOTotalDoItemECortado) {
    CBematechMP40FI impressora;
    // This is called on the driver object itself, whose methods answer 0 for success, while the
    // exports used around it answer true.
    ASSERT_EQ(impressora.ProgramaTruncamento(), 0);
    bool trunca = false;
    // The mode is read back before anything is sold, so that a wrong total below can't come from a
    // setting that never took effect.
    ASSERT_TRUE(VerificaTruncamento(trunca));
    ASSERT_TRUE(trunca);
    ASSERT_TRUE(AbreCupom("", "", ""));
    // 1,5 x 7,99 = 11,985, and the half cent is dropped: 119800 here against 119900 with rounding.
    VendeConfere(Item("002", "FEIJAO", "03", 79900, 15000, 0, true), 119800, nullptr);
    // Three decimals kept: 1,5 x 3,333 = 4,9995, cut to 4,99.
    VendeConfere(Item("004", "BALA", "01", 33330, 15000, 0, true, true), 49900, nullptr);
}

// Were the total taken as the second subtotal less the first, a failed second reading counted as
// zero would give 0 - 10,00. The test demands 11,99, worked out from the item.
TEST_F(BematechVenda, SegundaLeituraDoSubtotalQueFalhaNaoDaTotalNegativo) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    VendeConfere(Item("001", "ARROZ", "01", 100000, 10000, 0), 100000, nullptr);
    // The first read answers without a value (read again: whole), the read
    // after the sale fails: the item is sold, and its total is what the
    // printer charges.
    Controle("fail Bematech_FI_SubTotal 1 once\nfail Bematech_FI_SubTotal 0 once after 1\n");
    _REG_JQIMP_ITEM_CUPOM item = Item("002", "FEIJAO", "03", 79900, 15000, 0, true);
    // The export must still answer true: the printer has the item, and a false would invite the
    // till to sell it twice.
    ASSERT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 119900);
    // Both faults were set for one use, so this reading works again and shows the item really is
    // on the coupon: 10,00 + 11,99.
    EXPECT_EQ(SubTotalAgora(), 100000 + 119900);
}

// The opposite case: with no subtotal before the sale, nothing may be sent to the printer. The
// refusal, the zero total and the last item number all have to agree on that.
TEST_F(BematechVenda, PrimeiraLeituraDoSubtotalQueFalhaNaoVende) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("fail Bematech_FI_SubTotal 0 once\n");
    _REG_JQIMP_ITEM_CUPOM item = Item("001", "ARROZ", "01", 100000, 10000, 0);
    EXPECT_FALSE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 0);
    // Starts at 99 so that the 0 expected below can only have been written by the call.
    WORD ultimo = 99;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 0);
}

TEST_F(BematechVenda, ItemAceitoComBitDeStatusContaComoVendido) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // Paper low with the coupon open, and an unrelated bit: either way the
    // printer took the item, so the sale succeeds after the status window.
    for (const char* status : {"status 64 0\n", "status 16 0\n"}) {
        SCOPED_TRACE(status);
        Controle(status);
        // Clears the recorded windows, so that the checks of the first and last event see this
        // pass alone.
        m_janelas->Limpa();
        char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
             desconto[] = "0";
        EXPECT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
        const auto eventos = m_janelas->Eventos();
        // At least three events are needed: the window made, its text set and the window closed.
        // The first and last are checked by name, which leaves room for more texts between them.
        ASSERT_GE(eventos.size(), 3u);
        EXPECT_EQ(eventos.front(), "cria 3006");
        EXPECT_NE(eventos[1].find("Status 1 = "), std::string::npos);
        EXPECT_EQ(eventos.back(), "fecha 3006");
        EXPECT_EQ(Esperas().back(), 7000u);
    }
    // Clears the status before the counter is read, so that the reading meets a printer with
    // nothing to report.
    Controle("");
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    // One item for each of the two statuses: neither sale was lost or repeated.
    EXPECT_EQ(ultimo, 2);
}

// Each return code must fail the sale and open exactly one message window. Code -99 stands for a
// code with no text of its own and still opens the window, with an empty message.
TEST_F(BematechVenda, CodigosDeFalhaDaVendaMostramSuaMensagem) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    struct Caso {
        int codigo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {0, "Erro de comunicação."},
        {-2, "Parâmetro inválido na função."},
        {-3, "Alíquota não programada."},
        {-4, "Arquivo de configuração BemaFI32.ini não encontrado no diretório do sistema."},
        {-5, "Erro ao abrir a porta de comunicação. "},
        {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2). "},
        {-99, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        Controle("fail Bematech_FI_VendeItem " + std::to_string(c.codigo) + "\n");
        m_janelas->Limpa();
        // The arrays are made anew in each pass because a text sale can write its cut texts back
        // into them.
        char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
             desconto[] = "0";
        EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
        // The whole list is compared, so a second window or a status window after the failure
        // would also break the test.
        EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{std::string("modal 3000: ") + c.mensagem}));
    }
    // A missing function fails without a message.
    Controle("missing Bematech_FI_VendeItem\n");
    m_janelas->Limpa();
    char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
         desconto[] = "0";
    EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

// The caller's arrays show what the sale did with them: texts are shortened in place, whereas a
// number that does not fit stops the sale.
TEST_F(BematechVenda, VendaEmTextoCortaEscreveDeVoltaERecusaNumerosLongos) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // Exactly 30 characters: sent whole as the longer description, then cut to 29.
    char codigo[] = "12345678901234567", descricao[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", aliquota[] = "01",
         quantidade[] = "2", preco[] = "150", desconto[] = "0";
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    // The seventeen characters of the code come back cut to thirteen, in the caller's own array.
    EXPECT_STREQ(codigo, "1234567890123");
    EXPECT_STREQ(descricao, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    EXPECT_NE(Fita().find("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), std::string::npos);
    // Two units at 1,50: the price "150" is read with the two decimals given in the call.
    EXPECT_EQ(SubTotalAgora(), 30000);

    // A whole quantity of five digits would be cut to a tenth of itself: refused.
    char quantidade2[] = "12345";
    char codigo2[] = "002", descricao2[] = "FEIJAO";
    EXPECT_FALSE(VendeItem(codigo2, descricao2, aliquota, false, quantidade2, 2, preco, true, desconto));
    // A refused quantity is left as the till wrote it; only an accepted sale may change its
    // arguments.
    EXPECT_STREQ(quantidade2, "12345");
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 1);
    // The refusal opens no window, unlike the failures that the printer itself reports.
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

TEST_F(BematechVenda, ValoresLongosDemaisSaoRecusados) {
    ASSERT_TRUE(AberturaDoDia());
    const std::string antes = Fita();
    // 15 digits: cut to 14 it would be a tenth of the amount.
    EXPECT_FALSE(Sangria(CY{.int64 = 10000000000000000LL}));
    EXPECT_FALSE(Suprimento(CY{.int64 = 10000000000000000LL}, "Dinheiro"));
    // The tape is compared whole, so that anything printed for the two refused amounts would show.
    EXPECT_EQ(Fita(), antes);
    ASSERT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
    ASSERT_TRUE(Sangria(Reais(1000)));
    // The opening, the supply and the withdrawal make three. A refused operation that had reached
    // the printer would raise the number.
    EXPECT_EQ(Texto(NumeroOperacoesNaoFiscais), "000003");
}

TEST_F(BematechVenda, FechamentoPorPercentualResumidoEVinculado) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char unidade[] = "KG";
    ASSERT_TRUE(UsaUnidadeMedida(unidade));
    VendeConfere(Item("1", "ARROZ", "01", 1000000, 10000, 0), 1000000, nullptr);
    // This item exists to be cancelled: number 0 must take out the newest one and leave the 100,00
    // untouched.
    VendeConfere(Item("2", "BALA", "01", 10000, 10000, 0), 10000, nullptr);
    ASSERT_TRUE(CancelaItem(0));   // the last item
    EXPECT_EQ(SubTotalAgora(), 1000000);
    // 12,5 % off 100,00.
    ASSERT_TRUE(IniciaFechamentoCupom(false, false, CY{.int64 = 125000}));
    // The percentage 125000 means 12,5, so 12,50 comes off 100,00 and 87,50 is left. The payment
    // of "8750" below settles it exactly, with no change.
    EXPECT_EQ(SubTotalAgora(), 875000);
    char forma[] = "Cartão Débito", valor[] = "8750", desc[] = "DEBITO";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, desc));
    char msg[] = "";
    ASSERT_TRUE(TerminaFechamentoCupom(msg));

    // The linked receipt: texts cut and written back; a COO of seven digits refused.
    char forma2[] = "Cartão Débito", valor2[] = "", cooLongo[] = "1234567";
    // Cut to six digits, the number would point to another coupon. The array must also stay as it
    // was after the refusal.
    EXPECT_FALSE(AbreComprovanteNaoFiscalVinculado(forma2, valor2, cooLongo));
    EXPECT_STREQ(cooLongo, "1234567");
    char forma3[] = "Cartão Débito    XYZ", coo[] = "";
    // An empty amount and an empty coupon number are accepted here. The form comes back cut to
    // sixteen characters, its trailing blanks kept.
    ASSERT_TRUE(AbreComprovanteNaoFiscalVinculado(forma3, valor2, coo));
    EXPECT_STREQ(forma3, "Cartão Débito   ");
    char texto[] = "VIA DO CLIENTE";
    // The text has to be sent between the opening and the closing of the linked receipt.
    ASSERT_TRUE(UsaComprovanteDebitoCredito(texto));
    ASSERT_TRUE(FechaComprovanteNaoFiscalVinculado());
    EXPECT_NE(Fita().find("VIA DO CLIENTE"), std::string::npos);

    // A summary closing pays the whole total with one form.
    ASSERT_TRUE(AbreCupom("", "", ""));
    VendeConfere(Item("3", "LEITE", "II", 40000, 10000, 0), 40000, nullptr);
    char dinheiro[] = "Dinheiro", mensagem[] = "VOLTE SEMPRE";
    ASSERT_TRUE(FechaCupomResumido(dinheiro, mensagem));
    // Starts as true, so that the false checked below must come from the call.
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000002");

    char primeiro[16] = {}, ultimo[16] = {};
    ASSERT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
    EXPECT_STREQ(primeiro, "000001");
    // The last number of the range must be that of the newest document, so it is compared with the
    // live counter and not with a fixed text.
    EXPECT_STREQ(ultimo, Texto(NumeroCupom).c_str());
    char data[16] = {}, hora[16] = {};
    ASSERT_TRUE(DataHoraImpressora(data, hora));
    // Day, month and two-digit year: the simulated clock stands at 10 March 2026, nine in the
    // morning.
    EXPECT_STREQ(data, "100326");
    EXPECT_STREQ(hora, "090000");
    ASSERT_TRUE(CancelaCupom());   // the last coupon, after it closed
}

TEST_F(BematechVenda, AjustesDoDiaFechado) {
    // Starts as true, since the first answer expected is false. The setting is then changed and
    // read again while no day has been opened.
    bool verao = true;
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_FALSE(verao);
    ASSERT_TRUE(ProgramaHorarioVerao());
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_TRUE(verao);
    char nome[] = "TOVRA ECF";
    EXPECT_TRUE(NomeAplicativo(nome));
    EXPECT_TRUE(ImprimeConfiguracoesImpressora());
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(FechamentoDoDia(false));
    // The next morning (today's reduction blocks the printer for the day).
    GravaArquivo(ZtPath("ecfsim/control"), "clock 2026-03-11 08:00:00\n");
    CBematechMP40FI impressora;   // no export leads to the summary map
    EXPECT_EQ(impressora.MapaResumo(), 0);
    EXPECT_NE(Fita().find("RELATORIO GERAL"), std::string::npos);
}

TEST_F(BematechVenda, TextoDoStatusDaImpressora) {
    std::string texto;
    EXPECT_TRUE(RetornoImpressora(&texto));
    EXPECT_EQ(texto, "ACK = 6\r\n");
    Controle("status 66 0\n");
    // 66 is 64 + 2, two bits and so two messages under one heading. The export answers false
    // although the text was read.
    EXPECT_FALSE(RetornoImpressora(&texto));
    EXPECT_EQ(texto, "ACK = 6\r\n\r\nStatus 1 = 66\r\n----------------\r\nCupom aberto\r\nPouco Papel\r\n");
    Controle("status 0 17\n");
    // 17 is 16 + 1 in the second status: again two lines, now under the heading of Status 2.
    EXPECT_FALSE(RetornoImpressora(&texto));
    EXPECT_EQ(texto, "ACK = 6\r\n\r\nStatus 2 = 17\r\n----------------\r\nComando não executado\r\n"
                     "Alíquota não programada\r\n");
    Controle("fail Bematech_FI_RetornoImpressora 0\n");
    EXPECT_FALSE(RetornoImpressora(&texto));
    EXPECT_EQ(texto, "ACK = 0 Comando inválido.");
}

// One walk through the tables and identity of the printer. Table indices count from 1, and the
// entries programmed here must show up when the table is read again.
TEST_F(BematechVenda, AliquotasFormasTotalizadoresEIdentificacao) {
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
    // Rates are in hundredths of a per cent: 1800 is 18,00 %. The fifth, 500, is the one expected
    // to come back marked as not ICMS.
    const uint16_t taxas[] = {1800, 1200, 700, 2500, 500};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(aliquotas[i].iAliquota, taxas[i]);
        EXPECT_EQ(aliquotas[i].cIndice, i + 1);
        EXPECT_EQ(aliquotas[i].cEhICMS, i == 4 ? 0 : 1);
    }
    bool cadastrada = false;
    _REG_JQIMP_ALIQUOTA iss{};
    iss.iAliquota = 500;
    iss.cEhICMS = 0;
    ASSERT_TRUE(AliquotaEstaCadastrada(iss, cadastrada));
    EXPECT_TRUE(cadastrada);
    // Zero and 10000 lie just outside the four digits of a rate; the table must grow by one entry
    // only, from the 1700 below.
    EXPECT_FALSE(ProgramaAliquota(0, false));
    EXPECT_FALSE(ProgramaAliquota(10000, false));
    ASSERT_TRUE(ProgramaAliquota(1700, false));
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    EXPECT_EQ(aliquotas.size(), 6u);
    // Without the ISS indexes the list stays empty.
    Controle("missing Bematech_FI_VerificaIndiceAliquotasIss\n");
    // The list was full a moment ago, so an empty one proves that the failure also clears what the
    // caller held.
    EXPECT_FALSE(RetornoAliquotas(aliquotas));
    EXPECT_TRUE(aliquotas.empty());
    Controle("");

    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_GE(formas.size(), 5u);
    EXPECT_STREQ(formas[0].cDescricao, "Dinheiro");
    EXPECT_EQ(formas[0].cVinculado, 0);
    EXPECT_STREQ(formas[2].cDescricao, "Cartão Crédito");
    EXPECT_EQ(formas[2].cIndice, 3);
    EXPECT_EQ(formas[2].cVinculado, 1);
    EXPECT_FALSE(ProgramaFormaPagto("", false));
    ASSERT_TRUE(ProgramaFormaPagto("Vale Refeicao", true));
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    EXPECT_STREQ(formas.back().cDescricao, "Vale Refeicao");

    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(Suprimento(Reais(5000), ""));
    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totais;
    ASSERT_TRUE(RetornaTotalizadoresNaoFiscais(totais));
    ASSERT_GE(totais.size(), 2u);
    EXPECT_STREQ(totais[0].cDescricao, "Sangria");
    EXPECT_STREQ(totais[1].cDescricao, "Suprimento");
    // The supply of 5000 cents, 50,00, must be found under its own totalizer, the second of the
    // table.
    EXPECT_EQ(totais[1].vValor.int64, 500000);
    EXPECT_EQ(totais[1].cIndice, 2);

    char serie[32] = {};
    ASSERT_TRUE(PegaNumeroSerie(serie));
    EXPECT_STREQ(serie, "BESIM000002");
    char cnpj[32] = {};
    ASSERT_TRUE(PegaCNPJ(cnpj));
    EXPECT_STREQ(cnpj, "11.222.333/0001-81");
    EXPECT_FALSE(PegaCNPJ(nullptr));
    std::string tipo;
    ASSERT_TRUE(VerificaTipoImpressoraStr(&tipo));
    EXPECT_EQ(tipo, "Impressora fiscal, gaveta, cutter. ");
    EXPECT_EQ(Texto(NumeroSubstituicoesProprietario), "0001");
    EXPECT_EQ(Texto(NumeroCaixa), "001");
    EXPECT_EQ(Texto(NumeroLoja), "0001");
    EXPECT_EQ(Texto(VersaoFirmware), "01.00.02");

    WORD data = 0;
    DWORD hora = 0;
    ASSERT_TRUE(DataHoraImpressora(data, hora));
    EXPECT_EQ(data, MontaDMA(10, 3, 2026));
    // The time is a number in the form HHMMSS, so 09:00:00 loses its leading zero and reads 90000.
    EXPECT_EQ(hora, 90000u);
    WORD movimento = 0;
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento, MontaDMA(10, 3, 2026));

    // Starts as true so that the closed answer is seen to come from the printer; the drawer is
    // then opened and read again.
    bool gaveta = true;
    ASSERT_TRUE(VerificaEstadoGaveta(gaveta));
    EXPECT_FALSE(gaveta);
    ASSERT_TRUE(AcionaGaveta());
    ASSERT_TRUE(VerificaEstadoGaveta(gaveta));
    EXPECT_TRUE(gaveta);
}

// On this model the three counters answer success and leave the buffer alone. A till must
// therefore not take success as proof that a number was written.
TEST_F(BematechVenda, ModeloSemMFDPulaOsContadoresMFD) {
    Controle("model MP20FI II\n");
    char contador[16] = "intocado";
    EXPECT_TRUE(ContadorCupomFiscal(contador));
    EXPECT_STREQ(contador, "intocado");
    EXPECT_TRUE(ContadorRelatoriosGerenciais(contador));
    EXPECT_TRUE(ContadorComprovantesCredito(contador));
    EXPECT_STREQ(contador, "intocado");
    // The plain serial-number function serves the older models.
    char serie[32] = {};
    ASSERT_TRUE(PegaNumeroSerie(serie));
    EXPECT_STREQ(serie, "BESIM000002");
    // A model that cannot be read: success with nothing copied.
    Controle("fail Bematech_FI_ModeloImpressora 0 always\n");
    char intocado[32] = "intocado";
    EXPECT_TRUE(PegaNumeroSerie(intocado));
    EXPECT_STREQ(intocado, "intocado");
}

// A missing function fails its own call and nothing else: the same reading works as soon as the
// control text is cleared.
TEST_F(BematechVenda, FuncaoAusenteOuBibliotecaAusenteFalham) {
    Controle("missing Bematech_FI_LeituraX\n");
    EXPECT_FALSE(LeituraX());
    Controle("");
    EXPECT_TRUE(LeituraX());
    Controle("silent\n");
    EXPECT_FALSE(VerificaImpressoraLigada());
}

TEST(BematechFabrica, TodoModeloBematechCriaOMP40FI) {
    // This test has no fixture, so it makes its own temporary root before asking for the models.
    ZtTempRoot raiz;
    for (const char* modelo : {"Bematech MP-4000 TH FI", "Bematech MP-2100 TH FI", "Bematech MP-20 FI II"}) {
        SCOPED_TRACE(modelo);
        const MarcaImpressora marca = MarcaDoModelo(modelo);
        // Asserted and not merely expected, because the creator is called a few lines below.
        ASSERT_TRUE(static_cast<bool>(marca.criador));
        EXPECT_EQ(marca.classe, "CBematechMP40FI");
        auto impressora = marca.criador();
        // The class name above is only text; the cast proves the type of the object that was made.
        EXPECT_NE(dynamic_cast<CBematechMP40FI*>(impressora.get()), nullptr);
    }
}

}  // namespace
