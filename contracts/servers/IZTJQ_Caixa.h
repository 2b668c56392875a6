/*
 * Defines the byte layouts and the calling glue for reading and writing coupons on the cash
 * server. Packed structs hold the fixed part of a record; where such a record owns lists, a
 * derived struct adds them as vectors, and its ZtComEscreve and ZtComLe specialisations move the
 * fixed bytes first and the lists after. Containers without a packed part name their members
 * through ZtComCampos instead. A call on the proxy becomes Chama with the method's number, which
 * must agree with the metodos table. Counts are stored beside the lists they count, so whoever
 * fills a list sets both.
 */
#pragma once
// The cash server's interface IZTJQ_Caixa (Bolvar): its identifiers, the
// coupon records that the master-data server reads, and its 26 methods in the
// order of its function table. Every record is laid out field by field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "contracts/servers/RegistrosAPL.h"
#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

// Only the last digit of the first field separates the class, interface, library and application
// identifiers (0 to 3).
constexpr CLSID CLSID_ZTJQ_Caixa = {0x3B5C2A20, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x02}};
constexpr IID IID_IZTJQ_Caixa = {0x3B5C2A21, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x02}};
constexpr GUID LIBID_BOLVARLib = {0x3B5C2A22, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x02}};
constexpr GUID APPID_BOLVAR = {0x3B5C2A23, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x02}};

#pragma pack(push, 1)

// One cheque of an instalment (352 bytes).
struct tagREG_JQ_CX_CP_CHQPS {
    int64_t vValorCheque;          // 0
    int32_t lPonteiroParcela;      // 8
    int32_t lPosFisica;            // 12
    int32_t lPonteiroCupom;        // 16
    uint16_t iDataDisponivel;      // 20
    uint16_t iPonteiroFormaPgto;   // 22
    char cCidade[32];              // 24
    char cMensagem[128];           // 56
    char cCodBanco[6];             // 184
    char cAgencia[8];              // 190
    char cConta[16];               // 198
    char cSerie[8];                // 214
    char cNrCheque[8];             // 222
    char cTitular[32];             // 230
    // Room for a formatted CNPJ, 18 characters in the pattern 00.000.000/0000-00, and a
    // terminator; a formatted CPF takes 14.
    char cCNPJ_CPF[20];            // 262
    char cTelefone[26];            // 282
    uint8_t cIntegrouFinanceiro;   // 308
    // Brings the record to its size, 309 + 43 = 352. A new field has to be carved out of these
    // bytes so that the earlier offsets stay put.
    uint8_t cFiller[43];           // 309
};
static_assert(sizeof(tagREG_JQ_CX_CP_CHQPS) == 352);
// These three offsets frame the text block: it starts at 24, its last field at 282, and the first
// byte after it is 282 + 26 = 308. A changed array length in between shows up here.
static_assert(offsetof(tagREG_JQ_CX_CP_CHQPS, cCidade) == 24);
static_assert(offsetof(tagREG_JQ_CX_CP_CHQPS, cTelefone) == 282);
static_assert(offsetof(tagREG_JQ_CX_CP_CHQPS, cIntegrouFinanceiro) == 308);

// One instalment, up to its cheque list (40 bytes of the 44).
struct tagREG_JQ_CX_CPPS_FIXO {
    int64_t vValorParcela;         // 0
    int64_t vValorRecebido;        // 8
    int32_t lPonteiroCupom;        // 16
    int32_t lPosFisica;            // 20
    uint32_t lPonteiroCHQ;         // 24
    // Has to match the length of the vector in the derived struct; 16 bits allow 65535 cheques.
    uint16_t iQtdCHQ;              // 28
    uint16_t iPonteiroFormaPgto;   // 30
    uint16_t iDataVencimento;      // 32
    uint8_t cIntegrouFinanceiro;   // 34
    uint8_t cCreditoDebito;        // 35
    uint32_t lPonteiroOperadora;   // 36
};
// The 4 bytes short of 44 are the list's place in the full record. Here the list is a vector of
// the derived struct and travels after these bytes.
static_assert(sizeof(tagREG_JQ_CX_CPPS_FIXO) == 40);
static_assert(offsetof(tagREG_JQ_CX_CPPS_FIXO, iQtdCHQ) == 28);
static_assert(offsetof(tagREG_JQ_CX_CPPS_FIXO, lPonteiroOperadora) == 36);

