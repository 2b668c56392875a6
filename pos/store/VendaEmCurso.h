#pragma once
// The sale in progress of a till: one object, owned by the sales screen's
// logic (CVendaroFormViewLogica::Venda) and reached by reference, never
// copied, by everything that works on the current coupon: the payment
// (IVendaroTelaVenda::GetVenda), the scale sale and the pre-sale sale. Each
// field below lives here only: nobody keeps a copy or another name for it.
//
// Everything a coupon chooses is a field here, and Esvazia empties it all at
// every end of a sale (closed, cancelled, refused at its opening, given up);
// what a sale's end leaves alone is marked "stays" below.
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
    // The consumer's name the opening took (the identification asked for it).
    std::string nomeConsumidor;
    // The closing's tape lines not yet shown nor saved (they join the tape
    // together, DescarregaLinhasFita).
    std::vector<std::string> linhasPendentes;
    bool cupomAberto = false;                     // stays: the printer's state, set by the opening and the ends
    bool bloqueado = false;                       // stays: the till's ECF record blocks it
    // Stays: the last coupon was cancelled (the payment's cancellation sets
    // it after emptying the sale); cleared before the pre-sale's control panel.
    bool ultimoCupomCancelado = false;
    // The customer accepted at 1004 for this sale (not blocked, exempt, or
    // granted right 12): the coupon openings take him even when his
    // sale-blocked byte is set. Never beyond the sale.
    uint32_t clienteAceito = 0;
    // The coupon sold a product, a service (the screen's item sale and the
    // scale sale mark them).
    bool produtoVendido = false;
    bool servicoVendido = false;
    // The credit-limit warning was shown for this coupon (the scale sale's);
    // cleared when a coupon ends.
    bool limiteCreditoAvisado = false;
    // Stays: 1 while a pre-sale is being sold, with its emission day; the
    // pre-sale sale sets and clears them around its own run.
    WORD preVenda = 0;
    int32_t numeroPreVenda = 0;                   // the open coupon's pre-sale number (0: none)
    WORD diaEmissaoPreVenda = 0;
    // Stays: the control panel's last action (1 cancel an item, 2 cancel the
    // coupon) and its item, set again as each panel opens.
    WORD acaoPainel = 0;
    WORD itemCancelar = 0;
    // The coupon's current product and service price tables, payment
    // condition and payment form: the customer's or the operator's choice
    // within the coupon. Their defaults are the control record's
    // (iTabPrecoProduto, iTabPrecoServico, iCondicaoPgto, iFormaPgto), which
    // Esvazia puts back.
    WORD tabPrecoProduto = 0;
    WORD tabPrecoServico = 0;
    WORD condicaoPagamento = 0;
    WORD formaPagamento = 0;
    bool descontoEspecial1 = false;
    bool descontoEspecial2 = false;
    bool descontoEspecialValor = false;           // value (true) or percentage
    bool fechamentoBloqueado = false;
    // A closing this till finished (stored, exported, settled) whose record
    // "ending" and mirror of the closed sale are still in the settings store:
    // the next coupon's opening clears them in its own commit, any other
    // fiscal command or the till's end clears them first in one of theirs.
    // Until then the next start would finish that closing from its files.
    // Stays: it belongs to the store, not to the sale.
    bool limpezaDevida = false;
    int64_t valorLimiteCredito = 0;               // four implied decimals

    // The day the sale's due days count from: the printer's day the coupon
    // was opened on (a computer clock that lags the printer's, or one past
    // the system's last day, must not date an instalment before its coupon);
    // today while the coupon has no day.
    uint16_t DiaBaseVencimentos() const { return cupom.iDataEmissao != 0 ? cupom.iDataEmissao : PegaDMAHoje(); }

    // The sale emptied at its end: the header (customer, seller, pre-sale
    // and order keys), items, instalments, cheques, text, the accepted
    // customer, what was sold, the credit warning and limit, the pre-sale number, the
    // discounts, and the four codes back at
    // `controle`'s defaults. The fields marked "stays" are left alone.
    void Esvazia(const REG_DPL_CONTROLE& controle);
    // A new coupon's start: what a coupon is made of emptied (header,
    // items, instalments, cheques, text, consumer's name, pending tape lines,
    // what was sold, the pre-sale number, the closing's block); what was
    // chosen or shown for the sale before its opening (the accepted customer,
    // tables, condition, form, discounts, the credit warning) stays. Esvazia
    // begins with it.
    void NovoCupom();
};
