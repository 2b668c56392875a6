/*
 * Puts the pre-sale logic of m_base behind the COM interface of the server. Inicializa has to
 * succeed first, as it gives m_base its company; the data calls then go through Chama, which holds
 * the mutex, checks the state and runs the wrapped call. The filter is kept in m_base between
 * calls, so SetFiltro must come before the search meant to use it. InfoGavrin describes the class
 * to the server's main function and to registration.
 */
#include "servers/movement/presale/ZTJQ_APL.h"

#include <new>

#include "platform/com/ComAtivacao.h"

// Runs `metodo` under the object's mutex, so calls on one object take turns. The company check
// comes first because the version check needs its folder. Only running out of memory is turned
// into a result code; other exceptions pass through.
HRESULT CZTJQ_APL::Chama(const std::function<HRESULT()>& metodo, bool arquivos) {
    std::lock_guard trava(m_mutex);
    if (!m_base.Inicializado()) return CAPLBase::HR(ERRO_APL_SEM_EMPRESA);
    // The pre-sale files' layouts change with the data version: a folder not
    // at this build's version is refused by every call that touches them.
    if (arquivos && !m_base.PastaNaVersaoAtual(m_base.Pasta())) return CAPLBase::HR(ERRO_APL_ESTADO);
    try {
        return metodo();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Does not go through Chama, which would refuse it for want of a company. The build number is
// compared before the lock, so a wrong client leaves the object's state as it was.
HRESULT CZTJQ_APL::Inicializa(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t compilacao) {
    if (compilacao != kCompilacaoAPL) return CAPLBase::HR(ERRO_APL_COMPILACAO);
    std::lock_guard trava(m_mutex);
    return m_base.Inicializa(empresa, usuario, sessao);
}

// Leaves m_base alone: company, session and filter stay set until the object is destroyed or
// initialised again.
HRESULT CZTJQ_APL::Finaliza() { return S_OK; }

HRESULT CZTJQ_APL::SetFiltro(const tagREG_FITLRO_JQ_APLPS& f) {
    // The false skips the folder version check, so a filter can be set or cleared even when the
    // folder is at another version.
    return Chama([&] { return m_base.SetFiltro(f); }, false);
}
HRESULT CZTJQ_APL::LimparFiltro() {
    return Chama([&] { return m_base.LimparFiltro(); }, false);
}
HRESULT CZTJQ_APL::LerPreVenda(uint32_t k, tagREG_JQ_APLPS* r) {
    return Chama([&] { return m_base.LerChaves(1, &k, 1, r); });
}
HRESULT CZTJQ_APL::LerChaves(uint32_t n, const std::vector<uint32_t>& k, std::vector<tagREG_JQ_APLPS>* r) {
    return Chama([&]() -> HRESULT {
        if (!r) return CAPLBase::HR(ERRO_APL_PONTEIRO);
        if (n == 0 || n != k.size()) return CAPLBase::HR(ERRO_APL_ARGUMENTO);
        // Drops what the caller's vector held and gives m_base n blank records to fill. The size
        // check above ensures that n matches the keys passed along.
        r->assign(n, tagREG_JQ_APLPS{});
        return m_base.LerChaves(n, k.data(), k.size(), r->data());
    });
}
HRESULT CZTJQ_APL::LeAPL(int32_t p, uint16_t ma, tagREG_JQ_APLPS* r) {
    return Chama([&] { return m_base.LeAPL(p, ma, r); });
}
HRESULT CZTJQ_APL::GravarPreVenda(uint32_t k, const tagREG_JQ_APLPS& r, uint32_t* ko) {
    return Chama([&] { return m_base.GravarPreVenda(k, &r, ko); });
}
HRESULT CZTJQ_APL::GravaAPL(int32_t p, const tagREG_JQ_APLPS& r, int32_t, int32_t* po) {
    return Chama([&] { return m_base.GravaAPL(p, r, po); });
}
HRESULT CZTJQ_APL::BuscarChaves(tagREG_JQ_CHAVESPS* c) {
    return Chama([&] { return m_base.BuscarChaves(c); });
}
HRESULT CZTJQ_APL::BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& f, tagREG_PTRS_JQ_APLPS* p) {
    return Chama([&] { return m_base.BuscaPonteiros(f, p); });
}
HRESULT CZTJQ_APL::BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_APLPS& p, tagREG_TAB_JQ_APLPS* t) {
    return Chama([&] { return m_base.BuscaRegistros(ma, p, t); });
}
HRESULT CZTJQ_APL::CancelarPreVenda(uint32_t k) {
    return Chama([&] { return m_base.CancelarPreVenda(k); });
}
HRESULT CZTJQ_APL::ExcluiAPL(int32_t p, uint16_t ma) {
    return Chama([&] { return m_base.ExcluiAPL(p, ma); });
}
HRESULT CZTJQ_APL::GeraRelatorioAPL(const std::string& arquivo, const std::string& relatorio,
                                    const std::string& razaoSocial, uint16_t ma, int32_t chave) {
    return Chama([&] { return m_base.GeraRelatorioAPL(arquivo, relatorio, razaoSocial, ma, chave); });
}
HRESULT CZTJQ_APL::GeraRelatorioPreVendas(uint16_t inicio, uint16_t fim, uint16_t ecf, const std::string& arquivo,
                                          const std::string& relatorio, const std::string& razaoSocial) {
    return Chama([&] { return m_base.GeraRelatorioPreVendas(inicio, fim, ecf, arquivo, relatorio, razaoSocial); });
}

ZtServidorInfo InfoGavrin() {
    ZtServidorInfo info;
    info.projeto = "GAVRIN";
    info.classe = "ZTJQ_APL";
    info.interfaceNome = "IZTJQ_APL";
    info.clsid = CLSID_ZTJQ_APL;
    info.iid = IID_IZTJQ_APL;
    info.libid = LIBID_GAVRINLib;
    info.appid = APPID_GAVRIN;
    info.ativacaoRemota = false;
    // The class is registered only when the server calls this function, so merely asking for the
    // description, as registration does, creates nothing.
    info.registraClasses = [] { ZtComRegistraClasse<IZTJQ_APL, CZTJQ_APL>(CLSID_ZTJQ_APL); };
    return info;
}
