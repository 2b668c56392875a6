// The Sweda driver through the library's exports, as the till calls them,
// against the simulated Sweda printer: the sale, the status, the payment
// forms, the serial number and the slots that do not reach the printer.
#include "printer/drivers/sweda/Sweda.h"

#include <gtest/gtest.h>

#include "printer/core/Fabrica.h"
#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"

using namespace bemafamilia_teste;

namespace {

// Exercises the driver as a till would, from choosing the class by model name to complete sales
// and cash movements. The fixture supplies the simulated printer, its tape, the scripted failures
// and the record of windows and waits, and the tests read their results from these. Many tests arm
// a one-time failure and then look at which later call consumes it: that shows whether an earlier
// call reached the printer. Record amounts are in ten-thousandths of a real, while text amounts
// are plain digits in cents.
class SwedaTeste : public BemaFamiliaTeste {
protected:
    SwedaTeste() : BemaFamiliaTeste(kSwedaTeste) {}
};

// The class is found from the full model name; the bare word "sweda" yields an empty class name.
// The creator is checked as well, since a name without one could not produce a driver.
TEST(SwedaFabrica, ModeloSwedaCriaOCSweda) {
    EXPECT_EQ(MarcaDoModelo("Sweda IF ST200").classe, "CSweda");
    EXPECT_TRUE(MarcaDoModelo("Sweda IF ST200").criador);
    EXPECT_EQ(MarcaDoModelo("sweda").classe, "");
}

TEST_F(SwedaTeste, UmCupomInteiroComUnidadeDescontosETroco) {
    ASSERT_TRUE(AbrePortaSerial());
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(AbreCupom("12345678909", "Fulano de Tal", "Rua A, 1"));
    bool aberto = false;
    // The result tells whether the question was answered; the answer itself comes back through the
    // pointer.
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);

    _REG_JQIMP_ITEM_CUPOM a{}, b{};
    // The price 10.9990 is cut to 10.99 before it is multiplied, so two units give 21.98 and not
    // 22.00. The second item is 7.99 times 1.5, or 11.985, and its total must come out as 11.99.
    VendeConfere(Item("001", "ARROZ", "01", 109990, 20000, 0), 219800, &a);
    EXPECT_EQ(a.vPrecoUnitario.int64, 109900);
    // With a unit and a description longer than 29: both are sent first.
    VendeConfere(Item("002", "FEIJAO CARIOCA TIPO UM PACOTE DE UM QUILO", "03", 79900, 15000, 0, true, false, "KG"),
                 119900, &b);
    // The tape is read again here because both the long description and the unit must have reached
    // the paper.
    const std::string fita = Fita();
    EXPECT_NE(fita.find("FEIJAO CARIOCA TIPO UM PACOTE DE UM QUILO"), std::string::npos);
    EXPECT_NE(fita.find("KG"), std::string::npos);

