#pragma once
// The COM object of the DAV server: checks the client's build number, refuses
// every call before Inicializa, and forwards each method to its own store
// object. Calls of one object take turns (an object created in process may be
// shared by threads); different objects run in parallel, their writers
// serialised by the folder mark.
#include <functional>
#include <mutex>

#include "contracts/servers/IZTJQ_DAV.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/shell/ServidorLocal.h"

class CZTJQ_DAV final : public IZTJQ_DAV {
public:
    CZTJQ_DAV() = default;

    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                       uint16_t iCompilacao) override;
    HRESULT Finaliza() override;
    HRESULT LeDAV(int32_t p, uint16_t ma, tagREG_JQ_DAVPS* r) override;
    HRESULT GravaDAV(int32_t p, const tagREG_JQ_DAVPS& r, int32_t* po) override;
    HRESULT CancelarItensDAV(int32_t p, uint16_t ma) override;
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_PTRS_JQ_DAVPS* p) override;
    HRESULT BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_DAVPS& p, tagREG_TAB_JQ_DAVPS* t) override;
    HRESULT BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_TAB_JQ_DAVPS* t) override;
    HRESULT GeraRelatorioDocAuxiliarVendas(uint16_t di, uint16_t df, uint16_t ecf, const std::string& tmp,
                                           const std::string& rel, const std::string& razao, uint32_t flags) override;

    CDAVBase& Base() { return m_base; }

private:
    HRESULT Chama(const std::function<HRESULT()>& metodo);

    std::recursive_mutex m_mutex;
    CDAVBase m_base;
};

// The literals of the program Horlan.
ZtServidorInfo InfoHorlan();
