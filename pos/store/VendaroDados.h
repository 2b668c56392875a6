#pragma once
// Stateless access to the till's local files: one operation per question,
// each opening the files it needs for the call only. Results are true or
// false; output records are zeroed and lists emptied before anything is read
// into them. File names come from the current CZTAppInfo; a company code that
// could leave its folder makes every operation fail.
#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/T_Lista.h"
#include "platform/win/WinTypes.h"
#include "pos/store/DadosCupomFiscal.h"
#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/RegistrosAPL.h"

class CZTArqEx;
struct SCCFsDeOutras;   // ConferenciaBaseCentral.h
struct SConferenciaCupons;   // ConferenciaCupons.h
struct SForaDaBaseCentral;   // ConferenciaBaseCentral.h
struct SLogCOOIncompleto;    // ConferenciaLogCOO.h

// What the printer's own fiscal file says of a fiscal coupon: closed (printed
// and not cancelled), cancelled, or no answer (the file could not be made or
// read, or names no such coupon).
enum class ECupomNaImpressora { fechado, cancelado, semResposta };

class CVendaroDados {
public:
    CVendaroDados() = default;
    virtual ~CVendaroDados() = default;

    // ---- control file
    bool LeControle(REG_DPL_CONTROLE* controle);
    // Whether the control file is there but cannot be read as a whole
    // record (cut, unreadable or zero-filled): a missing file is not damage.
    bool ControleDanificado();
    bool GravaControle(REG_DPL_CONTROLE controle);
    bool ApagaControle();

