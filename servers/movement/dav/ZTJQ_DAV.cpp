/*
 * Puts a lock and two checks in front of the DAV store. The record, search and report methods wrap
 * their store call in a lambda and hand it to Chama, which runs it only with a company open and
 * its folder at the current data version. Inicializa and Finaliza take the same mutex themselves
 * but skip those checks, since a company must be openable before there is a folder to check.
 * InfoHorlan supplies the registration data and the hook that registers the class.
 */
#include "servers/movement/dav/ZTJQ_DAV.h"

#include <new>

#include "platform/com/ComAtivacao.h"

// The lock is held until the method returns, so Finaliza on another thread cannot close the store
// midway. The lambdas may capture arguments by reference because they run before this returns.
HRESULT CZTJQ_DAV::Chama(const std::function<HRESULT()>& metodo) {
    std::lock_guard trava(m_mutex);
    if (!m_base.Inicializado()) return CDAVBase::HR(ERRO_DAV_SEM_EMPRESA);
    // The DAV files' layouts change with the data version: a folder not at
    // this build's version is refused by every call.
    if (!m_base.PastaNaVersaoAtual(m_base.Pasta())) return CDAVBase::HR(ERRO_DAV_ESTADO);
    try {
        return metodo();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CZTJQ_DAV::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t compilacao) {
    // Compared before the store is touched: a mismatched client leaves an already open company as
    // it was.
    if (compilacao != kCompilacaoDAV) return CDAVBase::HR(ERRO_DAV_COMPILACAO);
    std::lock_guard trava(m_mutex);
    return m_base.Inicializa(empresa, usuario, sessao);
}

HRESULT CZTJQ_DAV::Finaliza() {
    std::lock_guard trava(m_mutex);
    m_base.Finaliza();
    return S_OK;
}

HRESULT CZTJQ_DAV::LeDAV(int32_t p, uint16_t ma, tagREG_JQ_DAVPS* r) {
    return Chama([&] { return m_base.LeDAV(p, ma, r); });
}
// Position 0 adds a record and po receives where it landed: 3 when the month already holds two.
HRESULT CZTJQ_DAV::GravaDAV(int32_t p, const tagREG_JQ_DAVPS& r, int32_t* po) {
    return Chama([&] { return m_base.GravaDAV(p, r, po); });
}
HRESULT CZTJQ_DAV::CancelarItensDAV(int32_t p, uint16_t ma) {
    return Chama([&] { return m_base.CancelarItensDAV(p, ma); });
}
HRESULT CZTJQ_DAV::BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_PTRS_JQ_DAVPS* p) {
    return Chama([&] { return m_base.BuscaPonteiros(f, p); });
}
HRESULT CZTJQ_DAV::BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_DAVPS& p, tagREG_TAB_JQ_DAVPS* t) {
    return Chama([&] { return m_base.BuscaRegistros(ma, p, t); });
}
HRESULT CZTJQ_DAV::BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_TAB_JQ_DAVPS* t) {
    return Chama([&] { return m_base.BuscaRegistrosPeriodo(f, t); });
}
HRESULT CZTJQ_DAV::GeraRelatorioDocAuxiliarVendas(uint16_t di, uint16_t df, uint16_t ecf, const std::string& tmp,
                                                  const std::string& rel, const std::string& razao, uint32_t flags) {
    return Chama([&] { return m_base.GeraRelatorioDocAuxiliarVendas(di, df, ecf, tmp, rel, razao, flags); });
}

ZtServidorInfo InfoHorlan() {
    ZtServidorInfo info;
    info.projeto = "HORLAN";
    info.classe = "ZTJQ_DAV";
    info.interfaceNome = "IZTJQ_DAV";
    info.clsid = CLSID_ZTJQ_DAV;
    info.iid = IID_IZTJQ_DAV;
    info.libid = LIBID_HORLANLib;
    info.appid = APPID_HORLAN;
    info.ativacaoRemota = false;
    // The class script writes neither CurVer, nor 'Programmable', nor a type-library value.
    info.chavesClasseCompletas = false;
    // Nothing is registered until this is called; its CLSID must stay equal to info.clsid.
    info.registraClasses = [] { ZtComRegistraClasse<IZTJQ_DAV, CZTJQ_DAV>(CLSID_ZTJQ_DAV); };
    return info;
}
