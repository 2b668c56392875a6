/*
 * Serves the cash calls of one client object. Apart from Inicializa and Finaliza, each method
 * wraps a single call to m_base in a lambda and hands it to Chama, which locks, checks that the
 * object is ready, runs the lambda, turns exceptions into HRESULTs and closes the files.
 * Inicializa must succeed before the others can get past Chama. InfoBolvar stands apart: it
 * describes the program and its class for registration.
 */
#include "servers/movement/cash/ZTJQ_Caixa.h"

#include <new>

#include "foundation/errors/ZTException.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"

// Runs metodo before returning and never stores it, which is why the callers may capture their
// arguments by reference. Both refusals return before metodo runs, so a refused call leaves its
// output parameters as the caller passed them.
HRESULT CZTJQ_Caixa::Chama(const std::function<HRESULT()>& metodo, bool arquivos) {
    // Held until the function returns, so closing the files at the end is covered too. Without
    // that, one thread could close files that another is still reading.
    std::lock_guard trava(m_mutex);
    if (!m_base.Inicializado()) return CMestreBase::GeraHResultErro(ERRO_CX_SEM_EMPRESA);
    // Every call reads or writes the day files, whose layouts the data-version
    // upgrade changes: a folder not at this build's version is refused whole.
    if (arquivos && !m_base.PastaNaVersaoAtual(m_base.Arquivos().Pasta())) return CMestreBase::GeraHResultErro(ERRO_CX_ATUALIZANDO);
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = metodo();
    } catch (const CZTException& e) {
        m_base.GravaLog("Excecao %d no servidor de caixa", static_cast<int>(e.GetNumero()));
        // The exception's number goes through the same conversion as the ERRO_CX codes above, so a
        // client reads both kinds of error in one way.
        hr = CMestreBase::GeraHResultErro(static_cast<int>(e.GetNumero()));
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler has to stay above the general
        // one, or running out of memory would be reported as E_UNEXPECTED.
        hr = E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        m_base.GravaLog("Excecao no servidor de caixa: %s", e.what());
        hr = E_UNEXPECTED;
    }
    // Reached after a normal return and after each handler above, so a method that throws halfway
    // does not leave its files open for the next call.
    m_base.Arquivos().FechaTodos();
    return hr;
}

// Takes the lock itself instead of using Chama, which would refuse the call because m_base is not
// initialised yet. The build number is compared before locking, as that reads no shared state; a
// mismatch leaves m_base untouched.
HRESULT CZTJQ_Caixa::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t compilacao) {
    if (compilacao != kCompilacaoCaixa) return CMestreBase::GeraHResultErro(ERRO_CX_COMPILACAO);
    std::lock_guard trava(m_mutex);
    return m_base.Inicializa(empresa, usuario, sessao);
}

// The lock makes it wait for a call still running on another thread. The client gets S_OK even
// when no session was opened; later calls through Chama depend again on what Inicializado answers.
HRESULT CZTJQ_Caixa::Finaliza() {
    std::lock_guard trava(m_mutex);
    m_base.Finaliza();
    return S_OK;
}

HRESULT CZTJQ_Caixa::GravaCX(int32_t p, const tagREG_JQ_CX_CCPS& r, int32_t s, int32_t* po) {
    return Chama([&] { return m_base.GravaCX(p, r, s, po); });
}

HRESULT CZTJQ_Caixa::LeCXNrCupom(int32_t n, uint16_t e, uint16_t d, tagREG_JQ_CX_CCPS* r) {
    return Chama([&] { return m_base.LeCXNrCupom(n, e, d, r); });
}
HRESULT CZTJQ_Caixa::LeCXCHVQuemGerou(int32_t q, tagREG_JQ_CX_CCPS* r) {
    return Chama([&] { return m_base.LeCXCHVQuemGerou(q, r); });
}
HRESULT CZTJQ_Caixa::LeCX(int32_t p, uint16_t d, tagREG_JQ_CX_CCPS* r) {
    return Chama([&] { return m_base.LeCX(p, d, r); });
}
// Shares LeCX with the plain read and differs only in the last argument, 1, which LeCX above
// leaves at its default. The other Fisco methods pass the same 1.
HRESULT CZTJQ_Caixa::LeCXFisco(int32_t p, uint16_t d, tagREG_JQ_CX_CCPS* r) {
    return Chama([&] { return m_base.LeCX(p, d, r, 1); });
}
HRESULT CZTJQ_Caixa::BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_TAB_JQ_CX_CCPS* t) {
    return Chama([&] { return m_base.BuscaCuponsPeriodo(f, t); });
}
HRESULT CZTJQ_Caixa::BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_PTRS_JQ_CXCCPS* p) {
    return Chama([&] { return m_base.BuscaPonteiros(f, p); });
}
HRESULT CZTJQ_Caixa::BuscaPonteirosFisco(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_PTRS_JQ_CXCCPS* p) {
    return Chama([&] { return m_base.BuscaPonteiros(f, p, 1); });
}
// Takes the record type that BuscaPonteiros fills, so a search can be done in two steps. The lock
// is released and the files are closed between them, so another call, even a write, may run in the
// gap.
HRESULT CZTJQ_Caixa::BuscaRegistros(uint16_t d, const tagREG_PTRS_JQ_CXCCPS& p, tagREG_TAB_JQ_CX_CCPS* t) {
    return Chama([&] { return m_base.BuscaRegistros(d, p, t); });
}
HRESULT CZTJQ_Caixa::BuscaRegistrosFisco(uint16_t d, const tagREG_PTRS_JQ_CXCCPS& p, tagREG_TAB_JQ_CX_CCPS* t) {
    return Chama([&] { return m_base.BuscaRegistros(d, p, t, 1); });
}
HRESULT CZTJQ_Caixa::MarcarCupomIntegradoFN(uint16_t d, int32_t e, int32_t n, int32_t s) {
    return Chama([&] { return m_base.MarcarCupomIntegradoFN(d, e, n, s); });
}
HRESULT CZTJQ_Caixa::CancelarCX(uint16_t d, int32_t e, int32_t n, int32_t s, int32_t* p) {
    return Chama([&] { return m_base.CancelarCX(d, e, n, s, p); });
}
HRESULT CZTJQ_Caixa::RetirarChequeCX(uint16_t d, const tagREG_JQ_CX_CP_CHQPS& c) {
    return Chama([&] { return m_base.RetirarChequeCX(d, c); });
}
HRESULT CZTJQ_Caixa::VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_FITLRO_JQ_CX_CCPS* s) {
    return Chama([&] { return m_base.VerificaIntegracoesES(f, s); });
}

