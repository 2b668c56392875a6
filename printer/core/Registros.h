#pragma once
// The records that cross the printer layer's boundary: the till fills or reads
// them byte for byte, so their layouts are fixed (little-endian, packed).
#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

#pragma pack(push, 1)

// A tax rate: in the list of programmed rates (amount 0) and, with the day's
// total, in the reduction record.
struct _REG_JQIMP_ALIQUOTA {
    CY vValorAliquota;
    uint16_t iAliquota;   // hundredths of a per cent: 1800 = 18 %
    uint8_t cIndice;      // position in the printer, from 1
    char cEhICMS;         // 1 = ICMS, 0 = ISS
    uint8_t cFiller[4];
};

struct _REG_JQIMP_MEIO_PAGAMENTO {
    uint8_t cIndice;      // position in the printer, from 1
    uint8_t cVinculado;   // accepts a linked non-fiscal receipt
    char cDescricao[38];  // at most 30 characters, rest zero
};

struct _REG_JQIMP_TOTALIZADOR_NAO_FISCAL {
    CY vValor;
    char cDescricao[16];  // at most 15 characters
    uint8_t cIndice;      // position in the printer, from 1
    uint8_t cReservado[3];
    uint8_t cFiller[4];
};

struct _REG_JQIMP_ITEM_CUPOM {
    CY vPrecoUnitario;    // written back as the driver normalised it
    CY vQuantidade;       // written back as the driver normalised it
    CY vDesconto;         // written back as the driver normalised it
    CY vTotalItem;        // out: the change of the coupon's subtotal (0 when the sale fails)
    uint8_t cDescontoPercentual;   // the till's own: not used by the library
    char cCodigo[21];
    char cDescricao[251];
    char cUnidade[4];     // two characters used
    char cAliquota[6];    // the printer's tax code, five characters used
    uint8_t cQtdFracionada;    // quantity with three decimals, else whole
    uint8_t cPreco3Decimais;   // unit price with three decimals, else two
};

struct _REG_JQIMP_DADOS_REDUCAO_Z {
    CY vGrandeTotal;
    CY vVendaBruta;
    CY vValorContabil;
    CY vSubstituicaoICMS;
    CY vSubstituicaoISS;
    CY vIsentoICMS;
    CY vIsentoISS;
    CY vNaoIncidenciaICMS;
    CY vNaoIncidenciaISS;
    CY vAcrescimoICMS;
    CY vAcrescimoISS;
    CY vDescontoICMS;
    CY vDescontoISS;
    CY vCancelamentoICMS;
    CY vCancelamentoISS;
    uint32_t lContador1;  // COO of the reduction
    uint32_t lContador2;
    uint32_t lContador3;
    uint32_t lContador4;
    uint16_t iDataReducao;
    uint16_t iDataMovimento;   // 0 when the printer does not report it
    uint16_t iContador1;
    uint16_t iContador2;  // reduction counter (CRZ)
    uint16_t iContador3;
    uint16_t iContador4;
    uint16_t iContador5;
    uint8_t cReservado[2];
    _REG_JQIMP_ALIQUOTA aAliquotas[16];
    uint8_t cFiller[8];
};

// Company data of a Sintegra file; each text zero-padded.
struct _REG_JQIMP_PARAMETROS_SINTEGRA {
    char cRazaoSocial[41];
    char cEndereco[41];
    char cNumero[6];
    char cComplemento[31];
    char cBairro[21];
    char cCidade[31];
    char cCEP[9];
    char cUF[3];
    char cTelefone1[11];
    char cTelefone2[13];
    char cContato[25];
};

// Totals of an X reading for the operator-change report; the till zeroes it.
struct tagREG_REL_TROCA_OPERADOR {
    CY vGrandeTotal;
    CY vVendaBruta;
    CY vVendaLiquida;     // net of supplies and change
    CY vSuprimento;
    CY vSangria;
    CY vTroco;
    int32_t lHora;        // hhmmss
    int32_t lCOO;
    int32_t iData;        // day number
    uint8_t cReservado[12];
};

#pragma pack(pop)

static_assert(sizeof(_REG_JQIMP_ALIQUOTA) == 16);
static_assert(offsetof(_REG_JQIMP_ALIQUOTA, iAliquota) == 8);
static_assert(offsetof(_REG_JQIMP_ALIQUOTA, cIndice) == 10);
static_assert(offsetof(_REG_JQIMP_ALIQUOTA, cEhICMS) == 11);
static_assert(offsetof(_REG_JQIMP_ALIQUOTA, cFiller) == 12);

static_assert(sizeof(_REG_JQIMP_MEIO_PAGAMENTO) == 40);
static_assert(offsetof(_REG_JQIMP_MEIO_PAGAMENTO, cVinculado) == 1);
static_assert(offsetof(_REG_JQIMP_MEIO_PAGAMENTO, cDescricao) == 2);

static_assert(sizeof(_REG_JQIMP_TOTALIZADOR_NAO_FISCAL) == 32);
static_assert(offsetof(_REG_JQIMP_TOTALIZADOR_NAO_FISCAL, cDescricao) == 8);
static_assert(offsetof(_REG_JQIMP_TOTALIZADOR_NAO_FISCAL, cIndice) == 24);
static_assert(offsetof(_REG_JQIMP_TOTALIZADOR_NAO_FISCAL, cFiller) == 28);

static_assert(sizeof(_REG_JQIMP_ITEM_CUPOM) == 317);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, vQuantidade) == 8);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, vDesconto) == 16);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, vTotalItem) == 24);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cCodigo) == 33);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cDescricao) == 54);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cUnidade) == 305);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cAliquota) == 309);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cQtdFracionada) == 315);
static_assert(offsetof(_REG_JQIMP_ITEM_CUPOM, cPreco3Decimais) == 316);

static_assert(sizeof(_REG_JQIMP_DADOS_REDUCAO_Z) == 416);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vVendaBruta) == 8);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vValorContabil) == 16);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vSubstituicaoICMS) == 24);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vNaoIncidenciaISS) == 64);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vAcrescimoICMS) == 72);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vDescontoICMS) == 88);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, vCancelamentoISS) == 112);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, lContador1) == 120);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, iDataReducao) == 136);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, iDataMovimento) == 138);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, iContador1) == 140);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, iContador2) == 142);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, aAliquotas) == 152);
static_assert(offsetof(_REG_JQIMP_DADOS_REDUCAO_Z, cFiller) == 408);

static_assert(sizeof(_REG_JQIMP_PARAMETROS_SINTEGRA) == 232);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cEndereco) == 41);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cNumero) == 82);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cComplemento) == 88);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cBairro) == 119);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cCidade) == 140);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cCEP) == 171);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cUF) == 180);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cTelefone1) == 183);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cTelefone2) == 194);
static_assert(offsetof(_REG_JQIMP_PARAMETROS_SINTEGRA, cContato) == 207);

static_assert(sizeof(tagREG_REL_TROCA_OPERADOR) == 72);
static_assert(offsetof(tagREG_REL_TROCA_OPERADOR, vTroco) == 40);
static_assert(offsetof(tagREG_REL_TROCA_OPERADOR, lHora) == 48);
static_assert(offsetof(tagREG_REL_TROCA_OPERADOR, lCOO) == 52);
static_assert(offsetof(tagREG_REL_TROCA_OPERADOR, iData) == 56);
