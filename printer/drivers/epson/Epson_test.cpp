// The sale road through the library's exports, as the till calls them,
// against the simulated Epson printer.
#include "printer/drivers/epson/Epson.h"

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "printer/core/Fabrica.h"
#include "printer/drivers/epson/testing/EpsonTeste.h"

using namespace epson_teste;

namespace {

class EpsonVenda : public EpsonTeste {};

TEST_F(EpsonVenda, UmCupomInteiroComOCodigoDeSucessoDaEpson) {
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(AbreCupom("  12345678909 ", "Fulano de Tal", "Rua A, 1"));
    bool aberto = false;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);

    _REG_JQIMP_ITEM_CUPOM a{}, b{}, c{};
    // 10,999 with two price decimals is cut to 10,99; 2 x 10,99.
    VendeConfere(Item("001", "ARROZ", "01", 109990, 20000, 0), 219800, &a);
    EXPECT_EQ(a.vPrecoUnitario.int64, 109900);
    // 1,5 with the fractional flag goes as 1500 with three decimals: 1,5 x 8,00.
    VendeConfere(Item("002", "FEIJAO", "03", 80000, 15000, 0, true), 120000, &b);
    EXPECT_EQ(b.vQuantidade.int64, 15000);
    // 1,5 without the flag sells 1; 0,509 off is cut to 0,50 and taken off the item.
    VendeConfere(Item("003", "SABAO", "01", 50000, 15000, 5090), 45000, &c);
    EXPECT_EQ(c.vQuantidade.int64, 10000);
    EXPECT_EQ(c.vDesconto.int64, 5000);

    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 3);
    ASSERT_TRUE(CancelaItem(2));
    EXPECT_EQ(SubTotalAgora(), 219800 + 45000);

    EXPECT_TRUE(IniciaFechamentoCupom(false, true, CY{}));   // nothing to give: the printer is not asked
    ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(200)));
    EXPECT_EQ(SubTotalAgora(), 219800 + 45000 - 20000);
    char forma1[] = "Dinheiro", valor1[] = "20,00", desc1[] = "";
    char forma2[] = "Cheque", valor2[] = "10,00", desc2[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma1, valor1, desc1));
    EXPECT_STREQ(valor1, "2000");   // written back as sent
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma2, valor2, desc2));
    char mensagem[] = "Obrigado";
    ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);

    EXPECT_EQ(Texto(NumeroCupom), "000002");   // the day's X reading, then the coupon
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000001");   // the day's first fiscal coupon
    char valor[32] = {};
    ASSERT_TRUE(ValorFormaPagamento("dinheiro", valor));   // the name compared without case
    EXPECT_STREQ(valor, "0000000020,00");
    EXPECT_FALSE(ValorFormaPagamento("Vale", valor));
    const std::string fita = Fita();
    EXPECT_NE(fita.find("ARROZ"), std::string::npos);
    EXPECT_NE(fita.find("TROCO"), std::string::npos);
    EXPECT_NE(fita.find("5,52"), std::string::npos);   // 30,00 paid for 24,48
}

TEST_F(EpsonVenda, FechamentoResumidoPagaComAPrimeiraForma) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto arroz = Item("001", "ARROZ", "01", 100000, 10000, 0);
    ASSERT_TRUE(VendeItem(arroz));
    char forma[] = "Cheque", mensagem[] = "x";
    ASSERT_TRUE(FechaCupomResumido(forma, mensagem));
    bool aberto = true;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
    char valor[32] = {};
    ASSERT_TRUE(ValorFormaPagamento("Dinheiro", valor));
    EXPECT_STREQ(valor, "0000000010,00");
}

