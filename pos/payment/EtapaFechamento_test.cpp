/*
 * Checks, without a printer, how the payment lines of a coupon's text are read and how they are
 * matched to the payments sent. Both tests walk a table of cases and turn the result into a short
 * string, so that one comparison covers count, order and content and a failure shows the whole
 * result. The case's name goes into the trace.
 */
#include "pos/payment/EtapaFechamento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ends lines as Windows does. The reader splits at "\n", so these cases also prove that the "\r"
// left on each line does not spoil the amount.
std::string Linhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    return texto;
}

// Two payments give "Ticket=1548;Dinheiro=500;"; no payments give an empty string.
std::string Pagamentos(const std::vector<SPagamentoImpresso>& pagamentos) {
    std::string r;
    for (const auto& p : pagamentos) r += p.forma + "=" + std::to_string(p.centavos) + ";";
    return r;
}

// The payments a printed coupon lists between its total and what follows
// them: the change, the rule before the message, the cancellation's line.
TEST(PagamentosImpressos, SaoAsLinhasEntreOTotalEOQueAsSegue) {
    // The item line here also ends in an amount, and must not be read as a payment since it comes
    // before the total.
    const std::string cabecalho = "CUPOM FISCAL\r\n001 1004 ARROZ\r\n1,000 UN X 2,98          II 2,98\r\n"
                                  "------------------------------------------------\r\n";
    // The lists end in different ways: "***" and "COO:000123" are last words that are no amounts,
    // the rule has no space to split at, and "TROCO R$" is known by its name. Without a total line
    // even a well-formed "Dinheiro 5,00" gives nothing.
    const struct {
        const char* nome;
        std::vector<std::string> depois;   // the lines after the header
        const char* esperado;
    } casos[] = {
        {"nenhum pagamento, cancelado aberto",
         {"TOTAL R$                                   34,82", "            *** CUPOM CANCELADO ***"},
         ""},
        {"um pagamento e o troco",
         {"TOTAL R$                                    2,98", "Dinheiro                                    5,00",
          "TROCO R$                                    2,02", "------------------------------------------------",
          "Obrigado"},
         "Dinheiro=500;"},
        {"dois pagamentos, nomes com espaços e milhar",
         {"TOTAL R$                                1.015,48", "Cartão Crédito                            1.000,00",
          "Ticket                                     15,48", "------------------------------------------------"},
         "Cartão Crédito=100000;Ticket=1548;"},
        {"sem linha de total", {"Dinheiro                                    5,00"}, ""},
        {"o desconto antes do total não é pagamento",
         {"Subtotal R$                                 5,79", "Desconto R$                                -0,45",
          "TOTAL R$                                    5,34", "Dinheiro                                    5,34",
          "FAB:BE0123456789  COO:000123"},
         "Dinheiro=534;"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Pagamentos(PagamentosImpressos(cabecalho + Linhas(c.depois))), c.esperado);
    }
}

}  // namespace

namespace {

// Position k stands for the payment sent at k: "01" says that the second alone was registered.
std::string Registrados(const std::vector<bool>& r) {
    std::string s;
    for (bool b : r) s += b ? '1' : '0';
    return s;
}

// Which payments sent the printer registered, from the payment lines of its
// text of the coupon. The closing sends the forms without TEF first, then
// TEF, then the one with change: the printer's lines need not follow the
// instalments' order.
TEST(PagamentosRegistrados, CadaLinhaImpressaEhUmPagamentoDaFormaEValor) {
    using P = SPagamentoImpresso;
    // The cases with "CARTÃO" and "CHEQUE" guard the two passes. With "CARTÃO DÉBITO" and "CARTÃO"
    // sent for 1000 and "Cartão" printed, the whole-name pass gives the line to the second, hence
    // "01"; matching by prefix at once would give "10". A printed "Cheque Pre" is longer than
    // "CHEQUE", so it cannot begin that name.
    const struct {
        const char* nome;
        std::vector<P> enviados;
        std::vector<P> impressos;
        const char* esperado;
    } casos[] = {
        {"nenhum impresso", {{"DINHEIRO", 500}}, {}, "0"},
        {"todos impressos, caixa e acentos da impressora",
         {{"CARTÃO CRÉDITO", 1000}, {"DINHEIRO", 500}}, {{"Cartao Credito", 1000}, {"Dinheiro", 500}}, "11"},
        {"mesma forma e valor, só um impresso", {{"DINHEIRO", 500}, {"DINHEIRO", 500}}, {{"Dinheiro", 500}}, "10"},
        {"valor diferente não é o pagamento", {{"DINHEIRO", 500}}, {{"Dinheiro", 501}}, "0"},
        {"nome cortado pela impressora", {{"VALE REFEIÇÃO EMPRESA", 1548}}, {{"Vale Refeicao Em", 1548}}, "1"},
        {"nome que outro começa: o impresso é o da forma inteira",
         {{"CARTÃO DÉBITO", 1000}, {"CARTÃO", 1000}}, {{"Cartão", 1000}}, "01"},
        {"cheque e cheque pré, só o pré impresso",
         {{"CHEQUE", 2000}, {"CHEQUE PRÉ", 2000}}, {{"Cheque Pre", 2000}}, "01"},
        {"cheque e cheque pré, só o cheque impresso",
         {{"CHEQUE PRÉ", 2000}, {"CHEQUE", 2000}}, {{"CHEQUE", 2000}}, "01"},
        {"cheque e cheque pré, ambos impressos na ordem inversa",
         {{"CHEQUE", 2000}, {"CHEQUE PRÉ", 2000}}, {{"Cheque Pre", 2000}, {"Cheque", 2000}}, "11"},
        {"forma sem nome legível nunca é impressa", {{"", 500}}, {{"Dinheiro", 500}}, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Registrados(PagamentosRegistrados(c.enviados, c.impressos)), c.esperado);
    }
}

}  // namespace
