/*
 * Lets a client call the DAV server through an ordinary C++ interface, with a proxy that turns
 * each method into a numbered call. ZtComInterface ties the interface to its identifier, its
 * method list and its proxy class, and the proxy's numbers follow the positions in that list.
 * Inputs go as values or const references, results come back through pointers, and the HRESULT is
 * returned beside them. The DAV record has its own write and read pair, because its fixed part is
 * a base class and its two lists are vectors.
 */
#pragma once
// The DAV server's interface IZTJQ_DAV (Horlan): its identifiers and its nine
// methods in the order of its function table. The records are in
// RegistrosDAV.h.
#include <cstdint>
#include <string>
#include <tuple>

#include "contracts/servers/RegistrosDAV.h"
#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

constexpr CLSID CLSID_ZTJQ_DAV = {0x3B8F6A40, 0x52C4, 0x4E19, {0xA7, 0x3D, 0x18, 0x6E, 0x92, 0x4B, 0x0C, 0x27}};
constexpr IID IID_IZTJQ_DAV = {0x3B8F6A41, 0x52C4, 0x4E19, {0xA7, 0x3D, 0x18, 0x6E, 0x92, 0x4B, 0x0C, 0x27}};
constexpr GUID LIBID_HORLANLib = {0x3B8F6A42, 0x52C4, 0x4E19, {0xA7, 0x3D, 0x18, 0x6E, 0x92, 0x4B, 0x0C, 0x27}};
constexpr GUID APPID_HORLAN = {0x3B8F6A43, 0x52C4, 0x4E19, {0xA7, 0x3D, 0x18, 0x6E, 0x92, 0x4B, 0x0C, 0x27}};

// A DAV travels as its 610 fixed bytes followed by its two lists.
template <>
inline void ZtComEscreve<tagREG_JQ_DAVPS>(CZtComEscrita& w, const tagREG_JQ_DAVPS& v) {
    // The cast picks the writer of the fixed base; passing v itself would select this same
    // specialization and recurse without end.
    ZtComEscreve(w, static_cast<const tagREG_JQ_DAVPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegItensDAVps);
    ZtComEscreve(w, v.pRegParcelasDAVps);
}
template <>
inline bool ZtComLe<tagREG_JQ_DAVPS>(CZtComLeitura& r, tagREG_JQ_DAVPS& v) {
    // Reads in the writer's order and stops at the first failure, so v may be left partly filled.
    // The cast is to a reference, so the bytes land in v and not in a copy.
    return ZtComLe(r, static_cast<tagREG_JQ_DAVPS_FIXO&>(v)) && ZtComLe(r, v.pRegItensDAVps) &&
           ZtComLe(r, v.pRegParcelasDAVps);
}
template <>
struct ZtComCampos<tagREG_PTRS_JQ_DAVPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_PTRS_JQ_DAVPS::iQtd, &tagREG_PTRS_JQ_DAVPS::pPonteiros);
};
template <>
struct ZtComCampos<tagREG_TAB_JQ_DAVPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_TAB_JQ_DAVPS::iQtd, &tagREG_TAB_JQ_DAVPS::RegDAVps);
};

class IZTJQ_DAV : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                               uint16_t iCompilacao) = 0;
    virtual HRESULT Finaliza() = 0;
    virtual HRESULT LeDAV(int32_t lPonteiroDAV, uint16_t iMA, tagREG_JQ_DAVPS* pRegDAVps) = 0;
    virtual HRESULT GravaDAV(int32_t lPosicaoIn, const tagREG_JQ_DAVPS& RegDAVps, int32_t* lPosicaoOut) = 0;
    virtual HRESULT CancelarItensDAV(int32_t lPosicao, uint16_t usMesAno) = 0;
    // BuscaPonteiros fills the pointer list that BuscaRegistros takes back as input;
    // BuscaRegistrosPeriodo goes from the same filter type straight to the table of records.
    virtual HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& RegFiltroPs,
                                   tagREG_PTRS_JQ_DAVPS* pRegPonteiroDAVPs) = 0;
    virtual HRESULT BuscaRegistros(uint16_t iMA, const tagREG_PTRS_JQ_DAVPS& RegPtrsPs,
                                   tagREG_TAB_JQ_DAVPS* pRegTabDAVps) = 0;
    virtual HRESULT BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& RegFiltroPs,
                                          tagREG_TAB_JQ_DAVPS* RegTabDAVps) = 0;
    virtual HRESULT GeraRelatorioDocAuxiliarVendas(uint16_t usDataIni, uint16_t usDataFin, uint16_t usPonteiroECF,
                                                   const std::string& bsArquivoTmp, const std::string& bsRelatorio,
                                                   const std::string& bsRazaoSocial, uint32_t lFlags) = 0;
};

// The alias Proxy below needs this name before the class is defined, and an alias accepts an
// incomplete type.
class CZTJQ_DAVProxy;

template <>
struct ZtComInterface<IZTJQ_DAV> {
    static constexpr IID iid = IID_IZTJQ_DAV;
    // The position here is the number given to Chama: Inicializa is 0 and
    // GeraRelatorioDocAuxiliarVendas is 8. An entry moved here must move its number in the proxy
    // too.
    static constexpr auto metodos = std::make_tuple(
        &IZTJQ_DAV::Inicializa, &IZTJQ_DAV::Finaliza, &IZTJQ_DAV::LeDAV, &IZTJQ_DAV::GravaDAV,
        &IZTJQ_DAV::CancelarItensDAV, &IZTJQ_DAV::BuscaPonteiros, &IZTJQ_DAV::BuscaRegistros,
        &IZTJQ_DAV::BuscaRegistrosPeriodo, &IZTJQ_DAV::GeraRelatorioDocAuxiliarVendas);
    using Proxy = CZTJQ_DAVProxy;
};

class CZTJQ_DAVProxy final : public CZtComProxy<IZTJQ_DAV> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s, uint16_t c) override { return Chama<0>(e, u, s, c); }
    HRESULT Finaliza() override { return Chama<1>(); }
    HRESULT LeDAV(int32_t p, uint16_t ma, tagREG_JQ_DAVPS* r) override { return Chama<2>(p, ma, r); }
    HRESULT GravaDAV(int32_t p, const tagREG_JQ_DAVPS& r, int32_t* po) override { return Chama<3>(p, r, po); }
    HRESULT CancelarItensDAV(int32_t p, uint16_t ma) override { return Chama<4>(p, ma); }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_PTRS_JQ_DAVPS* p) override {
        return Chama<5>(f, p);
    }
    HRESULT BuscaRegistros(uint16_t ma, const tagREG_PTRS_JQ_DAVPS& p, tagREG_TAB_JQ_DAVPS* t) override {
        return Chama<6>(ma, p, t);
    }
    HRESULT BuscaRegistrosPeriodo(const tagREG_FITLRO_JQ_DAVPS& f, tagREG_TAB_JQ_DAVPS* t) override {
        return Chama<7>(f, t);
    }
    HRESULT GeraRelatorioDocAuxiliarVendas(uint16_t di, uint16_t df, uint16_t e, const std::string& a,
                                           const std::string& r, const std::string& s, uint32_t f) override {
        // Neighbouring arguments share a type, so two swapped dates or strings would still
        // compile.
        return Chama<8>(di, df, e, a, r, s, f);
    }
};
