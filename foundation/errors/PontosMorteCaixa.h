#pragma once
// Every kill point of the till, named once after the phase it stands in. The
// code passes these names to PontoMorte / PontoMorteTEF; the crash tests, the
// soak and the scripts name the same points through them (a value is what
// ZT_PONTO_MORTE, ZT_TEF_PONTO_MORTE or the soak's variables hold). Kept here,
// below the suite and the till, so every layer that has a point can name it.
namespace morte {

// ---- Closing of a sale, in its order (each after the phase it names).
// The sale is kept in the profile; nothing reached the printer or the TEF manager.
inline constexpr const char* FechamentoVendaGuardada = "fechamento-venda-guardada";
// The card's request is about to be written for the TEF manager.
inline constexpr const char* FechamentoAntesPedidoTEF = "fechamento-antes-pedido-tef";
// The TEF manager answered the card's request.
inline constexpr const char* FechamentoPedidoTEFRespondido = "fechamento-pedido-tef-respondido";
// The printer began the coupon's closing (subtotal, discount or surcharge).
inline constexpr const char* FechamentoIniciado = "fechamento-iniciado";
// The printer took one payment (passed once per payment).
inline constexpr const char* FechamentoPagamento = "fechamento-pagamento";
// The closed sale and the closing record "ending" are written in one
// transaction of the settings store, not committed yet (a kill leaves none of them).
inline constexpr const char* FechamentoVendaFechadaPorConcluir = "fechamento-venda-fechada-por-concluir";
// The closed sale and the record "ending" committed together; the
// printer's closing not begun.
inline constexpr const char* FechamentoVendaFechada = "fechamento-venda-fechada";
// The closing record says "ending" and the closed sale is kept; the
// printer took the payments and has not ended the coupon yet.
inline constexpr const char* FechamentoAntesEncerrar = "fechamento-antes-encerrar";
// The printer ended the coupon.
inline constexpr const char* FechamentoEncerrado = "fechamento-encerrado";
// The coupon is stored.
inline constexpr const char* FechamentoGravado = "fechamento-gravado";
// The coupon is exported.
inline constexpr const char* FechamentoExportado = "fechamento-exportado";
// The card's receipt was printed (or its printing failed).
inline constexpr const char* FechamentoReciboTEF = "fechamento-recibo-tef";
// The receipt was not printed and the printer kept the coupon: the card stays.
inline constexpr const char* FechamentoReciboTEFMantido = "fechamento-recibo-tef-mantido";
// The card's transaction is confirmed (or undone).
inline constexpr const char* FechamentoTEFConfirmado = "fechamento-tef-confirmado";
// The instalments are posted.
inline constexpr const char* FechamentoParcelasPostadas = "fechamento-parcelas-postadas";
// The sale, its closing record and the card's counters are cleared from
// the settings store in one transaction, not committed yet.
inline constexpr const char* FechamentoLimpezaPorConcluir = "fechamento-limpeza-por-concluir";
// The sale is cleared from the screen and the profile.
inline constexpr const char* FechamentoVendaLimpa = "fechamento-venda-limpa";
// The closing's tail: the promissory notes printed.
inline constexpr const char* FechamentoPromissorias = "fechamento-promissorias";
// The closing's tail: the central movements updated.
inline constexpr const char* FechamentoMovimentosCentrais = "fechamento-movimentos-centrais";

// ---- A closing resumed at the start.
inline constexpr const char* RetomaGravado = "retoma-gravado";
inline constexpr const char* RetomaExportado = "retoma-exportado";

// ---- Cancellation of a closed coupon whose receipt was not printed.
inline constexpr const char* CancelamentoFechadoImpressora = "cancelamento-fechado-impressora";
inline constexpr const char* CanceladoImpressora = "cancelado-impressora";

// ---- Cancellation of the open coupon (control panel).
inline constexpr const char* CancelamentoAntesImpressora = "cancelamento-antes-impressora";
inline constexpr const char* CancelamentoImpressora = "cancelamento-impressora";
inline constexpr const char* CancelamentoAntesGravar = "cancelamento-antes-gravar";
inline constexpr const char* CancelamentoGravado = "cancelamento-gravado";

// ---- Cancellation of the last closed coupon (control panel).
inline constexpr const char* CancelamentoUltimoAntesImpressora = "cancelamento-ultimo-antes-impressora";
inline constexpr const char* CancelamentoUltimoImpressora = "cancelamento-ultimo-impressora";
inline constexpr const char* CancelamentoUltimoAntesGravar = "cancelamento-ultimo-antes-gravar";
inline constexpr const char* CancelamentoUltimoGravado = "cancelamento-ultimo-gravado";

// ---- The TEF exchange (named after the file or state just written).
inline constexpr const char* TEFAbandonadoNCN = "abandonado-ncn";       // the abandoned request's undo written
inline constexpr const char* TEFRequisicaoTemporaria = "teftemp";       // the request written beside its place
inline constexpr const char* TEFRequisicaoCopiada = "copia";            // the request in the manager's place
inline constexpr const char* TEFResposta = "resposta";                  // the manager's answer found
inline constexpr const char* TEFRespostaGuardada = "bkp";               // the answer copied to its backup
inline constexpr const char* TEFComprovanteGuardado = "emopertef";      // the receipt's text kept
inline constexpr const char* TEFQuantidadeGuardada = "qtdtef";          // the count of transactions kept
inline constexpr const char* TEFRespostaRegistrada = "tef-registrada";  // the count, receipt and answer committed
inline constexpr const char* TEFConfirmando = "tef-confirmando";        // the confirmation decided
inline constexpr const char* TEFConfirmacaoColocada = "cnf-colocado";   // the confirmation written for the manager
inline constexpr const char* TEFDesfazendo = "ncn-apagada";             // the undo about to be written
inline constexpr const char* TEFAntesLimpar = "antes-limpar";           // a test till's transaction, before its state is cleared
inline constexpr const char* TEFAntesLimparRecuperacao = "antes-limpar-recuperacao";
inline constexpr const char* TEFAdministrativaConfirmada = "adm-confirmada";
inline constexpr const char* TEFAdministrativaLimpa = "adm-limpa";
inline constexpr const char* ContasConfirmada = "contas-confirmada";    // bill payment by TEF
inline constexpr const char* ContasLimpa = "contas-limpa";

// ---- The item sale.
inline constexpr const char* VendaAntesAbreCupom = "venda-antes-abrecupom";
inline constexpr const char* VendaAposAbreCupom = "venda-apos-abrecupom";
inline constexpr const char* VendaAposLogCOO = "venda-apos-logcoo";
inline constexpr const char* VendaAposCabecalho = "venda-apos-cabecalho";
inline constexpr const char* VendaAntesVendeItem = "venda-antes-vendeitem";
inline constexpr const char* VendaAposVendeItem = "venda-apos-vendeitem";
// The item's tape lines, the item list and the pending item cleared are
// written in one transaction of the settings store, not committed yet.
inline constexpr const char* VendaLinhasPorConcluir = "venda-linhas-por-concluir";
inline constexpr const char* VendaAposGravacao = "venda-apos-gravacao";
inline constexpr const char* VendaAposCancelaItem = "venda-apos-cancelaitem";
// The printer printed the item and took it off again (a discount it refused
// after the item); the item list does not hold it yet.
inline constexpr const char* VendaItemTiradoPelaImpressora = "venda-item-tirado-pela-impressora";

// ---- A pre-sale taken into the coupon.
inline constexpr const char* PreVendaAposTomada = "prevenda-apos-tomada";
inline constexpr const char* PreVendaAposAbertura = "prevenda-apos-abertura";
inline constexpr const char* PreVendaAposRegravacao = "prevenda-apos-regravacao";
inline constexpr const char* PreVendaAposPainel = "prevenda-apos-painel";

// ---- The day's closing and its reports.
inline constexpr const char* DiaAntesZ = "dia-antes-z";
inline constexpr const char* DiaDepoisZ = "dia-depois-z";
inline constexpr const char* DiaAntesGravacao = "dia-antes-gravacao";
inline constexpr const char* MapaResumoAntesRegistro = "mapa-resumo-antes-registro";
inline constexpr const char* RelatorioGerencialAntesFechar = "relatorio-gerencial-antes-fechar";

// ---- A printer replaced under the same ECF: the earlier printer's
// movements closed, then the new printer bound (each after the phase it names).
// Everything pending went up; no file removed yet.
inline constexpr const char* TrocaMovimentosEnviados = "troca-movimentos-enviados";
// The coupon files removed; the COO log not yet.
inline constexpr const char* TrocaCuponsRemovidos = "troca-cupons-removidos";
// The coupon files and the COO log removed; the installation's marks not yet rewritten.
inline constexpr const char* TrocaArquivosRemovidos = "troca-arquivos-removidos";
// The marks rewritten; the new printer's binding not written anywhere yet.
inline constexpr const char* TrocaMarcasGravadas = "troca-marcas-gravadas";
// The binding's question about to be asked: nothing of the binding done yet
// (a replacement's dropped binding already written).
inline constexpr const char* VinculoPergunta = "vinculo-pergunta";
// A binding (a replacement's or a first one) written to the control file;
// its COO log entry not written yet.
inline constexpr const char* VinculoControleGravado = "vinculo-controle-gravado";
// The binding's COO log entry taken by the central database; the local log
// not written yet.
inline constexpr const char* VinculoLogCOOCentral = "vinculo-logcoo-central";
// The printer asked whether a coupon seen only open was printed: its fiscal
// file written to the temporary, not read or removed yet.
inline constexpr const char* CupomMFDGerado = "cupom-mfd-gerado";
// A cancellation lost from the files found while the central database counts
// its coupon as a sale: said, not kept by the installation yet.
inline constexpr const char* CancelamentoSemRegistroVisto = "cancelamento-sem-registro-visto";

// ---- The local store, the upload and the fiscal files.
inline constexpr const char* ConversaoAntesRenomear = "conversao-antes-renomear";
inline constexpr const char* EnvioCupomAceito = "envio-cupom-aceito";
inline constexpr const char* MovimentosCopiados = "movimentos-copiados";
inline constexpr const char* ArquivoFiscalAssinado = "arquivo-fiscal-assinado";
inline constexpr const char* ListaPAFMeio = "lista-paf-meio";

}  // namespace morte
