// libelgin.so: the Elgin maker library over the simulated printer.
// Settings: "Elgin.ini" in the till's installation folder, section "Sistema":
// "Porta" (which printer), "Path" (where files are written). Managerial
// reports are numbered from 0 here.
#include "devices/makers/bemaprotocolo/BemaFamily.h"
#include "devices/ecf/EcfFiles.h"

#include <string>

using namespace bemafamily;
using P = char*;
// Binds exported Elgin_ names to the shared bemafamily routines. Each ZT_MAKER_EXPORT line pairs a
// name and its parameter list with the expression that answers it, and the macro F is the maker
// value handed down, so this code keeps no state of its own. Some names share a routine and differ
// in a fixed argument: the four fiscal memory readings pass true for dates or false for
// reductions, and a last flag for the serial forms. GeraAto17 is the one step with checks of its
// own before the shared call. F replaces that bare identifier from here on, but not the character
// 'F' given to Contador.
#define F kElgin

namespace {
using ecfsim::Trim;
// Turns the caller's texts into the arguments of ArquivoAtoCotepe and returns that routine's
// answer as it comes. A refusal made here is kBadParam and happens before the shared call, so no
// output file has been started by then. The binary image has to exist, but its path is not passed
// on: the call gets the maker, the kind, the range, the user and the destination.
int GeraAto17(P binario, P destino, P inicio, P fim, int periodo, P usuario, P tipo) {
    // Blanks and letter case are evened out first, so " mfd " is read as "MFD". The comparisons
    // below are exact, and without this step a padded or lower-case text would be refused.
    std::string kind = ecfsim::Upper(ecfsim::Trim(Arg(tipo)));
    // The index is handed on as a plain number: "MF" gives 0, "MFD" gives 1, "TDM" gives 2. Any
    // other text, an empty one included, gives -1. Keep these numbers in step with what
    // ArquivoAtoCotepe takes.
    int k = kind == "MF" ? 0 : kind == "MFD" ? 1 : kind == "TDM" ? 2 : -1;
    // periodo is an int that carries a character code, so a caller passes 'M' (77) or 'C' (67),
    // not a small number such as 0 or 1. Unlike tipo it is not evened out: 'm' and 'c' are
    // refused.
    if (k < 0 || (periodo != 'M' && periodo != 'C')) return kBadParam;
    // The destination is tested first, so an empty or blank one is refused without touching the
    // disk. The image must be on the disk already, which means that a till has to call
    // Elgin_LeMemoriasBinario, or have the file from before, when it asks for this one.
    if (Trim(Arg(destino)).empty() || !ecfsim::FileExists(Trim(Arg(binario)))) return kBadParam;
    // After the test above, periodo == 'C' being false can mean nothing but 'M'. The two ends of
    // the range and the user go on untrimmed and unchecked, so a bad date or number is left for
    // ArquivoAtoCotepe to answer. The destination is trimmed again because the earlier trim was
    // used for its test and not kept.
    return ArquivoAtoCotepe(F, k, periodo == 'C', Arg(inicio), Arg(fim), Arg(usuario), "elgin", Trim(Arg(destino)));
}
}  // namespace

// Fiscal day, readings and Z reduction.
ZT_MAKER_EXPORT(Elgin_AberturaDoDia, (P valor, P forma), AberturaDoDia(F, valor, forma))
ZT_MAKER_EXPORT(Elgin_Sangria, (P valor), Sangria(F, valor))
ZT_MAKER_EXPORT(Elgin_Suprimento, (P valor, P forma), Suprimento(F, valor, forma))
ZT_MAKER_EXPORT(Elgin_ReducaoZ, (P data, P hora), ReducaoZ(F, data, hora))
ZT_MAKER_EXPORT(Elgin_LeituraX, (), LeituraX(F))
ZT_MAKER_EXPORT(Elgin_LeituraXSerial, (), LeituraXSerial(F))
ZT_MAKER_EXPORT(Elgin_MapaResumo, (), MapaResumo(F))

// Coupon.
ZT_MAKER_EXPORT(Elgin_AbreCupomMFD, (P doc, P nome, P endereco), AbreCupom(F, doc, nome, endereco))
ZT_MAKER_EXPORT(Elgin_AumentaDescricaoItem, (P descricao), AumentaDescricaoItem(F, descricao))
ZT_MAKER_EXPORT(Elgin_VendeItem,
                (P codigo, P descricao, P aliquota, P tipoQtd, P qtd, int casas, P preco, P tipoDesc, P desconto),
                VendeItem(F, codigo, descricao, aliquota, tipoQtd, qtd, casas, preco, tipoDesc, desconto))
