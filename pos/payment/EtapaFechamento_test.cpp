#include "pos/payment/EtapaFechamento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Linhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const auto& l : linhas) texto += l + "\r\n";
    return texto;
}

std::string Pagamentos(const std::vector<SPagamentoImpresso>& pagamentos) {
    std::string r;
    for (const auto& p : pagamentos) r += p.forma + "=" + std::to_string(p.centavos) + ";";
    return r;
}

// The payments a printed coupon lists between its total and what follows
// them: the change, the rule before the message, the cancellation's line.
TEST(PagamentosImpressos, SaoAsLinhasEntreOTotalEOQueAsSegue) {
    const std::string cabecalho = "CUPOM FISCAL\r\n001 1004 ARROZ\r\n1,000 UN X 2,98          II 2,98\r\n"
                                  "------------------------------------------------\r\n";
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
