/*
 * Defines the records, the interface and the client proxy for the notes-number service. A call on
 * the proxy is forwarded by Chama with the method's zero-based position in the metodos tuple. The
 * interface, the tuple and the proxy therefore have to keep one common order, and a method added
 * to one must be added to the others at the same place. The records have fixed layouts, which the
 * assertions hold to their stated sizes.
 */
#pragma once
// The notes-number service of the back office: a COM class created by class
// id. The cash server uses two of its methods, the first (initialisation
// with the client's company, user and session) and the twenty-sixth (a
// unique sequence number, NSU, for a coupon); the others are reserved.
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

// The class id and the interface id below differ only in the last digit of their first field, 40
// against 41, so take care not to swap them.
constexpr CLSID CLSID_ZTServicoNotas = {0x5D1E7A40, 0x2C93, 0x4B1F, {0x9A, 0x37, 0x6C, 0x12, 0x80, 0x4E, 0xD5, 0x01}};
constexpr IID IID_IZTServicoNotas = {0x5D1E7A41, 0x2C93, 0x4B1F, {0x9A, 0x37, 0x6C, 0x12, 0x80, 0x4E, 0xD5, 0x01}};

#pragma pack(push, 1)
// Initialisation (34 bytes).
struct REG_NOTAS_INICIALIZACAO {
    // With 27 characters the 28th byte stays free for the ending zero.
    char cEmpresa[28];       // 0 at most 27 characters
    uint16_t iUsuario;       // 28
    int32_t lSessao;         // 30
};
static_assert(sizeof(REG_NOTAS_INICIALIZACAO) == 34);
// Holds only because of the one-byte packing: with the usual alignment the i32 would move from 30
// to 32 and the record would grow from 34 to 36 bytes.
static_assert(offsetof(REG_NOTAS_INICIALIZACAO, lSessao) == 30);
// NSU request (24 bytes).
struct REG_NOTAS_PEDIDO_NSU {
    // Header position 1 of module 12 gives (1 << 8) | 12 = 268. The shift leaves 24 bits for the
    // position.
    uint32_t lChaveIntegracao;  // 0 (header position << 8) | module 12
    uint32_t lZero;             // 4
    uint16_t iDataEmissao;      // 8
    // Together with the company given to Inicializa, this chooses the counter in
    // CServicoNotasCentral.
    uint16_t iPonteiroFilial;   // 10
    uint8_t cZero[12];          // 12
};
// The fields add up to 4 + 4 + 2 + 2 + 12 = 24 bytes.
static_assert(sizeof(REG_NOTAS_PEDIDO_NSU) == 24);
static_assert(offsetof(REG_NOTAS_PEDIDO_NSU, iPonteiroFilial) == 10);
// NSU answer (24 bytes).
struct REG_NOTAS_RESPOSTA_NSU {
    // CServicoNotasCentral zeroes the answer before it does anything else with it and its counters
    // start at 1, so a request that fails leaves 0 here.
    uint32_t lNSU;              // 0
    uint8_t cNaoUsado[20];      // 4
};
static_assert(sizeof(REG_NOTAS_RESPOSTA_NSU) == 24);
#pragma pack(pop)

// The place of each method is part of the contract. The reserved methods fill places 2 to 25 and
// keep SolicitaNSU at the twenty-sixth; removing or reordering one would shift the methods after
// it.
class IZTServicoNotas : public IUnknown {
public:
    virtual HRESULT Inicializa(const REG_NOTAS_INICIALIZACAO& regInicializacao) = 0;
    virtual HRESULT Reservado02() = 0;
    virtual HRESULT Reservado03() = 0;
    virtual HRESULT Reservado04() = 0;
    virtual HRESULT Reservado05() = 0;
    virtual HRESULT Reservado06() = 0;
    virtual HRESULT Reservado07() = 0;
    virtual HRESULT Reservado08() = 0;
    virtual HRESULT Reservado09() = 0;
    virtual HRESULT Reservado10() = 0;
    virtual HRESULT Reservado11() = 0;
    virtual HRESULT Reservado12() = 0;
    virtual HRESULT Reservado13() = 0;
    virtual HRESULT Reservado14() = 0;
    virtual HRESULT Reservado15() = 0;
    virtual HRESULT Reservado16() = 0;
    virtual HRESULT Reservado17() = 0;
    virtual HRESULT Reservado18() = 0;
    virtual HRESULT Reservado19() = 0;
    virtual HRESULT Reservado20() = 0;
    virtual HRESULT Reservado21() = 0;
    virtual HRESULT Reservado22() = 0;
    virtual HRESULT Reservado23() = 0;
    virtual HRESULT Reservado24() = 0;
    virtual HRESULT Reservado25() = 0;
    // Needs a successful Inicializa first, because the request itself names a branch but no
    // company.
    virtual HRESULT SolicitaNSU(const REG_NOTAS_PEDIDO_NSU& regPedido, REG_NOTAS_RESPOSTA_NSU* pRegResposta) = 0;
};