    // ---- coupons (files 1 to 5)
    // Writes a whole coupon. Cheques name their instalment by its 0-based
    // index in `parcelas`; a coupon CupomFiscalGravavel refuses is not written.
    bool GravaCupomFiscal(const std::string& empresa, REG_DPL_CX_CC cabecalho, const std::vector<REG_DPL_CX_CI>* itens,
                          const std::vector<REG_DPL_CX_CP>* parcelas, const std::vector<REG_DPL_CX_CP_CHQ>* cheques,
                          const std::string& texto);
    // Whether GravaCupomFiscal can write these children as they are: every
    // cheque names an instalment of the coupon, and the counts of items,
    // instalments and each instalment's cheques fit their 16-bit fields.
    static bool CupomFiscalGravavel(const std::vector<REG_DPL_CX_CI>& itens, const std::vector<REG_DPL_CX_CP>& parcelas,
                                    const std::vector<REG_DPL_CX_CP_CHQ>& cheques);
    bool LeCupomFiscal(const std::string& empresa, int32_t registro, REG_DPL_CX_CC* cabecalho,
                       std::string* texto = nullptr);
    bool LeCupomFiscalCompleto(const std::string& empresa, int32_t registro, REG_DPL_CX_CC* cabecalho,
                               std::vector<REG_DPL_CX_CI>* itens, std::vector<REG_DPL_CX_CP>* parcelas,
                               std::vector<REG_DPL_CX_CP_CHQ>* cheques, std::string* texto = nullptr);
    bool ListaCuponsFiscais(const std::string& empresa, uint16_t dia, uint16_t ecf,
                            T_Lista<CJQDPLDadosCupomFiscal>* cupons);
    bool LeTextoCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom);
    bool LeItensCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom, CZTArqEx* arquivoItens = nullptr);
    bool LeParcelasCupom(const std::string& empresa, CJQDPLDadosCupomFiscal* cupom, CZTArqEx* arquivoParcelas = nullptr,
                         CZTArqEx* arquivoCheques = nullptr);
    bool LeChequesParcela(const std::string& empresa, CJQDPLDadosCupomFiscalParcela* parcela,
                          CZTArqEx* arquivoCheques = nullptr);
    bool LocalizaCupomFiscal(const std::string& empresa, int32_t coo, int32_t* registro);
    bool ExisteCupomNaData(const std::string& empresa, uint16_t dia);
    bool UltimoCupomPodeCancelar(const std::string& empresa, int32_t ecf);
    bool CancelaUltimoCupom(const std::string& empresa, int32_t ecf, int32_t* registro);
    bool MarcaCupomEnviado(const std::string& empresa, int32_t registro);
    // Clears header `registro`'s upload mark: the next upload sends it again.
    bool DesmarcaCupomEnviado(const std::string& empresa, int32_t registro);
    bool MarcaCXEmitiuNF(const std::string& empresa, int32_t registro, int32_t cliente);
    bool ContaMovimentos(const std::string& empresa, REG_DPL_CONTAGEM_MOVIMENTOS* contagem);
    // The coupon files (1, 3, 4 and 5) against their layouts and links: empty
    // when they fit, else one line per damaged file naming it, what is wrong
    // and the COOs at stake. A file that cannot be opened is damaged too, and
    // so is a COO log (file 8) holding zero-filled records.
    std::vector<std::string> DanosArquivosCupons(const std::string& empresa);
    // The coupon files (1 to 5) and the COO log, those present that this till
    // cannot write (read-only): one line each naming the file and why; empty
    // when all can be written.
    std::vector<std::string> ArquivosCuponsSemGravacao(const std::string& empresa);
    // The coupons ECF `ecf` printed that nothing holds: each coupon the COO
    // log saw closing whose header is not in file 1 (a cut, a copy of
    // another till's or an older file), and every CCF up to the printer's
    // fiscal coupon counter `ccfImpressora` past what the files, the log and
    // the installation's mark know, unless the central database holds it
    // (asked only then; when it cannot be asked such a coupon is missing).
    // `cooAberto` is the coupon open on the printer now (0: none), not yet
    // stored. Found as data (SConferenciaCupons, worded by
    // LinhasConferenciaCupons): the coupons lost, and apart those the
    // central database holds (no loss: said, not refused).
    // A coupon of this ECF in the files or the log past the printer's counter
    // was never printed by this printer: the files are another till's (the
    // same ECF number elsewhere) or another printer's; it is named, the files
    // count for nothing in the check, and they are found foreign (nothing
    // of them may be sent as this ECF's).
    // So are files whose COO log has an entry of this ECF stamped with
    // another printer's serial than `serieImpressora` (the printer's own,
    // read from it), or with an entry of this ECF that has counters and no
    // serial (it names no printer).
    // `serieVinculada` is the serial the control record binds the ECF to:
    // only when it is the printer's is that serial kept beside the mark, for
    // the other companies' checks.
    // A coupon the COO log saw only open (no closing entry, no header) may
    // have been closed and printed or cancelled by the printer; when its CCF
    // is above everything else that knows this ECF's coupons, the printer is
    // asked through `cupomNaImpressora` (its COO and CCF): closed, it gives
    // the check no floor and is checked like any other printed coupon;
    // cancelled, its CCF is the floor. Unanswered (or no callback), the
    // floor stands and it is found not confirmed (said, not refused: a coupon the printer may have cancelled must not
    // stop the sales for good).
    // Such a coupon under the floor (past every header and closing entry)
    // the printer says cancelled is weighed against the central database:
    // held cancelled, it is whole; not held, it is found cancelled with no
    // record (a cancellation by the printer on its own leaves no record
    // either). With `conferirCancelamentos`, one held as a sale or invoice is
    // asked of the printer even under the installation's mark: cancelled
    // there, its cancellation is lost; the installation keeps it, and it is
    // found at every such check, until the central database holds the
    // coupon cancelled (said, the sale goes on, the synchronisation is no
    // success); unanswered, not confirmed.
    SConferenciaCupons ConfereCuponsImpressos(const std::string& empresa, int32_t ecf, int32_t ccfImpressora,
                                              const std::string& serieImpressora, const std::string& serieVinculada,
                                              int32_t cooAberto,
                                              const std::function<ECupomNaImpressora(int32_t coo, int32_t ccf)>&
                                                  cupomNaImpressora = {},
                                              bool conferirCancelamentos = false);
    // The lost cancellations of ECF `ecf` the installation keeps
    // (ConfereCuponsImpressos' `cancelamentosAusentes`) weighed again against the
    // central database: those it now holds cancelled are dropped; a line
    // for each left (after an upload that may have sent them).
    std::vector<std::string> CancelamentosSemRegistro(const std::string& empresa, int32_t ecf);
    // The central database as the reference for ECF `ecf`'s coupons, asked in
    // one question: every CCF up to the installation's mark (it held each
    // one, but those the mark passed with no coupon there) and every coupon
    // file 1 holds. Printer `serie` (its counter `ccfImpressora`, the coupon
    // `cooAberto` open on it now, 0 when none) may serve other companies of
    // the installation: their CCFs are not this company's. Reads only.
    SForaDaBaseCentral ForaDaBaseCentral(const std::string& empresa, int32_t ecf, int32_t ccfImpressora,
                                         int32_t cooAberto, const std::string& serie);
    // The coupons of ECF `ecf` in file 1 whose opening or closing entry the
    // COO log lacks (cut or deleted), past the log's first entry when it is
    // an upload's or a binding's copy; with no log at all, those not sent.
    // Reads only; unreadable files give nothing (DanosArquivosCupons names them).
    SLogCOOIncompleto LogCOOIncompleto(const std::string& empresa, int32_t ecf);
    // The CCFs in (de, ate] the central database does not hold, nor file 1
    // nor the COO log's closings, kept with CCFsSemCupomCentral: the mark is
    // about to pass them (coupons the printer cancelled with no record).
    void AnotaCCFsSemCupomCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate);
    // The highest CCF of ECF `ecf` the central database was seen holding
    // (an upload it accepted, or its answer), kept by the installation in
    // its settings store, outside the movement files; 0 when none.
    static int32_t CCFNaBaseCentral(const std::string& empresa, int32_t ecf);
    // Raises that mark to `ccf` (never lowers it); false when it cannot be written.
    static bool MarcaCCFNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t ccf);
    // The highest CCF an earlier printer of ECF `ecf` reached (a printer
    // replaced under the same ECF number); 0 when none. The central database
    // keeps coupons by ECF and CCF, not by printer: its coupons of this ECF
    // up to that CCF may be the earlier printer's, so the check never takes
    // them for this printer's.
    static int32_t CCFImpressoraAnterior(const std::string& empresa, int32_t ecf);
    // The serial of another printer than `serie` that this company's COO log
    // names for ECF `ecf` (the first met); empty when none. False when the
    // log cannot be read.
    bool OutraSerieNoLogCOO(const std::string& empresa, int32_t ecf, const std::string& serie, std::string* outra);
    // A printer replaced under ECF `ecf`: everything pending of the earlier
    // printer (`serieAnterior`, its last CCF known `ccfAnterior`) goes up,
    // then its coupon files and COO log are removed as a day's closing
    // removes them, and the installation's mark starts again from the new
    // printer's counter (0), the earlier printer's last CCF kept beside it
    // (CCFImpressoraAnterior). False, with the reason in `motivo`, when
    // anything is left (not sent, or a file that stays): nothing of the mark
    // is changed then.
    bool EncerraImpressoraAnterior(const std::string& empresa, uint16_t u, int32_t l, int32_t ecf,
                                   int32_t ccfAnterior, std::string* motivo);
    // The session's ECF left for another (a printer of another model, bound
    // to its own ECF record): everything pending (coupons, COO log, Mapa
    // Resumo, operator changes) goes up under the ECF the session still
    // names, then the coupon files and the COO log are removed as a day's
    // closing removes them, so nothing of that ECF is left for the new one
    // to call another ECF's. Its marks stay: the ECF keeps its printer.
    // False, with the reason in `motivo`, when anything is left.
    bool EncerraECFAnterior(const std::string& empresa, uint16_t u, int32_t l, std::string* motivo);

    // ---- Mapa Resumo (files 6 and 7)
    bool GravaMapaResumo(const std::string& empresa, uint16_t registro, REG_DPL_MAPA_RESUMO mapa,
                         const std::vector<REG_DPL_MR_ALIQ>* aliquotas);
    bool LeMapaResumo(const std::string& empresa, int32_t registro, REG_DPL_MAPA_RESUMO* mapa,
                      std::vector<REG_DPL_MR_ALIQ>* aliquotas);
    bool LocalizaMapaResumo(const std::string& empresa, uint16_t ecf, uint16_t dia, REG_DPL_MAPA_RESUMO* mapa,
                            std::vector<REG_DPL_MR_ALIQ>* aliquotas = nullptr);
    // `quantidade` receives the number of Mapa Resumo records listed.
    bool ListaMapasResumoECF(const std::string& empresa, uint16_t ecf, uint16_t* quantidade,
                             std::vector<REG_DPL_MAPA_RESUMO>* mapas, std::vector<REG_DPL_MR_ALIQ>* aliquotas);
    bool LeAliquotasMapaResumo(const std::string& empresa, const REG_DPL_MAPA_RESUMO& mapa,
                               std::vector<REG_DPL_MR_ALIQ>* aliquotas, CZTArqEx* arquivoAliquotas = nullptr);

    // ---- upload marks
    bool MarcaMapaResumoEnviado(const std::string& empresa, int32_t registro);
    bool MarcaLogCOOEnviado(const std::string& empresa, int32_t registro);
    bool MarcaTrocaOperadorEnviada(const std::string& empresa, int32_t registro);

    // ---- master data (files 11, 12, 13, 19, 41)
    bool LeMestreECF(const std::string& empresa, REG_DPL_MESTRE_ECF* mestre);
    bool LeTiposSistemas(const std::string& empresa, REG_DPL_TIPOS_SISTEMAS* tipos);
    bool LeEmissor(const std::string& empresa, int32_t ponteiro, REG_DPL_ECF* ecf,
                   std::vector<REG_DPL_ECF_ALIQ>* aliquotas = nullptr);
    bool LeEmissorPorSerie(const std::string& empresa, const std::string& serie, REG_DPL_ECF* ecf,
                           std::vector<REG_DPL_ECF_ALIQ>* aliquotas = nullptr);
    bool LeMensagem(const std::string& empresa, int32_t registro, REG_DPL_MENSAGENS* mensagem);

    // ---- products, services and their tax records (files 20 to 25, 28 to 30, 35, 36)
    // The four product lookups (by pointer and by code text) answer from the
    // product index beside file 20 when it matches the file they opened, else
    // by scanning; the answers are the scan's either way.
    bool LeProduto(const std::string& empresa, int32_t ponteiro, REG_DPL_PRODUTOS* produto);
    // The products of several pointers, file 20 opened once for all of
    // them: each found one under its pointer (a pointer below 1 or not found
    // adds nothing; one already in the map is not read again).
    void LeProdutos(const std::string& empresa, const std::vector<int32_t>& ponteiros,
                    std::map<int32_t, REG_DPL_PRODUTOS>* produtos);
    bool LeProdutoCompleto(const std::string& empresa, int32_t ponteiro, REG_DPL_PRODUTOS* produto,
                           std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>* aliquotas = nullptr);
    // Appends the tax-rate records to what the list already holds.
    bool LeProdutoAliquotas(const std::string& empresa, _REG_POSICAO_PRODUTOPS posicao, int32_t* registro,
                            REG_DPL_PRODUTOS* produto, std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>* aliquotas = nullptr);
    bool LocalizaProdutoPorTexto(const std::string& empresa, const std::string& codigo, int32_t* registro,
                                 REG_DPL_PRODUTOS* produto);
    bool LeAliquotaProduto(const std::string& empresa, int32_t ponteiro, uint16_t filial, const std::string& uf,
                           uint8_t seletor, REG_DPL_PRODUTOS_ALIQUOTAS* aliquota);
    bool LeProdutoIPI(const std::string& empresa, int32_t ponteiro, uint16_t filial, REG_DPL_PRODUTOS_IPI* ipi);
    bool LePISCOFINS(const std::string& empresa, int32_t ponteiro, uint8_t servico, uint16_t filial, uint16_t dia,
                     REG_DPL_PIS_COFINS* primeira, REG_DPL_PIS_COFINS* segunda);
    // The PIS and COFINS records of a coupon's items, each as LePISCOFINS
    // finds it (its answer in `lido`), the products' and the services' files
    // each opened once for all of them.
    struct SPISCOFINSItem {
        int32_t ponteiro = 0;
        uint8_t servico = 0;
        REG_DPL_PIS_COFINS primeira{}, segunda{};
        bool lido = false;
    };
    void LePISCOFINSItens(const std::string& empresa, uint16_t filial, uint16_t dia,
                          std::vector<SPISCOFINSItem>& itens);
    bool ListaComposicaoKit(const std::string& empresa, int32_t ponteiro,
                            std::vector<REG_DPL_COMP_KIT_PRODUTOS>* componentes);
    bool LeServico(const std::string& empresa, int32_t ponteiro, REG_DPL_SERVICOS* servico);
    bool LeServicoRegistro(const std::string& empresa, int32_t registro, REG_DPL_SERVICOS* servico);
    bool LeServicoAliquotas(const std::string& empresa, const std::string& codigo, int32_t* registro,
                            REG_DPL_SERVICOS* servico, std::vector<REG_DPL_SERVICOS_ALIQUOTAS>* aliquotas);
    bool LeAliquotaServico(const std::string& empresa, int32_t ponteiro, uint16_t chave,
                           REG_DPL_SERVICOS_ALIQUOTAS* aliquota);
    bool LeAliquotaPadraoFilial(const std::string& empresa, uint16_t filial, REG_DPL_ALIQ_PADRAO_FILIAL* padrao);

    // ---- price tables and grades (files 26, 27, 31 to 34)
    bool LeTabelaPrecoProduto(const std::string& empresa, int32_t ponteiro, REG_DPL_TAB_PRECO* tabela);
    bool LeTabelaPrecoProdutoRegistro(const std::string& empresa, uint16_t ponteiro, REG_DPL_TAB_PRECO* tabela);
    bool LocalizaTabelaPrecoProdutoPorTexto(const std::string& empresa, const std::string& descricao,
                                            REG_DPL_TAB_PRECO* tabela);
    bool BuscaPrecoProduto(const std::string& empresa, uint16_t tabela, _REG_POSICAO_PRODUTOPS posicao,
                           REG_DPL_TAB_PRECO_PRO_ITENS* item);
    bool LeTabelaPrecoServico(const std::string& empresa, uint16_t ponteiro, REG_DPL_TAB_PRECO* tabela);
    bool LocalizaTabelaPrecoServicoPorTexto(const std::string& empresa, const std::string& descricao,
                                            REG_DPL_TAB_PRECO* tabela);
    bool BuscaPrecoServico(const std::string& empresa, uint16_t tabela, REG_DPL_SERVICOS servico,
                           REG_DPL_TAB_PRECO_SER_ITENS* item);
    bool LocalizaGrade(const std::string& empresa, uint16_t identificador2, REG_DPL_GRADES_PRO* grade);
    bool LeGradeSemAviso(const std::string& empresa, uint16_t identificador1, REG_DPL_GRADES_PRO* grade);
    bool ListaItensGrade(const std::string& empresa, uint16_t identificador2,
                         std::vector<REG_DPL_GRADES_PRO_ITENS>* itens);
    bool LeItemGrade(const std::string& empresa, uint16_t identificador1, uint16_t item, REG_DPL_GRADES_PRO_ITENS* saida);

    // ---- customers and sellers (files 14 and 15)
    bool LeCliente(const std::string& empresa, int32_t ponteiro, REG_DPL_CLIENTES* cliente);
    bool LeClientePosicao(const std::string& empresa, int32_t ponteiro, REG_DPL_CLIENTES* cliente, int32_t* registro);
    bool LocalizaClientePorTexto(const std::string& empresa, const std::string& codigo, REG_DPL_CLIENTES* cliente);
    bool LeVendedor(const std::string& empresa, uint16_t ponteiro, REG_DPL_VENDEDORES* vendedor);
    bool LocalizaVendedorPorTexto(const std::string& empresa, const std::string& codigo, REG_DPL_VENDEDORES* vendedor);

    // ---- users (file 40)
    // Where the users, their passwords and rights come from: the central
    // database whenever it answers, else the till's local copy; none when
    // the central database answers but does not deliver them (the till's
    // session refused, its user taken out of the company, the users not
    // readable there): the copy is not trusted then and no login is taken.
    enum class EOrigemUsuarios { BaseCentral, CopiaLocal, Recusada };
    // The one place that decides it, at every start and every login: the
    // bridge rewrites file 40 whole from the central database for the
    // session of `controle` (its company, user and session); when that
    // fails, the file the last refresh left stays and `motivo` gets why
    // (the connection's own text, else that the users were not delivered).
    EOrigemUsuarios CarregaUsuarios(const REG_DPL_CONTROLE& controle, std::string* motivo = nullptr);
    bool LeUsuario(const std::string& empresa, uint16_t usuario, REG_DPL_USUARIOS* saida);
    // Permissions 0 to 32 are the record's bytes; above 32 only the all-rights
    // byte grants.
    bool UsuarioTemPermissao(const std::string& empresa, uint16_t usuario, uint16_t permissao);
    // The name is compared without regard to case, the password through the
    // record's verifier; an empty password never matches.
    bool ValidaUsuario(const std::string& empresa, const std::string& nome, const std::string& senha,
                       REG_DPL_USUARIOS* saida);
    // Changes only the record it is given (user code, name, flags 1459 and
    // 1460), never the application's record nor the control file. A caller
    // that only needs a supervisor's approval passes a copy of the session
    // record; only the operator change passes the application's own, so a
    // supervisor never stays the session user. A refusal shows a box. The
    // users are taken first (CarregaUsuarios); when they came from the local
    // copy, `avisoCopiaLocal` gets the text that says so (TextoUsuariosCopiaLocal).
    bool AutorizaUsuario(const std::string& nome, const std::string& senha, REG_DPL_CONTROLE* controle,
                         std::string* avisoCopiaLocal = nullptr);

    // ---- payment forms, conditions and the summary closing (files 16 to 18, 37 to 39)
    bool ListaFormasPagamento(const std::string& empresa, std::vector<REG_DPL_FORMAPGTO>* formas);
    bool LocalizaFormaPagamento(const std::string& empresa, uint16_t ponteiro, REG_DPL_FORMAPGTO* forma,
                                uint16_t* registro);
    bool LocalizaFormaPagamentoSemAviso(const std::string& empresa, uint16_t ponteiro, REG_DPL_FORMAPGTO* forma,
                                        int32_t* registro);
    bool LocalizaFormaPagamentoPorTexto(const std::string& empresa, const std::string& texto, REG_DPL_FORMAPGTO* forma,
                                        int32_t* registro);
    bool LeFormaPagamento(const std::string& empresa, uint16_t registro, REG_DPL_FORMAPGTO* forma);
    bool LocalizaCondicaoPagamento(const std::string& empresa, uint16_t ponteiro, REG_DPL_CONDPGTO* condicao);
    bool LeCondicaoPagamento(const std::string& empresa, uint16_t ponteiro, REG_DPL_CONDPGTO* condicao);
    bool ListaItensCondicaoPagamento(const std::string& empresa, int32_t primeiro, uint16_t quantidade,
                                     std::vector<REG_DPL_CONDPGTO_ITENS>* itens);
    bool LeFormaPagamentoResumido(const std::string& empresa, REG_DPL_FECHA_RESUMIDO_FPGTO* formas);
    bool ListaFormaPagamentoResumidoCartoes(const std::string& empresa,
                                            std::vector<REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO>* cartoes);
    bool LeCondicaoPagamentoResumido(const std::string& empresa, REG_DPL_FECHA_RESUMIDO_CNDPGTO* condicoes);

    // ---- COO log (file 8)
    bool GravaLogCOO(const std::string& empresa, REG_DPL_LOGCOO log, int32_t* registro, BOOL mascara);
    bool LeLogCOO(const std::string& empresa, int32_t ecf, REG_DPL_LOGCOO* log);
    // Stamps `log`, a copy of an ECF's latest entry, with this moment of the
    // fiscal printer's clock: the computer's may run ahead of or behind it,
    // and an entry dated a day the printer never reached is wrong. A printer
    // date past the system's last day gives day 0, which no caller stores
    // (false then). Only when the printer does not answer (an upload run
    // with no printer attached) the computer's moment is taken, never before
    // the copied entry's.
    static bool CarimbaLogCOOAgora(REG_DPL_LOGCOO& log);
    bool ListaLogCOO(const std::string& empresa, std::vector<REG_DPL_LOGCOO>* logs);

    // ---- operator changes (files 9 and 10)
    bool GravaTrocaOperador(const std::string& empresa, REG_DPL_TROCA_OPERADOR troca,
                            const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas);
    bool LeTrocaOperador(const std::string& empresa, int32_t registro, REG_DPL_TROCA_OPERADOR* troca,
                         std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas);
    bool LeFormasPgtoTrocaOperador(const std::string& empresa, const REG_DPL_TROCA_OPERADOR& troca,
                                   std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>* formas,
                                   CZTArqEx* arquivoFormas = nullptr);

    // ---- refresh of the master data through the bridge (files 11 to 41)
    bool AtualizaMestreECF(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadEmissores(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadClientes(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadVendedores(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadFormaPgto(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadCondPgto(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadMensagens(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadProdutos(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadTabPrePro(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadServicos(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadTabPreSer(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadGradesPro(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadAliqFil(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaCadUsuarios(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool AtualizaLogoEmpresa(const std::string& empresa, uint16_t usuario, int32_t sessao);
    bool RemoveArquivosCadastros(const std::string& empresa, uint16_t usuario, int32_t sessao);

    // ---- upload of the movements to the central database (files 1 to 10)
    // Sends what is pending, marks each record as the bridge accepts it and
    // removes the files whose records are all sent; with semLogCOO false it
    // writes a COO log entry of kind 17 before and one of kind 16 after the
    // sending. True when every step succeeded; false, with nothing sent,
    // written or removed, when the movement summary cannot be taken.
    bool AtualizaMovimentosECF(const std::string& empresa, uint16_t u, int32_t l, bool semLogCOO);
    // One sending step each, for the company, U and L given; the forms
    // without arguments take them from the session record. True also when
    // their file does not exist.
    bool EnviaCuponsFiscais(const std::string& empresa, uint16_t u, int32_t l);
    // The coupons the last run could not send, one line each with its COO
    // ("Cupom COO 000101 (ECF 0) não enviado: ..."); the run clears them.
    const std::vector<std::string>& AvisosEnvio() const { return m_avisosEnvio; }
    bool EnviaLogCOO(const std::string& empresa, uint16_t u, int32_t l);
    bool EnviaMapaResumo(const std::string& empresa, uint16_t u, int32_t l);
    bool EnviaTrocaOperador(const std::string& empresa, uint16_t u, int32_t l);
    bool EnviaCuponsFiscais();
    bool EnviaLogCOO();
    bool EnviaMapaResumo();
    bool EnviaTrocaOperador();
    // Why the last coupon sending of this object stopped on a record it could
    // not read: the local file and the coupon's COO; empty otherwise.
    // Removal of the files of a group once nothing of it is pending; always
    // true, only the company code is used.
    bool RemoveArquivosCupons(const std::string& empresa, uint16_t u, int32_t l);
    bool RemoveArquivosMapaResumo(const std::string& empresa, uint16_t u, int32_t l);
    bool RemoveArquivoLogCOO(const std::string& empresa, uint16_t u, int32_t l);
    bool RemoveArquivosTrocaOperador(const std::string& empresa, uint16_t u, int32_t l);

    // ---- data version of the movement files (file 0) and old-layout conversion
    bool VerificaVersaoDados(const std::string& empresa);
    bool GravaVersaoDados(CZTArqEx* arquivo, uint16_t versao);
    bool ValidaArquivoCupons(const std::string& empresa);
    bool ConverteCuponsV72(const std::string& empresa);

protected:
    // Everything pending goes up (`tudo`: the Mapas Resumo and operator
    // changes too), then the coupon files and the COO log are removed; false,
    // with the reason in `motivo`, when anything is left.
    bool EnviaERemoveMovimentos(const std::string& empresa, uint16_t u, int32_t l, bool tudo, std::string* motivo);
    std::vector<std::string> m_avisosEnvio;
    // The coupons (ECF, day, COO) the central database refused in this run
    // because it holds another coupon under their key: reported, and not
    // waited for by their day's Mapa Resumo.
    std::vector<std::array<int32_t, 3>> m_cuponsRecusados;
    // Path of a numbered file of the company; false (and a log line) when
    // there is no application information or the code is refused.
    static bool NomeArquivo(uint16_t numero, const std::string& empresa, std::string* caminho);
    // What the other companies of the installation hold of printer `serie`'s
    // CCFs (their marks, files and ECF records); `caminhoCupons` this
    // company's coupon file, beside theirs.
    void LeCCFsDeOutras(const std::string& empresa, const std::string& serie, const std::string& caminhoCupons,
                        SCCFsDeOutras& d);
};

// The box that says the coupon files are damaged (DanosArquivosCupons' lines)
// and that no sale is stored until they are restored; empty without damage.
std::string TextoDanosArquivosCupons(const std::vector<std::string>& danos);
// The box that says which printed coupons the files lack while the central
// database holds them (ConfereCuponsImpressos' `naBaseCentral`): no loss, the sale
// goes on; empty without any.
std::string TextoCuponsNaBaseCentral(const std::vector<std::string>& linhas);
// The box that names the coupons seen only open that the printer could not
// say printed or cancelled (ConfereCuponsImpressos' `naoConfirmadas`): the sale
// goes on; empty without any.
std::string TextoCuponsNaoConfirmados(const std::vector<std::string>& linhas);
// The box that names the coupons the printer cancelled while the central
// database holds them as sales and the files lost the cancellation
// (ConfereCuponsImpressos' `cancelamentosAusentes`): the sale goes on; empty
// without any.
std::string TextoCancelamentosAusentes(const std::vector<std::string>& linhas);
// The box that names the coupon files that cannot be written
// (ArquivosCuponsSemGravacao's lines); empty when there are none.
std::string TextoArquivosCuponsSemGravacao(const std::vector<std::string>& linhas);
// What the screen says when the users came from the local copy
// (CarregaUsuarios' CopiaLocal): the sales screen's message line at the
// start (kAvisoUsuariosCopiaLocal), the login's box with why
// (TextoUsuariosCopiaLocal).
inline constexpr const char* kAvisoUsuariosCopiaLocal =
    "Base central fora de alcance: usuários e senhas da cópia local";
std::string TextoUsuariosCopiaLocal(const std::string& motivo);
// What the screen says when the central database answered without the users
// (CarregaUsuarios' Recusada): the message line at the start, the box of a
// refused login.
inline constexpr const char* kAvisoUsuariosRecusados =
    "A base central recusou os usuários a este caixa: nenhum login é aceito; feche e abra a empresa de novo";
inline constexpr const char* kTextoUsuariosRecusados =
    "A base central recusou a sessão deste caixa ou não entregou os usuários da empresa: nenhum usuário é "
    "aceito, nem pela cópia local. Feche a empresa e abra-a de novo (menu Arquivo).";

// The product and grades of a kit's component, as the price and product
// lookups take them.
inline _REG_POSICAO_PRODUTOPS PosicaoComponenteKit(const REG_DPL_COMP_KIT_PRODUTOS& c) {
    _REG_POSICAO_PRODUTOPS posicao{};
    posicao.lPonteiroProduto = c.lPonteiroProduto;
    posicao.iPonteiroItemGrade1 = c.iGrade1;
    posicao.iPonteiroItemGrade2 = c.iGrade2;
    posicao.iPonteiroItemGrade3 = c.iGrade3;
    return posicao;
}
