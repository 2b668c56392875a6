/*
 * Fixes the byte layout of the DAV records and turns a prefix and a month code into a file path.
 * The structs are packed and their sizes and main offsets are checked at compile time, because
 * they are read and written as raw bytes. A header refers to its items and parcels by the position
 * of the first one and a count, and each of those carries the header's position back.
 * CDAVArquivoMes keeps the folder and prefix from which the month paths are built.
 */
#pragma once
// The DAV month files on disk: headers (JQDV, 208 bytes), items (JQID, 152
// bytes), parcels (JQPD, 32 bytes, the interface's own layout) and the
// sellers' messages (JQMD, zero-terminated texts). Names are the prefix, the
// year's last two digits and the month: JQDV1407.DAT holds the headers of
// July 2014 (the pre-sale files put the month first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/files/ZTArqEx_.h"

#pragma pack(push, 1)

// Existing month files hold these bytes as they stand, so a field can't be moved or resized. New
// data has to come out of the reserved areas, with the total kept at 208.
struct REG_DV_DISCO {
    int64_t vValorDescItens;          // 0
    int64_t vValorDescEspeciais;      // 8
    int64_t vValorAcrescimos;         // 16
    int64_t vValorTotal;              // 24
    // Position of the first item in the JQID file of the same month. The rest follow it directly,
    // iQtdItens in all; 0 means that there are none.
    uint32_t lPonteiroItens;          // 32
    uint32_t lPonteiroParcelas;       // 36
    // An offset of 0 means that the DAV has no message.
    uint32_t lPonteiroMensagem;       // 40  byte offset in JQMD
    uint32_t lNumeroCupom;            // 44
    uint32_t lPonteiroCliente;        // 48
    uint32_t lNumeroSeqDAV;           // 52
    uint32_t lCOORelatorio;           // 56
    uint8_t cReservado1[4];           // 60
    uint16_t iDataEmissaoCupom;       // 64
    uint16_t iDataEmissao;            // 66
    uint16_t iPonteiroVendedor;       // 68
    uint16_t iPonteiroECF;            // 70
    uint16_t iPonteiroCondPgto;       // 72
    uint16_t iQtdItens;               // 74
    uint16_t iQtdParcelas;            // 76
    uint16_t iDataUltimaAlteracao;    // 78
    uint16_t iDataImpressao;          // 80
    uint16_t iPonteiroFilial;         // 82
    uint8_t cReservado2[4];           // 84
    uint8_t cECFNF;                   // 88
    uint8_t cStatus;                  // 89
    // All 32 bytes may be in use, so it must be read with a length limit and not as a C string.
    char cChaveMD5[32];               // 90  hexadecimal digest, no terminator
    uint8_t cReservado3[86];          // 122
};
// These checks stop the build when an edit shifts a field, before any file could be written with
// the wrong layout.
static_assert(sizeof(REG_DV_DISCO) == 208);
static_assert(offsetof(REG_DV_DISCO, vValorAcrescimos) == 16);
static_assert(offsetof(REG_DV_DISCO, vValorTotal) == 24);
static_assert(offsetof(REG_DV_DISCO, lPonteiroItens) == 32);
static_assert(offsetof(REG_DV_DISCO, lPonteiroMensagem) == 40);
static_assert(offsetof(REG_DV_DISCO, lNumeroCupom) == 44);
static_assert(offsetof(REG_DV_DISCO, lNumeroSeqDAV) == 52);
static_assert(offsetof(REG_DV_DISCO, lCOORelatorio) == 56);
static_assert(offsetof(REG_DV_DISCO, iDataEmissaoCupom) == 64);
static_assert(offsetof(REG_DV_DISCO, iDataEmissao) == 66);
static_assert(offsetof(REG_DV_DISCO, iQtdItens) == 74);
static_assert(offsetof(REG_DV_DISCO, iDataUltimaAlteracao) == 78);
static_assert(offsetof(REG_DV_DISCO, iDataImpressao) == 80);
static_assert(offsetof(REG_DV_DISCO, iPonteiroFilial) == 82);
static_assert(offsetof(REG_DV_DISCO, cECFNF) == 88);
static_assert(offsetof(REG_DV_DISCO, cStatus) == 89);
static_assert(offsetof(REG_DV_DISCO, cChaveMD5) == 90);
static_assert(offsetof(REG_DV_DISCO, cReservado3) == 122);

