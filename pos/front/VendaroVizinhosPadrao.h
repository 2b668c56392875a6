#pragma once
// The sales screen's neighbours until each lands with its own part of the
// till: the pending-TEF check, the coupon cancellation, the utility library, the program-list
// digest, the scales and the item sale, in their smallest sound form.
#include <string>

#include "pos/front/VendaroVizinhos.h"

class CZTAppInfo;

class CVendaroVizinhosPadrao : public IVendaroVizinhos {
public:
    explicit CVendaroVizinhosPadrao(CZTAppInfo* appInfo = nullptr) : m_appInfo(appInfo) {}
    bool VerificaTEFPendente() override;
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override;
    void OnFinalizaResumido(CVendaroFormViewLogica& tela) override;
    void OnPainelControle(CVendaroFormViewLogica& tela) override;
    bool TemNuvrel() override { return false; }
    void InicializaNuvrel(const std::string&, uint16_t, int32_t) override {}
    void Rastro(const std::string&) override {}
    // MD5 of the running program file, in hex; empty when it cannot be read.
    std::string GetMD5ListaProgramas() override;
    // TEF bill payment and the TEF administrative functions (document):
    // without the payment module, no bill payment; the menu refuses while blocked.
    bool RecebimentoContasTEF(CVendaroFormViewLogica&) override { return false; }
    void OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica& tela) override;

private:
    CZTAppInfo* m_appInfo;
};

// The fields the ECF reload takes from the master ECF record and from the
// logged-in user's record, into the control record.
void CopiaMestreECF(REG_DPL_CONTROLE& controle, const REG_DPL_MESTRE_ECF& mestre);
void CopiaUsuario(REG_DPL_CONTROLE& controle, const REG_DPL_USUARIOS& usuario);

// MD5 of a file in lower-case hex; empty on failure.
std::string MD5Arquivo(const std::string& caminho);