// One coupon item (164 bytes).
struct tagREG_JQ_CX_CIPS {
    int64_t vQuantidade;           // 0
    // Scaled by 100000000, so a price of 12.50 is held as 1250000000. At this scale an int64_t
    // reaches about 92 billion, but a product of two such values overflows early: 30.00 times
    // 40.00 gives 1.2e19 before scaling down, above the limit of about 9.2e18.
    int64_t vValorUnitario;        // 8   8 decimals
    int64_t vValorDescUnit;        // 16  8 decimals
    int64_t vValorAcreUnit;        // 24
    // Already covers the quantity of the line. Sums add it as it stands; multiplying it by
    // vQuantidade would count the quantity twice.
    int64_t vValorFinalVenda;      // 32  8 decimals, the whole line
    int64_t vValorTotalIPI;        // 40
    int64_t vAliquota;             // 48
    int64_t vPIUnitaria;           // 56
    int32_t lPonteiroLoteES;       // 64
    int32_t lPonteiroForLote;      // 68
    int32_t lPonteiroPisCofins;    // 72
    int32_t lPonteiroControleFCI;  // 76
    uint32_t lPonteiroCupom;       // 80
    uint32_t lPosFisica;           // 84
    uint32_t lPonteiroProdutoKit;  // 88
    // Takes 10 bytes, 92 to 102. The same type is embedded in four records of this header, so a
    // change to its size moves the fields after it in each of them and trips their assertions.
    _REG_POSICAO_PRODUTOPS regPosProduto;  // 92
    uint16_t iPonteiroTabelaPrecos;        // 102
    uint16_t iPonteiroLocalEstocagem;      // 104
    uint8_t cFiller0[6];           // 106
    uint8_t cStatus;               // 112
    uint8_t cDescontoEmPercentual; // 113
    uint8_t cIntegrouEstoque;      // 114
    uint8_t cTipo;                 // 115 0 product, 1 service
    uint8_t cChaveMD5EhValida;     // 116
    uint8_t cFiller1[2];           // 117
    // The one signed byte of this record. Keep int8_t when copying it: through a uint8_t, -1 would
    // turn into 255.
    int8_t ucConteudoImportado;    // 119
    uint8_t cTipoProducao;         // 120
    uint8_t cTipoAliquota;         // 121
    uint8_t cSitTributariaECF;     // 122
    uint8_t cFiller2[5];           // 123
    char cComplemento[16];         // 128
    uint8_t cFiller[20];           // 144
};
// 164 is not a multiple of 8. Without the one-byte packing the int64_t fields would make the
// compiler round the size up to 168, and in a list each item after the first would be out of
// place.
static_assert(sizeof(tagREG_JQ_CX_CIPS) == 164);
static_assert(offsetof(tagREG_JQ_CX_CIPS, regPosProduto) == 92);
static_assert(offsetof(tagREG_JQ_CX_CIPS, cStatus) == 112);
static_assert(offsetof(tagREG_JQ_CX_CIPS, ucConteudoImportado) == 119);
static_assert(offsetof(tagREG_JQ_CX_CIPS, cComplemento) == 128);

// The coupon header up to its item list (168 bytes of the 176).
struct tagREG_JQ_CX_CCPS_FIXO {
    int64_t vValorDescItens;          // 0
    int64_t vValorDescEspeciais;      // 8
    int64_t vValorAcrescimos;         // 16
    int64_t vValorTotal;              // 24
    int64_t vValorRecebido;           // 32
    int64_t vValorDescCondPagamento;  // 40
    uint32_t lNumeroCupom;            // 48
    uint32_t lNumeroCCF;              // 52
    uint32_t lNumeroGNF;              // 56
    uint32_t lPonteiroItens;          // 60
    uint32_t lPonteiroParcelas;       // 64
    uint32_t lPonteiroMensagem;       // 68
    uint32_t lPosChave;               // 72
    uint32_t lHoraEmissao;            // 76
    uint32_t lPosFisica;              // 80
    uint32_t lNrSeqUnico;             // 84
    uint32_t lPonteiroCliente;        // 88
    uint32_t lPonteiroInfoRVM;        // 92
    uint16_t iPonteiroFilial;         // 96
    uint16_t iDataChave;              // 98
    uint16_t iDataMovimento;          // 100
    uint16_t iDataEmissao;            // 102
    uint16_t iPonteiroVendedor;       // 104
    uint16_t iPonteiroECF;            // 106
    uint16_t iPonteiroCondicoesPgto;  // 108
    uint16_t iQtdItens;               // 110
    uint16_t iQtdParcelas;            // 112
    uint8_t cStatus;                  // 114
    uint8_t cOrigem;                  // 115
    uint8_t cEmitiuNotaFiscal;        // 116
    uint8_t cIntegrouFinanceiro;      // 117
    uint8_t cPessoaFisJur;            // 118
    char cCPF_CNPJ[20];               // 119
    // Holds 20 characters and a terminator; longer names have to be cut before they are copied in.
    char szNomeConsumidor[21];        // 139
    uint8_t cGerarNSU;                // 160
    uint8_t cChaveMD5EhValida;        // 161
    uint8_t cFiller[6];               // 162
};
// The fields run from wide to narrow, which gives the checkpoints below: 6 fields of 8 bytes end
// at 48, 12 of 4 bytes at 96, and 9 of 2 bytes at 114, where the single bytes begin.
static_assert(sizeof(tagREG_JQ_CX_CCPS_FIXO) == 168);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, lNumeroCupom) == 48);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, lPonteiroInfoRVM) == 92);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, iPonteiroFilial) == 96);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, iQtdParcelas) == 112);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, cStatus) == 114);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, cCPF_CNPJ) == 119);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, szNomeConsumidor) == 139);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, cGerarNSU) == 160);
static_assert(offsetof(tagREG_JQ_CX_CCPS_FIXO, cFiller) == 162);