ZT_MAKER_EXPORT(Elgin_CancelaItemGenerico, (P numero), CancelaItemGenerico(F, numero))
ZT_MAKER_EXPORT(Elgin_CancelaItemAnterior, (), CancelaItemAnterior(F))
ZT_MAKER_EXPORT(Elgin_CancelaCupom, (), CancelaCupom(F))
ZT_MAKER_EXPORT(Elgin_IniciaFechamentoCupom, (P acrDesc, P tipo, P valor),
                IniciaFechamentoCupom(F, acrDesc, tipo, valor))
ZT_MAKER_EXPORT(Elgin_EfetuaFormaPagamentoDescricaoForma, (P forma, P valor, P descricao),
                EfetuaFormaPagamento(F, forma, valor, descricao))
ZT_MAKER_EXPORT(Elgin_TerminaFechamentoCupom, (P mensagem), TerminaFechamentoCupom(F, mensagem))
ZT_MAKER_EXPORT(Elgin_FechaCupomResumido, (P forma, P mensagem), FechaCupomResumido(F, forma, mensagem))

// Linked receipts, managerial reports, TEF mode.
ZT_MAKER_EXPORT(Elgin_AbreComprovanteNaoFiscalVinculado, (P forma, P valor, P coo),
                AbreVinculado(F, forma, valor, coo))