// The packing matters here: vPIUnitaria starts at 102, which is not a multiple of 8, and normal
// alignment would move it and all that follows. Copy such a field by value instead of taking a
// pointer to it.
struct REG_ID_DISCO {
    int64_t vQuantidade;              // 0
    // With 8 decimals, a price of 1.50 is held as 150000000.
    int64_t vValorUnitario;           // 8   8 decimals
    int64_t vValorDescUnit;           // 16  8 decimals
    int64_t vValorAcresUnit;          // 24
    int64_t vValorFinalVenda;         // 32
    int64_t vValorIPI;                // 40
    uint32_t lPonteiroProduto;        // 48
    // Filled with the header's position when the list is written, whatever the client sent in it.
    uint32_t lPonteiroDAV;            // 52
    uint16_t iPonteiroItemGrade1;     // 56
    uint16_t iPonteiroItemGrade2;     // 58
    uint16_t iPonteiroItemGrade3;     // 60
    uint16_t iPonteiroLocalEstocagem; // 62
    uint16_t iPonteiroTabelaPrecos;   // 64
    uint8_t cDescontoEmPercentual;    // 66
    uint8_t cTipo;                    // 67
    uint32_t lPonteiroLoteES;         // 68
    uint32_t lPonteiroForLote;        // 72
    uint8_t cTipoProducao;            // 76
    // The converters copy at most 23 characters, so the last byte stays zero.
    char cComplemento[24];            // 77
    uint8_t cCancelado;               // 101
    int64_t vPIUnitaria;              // 102
    uint32_t lPonteiroControleFCI;    // 110
    uint8_t cReservado[37];           // 114
    int8_t ucConteudoImportado;       // 151
};
static_assert(sizeof(REG_ID_DISCO) == 152);
static_assert(offsetof(REG_ID_DISCO, lPonteiroProduto) == 48);
static_assert(offsetof(REG_ID_DISCO, lPonteiroDAV) == 52);
static_assert(offsetof(REG_ID_DISCO, iPonteiroItemGrade1) == 56);
static_assert(offsetof(REG_ID_DISCO, iPonteiroTabelaPrecos) == 64);
static_assert(offsetof(REG_ID_DISCO, cDescontoEmPercentual) == 66);
static_assert(offsetof(REG_ID_DISCO, cTipo) == 67);
static_assert(offsetof(REG_ID_DISCO, lPonteiroLoteES) == 68);
static_assert(offsetof(REG_ID_DISCO, lPonteiroForLote) == 72);
static_assert(offsetof(REG_ID_DISCO, cTipoProducao) == 76);
static_assert(offsetof(REG_ID_DISCO, cComplemento) == 77);
static_assert(offsetof(REG_ID_DISCO, cCancelado) == 101);
static_assert(offsetof(REG_ID_DISCO, vPIUnitaria) == 102);
static_assert(offsetof(REG_ID_DISCO, lPonteiroControleFCI) == 110);
static_assert(offsetof(REG_ID_DISCO, ucConteudoImportado) == 151);

#pragma pack(pop)

// One family of DAV month files by its prefix ("JQDV", "JQID", "JQPD", "JQMD").
class CDAVArquivoMes final : public CZTArqEx_ {
public:
    // The folder is used as given, with no separator added, so it must already end in one.
    CDAVArquivoMes(const std::string& pasta, const char* prefixo) : m_prefixo(prefixo) { SetPasta(pasta); }
    std::string GetPrefixo() const override { return m_prefixo; }
    // "<pasta><prefixo>YYMM.DAT"; empty for an MA outside the valid range.
    std::string CaminhoMes(uint16_t ma) const;
    // An invalid month code counts as a month that does not exist.
    bool ExisteMes(uint16_t ma) const;

private:
    std::string m_prefixo;
};
