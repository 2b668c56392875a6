#pragma once
// The product connection of Pradex: the PIS and COFINS of a product or a
// service for a branch and a day, from the central database's pis_cofins
// rows (kind 0 PIS, any other kind COFINS).
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// The PIS/COFINS query (18 bytes).
struct REG_HV_PIS_COFINS_PEDIDO {
    uint32_t lConsulta;   // 0 the query kind: kConsultaPisCofins
    uint32_t lPonteiro;   // 4 product or service
    uint16_t iFilial;     // 8 branch
    uint16_t iDMA;        // 10 day
    uint32_t lZero;       // 12
    uint16_t iZero;       // 16
};
static_assert(sizeof(REG_HV_PIS_COFINS_PEDIDO) == 18);
static_assert(offsetof(REG_HV_PIS_COFINS_PEDIDO, iDMA) == 10);

// The answer (100 bytes, zeroed by the caller): named offsets filled, the rest zero.
struct REG_HV_PIS_COFINS_RESPOSTA {
    uint8_t cDados[100];
};
static_assert(sizeof(REG_HV_PIS_COFINS_RESPOSTA) == 100);
#pragma pack(pop)

inline constexpr uint32_t kConsultaPisCofins = 3;
inline constexpr size_t kPisCofinsFilialPis = 0;          // u16 branch of the PIS row (0 every branch)
inline constexpr size_t kPisCofinsInicioPis = 2;          // u16 first day of the PIS row
inline constexpr size_t kPisCofinsAliquotaPis = 16;       // CY percentage: 1.6500 is 1.65 %
inline constexpr size_t kPisCofinsCSTPis = 36;            // u16 tax situation code
inline constexpr size_t kPisCofinsFilialCofins = 40;      // u16
inline constexpr size_t kPisCofinsInicioCofins = 42;      // u16
inline constexpr size_t kPisCofinsAliquotaCofins = 52;    // CY percentage
inline constexpr size_t kPisCofinsCSTCofins = 72;         // u16

class IZTHV_Produto {
public:
    virtual ~IZTHV_Produto() = default;
    // The rates and codes that apply on the day: a row is a candidate when
    // its branch is 0 or the one asked and the day lies in its validity (a
    // bound 0 is open); a branch's own row wins over a general one, then the
    // latest start. No row leaves that half zero. A query other than
    // kConsultaPisCofins answers E_INVALIDARG.
    virtual HRESULT LePisCofins(bool produto, const REG_HV_PIS_COFINS_PEDIDO& pedido,
                                REG_HV_PIS_COFINS_RESPOSTA* resposta) = 0;
};

class CConexaoProduto : public CConexaoPradex, public IZTHV_Produto {
public:
    using CConexaoPradex::Inicializa;
    // The error handling and message display of the suite's connections: a
    // server turns both off; this connection never shows anything.
    void SetTrataErros(bool trata) { m_trataErros = trata; }
    void SetTratarMensagens(bool trata) { m_trataMensagens = trata; }
    bool TrataErros() const { return m_trataErros; }
    bool TrataMensagens() const { return m_trataMensagens; }
    IZTHV_Produto* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LePisCofins(bool produto, const REG_HV_PIS_COFINS_PEDIDO& pedido,
                        REG_HV_PIS_COFINS_RESPOSTA* resposta) override;

private:
    bool m_trataErros = true;
    bool m_trataMensagens = true;
};
