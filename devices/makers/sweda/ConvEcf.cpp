// libconvecf.so: the Sweda maker library over the simulated printer.
// Settings: "SWC.ini" in the till's installation folder, section "SWEDA":
// "PORTA" (which printer), "DIRETORIO" (where files are written).
#include "devices/makers/bemaprotocolo/BemaFamily.h"
#include "devices/ecf/EcfFiles.h"

#include <string>

using namespace bemafamily;
using P = char*;
// Ties each public ECF_ name and its parameter list to one expression whose result goes back to
// the till. Apart from the two helpers in the unnamed namespace, these expressions call the shared
// bemafamily functions directly, with F first so that they act for this brand, and no state is
// kept here. Exports that share a function differ by fixed arguments, such as the two flags of
// LeituraMemoriaFiscal or the true and false given to ModoTEF. F is defined after the includes
// because a macro this short would replace any token F in a header read after it.
#define F kSweda

namespace {
using ecfsim::Trim;
// kind "2" with a memory image: fiscal memory (dates ddmmyy or ddmmyyyy);
// "2" without one: MFD; "3": TDM. Eight digits are a date ddmmyyyy, other
// texts COO numbers.
int Reproduzir(P tipo, P inicio, P fim, P destino, P binario) {
    // The tests below compare exact text and count characters, so these three arguments are
    // trimmed first. A start of "20052026" padded with blanks would otherwise be longer than eight
    // characters and be taken for a COO number. The end and the destination are trimmed where they
    // are used.
    std::string k = Trim(Arg(tipo)), bin = Trim(Arg(binario)), a = Trim(Arg(inicio));
    // All refusals come before the one call that does the work, so a bad argument answers
    // kBadParam without a request for any file. The kind has to match as text: "2" and "3" pass,
    // while "02", "1" or an empty kind is refused.
    if (Trim(Arg(destino)).empty() || (k != "2" && k != "3")) return kBadParam;
    // An image is optional for kind "2", but one that is named has to exist. Without this check a
    // mistyped path would still count as an image further down and select the fiscal memory, since
    // only its presence is looked at there.
    if (!bin.empty() && !ecfsim::FileExists(bin)) return kBadParam;
    // Kind "3" cannot do without an image. This has to be settled here, because the choice below
    // gives kind "3" its number without looking at bin again.
    if (k == "3" && bin.empty()) return kBadParam;
    // Turns the caller's text into the number ArquivoAtoCotepe takes: "3" becomes 2, "2" without
    // an image becomes 1, and "2" with an image becomes 0. "3" is tested first, since it comes
    // with an image too and would otherwise end up as 0. The path serves only for the check above
    // and this choice; it is not handed on.
    int kind = k == "3" ? 2 : bin.empty() ? 1 : 0;
    // Only the length of the start decides, and the end is then read the same way, so both have to
    // be of one sort. For kind 1, "20052026" is a date and "000123" a COO number; an empty start
    // also counts as COO. Kind 0 is exempt because it accepts six-digit dates: "200526" would
    // otherwise pass for a COO number.
    bool byCoo = !(a.size() == 8 || kind == 0);
    // The end goes through without a check of its own, and the answer of ArquivoAtoCotepe is
    // returned unchanged. A caller can therefore get codes from there as well as the kBadParam of
    // the checks above.
    return ArquivoAtoCotepe(F, kind, byCoo, a, Trim(Arg(fim)), "01", "sweda", Trim(Arg(destino)));
}
// Compares no model: the answer is that of the check whether the printer is on.
// ECF_VerificaModeloEcf therefore agrees with ECF_VerificaImpressoraLigada, and also with
// ECF_AbrePortaSerial and ECF_FechaPortaSerial, which forward to the same function. A change in
// that function reaches all four exports.
int VerificaModelo() { return VerificaImpressoraLigada(F); }
}  // namespace

