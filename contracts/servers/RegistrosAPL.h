#pragma once
// The pre-sale ("pré-venda") as the till, the bridge and the pre-sale server
// exchange it: the header with its items and parcels. The header's first 600
// bytes travel and are stored byte for byte; its item and parcel lists are
// vectors that the reader fills, so nobody frees them by hand.
#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)

// Where an item's product (or service) and its grade items are.
struct _REG_POSICAO_PRODUTOPS {
    uint32_t lPonteiroProduto;          // 0
    uint16_t iPonteiroItemGrade1;       // 4
    uint16_t iPonteiroItemGrade2;       // 6
    uint16_t iPonteiroItemGrade3;       // 8
};
static_assert(sizeof(_REG_POSICAO_PRODUTOPS) == 10);

// One item of a pre-sale. Unit price and unit discount carry 8 decimals;
// the other values 4.
struct tagREG_JQ_ITENS_APLPS {
    int64_t vQuantidade;                // 0
    int64_t vValorUnitario;             // 8   8 decimals
    int64_t vValorAcreUnit;             // 16
    int64_t vValorDescUnit;             // 24  8 decimals
    int64_t vValorFinalVenda;           // 32
    int64_t vValorTotalIPI;             // 40
    int64_t vValorIPI;                  // 48
    int64_t vPIUnitaria;                // 56
    int32_t lPonteiroAPL;               // 64
    int32_t lPonteiroLoteES;            // 68
    int32_t lPonteiroForLote;           // 72
    int32_t lPonteiroControleFCI;       // 76
    _REG_POSICAO_PRODUTOPS regPosProduto;   // 80
    uint16_t usPercentualIPI;           // 90
    uint16_t iTabPreco;                 // 92
    uint16_t iPonteiroLocalEstocagem;   // 94
    uint16_t iPonteiroTabelaPrecos;     // 96
    uint8_t cDescontoEmPercentual;      // 98
    uint8_t cTipo;                      // 99  1 service
    uint8_t ucIPIEmPercentual;          // 100
    uint8_t ucSomarIPIValorUnitario;    // 101
    uint8_t cTipoProducao;              // 102
    char cComplemento[16];              // 103
    uint8_t cCancelado;                 // 119
    int8_t ucConteudoImportado;         // 120
    uint8_t cFiller[7];                 // 121
};
static_assert(sizeof(tagREG_JQ_ITENS_APLPS) == 128);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, vValorTotalIPI) == 40);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, lPonteiroAPL) == 64);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, regPosProduto) == 80);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, usPercentualIPI) == 90);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, iPonteiroTabelaPrecos) == 96);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, cDescontoEmPercentual) == 98);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, cTipo) == 99);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, cComplemento) == 103);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, cCancelado) == 119);
static_assert(offsetof(tagREG_JQ_ITENS_APLPS, ucConteudoImportado) == 120);

// One payment instalment of a pre-sale.
struct tagREG_JQ_PARCELAS_APLPS {
    int64_t vValorParcela;              // 0
    int32_t lPonteiroAPL;               // 8
    uint16_t iPonteiroFormaPgto;        // 12
    uint16_t iDataVencimento;           // 14
    uint8_t cFiller[16];                // 16
};
static_assert(sizeof(tagREG_JQ_PARCELAS_APLPS) == 32);
static_assert(offsetof(tagREG_JQ_PARCELAS_APLPS, iPonteiroFormaPgto) == 12);
static_assert(offsetof(tagREG_JQ_PARCELAS_APLPS, iDataVencimento) == 14);

// The header's fixed part: what is copied, stored and compared byte for byte.
struct tagREG_JQ_APLPS_FIXO {
    int64_t vValorDescItens;            // 0
    int64_t vValorDescEspeciais;        // 8
    int64_t vValorAcrescimos;           // 16
    int64_t vValorTotal;                // 24
    uint16_t iDataEmissao;              // 32  its month is the pre-sale's month
    uint16_t iDataUltimaAlteracao;      // 34
    uint16_t iDataEmissaoCupom;         // 36
    uint16_t iDataImpressao;            // 38
    uint16_t iPonteiroVendedor;         // 40
    uint16_t iPonteiroECF;              // 42
    uint16_t iPonteiroCondPgto;         // 44
    uint16_t iQtdItens;                 // 46
    uint16_t iQtdParcelas;              // 48
    uint16_t iPonteiroFilial;           // 50
    uint32_t lPonteiroItens;            // 52
    uint32_t lPonteiroParcelas;         // 56
    uint32_t lNumeroCupom;              // 60  COO of the coupon issued from it
    uint32_t lPosFisica;                // 64  the pre-sale's position in its month
    uint32_t lPonteiroMensagem;         // 68
    uint32_t lNumeroSeqAPL;             // 72
    uint32_t lChavePedido;              // 76  the order it came from; 0 none
    uint32_t lPonteiroCliente;          // 80
    char cMensagemVendedor[512];        // 84
    uint8_t cECFNF;                     // 596 0 none yet, 1 fiscal coupon, other a fiscal note
    uint8_t cStatus;                    // 597 0 open, 1 deleted, 2 cancelled, 3 cancelled by the Z reduction
    uint8_t cMesclado;                  // 598
    uint8_t cFiller;                    // 599
};
static_assert(sizeof(tagREG_JQ_APLPS_FIXO) == 600);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, vValorDescItens) == 0);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, vValorDescEspeciais) == 8);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, vValorAcrescimos) == 16);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, vValorTotal) == 24);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iDataEmissao) == 32);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iDataUltimaAlteracao) == 34);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iDataEmissaoCupom) == 36);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iDataImpressao) == 38);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iPonteiroVendedor) == 40);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iPonteiroECF) == 42);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iPonteiroCondPgto) == 44);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iQtdItens) == 46);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iQtdParcelas) == 48);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, iPonteiroFilial) == 50);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lPonteiroItens) == 52);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lPonteiroParcelas) == 56);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lNumeroCupom) == 60);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lPosFisica) == 64);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lPonteiroMensagem) == 68);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lNumeroSeqAPL) == 72);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lChavePedido) == 76);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, lPonteiroCliente) == 80);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, cMensagemVendedor) == 84);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, cECFNF) == 596);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, cStatus) == 597);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, cMesclado) == 598);
static_assert(offsetof(tagREG_JQ_APLPS_FIXO, cFiller) == 599);

#pragma pack(pop)

// A whole pre-sale. The two lists take the place of the pointers that
// followed byte 599; iQtdItens and iQtdParcelas still count them.
struct tagREG_JQ_APLPS : tagREG_JQ_APLPS_FIXO {
    std::vector<tagREG_JQ_ITENS_APLPS> pRegItensAPLps;
    std::vector<tagREG_JQ_PARCELAS_APLPS> pRegParcelasAPLps;

    tagREG_JQ_APLPS_FIXO& Fixo() { return *this; }
    const tagREG_JQ_APLPS_FIXO& Fixo() const { return *this; }
};
