#pragma once
// The sale in progress of a till: one object, owned by the sales screen's
// logic (CVendaroFormViewLogica::Venda) and reached by reference, never
// copied, by everything that works on the current coupon: the payment
// (IVendaroTelaVenda::GetVenda), the scale sale and the pre-sale sale. Each
// field below is read and written here only; the screen's names for them
// (cupomAberto, tabPrecoProduto, ...) are references to these fields.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/Relogio.h"
#include "platform/win/WinTypes.h"

struct CVendaEmCurso {
    REG_DPL_CX_CC cupom{};                        // header of the current coupon
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::string textoCupom;
    bool cupomAberto = false;
    bool bloqueado = false;                       // the till's ECF record blocks it
    bool ultimoCupomCancelado = false;            // the open coupon was cancelled (the payment's cancellation)
    // The credit-limit warning was shown for this coupon (the scale sale's);
    // cleared when a coupon ends.
    bool limiteCreditoAvisado = false;
    WORD preVenda = 0;                            // 1 while a pre-sale is being sold
    int32_t numeroPreVenda = 0;                   // the open coupon's pre-sale number (0: none)
    WORD diaEmissaoPreVenda = 0;
    WORD acaoPainel = 0;                          // control panel: 1 cancel an item, 2 cancel the coupon
    WORD itemCancelar = 0;
    // The screen's codes for the coupon: the product and service price
    // tables, payment condition and payment form. The control record's
    // defaults at each start of a sale (CVendaroDoc::CarregaDadosECF), the
    // customer's or the operator's choice within the coupon.
    WORD tabelaPrecoPadrao = 0;
    WORD tabelaPrecoServicoPadrao = 0;
    WORD condicaoPagamentoPadrao = 0;
    WORD formaPagamentoPadrao = 0;
    bool descontoEspecial1 = false;
    bool descontoEspecial2 = false;
    bool descontoEspecialValor = false;           // value (true) or percentage
    bool fechamentoBloqueado = false;
    // A closing this till finished (stored, exported, settled) whose record
    // "ending" and mirror of the closed sale are still in the settings store:
    // the next coupon's opening clears them in its own commit, any other
    // fiscal command or the till's end clears them first in one of theirs.
    // Until then the next start would finish that closing from its files.
    bool limpezaDevida = false;
    int64_t valorLimiteCredito = 0;               // four implied decimals

    // The day the sale's due days count from: the printer's day the coupon
    // was opened on (a computer clock that lags the printer's, or one past
    // the system's last day, must not date an instalment before its coupon);
    // today while the coupon has no day.
    uint16_t DiaBaseVencimentos() const { return cupom.iDataEmissao != 0 ? cupom.iDataEmissao : PegaDMAHoje(); }
};
