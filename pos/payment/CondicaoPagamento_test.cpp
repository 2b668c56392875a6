/*
 * Checks the payment condition on fixed examples whose results are written out as decimal texts
 * and compared as integer counts. A table of cases drives one parameterised test: it loads a
 * condition, sets the sale value, may change one instalment, then compares values, shares,
 * interest and discount. Separate tests cover numbering, due dates, the choice of interest kind
 * and term, errors, and what survives a new condition. The order matters in them: instalments must
 * exist before one can be changed, and a due-date rule must be set before DefineCondicao, which
 * applies it. The instalment's own rounding, date refusal and copying are tested directly.
 */
#include "pos/payment/CondicaoPagamento.h"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/money/Numeros.h"
#include "platform/testing/ZtTestRoot.h"

namespace {

// "1234.56" (any number of decimals up to `casas`) as a count of 10^-casas units.
int64_t Decimal(const std::string& texto, int casas) {
    // The sign is taken off first and put back at the end, so the whole and decimal parts can be
    // joined as plain digits.
    const bool negativo = !texto.empty() && texto[0] == '-';
    const std::string corpo = negativo ? texto.substr(1) : texto;
    const size_t ponto = corpo.find('.');
    std::string inteiro = corpo.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : corpo.substr(ponto + 1);
    // Padding on the right gives the digits their place: with 4 places "5" becomes "5000", so
    // "12.5" reads as 125000. Digits beyond `casas` would be cut, not rounded.
    fracao.resize(size_t(casas), '0');
    int64_t valor = 0;
    const std::string digitos = inteiro + fracao;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    return negativo ? -valor : valor;
}

// Exact ten-thousandths without passing through floating point: "12.345" gives 123450, which still
// has half a cent for the rounding tests.
CURRENCY Dinheiro(const std::string& texto) {
    CURRENCY c;
    c.int64 = Decimal(texto, 4);
    return c;
}

// Eight decimals match the unit of the shares: "50" gives 5,000,000,000, half of kCemPorCento.
int64_t Percentual(const std::string& texto) { return Decimal(texto, 8); }

const DMA kBase = MontaDMA(1, 6, 2026);

// Starts from a copy of the current instalment because AlteraParcela replaces the whole
// instalment: days, share and payment form have to come back unchanged with the new value.
CParcela ComValor(const CCondicaoPagamento& condicao, int16_t indice, const std::string& valor) {
    CParcela p = condicao.GetParcela(indice);
    p.SetValor(Dinheiro(valor));
    return p;
}

std::vector<int64_t> Valores(const CCondicaoPagamento& c) {
    std::vector<int64_t> v;
    for (int16_t i = 0; i < c.GetQuantidadeParcelas(); ++i) v.push_back(c.GetParcela(i).GetValor().GetValor());
    return v;
}

std::vector<int64_t> Percentuais(const CCondicaoPagamento& c) {
    std::vector<int64_t> v;
    for (int16_t i = 0; i < c.GetQuantidadeParcelas(); ++i) v.push_back(c.GetParcela(i).GetPercentual());
    return v;
}

// One row of the edge table: a condition on a sale, optionally one instalment
// changed by hand, and what the condition then holds (amounts written as
// decimal texts).
struct Alteracao {
    int16_t indice;
    const char* valor;
};

struct Caso {
    const char* nome;
    const char* venda;
    REG_COND_PAGTOPS condicao;
    // Must hold at least as many items as condicao.cQtdParcelas says, since DefineCondicao gets
    // only a pointer and reads that many.
    std::vector<_REG_ITENS_COND_PAGTOPS> itens;
    std::optional<Alteracao> alteracao;
    int16_t erro;                           // of the change; 0 = accepted
    // For a refused change these are the values from before it, which is how the table checks that
    // nothing moved.
    std::vector<const char*> valores;
    std::vector<const char*> percentuais;   // empty: not checked
    // In the price table row 40.25 is spread as 13.42 three times, one cent too much. The last
    // instalment gives it back: 333.34 + 13.42 - 0.01 = 346.75, equal to the others.
    const char* acrescimo;
    const char* desconto;
};

REG_COND_PAGTOPS Condicao(int32_t modo, uint16_t taxa, uint8_t tipo, size_t quantidade, bool entrada = false,
                          bool entradaFora = false) {
    REG_COND_PAGTOPS c;
    c.lModo = modo;
    c.iTaxa = taxa;
    c.cTipoJuros = tipo;
    c.cQtdParcelas = static_cast<uint8_t>(quantidade);
    c.bTemEntrada = entrada;
    c.bEntradaForaJuros = entradaFora;
    return c;
}

// The shares add up to only 99.99 %, but 3333 is 10000 / 3 cut, so DefineCondicao treats the items
// as equal and replaces them with exact shares that close at 100 %.
const std::vector<_REG_ITENS_COND_PAGTOPS> kTres = {{3333, 30, 0}, {3333, 60, 0}, {3333, 90, 0}};
// On 0.03 each half is 1.5 cents and rounds up to 0.02. The sum is a cent over, so the last
// instalment drops to 0.01.
const std::vector<_REG_ITENS_COND_PAGTOPS> kDuas = {{5000, 30, 0}, {5000, 60, 0}};
// Not equal items, so the shares stay as written. The entry has 0 days and 20 %, which leaves
// 800.00 of a 1000.00 sale to bear interest over (30 + 60) / 2 = 45 days.
const std::vector<_REG_ITENS_COND_PAGTOPS> kEntradaFora = {{2000, 0, 0}, {4000, 30, 0}, {4000, 60, 0}};

const Caso kCasos[] = {
    {"100,00 em 3 x 33,33%", "100.00", Condicao(0, 0, 1, 3), kTres, std::nullopt, 0,
     {"33.33", "33.33", "33.34"}, {"33.33333333", "33.33333333", "33.33333334"}, "0", "0"},
    {"0,03 em 2 x 50%", "0.03", Condicao(0, 0, 1, 2), kDuas, std::nullopt, 0, {"0.02", "0.01"}, {"50", "50"}, "0",
     "0"},
    {"1000,00 modo 1 taxa 200 tabela price 30/60/90", "1000.00", Condicao(1, 200, 0, 3), kTres, std::nullopt, 0,
     {"346.75", "346.75", "346.75"}, {"33.33333333", "33.33333333", "33.33333334"}, "40.25", "0"},
    {"modo 2 taxa 500 sobre 100,00", "100.00", Condicao(2, 500, 1, 2), kDuas, std::nullopt, 0, {"47.50", "47.50"},
     {"50", "50"}, "0", "5.00"},
    {"3 x 100,00: parcela 0 para 150,00", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{0, "150.00"}, 0,
     {"150.00", "75.00", "75.00"}, {"50", "25", "25"}, "0", "0"},
    {"3 x 100,00: a ultima para 120,00", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{2, "120.00"}, 0,
     {"90.00", "90.00", "120.00"}, {"30", "30", "40"}, "0", "0"},
    {"300,00: 299,99 nao se rateia (7)", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{0, "299.99"}, 7,
     {"100.00", "100.00", "100.00"}, {"33.33333333", "33.33333333", "33.33333334"}, "0", "0"},
    {"300,00: 300,01 passa do total (6)", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{0, "300.01"}, 6,
     {"100.00", "100.00", "100.00"}, {"33.33333333", "33.33333333", "33.33333334"}, "0", "0"},
    {"parcela 1 para 0,00 (9)", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{1, "0"}, 9,
     {"100.00", "100.00", "100.00"}, {}, "0", "0"},
    {"parcela unica reduzida: a diferenca e desconto", "100.00", Condicao(0, 0, 1, 1), {{10000, 30, 0}},
     Alteracao{0, "90.00"}, 0, {"90.00"}, {"100"}, "0", "10.00"},
    {"valor igual: so a conciliacao", "300.00", Condicao(0, 0, 1, 3), kTres, Alteracao{1, "100.00"}, 0,
     {"100.00", "100.00", "100.00"}, {"33.33333333", "33.33333333", "33.33333334"}, "0", "0"},
    {"entrada fora dos juros: juros simples sobre 800,00 em 45 dias", "1000.00",
     Condicao(1, 200, 1, 3, true, true), kEntradaFora, std::nullopt, 0, {"200.00", "412.00", "412.00"},
     {"20", "40", "40"}, "24.00", "0"},
    {"entrada fora dos juros: parcela 1 para 500,00", "1000.00", Condicao(1, 200, 1, 3, true, true), kEntradaFora,
     Alteracao{1, "500.00"}, 0, {"200.00", "500.00", "324.00"}, {"20", "48.544", "31.456"}, "24.00", "0"},
    {"resto que deixaria a penultima negativa (7)", "0.16", Condicao(0, 0, 1, 11),
     std::vector<_REG_ITENS_COND_PAGTOPS>(11, {909, 30, 0}), Alteracao{10, "0.01"}, 7,
     {"0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.01", "0.06"}, {}, "0", "0"},
};

class CasosDaCondicao : public ::testing::TestWithParam<Caso> {};

TEST_P(CasosDaCondicao, ValoresPercentuaisAcrescimoEDesconto) {
    const Caso& c = GetParam();
    CCondicaoPagamento condicao;
    condicao.DefineCondicao(c.condicao, c.itens.data(), kBase);
    // The condition was loaded with a sale value of 0, so the real amounts are first computed
    // here.
    ASSERT_TRUE(condicao.SetValorVenda(Dinheiro(c.venda)));
    if (c.alteracao) {
        const bool aceita =
            condicao.AlteraParcela(c.alteracao->indice, ComValor(condicao, c.alteracao->indice, c.alteracao->valor));
        EXPECT_EQ(aceita, c.erro == 0);
        // An accepted change must also leave code 0, because AlteraParcela clears the previous
        // error before it checks the new value.
        EXPECT_EQ(condicao.GetErro().GetCodigo(), c.erro);
        if (c.erro != 0) {
            EXPECT_EQ(condicao.GetErro().GetParcela(), c.alteracao->indice);
        }
    }
    std::vector<int64_t> valores, percentuais;
    for (const char* v : c.valores) valores.push_back(Dinheiro(v).int64);
    for (const char* p : c.percentuais) percentuais.push_back(Percentual(p));
    EXPECT_EQ(Valores(condicao), valores);
    if (!percentuais.empty()) {
        EXPECT_EQ(Percentuais(condicao), percentuais);
    }
    EXPECT_EQ(condicao.GetAcrescimo().GetValor(), Dinheiro(c.acrescimo).int64);
    EXPECT_EQ(condicao.GetDesconto().GetValor(), Dinheiro(c.desconto).int64);
}

// The tests are named by row number because GoogleTest accepts only letters, digits and
// underscores in these names, and `nome` has spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Borda, CasosDaCondicao, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& p) { return "Caso" + std::to_string(p.index); });

TEST(CCondicaoPagamento, EntradaTemNumero0EVenceNaDataBase) {
    CCondicaoPagamento condicao;
    const _REG_ITENS_COND_PAGTOPS itens[] = {{5000, 0, 0}, {5000, 30, 0}};
    condicao.DefineCondicao(Condicao(0, 0, 1, 2, true), itens, kBase);
    EXPECT_EQ(condicao.GetParcela(0).GetNumero(), 0);
    // An instalment with 0 days skips the due-date rule and keeps the base day itself.
    EXPECT_EQ(condicao.GetParcela(0).GetVencimento(), kBase);
    EXPECT_EQ(condicao.GetParcela(1).GetNumero(), 1);
    EXPECT_EQ(condicao.GetParcela(1).GetVencimento(), MontaDMA(1, 7, 2026));

    // The same object is loaded again without an entry, so the numbers must be worked out anew:
    // they now start at 1, although the first item still has 0 days.
    condicao.DefineCondicao(Condicao(0, 0, 1, 2, false), itens, kBase);
    EXPECT_EQ(condicao.GetParcela(0).GetNumero(), 1);
    EXPECT_EQ(condicao.GetParcela(1).GetNumero(), 2);
}

TEST(CCondicaoPagamento, DataBase0EHoje) {
    ZtTempRoot raiz;
    // Pins today to 10/03/2026 before the condition is loaded. Base day 0 then counts from it: 30
    // days give 09/04 and 60 days give 09/05.
    ZTClockOverride relogio(10, 3, 2026, 9, 0);
    CCondicaoPagamento condicao;
    condicao.DefineCondicao(Condicao(0, 0, 1, 2), kDuas.data(), 0);
    EXPECT_EQ(condicao.GetParcela(0).GetVencimento(), MontaDMA(9, 4, 2026));
    EXPECT_EQ(condicao.GetParcela(1).GetVencimento(), MontaDMA(9, 5, 2026));
}

TEST(CCondicaoPagamento, SeisParcelasIguaisRecebemPercentuaisExatos) {
    CCondicaoPagamento condicao;
    const std::vector<_REG_ITENS_COND_PAGTOPS> itens(6, {1666, 30, 0});
    condicao.DefineCondicao(Condicao(0, 0, 1, 6), itens.data(), kBase);
    // 10^10 / 6 rounds up to 1666666667. Five of these make 8333333335, so the last share gets the
    // remaining 1666666665, two units less than the others.
    EXPECT_EQ(Percentuais(condicao),
              (std::vector<int64_t>{1666666667, 1666666667, 1666666667, 1666666667, 1666666667, 1666666665}));
}

TEST(CCondicaoPagamento, ItensDesiguaisGuardamSeusPercentuais) {
    CCondicaoPagamento condicao;
    // None of the first two items is 3333, the equal part for three, so each share is only scaled:
    // 2500 becomes 2,500,000,000, which is 25 %.
    const _REG_ITENS_COND_PAGTOPS itens[] = {{2500, 30, 0}, {3000, 60, 0}, {4500, 90, 0}};
    condicao.DefineCondicao(Condicao(0, 0, 1, 3), itens, kBase);
    EXPECT_EQ(Percentuais(condicao), (std::vector<int64_t>{Percentual("25"), Percentual("30"), Percentual("45")}));
}

TEST(CCondicaoPagamento, FormaDePagamentoSobreviveATrocaDeCondicao) {
    CCondicaoPagamento condicao;
    condicao.DefineCondicao(Condicao(0, 0, 1, 3), kTres.data(), kBase);
    condicao.SetValorVenda(Dinheiro("300.00"));
    CParcela p = condicao.GetParcela(2);
    p.SetFormaPagamento(7);
    p.SetTexto("cheque");
    // The value is still 100.00, so nothing is rebalanced. The call only stores the payment form
    // and the text in the condition.
    ASSERT_TRUE(condicao.AlteraParcela(2, p));

    const std::vector<_REG_ITENS_COND_PAGTOPS> quatro(4, {2500, 15, 0});
    // Going from 3 to 4 items resizes the list: the first three keep what DefineCondicao does not
    // set, and the fourth starts with no payment form. The sale value is kept too, so 300.00 is
    // split again into 75.00 each.
    condicao.DefineCondicao(Condicao(0, 0, 1, 4), quatro.data(), kBase);
    EXPECT_EQ(condicao.GetParcela(2).GetFormaPagamento(), 7);
    EXPECT_EQ(condicao.GetParcela(2).GetTexto(), "cheque");
    EXPECT_EQ(condicao.GetParcela(3).GetFormaPagamento(), 0);
    EXPECT_EQ(condicao.GetParcela(2).GetDias(), 15);
    EXPECT_EQ(Valores(condicao), (std::vector<int64_t>(4, Dinheiro("75.00").int64)));
}

TEST(CCondicaoPagamento, IndiceForaDaListaLancaInvalidArgument) {
    CCondicaoPagamento condicao;
    condicao.DefineCondicao(Condicao(0, 0, 1, 2), kDuas.data(), kBase);
    // With two instalments, 2 is the first index past the end and 1 the last that is accepted.
    EXPECT_THROW(condicao.GetParcela(2), std::invalid_argument);
    EXPECT_THROW(condicao.GetParcela(-1), std::invalid_argument);
    CParcela p;
    p.SetValor(Dinheiro("1.00"));
    // The index is checked before anything else, so a value that could be accepted still ends in
    // the exception and not in an error code.
    EXPECT_THROW(condicao.AlteraParcela(2, p), std::invalid_argument);
    EXPECT_NO_THROW(condicao.GetParcela(1));
}

TEST(CCondicaoPagamento, ValorDeVendaNegativoFalhaComCodigo1) {
    CCondicaoPagamento condicao;
    condicao.DefineCondicao(Condicao(0, 0, 1, 2), kDuas.data(), kBase);
    ASSERT_TRUE(condicao.SetValorVenda(Dinheiro("10.00")));
    EXPECT_FALSE(condicao.SetValorVenda(Dinheiro("-0.01")));
    EXPECT_EQ(condicao.GetErro().GetCodigo(), kErroCondValorVendaNegativo);
    // The refusal comes before the sale value is touched, so the old value and its instalments
    // remain.
    EXPECT_EQ(condicao.GetValorVenda().GetValor(), Dinheiro("10.00").int64);
    EXPECT_EQ(condicao.GetTotalParcelas().GetValor(), Dinheiro("10.00").int64);
    // Setting the same value again recomputes nothing, but it still clears the error left by the
    // refused call.
    EXPECT_TRUE(condicao.SetValorVenda(Dinheiro("10.00")));
    EXPECT_EQ(condicao.GetErro().GetCodigo(), 0);
}

// The interest kinds and terms: the condition asks the foundation's formula
// with the kind and term its settings give.
TEST(CCondicaoPagamento, TipoEPrazoDosJuros) {
    struct Linha {
        const char* nome;
        REG_COND_PAGTOPS condicao;
        std::vector<_REG_ITENS_COND_PAGTOPS> itens;
        char tipo;
        WORD prazo;
        const char* base;
    };
    // Each row reaches another choice of kind and term. The price table takes the days of the last
    // item, with A when the entry bears interest and P without an entry. Monthly interest is 30
    // days whatever the items say, here 30 and 90. The simple kind takes the average cut to whole
    // days: (10 + 20 + 31) / 3 = 61 / 3 = 20.
    const Linha linhas[] = {
        {"tabela com entrada nos juros: A, dias da ultima", Condicao(1, 200, 0, 3, true),
         {{3333, 0, 0}, {3333, 30, 0}, {3334, 60, 0}}, 'A', 60, "1000.00"},
        {"tabela sem entrada: P", Condicao(1, 150, 0, 2), {{5000, 30, 0}, {5000, 45, 0}}, 'P', 45, "1000.00"},
        {"mensal: S em 30 dias", Condicao(1, 300, 2, 2), {{5000, 30, 0}, {5000, 90, 0}}, 'S', 30, "1000.00"},
        {"simples: media truncada dos prazos", Condicao(1, 300, 1, 3), {{3333, 10, 0}, {3333, 20, 0}, {3334, 31, 0}},
         'S', 20, "1000.00"},
    };
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.nome);
        CCondicaoPagamento condicao;
        condicao.DefineCondicao(l.condicao, l.itens.data(), kBase);
        condicao.SetValorVenda(Dinheiro("1000.00"));
        CURRENCY taxa;
        // From hundredths of a percent to ten-thousandths of one percent: a rate of 200 becomes
        // 20000, which is 2.0000 %.
        taxa.int64 = int64_t(l.condicao.iTaxa) * 100;
        const CURRENCY esperado = CalculaJuros(Dinheiro(l.base), l.tipo, taxa, l.prazo, 'M', 2);
        // Without this a formula answering 0 would match a condition that charged nothing, and the
        // row would prove nothing.
        EXPECT_GT(esperado.int64, 0);
        EXPECT_EQ(condicao.GetAcrescimo().GetValor(), esperado.int64);
        EXPECT_EQ(condicao.GetTotalParcelas().GetValor(), Dinheiro("1000.00").int64 + esperado.int64);
    }
}