// The search filter (78 bytes).
struct tagREG_FITLRO_JQ_CX_CCPS {
    uint32_t lCupomInicial;            // 0
    uint32_t lCupomFinal;              // 4
    uint32_t lPosServico;              // 8
    _REG_POSICAO_PRODUTOPS regPosProduto;  // 12
    uint16_t iDMA;                     // 22
    uint16_t iDataInicial;             // 24
    uint16_t iDataFinal;               // 26
    uint16_t iPonteiroVendedor;        // 28
    // Starts at 30, which is not a multiple of 4; with natural alignment it would move to 32 and
    // push the rest along. Copy the value out instead of keeping a uint32_t pointer to it, since
    // the address may be misaligned.
    uint32_t lPonteiroCliente;         // 30
    uint32_t lPonteiroRepresentante;   // 34
    uint16_t iPonteiroFilial;          // 38
    uint16_t iPonteiroECF;             // 40
    uint16_t iPonteiroTabelaPrecosPro; // 42
    uint16_t iPonteiroTabelaPrecosSer; // 44
    char cClassificacao[22];           // 46
    uint8_t cMostrarTotalPeriodo;      // 68
    uint8_t cMostrarFormasPgto;        // 69
    uint8_t cMostrarCancelados;        // 70
    uint8_t cOrigem;                   // 71
    uint8_t cMostrarIntegrados;        // 72
    uint8_t cMostrarTotalAliquotas;    // 73
    uint8_t cSitTributariaECF;         // 74
    uint8_t cMostrarDetalhesCheques;   // 75
    uint8_t cFiller[2];                // 76
};
// The last used byte is 75 and two filler bytes complete the 78. Without packing, the 32-bit
// fields would force a multiple of 4.
static_assert(sizeof(tagREG_FITLRO_JQ_CX_CCPS) == 78);
static_assert(offsetof(tagREG_FITLRO_JQ_CX_CCPS, iDMA) == 22);
static_assert(offsetof(tagREG_FITLRO_JQ_CX_CCPS, lPonteiroCliente) == 30);
static_assert(offsetof(tagREG_FITLRO_JQ_CX_CCPS, iPonteiroECF) == 40);
static_assert(offsetof(tagREG_FITLRO_JQ_CX_CCPS, cClassificacao) == 46);
static_assert(offsetof(tagREG_FITLRO_JQ_CX_CCPS, cMostrarTotalPeriodo) == 68);

