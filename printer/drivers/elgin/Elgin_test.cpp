// The Elgin driver through the library's exports, as the till calls them,
// against the simulated Elgin printer: the sale, the status, the payment
// forms and the slots that do not reach the printer.
#include "printer/drivers/elgin/Elgin.h"

#include <gtest/gtest.h>

#include "printer/core/Fabrica.h"
#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"

using namespace bemafamilia_teste;

namespace {

class ElginTeste : public BemaFamiliaTeste {
protected:
    ElginTeste() : BemaFamiliaTeste(kElginTeste) {}
};

TEST(ElginFabrica, ModeloElginCriaOCElgin) {
    EXPECT_EQ(MarcaDoModelo("Elgin IF MFD FIT 1E").classe, "CElgin");
    EXPECT_TRUE(MarcaDoModelo("Elgin X5").criador);
    EXPECT_FALSE(MarcaDoModelo("Elgin X5").abrePortaAoCriar);
    EXPECT_EQ(MarcaDoModelo("elgin minúsculo").classe, "");
}

TEST_F(ElginTeste, UmCupomInteiroComDescontosTrocoEFormas) {
    ASSERT_TRUE(AbrePortaSerial());
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(AbreCupom("  12345678909 ", "Fulano de Tal", "Rua A, 1"));
    bool aberto = false;
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_TRUE(aberto);

    _REG_JQIMP_ITEM_CUPOM a{}, b{}, c{};
    // 10,999 with two decimals is cut to 10,99; quantity 2 goes as "2".
    VendeConfere(Item("001", "ARROZ", "01", 109990, 20000, 0), 219800, &a);
    EXPECT_EQ(a.vPrecoUnitario.int64, 109900);
    // 1,5 goes as "1500" with the fractional flag: 1,5 x 7,99 = 11,985 -> 11,99.
    VendeConfere(Item("002", "FEIJAO", "03", 79900, 15000, 0, true), 119900, &b);
    // 1,7 units without the fractional flag sell 1; 0,505 off is rounded to 0,51.
    VendeConfere(Item("003", "SABAO", "01", 50000, 17000, 5050), 44900, &c);
    EXPECT_EQ(c.vQuantidade.int64, 10000);
    EXPECT_EQ(c.vDesconto.int64, 5100);

    // Text form: the value discount 150 goes as 1,50 and the percentage 1250
    // as 12,50; the caller's buffers keep the digits they held.
    char codigo[] = "004", descricao[] = "OLEO", aliquota[] = "01", quantidade[] = "1", preco[] = "1000";
    char descontoValor[] = "150";
    int64_t antes = SubTotalAgora();
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, descontoValor));
    EXPECT_EQ(SubTotalAgora() - antes, 850 * 100);
    EXPECT_STREQ(descontoValor, "150");
    char descontoPercentual[] = "1250";
    antes = SubTotalAgora();
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, false, descontoPercentual));
    EXPECT_EQ(SubTotalAgora() - antes, 875 * 100);   // 10,00 less 12,5 %
    EXPECT_TRUE(m_janelas->Eventos().empty());

    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 5);
    ASSERT_TRUE(CancelaItem(2));
    ASSERT_TRUE(CancelaItem(0));   // the last one
    EXPECT_EQ(SubTotalAgora(), 219800 + 44900 + 85000);

    ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(200)));
    char forma1[] = "Dinheiro", valor1[] = "2000", desc1[] = "";
    char forma2[] = "Cheque", valor2[] = "2000", desc2[] = "";
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma1, valor1, desc1));
    ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma2, valor2, desc2));
    char mensagem[] = "Obrigado pela preferencia";
    ASSERT_TRUE(TerminaFechamentoCupom(mensagem));
    ASSERT_TRUE(TemCupomAberto(&aberto));
    EXPECT_FALSE(aberto);

    EXPECT_EQ(Texto(NumeroCupom), "000002");
    EXPECT_EQ(Texto(ContadorCupomFiscal), "000001");   // the day's first fiscal coupon
    // The amount of a form is found whatever the case of its name.
    char valor[32] = {};
    ASSERT_TRUE(ValorFormaPagamento("dinheiro", valor));
    EXPECT_EQ(std::string(valor), "000000000000000020,00");
    ASSERT_TRUE(ValorFormaPagamento("CHEQUE", valor));
    EXPECT_EQ(std::string(valor), "000000000000000020,00");
    std::strcpy(valor, "intocado");
    EXPECT_FALSE(ValorFormaPagamento("Vale", valor));
    EXPECT_STREQ(valor, "intocado");

    const std::string fita = Fita();
    EXPECT_NE(fita.find("TROCO"), std::string::npos);
    EXPECT_NE(fita.find("ARROZ"), std::string::npos);
    ASSERT_TRUE(FechaPortaSerial());
}

