/*
 * Formats sold items as fixed-width tape lines and works out item and coupon totals in integer
 * money. The line builders turn 4-decimal integers into text and pad between label and amount so
 * that amounts end at column 67. The item total is computed first and stored by the caller in the
 * item; the coupon total then adds up those stored values without recomputing them, and takes the
 * discounts from the same cent rounding that the item total uses. No state is kept between calls:
 * results depend on the arguments alone.
 */
#include "pos/front/FitaDetalhe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/money/Arredondamento.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Takes the raw scaled integer, not whole units: 10000 stands for 1,0000.
CURRENCY Cy(int64_t valor) {
    CURRENCY cy{};
    cy.int64 = valor;
    return cy;
}

std::string Casas(int64_t valor4, int casas) { return FormataCYCasas(Cy(valor4), casas); }

// Spaces in front of `valor` so that `antes + valor` is `largura` long.
std::string AlinhaDireita(const std::string& antes, const std::string& valor, size_t largura) {
    std::string linha = antes;
    // The sizes are added before comparing because they are unsigned and a subtraction could wrap.
    // A text already too long gets no padding and is not cut.
    if (linha.size() + valor.size() < largura) linha.append(largura - linha.size() - valor.size(), ' ');
    return linha + valor;
}

int64_t Potencia10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Inserts ',' `casas` characters from the end when the text has none.
std::string InsereVirgula(std::string texto, int casas) {
    // A text that already has a comma is kept as it came. Otherwise "299" with 2 decimals becomes
    // "2,99" and "0333" with 3 becomes "0,333".
    if (texto.find(',') != std::string::npos || casas <= 0) return texto;
    if (texto.size() < static_cast<size_t>(casas)) texto.insert(0, static_cast<size_t>(casas) - texto.size(), '0');
    texto.insert(texto.size() - static_cast<size_t>(casas), ",");
    return texto;
}

}  // namespace

_tagRegLinhaFitaDelhate MontaRegistroLinhaFita(const std::string& texto) {
    _tagRegLinhaFitaDelhate linha{};
    // Copies at most 255 bytes into the zeroed record, which leaves the terminator in place.
    std::memcpy(linha.cLinha, texto.data(), std::min<size_t>(texto.size(), sizeof(linha.cLinha) - 1));
    return linha;
}

std::vector<std::string> MontaLinhasItemFita(WORD numeroItem, const _REG_JQIMP_ITEM_CUPOM& item) {
    std::vector<std::string> linhas;
    char numero[16];
    std::snprintf(numero, sizeof numero, "%03i", static_cast<int>(numeroItem));
    std::string primeira = std::string(numero) + " " + TextoDoCampo(item.cCodigo) + " " +
                           TextoDoCampo(item.cDescricao);
    // Cutting at 34 and filling to 35 leaves at least one space before the 32-character value
    // part: 35 + 32 = 67.
    if (primeira.size() > 34) primeira.resize(34);
    primeira.append(35 - primeira.size(), ' ');

    // The item holds its total net of discount, so the gross is rebuilt: 19,00 + 1,00 = 20,00.
    const int64_t bruto = item.vTotalItem.int64 + item.vDesconto.int64;
    std::string valorBruto = Casas(bruto, 2);
    if (valorBruto.size() > 31) valorBruto.resize(31);
    const std::string inicio = Casas(item.vQuantidade.int64, item.cQtdFracionada ? 3 : 0) +
                               TextoDoCampo(item.cUnidade) + " X " +
                               Casas(item.vPrecoUnitario.int64, item.cPreco3Decimais ? 3 : 2) + " ";
    linhas.push_back(primeira + AlinhaDireita(inicio, valorBruto, 32));
    if (item.vDesconto.int64 > 0) {
        linhas.push_back(AlinhaDireita("Desconto Item ", Casas(item.vDesconto.int64, 2), kLarguraLinhaFita));
        linhas.push_back(AlinhaDireita("Total Item ", Casas(item.vTotalItem.int64, 2), kLarguraLinhaFita));
    }
    return linhas;
}

