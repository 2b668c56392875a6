#pragma once
// Pradex: the registers that only the cash server's sales and cash reports read.
//
//   CConexaoNatureza               natures of operation by pointer
//   CConexaoUnidadeMedidaServico   the units of measure of services
//
// Only the bytes named below are filled; the rest of each record is zero.
// A pointer the company does not have answers kPradexNaoEncontrado.
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ConexaoProduto.h"

#pragma pack(push, 1)
// A nature of operation (170 bytes).
struct tagREG_NATUREZAPS {
    uint8_t cDados[170];
};
static_assert(sizeof(tagREG_NATUREZAPS) == 170);
inline constexpr size_t kNaturezaCodigo = 0;        // 21 characters (the fiscal code)
inline constexpr size_t kNaturezaTamanhoCodigo = 21;
inline constexpr size_t kNaturezaDescricao = 22;    // 81 characters
inline constexpr size_t kNaturezaTamanhoDescricao = 81;
inline constexpr size_t kNaturezaTexto = 104;       // 21 characters
inline constexpr size_t kNaturezaTamanhoTexto = 21;
#pragma pack(pop)

class CConexaoNatureza : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    // The nature as it stands on that day: the row with the latest start not
    // after the day (a start 0 is always in force).
    HRESULT Le(uint16_t ponteiro, uint16_t dia, tagREG_NATUREZAPS* natureza);
};

class CConexaoUnidadeMedidaServico : public CConexaoPradex {
public:
    using CConexaoPradex::Inicializa;
    // A unit of measure by its number (76 bytes, the unit at 42).
    HRESULT Le(uint16_t unidade, REG_HV_UNIDADEPS* registro);
};