// --- Sales history and the invoice report's keys
// The history's filter (12 bytes).
struct tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS {
    uint16_t iDataInicial;               // 0
    uint16_t iDataFinal;                 // 2
    uint16_t iDMA;                       // 4
    int8_t bLerInformacoesComerciais;    // 6
    int8_t bLerUltimasCompras;           // 7
    int32_t lPonteiroCliente;            // 8
};
static_assert(sizeof(tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS) == 12);
static_assert(offsetof(tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS, lPonteiroCliente) == 8);
// One product bought (50 bytes).
struct tagREG_HV_HISTORICO_VENDAS_PRODPS {
    _REG_POSICAO_PRODUTOPS regPosProduto;  // 0
    // Starts at 10, off its natural boundary, and as entries are 50 bytes long the alignment also
    // changes along the list: the second entry has this field at 60, the third at 110. Unpacked,
    // the record would grow to 56 bytes.
    int64_t vQuantidadeProduto;            // 10
    int64_t vValorTotalProdutos;           // 18
    int64_t vFiller[3];                    // 26
};
static_assert(sizeof(tagREG_HV_HISTORICO_VENDAS_PRODPS) == 50);
static_assert(offsetof(tagREG_HV_HISTORICO_VENDAS_PRODPS, vValorTotalProdutos) == 18);
// One of the last documents (56 bytes).
struct tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS {
    int32_t lNrDocumento;              // 0
    uint16_t iDMA;                     // 4
    char cDocumento[16];               // 6
    uint16_t iFilial;                  // 22
    uint16_t iDataEmissao;             // 24
    uint16_t iDataSaida;               // 26
    // At 28 only because of the packing; an int64_t would otherwise start at 32. The 32-bit fields
    // at 46 and 50 are off their boundaries for the same reason.
    int64_t vValorVenda;               // 28
    int64_t vValorDescontos;           // 36
    uint16_t iPonteiroVendedor;        // 44
    int32_t lPonteiroRepresentante;    // 46
    int32_t lChaveCompostaNF;          // 50
    uint16_t iPtrECF;                  // 54
};
static_assert(sizeof(tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS) == 56);
static_assert(offsetof(tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS, vValorVenda) == 28);
static_assert(offsetof(tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS, iPtrECF) == 54);
// A product or service of the invoice report's selection (12 bytes).
struct tagREG_REL_PRODUTOS_SERVICOS {
    _REG_POSICAO_PRODUTOPS regPosProduto;  // 0
    uint8_t bEhProduto;                    // 10
    uint8_t bEhClasse;                     // 11
};
// The two flag bytes follow the 10-byte position directly, so the 12 bytes contain no filler.
static_assert(sizeof(tagREG_REL_PRODUTOS_SERVICOS) == 12);
struct tagREG_REL_NATUREZAS {
    char cCodigoFiscal[22];
};
static_assert(sizeof(tagREG_REL_NATUREZAS) == 22);
// Four bytes like the movement key below, but a type of its own, so a list of customers cannot be
// assigned to a list of movement keys by mistake.
struct tagREG_REL_CLIENTES {
    int32_t lPosicaoCliente;
};
static_assert(sizeof(tagREG_REL_CLIENTES) == 4);
// Serves two lists of the selection, invoices and orders. An entry does not say which kind it is;
// only the list that holds it does.
struct tagREG_HV_REL_VENDAS_CHAVES_NFS_PEDIDOS_PS {
    int32_t lChaveMovimento;
};
static_assert(sizeof(tagREG_HV_REL_VENDAS_CHAVES_NFS_PEDIDOS_PS) == 4);
// The invoice report's selection, up to its lists (892 bytes).
struct tagREG_REL_NOTA_FISCALPS_FIXO {
    char cArquivoTexto[250];                 // 0
    char cNomeEmpresa[200];                  // 250
    char cArquivoSelecionado[250];           // 450
    // The three texts before it take 250 + 200 + 250 = 700 bytes, so the numbers begin on a
    // multiple of 4. Changing a text length moves every number after it.
    int32_t lChavePedido;                    // 700
    int32_t lPonteiroClienteFornecedor;      // 704
    int32_t lPonteiroRepresentante;          // 708
    int32_t lPonteiroTransportadora;         // 712
    int32_t lPonteiroFornecedor;             // 716
    int32_t lPonteiroClassificacao;          // 720
    int32_t lPonteiroGerencial;              // 724
    int32_t lFiller[3];                      // 728
    uint16_t iDataInicial;                   // 740
    uint16_t iDataFinal;                     // 742
    // The five list counts are not adjacent: this one and the next are at 744 and 746, the other
    // three at 762, 764 and 766. Set all five when the vectors are filled; a list left empty needs
    // a count of 0.
    uint16_t iQuantidadeProdutosServicos;    // 744
    uint16_t iQuantidadeNaturezas;           // 746
    uint16_t iFilial;                        // 748
    uint16_t iPonteiroVendedor;              // 750
    uint16_t iVencimentoParcelaInicial;      // 752
    uint16_t iVencimentoParcelaFinal;        // 754
    uint16_t iPonteiroCategoria1;            // 756
    uint16_t iPonteiroCategoria2;            // 758
    uint16_t iPonteiroCategoria3;            // 760
    uint16_t iQuantidadeClientes;            // 762
    uint16_t iQuantidadeNotasFiscais;        // 764
    uint16_t iQuantidadePedidos;             // 766
    uint16_t iMunicipio;                     // 768
    // These 6 bytes carry the record from 770 to 776, where the one-byte options start.
    uint16_t iFiller[3];                     // 770
    uint8_t cFormatoDatas;                   // 776
    uint8_t cFormatacaoParcelas;             // 777
    uint8_t cTipoRelatorio;                  // 778
    uint8_t cExibirInfoECF;                  // 779
    uint8_t cDesconsiderarFrete;             // 780
    uint8_t cDataEntregaMesRelatorio;        // 781
    uint8_t cConsiderarCFOPsVenda;           // 782
    uint8_t cTipoPeriodo;                    // 783
    uint8_t cTipoPercentual;                 // 784
    uint8_t cTotalizar;                      // 785
    uint8_t cConsiderarPeriodoCompleto;      // 786
    uint8_t cSuprimirClientesInativos;       // 787
    // The two-letter abbreviation of a Brazilian state and its terminator use three of the four
    // bytes.
    char szSiglaEstado[4];                   // 788
    uint8_t cListarGradesSubordinadas;       // 792
    // A further one-byte option would go at 793, with this filler cut to 98, so that 793 + 1 + 98
    // is still 892.
    uint8_t cFiller[99];                     // 793
};
static_assert(sizeof(tagREG_REL_NOTA_FISCALPS_FIXO) == 892);
static_assert(offsetof(tagREG_REL_NOTA_FISCALPS_FIXO, lChavePedido) == 700);
static_assert(offsetof(tagREG_REL_NOTA_FISCALPS_FIXO, iDataInicial) == 740);
static_assert(offsetof(tagREG_REL_NOTA_FISCALPS_FIXO, iPonteiroVendedor) == 750);
static_assert(offsetof(tagREG_REL_NOTA_FISCALPS_FIXO, cListarGradesSubordinadas) == 792);
// One key of the invoice report (12 bytes).
struct tagREG_HV_REL_NOTA_FISCAL_CHAVE_PS {
    int32_t lPonteiroMovimento;   // 0
    uint16_t iDMA;                // 4
    // Starts at 6 because of the packing. Unpacked it would move to 8 and the key would grow from
    // 12 to 16 bytes, so a list of keys would no longer line up.
    int32_t lHora;                // 6
    uint8_t iModulo;              // 10
    uint8_t cFiller;              // 11
};
static_assert(sizeof(tagREG_HV_REL_NOTA_FISCAL_CHAVE_PS) == 12);
// --- end of sales history and the invoice report's keys
// Manual-sale information of a coupon (34 bytes).
struct REG_JQ_CX_INFO_RVM_PS {
    uint32_t lPonteiroCupom;       // 0
    uint32_t lNumeroInicial;       // 4
    uint32_t lNumeroFinal;         // 8
    uint16_t iPonteiroDocumento;   // 12
    uint16_t iDataNota;            // 14
    uint8_t cSituacao;             // 16
    uint8_t cFiller[17];           // 17
};
// 34 is not a multiple of 4, so this size also depends on the packing; the compiler would
// otherwise round it up to 36.
static_assert(sizeof(REG_JQ_CX_INFO_RVM_PS) == 34);
static_assert(offsetof(REG_JQ_CX_INFO_RVM_PS, iDataNota) == 14);
static_assert(offsetof(REG_JQ_CX_INFO_RVM_PS, cSituacao) == 16);
// The position alone does not identify a record: iDMA belongs to the key, so keep and compare
// both. Packing holds it at 6 bytes; otherwise lPos would start at 4 and the key would take 8.
struct KEY_PIS_COFINS {
    uint16_t iDMA;   // 0
    uint32_t lPos;   // 2
};
static_assert(sizeof(KEY_PIS_COFINS) == 6);
// One half of an item's PIS/COFINS pair (36 bytes).
struct REG_JQ_PIS_COFINS_PS {
    int64_t vImposto;              // 0
    int64_t vBaseCalculo;          // 8
    uint32_t lConta;               // 16
    // 1.65% is held as 165 and 7.60% as 760. To apply a rate, multiply first and then divide by
    // 10000: a base of 200.00 at 165 gives 3.30, whereas dividing the integer rate first would
    // give 0.
    uint16_t iAliquota;            // 20 hundredths of a percent
    uint16_t iCST;                 // 22
    // Repeats what the place in the pair already says, so when filling a pair set 0 in its pis
    // half and 1 in its cofins half.
    uint8_t bPisOuCofins;          // 24 0 PIS, 1 COFINS
    uint8_t filler[11];            // 25
};
static_assert(sizeof(REG_JQ_PIS_COFINS_PS) == 36);
static_assert(offsetof(REG_JQ_PIS_COFINS_PS, iAliquota) == 20);
static_assert(offsetof(REG_JQ_PIS_COFINS_PS, bPisOuCofins) == 24);
// The PIS and COFINS of one item (72 bytes).
struct REG_JQ_PIS_COFINS_ITEM_PS {
    REG_JQ_PIS_COFINS_PS pis;      // 0
    // Begins right after the 36 bytes of the first half. Unpacked, the int64_t fields would round
    // each half up to 40 and this one would start there.
    REG_JQ_PIS_COFINS_PS cofins;   // 36
};
static_assert(sizeof(REG_JQ_PIS_COFINS_ITEM_PS) == 72);
static_assert(offsetof(REG_JQ_PIS_COFINS_ITEM_PS, cofins) == 36);