TEST_F(EpsonVenda, VendaEmTextoPreparaEEscreveDeVoltaOsTextos) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char codigo[] = "12.345-6", desc[] = "CAFE", aliq[] = "FI", qtd[] = "2,000", preco[] = "3,50", dsc[] = "";
    ASSERT_TRUE(VendeItem(codigo, desc, aliq, true, qtd, 2, preco, true, dsc));
    EXPECT_STREQ(codigo, "123456");
    EXPECT_STREQ(aliq, "F");
    EXPECT_STREQ(qtd, "2000");
    EXPECT_STREQ(preco, "350");
    EXPECT_EQ(SubTotalAgora(), 70000);

    struct Caso {
        const char* dado;
        const char* enviado;
    };
    const Caso casos[] = {{"SI", "I"}, {"II", "I"}, {"NN", "N"}, {"T1,800", "T180"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dado);
        char a[8] = {};
        std::strcpy(a, c.dado);
        char cod[] = "1", d[] = "X", q[] = "1000", p[] = "100", s[] = "";
        VendeItem(cod, d, a, true, q, 2, p, true, s);
        EXPECT_STREQ(a, c.enviado);
    }
}

// The text form sells what the caller's texts say: a whole quantity has no
// decimals and a price may have three (2 at 10,00 is 20,00, not 0,002 at
// 10,00; 2,000 at 1,250 is 2,50, not 2,000 at 12,50).
TEST_F(EpsonVenda, VendaEmTextoComAsCasasDoChamador) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    struct Caso {
        bool fracionada;
        const char* quantidade;
        short casasPreco;
        const char* preco;
        int64_t subtotal;
    };
    const Caso casos[] = {{false, "2", 2, "1000", 200000}, {true, "2000", 3, "1250", 225000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        char cod[] = "1", d[] = "A", a[] = "01", s[] = "";
        char q[8] = {}, p[8] = {};
        std::strcpy(q, c.quantidade);
        std::strcpy(p, c.preco);
        EXPECT_TRUE(VendeItem(cod, d, a, c.fracionada, q, c.casasPreco, p, true, s));
        EXPECT_EQ(SubTotalAgora(), c.subtotal);
    }
}

TEST_F(EpsonVenda, DescontoDoItemEmTexto) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    // Without a discount the discount function is not called: it would fail here.
    Controle("fail EPSON_Fiscal_Desconto_Acrescimo_Item -2 always\n");
    char cod[] = "1", d[] = "A", a[] = "01", q[] = "1000", p[] = "1000", s[] = "000";
    EXPECT_TRUE(VendeItem(cod, d, a, true, q, 2, p, true, s));
    EXPECT_EQ(SubTotalAgora(), 100000);

    // A discount the printer refuses: the item is taken off again and the
    // sale reported failed, so nothing is charged for it at the full price.
    char cod2[] = "2", d2[] = "B", a2[] = "01", q2[] = "1000", p2[] = "500", s2[] = "100";
    EXPECT_FALSE(VendeItem(cod2, d2, a2, true, q2, 2, p2, true, s2));
    EXPECT_EQ(SubTotalAgora(), 100000);

    // Accepted: 10 % off 5,00 (percentage when the amount flag is clear).
    Controle("");
    char cod3[] = "3", d3[] = "C", a3[] = "01", q3[] = "1000", p3[] = "500", s3[] = "1000";
    EXPECT_TRUE(VendeItem(cod3, d3, a3, true, q3, 2, p3, false, s3));
    EXPECT_EQ(SubTotalAgora(), 100000 + 45000);
}

// The record form, as the till sells: a discount the printer refuses, or one
// as large as the item (5,00 off 5,00), is a failed sale and leaves nothing
// charged; the till then keeps no discount the coupon does not have.
TEST_F(EpsonVenda, DescontoRecusadoNoRegistroEhFalha) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto primeiro = Item("1", "A", "01", 100000, 10000, 0);
    ASSERT_TRUE(VendeItem(primeiro));
    struct Caso {
        const char* nome;
        const char* controle;
        int64_t desconto;
    };
    const Caso casos[] = {
        {"recusado pela impressora", "fail EPSON_Fiscal_Desconto_Acrescimo_Item -2 always\n", 10000},
        {"maior que o item", "", 50000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Controle(c.controle);
        auto item = Item("2", "B", "01", 50000, 10000, c.desconto);
        EXPECT_FALSE(VendeItem(item));
        EXPECT_EQ(SubTotalAgora(), 100000);
    }
    // Accepted: 5,00 - 1,00.
    Controle("");
    auto aceito = Item("3", "C", "01", 50000, 10000, 10000);
    ASSERT_TRUE(VendeItem(aceito));
    EXPECT_EQ(aceito.vTotalItem.int64, 40000);
    EXPECT_EQ(SubTotalAgora(), 140000);
}

