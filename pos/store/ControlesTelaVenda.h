#pragma once
// The control numbers of the sales screen (form 101), named once: its window,
// the screen's logic and the payment that reaches the screen by number all
// take them from here.
namespace ctl {
inline constexpr int Figura = 1029, Logotipo = 1031, Fita = 1032, LegendaSubTotal = 1033, SubTotal = 1034,
                     Mensagem = 1035, Cliente = 1004, Vendedor = 1006, RotuloPreVenda = 1292, PreVenda = 1290,
                     Produto = 1012, NomeProduto = 1013, TabPrecoProduto = 1014, Grade1 = 1020, Grade2 = 1022,
                     Grade3 = 1023, TabPrecoServico = 1100, Servico = 1098, RadioProduto = 1036,
                     RadioServico = 1037, Quantidade = 1038, ValorUnitario = 1026, DescontoUnitario = 1039,
                     TotalItem = 1040, LimiteCredito = 1208, Saldo = 1209, LimparTela = 1094,
                     FinalizaResumido = 1281, PainelControle = 1042, VenderItem = 1041;
}
