#pragma once
// The financial service of the back office: a COM class created by class id
// that gives a customer's open amounts. The master-data server serves the
// class itself (RegistraServicoFinanceiro) and creates it in process.
//
// Position query (56 bytes): 0-1 zero, 4-7 the customer's account position
// (i32), 20 the character 'S'. Answer (222 bytes): money at 0 (A, the
// customer's open instalments posted in the central database), at 16 (B) and
// at 96 (C), both 0 here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

constexpr CLSID CLSID_ZTServicoFinanceiro = {0x3B6F20C4, 0x8E51, 0x4A7D, {0xB1, 0x0E, 0x52, 0x9C, 0x47, 0x13, 0xA6, 0x21}};
constexpr IID IID_IZTServicoFinanceiro = {0x3B6F20C5, 0x8E51, 0x4A7D, {0xB1, 0x0E, 0x52, 0x9C, 0x47, 0x13, 0xA6, 0x21}};

#pragma pack(push, 1)
struct REG_FIN_CONSULTA_POSICAO {
    uint8_t cDados[56];
};
static_assert(sizeof(REG_FIN_CONSULTA_POSICAO) == 56);
inline constexpr size_t kConsultaCliente = 4;   // i32
inline constexpr size_t kConsultaTipo = 20;     // 'S'

struct REG_FIN_POSICAO {
    uint8_t cDados[222];
};
static_assert(sizeof(REG_FIN_POSICAO) == 222);
inline constexpr size_t kPosicaoParcelasAbertas = 0;   // money A
inline constexpr size_t kPosicaoValorB = 16;           // money B
inline constexpr size_t kPosicaoValorC = 96;           // money C
#pragma pack(pop)

class IZTServicoFinanceiro : public IUnknown {
public:
    // Binds the object to the client's company, user and session (checked as
    // every central-database connection checks them).
    virtual HRESULT Inicializa(const std::string& bsEmpresa, uint16_t iUsuario, int32_t lSessao) = 0;
    virtual HRESULT ConsultaPosicao(const REG_FIN_CONSULTA_POSICAO& consulta, REG_FIN_POSICAO* pResposta) = 0;
};

class CZTServicoFinanceiroProxy;

template <>
struct ZtComInterface<IZTServicoFinanceiro> {
    static constexpr IID iid = IID_IZTServicoFinanceiro;
    static constexpr auto metodos =
        std::make_tuple(&IZTServicoFinanceiro::Inicializa, &IZTServicoFinanceiro::ConsultaPosicao);
    using Proxy = CZTServicoFinanceiroProxy;
};

class CZTServicoFinanceiroProxy final : public CZtComProxy<IZTServicoFinanceiro> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s) override { return Chama<0>(e, u, s); }
    HRESULT ConsultaPosicao(const REG_FIN_CONSULTA_POSICAO& c, REG_FIN_POSICAO* r) override { return Chama<1>(c, r); }
};

// Puts the class into this process's class table (in-process creation).
void RegistraServicoFinanceiro();
