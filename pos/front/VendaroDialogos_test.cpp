/*
 * Checks the dialog rules with plain values, without a window or a database. Two tables feed the
 * document check and the cheque line split, one row per run, and a single test covers the order of
 * the consumer checks and their texts. The authorisation is not exercised here.
 */
#include "pos/front/VendaroDialogos.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: the document as typed, whether it is read as a CNPJ, and the expected verdict.
struct CasoDocumento {
    const char* documento;
    bool juridica;
    bool valido;
};

class DocumentoConsumidor : public ::testing::TestWithParam<CasoDocumento> {};

TEST_P(DocumentoConsumidor, CheckDigitsDecide) {
    EXPECT_EQ(DocumentoConsumidorValido(GetParam().documento, GetParam().juridica), GetParam().valido)
        << GetParam().documento;
}

// Each wrong check digit row differs from a valid one by its last digit alone. The final row reads
// a valid CPF as a CNPJ, so the kind must matter too.
INSTANTIATE_TEST_SUITE_P(Tabela, DocumentoConsumidor,
                         ::testing::Values(CasoDocumento{"529.982.247-25", false, true},
                                           CasoDocumento{"529.982.247-26", false, false},
                                           CasoDocumento{"000.000.000-00", false, false},
                                           CasoDocumento{"", false, false},
                                           CasoDocumento{"11.222.333/0001-81", true, true},
                                           CasoDocumento{"11.222.333/0001-82", true, false},
                                           CasoDocumento{"00.000.000/0000-00", true, false},
                                           CasoDocumento{"", true, false},
                                           CasoDocumento{"529.982.247-25", true, false}));

TEST(ValidaConsumidor, ChecksInTheirOrderAndTheirTexts) {
    // The empty document would be refused as well, so this result proves that the address check
    // runs first.
    EXPECT_EQ(ValidaConsumidor(false, "", "", "Rua A", false), EConsumidorRecusa::NomeComEndereco);
    EXPECT_EQ(ValidaConsumidor(false, "529.982.247-26", "Ana", "", true), EConsumidorRecusa::Documento);
    // This row and the next differ just in `nomeObrigatorio`: a missing name without an address is
    // refused when the name is mandatory and accepted otherwise.
    EXPECT_EQ(ValidaConsumidor(true, "11.222.333/0001-81", "", "", true), EConsumidorRecusa::NomeObrigatorio);
    EXPECT_EQ(ValidaConsumidor(true, "11.222.333/0001-81", "", "", false), EConsumidorRecusa::Nenhuma);
    EXPECT_EQ(TextoDocumentoInvalido(false), "CPF inválido.");
    EXPECT_EQ(TextoDocumentoInvalido(true), "CNPJ inválido.");
    EXPECT_EQ(TextoNomeObrigatorio(true), "Razão Social deve ser informada");
    EXPECT_EQ(TextoNomeObrigatorio(false), "Nome deve ser informado");
}

struct CasoCheque {
    const char* linha;
    DadosCheque esperado;
};

class LinhaCheque : public ::testing::TestWithParam<CasoCheque> {};

TEST_P(LinhaCheque, PartsByPosition) {
    const DadosCheque d = SeparaLinhaCheque(GetParam().linha);
    const DadosCheque& e = GetParam().esperado;
    EXPECT_EQ(d.banco, e.banco);
    EXPECT_EQ(d.agencia, e.agencia);
    EXPECT_EQ(d.compensacao, e.compensacao);
    EXPECT_EQ(d.numero, e.numero);
    EXPECT_EQ(d.conta, e.conta);
}

// In the full line, digits 17 to 20 ("8012") belong to no part and the final 1 is dropped. The
// empty and four-digit lines show the zero filling of agency and account, while the other parts
// stay empty or short.
INSTANTIATE_TEST_SUITE_P(
    Tabela, LinhaCheque,
    ::testing::Values(CasoCheque{"<237 12345< 018 000567 8012> 34567890 1:", {"237", "1234-5", "018", "000567", "3456789-000"}},
                      CasoCheque{"", {"", "0000-0", "", "", "0000000-000"}},
                      CasoCheque{"2371", {"237", "0000-1", "", "", "0000000-000"}}));

}  // namespace
