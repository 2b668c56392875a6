/*
 * Fixes, byte by byte, the record with which a caller narrows a pre-sale search; the assertions
 * stop the build when a change would move its fields.
 */
#pragma once
// The search filter of the pre-sale server (28 bytes, as its type library
// lays it out).
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagREG_FITLRO_JQ_APLPS {
    uint16_t iMA;                   // 0
    uint16_t iPonteiroECF;          // 2
    uint16_t usDataInicial;         // 4
    uint16_t usDataFinal;           // 6
    uint32_t lChavePedido;          // 8
    int32_t lNumeroCupomEmitido;    // 12
    int32_t lPonteiroCliente;       // 16
    int32_t lPonteiroVendedor;      // 20
    uint8_t cECFNF;                 // 24
    uint8_t cStatus;                // 25
    uint8_t cMesclado;              // 26
    uint8_t cFiller[1];             // 27
};
#pragma pack(pop)
static_assert(sizeof(tagREG_FITLRO_JQ_APLPS) == 28);
// The total misses shifts that cancel out, so the starts of the 32-bit and byte fields are checked
// too.
static_assert(offsetof(tagREG_FITLRO_JQ_APLPS, lChavePedido) == 8);
static_assert(offsetof(tagREG_FITLRO_JQ_APLPS, cECFNF) == 24);