// Fiscal day, readings and Z reduction.
ZT_MAKER_EXPORT(ECF_AberturaDoDia, (P valor, P forma), AberturaDoDia(F, valor, forma))
ZT_MAKER_EXPORT(ECF_Sangria, (P valor), Sangria(F, valor))
ZT_MAKER_EXPORT(ECF_Suprimento, (P valor, P forma), Suprimento(F, valor, forma))
ZT_MAKER_EXPORT(ECF_ReducaoZ, (P data, P hora), ReducaoZ(F, data, hora))
ZT_MAKER_EXPORT(ECF_LeituraX, (), LeituraX(F))
ZT_MAKER_EXPORT(ECF_LeituraXSerial, (), LeituraXSerial(F))
ZT_MAKER_EXPORT(ECF_MapaResumo, (), MapaResumo(F))

// Coupon.
ZT_MAKER_EXPORT(ECF_AbreCupomMFD, (P doc, P nome, P endereco), AbreCupom(F, doc, nome, endereco))
ZT_MAKER_EXPORT(ECF_UsaUnidadeMedida, (P unidade), UsaUnidadeMedida(F, unidade))
ZT_MAKER_EXPORT(ECF_AumentaDescricaoItem, (P descricao), AumentaDescricaoItem(F, descricao))
ZT_MAKER_EXPORT(ECF_VendeItem,
                (P codigo, P descricao, P aliquota, P tipoQtd, P qtd, int casas, P preco, P tipoDesc, P desconto),
                VendeItem(F, codigo, descricao, aliquota, tipoQtd, qtd, casas, preco, tipoDesc, desconto))
ZT_MAKER_EXPORT(ECF_CancelaItemGenerico, (P numero), CancelaItemGenerico(F, numero))
ZT_MAKER_EXPORT(ECF_CancelaItemAnterior, (), CancelaItemAnterior(F))
ZT_MAKER_EXPORT(ECF_CancelaCupom, (), CancelaCupom(F))
ZT_MAKER_EXPORT(ECF_IniciaFechamentoCupom, (P acrDesc, P tipo, P valor),
                IniciaFechamentoCupom(F, acrDesc, tipo, valor))
ZT_MAKER_EXPORT(ECF_EfetuaFormaPagamentoDescricaoForma, (P forma, P valor, P descricao),
                EfetuaFormaPagamento(F, forma, valor, descricao))
ZT_MAKER_EXPORT(ECF_TerminaFechamentoCupom, (P mensagem), TerminaFechamentoCupom(F, mensagem))
ZT_MAKER_EXPORT(ECF_FechaCupomResumido, (P forma, P mensagem), FechaCupomResumido(F, forma, mensagem))

// Linked receipts, managerial reports, TEF mode.
ZT_MAKER_EXPORT(ECF_AbreComprovanteNaoFiscalVinculado, (P forma, P valor, P coo),
                AbreVinculado(F, forma, valor, coo))
ZT_MAKER_EXPORT(ECF_UsaComprovanteNaoFiscalVinculado, (P texto), UsaVinculado(F, texto))
ZT_MAKER_EXPORT(ECF_FechaComprovanteNaoFiscalVinculado, (), FechaVinculado(F))
ZT_MAKER_EXPORT(ECF_NomeiaRelatorioGerencialMFD, (P indice, P nome), NomeiaRelatorio(F, indice, nome, 13))
ZT_MAKER_EXPORT(ECF_VerificaRelatorioGerencialMFD, (P buffer), VerificaRelatorios(F, buffer))
ZT_MAKER_EXPORT(ECF_AbreRelatorioGerencialMFD, (P indice), AbreRelatorio(F, indice))
ZT_MAKER_EXPORT(ECF_RelatorioGerencial, (P texto), RelatorioGerencial(F, texto))
ZT_MAKER_EXPORT(ECF_FechaRelatorioGerencial, (), FechaRelatorioGerencial(F))
ZT_MAKER_EXPORT(ECF_IniciaModoTEF, (), ModoTEF(F, true))
ZT_MAKER_EXPORT(ECF_FinalizaModoTEF, (), ModoTEF(F, false))
ZT_MAKER_EXPORT(ECF_UsaComprovanteNaoFiscalVinculadoTEF, (P texto), UsaVinculado(F, texto))
ZT_MAKER_EXPORT(ECF_RelatorioGerencialTEF, (P texto), RelatorioGerencial(F, texto))

