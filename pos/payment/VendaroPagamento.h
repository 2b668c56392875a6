#pragma once
// The payment logic of the till, apart from any window: it reaches the sales
// screen only through IVendaroTelaVenda.
#include <functional>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/RegistrosAPL.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "pos/payment/EtapaFechamento.h"
#include "platform/win/WinTypes.h"

class IVendaroTelaVenda;
class CVendaroTEF;

class CVendaroPagamento {
public:
    // `controle` is the till's control record (its TEF module setting among it).
    CVendaroPagamento(IVendaroTelaVenda& tela, REG_DPL_CONTROLE& controle) : m_tela(tela), m_controle(controle) {}

    // The start-up check of a transaction left pending by an earlier run:
    // false only when one is pending and the manager does not answer (the
    // screen calls again after 1000 ms).
    bool VerificaTEFPendente();
    // The end of a sale (closed or cancelled) settles every TEF transaction
    // still pending, whatever paid the sale: an approval whose answer the
    // operator gave up waiting for is undone, one being confirmed is
    // confirmed. What the manager does not take now stays pending for the
    // next exchange and the next start.
    void EncerraTEFPendente();

    // The free text at the foot of the coupon being closed (at most 1048
    // characters); with a seller found by the seller field, the header's seller
    // is set. `formaTEFPaga`: a form with the TEF flag was paid in this closing.
    std::string MontaTextoFechamento(bool formaTEFPaga);
    // "Total aprox. de impostos: R$ %s\n".
    std::string ImprimeTributosAproximados();

    // Writes the sale into the export folder as "<serial>-<COO>[-C].txt"
    // (header, item and instalment lines of quoted fields, CR LF). A normal
    // export first asks for the control letter and number, remembered per
    // user. False only when there is no export folder.
    bool ExportaVenda(REG_DPL_CX_CC cupom, const std::vector<REG_DPL_CX_CI>& itens,
                      const std::vector<REG_DPL_CX_CP>& parcelas, bool cancelado);
    // The text between double quotes; inner quotes doubled, CR and LF blanked.
    static std::string AspasCampo(const std::string& texto);

    // The pre-sale exchange with the central database through the bridge
    // ("rostal.dll", loaded per call): the pre-sale of a month key
    // (MontaChaveMA) read whole with its lists, rewritten, and its order
    // marked cancelled. False when the library or its entry is missing or the
    // entry refuses; nothing is shown.
    bool LePreVendaECF(int32_t chave, tagREG_JQ_APLPS* registro);
    bool GravaPreVendaECF(tagREG_JQ_APLPS registro);
    bool AtualizaPedidoCancelado(tagREG_JQ_APLPS registro);
    // Offers and prints a promissory note for each instalment of a note form
    // (not TEF) of the coupon of this COO, ECF and issue day (0: any day).
    // False when the COO is below 1 or the customer cannot be read.
    bool ImprimeNotaPromissoria(WORD ecf, WORD dia, int32_t coo);

    // Coupon cancellation: the coupon open on the screen, or else the last
    // coupon this till closed, cancelled on the printer, in the local store,
    // in the export folder and, for the last coupon, in the central database
    // (its pre-sale, the instalments posted to the customer and the coupon).
    // With `pergunta`, the operator confirms first; No answers true and
    // changes nothing. True once the printer and the local store hold the
    // cancellation; false when a step before that failed.
    bool CancelaCupomFiscal(bool pergunta);

    // The bridge library the pre-sale exchange and the cancellation load
    // (tests point it elsewhere).
    void SetBibliotecaRostal(const std::string& nome) { m_bibliotecaRostal = nome; }
    // A bill payment through the TEF manager (module 2), its receipt printed
    // twice in a managerial report: true when printed and confirmed, or when
    // `executa` is false (the printer check only); false on any failure, the
    // approval then undone.
    bool RecebimentoContasTEF(CZTCurrencyEx valor, bool executa);

    // Sale closing (crash-safe): the entry, the procedure (true when it ran
    // to its end) and, at the next start, the end of a closing that a crash
    // cut short (called while the profile still mirrors the sale, before the
    // pending-TEF check; false when a coupon it must store could not be).
    void FinalizaVenda();
    bool FechaCupomFiscal();
    bool RetomaFechamentoInterrompido();

