#include "pos/store/VendaEmCurso.h"

void CVendaEmCurso::Esvazia(const REG_DPL_CONTROLE& controle) {
    cupom = REG_DPL_CX_CC{};
    itens.clear();
    parcelas.clear();
    cheques.clear();
    textoCupom.clear();
    clienteAceito = 0;
    produtoVendido = false;
    servicoVendido = false;
    limiteCreditoAvisado = false;
    numeroPreVenda = 0;
    tabPrecoProduto = controle.iTabPrecoProduto;
    tabPrecoServico = controle.iTabPrecoServico;
    condicaoPagamento = controle.iCondicaoPgto;
    formaPagamento = controle.iFormaPgto;
    descontoEspecial1 = false;
    descontoEspecial2 = false;
    descontoEspecialValor = false;
    fechamentoBloqueado = false;
    valorLimiteCredito = 0;
}