// Counters, identification, status.
ZT_MAKER_EXPORT(ECF_NumeroCupom, (P out), NumeroCupom(F, out))
ZT_MAKER_EXPORT(ECF_ContadorCupomFiscalMFD, (P out), Contador(F, out, 'F'))
ZT_MAKER_EXPORT(ECF_NumeroSubstituicoesProprietario, (P out), Contador(F, out, 'S'))
ZT_MAKER_EXPORT(ECF_NumeroCaixa, (P out), NumeroCaixa(F, out))
ZT_MAKER_EXPORT(ECF_NumeroLoja, (P out), NumeroLoja(F, out))
ZT_MAKER_EXPORT(ECF_FlagsFiscais, (int* flags), FlagsFiscais(F, flags))
ZT_MAKER_EXPORT(ECF_UltimoItemVendido, (P out), UltimoItemVendido(F, out))
ZT_MAKER_EXPORT(ECF_SubTotal, (P out), SubTotal(F, out))
ZT_MAKER_EXPORT(ECF_DadosUltimaReducaoMFD, (P out), DadosUltimaReducao(F, out))
ZT_MAKER_EXPORT(ECF_VerificaFormasPagamentoMFD, (P out), VerificaFormasPagamentoMFD(F, out))
ZT_MAKER_EXPORT(ECF_VerificaRecebimentoNaoFiscalMFD, (P out), VerificaRecebimentoNaoFiscal(F, out))
ZT_MAKER_EXPORT(ECF_VerificaImpressoraLigada, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(ECF_RetornoImpressora, (int* ack, int* st1, int* st2),
                RetornoImpressora(F, ack, st1, st2, nullptr))
ZT_MAKER_EXPORT(ECF_VerificaEstadoImpressora, (int* ack, int* st1, int* st2),
                VerificaEstadoImpressora(F, ack, st1, st2, nullptr))
ZT_MAKER_EXPORT(ECF_NumeroSerieMFD, (P out), NumeroSerie(F, out))
ZT_MAKER_EXPORT(ECF_NumeroSerie, (P out), NumeroSerie(F, out))
ZT_MAKER_EXPORT(ECF_VerificaTipoImpressora, (int* tipo), VerificaTipoImpressora(F, tipo))
ZT_MAKER_EXPORT(ECF_VersaoFirmware, (P out), VersaoFirmware(F, out))
ZT_MAKER_EXPORT(ECF_CGC_IE, (P cgc, P ie), CGC_IE(F, cgc, ie))
ZT_MAKER_EXPORT(ECF_AcionaGaveta, (), AcionaGaveta(F))
ZT_MAKER_EXPORT(ECF_VerificaEstadoGaveta, (int* estado), VerificaEstadoGaveta(F, estado))
ZT_MAKER_EXPORT(ECF_DataHoraImpressora, (P data, P hora), DataHoraImpressora(F, data, hora))
ZT_MAKER_EXPORT(ECF_DataMovimento, (P out), DataMovimento(F, out))
ZT_MAKER_EXPORT(ECF_DataHoraReducao, (P data, P hora), DataHoraReducao(F, data, hora))
ZT_MAKER_EXPORT(ECF_DataMovimentoUltimaReducaoMFD, (P out), DataMovimentoUltimaReducao(F, out))
ZT_MAKER_EXPORT(ECF_InicioFimCOOsMFD, (P inicio, P fim), InicioFimCOOs(F, inicio, fim))
ZT_MAKER_EXPORT(ECF_GrandeTotal, (P out), GrandeTotal(F, out))
ZT_MAKER_EXPORT(ECF_VendaBruta, (P out), VendaBruta(F, out))
// Rates, payment forms and other settings.
ZT_MAKER_EXPORT(ECF_RetornoAliquotas, (P out), RetornoAliquotas(F, out))
ZT_MAKER_EXPORT(ECF_VerificaIndiceAliquotasIss, (P out), VerificaIndiceAliquotasIss(F, out))
ZT_MAKER_EXPORT(ECF_ProgramaAliquota, (P aliquota, int iss), ProgramaAliquota(F, aliquota, iss))
ZT_MAKER_EXPORT(ECF_ProgramaFormaPagamentoMFD, (P forma, P vinculado),
                ProgramaFormaPagamento(F, forma, vinculado))
ZT_MAKER_EXPORT(ECF_ProgramaHorarioVerao, (), ProgramaHorarioVerao(F))
ZT_MAKER_EXPORT(ECF_VerificaTruncamento, (P out), VerificaTruncamento(F, out))
ZT_MAKER_EXPORT(ECF_ImprimeConfiguracoesImpressora, (), ImprimeConfiguracoes(F))

// Cheques.
ZT_MAKER_EXPORT(ECF_ImprimeCheque, (P banco, P valor, P favorecido, P cidade, P data, P mensagem),
                ImprimeCheque(F, banco, valor, favorecido, cidade, data, mensagem))
ZT_MAKER_EXPORT(ECF_ImprimeChequeMFD,
                (P banco, P valor, P favorecido, P cidade, P data, P mensagem, P verso, P linhas),
                ImprimeCheque(F, banco, valor, favorecido, cidade, data, mensagem))
ZT_MAKER_EXPORT(ECF_ProgramaMoedaSingular, (P nome), ProgramaMoeda(F, nome, false))
ZT_MAKER_EXPORT(ECF_ProgramaMoedaPlural, (P nome), ProgramaMoeda(F, nome, true))
ZT_MAKER_EXPORT(ECF_CancelaImpressaoCheque, (), CancelaImpressaoCheque(F))
ZT_MAKER_EXPORT(ECF_VerificaStatusCheque, (int estado), VerificaStatusCheque(F))

// Fiscal memory, MFD and fiscal files.
ZT_MAKER_EXPORT(ECF_LeituraMemoriaFiscalDataMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(ECF_LeituraMemoriaFiscalSerialDataMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, true, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(ECF_LeituraMemoriaFiscalReducaoMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, false))
ZT_MAKER_EXPORT(ECF_LeituraMemoriaFiscalSerialReducaoMFD, (P inicio, P fim, P tipo),
                LeituraMemoriaFiscal(F, false, inicio, fim, tipo, true))
ZT_MAKER_EXPORT(ECF_DownloadMFD, (P arquivo, P tipo, P inicio, P fim, P usuario),
                DownloadMFD(F, arquivo, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(ECF_FormatoDadosMFD, (P origem, P destino, P formato, P tipo, P inicio, P fim, P usuario),
                FormatoDadosMFD(F, origem, destino, formato, tipo, inicio, fim, usuario))
ZT_MAKER_EXPORT(ECF_RelatorioSintegraMFD,
                (int relatorios, P arquivo, P mes, P ano, P razao, P endereco, P numero, P complemento, P bairro,
                 P cidade, P cep, P telefone, P fax, P contato),
                RelatorioSintegra(F, relatorios, arquivo, mes, ano, razao, endereco, numero, complemento, bairro,
                                  cidade, cep, telefone, fax, contato))

// Sweda's own forms.
ZT_MAKER_EXPORT(ECF_AbrePortaSerial, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(ECF_FechaPortaSerial, (), VerificaImpressoraLigada(F))
ZT_MAKER_EXPORT(ECF_ValorFormaPagamento, (P forma, P valor), ValorFormaPagamento(F, forma, valor))
ZT_MAKER_EXPORT(ECF_VerificaModeloEcf, (), VerificaModelo())
ZT_MAKER_EXPORT(ECF_VerificaEstadoImpressoraMFD, (int* ack, int* st1, int* st2, int* st3),
                VerificaEstadoImpressora(F, ack, st1, st2, st3))
ZT_MAKER_EXPORT(ECF_DownloadMF, (P arquivo), DownloadMemoriaBinaria(F, arquivo))
ZT_MAKER_EXPORT(ECF_ReproduzirMemoriaFiscalMFD, (P tipo, P inicio, P fim, P destino, P binario),
                Reproduzir(tipo, inicio, fim, destino, binario))