#pragma pack(pop)

// An instalment with its cheques; iQtdCHQ still counts them.
struct tagREG_JQ_CX_CPPS : tagREG_JQ_CX_CPPS_FIXO {
    std::vector<tagREG_JQ_CX_CP_CHQPS> pRegChequesParcelasCXps;
};
// A coupon with its items and instalments; iQtdItens and iQtdParcelas count them.
struct tagREG_JQ_CX_CCPS : tagREG_JQ_CX_CCPS_FIXO {
    std::vector<tagREG_JQ_CX_CIPS> pRegItensCXps;
    std::vector<tagREG_JQ_CX_CPPS> pRegParcelasCXps;
};
// A list of coupons.
struct tagREG_TAB_JQ_CX_CCPS {
    int32_t iQtd = 0;
    std::vector<tagREG_JQ_CX_CCPS> RegCXCCPs;
};
// Header positions of one day.
struct tagREG_PTRS_JQ_CXCCPS {
    int16_t iQtd = 0;
    std::vector<uint16_t> pPonteiros;
};

// --- Sales history and the invoice report's keys: the records with lists.
// A customer's history; the counts still count the lists.
struct tagREG_HV_HISTORICO_VENDAS_ECFPS {
    int32_t iQtdCompras = 0;
    int64_t vValorVendas = 0;
    uint16_t iQuantidadeProdutos = 0;
    std::vector<tagREG_HV_HISTORICO_VENDAS_PRODPS> pRegProds;
    uint16_t iQuantidadeDocumentos = 0;
    std::vector<tagREG_HV_HISTORICO_VENDAS_DOCUMENTOSPS> pRegDocs;
};
template <>
struct ZtComCampos<tagREG_HV_HISTORICO_VENDAS_ECFPS> {
    using R = tagREG_HV_HISTORICO_VENDAS_ECFPS;
    // Names the members in declaration order, each count just before its list. A member added to
    // the struct has to be added here as well, or the generic code is not told about it.
    static constexpr auto campos = std::make_tuple(&R::iQtdCompras, &R::vValorVendas, &R::iQuantidadeProdutos,
                                                   &R::pRegProds, &R::iQuantidadeDocumentos, &R::pRegDocs);
};
// The invoice report's selection with its lists (each count field counts its list).
struct tagREG_REL_NOTA_FISCALPS : tagREG_REL_NOTA_FISCALPS_FIXO {
    // The empty braces zero the 892 fixed bytes, since the base has no initialisers. Selections
    // the caller leaves alone, list counts and filler start at 0; otherwise leftover memory would
    // be sent along with the record.
    tagREG_REL_NOTA_FISCALPS() : tagREG_REL_NOTA_FISCALPS_FIXO{} {}
    std::vector<tagREG_REL_PRODUTOS_SERVICOS> pRegRelProdutoServicos;
    std::vector<tagREG_REL_NATUREZAS> pRegRelNaturezas;
    std::vector<tagREG_REL_CLIENTES> pRegRelClientes;
    std::vector<tagREG_HV_REL_VENDAS_CHAVES_NFS_PEDIDOS_PS> pRegRelNotasFiscais;
    std::vector<tagREG_HV_REL_VENDAS_CHAVES_NFS_PEDIDOS_PS> pRegRelPedidos;
};
template <>
inline void ZtComEscreve<tagREG_REL_NOTA_FISCALPS>(CZtComEscrita& w, const tagREG_REL_NOTA_FISCALPS& v) {
    // Goes through the base type to reach the writer of the plain bytes; with v itself the call
    // would come back here.
    ZtComEscreve(w, static_cast<const tagREG_REL_NOTA_FISCALPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegRelProdutoServicos);
    ZtComEscreve(w, v.pRegRelNaturezas);
    ZtComEscreve(w, v.pRegRelClientes);
    // This list and the next have the same element type. Swapping them on one side alone would
    // still compile, and invoices would arrive as orders.
    ZtComEscreve(w, v.pRegRelNotasFiscais);
    ZtComEscreve(w, v.pRegRelPedidos);
}
template <>
inline bool ZtComLe<tagREG_REL_NOTA_FISCALPS>(CZtComLeitura& r, tagREG_REL_NOTA_FISCALPS& v) {
    // The order mirrors the writer. After a failure the lists not yet reached keep what v held
    // before, so discard v unless the result is true.
    return ZtComLe(r, static_cast<tagREG_REL_NOTA_FISCALPS_FIXO&>(v)) && ZtComLe(r, v.pRegRelProdutoServicos) &&
           ZtComLe(r, v.pRegRelNaturezas) && ZtComLe(r, v.pRegRelClientes) && ZtComLe(r, v.pRegRelNotasFiscais) &&
           ZtComLe(r, v.pRegRelPedidos);
}
// The invoice report's keys; ulQuantidadeChaves counts them.
struct tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS {
    // 32 bits wide, unlike the 16-bit counts of the selection that goes in, so a result may hold
    // more than 65535 keys.
    uint32_t ulQuantidadeChaves = 0;
    std::vector<tagREG_HV_REL_NOTA_FISCAL_CHAVE_PS> pRegChaves;
};
template <>
struct ZtComCampos<tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS> {
    using R = tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS;
    static constexpr auto campos = std::make_tuple(&R::ulQuantidadeChaves, &R::pRegChaves);
};
// --- end of sales history and the invoice report's keys