TEST(CCondicaoPagamento, TabelaPriceComUltimaParcelaEm0DiasNaoTemJuros) {
    CCondicaoPagamento condicao;
    // The only item is also the last, so the price table gets a term of 0. CalculaParcelas then
    // leaves the formula out and the instalment is the bare sale value.
    const _REG_ITENS_COND_PAGTOPS itens[] = {{10000, 0, 0}};
    condicao.DefineCondicao(Condicao(1, 200, 0, 1), itens, kBase);
    condicao.SetValorVenda(Dinheiro("500.00"));
    EXPECT_EQ(condicao.GetAcrescimo().GetValor(), 0);
    EXPECT_EQ(Valores(condicao), (std::vector<int64_t>{Dinheiro("500.00").int64}));
}

TEST(CCondicaoPagamento, VencimentoAlemDe2026FicaSemData) {
    CCondicaoPagamento condicao;
    const _REG_ITENS_COND_PAGTOPS itens[] = {{5000, 10, 0}, {5000, 40, 0}};
    condicao.DefineCondicao(Condicao(0, 0, 1, 2), itens, MontaDMA(1, 12, 2026));
    EXPECT_EQ(condicao.GetParcela(0).GetVencimento(), MontaDMA(11, 12, 2026));
    // 40 days from 01/12/2026 fall on 10/01/2027, past the last day of the calendar, so the
    // instalment has no date while the first one keeps its own.
    EXPECT_EQ(condicao.GetParcela(1).GetVencimento(), 0);
}

