// libbemafi32.so: the Bematech maker library over the simulated printer.
// Settings: "BemaFI32.ini" in the till's installation folder, section
// "Sistema": "Porta" (which printer), "Path" (where files are written).
#include "devices/makers/bemaprotocolo/BemaFamily.h"

using namespace bemafamily;
using P = char*;
// Every export below passes this flavour as the first argument, so the shared functions pick up
// Bematech's settings file, port and report numbering from kBematech. The define must stay below
// the include, because the preprocessor would replace any separate token F in the header too, such
// as a parameter of that name. Several exports share one function and differ only in constants:
// the status calls without a fourth status pass nullptr for st3, the contador calls choose their
// counter by letter, and the four fiscal-memory readings pass two flags, the first for a date
// range instead of a reduction range, the second for serial output.
#define F kBematech

// Fiscal day, readings and Z reduction.
ZT_MAKER_EXPORT(Bematech_FI_AberturaDoDia, (P valor, P forma), AberturaDoDia(F, valor, forma))
ZT_MAKER_EXPORT(Bematech_FI_Sangria, (P valor), Sangria(F, valor))
ZT_MAKER_EXPORT(Bematech_FI_Suprimento, (P valor, P forma), Suprimento(F, valor, forma))
ZT_MAKER_EXPORT(Bematech_FI_ReducaoZ, (P data, P hora), ReducaoZ(F, data, hora))
ZT_MAKER_EXPORT(Bematech_FI_LeituraX, (), LeituraX(F))
ZT_MAKER_EXPORT(Bematech_FI_LeituraXSerial, (), LeituraXSerial(F))
ZT_MAKER_EXPORT(Bematech_FI_MapaResumo, (), MapaResumo(F))

// Coupon.
ZT_MAKER_EXPORT(Bematech_FI_AbreCupomMFD, (P doc, P nome, P endereco), AbreCupom(F, doc, nome, endereco))
ZT_MAKER_EXPORT(Bematech_FI_UsaUnidadeMedida, (P unidade), UsaUnidadeMedida(F, unidade))
ZT_MAKER_EXPORT(Bematech_FI_AumentaDescricaoItem, (P descricao), AumentaDescricaoItem(F, descricao))
ZT_MAKER_EXPORT(Bematech_FI_VendeItem,
                (P codigo, P descricao, P aliquota, P tipoQtd, P qtd, int casas, P preco, P tipoDesc, P desconto),
                VendeItem(F, codigo, descricao, aliquota, tipoQtd, qtd, casas, preco, tipoDesc, desconto))
ZT_MAKER_EXPORT(Bematech_FI_VendeItemDepartamento,
                (P codigo, P descricao, P aliquota, P preco, P qtd, P acrescimo, P desconto, P depto, P unidade),
                VendeItemDepartamento(F, codigo, descricao, aliquota, preco, qtd, acrescimo, desconto, depto, unidade))
ZT_MAKER_EXPORT(Bematech_FI_CancelaItemGenerico, (P numero), CancelaItemGenerico(F, numero))
ZT_MAKER_EXPORT(Bematech_FI_CancelaItemAnterior, (), CancelaItemAnterior(F))
ZT_MAKER_EXPORT(Bematech_FI_CancelaCupom, (), CancelaCupom(F))
ZT_MAKER_EXPORT(Bematech_FI_IniciaFechamentoCupom, (P acrDesc, P tipo, P valor),
                IniciaFechamentoCupom(F, acrDesc, tipo, valor))
ZT_MAKER_EXPORT(Bematech_FI_EfetuaFormaPagamentoDescricaoForma, (P forma, P valor, P descricao),
                EfetuaFormaPagamento(F, forma, valor, descricao))
ZT_MAKER_EXPORT(Bematech_FI_TerminaFechamentoCupom, (P mensagem), TerminaFechamentoCupom(F, mensagem))
ZT_MAKER_EXPORT(Bematech_FI_FechaCupomResumido, (P forma, P mensagem), FechaCupomResumido(F, forma, mensagem))

// Linked receipts, managerial reports, TEF mode.
ZT_MAKER_EXPORT(Bematech_FI_AbreComprovanteNaoFiscalVinculado, (P forma, P valor, P coo),
                AbreVinculado(F, forma, valor, coo))