    // Text form: the discounts go as digits, no comma.
    char codigo[] = "004", descricao[] = "OLEO", aliquota[] = "01", quantidade[] = "1", preco[] = "1000";
    // A value discount is in cents: 10.00 less 1.50 leaves 8.50, or 85000 in the subtotal's
    // ten-thousandths.
    char descontoValor[] = "150";
    int64_t antes = SubTotalAgora();
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, descontoValor));
    EXPECT_EQ(SubTotalAgora() - antes, 850 * 100);
    // A percentage has two implied decimals: 1250 is 12.50%, which takes 1.25 from 10.00 and
    // leaves 8.75.
    char descontoPercentual[] = "1250";
    // The subtotal is read again so that the difference covers this sale alone.
    antes = SubTotalAgora();
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, false, descontoPercentual));
    EXPECT_EQ(SubTotalAgora() - antes, 875 * 100);
    EXPECT_TRUE(m_janelas->Eventos().empty());

    ASSERT_TRUE(CancelaItem(0));
    ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(200)));
    // Fifty reais, more than the coupon comes to after the cancellation, so that the tape has
    // change to show.
    char forma1[] = "Dinheiro", valor1[] = "5000", desc1[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma1, valor1, desc1));
    char mensagem[] = "Obrigado";
    ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    EXPECT_NE(Fita().find("TROCO"), std::string::npos);
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000001");   // the day's first fiscal coupon

    // The amount of a form is asked by name.
    char valor[32] = {};
    ASSERT_TRUE(ValorFormaPagamento("dinheiro", valor));
    EXPECT_EQ(Centavos(valor), 5000);
    // Pins the format to two decimals: in "50,00" the comma is at position 2 of 5 characters. A
    // text without a comma fails as well.
    EXPECT_EQ(std::string(valor).find(','), std::string(valor).size() - 3);
    // The marker shows that asking for an unknown form fails without touching the caller's buffer.
    std::strcpy(valor, "intocado");
    EXPECT_FALSE(ValorFormaPagamento("Vale", valor));
    EXPECT_STREQ(valor, "intocado");
    ASSERT_TRUE(FechaPortaSerial());
}

TEST_F(SwedaTeste, DescricaoLongaRecusadaNaoVende) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char codigo[] = "001", aliquota[] = "01", quantidade[] = "1", preco[] = "100", desconto[] = "0";
    char longa[] = "DESCRICAO COM QUARENTA CARACTERES EXATOS";
    ASSERT_EQ(std::string(longa).size(), 40u);
    // Forty characters exceed the 29 that an item carries by itself, so the driver must ask for
    // the extension first and meets this refusal.
    Controle("fail " + Funcao("AumentaDescricaoItem") + " 0 once\n");
    EXPECT_FALSE(VendeItem(codigo, longa, aliquota, false, quantidade, 2, preco, true, desconto));
    EXPECT_TRUE(m_janelas->Eventos().empty());   // no message
    // Starts at 99 so that the 0 read below is known to come from the call.
    WORD ultimo = 99;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 0);
    // 29 characters: no extension is asked for (the refusal stays unused).
    char curta[] = "DESCRICAO DE VINTE E NOVE CAR";
    ASSERT_EQ(std::string(curta).size(), 29u);
    // Armed again because the first refusal was consumed by the long description. If 29 characters
    // asked for an extension, this sale would fail.
    Controle("fail " + Funcao("AumentaDescricaoItem") + " 0 once\n");
    EXPECT_TRUE(VendeItem(codigo, curta, aliquota, false, quantidade, 2, preco, true, desconto));
    // Record form: the refused extension stops the sale too.
    _REG_JQIMP_ITEM_CUPOM item = Item("002", "DESCRICAO COM QUARENTA CARACTERES EXATOS", "01", 10000, 10000, 0);
    // The refusal left over from the short sale is consumed here, so this failure also confirms
    // that the short sale never used it.
    EXPECT_FALSE(VendeItem(item));
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    // Of the three attempts just the 29-character one was sold.
    EXPECT_EQ(ultimo, 1);
}

TEST_F(SwedaTeste, UnidadeRecusadaParaAntesDaVenda) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // Two refusals are armed, one for the unit and one for the sale, so the order in which they
    // are consumed shows how far each attempt got.
    Controle("fail " + Funcao("UsaUnidadeMedida") + " 0 once\nfail " + Funcao("VendeItem") + " 0 once\n");
    _REG_JQIMP_ITEM_CUPOM item = Item("001", "ARROZ", "01", 10000, 10000, 0, false, false, "KG");
    EXPECT_FALSE(VendeItem(item));
    // The refused sale was never asked for: its injected failure is still due.
    item = Item("001", "ARROZ", "01", 10000, 10000, 0);
    // Without a unit the sale is asked for at once and meets the second refusal; the next attempt
    // finds none left and sells.
    EXPECT_FALSE(VendeItem(item));
    ASSERT_TRUE(VendeItem(item));
    // The record comes back with its total filled in: 1.00 times one unit is 10000.
    EXPECT_EQ(item.vTotalItem.int64, 10000);
}