TEST(CParcela, SetVencimentoRecusaDiaForaDoCalendarioComCodigo10) {
    CParcela p;
    ASSERT_TRUE(p.SetVencimento(MontaDMA(31, 12, 2026)));
    // Days on both sides of the calendar, with 0 among them: the value that stands for no date
    // elsewhere cannot be set through SetVencimento.
    for (DMA dia : {DMA(0), DMA(DMAMaximo() + 1), DMA(65535), DMA(DMAMinimo() - 1)}) {
        SCOPED_TRACE(dia);
        EXPECT_FALSE(p.SetVencimento(dia));
        EXPECT_EQ(p.GetErro().GetCodigo(), kErroCondVencimento);
        // A refused day leaves the last accepted one in place. It is CalculaVencimentos that
        // empties the date after a refusal, not the instalment.
        EXPECT_EQ(p.GetVencimento(), MontaDMA(31, 12, 2026));
    }
    p.SetValor(Dinheiro("1.00"));   // clears the error
    EXPECT_EQ(p.GetErro().GetCodigo(), 0);
}

TEST(CParcela, ValorArredondaAosCentavosECopiaNaoLevaOErro) {
    struct Linha {
        const char* valor;
        const char* esperado;
    };
    // Half a cent goes away from zero on both sides: 0.005 becomes 0.01 and -0.005 becomes -0.01,
    // while 0.0049 falls to 0.
    const Linha linhas[] = {{"0.005", "0.01"}, {"0.0049", "0"}, {"-0.005", "-0.01"}, {"12.345", "12.35"},
                            {"12.3449", "12.34"}};
    for (const Linha& l : linhas) {
        SCOPED_TRACE(l.valor);
        CParcela p;
        p.SetValor(Dinheiro(l.valor));
        EXPECT_EQ(p.GetValor().GetValor(), Dinheiro(l.esperado).int64);
    }
    CParcela p;
    p.SetValor(Dinheiro("1.00"));
    // The sum is rounded again: 1.00 + 0.015 = 1.015, which becomes 1.02.
    p.SomaValor(Dinheiro("0.015"));
    EXPECT_EQ(p.GetValor().GetValor(), Dinheiro("1.02").int64);
    // Day 0 is refused and gives p an error, the part that must not reach the copies, unlike its
    // number and value.
    p.SetVencimento(0);
    p.SetNumero(3);
    const CParcela copia(p);
    EXPECT_EQ(copia.GetErro().GetCodigo(), 0);
    EXPECT_EQ(copia.GetNumero(), 3);
    CParcela atribuida;
    // Declared first and assigned afterwards, so that the assignment operator is tested and not
    // the copy constructor again.
    atribuida = p;
    EXPECT_EQ(atribuida.GetErro().GetCodigo(), 0);
    EXPECT_EQ(atribuida.GetValor().GetValor(), Dinheiro("1.02").int64);
}

