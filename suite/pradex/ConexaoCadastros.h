#pragma once
// Pradex: the registers that the servers' reports name things from.
//
//   CConexaoVendedor           sellers by pointer
//   CConexaoCondicaoPagamento  payment conditions by pointer
//   CConexaoGradesProduto      the items of the product grids
//   CConexaoServico            services by pointer
//
// Only the bytes named below are filled; the rest of each record is zero.
// A pointer the company does not have answers kPradexNaoEncontrado.
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// A seller (192 bytes).
struct ZT_VENDEDOR {
    uint8_t cDados[192];
};
static_assert(sizeof(ZT_VENDEDOR) == 192);
inline constexpr size_t kVendedorNome = 82;          // 49 characters
inline constexpr size_t kVendedorTamanhoNome = 49;
inline constexpr size_t kVendedorCodigo = 132;       // 5 characters
inline constexpr size_t kVendedorTamanhoCodigo = 5;
// --- Sales reports: commissions and their payment
inline constexpr size_t kVendedorComissao1 = 12;     // u16 rate in hundredths of a percent
inline constexpr size_t kVendedorComissao2 = 14;     // u16
inline constexpr size_t kVendedorDiasPagamento = 176; // four bytes: days of the month (0: none)
inline constexpr size_t kVendedorDiaSemana = 182;    // byte: weekday of payment, 1 Sunday .. 7 Saturday (0: none)
// --- end of commissions and their payment

// A payment condition (168 bytes).
struct _REG_COND_PAGTOPS {
    uint8_t cDados[168];
};
static_assert(sizeof(_REG_COND_PAGTOPS) == 168);
inline constexpr size_t kCondicaoCodigo = 16;        // 9 characters
inline constexpr size_t kCondicaoTamanhoCodigo = 9;
inline constexpr size_t kCondicaoNome = 28;          // 49 characters
inline constexpr size_t kCondicaoTamanhoNome = 49;
// --- Sales reports: the condition's fixed value
inline constexpr size_t kCondicaoValor = 4;          // i16 a value in whole currency units
inline constexpr size_t kCondicaoUsaValor = 144;     // byte 1: the value at 4 applies
// --- end of the condition's fixed value

// An item of a product grid (64 bytes).
struct _REG_ITENS_GRADE_PRODUTOPS {
    uint8_t cDados[64];
};
static_assert(sizeof(_REG_ITENS_GRADE_PRODUTOPS) == 64);
inline constexpr size_t kItemGradeCodigo = 2;        // 5 characters: the item's pointer in decimal
inline constexpr size_t kItemGradeTamanhoCodigo = 5;
inline constexpr size_t kItemGradeDescricao = 11;    // 51 characters
inline constexpr size_t kItemGradeTamanhoDescricao = 51;

// A service (522 bytes).
struct _REG_SERVICOSPS {
    uint8_t cDados[522];
};
static_assert(sizeof(_REG_SERVICOSPS) == 522);
inline constexpr size_t kServicoUnidade = 66;        // u16 the unit of measure's number (0: none)
inline constexpr size_t kServicoCodigo = 160;        // 19 characters
inline constexpr size_t kServicoTamanhoCodigo = 19;
inline constexpr size_t kServicoDescricao = 182;     // 121 characters
inline constexpr size_t kServicoTamanhoDescricao = 121;
inline constexpr size_t kServicoClassificacao = 108; // 29 characters (sales reports)
inline constexpr size_t kServicoTamanhoClassificacao = 29;
#pragma pack(pop)

class CConexaoVendedor : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    HRESULT Le(int32_t ponteiro, ZT_VENDEDOR* vendedor);
};

class CConexaoCondicaoPagamento : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    HRESULT Le(int32_t ponteiro, _REG_COND_PAGTOPS* condicao);
};

class CConexaoGradesProduto : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    // The item of that pointer in the grid of that number.
    HRESULT LeItemGrade(uint16_t grade, uint16_t item, _REG_ITENS_GRADE_PRODUTOPS* registro);
};

class CConexaoServico : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    // The price table changes none of the bytes filled.
    HRESULT Le(int32_t ponteiro, _REG_SERVICOSPS* servico, uint16_t tabelaPreco);
};