TEST_F(ElginTeste, FormasDePagamentoTotalizadoresEAliquotas) {
    std::vector<_REG_JQIMP_MEIO_PAGAMENTO> formas(1);
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_EQ(formas.size(), 5u);
    EXPECT_STREQ(formas[0].cDescricao, "Dinheiro");
    EXPECT_EQ(formas[2].cVinculado, 1);
    ASSERT_TRUE(ProgramaFormaPagto("Vale Alimentacao Extra", false));
    ASSERT_TRUE(VerificaDescricaoFormasPagamento(formas));
    ASSERT_EQ(formas.size(), 6u);
    EXPECT_STREQ(formas[5].cDescricao, "Vale Alimentacao");   // cut to 16

    std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL> totalizadores;
    ASSERT_TRUE(RetornaTotalizadoresNaoFiscais(totalizadores));
    ASSERT_GE(totalizadores.size(), 2u);
    EXPECT_STREQ(totalizadores[0].cDescricao, "Sangria");

    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    ASSERT_TRUE(RetornoAliquotas(aliquotas));
    ASSERT_EQ(aliquotas.size(), 5u);
    EXPECT_EQ(aliquotas[0].iAliquota, 1800);
    EXPECT_EQ(aliquotas[4].cEhICMS, 0);
}

TEST_F(ElginTeste, VendaAceitaSemStatusNaoAbreJanela) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
         desconto[] = "0";
    ASSERT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    EXPECT_TRUE(m_janelas->Eventos().empty());
    EXPECT_TRUE(Esperas().empty());
}

// The maker answers its status call with success whatever the printer's
// state; the driver reads the state too, so a printer with paper low shows
// the status window after an accepted sale, which still succeeds.
TEST_F(ElginTeste, VendaAceitaComPoucoPapelMostraOStatusEVende) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("paper low\n");
    char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
         desconto[] = "0";
    EXPECT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    const auto eventos = m_janelas->Eventos();
    ASSERT_GE(eventos.size(), 3u);
    EXPECT_EQ(eventos.front(), "cria 3006");
    EXPECT_NE(eventos[1].find("ACK = 6\r\n"), std::string::npos);
    EXPECT_EQ(eventos.back(), "fecha 3006");
    EXPECT_EQ(Esperas(), (std::vector<DWORD>{7000}));
    WORD ultimo = 0;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 1);
}

TEST_F(ElginTeste, RetornoImpressoraTextoDoFabricanteEFalhas) {
    std::string retorno;
    ASSERT_TRUE(RetornoImpressora(&retorno));
    EXPECT_EQ(retorno.substr(0, 9), "ACK = 6\r\n");
    EXPECT_NE(retorno.find("ST1 = "), std::string::npos);

    Controle("paper out\n");
    EXPECT_FALSE(RetornoImpressora(&retorno));
    EXPECT_EQ(retorno.substr(0, 9), "ACK = 6\r\n");

    Controle("fail " + Funcao("RetornoImpressora") + " 0 once\n");
    retorno = "intocado";
    EXPECT_FALSE(RetornoImpressora(&retorno));
    EXPECT_EQ(retorno, "intocado");
}

TEST_F(ElginTeste, CodigosDeFalhaDaVendaMostramSuaMensagem) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    struct Caso {
        int codigo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {0, "Erro de comunicação."},
        {-2, "Parâmetro inválido na função."},
        {-3, "Alíquota não programada."},
        {-4, ""},   // no text of its own on this brand
        {-5, "Erro ao abrir a porta de comunicação. "},
        {-27, "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2). "},
        {-99, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        Controle("fail " + Funcao("VendeItem") + " " + std::to_string(c.codigo) + " once\n");
        m_janelas->Limpa();
        char codigo[] = "001", descricao[] = "ARROZ", aliquota[] = "01", quantidade[] = "1", preco[] = "100",
             desconto[] = "0";
        EXPECT_FALSE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
        EXPECT_EQ(m_janelas->Eventos(), (std::vector<std::string>{std::string("modal 3000: ") + c.mensagem}));
    }
}

TEST_F(ElginTeste, DescricaoLongaAumentadaENaoObrigatoria) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    char codigo[] = "001", aliquota[] = "01", quantidade[] = "1", preco[] = "100", desconto[] = "0";
    char descricao[] = "DESCRICAO BEM MAIS LONGA QUE TRINTA CARACTERES";
    Controle("fail " + Funcao("AumentaDescricaoItem") + " 0 once\n");
    // A refused extension leaves the short description, as the reference brand.
    EXPECT_TRUE(VendeItem(codigo, descricao, aliquota, false, quantidade, 2, preco, true, desconto));
    EXPECT_EQ(std::string(descricao).size(), 29u);
}

