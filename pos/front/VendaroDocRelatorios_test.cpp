// The printer-configuration and information reports' texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pos/front/VendaroDoc.h"

namespace {

// Value-initialised, so every field not set here stays zero. The rate is in hundredths of a
// percent, and an `icms` of false gives a flag of 0, which the report lists under ISS.
_REG_JQIMP_ALIQUOTA Aliquota(uint8_t indice, uint16_t centesimos, bool icms) {
    _REG_JQIMP_ALIQUOTA a{};
    a.cIndice = indice;
    a.iAliquota = centesimos;
    a.cEhICMS = icms ? 1 : 0;
    return a;
}

}  // namespace

TEST(RelatoriosImpressoraTest, RatesByKindInListOrder) {
    // An ISS rate sits between two ICMS ones, so the report must group by kind yet keep each
    // printer index: 01 and 03 stay as they are, not renumbered. 500 is padded to 0500 before the
    // comma goes in, giving 05,00.
    const std::vector<_REG_JQIMP_ALIQUOTA> aliquotas = {Aliquota(1, 1800, true), Aliquota(2, 500, false),
                                                         Aliquota(3, 700, true)};
    EXPECT_EQ(CVendaroDoc::TextoAliquotas(aliquotas),
              "\n--- Posições/Códigos Alíquotas ICMS ---\n01 T18,00%\n03 T07,00%\n"
              "\n--- Posições/Códigos Alíquotas ISS ---\n02 S05,00%\n");
    // Both headers even with no rate of one kind, or none at all.
    EXPECT_EQ(CVendaroDoc::TextoAliquotas({}),
              "\n--- Posições/Códigos Alíquotas ICMS ---\n\n--- Posições/Códigos Alíquotas ISS ---\n");
}

// One index of a single digit and one of two: 1 is padded to 01, 12 stays.
TEST(RelatoriosImpressoraTest, PaymentFormsWithTheirIndex) {
    _REG_JQIMP_MEIO_PAGAMENTO dinheiro{}, cartao{};
    dinheiro.cIndice = 1;
    std::strcpy(dinheiro.cDescricao, "Dinheiro");
    cartao.cIndice = 12;
    std::strcpy(cartao.cDescricao, "Cartão Crédito");
    EXPECT_EQ(CVendaroDoc::TextoFormasPagamento({dinheiro, cartao}),
              "\n--- Descrição das Formas de Pagamento ---\n01 Dinheiro\n12 Cartão Crédito\n");
}