// Declared ahead because the ZtComInterface specialisation names it as Proxy before the class is
// defined.
class CZTServicoNotasProxy;

template <>
struct ZtComInterface<IZTServicoNotas> {
    static constexpr IID iid = IID_IZTServicoNotas;
    // The position in this tuple is the index given to Chama: Inicializa is 0, Reservado02 is 1
    // and SolicitaNSU is 25.
    static constexpr auto metodos = std::make_tuple(&IZTServicoNotas::Inicializa, &IZTServicoNotas::Reservado02, &IZTServicoNotas::Reservado03, &IZTServicoNotas::Reservado04, &IZTServicoNotas::Reservado05, &IZTServicoNotas::Reservado06, &IZTServicoNotas::Reservado07, &IZTServicoNotas::Reservado08, &IZTServicoNotas::Reservado09, &IZTServicoNotas::Reservado10, &IZTServicoNotas::Reservado11, &IZTServicoNotas::Reservado12, &IZTServicoNotas::Reservado13, &IZTServicoNotas::Reservado14, &IZTServicoNotas::Reservado15, &IZTServicoNotas::Reservado16, &IZTServicoNotas::Reservado17, &IZTServicoNotas::Reservado18, &IZTServicoNotas::Reservado19, &IZTServicoNotas::Reservado20, &IZTServicoNotas::Reservado21, &IZTServicoNotas::Reservado22, &IZTServicoNotas::Reservado23, &IZTServicoNotas::Reservado24, &IZTServicoNotas::Reservado25,
                                                    &IZTServicoNotas::SolicitaNSU);
    using Proxy = CZTServicoNotasProxy;
};

// Each index is one less than the method's number, so Reservado10 is Chama<9>. A wrong index
// between two reserved methods would still compile, as their signatures are alike.
class CZTServicoNotasProxy final : public CZtComProxy<IZTServicoNotas> {
public:
    HRESULT Inicializa(const REG_NOTAS_INICIALIZACAO& r) override { return Chama<0>(r); }
    HRESULT Reservado02() override { return Chama<1>(); }
    HRESULT Reservado03() override { return Chama<2>(); }
    HRESULT Reservado04() override { return Chama<3>(); }
    HRESULT Reservado05() override { return Chama<4>(); }
    HRESULT Reservado06() override { return Chama<5>(); }
    HRESULT Reservado07() override { return Chama<6>(); }
    HRESULT Reservado08() override { return Chama<7>(); }
    HRESULT Reservado09() override { return Chama<8>(); }
    HRESULT Reservado10() override { return Chama<9>(); }
    HRESULT Reservado11() override { return Chama<10>(); }
    HRESULT Reservado12() override { return Chama<11>(); }
    HRESULT Reservado13() override { return Chama<12>(); }
    HRESULT Reservado14() override { return Chama<13>(); }
    HRESULT Reservado15() override { return Chama<14>(); }
    HRESULT Reservado16() override { return Chama<15>(); }
    HRESULT Reservado17() override { return Chama<16>(); }
    HRESULT Reservado18() override { return Chama<17>(); }
    HRESULT Reservado19() override { return Chama<18>(); }
    HRESULT Reservado20() override { return Chama<19>(); }
    HRESULT Reservado21() override { return Chama<20>(); }
    HRESULT Reservado22() override { return Chama<21>(); }
    HRESULT Reservado23() override { return Chama<22>(); }
    HRESULT Reservado24() override { return Chama<23>(); }
    HRESULT Reservado25() override { return Chama<24>(); }
    // The twenty-sixth method, hence index 25.
    HRESULT SolicitaNSU(const REG_NOTAS_PEDIDO_NSU& p, REG_NOTAS_RESPOSTA_NSU* r) override { return Chama<25>(p, r); }
};