TEST_F(ElginTeste, ItemEmRegistroComLeiturasDoSubtotalQueFalham) {
    ASSERT_TRUE(AbreCupom("", "", ""));
    Controle("fail " + Funcao("SubTotal") + " 0 once\n");
    _REG_JQIMP_ITEM_CUPOM item = Item("001", "ARROZ", "01", 100000, 10000, 0);
    EXPECT_FALSE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 0);
    WORD ultimo = 99;
    ASSERT_TRUE(UltimoItemVendido(ultimo));
    EXPECT_EQ(ultimo, 0);

    // The read after the sale fails (the one before it answered without a
    // value first, then whole): the item is sold and its total is what the
    // printer charges, never a difference with a zero subtotal.
    Controle("fail " + Funcao("SubTotal") + " 1 once\nfail " + Funcao("SubTotal") + " 0 once after 1\n");
    item = Item("002", "FEIJAO", "03", 79900, 15000, 0, true);
    ASSERT_TRUE(VendeItem(item));
    EXPECT_EQ(item.vTotalItem.int64, 119900);
    EXPECT_EQ(SubTotalAgora(), 119900);

    // A refused sale: failure without a message.
    Controle("fail " + Funcao("VendeItem") + " -27 once\n");
    item = Item("003", "SABAO", "01", 50000, 10000, 0);
    EXPECT_FALSE(VendeItem(item));
    EXPECT_TRUE(m_janelas->Eventos().empty());
}

TEST_F(ElginTeste, SlotsSemImpressoraNaoTocamOsBuffers) {
    Controle("silent\n");
    bool (*const contadores[])(char*) = {ContadorComprovantesCredito, NumeroOperacoesNaoFiscais,
                                         ContadorRelatoriosGerenciais, UsaUnidadeMedida, NomeAplicativo};
    for (auto f : contadores) {
        char buffer[16] = "intocado";
        EXPECT_TRUE(f(buffer));
        EXPECT_STREQ(buffer, "intocado");
    }
    char banco[] = "001", valor[] = "1000", favorecido[] = "F", cidade[] = "C", data[] = "10/03/2026", msg[] = "";
    EXPECT_TRUE(ImprimeCheque(true, banco, valor, favorecido, cidade, data, msg));
    EXPECT_TRUE(CancelaImpressaoCheque());
    EXPECT_TRUE(VerificaStatusCheque(1));
    EXPECT_EQ(m_caixas->count(), 0u);
    // Everything else needs the printer, the coupon counter too.
    char ccf[16] = "intocado";
    EXPECT_FALSE(ContadorCupomFiscal(ccf));
    EXPECT_FALSE(AbrePortaSerial());
    EXPECT_FALSE(VerificaImpressoraLigada());
}

TEST_F(ElginTeste, IdentificacaoDataEHoraEGaveta) {
    char serie[32] = {};
    ASSERT_TRUE(PegaNumeroSerie(serie));
    EXPECT_STREQ(serie, "ELSIM000002");
    char cnpj[32] = {};
    ASSERT_TRUE(PegaCNPJ(cnpj));
    EXPECT_STREQ(cnpj, "11.222.333/0001-81");
    EXPECT_EQ(Texto(NumeroSubstituicoesProprietario), "0001");
    EXPECT_EQ(Texto(VersaoFirmware), "01.00.02");
    std::string tipo;
    ASSERT_TRUE(VerificaTipoImpressoraStr(&tipo));
    EXPECT_EQ(tipo, "Impressora fiscal, gaveta, cutter. ");
    WORD data = 0;
    DWORD hora = 0;
    ASSERT_TRUE(DataHoraImpressora(data, hora));
    EXPECT_EQ(data, MontaDMA(10, 3, 2026));
    EXPECT_EQ(hora, 90000u);
    ASSERT_TRUE(AcionaGaveta());
    bool aberta = false;
    ASSERT_TRUE(VerificaEstadoGaveta(aberta));
    EXPECT_TRUE(aberta);
    bool semPapel = true;
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_FALSE(semPapel);
    Controle("paper out\n");
    ASSERT_TRUE(EstaSemPapel(semPapel));
    EXPECT_TRUE(semPapel);
    Controle("");
    EXPECT_TRUE(AcionaGuilhotina(true));
}

// Amounts are refused, never cut, when longer than the brand's field; the
// refusal reaches no library call (the injected failure is still due after).
TEST_F(ElginTeste, LarguraDosValoresDeSangriaESuprimento) {
    ASSERT_TRUE(AberturaDoDia());
    const CY catorze{.int64 = 99999999999999LL * 100};   // 14 digits
    Controle("fail " + Funcao("Sangria") + " 0 once\nfail " + Funcao("Suprimento") + " 0 once\n");
    EXPECT_FALSE(Sangria(catorze));
    EXPECT_FALSE(Suprimento(catorze, "Dinheiro"));
    EXPECT_FALSE(Sangria(Reais(100)));
    EXPECT_FALSE(Suprimento(Reais(100), "Dinheiro"));
    EXPECT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
    EXPECT_TRUE(Sangria(Reais(100)));
}

TEST_F(ElginTeste, SemPastaDeArquivosNoIniNadaQueDelaDependa) {
    GravaArquivo(m_instalacao + "Elgin.ini", "[Sistema]\r\nPorta=COM2\r\nPath=   \r\n");
    std::string caminho = "x";
    EXPECT_FALSE(PegaPathArqRetorno(&caminho));
    tagREG_REL_TROCA_OPERADOR troca{};
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 1, true, true, ZtPath("lmf.txt")));
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(EspelhoMFD(ZtPath("espelho.txt"), 3, 0, 0));
}

}  // namespace