TEST_F(EpsonVenda, ItemAceitoComBitsDeStatusContaComoVendido) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("status 64 0\npaper low\n");   // paper low: the item is still printed
    auto item = Item("1", "A", "01", 100000, 10000, 0);
    EXPECT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 100000);
    char cod[] = "2", d[] = "B", a[] = "01", q[] = "1000", p[] = "100", s[] = "";
    EXPECT_TRUE(VendeItem(cod, d, a, true, q, 2, p, true, s));
    EXPECT_EQ(SubTotalAgora(), 110000);
}

TEST_F(EpsonVenda, DescontoNoSubtotalEmPercentual) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto item = Item("1", "A", "01", 100000, 10000, 0);
    ASSERT_TRUE(VendeItem(item));
    EXPECT_FALSE(IniciaFechamentoCupom(false, false, CY{.int64 = 70000LL * 10000}));   // does not fit 16 bits
    ASSERT_TRUE(IniciaFechamentoCupom(false, false, CY{.int64 = 100000}));              // 10 %, sent as 1000
    EXPECT_EQ(SubTotalAgora(), 90000);
}

TEST_F(EpsonVenda, VendaRecusadaMostraSuaMensagemPorTresSegundos) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    struct Caso {
        const char* linha;
        const char* evento;
    };
    const Caso casos[] = {
        {"fail EPSON_Fiscal_Vender_Item -3\n", "modal 3000: Alíquota não programada."},
        {"fail EPSON_Fiscal_Vender_Item 1\n", "modal 3000: Erro de comunicação."},
        {"fail EPSON_Fiscal_Vender_Item -99\n", "modal 3000: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        m_janelas->Limpa();
        Controle(c.linha);
        char cod[] = "1", d[] = "A", a[] = "01", q[] = "1000", p[] = "100", s[] = "";
        EXPECT_FALSE(VendeItem(cod, d, a, true, q, 2, p, true, s));
        EXPECT_EQ(m_janelas->Eventos(), std::vector<std::string>{c.evento});
    }
    EXPECT_EQ(SubTotalAgora(), 0);
}

TEST_F(EpsonVenda, NumerosQueNaoCabemSaoRecusadosSemChamarAImpressora) {
    EXPECT_FALSE(Sangria(CY{.int64 = 123456789012LL * 100}));   // 11 digits with the cents
    // A supply as wide: refused, nothing printed (cut, it would be another amount).
    const std::string fita = Fita();
    EXPECT_FALSE(Suprimento(CY{.int64 = 123456789012LL * 100}, "Dinheiro"));
    EXPECT_EQ(Fita(), fita);
    ASSERT_TRUE(AbreCupom("", "", ""));
    char cod[] = "1", d[] = "A", a[] = "01", q[] = "1000", p[] = "123456789", s[] = "";
    EXPECT_FALSE(VendeItem(cod, d, a, true, q, 2, p, true, s));
    EXPECT_STREQ(p, "123456789");   // refused before anything was written back
    char q2[] = "12345";            // whole units: four characters
    char p2[] = "100";
    EXPECT_FALSE(VendeItem(cod, d, a, false, q2, 2, p2, true, s));
    // A quantity beyond six digits in record form.
    auto grande = Item("1", "A", "01", 10000, 10000000LL * 10000, 0);
    EXPECT_FALSE(VendeItem(grande));
    EXPECT_FALSE(CancelaItem(1000));
    EXPECT_EQ(SubTotalAgora(), 0);
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

// The second subtotal read fails after the item was sold: the item's total is
// worked out as the printer charges it, not taken as minus the first subtotal.
class EpsonSubtotalFalha : public CEpson {
public:
    int leituras = 0;
    int32_t SubTotal(CY& subtotal) override {
        if (++leituras == 2) {
            subtotal = CY{};
            return 1;
        }
        return CEpson::SubTotal(subtotal);
    }
};

TEST_F(EpsonVenda, SegundaLeituraDoSubtotalQueFalhaNaoDaTotalNegativo) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    auto primeiro = Item("1", "A", "01", 100000, 10000, 0);
    ASSERT_TRUE(VendeItem(primeiro));
    EpsonSubtotalFalha driver;
    auto item = Item("2", "B", "01", 33333, 30000, 1000);   // 3 x 3,33 - 0,10
    ASSERT_EQ(driver.VendeItem(item), 0);
    EXPECT_EQ(item.vTotalItem.int64, 99900 - 1000);
    EXPECT_EQ(SubTotalAgora(), 100000 + 98900);
}

