// Set-up and sale through the library's exports against the simulated Daruma
// printer; the lists and the few paths the simulator cannot reach on the driver
// class itself.
#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/registry/ZTRegistry.h"
#include "printer/drivers/daruma/Daruma.h"
#include "printer/drivers/daruma/DarumaComum.h"
#include "printer/drivers/daruma/testing/DarumaTeste.h"

using namespace daruma_teste;

namespace {

// Gives the sale tests a finished coupon. A failed ASSERT inside the helper leaves only the
// helper, and the calling test goes on.
class DarumaVenda : public DarumaTeste {
protected:
    // A coupon of three items, one of them cancelled, paid in cash with change.
    void CupomCompleto() {
        ASSERT_TRUE(AbreCupom("  123.456.789-09 ", "CLIENTE", "RUA A"));
        auto arroz = Item("1", "ARROZ", "01", 100000, 20000, 20000);   // 10,00 x 2 - 2,00
        ASSERT_TRUE(VendeItem(arroz));
        EXPECT_EQ(arroz.vTotalItem.int64, 180000);
        char codigo[] = "2", descricao[] = "FEIJAO", aliquota[] = "02", quantidade[] = "1500", preco[] = "400",
             desconto[] = "0";
        ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, true, quantidade, 2, preco, true, desconto));   // 6,00
        auto bala = Item("3", "BALA", "01", 10000, 10000, 0);
        ASSERT_TRUE(VendeItem(bala));
        EXPECT_EQ(bala.vTotalItem.int64, 10000);
        // The third item is taken off again, so the coupon is worth 18,00 + 6,00 = 24,00, although
        // BALA stays on the tape.
        ASSERT_TRUE(CancelaItem(3));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(0)));
        // The payment is text in cents: "5000" is 50,00, which leaves 26,00 of change.
        char forma[] = "Dinheiro", valor[] = "5000", vazio[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, vazio));
        char mensagem[] = "VOLTE SEMPRE";
        ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    }
};

// Checks the settings that creating the driver in SetUp wrote to the registry; nothing else in the
// test writes them.
TEST_F(DarumaVenda, PadroesDoFrameworkGravadosAoCriar) {
    struct Caso {
        const char* chave;
        const char* nome;
        const char* valor;
    };
    const Caso casos[] = {
        {kChaveDarumaSTART, "TipoRegistro", "2"},
        {kChaveDarumaSTART, "Produto", "ECF"},
        {kChaveDarumaECF, "AguardarBitmapRZ", "1"},
        {kChaveDarumaECF, "ArredondarTruncar", "T"},
        {kChaveDarumaECF, "Auditoria", "1"},
        {kChaveDarumaECF, "ControleAutomatico", "1"},
        {kChaveDarumaECF, "MensagemApl2", ""},
        {kChaveDarumaECF, "ReducaoZAutomatica", "0"},
        {"Software\\Daruma\\ECF\\CF", "TamanhoMinimoDescricao", "00"},
        {"Software\\Daruma\\ECF\\REDUCAOZ", "TimeOutReducaoZ", "1000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starts as something no case expects. One of the expected values is empty, and a read
        // that wrote nothing would otherwise pass for it.
        std::string valor = "?";
        EXPECT_TRUE(GetInfRegHKey(HKEY_LOCAL_MACHINE, c.chave, c.nome, &valor));
        EXPECT_EQ(valor, c.valor);
    }
    // The "T" written above for ArredondarTruncar is what makes the driver report truncation.
    bool trunca = false;
    EXPECT_TRUE(VerificaTruncamento(trunca));
    EXPECT_TRUE(trunca);
}

// A setting changed by hand is honoured while the driver lives but lost at the next
// initialization, which writes "T" over the "A".
TEST_F(DarumaVenda, CadaCriacaoGravaOsPadroesDeNovo) {
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "ArredondarTruncar", "A"));
    bool trunca = true;
    EXPECT_TRUE(VerificaTruncamento(trunca));
    EXPECT_FALSE(trunca);
    ASSERT_TRUE(InicializaImpressoraFiscal());
    EXPECT_EQ(Registro(kChaveDarumaECF, "ArredondarTruncar"), "T");
}

