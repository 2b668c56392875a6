#include "pos/store/VendaEmCurso.h"

void CVendaEmCurso::NovoCupom() {
    cupom = REG_DPL_CX_CC{};
    itens.clear();
    parcelas.clear();
    cheques.clear();
    textoCupom.clear();
    nomeConsumidor.clear();
    linhasPendentes.clear();
    produtoVendido = false;
    servicoVendido = false;
    numeroPreVenda = 0;
    fechamentoBloqueado = false;
}

void CVendaEmCurso::Esvazia(const REG_DPL_CONTROLE& controle) {
    NovoCupom();
    clienteAceito = 0;
    // Shown once per coupon from its first weighed item, before the coupon
    // opens: a start keeps it, an end clears it.
    limiteCreditoAvisado = false;
    tabPrecoProduto = controle.iTabPrecoProduto;
    tabPrecoServico = controle.iTabPrecoServico;
    condicaoPagamento = controle.iCondicaoPgto;
    formaPagamento = controle.iFormaPgto;
    descontoEspecial1 = false;
    descontoEspecial2 = false;
    descontoEspecialValor = false;
    valorLimiteCredito = 0;
}