ZT_MAKER_EXPORT(Elgin_UsaComprovanteNaoFiscalVinculado, (P texto), UsaVinculado(F, texto))
ZT_MAKER_EXPORT(Elgin_FechaComprovanteNaoFiscalVinculado, (), FechaVinculado(F))
ZT_MAKER_EXPORT(Elgin_NomeiaRelatorioGerencialMFD, (P indice, P nome), NomeiaRelatorio(F, indice, nome, 16))
ZT_MAKER_EXPORT(Elgin_VerificaRelatorioGerencialMFD, (P buffer), VerificaRelatorios(F, buffer))
ZT_MAKER_EXPORT(Elgin_AbreRelatorioGerencialMFD, (P indice), AbreRelatorio(F, indice))
ZT_MAKER_EXPORT(Elgin_RelatorioGerencial, (P texto), RelatorioGerencial(F, texto))
ZT_MAKER_EXPORT(Elgin_FechaRelatorioGerencial, (), FechaRelatorioGerencial(F))
// Counters, identification, status.
ZT_MAKER_EXPORT(Elgin_NumeroCupom, (P out), NumeroCupom(F, out))
ZT_MAKER_EXPORT(Elgin_ContadorCupomFiscalMFD, (P out), Contador(F, out, 'F'))
ZT_MAKER_EXPORT(Elgin_NumeroSubstituicoesProprietario, (P out), Contador(F, out, 'S'))
ZT_MAKER_EXPORT(Elgin_NumeroCaixa, (P out), NumeroCaixa(F, out))
ZT_MAKER_EXPORT(Elgin_NumeroLoja, (P out), NumeroLoja(F, out))
ZT_MAKER_EXPORT(Elgin_FlagsFiscais, (int* flags), FlagsFiscais(F, flags))
ZT_MAKER_EXPORT(Elgin_UltimoItemVendido, (P out), UltimoItemVendido(F, out))
ZT_MAKER_EXPORT(Elgin_SubTotal, (P out), SubTotal(F, out))
ZT_MAKER_EXPORT(Elgin_DadosUltimaReducaoMFD, (P out), DadosUltimaReducao(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaFormasPagamento, (P out), VerificaFormasPagamento(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaFormasPagamentoMFD, (P out), VerificaFormasPagamentoMFD(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaRecebimentoNaoFiscalMFD, (P out), VerificaRecebimentoNaoFiscal(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaImpressoraLigada, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(Elgin_VerificaEstadoImpressora, (int* ack, int* st1, int* st2),
                VerificaEstadoImpressora(F, ack, st1, st2, nullptr))
ZT_MAKER_EXPORT(Elgin_NumeroSerie, (P out), NumeroSerie(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaTipoImpressora, (int* tipo), VerificaTipoImpressora(F, tipo))
ZT_MAKER_EXPORT(Elgin_VersaoFirmware, (P out), VersaoFirmware(F, out))
ZT_MAKER_EXPORT(Elgin_CGC_IE, (P cgc, P ie), CGC_IE(F, cgc, ie))
ZT_MAKER_EXPORT(Elgin_AcionaGaveta, (), AcionaGaveta(F))
ZT_MAKER_EXPORT(Elgin_VerificaEstadoGaveta, (int* estado), VerificaEstadoGaveta(F, estado))
ZT_MAKER_EXPORT(Elgin_DataHoraImpressora, (P data, P hora), DataHoraImpressora(F, data, hora))
ZT_MAKER_EXPORT(Elgin_DataMovimento, (P out), DataMovimento(F, out))
ZT_MAKER_EXPORT(Elgin_DataHoraReducao, (P data, P hora), DataHoraReducao(F, data, hora))
ZT_MAKER_EXPORT(Elgin_DataMovimentoUltimaReducaoMFD, (P out), DataMovimentoUltimaReducao(F, out))
ZT_MAKER_EXPORT(Elgin_InicioFimCOOsMFD, (P inicio, P fim), InicioFimCOOs(F, inicio, fim))
ZT_MAKER_EXPORT(Elgin_GrandeTotal, (P out), GrandeTotal(F, out))
ZT_MAKER_EXPORT(Elgin_VendaBruta, (P out), VendaBruta(F, out))
ZT_MAKER_EXPORT(Elgin_AcionaGuilhotinaMFD, (int tipo), AcionaGuilhotina(F, tipo))

// Rates, payment forms and other settings.
ZT_MAKER_EXPORT(Elgin_RetornoAliquotas, (P out), RetornoAliquotas(F, out))
ZT_MAKER_EXPORT(Elgin_VerificaIndiceAliquotasIss, (P out), VerificaIndiceAliquotasIss(F, out))
ZT_MAKER_EXPORT(Elgin_ProgramaAliquota, (P aliquota, int iss), ProgramaAliquota(F, aliquota, iss))
ZT_MAKER_EXPORT(Elgin_ProgramaFormaPagamentoMFD, (P forma, P vinculado),
                ProgramaFormaPagamento(F, forma, vinculado))
ZT_MAKER_EXPORT(Elgin_ProgramaHorarioVerao, (), ProgramaHorarioVerao(F))
ZT_MAKER_EXPORT(Elgin_VerificaTruncamento, (P out), VerificaTruncamento(F, out))
ZT_MAKER_EXPORT(Elgin_ImprimeConfiguracoesImpressora, (), ImprimeConfiguracoes(F))

// Cheques.
// Fiscal memory, MFD and fiscal files.
ZT_MAKER_EXPORT(Elgin_DownloadMFD, (P arquivo, P tipo, P inicio, P fim, P usuario),
                DownloadMFD(F, arquivo, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(Elgin_FormatoDadosMFD, (P origem, P destino, P formato, P tipo, P inicio, P fim, P usuario),
                FormatoDadosMFD(F, origem, destino, formato, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(Elgin_RelatorioSintegraMFD,
                (int relatorios, P arquivo, P mes, P ano, P razao, P endereco, P numero, P complemento, P bairro,
                 P cidade, P cep, P telefone, P fax, P contato),
                RelatorioSintegra(F, relatorios, arquivo, mes, ano, razao, endereco, numero, complemento, bairro,
                                  cidade, cep, telefone, fax, contato))

// Elgin's own forms.
ZT_MAKER_EXPORT(Elgin_AbrePortaSerial, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(Elgin_FechaPortaSerial, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(Elgin_RetornoImpressora, (int* ack, P texto), RetornoImpressoraTexto(F, ack, texto))
ZT_MAKER_EXPORT(Elgin_VerificaEstadoImpressoraMFD, (int* ack, int* st1, int* st2, int* st3),
                VerificaEstadoImpressora(F, ack, st1, st2, st3))
ZT_MAKER_EXPORT(Elgin_LeituraMemoriaFiscalData, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(Elgin_LeituraMemoriaFiscalSerialData, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(Elgin_LeituraMemoriaFiscalReducao, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(Elgin_LeituraMemoriaFiscalSerialReducao, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(Elgin_LeMemoriasBinario, (P arquivo, P serie, int modo), DownloadMemoriaBinaria(F, arquivo))
ZT_MAKER_EXPORT(Elgin_GeraArquivoATO17Binario, (P binario, P destino, P inicio, P fim, int periodo, P usuario, P tipo),
                GeraAto17(binario, destino, inicio, fim, periodo, usuario, tipo))
