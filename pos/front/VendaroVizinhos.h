#pragma once
// What the sales screen asks of its neighbours: the payment panel and the
// utility library.
// The program's implementation is CVendaroVizinhosApp (pos/app); tests use
// the recording fake of pos/front/testing.
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

class CVendaroFormViewLogica;

class IVendaroVizinhos {
public:
    virtual ~IVendaroVizinhos() = default;
    // Payment panel.
    virtual bool VerificaTEFPendente() = 0;
    // Sale closing: ends a closing that a crash cut short (the coupon stored
    // once, its TEF transaction settled) while the profile still mirrors the
    // sale; called at the start just before the pending-TEF check.
    virtual bool RetomaFechamentoInterrompido() { return true; }
    // Clears the closing record (the write of the clearing a finished
    // closing left owed; the caller holds the batch it joins).
    virtual void LimpaRegistroFechamento() {}
    // Cancels the open coupon on the printer and stores it cancelled; true on success.
    virtual bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) = 0;
    virtual void OnFinalizaResumido(CVendaroFormViewLogica& tela) = 0;
    virtual void OnPainelControle(CVendaroFormViewLogica& tela) = 0;
    // Document.
    // The utility library of the document: whether it is loaded, and its
    // "_JQL_Inicializa" when present.
    virtual bool TemNuvrel() = 0;
    virtual void InicializaNuvrel(const std::string& empresa, uint16_t usuario, int32_t sessao) = 0;
    // One formatted line of the suite's trace output.
    virtual void Rastro(const std::string& linha) = 0;
    virtual std::string GetMD5ListaProgramas() = 0;
    // The users the start checks logins on, taken for the session record
    // (CVendaroDados::CarregaUsuarios): empty when they came from the central
    // database, else what the message line says (the till's local copy
    // stands, or the central database refused them and no login is taken).
    virtual std::string CarregaUsuarios(const REG_DPL_CONTROLE& controle);
    // TEF bill payment and the TEF administrative functions (document).
    // The bill payment with a zero amount, for the administrative dialog.
    virtual bool RecebimentoContasTEF(CVendaroFormViewLogica& tela) = 0;
    // Menu command 32785: message 161 while blocked, else the dialog.
    virtual void OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) = 0;
    // ---- Promissory note reprint (queries and documents): the payment's
    // ---- printing of a stored coupon's notes (ECF pointer, day, COO).
    virtual bool ImprimeNotaPromissoria(CVendaroFormViewLogica& tela, WORD ecf, WORD dia, int32_t coo) {
        (void)tela, (void)ecf, (void)dia, (void)coo;
        return false;
    }
};
