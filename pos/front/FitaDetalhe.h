#pragma once
// The detail tape of the sales screen and the money of the coupon in
// progress, with no window: the text lines of a sold item (from the item
// entry and from the scale), the total of the item being entered and the
// totals of the coupon. Money is integer throughout (4 implied decimals in
// CURRENCY, 8 in the unit value and discount fields).
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"
#include "printer/core/Registros.h"

// One line of the tape array: a zero-terminated text of at most 255 bytes,
// the rest zero.
struct _tagRegLinhaFitaDelhate {
    char cLinha[256];
};
static_assert(sizeof(_tagRegLinhaFitaDelhate) == 256);

inline constexpr int kLarguraLinhaFita = 67;

// A tape line from a text: longer texts are cut to 255 bytes.
_tagRegLinhaFitaDelhate MontaRegistroLinhaFita(const std::string& texto);

// The scale item's text block as the scale sale hands it over.
struct REG_ITEM_VENDA_TEXTO {
    std::string codigo;
    std::string descricao;
    std::string unidade;
    std::string quantidade;        // digits, with or without ','
    std::string valorUnitario;     // digits, with or without ','
    std::string desconto;
    int casasValorUnitario = 2;
    bool quantidadeFracionada = false;
};

// Lines of a sold item: one line, plus "Desconto Item" and "Total Item"
// right-aligned to 67 characters when the item has a discount.
std::vector<std::string> MontaLinhasItemFita(WORD numeroItem, const _REG_JQIMP_ITEM_CUPOM& item);
// Lines of an item sold from the scale; `numeroItem` is the number of items
// in the item array (this one included).
std::vector<std::string> MontaLinhasItemBalanca(size_t numeroItem, const REG_ITEM_VENDA_TEXTO& texto,
                                                const REG_DPL_CX_CI& item, bool impressoraTrunca);

// What the value fields of the item entry hold.
struct CCamposValorItem {
    int64_t valorUnitario8 = 0;     // 8 implied decimals
    int casasValorUnitario = 2;     // decimals the field shows
    int64_t desconto8 = 0;          // 8 implied decimals
    bool descontoPercentual = false;
    int64_t quantidade4 = 0;        // 4 implied decimals
    int casasQuantidade = 3;
};
// The item total (4 implied decimals, a whole number of cents): unit value
// times quantity at 2 decimals, rounded half away from zero or truncated
// when the printer truncates, less the discount (Nuvrel's AplicaDesconto).
int64_t CalculaTotalItem(const CCamposValorItem& campos, bool impressoraTrunca);

// The discount of a whole item (4 implied decimals, a whole number of
// cents): the unit discount (kept at 2 decimals, half to even; with the
// percentage flag, the unit price times it as a percentage) kept at cents,
// then times the quantity kept at cents, both half to even. The item sale
// sends this amount to the printer and the coupon's totals add it up, so the
// two never differ.
int64_t DescontoItemCupom(int64_t precoUnitario4, int64_t quantidade4, int64_t descontoUnitario4,
                          bool descontoEmPercentual);

// Sets the header's item discounts and total from the items not cancelled.
void CalculaTotalCupom(REG_DPL_CX_CC& cabecalho, const std::vector<REG_DPL_CX_CI>& itens);