TEST_F(DarumaVenda, SemAFuncaoDeGravarNadaEGravadoMasODriverExiste) {
    ASSERT_TRUE(FinalizaImpressoraFiscal());
    // SetUp has already created the driver once and written these values, so they must go first,
    // or the check below would find the old ones.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kChaveDarumaSTART);
    Controle("missing regAlterarValor_Daruma\n");
    // Failing to write the defaults does not keep the driver from being created. A call that
    // depends on writing a setting, such as NomeAplicativo, fails later by itself.
    ASSERT_TRUE(InicializaImpressoraFiscal());
    EXPECT_EQ(ClasseImpressoraAtual(), "CDaruma");
    std::string valor;
    EXPECT_FALSE(GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaSTART, "TipoRegistro", &valor));
    char nome[] = "TOVRA";
    EXPECT_FALSE(NomeAplicativo(nome));
}

TEST_F(DarumaVenda, APortaVemDaConfiguracaoDoFramework) {
    ASSERT_TRUE(AbrePortaSerial());
    ASSERT_TRUE(LeituraX());
    // The printer answering is the one of the configured port.
    EXPECT_TRUE(Existe(PastaImpressora() + "tape.txt"));
    // No tape for COM1 means the driver did not fall back to another port.
    EXPECT_FALSE(Existe(ZtPath("ecfsim/daruma-COM1/tape.txt")));
    // The port setting cannot be read: the port is not opened.
    Controle("fail regRetornaValorChave_DarumaFramework -5 once\n");
    EXPECT_FALSE(AbrePortaSerial());
    ASSERT_TRUE(FechaPortaSerial());
}

TEST_F(DarumaVenda, CupomInteiro) {
    CupomCompleto();
    const std::string fita = Fita();
    for (const char* texto : {"ARROZ", "FEIJAO", "BALA", "VOLTE SEMPRE", "TROCO"}) {
        SCOPED_TRACE(texto);
        EXPECT_NE(fita.find(texto), std::string::npos);
    }
    // Starts as the opposite of the expected answer, so a call that succeeds without writing it is
    // noticed.
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000001");
    // 18,00 + 6,00 = 24,00 paid with 50,00: the form's day total and the change.
    char valor[32];
    // Filled with a character that is not zero, so a text returned without its terminator would
    // fail the comparison.
    std::memset(valor, 'X', sizeof valor);
    ASSERT_TRUE(ValorFormaPagamento("Dinheiro", valor));
    EXPECT_STREQ(valor, "00000000050,00");
    ASSERT_TRUE(ValorFormaPagamento("Troco", valor));
    EXPECT_STREQ(valor, "00000000026,00");
    // The name must match exactly: one trailing space is enough for the form not to be found.
    EXPECT_FALSE(ValorFormaPagamento("Dinheiro ", valor));
    EXPECT_FALSE(ValorFormaPagamento("Vale", valor));
}

TEST_F(DarumaVenda, SubtotalUltimoItemECancelamentoDoCupom) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    bool aberto = false;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);
    // 12,50 x 3 is 37,50, or 375000 in ten-thousandths, and both the item's total and the subtotal
    // must show it.
    auto item = Item("7", "CAFE", "01", 125000, 30000, 0);   // 12,50 x 3
    ASSERT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 375000);
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, 375000);
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 1);
    ASSERT_TRUE(CancelaItem(0));
    ASSERT_TRUE(CancelaCupom());
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
}

TEST_F(DarumaVenda, ItemComValoresNormalizadosAntesDaVenda) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // The printer keeps 3 quantity and 2 price decimals: the quantity is held
    // with 4 (untouched), the price cut to 2, the discount rounded half away.
    auto item = Item("8", "QUEIJO", "01", 123456, 12345, 1250);
    // VendeItem writes the adjusted values back into the caller's record. The price 12,3456 is cut
    // to 12,34 (123400), and the discount 0,125 goes up to 0,13 (1300). The quantity 1,2345 is
    // kept and marks the item as fractional.
    ASSERT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vQuantidade.int64, 12345);
    EXPECT_EQ(item.vPrecoUnitario.int64, 123400);
    EXPECT_EQ(item.vDesconto.int64, 1300);
    EXPECT_EQ(item.cQtdFracionada, 1);
    EXPECT_EQ(item.cPreco3Decimais, 0);
}