TEST_F(EpsonVenda, PrimeiraLeituraDoSubtotalQueFalhaNaoVende) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("fail EPSON_Fiscal_Obter_SubTotal 1\n");
    auto item = Item("1", "A", "01", 100000, 10000, 0);
    EXPECT_FALSE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 0);
    EXPECT_EQ(SubTotalAgora(), 0);
}

TEST_F(EpsonVenda, IdentificacaoNaoPassaDoCampoDoChamador) {
    // Buffers sized for the field and its zero, with a guard behind.
    char caixa[4 + 4] = {}, loja[5 + 4] = {}, subst[7 + 4] = {};
    std::memset(caixa + 4, 'G', 4);
    std::memset(loja + 5, 'G', 4);
    std::memset(subst + 7, 'G', 4);
    ASSERT_TRUE(NumeroCaixa(caixa));
    ASSERT_TRUE(NumeroLoja(loja));
    ASSERT_TRUE(NumeroSubstituicoesProprietario(subst));
    EXPECT_STREQ(caixa, "001");
    EXPECT_STREQ(loja, "0001");
    EXPECT_EQ(std::string(subst).size(), 6u);
    EXPECT_EQ(std::string(caixa + 4, 4), "GGGG");
    EXPECT_EQ(std::string(loja + 5, 4), "GGGG");
    EXPECT_EQ(std::string(subst + 7, 4), "GGGG");

    EXPECT_EQ(Texto(PegaNumeroSerie).substr(0, 11), "EPSIM000001");
    EXPECT_EQ(Texto(VersaoFirmware), "01.00.02");
    std::string tipo;
    ASSERT_TRUE(VerificaTipoImpressoraStr(&tipo));
    EXPECT_EQ(tipo, "Impressora fiscal, gaveta, autenticaçao");

    char data[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'Z'}, hora[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'Z'};
    ASSERT_TRUE(DataHoraImpressora(data, hora));
    EXPECT_EQ(std::string(data, 7), "100326Z");   // six characters, no zero
    EXPECT_EQ(std::string(hora, 7), "090000Z");
    WORD dia = 0;
    DWORD agora = 0;
    ASSERT_TRUE(DataHoraImpressora(dia, agora));
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
    EXPECT_EQ(agora, 90000u);
    EXPECT_TRUE(VerificaImpressoraLigada());
}