ZT_MAKER_EXPORT(Bematech_FI_UsaComprovanteNaoFiscalVinculado, (P texto), UsaVinculado(F, texto))
ZT_MAKER_EXPORT(Bematech_FI_FechaComprovanteNaoFiscalVinculado, (), FechaVinculado(F))
ZT_MAKER_EXPORT(Bematech_FI_NomeiaRelatorioGerencialMFD, (P indice, P nome), NomeiaRelatorio(F, indice, nome, 16))
ZT_MAKER_EXPORT(Bematech_FI_VerificaRelatorioGerencialMFD, (P buffer), VerificaRelatorios(F, buffer))
ZT_MAKER_EXPORT(Bematech_FI_AbreRelatorioGerencialMFD, (P indice), AbreRelatorio(F, indice))
ZT_MAKER_EXPORT(Bematech_FI_RelatorioGerencial, (P texto), RelatorioGerencial(F, texto))
ZT_MAKER_EXPORT(Bematech_FI_FechaRelatorioGerencial, (), FechaRelatorioGerencial(F))
ZT_MAKER_EXPORT(Bematech_FI_IniciaModoTEF, (), ModoTEF(F, true))
ZT_MAKER_EXPORT(Bematech_FI_FinalizaModoTEF, (), ModoTEF(F, false))
ZT_MAKER_EXPORT(Bematech_FI_UsaComprovanteNaoFiscalVinculadoTEF, (P texto), UsaVinculado(F, texto))
ZT_MAKER_EXPORT(Bematech_FI_RelatorioGerencialTEF, (P texto), RelatorioGerencial(F, texto))