// The limit is on the number of digits, not on the amount: 00000150 and 0000150 both mean 1.50,
// but the first has eight digits and is refused. Likewise 01250 has five digits where a percentage
// takes four.
TEST_F(SwedaTeste, DescontoTextoCortadoASeteOuQuatro) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100000";
    char desconto8[] = "00000150";   // longer than the 7 of a value discount: refused, not cut
    EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto8));
    char desconto7[] = "0000150";
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto7));
    char percentual5[] = "01250";
    EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, false, percentual5));
}

TEST_F(SwedaTeste, FormasDePagamentoListaEsvaziadaAntes) {
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    // The simulated printer starts with five forms; the later count of six depends on this.
    ASSERT_EQ(formas.size(), 5u);
    // Asked twice with the same list, each form appears once.
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_EQ(formas.size(), 5u);
    EXPECT_STREQ(formas[0].cDescricao, "Dinheiro");
    ASSERT_TRUE(ProgramaFormaPagto("Vale Alimentacao Extra", false));
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_EQ(formas.size(), 6u);
    // "Vale " and "Alimentaca" make 5 plus 10 characters, so the rest of the name is dropped.
    EXPECT_STREQ(formas[5].cDescricao, "Vale Alimentaca");   // cut to 15
}

TEST_F(SwedaTeste, RetornoImpressoraDecodificaOuFalhaDeUmaVez) {
    std::string retorno;
    ASSERT_TRUE(RetornoImpressora(&retorno));
    EXPECT_EQ(retorno, "ACK = 6\r\n");
    Controle("status 64 1\n");
    // A pending status makes the call return false although the text is filled in. Here 64 in the
    // first byte gives the paper warning and 1 in the second the command not executed.
    EXPECT_FALSE(RetornoImpressora(&retorno));
    EXPECT_NE(retorno.find("Status 1 = 64"), std::string::npos);
    EXPECT_NE(retorno.find("Pouco Papel"), std::string::npos);
    EXPECT_NE(retorno.find("Comando não executado"), std::string::npos);
    Controle("fail " + Funcao("RetornoImpressora") + " 0 once\n");
    // Separates the two kinds of false: when the status cannot be read at all, the caller's text
    // is left alone.
    retorno = "intocado";
    EXPECT_FALSE(RetornoImpressora(&retorno));
    EXPECT_EQ(retorno, "intocado");
}

TEST_F(SwedaTeste, VendaAceitaComStatusMostraJanelaEVende) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("status 64 0\n");
    char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
         desconto[] = "0";
    // A warning does not undo a sale the printer accepted: the window appears, stays for the 7000
    // ms wait and closes, and the result is still true.
    EXPECT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    const auto eventos = m_janelas->Eventos();
    // Leaves room for at least one event between creating and closing the window.
    ASSERT_GE(eventos.size(), 3u);
    EXPECT_EQ(eventos.front(), "cria 3006");
    EXPECT_EQ(eventos.back(), "fecha 3006");
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{7000}));
    // A failed status read is shown the same way.
    Controle("fail " + Funcao("RetornoImpressora") + " 0 once\n");
    // Forgets the first sale's windows; otherwise front() would still show its event and prove
    // nothing about this one.
    m_janelas->Limpa();
    EXPECT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    EXPECT_EQ(m_janelas->Eventos().front(), "cria 3006");
    // A refused sale: the message of its code; -4 has none on this brand.
    Controle("fail " + Funcao("VendeItem") + " -4 once\n");
    m_janelas->Limpa();
    EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    // A refusal produces one modal window and none of the timed kind, so the list is compared
    // whole.
    EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{"modal 3000: "}));
}