TEST_F(DarumaVenda, ItemAceitoComBitsDeStatusAlheios) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // Low paper and an unrelated status bit are set while the printer works normally. The sale
    // must not take them for a refusal, while the status text still reports the low paper.
    Controle("paper low\nstatus 7 8\n");
    auto item = Item("1", "ARROZ", "01", 10000, 10000, 0);
    EXPECT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 10000);
    std::string status;
    ASSERT_TRUE(RetornoImpressora(&status));
    EXPECT_NE(status.find("Pouco papel"), std::string::npos);
}

TEST_F(DarumaVenda, ItemRecusadoNaoTemTotal) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto item = Item("9", "NADA", "77", 10000, 10000, 0);   // rate not programmed
    // A leftover amount, so that the zero found afterwards proves the refused sale cleared it.
    item.vTotalItem.int64 = 99;
    EXPECT_FALSE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 0);
    // Without the first subtotal nothing is sold.
    Controle("fail rCFSubTotal_ECF_Daruma 0 once\n");
    // The single failure set above hits the subtotal read before the sale. A last item of 0 then
    // shows that the sale stopped there and that the coupon is still empty.
    auto outro = Item("1", "ARROZ", "01", 10000, 10000, 0);
    EXPECT_FALSE(VendeItem(outro));
    WORD ultimo = 9;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 0);
}

// Each value here is too large for the field it would travel in, and must be refused rather than
// shortened into another valid value. For the percentage, 7000000 ten-thousandths are 700,00 %, or
// 70000 hundredths, above the 65535 that 16 bits hold.
TEST_F(DarumaVenda, NumerosQueNaoCabemSaoRecusadosSemChamada) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto item = Item("1", "ARROZ", "01", 10000, 10000, 0);
    ASSERT_TRUE(VendeItem(item));
    // An item number of four digits would cancel item 100.
    EXPECT_FALSE(CancelaItem(1000));
    // A 13-character amount would be cut to another amount.
    char forma[] = "Dinheiro", longo[] = "1234567890123", vazio[] = "";
    EXPECT_FALSE(EfetuaFormaPagamentoDescricaoForma(forma, longo, vazio));
    // 700 % does not fit the printer's 16-bit percentage.
    EXPECT_FALSE(IniciaFechamentoCupom(false, false, CY{.int64 = 7000000}));
    // This is 10 000 000 000,00, or 1000000000000 in cents: thirteen digits, as long as the
    // payment refused above.
    EXPECT_FALSE(Sangria(CY{.int64 = 100000000000000LL}));
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 1);
    // The coupon is still open and untouched by the refused calls.
    bool aberto = false;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);
}

TEST_F(DarumaVenda, DescontoPercentualNoFechamento) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto item = Item("1", "ARROZ", "01", 200000, 10000, 0);
    ASSERT_TRUE(VendeItem(item));
    // The percentage is in ten-thousandths as well, so 100000 is 10 %. Taken from 20,00 it leaves
    // 18,00, which the subtotal shows before the payment of "1800" cents.
    ASSERT_TRUE(IniciaFechamentoCupom(false, false, CY{.int64 = 100000}));   // 10 %
    CY subtotal{};
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, 180000);
    char forma[] = "Dinheiro", valor[] = "1800", vazio[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, vazio));
    ASSERT_TRUE(TerminaFechamentoCupom(vazio));
}

TEST_F(DarumaVenda, SangriaESuprimentoNosTotalizadoresNaoFiscais) {
    // The amounts go in as cents and come back in ten-thousandths: 123456 cents are 1234,56 and
    // return as 12345600.
    ASSERT_TRUE(Suprimento(Reais(123456), "Cheque"));
    ASSERT_TRUE(Sangria(Reais(2000)));
    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totalizadores;
    ASSERT_TRUE(RetornaTotalizadoresNaoFiscais(totalizadores));
    ASSERT_EQ(totalizadores.size(), 2u);
    // The list follows the printer's places and not the order of the operations: Sangria comes
    // first although it was made second. cIndice starts at 1.
    EXPECT_STREQ(totalizadores[0].cDescricao, "Sangria");
    EXPECT_EQ(totalizadores[0].cIndice, 1);
    EXPECT_EQ(totalizadores[0].vValor.int64, 200000);
    EXPECT_STREQ(totalizadores[1].cDescricao, "Suprimento");
    EXPECT_EQ(totalizadores[1].cIndice, 2);
    EXPECT_EQ(totalizadores[1].vValor.int64, 12345600);
    EXPECT_EQ(Texto(NumeroOperacoesNaoFiscais), "000002");
}