// The records with lists travel as their fixed bytes followed by the lists.
template <>
inline void ZtComEscreve<tagREG_JQ_CX_CPPS>(CZtComEscrita& w, const tagREG_JQ_CX_CPPS& v) {
    // Keep this pair above the coupon's. The coupon writes a vector of instalments, and a
    // specialisation declared after the use that needs it is an error the compiler need not
    // report.
    ZtComEscreve(w, static_cast<const tagREG_JQ_CX_CPPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegChequesParcelasCXps);
}
template <>
inline bool ZtComLe<tagREG_JQ_CX_CPPS>(CZtComLeitura& r, tagREG_JQ_CX_CPPS& v) {
    // The cheques follow their own instalment at once, so a second instalment can be read only
    // after the cheques of the first.
    return ZtComLe(r, static_cast<tagREG_JQ_CX_CPPS_FIXO&>(v)) && ZtComLe(r, v.pRegChequesParcelasCXps);
}
template <>
inline void ZtComEscreve<tagREG_JQ_CX_CCPS>(CZtComEscrita& w, const tagREG_JQ_CX_CCPS& v) {
    // A coupon with two items and one instalment paid by one cheque has 168 + 2 × 164 + 40 + 352 =
    // 888 bytes of record data, not counting what the list writer adds for the lengths.
    ZtComEscreve(w, static_cast<const tagREG_JQ_CX_CCPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegItensCXps);
    ZtComEscreve(w, v.pRegParcelasCXps);
}
template <>
inline bool ZtComLe<tagREG_JQ_CX_CCPS>(CZtComLeitura& r, tagREG_JQ_CX_CCPS& v) {
    // Each instalment brings its cheques through the reader above, so a failure in the last cheque
    // makes the whole coupon fail, even though its header and items are already in v.
    return ZtComLe(r, static_cast<tagREG_JQ_CX_CCPS_FIXO&>(v)) && ZtComLe(r, v.pRegItensCXps) &&
           ZtComLe(r, v.pRegParcelasCXps);
}
template <>
struct ZtComCampos<tagREG_TAB_JQ_CX_CCPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_TAB_JQ_CX_CCPS::iQtd, &tagREG_TAB_JQ_CX_CCPS::RegCXCCPs);
};
template <>
struct ZtComCampos<tagREG_PTRS_JQ_CXCCPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_PTRS_JQ_CXCCPS::iQtd, &tagREG_PTRS_JQ_CXCCPS::pPonteiros);
};