// The rule of due dates, which the till never fills, reaches the instalments
// all the same when it is set.
class CondicaoComRegra : public CCondicaoPagamento {
public:
    // Opens the protected rule by reference, so a test can fill it in place before it loads a
    // condition.
    CZTCalculaVencimentoDados& Regra() { return m_regraVencimento; }
};

TEST(CCondicaoPagamento, CalculaVencimentosSegueARegraEEsvaziaDatasForaDoCalendario) {
    CondicaoComRegra condicao;
    // Set before DefineCondicao, which applies the rule while loading. Loading does not reset it,
    // so it also holds for the second condition below.
    condicao.Regra().cDiaSemana = 2;   // Monday
    const _REG_ITENS_COND_PAGTOPS itens[] = {{5000, 0, 0}, {5000, 14, 0}};
    condicao.DefineCondicao(Condicao(0, 0, 1, 2, true), itens, MontaDMA(15, 4, 2026));   // a Wednesday
    EXPECT_EQ(condicao.GetParcela(0).GetVencimento(), MontaDMA(15, 4, 2026));   // 0 days: untouched
    EXPECT_EQ(condicao.GetParcela(1).GetVencimento(), MontaDMA(4, 5, 2026));    // 29/04 -> Monday 04/05

    // From Thursday 31/12/2026 the next Monday lies past the calendar.
    const _REG_ITENS_COND_PAGTOPS fim[] = {{10000, 1, 0}};
    // One day from 30/12 is 31/12/2026, still inside the calendar. Here it is the rule's answer,
    // not the term, that falls outside, and CalculaVencimentos sets the date to 0.
    condicao.DefineCondicao(Condicao(0, 0, 1, 1), fim, MontaDMA(30, 12, 2026));
    EXPECT_EQ(condicao.GetParcela(0).GetVencimento(), 0);
}

}  // namespace