TEST_F(DarumaVenda, ContadoresEIdentificacao) {
    ASSERT_TRUE(LeituraX());
    // No sale has been made; the number comes after the X reading alone.
    EXPECT_EQ(Texto(NumeroCupom), "000001");
    EXPECT_EQ(Texto(ContadorComprovantesCredito), "0000");
    EXPECT_EQ(Texto(ContadorRelatoriosGerenciais), "000000");
    EXPECT_EQ(Texto(NumeroSubstituicoesProprietario).size(), 2u);
    EXPECT_EQ(Texto(NumeroCaixa), "001");
    EXPECT_EQ(Texto(NumeroLoja), "0001");
    EXPECT_EQ(Texto(VersaoFirmware), "010002");
    // Only the 18 characters of the formatted number are compared, so text that follows it in the
    // answer does not matter.
    EXPECT_EQ(Texto(PegaCNPJ).substr(0, 18), "11.222.333/0001-81");
    // The serial trimmed and terminated, whatever the caller's buffer held.
    char serie[40];
    std::memset(serie, 'X', sizeof serie);
    ASSERT_TRUE(PegaNumeroSerie(serie));
    EXPECT_STREQ(serie, "DRSIM000003");
    std::string tipo;
    ASSERT_TRUE(VerificaTipoImpressoraStr(&tipo));
    EXPECT_EQ(tipo, "FS700");
    char gt[32] = {};
    ASSERT_TRUE(GrandeTotal(gt));
    // The totals come as 18 digits without a decimal comma, all zero before the first sale.
    EXPECT_EQ(std::string(gt), std::string(18, '0'));
    char bruta[32] = {};
    ASSERT_TRUE(VendaBruta(bruta));
    EXPECT_EQ(std::string(bruta), std::string(18, '0'));
}

TEST_F(DarumaVenda, DatasEHorasDaImpressora) {
    WORD data = 0;
    DWORD hora = 0;
    ASSERT_TRUE(DataHoraImpressora(data, hora));
    // The date and the hour are those of the clock pinned by Controle. The hour is the number
    // HHMMSS, so 09:00:00 is 90000 with no leading zero.
    EXPECT_EQ(data, MontaDMA(10, 3, 2026));
    EXPECT_EQ(hora, 90000u);
    char d[16], h[16];
    std::memset(d, 'X', sizeof d);
    std::memset(h, 'X', sizeof h);
    // The text form gives the day, month and two-digit year, then the hour with its leading zero.
    // The filled buffers show that both texts are terminated.
    ASSERT_TRUE(DataHoraImpressora(d, h));
    EXPECT_STREQ(d, "100326");
    EXPECT_STREQ(h, "090000");
    // No movement yet: no movement date.
    WORD movimento = 1;
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento, 0);
    ASSERT_TRUE(Suprimento(Reais(1000), "Dinheiro"));
    ASSERT_TRUE(DataMovimento(movimento));
    EXPECT_EQ(movimento, MontaDMA(10, 3, 2026));
}

TEST_F(DarumaVenda, GavetaHorarioDeVeraoEAplicativo) {
    ASSERT_TRUE(AcionaGaveta());
    bool aberta = false;
    ASSERT_TRUE(VerificaEstadoGaveta(aberta));
    EXPECT_TRUE(aberta);
    bool verao = true;
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_FALSE(verao);
    // The call switches summer time over instead of setting it: the first turns it on and the
    // second turns it off, so a caller should check the state first.
    ASSERT_TRUE(ProgramaHorarioVerao());
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_TRUE(verao);
    ASSERT_TRUE(ProgramaHorarioVerao());
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_FALSE(verao);
    EXPECT_FALSE(VerificaImpHorVerao(nullptr));
    char nome[] = "TOVRA PDV 1.0 - UM NOME DE APLICATIVO MUITO LONGO DEMAIS";
    ASSERT_TRUE(NomeAplicativo(nome));
    // The name is cut to 42 characters before it is stored; being too long is not an error.
    EXPECT_EQ(Registro(kChaveDarumaECF, "MensagemApl1"), std::string(nome).substr(0, 42));
}