// The order of these declarations gives each method its slot. Inserting or moving one shifts the
// slots after it, and a caller built for the earlier order would reach the wrong method; add new
// methods at the end.
class IZTJQ_Caixa : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao,
                               uint16_t iCompilacao) = 0;
    virtual HRESULT Finaliza() = 0;
    // The resulting position comes back separately, so carry on with lPosicaoOut and not with
    // lPosicaoIn.
    virtual HRESULT GravaCX(int32_t lPosicaoIn, const tagREG_JQ_CX_CCPS& RegCCps, int32_t lNumeroSessao,
                            int32_t* lPosicaoOut) = 0;
    // Coupon number first and iDMA last, the reverse of MarcarCupomIntegradoFN and CancelarCX. The
    // arguments are integers and convert silently, so a mixed-up order compiles.
    virtual HRESULT LeCXNrCupom(int32_t NrCupom, uint16_t iPonteiroECF, uint16_t iDMA, tagREG_JQ_CX_CCPS* pRegCXCCps) = 0;
    virtual HRESULT LeCXCHVQuemGerou(int32_t lQuemGerou, tagREG_JQ_CX_CCPS* pRegCXCCps) = 0;
    virtual HRESULT LeCX(int32_t lPonteiroCX, uint16_t iDMA, tagREG_JQ_CX_CCPS* pRegCXCCps) = 0;
    // Has the same parameters as LeCX, and the Fisco forms of BuscaPonteiros and BuscaRegistros
    // match their plain forms too. The compiler cannot tell when the wrong one of a pair is
    // called.
    virtual HRESULT LeCXFisco(int32_t lPonteiroCX, uint16_t iDMA, tagREG_JQ_CX_CCPS* pRegCXCCps) = 0;
    // Brings whole coupons for a filter in one call. The other way takes two steps, BuscaPonteiros
    // for the positions and BuscaRegistros for the records, and lets the caller ask for a part of
    // the positions at a time.
    virtual HRESULT BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs, tagREG_TAB_JQ_CX_CCPS* RegTabCXCCps) = 0;
    virtual HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs, tagREG_PTRS_JQ_CXCCPS* RegPonteirosCXPs) = 0;
    virtual HRESULT BuscaPonteirosFisco(const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs,
                                        tagREG_PTRS_JQ_CXCCPS* RegPonteirosCXPs) = 0;
    virtual HRESULT BuscaRegistros(uint16_t iDMA, const tagREG_PTRS_JQ_CXCCPS& RegPtrsPs,
                                   tagREG_TAB_JQ_CX_CCPS* RegTabCXCCps) = 0;
    virtual HRESULT BuscaRegistrosFisco(uint16_t iDMA, const tagREG_PTRS_JQ_CXCCPS& RegPtrsPs,
                                        tagREG_TAB_JQ_CX_CCPS* RegTabCXCCps) = 0;
    // Three strings in a row, in the same order for the three reports: temporary file, report,
    // company name. Swapped strings are not caught by the types.
    virtual HRESULT GeraRelatorioCaixa(const std::string& bArquivoTmp, const std::string& bRelatorio,
                                       const std::string& bRazaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs) = 0;
    virtual HRESULT GeraRelatorioVendas(const std::string& bArquivoTmp, const std::string& bRelatorio,
                                        const std::string& bRazaoSocial, const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs) = 0;
    virtual HRESULT GeraRelatorioVendasQuantidade(const std::string& bArquivoTmp, const std::string& bRelatorio,
                                                  const std::string& bRazaoSocial,
                                                  const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs) = 0;
    // lPonteiroECF is 32 bits here, while the coupon header and LeCXNrCupom hold it in 16; passing
    // the header's value widens it without loss.
    virtual HRESULT MarcarCupomIntegradoFN(uint16_t iDMA, int32_t lPonteiroECF, int32_t lNrCupom,
                                           int32_t lNumeroSessao) = 0;
    virtual HRESULT CancelarCX(uint16_t iDMA, int32_t lPonteiroECF, int32_t lNrCupom, int32_t lNumeroSessao,
                               int32_t* lPosPrevenda) = 0;
    // Takes the full 352-byte cheque record and not just a position, so the caller needs the
    // cheque as it was read with its coupon.
    virtual HRESULT RetirarChequeCX(uint16_t iDMA, const tagREG_JQ_CX_CP_CHQPS& RegChequesParcelasCXCPCHQps) = 0;
    // Input and answer have the same type but are separate parameters; use a second object for the
    // answer if the search values are still needed afterwards.
    virtual HRESULT VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS& RegFiltroPs,
                                          tagREG_FITLRO_JQ_CX_CCPS* pRegFiltroPs) = 0;
    virtual HRESULT LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS& RegFiltroPs,
                                      tagREG_HV_HISTORICO_VENDAS_ECFPS* pRegDFHisVendas) = 0;
    // The one call here that sends a record with five lists. It returns keys, not documents, and
    // each key carries its own iDMA, so one result can span several of them.
    virtual HRESULT BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS& regRelNotaFiscal,
                                              tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS* pRegListaPonteirosCXps) = 0;
    virtual HRESULT SetLerFilial(int32_t bLerFilial) = 0;
    virtual HRESULT LeInfoRVM(uint32_t lPos, REG_JQ_CX_INFO_RVM_PS* regInfoRVMps) = 0;
    virtual HRESULT GravaInfoRVM(uint32_t lPosIn, const REG_JQ_CX_INFO_RVM_PS& regInfoRVMps, uint32_t* lPosOut) = 0;
    virtual HRESULT LePisCofins(const KEY_PIS_COFINS& key, REG_JQ_PIS_COFINS_ITEM_PS* regPisCofins) = 0;
    // Hands back a whole key and not just a position; store both iDMA and lPos from keyOut for a
    // later LePisCofins.
    virtual HRESULT GravaPisCofins(const KEY_PIS_COFINS& key, const REG_JQ_PIS_COFINS_ITEM_PS& regPisCofins,
                                   KEY_PIS_COFINS* keyOut) = 0;
};

// Named ahead because the table below refers to it, while the class itself derives from a template
// over the interface the table describes.
class CZTJQ_CaixaProxy;

template <>
struct ZtComInterface<IZTJQ_Caixa> {
    static constexpr IID iid = IID_IZTJQ_Caixa;
    // 26 entries, numbered from 0 for Inicializa to 25 for GravaPisCofins. They have to follow the
    // interface's declaration order and the numbers used in the proxy, so change the three places
    // together.
    static constexpr auto metodos = std::make_tuple(
        &IZTJQ_Caixa::Inicializa, &IZTJQ_Caixa::Finaliza, &IZTJQ_Caixa::GravaCX, &IZTJQ_Caixa::LeCXNrCupom,
        &IZTJQ_Caixa::LeCXCHVQuemGerou, &IZTJQ_Caixa::LeCX, &IZTJQ_Caixa::LeCXFisco, &IZTJQ_Caixa::BuscaCuponsPeriodo,
        &IZTJQ_Caixa::BuscaPonteiros, &IZTJQ_Caixa::BuscaPonteirosFisco, &IZTJQ_Caixa::BuscaRegistros,
        &IZTJQ_Caixa::BuscaRegistrosFisco, &IZTJQ_Caixa::GeraRelatorioCaixa, &IZTJQ_Caixa::GeraRelatorioVendas,
        &IZTJQ_Caixa::GeraRelatorioVendasQuantidade, &IZTJQ_Caixa::MarcarCupomIntegradoFN, &IZTJQ_Caixa::CancelarCX,
        &IZTJQ_Caixa::RetirarChequeCX, &IZTJQ_Caixa::VerificaIntegracoesES, &IZTJQ_Caixa::LeHistoricoVendas,
        &IZTJQ_Caixa::BuscaPonteirosRelatorioNF, &IZTJQ_Caixa::SetLerFilial, &IZTJQ_Caixa::LeInfoRVM,
        &IZTJQ_Caixa::GravaInfoRVM, &IZTJQ_Caixa::LePisCofins, &IZTJQ_Caixa::GravaPisCofins);
    using Proxy = CZTJQ_CaixaProxy;
};

