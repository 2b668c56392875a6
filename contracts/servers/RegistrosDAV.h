#pragma once
// The sales auxiliary document (DAV) as the DAV server Horlan and its clients
// exchange it: the header with its items and parcels, the search filter and
// the lists the searches hand out. The header's first 610 bytes travel byte
// for byte; its item and parcel lists are vectors that the reader fills.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "contracts/servers/RegistrosAPL.h"  // _REG_POSICAO_PRODUTOPS

#pragma pack(push, 1)

// One item of a DAV. Unit price and unit discount carry 8 decimals; the other
// values 4.
struct tagREG_JQ_ITENS_DAVPS {
    int64_t vQuantidade;                    // 0
    int64_t vValorUnitario;                 // 8   8 decimals
    int64_t vValorDescUnit;                 // 16  8 decimals
    int64_t vValorAcresUnit;                // 24
    int64_t vValorFinalVenda;               // 32
    int64_t vValorIPI;                      // 40
    int64_t vPIUnitaria;                    // 48
    int32_t lPonteiroDAV;                   // 56  position of the owning header
    int32_t lPonteiroLoteES;                // 60
    int32_t lPonteiroForLote;               // 64
    int32_t lPonteiroControleFCI;           // 68
    _REG_POSICAO_PRODUTOPS regPosProduto;   // 72
    uint16_t iPonteiroLocalEstocagem;       // 82
    uint16_t iPonteiroTabelaPrecos;         // 84
    uint8_t cDescontoEmPercentual;          // 86
    uint8_t cTipo;                          // 87  0 product, other a service
    uint8_t cTipoProducao;                  // 88
    char cComplemento[24];                  // 89
    uint8_t cCancelado;                     // 113
    int8_t ucConteudoImportado;             // 114
    uint8_t cFiller[39];                    // 115
};
static_assert(sizeof(tagREG_JQ_ITENS_DAVPS) == 154);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, vPIUnitaria) == 48);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, lPonteiroDAV) == 56);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, lPonteiroControleFCI) == 68);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, regPosProduto) == 72);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, iPonteiroLocalEstocagem) == 82);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, iPonteiroTabelaPrecos) == 84);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, cTipo) == 87);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, cComplemento) == 89);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, cCancelado) == 113);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, ucConteudoImportado) == 114);
static_assert(offsetof(tagREG_JQ_ITENS_DAVPS, cFiller) == 115);

// One payment instalment of a DAV (the same bytes on disk).
struct tagREG_JQ_PARCELAS_DAVPS {
    int64_t vValorParcela;                  // 0
    int32_t lPonteiroDAV;                   // 8
    uint16_t iPonteiroFormaPgto;            // 12
    uint16_t iDataVencimento;               // 14
    uint8_t cFiller[16];                    // 16
};
static_assert(sizeof(tagREG_JQ_PARCELAS_DAVPS) == 32);
static_assert(offsetof(tagREG_JQ_PARCELAS_DAVPS, iDataVencimento) == 14);

// The header's fixed part. Note the order of the totals: the total precedes
// the surcharges here, the disk keeps them the other way round.
struct tagREG_JQ_DAVPS_FIXO {
    int64_t vValorDescItens;                // 0
    int64_t vValorDescEspeciais;            // 8
    int64_t vValorTotal;                    // 16
    int64_t vValorAcrescimos;               // 24
    uint16_t iDataEmissao;                  // 32  its month is the DAV's month
    uint16_t iDataUltimaAlteracao;          // 34
    uint16_t iDataEmissaoCupom;             // 36
    uint16_t iDataImpressao;                // 38
    uint16_t iPonteiroVendedor;             // 40
    uint16_t iPonteiroECF;                  // 42
    uint16_t iPonteiroCondPgto;             // 44
    uint16_t iQtdItens;                     // 46
    uint16_t iQtdParcelas;                  // 48
    uint16_t iPonteiroFilial;               // 50
    uint32_t lPonteiroItens;                // 52
    uint32_t lPonteiroParcelas;             // 56
    uint32_t lNumeroCupom;                  // 60  coupon emitted from it; 0 none
    uint32_t lCOORelatorio;                 // 64
    uint32_t lPosFisica;                    // 68  the DAV's position in its month
    uint32_t lPonteiroMensagem;             // 72
    uint32_t lNumeroSeqDAV;                 // 76  number within its branch
    uint32_t lPonteiroCliente;              // 80
    uint8_t cECFNF;                         // 84  0 no fiscal document yet
    uint8_t cStatus;                        // 85
    uint8_t cChaveMD5EhValida;              // 86  the reader's digest verdict
    char cMensagemVendedor[512];            // 87
    uint8_t cFiller[11];                    // 599
};
static_assert(sizeof(tagREG_JQ_DAVPS_FIXO) == 610);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, vValorTotal) == 16);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, vValorAcrescimos) == 24);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, iDataEmissao) == 32);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, iPonteiroFilial) == 50);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lPonteiroItens) == 52);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lNumeroCupom) == 60);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lCOORelatorio) == 64);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lPosFisica) == 68);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lPonteiroMensagem) == 72);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lNumeroSeqDAV) == 76);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, lPonteiroCliente) == 80);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, cECFNF) == 84);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, cStatus) == 85);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, cChaveMD5EhValida) == 86);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, cMensagemVendedor) == 87);
static_assert(offsetof(tagREG_JQ_DAVPS_FIXO, cFiller) == 599);

// The search filter of the DAV searches.
struct tagREG_FITLRO_JQ_DAVPS {
    uint32_t lNumeroDAV;                    // 0
    uint32_t lChaveDAV;                     // 4
    uint32_t lPonteiroCliente;              // 8
    uint16_t iMA;                           // 12
    uint16_t iDMAInicial;                   // 14
    uint16_t iDMAFinal;                     // 16
    uint16_t iPonteiroECF;                  // 18
    uint8_t cECFNF;                         // 20
    uint8_t cStatus;                        // 21
    uint8_t cFiller[10];                    // 22
};
static_assert(sizeof(tagREG_FITLRO_JQ_DAVPS) == 32);
static_assert(offsetof(tagREG_FITLRO_JQ_DAVPS, iMA) == 12);
static_assert(offsetof(tagREG_FITLRO_JQ_DAVPS, iPonteiroECF) == 18);
static_assert(offsetof(tagREG_FITLRO_JQ_DAVPS, cStatus) == 21);

#pragma pack(pop)

// A whole DAV. The two lists take the place of the pointers at 610 and 614;
// iQtdItens and iQtdParcelas still count them.
struct tagREG_JQ_DAVPS : tagREG_JQ_DAVPS_FIXO {
    std::vector<tagREG_JQ_ITENS_DAVPS> pRegItensDAVps;
    std::vector<tagREG_JQ_PARCELAS_DAVPS> pRegParcelasDAVps;

    tagREG_JQ_DAVPS_FIXO& Fixo() { return *this; }
    const tagREG_JQ_DAVPS_FIXO& Fixo() const { return *this; }
};

// Header positions in one month file (BuscaPonteiros).
struct tagREG_PTRS_JQ_DAVPS {
    int16_t iQtd = 0;
    std::vector<uint16_t> pPonteiros;
};
// A list of DAVs with their items and parcels.
struct tagREG_TAB_JQ_DAVPS {
    int32_t iQtd = 0;
    std::vector<tagREG_JQ_DAVPS> RegDAVps;
};