TEST_F(DarumaVenda, AliquotasEFormasDePagamento) {
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
    // Rates are in hundredths of a percent, so 1800 is 18,00 %. cEhICMS separates ICMS rates from
    // the others, and cIndice is the place counted from 1.
    EXPECT_EQ(aliquotas[0].iAliquota, 1800);
    EXPECT_EQ(aliquotas[0].cEhICMS, 1);
    EXPECT_EQ(aliquotas[0].cIndice, 1);
    EXPECT_EQ(aliquotas[4].iAliquota, 500);
    EXPECT_EQ(aliquotas[4].cEhICMS, 0);
    EXPECT_EQ(aliquotas[4].cIndice, 5);
    ASSERT_TRUE(ProgramaAliquota(1700, false));
    // A rate of zero and one of 100,00 % (10000) are both refused.
    EXPECT_FALSE(ProgramaAliquota(0, false));
    EXPECT_FALSE(ProgramaAliquota(10000, true));
    bool cadastrada = false;
    _REG_JQIMP_ALIQUOTA nova{};
    // The search takes the rate together with its kind, so the record must say that it is an ICMS
    // rate.
    nova.iAliquota = 1700;
    nova.cEhICMS = 1;
    ASSERT_TRUE(AliquotaEstaCadastrada(nova, cadastrada));
    EXPECT_TRUE(cadastrada);

    ASSERT_TRUE(ProgramaFormaPagto("Vale", false));
    EXPECT_FALSE(ProgramaFormaPagto("", false));
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    // Five forms come with the simulated printer, and the new one takes the sixth place. The
    // refused empty name has used none.
    ASSERT_EQ(formas.size(), 6u);
    EXPECT_STREQ(formas[0].cDescricao, "Dinheiro");
    EXPECT_STREQ(formas[5].cDescricao, "Vale");
    EXPECT_EQ(formas[5].cIndice, 6);
    EXPECT_EQ(formas[5].cVinculado, 0);
}

TEST_F(DarumaVenda, ListasCortadasPeloSeparadorConfigurado) {
    // The separator is read from the framework's settings for each list and not kept from the
    // driver's creation, so the change takes effect at once.
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "CaracterSeparador", "|"));
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_EQ(formas.size(), 5u);
    EXPECT_STREQ(formas[2].cDescricao, "Cartão Crédito");
    // Without a separator no list can be cut: the lists fail empty.
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "CaracterSeparador", ""));
    // The vector still holds the five forms of the call above, so this also checks that a failure
    // empties it.
    EXPECT_FALSE(VerificaDescricaoFormasPagamento(formas));
    EXPECT_TRUE(formas.empty());
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    EXPECT_FALSE(RetornoAliquotas(aliquotas));
    std::vector<std::string> relatorios;
    EXPECT_FALSE(RetornaRelatoriosGerenciais(relatorios));
}