// The lock is held for the whole report, so other calls on this object wait until it is done.
HRESULT CZTJQ_Caixa::GeraRelatorioCaixa(const std::string& tmp, const std::string& arquivo, const std::string& razao,
                                        const tagREG_FITLRO_JQ_CX_CCPS& filtro) {
    return Chama([&] { return m_base.GeraRelatorioCaixa(tmp, arquivo, razao, filtro); });
}
HRESULT CZTJQ_Caixa::GeraRelatorioVendas(const std::string& t, const std::string& r, const std::string& z,
                                         const tagREG_FITLRO_JQ_CX_CCPS& f) {
    return Chama([&] { return m_base.GeraRelatorioVendas(t, r, z, f); });
}
HRESULT CZTJQ_Caixa::GeraRelatorioVendasQuantidade(const std::string& t, const std::string& r, const std::string& z,
                                                   const tagREG_FITLRO_JQ_CX_CCPS& f) {
    return Chama([&] { return m_base.GeraRelatorioVendasQuantidade(t, r, z, f); });
}
HRESULT CZTJQ_Caixa::LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS& f,
                                       tagREG_HV_HISTORICO_VENDAS_ECFPS* h) {
    return Chama([&] { return m_base.LeHistoricoVendas(f, h); });
}
HRESULT CZTJQ_Caixa::BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS& r,
                                               tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS* l) {
    return Chama([&] { return m_base.BuscaPonteirosRelatorioNF(r, l); });
}

HRESULT CZTJQ_Caixa::SetLerFilial(int32_t b) {
    // The false skips the folder version check, so this call is accepted even while the folder is
    // at another version. Inicializa is still required.
    return Chama([&] { return m_base.SetLerFilial(b); }, false);
}
HRESULT CZTJQ_Caixa::LeInfoRVM(uint32_t p, REG_JQ_CX_INFO_RVM_PS* r) {
    return Chama([&] { return m_base.LeInfoRVM(p, r); });
}
HRESULT CZTJQ_Caixa::GravaInfoRVM(uint32_t p, const REG_JQ_CX_INFO_RVM_PS& r, uint32_t* po) {
    return Chama([&] { return m_base.GravaInfoRVM(p, r, po); });
}
HRESULT CZTJQ_Caixa::LePisCofins(const KEY_PIS_COFINS& k, REG_JQ_PIS_COFINS_ITEM_PS* r) {
    return Chama([&] { return m_base.LePisCofins(k, r); });
}
HRESULT CZTJQ_Caixa::GravaPisCofins(const KEY_PIS_COFINS& k, const REG_JQ_PIS_COFINS_ITEM_PS& r, KEY_PIS_COFINS* ko) {
    return Chama([&] { return m_base.GravaPisCofins(k, r, ko); });
}

ZtServidorInfo InfoBolvar() {
    ZtServidorInfo info;
    info.projeto = "BOLVAR";
    info.classe = "ZTJQ_Caixa";
    info.interfaceNome = "IZTJQ_Caixa";
    info.clsid = CLSID_ZTJQ_Caixa;
    info.iid = IID_IZTJQ_Caixa;
    info.libid = LIBID_BOLVARLib;
    info.appid = APPID_BOLVAR;
    info.ativacaoRemota = true;
    // Nothing is registered while the record is built; that happens when the holder of info calls
    // this function. It captures nothing, so it stays valid after InfoBolvar returns.
    info.registraClasses = [] { ZtComRegistraClasse<IZTJQ_Caixa, CZTJQ_Caixa>(CLSID_ZTJQ_Caixa); };
    return info;
}
