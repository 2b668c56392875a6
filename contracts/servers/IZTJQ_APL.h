/*
 * Declares how a client calls the pre-sale server across COM and how the records in those calls
 * become bytes. The abstract interface gives the signatures, the ZtComInterface specialisation
 * ties them to the interface identifier and an ordered table of methods, and the proxy forwards
 * each call under its number in that table. Input goes in by value or const reference, results
 * come back through pointers, and an HRESULT reports the outcome. One group of methods reaches a
 * pre-sale by key, another by position.
 */
#pragma once
// The pre-sale server's interface IZTJQ_APL (Gavrin): its identifiers, the
// lists it hands out (keys, positions, pre-sales) and its 16 methods in the
// order of its function table. The pre-sale, item, parcel and filter records
// are in RegistrosAPL.h and FiltroPreVenda.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "contracts/servers/FiltroPreVenda.h"
#include "contracts/servers/RegistrosAPL.h"
#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

// The four identifiers differ only in the last digit of their first field: 0 for the class, 1 for
// the interface, 2 for the library, 3 for the application.
constexpr CLSID CLSID_ZTJQ_APL = {0x5D2E4B30, 0x1A63, 0x4C7E, {0x9E, 0x12, 0x47, 0x3A, 0xC5, 0x08, 0x6D, 0x11}};
constexpr IID IID_IZTJQ_APL = {0x5D2E4B31, 0x1A63, 0x4C7E, {0x9E, 0x12, 0x47, 0x3A, 0xC5, 0x08, 0x6D, 0x11}};
constexpr GUID LIBID_GAVRINLib = {0x5D2E4B32, 0x1A63, 0x4C7E, {0x9E, 0x12, 0x47, 0x3A, 0xC5, 0x08, 0x6D, 0x11}};
constexpr GUID APPID_GAVRIN = {0x5D2E4B33, 0x1A63, 0x4C7E, {0x9E, 0x12, 0x47, 0x3A, 0xC5, 0x08, 0x6D, 0x11}};

// Keys of pre-sales (BuscarChaves); ulQtd counts them.
struct tagREG_JQ_CHAVESPS {
    uint32_t ulQtd = 0;
    std::vector<uint32_t> pulChaves;
};
// Header positions in one month file (BuscaPonteiros).
struct tagREG_PTRS_JQ_APLPS {
    // Signed 16 bits, so the count reaches 32767 at most, although a single position may be as
    // high as 65535.
    int16_t iQtd = 0;
    std::vector<uint16_t> pPonteiros;
};
// A list of pre-sales with their items and parcels (BuscaRegistros).
struct tagREG_TAB_JQ_APLPS {
    int32_t iQtd = 0;
    std::vector<tagREG_JQ_APLPS> RegAPLps;
};

// A pre-sale travels as its 600 fixed bytes followed by its two lists.
template <>
inline void ZtComEscreve<tagREG_JQ_APLPS>(CZtComEscrita& w, const tagREG_JQ_APLPS& v) {
    // The cast selects the writer of the fixed part; passing v itself would pick this same
    // specialisation again and recurse without end.
    ZtComEscreve(w, static_cast<const tagREG_JQ_APLPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegItensAPLps);
    ZtComEscreve(w, v.pRegParcelasAPLps);
}
template <>
inline bool ZtComLe<tagREG_JQ_APLPS>(CZtComLeitura& r, tagREG_JQ_APLPS& v) {
    // Reads in the writer's order. The && stops at the first part that fails, so on false v may
    // already hold new fixed bytes while a later list is still the old one: use v only after true.
    return ZtComLe(r, static_cast<tagREG_JQ_APLPS_FIXO&>(v)) && ZtComLe(r, v.pRegItensAPLps) &&
           ZtComLe(r, v.pRegParcelasAPLps);
}
template <>
struct ZtComCampos<tagREG_JQ_CHAVESPS> {
    // The count and the list are separate members, so the sender has to set both: for three keys,
    // ulQtd is 3 and pulChaves has three entries.
    static constexpr auto campos = std::make_tuple(&tagREG_JQ_CHAVESPS::ulQtd, &tagREG_JQ_CHAVESPS::pulChaves);
};
template <>
struct ZtComCampos<tagREG_PTRS_JQ_APLPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_PTRS_JQ_APLPS::iQtd, &tagREG_PTRS_JQ_APLPS::pPonteiros);
};
template <>
struct ZtComCampos<tagREG_TAB_JQ_APLPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_TAB_JQ_APLPS::iQtd, &tagREG_TAB_JQ_APLPS::RegAPLps);
};

