#pragma once
// What the payment logic reaches of the sales screen: the sale in progress
// (the screen's own object, by reference: pos/store/VendaEmCurso.h), the
// saving of the sale into the profile, the COO log, the tape, the screen's
// controls by number and the four dialogs the payment opens. The
// Qt sales screen implements it; tests use CTelaVendaFalsa, which records
// every call. Nothing here includes Qt.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/Relogio.h"
#include "platform/win/WinTypes.h"
#include "pos/payment/tef/DonoTEF.h"
#include "pos/store/VendaEmCurso.h"
#include "pos/store/ControlesTelaVenda.h"

// The window, the progress window's end, the TEF manager's text and the COO
// log come from IDonoTEF, all a TEF exchange reaches of the screen.
class IVendaroTelaVenda : public IDonoTEF {
public:

    // The sales screen's sale in progress itself, never a copy: what the
    // payment writes there the screen sees at once, and the reverse.
    virtual CVendaEmCurso& GetVenda() = 0;
    virtual const std::string& GetQuebraLinha() const = 0;   // "\n\r"
    virtual std::string GetMD5ListaProgramas() = 0;

    virtual void GravaCupomCabecalho() = 0;
    virtual void GravaCupomItens() = 0;
    virtual void GravaCupomParcelas() = 0;
    virtual void GravaCupomCheques() = 0;
    virtual void GravaCupomFitaDetalhe() = 0;

    virtual void AcumulaLinhaFita(const std::string& texto) = 0;
    virtual void DescarregaLinhasFita() = 0;
    virtual void AdicionaLinhaFitaDetalhe(const std::string& texto) = 0;

    virtual void ExibeLimiteCredito() = 0;
    virtual void HabilitaControles(bool habilita, int reservado) = 0;
    virtual bool VerificaServico() = 0;
    virtual void LimpaCamposItem(bool modoProduto) = 0;
    virtual bool VerificaPermissaoUsuario(int32_t direito) = 0;
    virtual void CancelaItemCupom(WORD item) = 0;
    virtual void OnLimparTela() = 0;
    // The two routines every end of a sale calls, and nothing else: the sale
    // emptied (everything its coupon chose: CVendaEmCurso::Esvazia on the
    // control record's defaults, with the screen's own per-sale values), and
    // the screen back at a sale's start ("Caixa Livre").
    virtual void EsvaziaVenda() = 0;
    virtual void TelaCaixaLivre() = 0;
    virtual void OnKillFocusTabPrecoProduto() = 0;

    // Controls by number.
    virtual std::string GetTextoControle(int controle) = 0;
    virtual void SetTextoControle(int controle, const std::string& texto) = 0;
    virtual void HabilitaControle(int controle, bool habilita) = 0;
    virtual void MostraControle(int controle, bool mostra) = 0;
    virtual void FocaControle(int controle) = 0;

    // The four dialogs; each answers false when the operator cancels it.
    virtual bool SolicitaOperadora(int32_t& administradora, BYTE& creditoDebito) = 0;
    virtual bool LeCheques(std::string& banco, std::string& agencia, std::string& conta, std::string& compensacao,
                           std::string& numeroCheque) = 0;
    virtual bool ControleAuxiliar(const std::string& rotulo, const std::string& valorInicial, std::string& valor) = 0;
    virtual bool Autorizacao(int32_t& codigoUsuario) = 0;

    // A long step of the closing named while it runs (the TEF exchange, its
    // receipt, its confirmation): the screen's progress window, modeless,
    // opened or given the new text; FimProgresso closes it. Nothing waits on it.
    virtual void Progresso(const std::string& passo) = 0;

    // Coupon cancellation: a lookup field (customer 1004, seller 1006, price
    // table 1014) set to the record at that position (0: none), and the
    // document's reload of the till's ECF data.
    virtual void SetPosicaoControle(int controle, int32_t posicao) = 0;
    virtual void CarregaDadosECF() = 0;
};
