#pragma once
// The COM object of the pre-sale server: checks the client's build number,
// refuses every call before Inicializa, and forwards each method to its own
// store object. Calls of one object take turns (an object created in process
// may be shared by threads); different objects run in parallel, their writers
// serialised by the folder mark.
#include <functional>
#include <mutex>

#include "contracts/servers/IZTJQ_APL.h"
#include "servers/movement/presale/APLBase.h"
#include "servers/shell/ServidorLocal.h"

class CZTJQ_APL final : public IZTJQ_APL {
public:
    CZTJQ_APL() = default;

    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                       uint16_t iCompilacao) override;
    HRESULT Finaliza() override;
    HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS& f) override;
    HRESULT LimparFiltro() override;
    HRESULT LerPreVenda(uint32_t ulChave, tagREG_JQ_APLPS* r) override;
    HRESULT LerChaves(uint32_t ulQtd, const std::vector<uint32_t>& chaves, std::vector<tagREG_JQ_APLPS>* r) override;
    HRESULT LeAPL(int32_t p, uint16_t ma, tagREG_JQ_APLPS* r) override;
    HRESULT GravarPreVenda(uint32_t k, const tagREG_JQ_APLPS& r, uint32_t* ko) override;
    HRESULT GravaAPL(int32_t p, const tagREG_JQ_APLPS& r, int32_t s, int32_t* po) override;
    HRESULT BuscarChaves(tagREG_JQ_CHAVESPS* c) override;
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& f, tagREG_PTRS_JQ_APLPS* p) override;
    HRESULT BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_APLPS& p, tagREG_TAB_JQ_APLPS* t) override;
    HRESULT CancelarPreVenda(uint32_t k) override;
    HRESULT ExcluiAPL(int32_t p, uint16_t ma) override;
    HRESULT GeraRelatorioAPL(const std::string&, const std::string&, const std::string&, uint16_t, int32_t) override;
    HRESULT GeraRelatorioPreVendas(uint16_t, uint16_t, uint16_t, const std::string&, const std::string&,
                                   const std::string&) override;

    CAPLBase& Base() { return m_base; }

private:
    // `arquivos`: the call touches the folder's files (not the filter alone).
    HRESULT Chama(const std::function<HRESULT()>& metodo, bool arquivos = true);

    std::recursive_mutex m_mutex;
    CAPLBase m_base;
};

// The literals of the program Gavrin.
ZtServidorInfo InfoGavrin();
