// The coupon discount spread over the items (CJQLCalculo::RatearDescontoCupom).
//
// Values are 1e-8 units; the shares are whole cents (1e6 units), each cut
// toward zero and the rest on the last item, as the fiscal printer spreads
// the same discount, so the files say what it recorded. Items
// whose values have four decimals keep four decimals, and the till can bring
// them back to its money type without rounding.
#include "contracts/servers/IZTJQ_Caixa.h"
#include "foundation/money/Arredondamento.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

constexpr int64_t kCentavo8 = 1000000;

// a * b / c cut to whole cents toward zero (c > 0): each share as the fiscal
// printer computes it (devices/ecf/README.md, "Closing discount spread").
int64_t ParteEmCentavos(int64_t a, int64_t b, int64_t c) {
    const __int128 parte = static_cast<__int128>(a) * b / c;   // 1e-8 units, cut toward zero
    return zt_money_arredonda::Trunca(static_cast<int64_t>(parte), kCentavo8);
}

}  // namespace

bool CJQLCalculo::RatearDescontoCupom(tagREG_JQ_CX_CIPS* itens, int quantidade, const CZTCurrencyEx8& desconto,
                                      bool /*noSubtotal*/) {
    if (itens == nullptr || quantidade <= 0) return false;
    int64_t total = 0;
    int ultimo = -1;
    for (int i = 0; i < quantidade; ++i) {
        if (itens[i].cStatus != 0) continue;
        total += itens[i].vValorFinalVenda;
        ultimo = i;
    }
    if (ultimo < 0 || total <= 0) return false;
    const int64_t d = desconto.GetValor();
    int64_t distribuido = 0;
    for (int i = 0; i < ultimo; ++i) {
        if (itens[i].cStatus != 0) continue;
        const int64_t parte = ParteEmCentavos(d, itens[i].vValorFinalVenda, total);
        itens[i].vValorFinalVenda -= parte;
        distribuido += parte;
    }
    itens[ultimo].vValorFinalVenda -= d - distribuido;
    return true;
}