// The cutting rules on which the numbering of every list depends. Pieces are trimmed, and an empty
// piece between separators or at the start is kept, because it holds a place. A separator at the
// end adds no piece, and an empty answer gives no pieces at all.
TEST(DarumaListas, PecasDeUmaRespostaPorSeparador) {
    struct Caso {
        const char* resposta;
        char separador;
        std::vector<std::string> pecas;
    };
    const Caso casos[] = {
        {"Dinheiro;Cheque;Cartao", ';', {"Dinheiro", "Cheque", "Cartao"}},
        {"Dinheiro;;Cartao", ';', {"Dinheiro", "", "Cartao"}},
        {" Dinheiro | Cheque ", '|', {"Dinheiro", "Cheque"}},
        {"A;B;", ';', {"A", "B"}},
        {";A", ';', {"", "A"}},
        {"A;B", '|', {"A;B"}},
        {"", ';', {}},
        {"T1800#T1200##S0500", '#', {"T1800", "T1200", "", "S0500"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(daruma_interno::DivideLista(c.resposta, c.separador), c.pecas);
    }
}

// Unnamed places are left out of the result but still counted: in "Dinheiro;;Cartao" the second
// form found has index 3. The long name is cut to 30 characters.
TEST(DarumaListas, FormasDePagamentoNumeradasPeloLugar) {
    struct Caso {
        const char* resposta;
        char separador;
        std::vector<std::pair<int, std::string>> formas;   // index, description
    };
    const Caso casos[] = {
        {"Dinheiro;Cheque", ';', {{1, "Dinheiro"}, {2, "Cheque"}}},
        {"Dinheiro;;Cartao", ';', {{1, "Dinheiro"}, {3, "Cartao"}}},
        {"|Vale|", '|', {{2, "Vale"}}},
        {"UMA FORMA DE PAGAMENTO COM NOME LONGO DEMAIS", ';', {{1, "UMA FORMA DE PAGAMENTO COM NOM"}}},
        {"", ';', {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        const auto formas = daruma_interno::FormasDaLista(c.resposta, c.separador);
        ASSERT_EQ(formas.size(), c.formas.size());
        for (size_t i = 0; i < formas.size(); ++i) {
            EXPECT_EQ(formas[i].cIndice, c.formas[i].first);
            EXPECT_EQ(formas[i].cDescricao, c.formas[i].second);
            EXPECT_EQ(formas[i].cVinculado, 0);
        }
    }
}

// "T" marks an ICMS rate and "S" one that is not. Entries with another letter, a zero rate or
// characters that are not digits are dropped but keep their place: in "F;T0000;S0500" the only
// rate returned has index 3.
TEST(DarumaListas, AliquotasDaLista) {
    struct Esperada {
        int indice;
        int taxa;
        int icms;
    };
    struct Caso {
        const char* resposta;
        std::vector<Esperada> aliquotas;
    };
    const Caso casos[] = {
        {"T1800;T1200;S0500", {{1, 1800, 1}, {2, 1200, 1}, {3, 500, 0}}},
        {"F;T0000;S0500", {{3, 500, 0}}},
        {"T1800;;T0700", {{1, 1800, 1}, {3, 700, 1}}},
        {"I;N;TX12", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        const auto aliquotas = daruma_interno::AliquotasDaLista(c.resposta, ';');
        ASSERT_EQ(aliquotas.size(), c.aliquotas.size());
        for (size_t i = 0; i < aliquotas.size(); ++i) {
            EXPECT_EQ(aliquotas[i].cIndice, c.aliquotas[i].indice);
            EXPECT_EQ(aliquotas[i].iAliquota, c.aliquotas[i].taxa);
            EXPECT_EQ(aliquotas[i].cEhICMS, c.aliquotas[i].icms);
            EXPECT_EQ(aliquotas[i].vValorAliquota.int64, 0);
        }
    }
}

TEST(DarumaListas, VinteTotalizadoresNaoFiscaisComSeusValores) {
    std::string nomes, quantias;
    // Builds the answer in its fixed layout: twenty names of 15 characters padded with spaces,
    // then twenty amounts of 13 digits in cents, 560 characters in all. The amounts start after
    // the last name, so a wrong count of names would shift every value.
    for (int i = 0; i < 20; ++i) {
        std::string nome = i == 3 ? "" : "TOTAL " + std::to_string(i + 1);
        nomes += nome + std::string(15 - nome.size(), ' ');
        std::string q = std::to_string((i + 1) * 100);
        quantias += std::string(13 - q.size(), '0') + q;
    }
    const auto totalizadores = daruma_interno::TotalizadoresDaResposta(nomes + quantias);
    ASSERT_EQ(totalizadores.size(), 19u);
    EXPECT_EQ(totalizadores[2].cIndice, 3);
    EXPECT_EQ(totalizadores[3].cIndice, 5);   // the unnamed fourth place is skipped
    // The thirteenth to twentieth amounts are read too.
    EXPECT_STREQ(totalizadores.back().cDescricao, "TOTAL 20");
    EXPECT_EQ(totalizadores.back().cIndice, 20);
    EXPECT_EQ(totalizadores.back().vValor.int64, 2000 * 100);
    // With the fourth place left out, position 12 of the list is place 14. Its 1400 cents become
    // 140000, which shows that the skipped name did not move the amounts.
    EXPECT_EQ(totalizadores[12].cIndice, 14);
    EXPECT_EQ(totalizadores[12].vValor.int64, 1400 * 100);
}

TEST_F(DarumaVenda, StatusDaImpressoraEmTexto) {
    // Starts with text so that the empty answer of a healthy printer must have been written.
    std::string status = "x";
    ASSERT_TRUE(RetornoImpressora(&status));
    EXPECT_EQ(status, "");
    bool semPapel = true;
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);
    // Two conditions at once: each one adds its own message ended by a line break, and the paper
    // sensor reads its bit independently of the other.
    Controle("paper out\nstatus 13 8\n");
    ASSERT_TRUE(RetornoImpressora(&status));
    EXPECT_EQ(status, "Fim de papel\nErro na leitura da MF ou MF substituída\n");
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_TRUE(semPapel);
    int a = 0, b = 0, c = 0;
    EXPECT_TRUE(VerificaEstadoImpressora(&a, &b, &c));
    // A failed query also empties the text, so the two messages read before cannot be taken for
    // the current status.
    Controle("fail rStatusImpressora_ECF_Daruma 0 once\n");
    EXPECT_FALSE(RetornoImpressora(&status));
    EXPECT_EQ(status, "");
}

// With the printer silent the calls report failure only through their result. No box or window may
// appear, since asking the operator is left to the caller.
TEST_F(DarumaVenda, ImpressoraSilenciosaFalhaSemMensagem) {
    Controle("silent\n");
    EXPECT_FALSE(VerificaImpressoraLigada());
    EXPECT_FALSE(AbreCupom("", "", ""));
    char numero[16] = {};
    EXPECT_FALSE(NumeroCupom(numero));
    EXPECT_FALSE(LeituraX());
    EXPECT_EQ(m_caixas->count(), 0u);
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

// The cheque calls fail at once on this driver. UsaUnidadeMedida answers true, so a caller that
// sets the unit before a sale is not stopped.
TEST_F(DarumaVenda, ChequeNaoExisteNestaMarca) {
    char t[] = "";
    EXPECT_FALSE(ImprimeCheque(false, t, t, t, t, t, t));
    EXPECT_FALSE(CancelaImpressaoCheque());
    EXPECT_FALSE(VerificaStatusCheque(0));
    char unidade[] = "KG";
    EXPECT_TRUE(UsaUnidadeMedida(unidade));
}

// The item is on the coupon but the subtotal cannot be read again: its total
// is the printer's charge, not minus the subtotal before.
class CDarumaSegundoSubtotalFalha : public CDaruma {
public:
    // VendeItem reads the subtotal before and after the sale, and the difference is the item's
    // total. Only the second reading fails here and leaves zero, a failure placed between two good
    // calls on the same printer.
    int32_t SubTotal(CY& subtotal) override {
        if (++m_leituras == 2) {
            subtotal.int64 = 0;
            return 1;
        }
        return CDaruma::SubTotal(subtotal);
    }
    int m_leituras = 0;
};

TEST_F(DarumaVenda, ItemAceitoComSegundoSubtotalIlegivel) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto primeiro = Item("1", "ARROZ", "01", 100000, 10000, 0);
    // Sold through the library so that the subtotal before the next item is 10,00. With an empty
    // coupon, a total computed from the failed reading would be 0 and not visibly wrong.
    ASSERT_TRUE(VendeItem(primeiro));
    // A driver object of the test's own, beside the one the library holds. Both reach the same
    // simulated printer, so this one finds the coupon already open. Called directly, it returns 0
    // for success.
    CDarumaSegundoSubtotalFalha driver;
    auto item = Item("2", "CAFE", "01", 33333, 30000, 5000);   // 3,3333 cut to 3,33 x 3 = 9,99 - 0,50
    ASSERT_EQ(driver.VendeItem(item), 0);
    // Exactly two readings: the failed one is not tried again, so the total has to be worked out
    // from the item itself.
    EXPECT_EQ(driver.m_leituras, 2);
    // 9,99 - 0,50 = 9,49, or 94900.
    EXPECT_EQ(item.vTotalItem.int64, 94900);
    CY subtotal{};
    // Read through the library's driver, whose SubTotal is the real one: the printer's own sum of
    // 10,00 + 9,49 confirms the calculated total.
    ASSERT_TRUE(SubTotal(subtotal));
    EXPECT_EQ(subtotal.int64, 100000 + 94900);
}

}  // namespace