    // The closing keys of the sales screen. F6: the checks of the summary
    // closing, then `executaResumido` runs its dialog (true: ended with OK),
    // then the sale closing. F8: the control panel run by `executaPainel`
    // (true: ended with OK), then the item or coupon cancellation it chose,
    // and the focus back on the product field.
    void OnFinalizaResumido(const std::function<bool()>& executaResumido);
    void OnPainelControle(const std::function<bool()>& executaPainel);

private:
    class CFechamento;   // one sale closing, phase by phase (FechamentoVenda.cpp)

    bool CancelaCupomAberto();
    void MarcaPagamentosNaoRegistrados(int32_t coo, std::vector<REG_DPL_CX_CP>& parcelas);
    bool CancelaUltimoCupomFiscal();
    void CancelaPreVendaDoCupom(const REG_DPL_CX_CC& cupom);
    void ExcluiPosicaoFinanceira(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas);
    void CancelaCupomBaseCentral(const REG_DPL_CX_CC& cupom);
    bool LeFormaParcela(const REG_DPL_CX_CP& parcela, REG_DPL_FORMAPGTO* forma);
    int ContaParcelasTEF(const std::vector<REG_DPL_CX_CP>& parcelas);
    bool CancelaCupomFiscalFechamento();
    bool VendaGravavel();
    void AvisoFormaIlegivel(size_t indice);
    void TerminaVenda();
    void TerminaVendaCancelada();
    void GravaVendaVazia();
    void RateiaDescontoItens(int64_t desconto);
    bool GravaReciboTEF(CVendaroTEF& tef, const std::vector<REG_DPL_CX_CP>& parcelas);
    void EncerraTEFConfirmado(CVendaroTEF& tef);
    void PostaParcelas(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas);
    bool CancelaCupomFechado(REG_DPL_CX_CC cupom, std::vector<REG_DPL_CX_CI> itens,
                             const std::vector<REG_DPL_CX_CP>& parcelas, const std::string& texto);
    void MarcaCupomCancelado(REG_DPL_CX_CC cupom, std::vector<REG_DPL_CX_CI> itens,
                             const std::vector<REG_DPL_CX_CP>& parcelas);
    int32_t LocalizaCupomFechamento(int32_t coo, WORD ecf, WORD dia);
    bool ConcluiCancelamentoUltimo(int32_t coo, REG_DPL_CX_CC& cupom, std::vector<REG_DPL_CX_CI>& itens,
                                   std::vector<REG_DPL_CX_CP>& parcelas, std::vector<REG_DPL_CX_CP_CHQ>& cheques);
    bool RetomaCancelamentoUltimo(const REG_ETAPA_FECHAMENTO& etapa);
    bool GravaCupomDoEspelho(const REG_ETAPA_FECHAMENTO& etapa, REG_DPL_CX_CC& cupom, std::vector<REG_DPL_CX_CI>& itens,
                             std::vector<REG_DPL_CX_CP>& parcelas, std::vector<REG_DPL_CX_CP_CHQ>& cheques,
                             std::string& texto);
    void ConcluiEtapaInterrompida(EEtapaFechamento passo, const REG_ETAPA_FECHAMENTO& etapa, REG_DPL_CX_CC& cupom,
                                  std::vector<REG_DPL_CX_CI>& itens, std::vector<REG_DPL_CX_CP>& parcelas,
                                  const std::string& texto);
    // Whether the printer cancelled the coupon of a cancellation cut short:
    // what the printer says, else the operator's answer with the printer's
    // last document shown.
    bool ImpressoraCancelouCupom(const REG_ETAPA_FECHAMENTO& etapa);
    void MantemCupomComCartao(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas);
    // The record waits for a printer that does not answer: the operator is told what is pending.
    void AvisoPendenteSemImpressora(const REG_ETAPA_FECHAMENTO& etapa);
    bool GravaEtapaAntesDoCancelamento(const REG_DPL_CX_CC& cupom, EEtapaFechamento passo, const std::string* texto,
                                       REG_ETAPA_FECHAMENTO* etapa);
    void AvisoEtapaNaoGravada();
    void AvisoVendaNaoEncontrada(int32_t coo);
    void AvisoComCOO(const std::string& antes, int32_t coo, const std::string& depois, UINT estilo);
    bool CaudaFechamento(int& qtdTEF, WORD ecf, WORD dia, const std::string& coo, bool resultado);

    std::string MontaTextoExportacao(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CI>& itens,
                                     const std::vector<REG_DPL_CX_CP>& parcelas, bool cancelado,
                                     const std::string& controle, std::string* serie);

    IVendaroTelaVenda& m_tela;
    REG_DPL_CONTROLE& m_controle;
    std::string m_bibliotecaRostal = kBibliotecaRostal;
};