// Counters, identification, status.
ZT_MAKER_EXPORT(Bematech_FI_NumeroCupom, (P out), NumeroCupom(F, out))
ZT_MAKER_EXPORT(Bematech_FI_ContadorComprovantesCreditoMFD, (P out), Contador(F, out, 'D'))
ZT_MAKER_EXPORT(Bematech_FI_NumeroOperacoesNaoFiscais, (P out), Contador(F, out, 'N'))
ZT_MAKER_EXPORT(Bematech_FI_ContadorCupomFiscalMFD, (P out), Contador(F, out, 'F'))
ZT_MAKER_EXPORT(Bematech_FI_ContadorRelatoriosGerenciaisMFD, (P out), Contador(F, out, 'G'))
ZT_MAKER_EXPORT(Bematech_FI_NumeroSubstituicoesProprietario, (P out), Contador(F, out, 'S'))
ZT_MAKER_EXPORT(Bematech_FI_NumeroCaixa, (P out), NumeroCaixa(F, out))
ZT_MAKER_EXPORT(Bematech_FI_NumeroLoja, (P out), NumeroLoja(F, out))
ZT_MAKER_EXPORT(Bematech_FI_FlagsFiscais, (int* flags), FlagsFiscais(F, flags))
ZT_MAKER_EXPORT(Bematech_FI_UltimoItemVendido, (P out), UltimoItemVendido(F, out))
ZT_MAKER_EXPORT(Bematech_FI_SubTotal, (P out), SubTotal(F, out))
ZT_MAKER_EXPORT(Bematech_FI_DadosUltimaReducaoMFD, (P out), DadosUltimaReducao(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaFormasPagamento, (P out), VerificaFormasPagamento(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaFormasPagamentoMFD, (P out), VerificaFormasPagamentoMFD(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaRecebimentoNaoFiscalMFD, (P out), VerificaRecebimentoNaoFiscal(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaImpressoraLigada, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(Bematech_FI_RetornoImpressora, (int* ack, int* st1, int* st2),
                RetornoImpressora(F, ack, st1, st2, nullptr))
ZT_MAKER_EXPORT(Bematech_FI_RetornoImpressoraMFD, (int* ack, int* st1, int* st2, int* st3),
                RetornoImpressora(F, ack, st1, st2, st3))
ZT_MAKER_EXPORT(Bematech_FI_VerificaEstadoImpressora, (int* ack, int* st1, int* st2),
                VerificaEstadoImpressora(F, ack, st1, st2, nullptr))
ZT_MAKER_EXPORT(Bematech_FI_NumeroSerieMFD, (P out), NumeroSerie(F, out))
ZT_MAKER_EXPORT(Bematech_FI_NumeroSerie, (P out), NumeroSerie(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaTipoImpressora, (int* tipo), VerificaTipoImpressora(F, tipo))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaIdAplicativoMFD, (P nome), ProgramaIdAplicativo(F, nome))
ZT_MAKER_EXPORT(Bematech_FI_VersaoFirmware, (P out), VersaoFirmware(F, out))
ZT_MAKER_EXPORT(Bematech_FI_CGC_IE, (P cgc, P ie), CGC_IE(F, cgc, ie))
ZT_MAKER_EXPORT(Bematech_FI_AcionaGaveta, (), AcionaGaveta(F))
ZT_MAKER_EXPORT(Bematech_FI_VerificaEstadoGaveta, (int* estado), VerificaEstadoGaveta(F, estado))
ZT_MAKER_EXPORT(Bematech_FI_DataHoraImpressora, (P data, P hora), DataHoraImpressora(F, data, hora))
ZT_MAKER_EXPORT(Bematech_FI_DataMovimento, (P out), DataMovimento(F, out))
ZT_MAKER_EXPORT(Bematech_FI_DataHoraReducao, (P data, P hora), DataHoraReducao(F, data, hora))
ZT_MAKER_EXPORT(Bematech_FI_DataMovimentoUltimaReducaoMFD, (P out), DataMovimentoUltimaReducao(F, out))
ZT_MAKER_EXPORT(Bematech_FI_InicioFimCOOsMFD, (P inicio, P fim), InicioFimCOOs(F, inicio, fim))
ZT_MAKER_EXPORT(Bematech_FI_GrandeTotal, (P out), GrandeTotal(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VendaBruta, (P out), VendaBruta(F, out))
ZT_MAKER_EXPORT(Bematech_FI_ModeloImpressora, (P out), ModeloImpressora(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaSensorPoucoPapelMFD, (int* estado), VerificaSensorPoucoPapel(F, estado))
ZT_MAKER_EXPORT(Bematech_FI_AcionaGuilhotinaMFD, (int tipo), AcionaGuilhotina(F, tipo))

// Rates, payment forms and other settings.
ZT_MAKER_EXPORT(Bematech_FI_RetornoAliquotas, (P out), RetornoAliquotas(F, out))
ZT_MAKER_EXPORT(Bematech_FI_VerificaIndiceAliquotasIss, (P out), VerificaIndiceAliquotasIss(F, out))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaAliquota, (P aliquota, int iss), ProgramaAliquota(F, aliquota, iss))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaFormaPagamentoMFD, (P forma, P vinculado),
                ProgramaFormaPagamento(F, forma, vinculado))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaHorarioVerao, (), ProgramaHorarioVerao(F))
ZT_MAKER_EXPORT(Bematech_FI_VerificaTruncamento, (P out), VerificaTruncamento(F, out))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaTruncamento, (), ProgramaTruncamento(F))
ZT_MAKER_EXPORT(Bematech_FI_ImprimeConfiguracoesImpressora, (), ImprimeConfiguracoes(F))

// Cheques.
ZT_MAKER_EXPORT(Bematech_FI_ImprimeCheque, (P banco, P valor, P favorecido, P cidade, P data, P mensagem),
                ImprimeCheque(F, banco, valor, favorecido, cidade, data, mensagem))
ZT_MAKER_EXPORT(Bematech_FI_ImprimeChequeMFD,
                (P banco, P valor, P favorecido, P cidade, P data, P mensagem, P verso, P linhas),
                ImprimeCheque(F, banco, valor, favorecido, cidade, data, mensagem))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaMoedaSingular, (P nome), ProgramaMoeda(F, nome, false))
ZT_MAKER_EXPORT(Bematech_FI_ProgramaMoedaPlural, (P nome), ProgramaMoeda(F, nome, true))
ZT_MAKER_EXPORT(Bematech_FI_CancelaImpressaoCheque, (), CancelaImpressaoCheque(F))
ZT_MAKER_EXPORT(Bematech_FI_VerificaStatusCheque, (int estado), VerificaStatusCheque(F))

// Fiscal memory, MFD and fiscal files.
ZT_MAKER_EXPORT(Bematech_FI_LeituraMemoriaFiscalDataMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(Bematech_FI_LeituraMemoriaFiscalSerialDataMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(Bematech_FI_LeituraMemoriaFiscalReducaoMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(Bematech_FI_DownloadMFD, (P arquivo, P tipo, P inicio, P fim, P usuario),
                DownloadMFD(F, arquivo, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(Bematech_FI_FormatoDadosMFD, (P origem, P destino, P formato, P tipo, P inicio, P fim, P usuario),
                FormatoDadosMFD(F, origem, destino, formato, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(Bematech_FI_ArquivoMFD,
                (P origem, P inicio, P fim, P tipo, P usuario, int geracao, P chavePublica, P chavePrivada, int unico),
                ArquivoMFD(F, origem, inicio, fim, tipo, usuario, geracao, chavePublica, chavePrivada, unico))
ZT_MAKER_EXPORT(Bematech_FI_RelatorioSintegraMFD,
                (int relatorios, P arquivo, P mes, P ano, P razao, P endereco, P numero, P complemento, P bairro,
                 P cidade, P cep, P telefone, P fax, P contato),
                RelatorioSintegra(F, relatorios, arquivo, mes, ano, razao, endereco, numero, complemento, bairro,
                                  cidade, cep, telefone, fax, contato))
