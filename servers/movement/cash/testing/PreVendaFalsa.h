/*
 * Serves pre-sale reads from one state object shared by the whole process: the COM class holds no
 * data itself, it only looks up and updates that state. A test first calls
 * RegistraPreVendaFalsa(), which clears the state and registers the class, and then fills pedidos
 * or falhaLeAPL through EstadoPreVendaFalsa::Instancia(). The order matters, because answers
 * scripted before the registration are wiped by it. Reads made by the code under test then reach
 * LeAPL, and the test compares leituras and inicializacoes afterwards.
 */
#pragma once
// An in-process fake of the pre-sale server for the cash server's report
// tests: LeAPL answers the order key given per (position, month code), counts
// its calls and fails as scripted; every other method answers E_NOTIMPL.
// RegistraPreVendaFalsa() puts it in this process's class table under the
// pre-sale server's class id.
#include <map>
#include <mutex>
#include <utility>

#include "contracts/servers/IZTJQ_APL.h"
#include "platform/com/ComAtivacao.h"

// The class's methods take trava before they touch the fields, so a test that reads or changes
// them while calls may still be running has to take it too.
struct EstadoPreVendaFalsa {
    std::mutex trava;
    std::map<std::pair<int32_t, uint16_t>, uint32_t> pedidos;   // (position, month code) -> lChavePedido
    HRESULT falhaLeAPL = S_OK;
    int leituras = 0;
    int inicializacoes = 0;

    static EstadoPreVendaFalsa& Instancia() {
        static EstadoPreVendaFalsa e;
        return e;
    }
    // Takes trava itself; std::mutex is not recursive, so the caller must not hold it already.
    void Zera() {
        std::lock_guard t(trava);
        pedidos.clear();
        falhaLeAPL = S_OK;
        leituras = inicializacoes = 0;
    }
};

class CPreVendaFalsa final : public IZTJQ_APL {
public:
    HRESULT Inicializa(const std::string&, uint16_t, int32_t, uint16_t) override {
        auto& e = EstadoPreVendaFalsa::Instancia();
        std::lock_guard t(e.trava);
        ++e.inicializacoes;
        return S_OK;
    }
    HRESULT Finaliza() override { return S_OK; }
    HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS&) override { return E_NOTIMPL; }
    HRESULT LimparFiltro() override { return E_NOTIMPL; }
    HRESULT LerPreVenda(uint32_t, tagREG_JQ_APLPS*) override { return E_NOTIMPL; }
    HRESULT LerChaves(uint32_t, const std::vector<uint32_t>&, std::vector<tagREG_JQ_APLPS>*) override {
        return E_NOTIMPL;
    }
    // The read is counted and the record cleared before the scripted failure is looked at, so
    // failed reads count as well and leave an empty record behind.
    HRESULT LeAPL(int32_t posicao, uint16_t mesAno, tagREG_JQ_APLPS* r) override {
        auto& e = EstadoPreVendaFalsa::Instancia();
        std::lock_guard t(e.trava);
        ++e.leituras;
        *r = tagREG_JQ_APLPS{};
        if (FAILED(e.falhaLeAPL)) return e.falhaLeAPL;
        // Both parts of the key must match: with only {5, July} in the map, position 5 of August
        // is not found and answers error 2137 (0x859).
        const auto it = e.pedidos.find({posicao, mesAno});
        if (it == e.pedidos.end()) return static_cast<HRESULT>(0x80040859u);
        r->lChavePedido = it->second;
        return S_OK;
    }
    HRESULT GravarPreVenda(uint32_t, const tagREG_JQ_APLPS&, uint32_t*) override { return E_NOTIMPL; }
    HRESULT GravaAPL(int32_t, const tagREG_JQ_APLPS&, int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT BuscarChaves(tagREG_JQ_CHAVESPS*) override { return E_NOTIMPL; }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS&, tagREG_PTRS_JQ_APLPS*) override { return E_NOTIMPL; }
    HRESULT BuscaRegistros(uint16_t, const tagREG_PTRS_JQ_APLPS&, tagREG_TAB_JQ_APLPS*) override { return E_NOTIMPL; }
    HRESULT CancelarPreVenda(uint32_t) override { return E_NOTIMPL; }
    HRESULT ExcluiAPL(int32_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT GeraRelatorioAPL(const std::string&, const std::string&, const std::string&, uint16_t, int32_t) override {
        return E_NOTIMPL;
    }
    HRESULT GeraRelatorioPreVendas(uint16_t, uint16_t, uint16_t, const std::string&, const std::string&,
                                   const std::string&) override {
        return E_NOTIMPL;
    }
};

inline void RegistraPreVendaFalsa() {
    EstadoPreVendaFalsa::Instancia().Zera();
    ZtComRegistraClasse<IZTJQ_APL, CPreVendaFalsa>(CLSID_ZTJQ_APL);
}
