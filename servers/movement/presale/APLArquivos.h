/*
 * Fixes the byte layout of the pre-sale records on disk and ties a file prefix to the folder it is
 * looked up in. A header leads to its items and parcels by a first record position and a count,
 * and to its message by a byte offset; items and parcels point back through lPonteiroAPL. Packing
 * to one byte keeps padding out, and the static_asserts stop the build when a record size or a
 * checked offset moves, because existing month files would then be misread. New data has to come
 * out of the reserved bytes.
 */
#pragma once
// The pre-sale month files on disk: headers (JQAP, 168 bytes), items (JQIA,
// 128 bytes), parcels (JQPA, 32 bytes) and the sellers' messages (JQMA, zero-
// terminated texts). Names are the prefix, the month and the year's last two
// digits: JQAP0714.DAT holds the headers of July 2014.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/files/ZTArqEx_.h"

#pragma pack(push, 1)

// The converters of CAPLBase zero the whole record before filling it, so the reserved bytes reach
// the disk as zeros. A field carved out of them must also be added to both header converters. The
// tail adds up as 89 + 79 = 168.
struct REG_AP_DISCO {
    int64_t vValorDescItens;          // 0
    int64_t vValorDescEspeciais;      // 8
    int64_t vValorAcrescimos;         // 16
    int64_t vValorTotal;              // 24
    // Position of the first item record. With 41 here and 3 in iQtdItens the reader takes records
    // 41, 42 and 43; a zero in either one means no items. Parcels work the same way.
    uint32_t lPonteiroItens;          // 32
    uint32_t lPonteiroParcelas;       // 36
    uint32_t lPonteiroMensagem;       // 40  byte offset in JQMA
    uint32_t lNumeroCupom;            // 44
    uint32_t lPonteiroCliente;        // 48
    uint8_t cReservado1[4];           // 52
    uint16_t iDataEmissaoCupom;       // 56
    // The readers take the month of the item, parcel and message files from this day. Moving it to
    // another month without rewriting those lists would send the three pointers into the wrong
    // files.
    uint16_t iDataEmissao;            // 58
    uint16_t iPonteiroVendedor;       // 60
    uint16_t iPonteiroECF;            // 62
    uint16_t iPonteiroCondPgto;       // 64
    uint16_t iQtdItens;               // 66
    uint16_t iQtdParcelas;            // 68
    uint8_t cReservado2[2];           // 70
    uint8_t cECFNF;                   // 72
    uint8_t cStatus;                  // 73
    uint16_t iDataUltimaAlteracao;    // 74
    uint16_t iDataImpressao;          // 76
    uint16_t iPonteiroFilial;         // 78
    uint32_t lNumeroSeqAPL;           // 80
    uint32_t lChavePedido;            // 84
    uint8_t cMesclado;                // 88
    uint8_t cReservado3[79];          // 89
};
static_assert(sizeof(REG_AP_DISCO) == 168);
static_assert(offsetof(REG_AP_DISCO, lPonteiroItens) == 32);
static_assert(offsetof(REG_AP_DISCO, lPonteiroCliente) == 48);
static_assert(offsetof(REG_AP_DISCO, iDataEmissaoCupom) == 56);
static_assert(offsetof(REG_AP_DISCO, iQtdParcelas) == 68);
static_assert(offsetof(REG_AP_DISCO, cECFNF) == 72);
static_assert(offsetof(REG_AP_DISCO, cStatus) == 73);
static_assert(offsetof(REG_AP_DISCO, iDataUltimaAlteracao) == 74);
static_assert(offsetof(REG_AP_DISCO, iDataImpressao) == 76);
static_assert(offsetof(REG_AP_DISCO, iPonteiroFilial) == 78);
static_assert(offsetof(REG_AP_DISCO, lNumeroSeqAPL) == 80);
static_assert(offsetof(REG_AP_DISCO, lChavePedido) == 84);
static_assert(offsetof(REG_AP_DISCO, cMesclado) == 88);

