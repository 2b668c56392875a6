/*
 * Answers pre-sale reads with no stored orders: LeAPL works out the order key from the position
 * and month code it receives, so any position can be read until a failure is scripted. The counter
 * and the scripted result sit in one process-wide object, which the registration resets. A test or
 * benchmark therefore registers first, sets falha if it wants errors, runs the report and then
 * looks at leituras.
 */
#pragma once
// An in-process pre-sale server for the cash reports' tests and benchmarks:
// every pre-sale came from the order of its own position in its month, its
// reads are counted and may be scripted to fail. RegistraPreVendasFalsas()
// puts it in this process's class table under the pre-sale server's class id.
#include <atomic>

#include "contracts/servers/IZTJQ_APL.h"
#include "foundation/dates/DMA.h"
#include "platform/com/ComAtivacao.h"

// Each field is atomic on its own and there is no lock, so parallel readers can count without
// waiting for each other.
struct EstadoPreVendasFalsas {
    std::atomic<int> leituras{0};
    std::atomic<HRESULT> falha{S_OK};
    static EstadoPreVendasFalsas& Instancia() {
        static EstadoPreVendasFalsas e;
        return e;
    }
};

class CPreVendasFalsas final : public IZTJQ_APL {
public:
    HRESULT Inicializa(const std::string&, uint16_t, int32_t, uint16_t) override { return S_OK; }
    HRESULT Finaliza() override { return S_OK; }
    // Counting comes before the failure check, so leituras includes the reads that were answered
    // with an error.
    HRESULT LeAPL(int32_t posicao, uint16_t ma, tagREG_JQ_APLPS* r) override {
        EstadoPreVendasFalsas& e = EstadoPreVendasFalsas::Instancia();
        ++e.leituras;
        *r = tagREG_JQ_APLPS{};
        if (FAILED(e.falha.load())) return e.falha.load();
        // The same position and month give the same key on each read, which lets a test compute
        // the expected order with MontaChaveMA itself.
        r->lChavePedido = MontaChaveMA(ma, static_cast<uint32_t>(posicao));
        return S_OK;
    }
    HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS&) override { return E_NOTIMPL; }
    HRESULT LimparFiltro() override { return E_NOTIMPL; }
    HRESULT LerPreVenda(uint32_t, tagREG_JQ_APLPS*) override { return E_NOTIMPL; }
    HRESULT LerChaves(uint32_t, const std::vector<uint32_t>&, std::vector<tagREG_JQ_APLPS>*) override {
        return E_NOTIMPL;
    }
    HRESULT GravarPreVenda(uint32_t, const tagREG_JQ_APLPS&, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GravaAPL(int32_t, const tagREG_JQ_APLPS&, int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT BuscarChaves(tagREG_JQ_CHAVESPS*) override { return E_NOTIMPL; }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS&, tagREG_PTRS_JQ_APLPS*) override { return E_NOTIMPL; }
    HRESULT BuscaRegistros(uint16_t, const tagREG_PTRS_JQ_APLPS&, tagREG_TAB_JQ_APLPS*) override {
        return E_NOTIMPL;
    }
    HRESULT CancelarPreVenda(uint32_t) override { return E_NOTIMPL; }
    HRESULT ExcluiAPL(int32_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT GeraRelatorioAPL(const std::string&, const std::string&, const std::string&, uint16_t,
                             int32_t) override {
        return E_NOTIMPL;
    }
    HRESULT GeraRelatorioPreVendas(uint16_t, uint16_t, uint16_t, const std::string&, const std::string&,
                                   const std::string&) override {
        return E_NOTIMPL;
    }
};

// Counter and failure go back to their starting values before the class is registered, so nothing
// scripted by an earlier test reaches the next one.
inline void RegistraPreVendasFalsas() {
    EstadoPreVendasFalsas::Instancia().leituras = 0;
    EstadoPreVendasFalsas::Instancia().falha = S_OK;
    ZtComRegistraClasse<IZTJQ_APL, CPreVendasFalsas>(CLSID_ZTJQ_APL);
}