std::vector<std::string> MontaLinhasItemBalanca(size_t numeroItem, const REG_ITEM_VENDA_TEXTO& texto,
                                                const REG_DPL_CX_CI& item, bool impressoraTrunca) {
    std::vector<std::string> linhas;
    char numero[16];
    std::snprintf(numero, sizeof numero, "%.3i", static_cast<int>(numeroItem));
    std::string linha = std::string(numero) + " " + texto.codigo + " " + texto.descricao;
    if (linha.size() < 34) linha.append(34 - linha.size(), ' ');
    linha.resize(34);
    linha += ' ';
    linha += InsereVirgula(texto.quantidade, texto.quantidadeFracionada ? 3 : 0);
    linha += texto.unidade + " x ";
    linha += InsereVirgula(texto.valorUnitario, texto.casasValorUnitario) + " ";
    // 4 x 4 implied decimals: 8; kept at 2.
    const int64_t produto = item.vValorUnitario * item.vQuantidade;
    // For 2,99 x 0,333 the product is 29900 * 3330 = 99567000, which gives 99 cents truncated or
    // 100 rounded. Times 100 returns it to 4 decimals.
    const int64_t centavos = impressoraTrunca ? produto / 1000000 : zt_money_arredonda::UnidadesMeioLongeDoZero(produto, 1000000);
    linhas.push_back(AlinhaDireita(linha, Casas(centavos * 100, 2), kLarguraLinhaFita));
    if (item.vValorDescUnit > 0) {
        // Both labels have 15 characters, so amounts filled to 12 line up under each other.
        const auto valor12 = [](const std::string& v) {
            return v.size() < 12 ? std::string(12 - v.size(), ' ') + v : v;
        };
        linhas.push_back(AlinhaDireita("", "Descontos:     " + valor12(texto.desconto), kLarguraLinhaFita));
        linhas.push_back(
            AlinhaDireita("", "Total do Item: " + valor12(Casas(item.vValorFinalVenda, 2)), kLarguraLinhaFita));
    }
    return linhas;
}

int64_t CalculaTotalItem(const CCamposValorItem& campos, bool impressoraTrunca) {
    // The limits keep the exponents below from going negative.
    const int casasPreco = std::clamp(campos.casasValorUnitario, 0, 8);
    const int casasQtd = std::clamp(campos.casasQuantidade, 0, 4);
    const int64_t passoPreco = Potencia10(8 - casasPreco);
    // Drops the digits the field does not show: 1,005 shown with 2 decimals counts as 1,00.
    const int64_t preco8 = campos.valorUnitario8 / passoPreco * passoPreco;
    const int64_t desconto4 = zt_money_arredonda::UnidadesMeioParaPar(campos.desconto8, 1000000) * 100;
    const int64_t passoQtd = Potencia10(4 - casasQtd);
    const int64_t quantidade4 = campos.quantidade4 / passoQtd * passoQtd;
    // 8 x 4 implied decimals: 12; kept at 2. The product of two integers is
    // exact where a floating-point product is not (1,005 x 3 = 3,015).
    const __int128 produto = static_cast<__int128>(preco8) * quantidade4;
    // Price 10000,00 times quantity 1000 is already 10^19 at 12 decimals, beyond 64 bits, hence
    // the 128-bit product.
    const __int128 divisor = 10000000000LL;
    __int128 centavos = produto / divisor;
    const __int128 resto = produto % divisor;
    // 1,005 x 3 leaves 301 cents and a remainder of exactly half the divisor, so it rounds to 302.
    // The remainder takes the product's sign, hence its absolute value and the step away from
    // zero.
    if (!impressoraTrunca && (resto < 0 ? -resto : resto) * 2 >= divisor) centavos += produto < 0 ? -1 : 1;

    CZTCurrencyEx total(Cy(static_cast<int64_t>(centavos) * 100));
    CJQLCalculo::AplicaDesconto(CZTCurrencyEx8(static_cast<LONGLONG>(preco8)), total,
                                CZTCurrencyEx8(static_cast<LONGLONG>(desconto4 * 10000)),
                                CZTCurrencyEx(Cy(quantidade4)), !impressoraTrunca, campos.descontoPercentual,
                                casasQtd);
    return total.GetValor();
}

int64_t DescontoItemCupom(int64_t precoUnitario4, int64_t quantidade4, int64_t descontoUnitario4,
                          bool descontoEmPercentual) {
    return CJQLCalculo::DescontoItem(precoUnitario4, quantidade4, zt_money_arredonda::UnidadesMeioParaPar(descontoUnitario4, 100) * 100,
                                     descontoEmPercentual);
}

void CalculaTotalCupom(REG_DPL_CX_CC& cabecalho, const std::vector<REG_DPL_CX_CI>& itens) {
    // Both totals restart from zero, so the function can be called again after each change to the
    // items.
    cabecalho.vValorDescItens = 0;
    cabecalho.vValorTotal = 0;
    for (const REG_DPL_CX_CI& item : itens) {
        if (item.cCancelado > 0) continue;
        cabecalho.vValorDescItens += DescontoItemCupom(item.vValorUnitario, item.vQuantidade, item.vValorDescUnit,
                                                       item.cDescontoEmPercentual != 0);
        cabecalho.vValorTotal += item.vValorFinalVenda;
    }
}