struct REG_IA_DISCO {
    int64_t vQuantidade;              // 0
    // A scaled integer: with 8 decimals, 12.50 is stored as 1250000000.
    int64_t vValorUnitario;           // 8   8 decimals
    int64_t vValorDescUnit;           // 16  8 decimals
    int64_t vValorFinalVenda;         // 24
    uint32_t lPonteiroProduto;        // 32
    // LeItens replaces this with the physical position of the header being read, so the stored
    // value does not reach the caller.
    uint32_t lPonteiroAPL;            // 36
    uint16_t iTabPreco;               // 40
    uint16_t iPonteiroItemGrade1;     // 42
    uint16_t iPonteiroItemGrade2;     // 44
    uint16_t iPonteiroItemGrade3;     // 46
    uint16_t iPonteiroLocalEstocagem; // 48
    uint16_t iPonteiroTabelaPrecos;   // 50
    uint8_t cDescontoEmPercentual;    // 52
    uint8_t cTipo;                    // 53
    // Offset 54 is not a multiple of four; without the packing the compiler would move this field
    // to 56 and shift all that follows.
    uint32_t lPonteiroLoteES;         // 54
    uint32_t lPonteiroForLote;        // 58
    uint8_t cTipoProducao;            // 62
    // Holds at most 15 characters and a closing zero; 63 + 16 = 79 is where cCancelado starts.
    char cComplemento[16];            // 63
    uint8_t cCancelado;               // 79
    int8_t ucConteudoImportado;       // 80
    uint8_t cReservado[19];           // 81
    uint32_t lPonteiroControleFCI;    // 100
    int64_t vPIUnitaria;              // 104
    int64_t vValorAcreUnit;           // 112
    int64_t vValorTotalIPI;           // 120
};
static_assert(sizeof(REG_IA_DISCO) == 128);
static_assert(offsetof(REG_IA_DISCO, lPonteiroProduto) == 32);
static_assert(offsetof(REG_IA_DISCO, iTabPreco) == 40);
static_assert(offsetof(REG_IA_DISCO, cDescontoEmPercentual) == 52);
static_assert(offsetof(REG_IA_DISCO, lPonteiroLoteES) == 54);
static_assert(offsetof(REG_IA_DISCO, lPonteiroForLote) == 58);
static_assert(offsetof(REG_IA_DISCO, cTipoProducao) == 62);
static_assert(offsetof(REG_IA_DISCO, cComplemento) == 63);
static_assert(offsetof(REG_IA_DISCO, cCancelado) == 79);
static_assert(offsetof(REG_IA_DISCO, ucConteudoImportado) == 80);
static_assert(offsetof(REG_IA_DISCO, lPonteiroControleFCI) == 100);
static_assert(offsetof(REG_IA_DISCO, vPIUnitaria) == 104);
static_assert(offsetof(REG_IA_DISCO, vValorAcreUnit) == 112);
static_assert(offsetof(REG_IA_DISCO, vValorTotalIPI) == 120);

// CopiaParcela moves the first 16 bytes as one block (8 + 4 + 2 + 2), so these four fields must
// keep the order and widths of the interface record.
struct REG_PA_DISCO {
    int64_t vValorParcela;            // 0
    int32_t lPonteiroAPL;             // 8
    uint16_t iPonteiroFormaPgto;      // 12
    uint16_t iDataVencimento;         // 14
    uint8_t cReservado[16];           // 16
};
static_assert(sizeof(REG_PA_DISCO) == 32);

#pragma pack(pop)

// One family of month files by its prefix ("JQAP", "JQIA", "JQPA", "JQMA").
class CAPLArquivoMes final : public CZTArqEx_ {
public:
    // The prefix is copied into a string, so the caller's pointer need not outlive the
    // constructor.
    CAPLArquivoMes(const std::string& pasta, const char* prefixo) : m_prefixo(prefixo) { SetPasta(pasta); }
    std::string GetPrefixo() const override { return m_prefixo; }

private:
    std::string m_prefixo;
};