TEST_F(EpsonVenda, TabelasAliquotasFormasETotalizadores) {
    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
    EXPECT_EQ(aliquotas[0].iAliquota, 1800);
    EXPECT_EQ(aliquotas[0].cIndice, 1);
    EXPECT_EQ(aliquotas[0].cEhICMS, 1);
    EXPECT_EQ(aliquotas[4].iAliquota, 500);
    EXPECT_EQ(aliquotas[4].cIndice, 5);
    EXPECT_EQ(aliquotas[4].cEhICMS, 0);
    bool cadastrada = false;
    ASSERT_TRUE(AliquotaEstaCadastrada(aliquotas[4], cadastrada));
    EXPECT_TRUE(cadastrada);

    EXPECT_FALSE(ProgramaAliquota(0, false));
    EXPECT_FALSE(ProgramaAliquota(10000, false));
    ASSERT_TRUE(ProgramaAliquota(5, true));   // sent as 0005
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    ASSERT_EQ(aliquotas.size(), 6u);
    EXPECT_EQ(aliquotas[5].iAliquota, 5);
    EXPECT_EQ(aliquotas[5].cEhICMS, 0);

    EXPECT_FALSE(ProgramaFormaPagto("", false));
    ASSERT_TRUE(ProgramaFormaPagto("Vale Refeicao Extra", true));
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas;
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    // The programmed forms, then the change the printer keeps in the same table.
    ASSERT_EQ(formas.size(), 7u);
    EXPECT_STREQ(formas[6].cDescricao, "Troco");
    EXPECT_STREQ(formas[0].cDescricao, "Dinheiro");
    EXPECT_EQ(formas[0].cIndice, 1);
    EXPECT_EQ(formas[0].cVinculado, 0);
    EXPECT_STREQ(formas[2].cDescricao, "Cartão Crédito");
    EXPECT_EQ(formas[2].cVinculado, 1);
    EXPECT_STREQ(formas[5].cDescricao, "Vale Refeicao E");   // cut to 15
    EXPECT_EQ(formas[5].cIndice, 6);

    ASSERT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
    ASSERT_TRUE(Sangria(Reais(1234)));
    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totais;
    ASSERT_TRUE(RetornaTotalizadoresNaoFiscais(totais));
    ASSERT_EQ(totais.size(), 2u);
    EXPECT_STREQ(totais[0].cDescricao, "Sangria");
    EXPECT_EQ(totais[0].cIndice, 1);
    EXPECT_EQ(totais[0].vValor.int64, 123400);
    EXPECT_STREQ(totais[1].cDescricao, "Suprimento");
    EXPECT_EQ(totais[1].vValor.int64, 500000);

    Controle("fail EPSON_Obter_Tabela_NaoFiscais 1\n");
    EXPECT_FALSE(RetornaTotalizadoresNaoFiscais(totais));
    EXPECT_TRUE(totais.empty());
}

TEST_F(EpsonVenda, EstadoGavetaPapelVeraoETruncamento) {
    bool aberta = true;
    ASSERT_TRUE(VerificaEstadoGaveta(aberta));
    EXPECT_FALSE(aberta);
    ASSERT_TRUE(AcionaGaveta());
    ASSERT_TRUE(VerificaEstadoGaveta(aberta));
    EXPECT_TRUE(aberta);

    bool semPapel = true;
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);
    Controle("paper out\n");
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_TRUE(semPapel);
    Controle("");

    bool verao = true, trunca = true;
    ASSERT_TRUE(VerificaImpHorVerao(&verao));
    EXPECT_FALSE(verao);
    ASSERT_TRUE(VerificaTruncamento(trunca));
    EXPECT_FALSE(trunca);
    bool aberto = true;
    EXPECT_FALSE(TemCupomAberto(nullptr));
    Controle("fail EPSON_Obter_Estado_ImpressoraEX 1\n");
    EXPECT_FALSE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);
}

TEST_F(EpsonVenda, FuncaoAusenteFalhaSemMaisNada) {
    Controle("missing EPSON_Fiscal_Abrir_Cupom\nmissing EPSON_Fiscal_Obter_SubTotal\n");
    EXPECT_FALSE(AbreCupom("", "", ""));
    CY s{.int64 = 7};
    EXPECT_FALSE(SubTotal(s));
    EXPECT_EQ(s.int64, 0);
    Controle("silent\n");
    EXPECT_FALSE(VerificaImpressoraLigada());
}

TEST(EpsonFabrica, OModeloComEpsonCriaOCEpsonEAbreAPorta) {
    const MarcaImpressora marca = MarcaDoModelo("Epson TM-T81FBII");
    EXPECT_EQ(marca.classe, "CEpson");
    EXPECT_TRUE(marca.abrePortaAoCriar);
    EXPECT_TRUE(static_cast<bool>(marca.criador));
    EXPECT_EQ(MarcaDoModelo("EPSON TM").classe, "");   // the brand is looked for as written
}

}  // namespace