// LerChaves takes its keys as one list; ulQtd must equal its length.
class IZTJQ_APL : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                               uint16_t iCompilacao) = 0;
    virtual HRESULT Finaliza() = 0;
    virtual HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS& regFiltroPreVenda) = 0;
    virtual HRESULT LimparFiltro() = 0;
    virtual HRESULT LerPreVenda(uint32_t ulChave, tagREG_JQ_APLPS* pRegPreVendaPS) = 0;
    virtual HRESULT LerChaves(uint32_t ulQtd, const std::vector<uint32_t>& pulChaves,
                              std::vector<tagREG_JQ_APLPS>* pRegPreVendaPS) = 0;
    // A position has meaning only within its month file, so iMA goes with it here, in
    // BuscaRegistros and in ExcluiAPL. LerPreVenda and CancelarPreVenda need the key alone.
    virtual HRESULT LeAPL(int32_t lPonteiroAPL, uint16_t iMA, tagREG_JQ_APLPS* pRegAPLps) = 0;
    virtual HRESULT GravarPreVenda(uint32_t ulChaveIn, const tagREG_JQ_APLPS& pRegPreVendaPS, uint32_t* pulChaveOut) = 0;
    virtual HRESULT GravaAPL(int32_t lPosicaoIn, const tagREG_JQ_APLPS& RegAPLps, int32_t lNumeroSessao,
                             int32_t* lPosicaoOut) = 0;
    // Has no filter parameter, unlike BuscaPonteiros, which brings its filter in the call.
    virtual HRESULT BuscarChaves(tagREG_JQ_CHAVESPS* pRegChavesPS) = 0;
    virtual HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& RegFiltroPs, tagREG_PTRS_JQ_APLPS* RegPonteiroAPLPs) = 0;
    // RegPtrsps does not record its month; iMA has to be the one under which the positions were
    // found.
    virtual HRESULT BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_APLPS& RegPtrsps,
                                   tagREG_TAB_JQ_APLPS* RegTabAPLps) = 0;
    virtual HRESULT CancelarPreVenda(uint32_t ulChave) = 0;
    virtual HRESULT ExcluiAPL(int32_t lPonteiroAPL, uint16_t iMA) = 0;
    virtual HRESULT GeraRelatorioAPL(const std::string& bArquivoTmp, const std::string& bRelatorio,
                                     const std::string& bRazaoSocial, uint16_t iMesAno, int32_t lChave) = 0;
    virtual HRESULT GeraRelatorioPreVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                           const std::string& bsArquivoTmp, const std::string& bsRelatorio,
                                           const std::string& bsRazaoSocial) = 0;
};

// The alias Proxy below needs just the name, so the class can be defined after the table.
class CZTJQ_APLProxy;

template <>
struct ZtComInterface<IZTJQ_APL> {
    static constexpr IID iid = IID_IZTJQ_APL;
    // The place in this tuple is the number the proxy hands to Chama, from 0 for Inicializa to 15
    // for GeraRelatorioPreVendas. A method inserted in the middle shifts the numbers of those
    // after it.
    static constexpr auto metodos = std::make_tuple(
        &IZTJQ_APL::Inicializa, &IZTJQ_APL::Finaliza, &IZTJQ_APL::SetFiltro, &IZTJQ_APL::LimparFiltro,
        &IZTJQ_APL::LerPreVenda, &IZTJQ_APL::LerChaves, &IZTJQ_APL::LeAPL, &IZTJQ_APL::GravarPreVenda,
        &IZTJQ_APL::GravaAPL, &IZTJQ_APL::BuscarChaves, &IZTJQ_APL::BuscaPonteiros, &IZTJQ_APL::BuscaRegistros,
        &IZTJQ_APL::CancelarPreVenda, &IZTJQ_APL::ExcluiAPL, &IZTJQ_APL::GeraRelatorioAPL,
        &IZTJQ_APL::GeraRelatorioPreVendas);
    using Proxy = CZTJQ_APLProxy;
};

// The override keyword makes the compiler reject a signature that has drifted from the interface;
// the number in Chama has to be kept in step by hand.
class CZTJQ_APLProxy final : public CZtComProxy<IZTJQ_APL> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s, uint16_t c) override { return Chama<0>(e, u, s, c); }
    HRESULT Finaliza() override { return Chama<1>(); }
    HRESULT SetFiltro(const tagREG_FITLRO_JQ_APLPS& f) override { return Chama<2>(f); }
    HRESULT LimparFiltro() override { return Chama<3>(); }
    HRESULT LerPreVenda(uint32_t k, tagREG_JQ_APLPS* r) override { return Chama<4>(k, r); }
    HRESULT LerChaves(uint32_t n, const std::vector<uint32_t>& k, std::vector<tagREG_JQ_APLPS>* r) override {
        return Chama<5>(n, k, r);
    }
    HRESULT LeAPL(int32_t p, uint16_t ma, tagREG_JQ_APLPS* r) override { return Chama<6>(p, ma, r); }
    HRESULT GravarPreVenda(uint32_t k, const tagREG_JQ_APLPS& r, uint32_t* ko) override { return Chama<7>(k, r, ko); }
    HRESULT GravaAPL(int32_t p, const tagREG_JQ_APLPS& r, int32_t s, int32_t* po) override {
        return Chama<8>(p, r, s, po);
    }
    HRESULT BuscarChaves(tagREG_JQ_CHAVESPS* c) override { return Chama<9>(c); }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_APLPS& f, tagREG_PTRS_JQ_APLPS* p) override { return Chama<10>(f, p); }
    HRESULT BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_APLPS& p, tagREG_TAB_JQ_APLPS* t) override {
        return Chama<11>(ma, p, t);
    }
    HRESULT CancelarPreVenda(uint32_t k) override { return Chama<12>(k); }
    HRESULT ExcluiAPL(int32_t p, uint16_t ma) override { return Chama<13>(p, ma); }
    HRESULT GeraRelatorioAPL(const std::string& a, const std::string& r, const std::string& s, uint16_t ma,
                             int32_t k) override {
        return Chama<14>(a, r, s, ma, k);
    }
    HRESULT GeraRelatorioPreVendas(uint16_t di, uint16_t df, uint16_t e, const std::string& a, const std::string& r,
                                   const std::string& s) override {
        return Chama<15>(di, df, e, a, r, s);
    }
};
