// Seeded random conditions: whatever the shares, value, mode and rate, the
// instalments add up to the cent and a refused change leaves everything as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pos/payment/Centavos.h"
#include "pos/payment/CondicaoPagamento.h"

namespace {

// Snapshot of the amounts and shares that a change by hand may move. The defaulted comparison goes
// field by field, so two snapshots are equal only with the same number of instalments and the same
// integers in each place.
struct Retrato {
    std::vector<int64_t> valores;
    std::vector<int64_t> percentuais;
    int64_t acrescimo;
    int64_t desconto;
    bool operator==(const Retrato&) const = default;
};

Retrato Tira(const CCondicaoPagamento& c) {
    Retrato r{{}, {}, c.GetAcrescimo().GetValor(), c.GetDesconto().GetValor()};
    for (int16_t i = 0; i < c.GetQuantidadeParcelas(); ++i) {
        r.valores.push_back(c.GetParcela(i).GetValor().GetValor());
        r.percentuais.push_back(c.GetParcela(i).GetPercentual());
    }
    return r;
}

int64_t Soma(const std::vector<int64_t>& v) {
    int64_t s = 0;
    for (int64_t x : v) s += x;
    return s;
}

// Checks what must hold after every accepted operation.
void ConfereFechamento(const CCondicaoPagamento& c, const Retrato& r) {
    // The same sum ValorAPagar makes, rebuilt here from the public getters. The equality can be
    // exact because the last instalment takes the residue of the rounding.
    const int64_t aPagar = c.GetValorVenda().GetValor() - r.desconto + r.acrescimo;
    ASSERT_EQ(Soma(r.valores), aPagar);
    ASSERT_EQ(Soma(r.percentuais), zt_centavos::kCemPorCento);
    for (int64_t v : r.valores) ASSERT_EQ(v % 100, 0) << v;
    ASSERT_EQ(r.acrescimo % 100, 0);
    ASSERT_EQ(r.desconto % 100, 0);
}

TEST(CCondicaoPagamentoPropriedades, SomaExataERecusasNaoMudamNada) {
    std::mt19937_64 gerador(20261214);
    const auto sorteia = [&](int64_t de, int64_t ate) {
        return std::uniform_int_distribution<int64_t>(de, ate)(gerador);
    };
    int aceitas = 0, recusadas = 0;
    for (int caso = 0; caso < 3000; ++caso) {
        const size_t n = size_t(sorteia(1, 12));
        REG_COND_PAGTOPS condicao;
        condicao.cQtdParcelas = uint8_t(n);
        condicao.lModo = int32_t(sorteia(0, 2));
        condicao.iTaxa = uint16_t(sorteia(0, 9999));
        condicao.cTipoJuros = uint8_t(sorteia(0, 2));
        condicao.bTemEntrada = sorteia(0, 1) == 1;
        // Leaving the entry out of the interest is drawn only for a condition that has an entry,
        // since that setting takes item 0 as the entry.
        condicao.bEntradaForaJuros = condicao.bTemEntrada && sorteia(0, 1) == 1;

        // Shares of at least 0.01 % adding up to 100 %; half the cases equal.
        std::vector<_REG_ITENS_COND_PAGTOPS> itens(n);
        const bool iguais = sorteia(0, 1) == 1;
        int64_t resta = 10000;
        int dias = condicao.bTemEntrada ? 0 : int(sorteia(1, 30));
        for (size_t i = 0; i < n; ++i) {
            int64_t parte = 10000 / int64_t(n);
            // The upper limit keeps at least 1 for every item still to come: with 3 items the
            // first draws at most 9998, leaving 2 for the others.
            if (!iguais) parte = i + 1 == n ? resta : sorteia(1, resta - int64_t(n - i - 1));
            // The last item closes the 10000, so 3 equal items are 3333, 3333 and 3334.
            // DefineCondicao still takes them as equal, because it does not compare the last one.
            if (i + 1 == n) parte = resta;
            resta -= parte;
            itens[i] = {uint16_t(parte), uint16_t(dias), 0};
            dias += int(sorteia(1, 45));
        }
        CCondicaoPagamento c;
        c.DefineCondicao(condicao, itens.data(), MontaDMA(2, 1, 2025));
        CURRENCY venda;
        // Whole cents from 0.01 to 9,999,999.99. A fraction of a cent here could never be matched
        // by instalments that are multiples of 100.
        venda.int64 = sorteia(1, 999999999) * 100;
        ASSERT_TRUE(c.SetValorVenda(venda));
        SCOPED_TRACE(testing::Message() << "caso " << caso << " n " << n << " modo " << condicao.lModo << " taxa "
                                        << condicao.iTaxa << " venda " << venda.int64);
        ConfereFechamento(c, Tira(c));

        for (int passo = 0; passo < 6; ++passo) {
            const Retrato antes = Tira(c);
            const int16_t indice = int16_t(sorteia(0, int64_t(n) - 1));
            const int64_t aPagar = Soma(antes.valores);
            CURRENCY novo;
            // Two of the six draws fall to the default, any amount from one cent to the total. Its
            // guard matters when a high discount rate takes a one-cent sale down to 0: the range
            // would otherwise be empty.
            switch (sorteia(0, 5)) {
            case 0: novo.int64 = -sorteia(0, 100) * 100; break;             // refused: 9
            case 1: novo.int64 = aPagar + sorteia(1, 1000) * 100; break;    // refused: 6
            case 2: novo.int64 = aPagar - sorteia(0, 3) * 100; break;       // often 7
            case 3: novo.int64 = antes.valores[size_t(indice)]; break;      // unchanged
            default: novo.int64 = sorteia(1, aPagar / 100 > 0 ? aPagar / 100 : 1) * 100; break;
            }
            CParcela p = c.GetParcela(indice);
            p.SetValor(novo);
            if (c.AlteraParcela(indice, p)) {
                ++aceitas;
                ASSERT_EQ(c.GetErro().GetCodigo(), 0);
                ConfereFechamento(c, Tira(c));
                // The rebalance may move the other instalments, but the edited one must keep
                // exactly the value asked for.
                ASSERT_EQ(c.GetParcela(indice).GetValor().GetValor(), novo.int64);
            } else {
                ++recusadas;
                const int16_t codigo = c.GetErro().GetCodigo();
                ASSERT_TRUE(codigo == 6 || codigo == 7 || codigo == 9) << codigo;
                ASSERT_EQ(c.GetErro().GetParcela(), indice);
                // Code 7 is found after the instalment has already been replaced, so this also
                // checks that AlteraParcela puts the old one back.
                ASSERT_TRUE(Tira(c) == antes);
            }
        }
    }
    // Of the 18,000 changes tried, both outcomes must be frequent, or the checks in one of the
    // branches would prove little.
    EXPECT_GT(aceitas, 1000);
    EXPECT_GT(recusadas, 1000);
}

}  // namespace