TEST_F(SwedaTeste, NumeroDeSeriePeloModelo) {
    char serie[32] = {};
    ASSERT_TRUE(PegaNumeroSerie(serie));
    EXPECT_STREQ(serie, "SWSIM000002");   // the padding trimmed
    // No model answer: the caller's own text, trimmed.
    Controle("fail " + Funcao("VerificaModeloEcf") + " 0 once\n");
    // The buffer is both input and output: when the model is not answered, what the caller left in
    // it becomes the serial number.
    char proprio[32] = "  ABC123   ";
    ASSERT_TRUE(PegaNumeroSerie(proprio));
    EXPECT_STREQ(proprio, "ABC123");
    // With the model answered, a failed serial reading has no such fallback and the call fails.
    Controle("fail " + Funcao("NumeroSerieMFD") + " 0 once\n");
    EXPECT_FALSE(PegaNumeroSerie(serie));
}

TEST_F(SwedaTeste, SlotsSemImpressoraEGuilhotina) {
    // With the printer silent, a slot that still returns true cannot have depended on its answer.
    Controle("silent\n");
    bool (*const contadores[])(char*) = {ContadorComprovantesCredito, NumeroOperacoesNaoFiscais,
                                         ContadorRelatoriosGerenciais, NomeAplicativo};
    for (auto f : contadores) {
        // Each function gets a fresh marked buffer, so a write by one cannot hide behind another.
        char buffer[16] = "intocado";
        EXPECT_TRUE(f(buffer));
        EXPECT_STREQ(buffer, "intocado");
    }
    char ccf[16] = "intocado";
    EXPECT_FALSE(ContadorCupomFiscal(ccf));   // the coupon counter is the printer's
    char unidade[] = "KG";
    EXPECT_FALSE(UsaUnidadeMedida(unidade));   // this one reaches the printer
    Controle("");
    EXPECT_TRUE(UsaUnidadeMedida(unidade));
    // The printer answers again by now, so the guillotine is refused for either argument even with
    // a working printer.
    EXPECT_FALSE(AcionaGuilhotina(true));
    EXPECT_FALSE(AcionaGuilhotina(false));
    // Starts as true so that the false below must have been written by the call.
    bool semPapel = true;
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);
    Controle("paper out\n");
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_TRUE(semPapel);
}

TEST_F(SwedaTeste, LarguraDosValoresDeSangriaESuprimento) {
    ASSERT_TRUE(AberturaDoDia());
    // One cent is 100 units of CY, so this is 999999999999999 cents, one digit more than the 14
    // that either field holds.
    const CY quinze{.int64 = 999999999999999LL * 100};   // 15 digits
    Controle("fail " + Funcao("Sangria") + " 0 once\nfail " + Funcao("Suprimento") + " 0 once\n");
    // Both oversized amounts must be refused before the printer is called. The ordinary amounts
    // that follow then meet the injected refusals, and the last two calls succeed.
    EXPECT_FALSE(Sangria(quinze));
    EXPECT_FALSE(Suprimento(quinze, "Dinheiro"));
    EXPECT_FALSE(Sangria(Reais(100)));
    EXPECT_FALSE(Suprimento(Reais(100), "Dinheiro"));
    EXPECT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
    EXPECT_TRUE(Sangria(Reais(100)));
}

TEST_F(SwedaTeste, SemPastaDeArquivosNoIniNadaQueDelaDependa) {
    // Rewrites the ini with a port but without the DIRETORIO key that names the file folder.
    GravaArquivo(m_instalacao + "SWC.ini", "[SWEDA]\r\nPORTA=COM2\r\n");
    std::string caminho = "x";
    EXPECT_FALSE(PegaPathArqRetorno(&caminho));
    tagREG_REL_TROCA_OPERADOR troca{};
    // The return file and the memory image live in that folder, so the serial reading and the
    // reproduced files fail along with the path itself.
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm.txt"), 2, 1, 4));
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(1, 1, ZtPath("mf.txt")));
}

}  // namespace