// Holds no state of its own: an override passes its arguments on in the order received and returns
// the HRESULT of Chama unchanged.
class CZTJQ_CaixaProxy final : public CZtComProxy<IZTJQ_Caixa> {
public:
    HRESULT Inicializa(const std::string& e, uint16_t u, int32_t s, uint16_t c) override { return Chama<0>(e, u, s, c); }
    HRESULT Finaliza() override { return Chama<1>(); }
    HRESULT GravaCX(int32_t p, const tagREG_JQ_CX_CCPS& r, int32_t s, int32_t* po) override { return Chama<2>(p, r, s, po); }
    HRESULT LeCXNrCupom(int32_t n, uint16_t e, uint16_t d, tagREG_JQ_CX_CCPS* r) override { return Chama<3>(n, e, d, r); }
    HRESULT LeCXCHVQuemGerou(int32_t q, tagREG_JQ_CX_CCPS* r) override { return Chama<4>(q, r); }
    HRESULT LeCX(int32_t p, uint16_t d, tagREG_JQ_CX_CCPS* r) override { return Chama<5>(p, d, r); }
    HRESULT LeCXFisco(int32_t p, uint16_t d, tagREG_JQ_CX_CCPS* r) override { return Chama<6>(p, d, r); }
    HRESULT BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_TAB_JQ_CX_CCPS* t) override { return Chama<7>(f, t); }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_PTRS_JQ_CXCCPS* p) override { return Chama<8>(f, p); }
    // Numbers 8 and 9 take identical parameters, as do 5 and 6, 10 and 11, and the reports 12 to
    // 14. A wrong number within such a group fits the types just as well and would name the
    // neighbouring method.
    HRESULT BuscaPonteirosFisco(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_PTRS_JQ_CXCCPS* p) override {
        return Chama<9>(f, p);
    }
    HRESULT BuscaRegistros(uint16_t d, const tagREG_PTRS_JQ_CXCCPS& p, tagREG_TAB_JQ_CX_CCPS* t) override {
        return Chama<10>(d, p, t);
    }
    HRESULT BuscaRegistrosFisco(uint16_t d, const tagREG_PTRS_JQ_CXCCPS& p, tagREG_TAB_JQ_CX_CCPS* t) override {
        return Chama<11>(d, p, t);
    }
    HRESULT GeraRelatorioCaixa(const std::string& a, const std::string& r, const std::string& s,
                               const tagREG_FITLRO_JQ_CX_CCPS& f) override {
        return Chama<12>(a, r, s, f);
    }
    HRESULT GeraRelatorioVendas(const std::string& a, const std::string& r, const std::string& s,
                                const tagREG_FITLRO_JQ_CX_CCPS& f) override {
        return Chama<13>(a, r, s, f);
    }
    HRESULT GeraRelatorioVendasQuantidade(const std::string& a, const std::string& r, const std::string& s,
                                          const tagREG_FITLRO_JQ_CX_CCPS& f) override {
        return Chama<14>(a, r, s, f);
    }
    // The letters stand in the interface's order: iDMA, lPonteiroECF, lNrCupom, lNumeroSessao.
    // LeCXNrCupom above has n, e, d instead, so do not copy one argument list to the other.
    HRESULT MarcarCupomIntegradoFN(uint16_t d, int32_t e, int32_t n, int32_t s) override { return Chama<15>(d, e, n, s); }
    HRESULT CancelarCX(uint16_t d, int32_t e, int32_t n, int32_t s, int32_t* p) override { return Chama<16>(d, e, n, s, p); }
    HRESULT RetirarChequeCX(uint16_t d, const tagREG_JQ_CX_CP_CHQPS& c) override { return Chama<17>(d, c); }
    HRESULT VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_FITLRO_JQ_CX_CCPS* s) override {
        return Chama<18>(f, s);
    }
    HRESULT LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS& f,
                              tagREG_HV_HISTORICO_VENDAS_ECFPS* h) override {
        return Chama<19>(f, h);
    }
    HRESULT BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS& r,
                                      tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS* l) override {
        return Chama<20>(r, l);
    }
    HRESULT SetLerFilial(int32_t b) override { return Chama<21>(b); }
    HRESULT LeInfoRVM(uint32_t p, REG_JQ_CX_INFO_RVM_PS* r) override { return Chama<22>(p, r); }
    HRESULT GravaInfoRVM(uint32_t p, const REG_JQ_CX_INFO_RVM_PS& r, uint32_t* po) override { return Chama<23>(p, r, po); }
    HRESULT LePisCofins(const KEY_PIS_COFINS& k, REG_JQ_PIS_COFINS_ITEM_PS* r) override { return Chama<24>(k, r); }
    // Holds the last number in use; a method appended to the interface and to metodos would take
    // 26.
    HRESULT GravaPisCofins(const KEY_PIS_COFINS& k, const REG_JQ_PIS_COFINS_ITEM_PS& r, KEY_PIS_COFINS* ko) override {
        return Chama<25>(k, r, ko);
    }
};
