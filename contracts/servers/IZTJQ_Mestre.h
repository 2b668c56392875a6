#pragma once
// The master-data server's interface IZTJQ_Mestre (Tabrin): its identifiers,
// its records and its 64 methods in the order of its function table.
//
// Every record is laid out field by field at its interface offsets; the lists
// carry their count and a vector in place of the server-allocated array.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

// Fixed identifiers of the master-data server, the same for every client.
constexpr CLSID CLSID_ZTJQ_Mestre = {0x3B5C2A10, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
constexpr IID IID_IZTJQ_Mestre = {0x3B5C2A11, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
constexpr GUID LIBID_TABRINLib = {0x3B5C2A12, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
constexpr GUID APPID_TABRIN = {0x3B5C2A13, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};

// The build number the master-data server expects from its clients.
constexpr uint16_t kCompilacaoMestre = 1307;

#pragma pack(push, 1)

// The module's parameters as the interface carries them (518 bytes).
struct _REG_JQ_MESTREPS {
    int64_t vPercentualMaximoDesconto;           // 0
    int64_t vVlrMaximoDinheiro;                  // 8
    int64_t vVlrMaximoCheque;                    // 16  never stored
    uint32_t lUltimoMDV;                         // 24
    uint32_t lPtrCtaContabilMDVVendaLiquida;     // 28
    uint32_t lPtrCtaContabilMDVSuprimento;       // 32
    uint32_t lPtrCtaContabilMDVSangria;          // 36
    int32_t lPtrClasseProdutoBalanca;            // 40
    uint16_t iVersaoSistema;                     // 44  the data version
    uint16_t iQuantidadeTerminais;               // 46
    uint16_t iQuantidadeImpressoras;             // 48
    uint16_t iCodigoCliente;                     // 50
    uint16_t iCodigoClienteEscritorio;           // 52
    uint16_t iDataInicialSistema;                // 54
    uint16_t iPonteiroFormaPgtoPadrao;           // 56
    uint16_t iPonteiroCondPgtoPadrao;            // 58
    uint16_t iTabPrecoProduto;                   // 60
    uint16_t iTabPrecoServico;                   // 62
    uint16_t iMensagem;                          // 64
    uint16_t iDDMMAAEntHorVerao;                 // 66
    uint16_t iDDMMAASaiHorVerao;                 // 68
    int8_t cUtilizaPreVenda;                     // 70
    int8_t cUtilizaDAV;                          // 71
    int8_t cUtilizaDuplano;                      // 72
    int8_t cPodeTrocarECFPreVenda;               // 73
    int8_t cImpressPermiteDescISS;               // 74
    int8_t cTipoLimiteDesconto;                  // 75
    int8_t cVerifIntegrESEntraCupomFiscal;       // 76
    int8_t cFocoCursorVlrRecebido;               // 77
    int8_t cGeraNSU;                             // 78
    int8_t cSolicitaCPF_CNPJ_AberturaCX;         // 79
    int8_t cTipoBalanca;                         // 80
    int8_t cIntegraFiscalLoteInstantanea;        // 81
    int8_t cInformarAdministradoraCartao;        // 82
    uint8_t ucSugestaoTipoDesconto;              // 83
    uint8_t ucOmitirConfirmacaoEmissaoPreVenda;  // 84
    uint8_t ucOmitirConfirmacaoEmissaoDAV;       // 85
    char cFiller[29];                            // 86
    char cFiller1[8];                            // 115
    char cNomeRelDAV[32];                        // 123
    int8_t cPodeAlterarDAVImpressa;              // 155
    char cCNPJSoftwareHouse[19];                 // 156
    char cNomePAF[15];                           // 175
    int8_t cPerguntarCliente;                    // 190
    int8_t cPerguntarAbertura;                   // 191
    int8_t cEmissaoKitAberto;                    // 192
    int8_t cEnterSequenciaCamposPreVenda;        // 193
    int8_t cFiller2;                             // 194
    int8_t cPermiteTrocaTabPreco;                // 195
    int8_t cIntegrarAutES;                       // 196
    int8_t cIntegrarAutEF;                       // 197
    int8_t cIntegrarAutCN;                       // 198
    int8_t cIntegrarAutFN;                       // 199
    char cDescricaoTotTEF[17];                   // 200
    int8_t cPermiteFechamentoResumido;           // 217
    int8_t cInformarVendedorCF;                  // 218
    int8_t cAvisaEstoqueNegativo;                // 219
    int8_t cAvisaEstoqueNegativoPreVenda;        // 220
    int8_t cAvisaEstoqueNegativoDAV;             // 221
    char cFiller4[296];                          // 222
};
static_assert(sizeof(_REG_JQ_MESTREPS) == 518);
static_assert(offsetof(_REG_JQ_MESTREPS, lUltimoMDV) == 24);
static_assert(offsetof(_REG_JQ_MESTREPS, lPtrClasseProdutoBalanca) == 40);
static_assert(offsetof(_REG_JQ_MESTREPS, iVersaoSistema) == 44);
static_assert(offsetof(_REG_JQ_MESTREPS, iDataInicialSistema) == 54);
static_assert(offsetof(_REG_JQ_MESTREPS, iDDMMAASaiHorVerao) == 68);
static_assert(offsetof(_REG_JQ_MESTREPS, cUtilizaPreVenda) == 70);
static_assert(offsetof(_REG_JQ_MESTREPS, ucOmitirConfirmacaoEmissaoDAV) == 85);
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller1) == 115);
static_assert(offsetof(_REG_JQ_MESTREPS, cNomeRelDAV) == 123);
static_assert(offsetof(_REG_JQ_MESTREPS, cPodeAlterarDAVImpressa) == 155);
static_assert(offsetof(_REG_JQ_MESTREPS, cCNPJSoftwareHouse) == 156);
static_assert(offsetof(_REG_JQ_MESTREPS, cNomePAF) == 175);
static_assert(offsetof(_REG_JQ_MESTREPS, cPerguntarCliente) == 190);
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller2) == 194);
static_assert(offsetof(_REG_JQ_MESTREPS, cIntegrarAutFN) == 199);
static_assert(offsetof(_REG_JQ_MESTREPS, cDescricaoTotTEF) == 200);
static_assert(offsetof(_REG_JQ_MESTREPS, cPermiteFechamentoResumido) == 217);
static_assert(offsetof(_REG_JQ_MESTREPS, cAvisaEstoqueNegativoDAV) == 221);
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller4) == 222);

// The other records of the interface, field by field. Each also keeps its
// bytes as `cDados` (an anonymous union over the same storage) for the code
// that copies a whole record to or from its disk form.
#define ZT_REGISTRO(T, N, ...) \
    struct T { \
        union { \
            struct { __VA_ARGS__ }; \
            uint8_t cDados[N]; \
        }; \
    }; \
    static_assert(sizeof(T) == N)

// A summary's fixed part (140 bytes); the rate lines travel in the vector of
// _REG_JQ_MAPA_RESUMOPS, the pointer bytes at 136 are not used.
ZT_REGISTRO(_REG_JQ_MAPA_RESUMOPS_FIXO, 140,
    int64_t vValorDescontos; int64_t vValorAcrescimos; int64_t vValorContabil; int64_t vValorIsenta;
    int64_t vValorNaoIncidencia; int64_t vValorSubTribut; int64_t vValorImpostoDebitado; int64_t vValorVendaBruta;
    int64_t vValorGandeTotal; int64_t vValorCancel; int64_t vValorISSQN;
    int32_t lPonteiroAliq; int32_t lCOOInicial; int32_t lCOOFinal; int32_t lHoraEmissao; int32_t lCOOReducaoZ;
    uint16_t iQtdAliq; uint16_t iDataEmissao; uint16_t iDataMovimento; uint16_t iPonteiroECF;
    uint16_t iContReducaoZ; uint16_t iCancelamentos; uint16_t iContReiniOperacao;
    int8_t cIntegrouMTFiscal; int8_t cIntegrouContabil; int8_t cIntegrouFinanceiro; int8_t cTruncamento;
    int8_t cOrigemMovimento; int8_t cChaveMD5EhValida; char cFiller[8]; uint32_t pRegAliquotasps;);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, vValorISSQN) == 80);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, lPonteiroAliq) == 88);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, lCOOReducaoZ) == 104);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, iQtdAliq) == 108);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, iDataEmissao) == 110);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, iDataMovimento) == 112);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, iPonteiroECF) == 114);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, iContReiniOperacao) == 120);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, cIntegrouMTFiscal) == 122);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, cOrigemMovimento) == 126);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, cChaveMD5EhValida) == 127);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, cFiller) == 128);
static_assert(offsetof(_REG_JQ_MAPA_RESUMOPS_FIXO, pRegAliquotasps) == 136);

ZT_REGISTRO(_REG_JQ_MAPA_RESUMO_ALIQPS, 16,
    int64_t vValorAliq; uint16_t iAliq; int8_t cChaveMD5EhValida; int8_t cEhAliquotaDeICMS; char cFiller[4];);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_ALIQPS, iAliq) == 8);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_ALIQPS, cChaveMD5EhValida) == 10);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_ALIQPS, cEhAliquotaDeICMS) == 11);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_ALIQPS, cFiller) == 12);

ZT_REGISTRO(_REG_JQ_MAPA_RESUMO_CTRL, 32,
    int32_t lNrMapa; uint16_t iFilial; uint16_t iData; uint16_t iReimpressoes; int8_t cMostraECFInativo;
    char cFiller2[21];);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_CTRL, iFilial) == 4);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_CTRL, iData) == 6);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_CTRL, iReimpressoes) == 8);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_CTRL, cMostraECFInativo) == 10);
static_assert(offsetof(_REG_JQ_MAPA_RESUMO_CTRL, cFiller2) == 11);

ZT_REGISTRO(_REG_JQ_VLRS_FPGTO, 64,
    int64_t vValorAcumulado; int64_t vValorBaixado; char cFiller1[16]; uint16_t iPonteiroECF;
    uint16_t iPonteiroFormaPgto; char cFiller2[28];);
static_assert(offsetof(_REG_JQ_VLRS_FPGTO, vValorBaixado) == 8);
static_assert(offsetof(_REG_JQ_VLRS_FPGTO, iPonteiroECF) == 32);
static_assert(offsetof(_REG_JQ_VLRS_FPGTO, iPonteiroFormaPgto) == 34);
static_assert(offsetof(_REG_JQ_VLRS_FPGTO, cFiller2) == 36);

ZT_REGISTRO(_REG_JQ_LOGCOO, 160,
    int64_t vVendaBrutaUltRedZ; int64_t vGrandeTotal; int64_t vVendaBrutaAtual; uint32_t lNumeroCOO;
    uint32_t lNumeroCCF; uint32_t lNumeroGNF; uint32_t lNumeroCDC; uint32_t lHora; uint16_t iData;
    uint16_t iPonteiroECF; uint32_t lNumeroGRG; int8_t cTipoOperacao; int8_t cFiller2; char cNomeComputador[32];
    char cNumeroSerial[32]; char cNomeUsuario[40]; int8_t cChaveMD5EhValida; char cFiller3[1];);
static_assert(offsetof(_REG_JQ_LOGCOO, lNumeroCOO) == 24);
static_assert(offsetof(_REG_JQ_LOGCOO, lHora) == 40);
static_assert(offsetof(_REG_JQ_LOGCOO, iData) == 44);
static_assert(offsetof(_REG_JQ_LOGCOO, iPonteiroECF) == 46);
static_assert(offsetof(_REG_JQ_LOGCOO, lNumeroGRG) == 48);
static_assert(offsetof(_REG_JQ_LOGCOO, cTipoOperacao) == 52);
static_assert(offsetof(_REG_JQ_LOGCOO, cNomeComputador) == 54);
static_assert(offsetof(_REG_JQ_LOGCOO, cNumeroSerial) == 86);
static_assert(offsetof(_REG_JQ_LOGCOO, cNomeUsuario) == 118);
static_assert(offsetof(_REG_JQ_LOGCOO, cChaveMD5EhValida) == 158);

ZT_REGISTRO(_REG_JQ_FILTRO_LOG_COOPS, 80,
    uint32_t ulCOOInicial; uint32_t ulCOOFinal; uint16_t usPonteiroECF; int8_t cTipoOperacao;
    char szNumeroSerial[32]; char szNomeComputador[32]; char cFiller[5];);
static_assert(offsetof(_REG_JQ_FILTRO_LOG_COOPS, usPonteiroECF) == 8);
static_assert(offsetof(_REG_JQ_FILTRO_LOG_COOPS, cTipoOperacao) == 10);
static_assert(offsetof(_REG_JQ_FILTRO_LOG_COOPS, szNumeroSerial) == 11);
static_assert(offsetof(_REG_JQ_FILTRO_LOG_COOPS, szNomeComputador) == 43);
static_assert(offsetof(_REG_JQ_FILTRO_LOG_COOPS, cFiller) == 75);

ZT_REGISTRO(_REG_JQ_CHAVES_INTEGRACAOPS, 32,
    int32_t lNrCupomFiscal; int32_t lMDV; int32_t lChave; uint16_t iDataMovimento; uint16_t iPonteiroECF;
    uint16_t iContReducaoZ; uint16_t iModulo; int8_t cCHVAtiva; char cFiller[11];);
static_assert(offsetof(_REG_JQ_CHAVES_INTEGRACAOPS, lChave) == 8);
static_assert(offsetof(_REG_JQ_CHAVES_INTEGRACAOPS, iDataMovimento) == 12);
static_assert(offsetof(_REG_JQ_CHAVES_INTEGRACAOPS, iModulo) == 18);
static_assert(offsetof(_REG_JQ_CHAVES_INTEGRACAOPS, cCHVAtiva) == 20);

ZT_REGISTRO(REG_JQ_FILIAL_ESTADO_PS, 20,
    uint16_t iFilial; char cEstado[3]; uint8_t cNao_PossuiPV; uint8_t cNao_PossuiDAV; char cFiller[13];);
static_assert(offsetof(REG_JQ_FILIAL_ESTADO_PS, cEstado) == 2);
static_assert(offsetof(REG_JQ_FILIAL_ESTADO_PS, cNao_PossuiPV) == 5);
static_assert(offsetof(REG_JQ_FILIAL_ESTADO_PS, cNao_PossuiDAV) == 6);
static_assert(offsetof(REG_JQ_FILIAL_ESTADO_PS, cFiller) == 7);

ZT_REGISTRO(tagREG_POS_FIN_DPL_CLI, 96,
    int32_t lPtrCFRT; int64_t vVlrCredito; int64_t vVlrDisponivel; uint16_t iDataCliente; uint16_t iDataLimite;
    char cVendaBloqueada; char cInfExtra[62]; char cFiller[9];);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, vVlrCredito) == 4);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, vVlrDisponivel) == 12);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, iDataCliente) == 20);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, iDataLimite) == 22);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, cVendaBloqueada) == 24);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, cInfExtra) == 25);
static_assert(offsetof(tagREG_POS_FIN_DPL_CLI, cFiller) == 87);

ZT_REGISTRO(tagREG_POS_FIN_DPL_CX, 32,
    int64_t vVlrParcela; int32_t lPtrCFRT; int32_t lNrCupom; uint16_t iPtrFormaPgto; uint16_t iPtrECF;
    uint16_t iDataCupom; uint16_t iDataParcela; uint16_t iNrParcela; uint8_t ucExcluido; char cFiller[5];);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, lPtrCFRT) == 8);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, lNrCupom) == 12);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, iPtrFormaPgto) == 16);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, iPtrECF) == 18);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, iDataCupom) == 20);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, iDataParcela) == 22);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, iNrParcela) == 24);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, ucExcluido) == 26);
static_assert(offsetof(tagREG_POS_FIN_DPL_CX, cFiller) == 27);

ZT_REGISTRO(tagREG_ECF_CLIENTES, 224,
    int32_t lPonteiroCFRT; int32_t lDadosCadastrais; uint32_t ulNumeroRua; uint32_t ulCaixaPostal; uint32_t ulCEP;
    uint32_t ulTabPrecoProduto; uint32_t ulTabPrecoServico; uint16_t usPonteiroCondPagto;
    uint16_t usPonteiroFormaPagto; char cCodigoProprio[12]; char cNome[52]; char cCgcCpf[20]; char cEndereco[40];
    char cBairro[20]; char cNomeCidade[42]; char cSiglaEstado[4]; uint8_t cVendaBloqueada; char cFiller[1];);
static_assert(offsetof(tagREG_ECF_CLIENTES, ulTabPrecoServico) == 24);
static_assert(offsetof(tagREG_ECF_CLIENTES, usPonteiroCondPagto) == 28);
static_assert(offsetof(tagREG_ECF_CLIENTES, usPonteiroFormaPagto) == 30);
static_assert(offsetof(tagREG_ECF_CLIENTES, cCodigoProprio) == 32);
static_assert(offsetof(tagREG_ECF_CLIENTES, cNome) == 44);
static_assert(offsetof(tagREG_ECF_CLIENTES, cCgcCpf) == 96);
static_assert(offsetof(tagREG_ECF_CLIENTES, cEndereco) == 116);
static_assert(offsetof(tagREG_ECF_CLIENTES, cBairro) == 156);
static_assert(offsetof(tagREG_ECF_CLIENTES, cNomeCidade) == 176);
static_assert(offsetof(tagREG_ECF_CLIENTES, cSiglaEstado) == 218);
static_assert(offsetof(tagREG_ECF_CLIENTES, cVendaBloqueada) == 222);

// One export line (the same bytes on disk).
ZT_REGISTRO(tagREG_JQ_LAYOUT_EXPORTACAO, 96,
    uint16_t iNumModelo; uint16_t iCodigo; uint16_t iTamInf; char cTipoConta; char cTipoDado;
    char cClassificacao[8]; char cDescricao[32]; char cUtilizado; char cFiller[47];);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, iTamInf) == 4);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, cTipoConta) == 6);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, cClassificacao) == 8);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, cDescricao) == 16);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, cUtilizado) == 48);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO, cFiller) == 49);

// One item of a layout header (the same bytes on disk).
ZT_REGISTRO(tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS, 128,
    uint16_t iCodigo; uint16_t iTamInf; char cFiller1[4]; char cTipoConta; char cTipoDado; char cFiller2[6];
    char cClassificacao[8]; char cDescricao[32]; char cFiller3[72];);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS, cTipoConta) == 8);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS, cClassificacao) == 16);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS, cDescricao) == 24);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS, cFiller3) == 56);

ZT_REGISTRO(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS, 8,
    uint16_t iPtrFPgtoDinheiro; uint16_t iPtrFPgtoCheque; uint16_t iPtrFPgtoTicket; uint16_t iPtrFPgtoVale;);
static_assert(offsetof(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS, iPtrFPgtoVale) == 6);

// One card payment form of the short closing (the interface's
// tagREG_JQ_FECHA_RESUMIDO_FPGTO_ITENS_CARTAOPS).
ZT_REGISTRO(tagREG_JQ_ITENS_CARTAOPS, 8, uint16_t iPtrFPgtoCartao; char cFiller[6];);
static_assert(offsetof(tagREG_JQ_ITENS_CARTAOPS, cFiller) == 2);

ZT_REGISTRO(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS, 16,
    uint16_t iPtrCndPgtoUma; uint16_t iPtrCndPgtoDuas; uint16_t iPtrCndPgtoTreis; uint16_t iPtrCndPgtoQuatro;
    uint16_t iPtrCndPgtoCinco; char cFiller[6];);
static_assert(offsetof(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS, iPtrCndPgtoCinco) == 8);
static_assert(offsetof(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS, cFiller) == 10);

// An operator change's fixed part (100 bytes); its payment forms travel in
// the vector of tagREG_JQ_TROCA_OPERADORPS, the pointer bytes at 96 are not used.
ZT_REGISTRO(tagREG_JQ_TROCA_OPERADORPS_FIXO, 100,
    int64_t vVlrGrandTotal; int64_t vVlrVendaBruta; int64_t vVlrVendaLiquida; int64_t vVlrSuprimento;
    int64_t vVlrSangria; int64_t vVlrTroco; char cFiller[12]; int32_t lPosicao; int32_t lNrCOO;
    int32_t lHoraEmissao; int32_t lPtrFPgto; int32_t lNrMDV; uint16_t iQtdFPgto; uint16_t iData; uint16_t iPtrECF;
    uint16_t iPtrOperador; char cTipoOperacao; char cFiller3[7]; uint32_t RegItensTrocaOperadorFPgtoPs;);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, vVlrTroco) == 40);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, cFiller) == 48);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, lPosicao) == 60);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, lNrCOO) == 64);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, lPtrFPgto) == 72);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, lNrMDV) == 76);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, iQtdFPgto) == 80);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, iData) == 82);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, iPtrECF) == 84);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, iPtrOperador) == 86);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, cTipoOperacao) == 88);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, cFiller3) == 89);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADORPS_FIXO, RegItensTrocaOperadorFPgtoPs) == 96);

ZT_REGISTRO(tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS, 32,
    int64_t vVlrFPgto; int32_t lPtrTrocaOperador; char cFiller1[4]; uint16_t iPtrFPgto; char cFiller2[14];);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS, lPtrTrocaOperador) == 8);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS, iPtrFPgto) == 16);
static_assert(offsetof(tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS, cFiller2) == 18);

// The operator-change report's filter: ECF, operator, day.
ZT_REGISTRO(tagREG_JQ_FILTRO_TROCA_OPERADOR, 6, uint16_t iPtrECF; uint16_t iPtrOperador; uint16_t iData;);
static_assert(offsetof(tagREG_JQ_FILTRO_TROCA_OPERADOR, iPtrOperador) == 2);
static_assert(offsetof(tagREG_JQ_FILTRO_TROCA_OPERADOR, iData) == 4);

// One Sintegra line (NUL-terminated, the rest zero) and one day of a month.
ZT_REGISTRO(tagREG_LINHA_SINTEGRAPS, 256, uint8_t cLinha[256];);
ZT_REGISTRO(tagREG_DIA_SINTEGRAPS, 2, uint16_t iDia;);

// A layout header's fixed part: the 280 bytes of the file and the
// interface's reserved tail (the items pointer at 290 is not carried: the
// items travel in the vector of tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS).
struct tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO {
    union {
        struct {
            uint32_t lContInicial; uint32_t lContFinal; int32_t lPtrItens; uint16_t iNumModelo; uint16_t iPtrFilial;
            uint16_t iPtrECF; uint16_t iDMAInicial; uint16_t iDMAFinal; uint16_t iQtdItens; char cTabulado;
            char cSeparador; char cTotal; char cTipoLay[35]; char cNomeLay[50]; char cArquivoSaida[100];
            char cFiller[78];
        };
        uint8_t cDados[290] = {};
    };
};
static_assert(sizeof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO) == 290);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, lPtrItens) == 8);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, iNumModelo) == 12);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, iPtrFilial) == 14);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, iPtrECF) == 16);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, iDMAFinal) == 20);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, iQtdItens) == 22);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cTabulado) == 24);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cTotal) == 26);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cTipoLay) == 27);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cNomeLay) == 62);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cArquivoSaida) == 112);
static_assert(offsetof(tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO, cFiller) == 212);

#undef ZT_REGISTRO

#pragma pack(pop)

// A summary with its rate lines (the pointer at 136 of the fixed bytes is not
// used: the lines travel in the vector; iQtdAliq at 108 still counts them).
struct _REG_JQ_MAPA_RESUMOPS : _REG_JQ_MAPA_RESUMOPS_FIXO {
    std::vector<_REG_JQ_MAPA_RESUMO_ALIQPS> pRegAliquotasps;
};
// An operator change with its payment forms (the pointer at 96 is not used;
// iQtdFPgto at 80 still counts them).
struct tagREG_JQ_TROCA_OPERADORPS : tagREG_JQ_TROCA_OPERADORPS_FIXO {
    std::vector<tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS> RegItensTrocaOperadorFPgtoPs;
};
template <>
inline void ZtComEscreve<_REG_JQ_MAPA_RESUMOPS>(CZtComEscrita& w, const _REG_JQ_MAPA_RESUMOPS& v) {
    ZtComEscreve(w, static_cast<const _REG_JQ_MAPA_RESUMOPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegAliquotasps);
}
template <>
inline bool ZtComLe<_REG_JQ_MAPA_RESUMOPS>(CZtComLeitura& r, _REG_JQ_MAPA_RESUMOPS& v) {
    return ZtComLe(r, static_cast<_REG_JQ_MAPA_RESUMOPS_FIXO&>(v)) && ZtComLe(r, v.pRegAliquotasps);
}
template <>
inline void ZtComEscreve<tagREG_JQ_TROCA_OPERADORPS>(CZtComEscrita& w, const tagREG_JQ_TROCA_OPERADORPS& v) {
    ZtComEscreve(w, static_cast<const tagREG_JQ_TROCA_OPERADORPS_FIXO&>(v));
    ZtComEscreve(w, v.RegItensTrocaOperadorFPgtoPs);
}
template <>
inline bool ZtComLe<tagREG_JQ_TROCA_OPERADORPS>(CZtComLeitura& r, tagREG_JQ_TROCA_OPERADORPS& v) {
    return ZtComLe(r, static_cast<tagREG_JQ_TROCA_OPERADORPS_FIXO&>(v)) && ZtComLe(r, v.RegItensTrocaOperadorFPgtoPs);
}

// Lists: the count the record names, and the entries.
template <class T>
struct ZtListaRegistros {
    int32_t iQtd = 0;
    std::vector<T> registros;
};
struct _REG_JQ_LISTA_VLRS_FPGTOPS : ZtListaRegistros<_REG_JQ_VLRS_FPGTO> {};
struct tagREG_TAB_JQ_LOGCOOPS : ZtListaRegistros<_REG_JQ_LOGCOO> {};
struct tagREG_TAB_JQ_CHAVES_INTEGRACAOPS : ZtListaRegistros<_REG_JQ_CHAVES_INTEGRACAOPS> {};
struct tagREG_LISTA_ECF_CLIENTES : ZtListaRegistros<tagREG_ECF_CLIENTES> {};
struct tagREG_LISTA_POS_FIN_DPL_CX : ZtListaRegistros<tagREG_POS_FIN_DPL_CX> {};
struct tagREG_LISTA_LAYOUT_EXPORTACAO : ZtListaRegistros<tagREG_JQ_LAYOUT_EXPORTACAO> {};
struct tagREG_TAB_JQ_ITENS_CARTAOPS : ZtListaRegistros<tagREG_JQ_ITENS_CARTAOPS> {};
struct tagREG_TAB_JQ_TROCA_OPERADORPS : ZtListaRegistros<tagREG_JQ_TROCA_OPERADORPS> {};
struct tagREG_TAB_LINHA_SINTEGRAPS : ZtListaRegistros<tagREG_LINHA_SINTEGRAPS> {};
struct tagREG_TAB_DIAS_SINTEGRAPS : ZtListaRegistros<tagREG_DIA_SINTEGRAPS> {};
// A layout header with its items in place of the items pointer.
struct tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS : tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS_FIXO {
    std::vector<tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS> itens;
};
// The COO log's day numbers and record positions, entry by entry.
struct tagREG_PTRS_JQ_LOGCOOPS {
    int32_t lQtd = 0;
    std::vector<uint16_t> pData;
    std::vector<uint16_t> pPonteiros;
};

#define ZT_CAMPOS_LISTA(T) \
    template <> \
    struct ZtComCampos<T> { \
        static constexpr auto campos = std::make_tuple(&T::iQtd, &T::registros); \
    }
ZT_CAMPOS_LISTA(_REG_JQ_LISTA_VLRS_FPGTOPS);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_LOGCOOPS);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_CHAVES_INTEGRACAOPS);
ZT_CAMPOS_LISTA(tagREG_LISTA_ECF_CLIENTES);
ZT_CAMPOS_LISTA(tagREG_LISTA_POS_FIN_DPL_CX);
ZT_CAMPOS_LISTA(tagREG_LISTA_LAYOUT_EXPORTACAO);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_ITENS_CARTAOPS);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_TROCA_OPERADORPS);
ZT_CAMPOS_LISTA(tagREG_TAB_LINHA_SINTEGRAPS);
ZT_CAMPOS_LISTA(tagREG_TAB_DIAS_SINTEGRAPS);
template <>
struct ZtComCampos<tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS::cDados,
                                                   &tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS::itens);
};
#undef ZT_CAMPOS_LISTA
template <>
struct ZtComCampos<tagREG_PTRS_JQ_LOGCOOPS> {
    static constexpr auto campos = std::make_tuple(&tagREG_PTRS_JQ_LOGCOOPS::lQtd, &tagREG_PTRS_JQ_LOGCOOPS::pData,
                                                   &tagREG_PTRS_JQ_LOGCOOPS::pPonteiros);
};

class IZTJQ_Mestre : public IUnknown {
public:
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) = 0;
    virtual HRESULT Finaliza() = 0;
    virtual HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) = 0;
    virtual HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) = 0;
    virtual HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS) = 0;
    virtual HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS) = 0;
    virtual HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    virtual HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) = 0;
    virtual HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) = 0;
    virtual HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) = 0;
    virtual HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) = 0;
    virtual HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) = 0;
    virtual HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) = 0;
    virtual HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) = 0;
    virtual HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) = 0;
    virtual HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) = 0;
    virtual HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) = 0;
    virtual HRESULT LimparFiltroLogCOO() = 0;
    virtual HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) = 0;
    virtual HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) = 0;
    virtual HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) = 0;
    virtual HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) = 0;
    virtual HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    virtual HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora) = 0;
    virtual HRESULT ConverterCOO() = 0;
    virtual HRESULT ConverteLogCOO() = 0;
    virtual HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) = 0;
    virtual HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) = 0;
    virtual HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) = 0;
    virtual HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) = 0;
    virtual HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) = 0;
    virtual HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) = 0;
    virtual HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) = 0;
    virtual HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    virtual HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) = 0;
    virtual HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts) = 0;
    virtual HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) = 0;
    virtual HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) = 0;
    virtual HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) = 0;
    virtual HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) = 0;
    virtual HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) = 0;
    virtual HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) = 0;
    virtual HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) = 0;
    virtual HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) = 0;
    virtual HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) = 0;
};

class CZTJQ_MestreProxy;

template <>
struct ZtComInterface<IZTJQ_Mestre> {
    static constexpr IID iid = IID_IZTJQ_Mestre;
    static constexpr auto metodos =
        std::make_tuple(&IZTJQ_Mestre::Inicializa,
                        &IZTJQ_Mestre::Finaliza,
                        &IZTJQ_Mestre::GetVersoes,
                        &IZTJQ_Mestre::AtualizaVersoes,
                        &IZTJQ_Mestre::Grava,
                        &IZTJQ_Mestre::Le,
                        &IZTJQ_Mestre::GravaMapaResumo,
                        &IZTJQ_Mestre::LeMapaResumo,
                        &IZTJQ_Mestre::LeUltimoMapaResumo,
                        &IZTJQ_Mestre::LeMapaResumoCtrl,
                        &IZTJQ_Mestre::GravaMapaResumoCtrl,
                        &IZTJQ_Mestre::GeraRelMapaResumo,
                        &IZTJQ_Mestre::LeDataProxMapaResumo,
                        &IZTJQ_Mestre::GravaVlrsFPagto,
                        &IZTJQ_Mestre::LeVlrsFPagto,
                        &IZTJQ_Mestre::BuscaListaVlrsFPagto,
                        &IZTJQ_Mestre::GravaLogCOO,
                        &IZTJQ_Mestre::LeListaLogCOO,
                        &IZTJQ_Mestre::BuscaPonteirosLogCOO,
                        &IZTJQ_Mestre::BuscaRegistrosLogCOO,
                        &IZTJQ_Mestre::GeraRelatorioLogCOO,
                        &IZTJQ_Mestre::LeUltimoLogCOO,
                        &IZTJQ_Mestre::RepeteUltimoLogCOO,
                        &IZTJQ_Mestre::LimparFiltroLogCOO,
                        &IZTJQ_Mestre::SetFiltroLogCOO,
                        &IZTJQ_Mestre::GetModoOperacao,
                        &IZTJQ_Mestre::LeCHVIntegracaoQuemGerou,
                        &IZTJQ_Mestre::LeCHVIntegracao,
                        &IZTJQ_Mestre::GravaCHVIntegracao,
                        &IZTJQ_Mestre::DataHoraServidor,
                        &IZTJQ_Mestre::ConverterCOO,
                        &IZTJQ_Mestre::ConverteLogCOO,
                        &IZTJQ_Mestre::LeTodosClientesECFDuplano,
                        &IZTJQ_Mestre::BuscaPosFinCliente,
                        &IZTJQ_Mestre::IncluiCXPosFinCliente,
                        &IZTJQ_Mestre::ExcluiCXPosFinCliente,
                        &IZTJQ_Mestre::GetPeriodoIntegracao,
                        &IZTJQ_Mestre::LeLayoutExportacao,
                        &IZTJQ_Mestre::GravaLayoutExportacao,
                        &IZTJQ_Mestre::GravaLayoutExportacaoCabecalho,
                        &IZTJQ_Mestre::LeLayoutExportacaoCabecalhoECF,
                        &IZTJQ_Mestre::LeLayoutExportacaoCabecalho,
                        &IZTJQ_Mestre::ExisteLayout,
                        &IZTJQ_Mestre::PegaQtdRegCabecalho,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumido,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumido,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumidoItensCartao,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumidoItensCartao,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumidoCondPagto,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumidoCondPagto,
                        &IZTJQ_Mestre::GravaTrocaOperador,
                        &IZTJQ_Mestre::LeTrocaOperador,
                        &IZTJQ_Mestre::GravaMDV,
                        &IZTJQ_Mestre::GeraRelatorioTrocaOperador,
                        &IZTJQ_Mestre::LeTrocaOperadorPosicao,
                        &IZTJQ_Mestre::SintegraLeTodos,
                        &IZTJQ_Mestre::SintegraLeDatas,
                        &IZTJQ_Mestre::SintegraLeReg60M,
                        &IZTJQ_Mestre::SintegraLeReg60A,
                        &IZTJQ_Mestre::SintegraLeReg60D,
                        &IZTJQ_Mestre::SintegraLeReg60I,
                        &IZTJQ_Mestre::SintegraLeReg60R,
                        &IZTJQ_Mestre::SintegraLeReg75,
                        &IZTJQ_Mestre::LeRelacaoFilialEstado);
    using Proxy = CZTJQ_MestreProxy;
};

class CZTJQ_MestreProxy final : public CZtComProxy<IZTJQ_Mestre> {
public:
    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) override { return Chama<0>(bsNomeEmpresa, iUsuario, lNumeroSessao, iCompilacao); }
    HRESULT Finaliza() override { return Chama<1>(); }
    HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) override { return Chama<2>(pusVSistema, pusVDados, pusDataInicialSistema); }
    HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) override { return Chama<3>(usVSistema, usVDados, usDataInicialsistema); }
    HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS) override { return Chama<4>(pregMestrePS); }
    HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS) override { return Chama<5>(pregMestrePS); }
    HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<6>(lPosicaoIn, pregMapaResumoPS, lNumeroSessao, lPosicaoOut); }
    HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override { return Chama<7>(lPonteiroECF, iDMA, pregMapaResumoPS, lPosicaoOut); }
    HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override { return Chama<8>(lPonteiroECF, pregMapaResumoPS, lPosicaoOut); }
    HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) override { return Chama<9>(iFilial, iDMA, pregMapaResumoCtrlPS, lPosicaoOut); }
    HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<10>(lPosicaoIn, pregMapaResumoCtrlPS, lNumeroSessao, lPosicaoOut); }
    HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) override { return Chama<11>(lFilial, iPonteiroECF, iDataInicial, iDataFinal, bsRazaoSocial, bsArquivoTmp, bsRelatorio); }
    HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) override { return Chama<12>(iDMAUltimoMapaResumo, iDMAProxMapaResumo); }
    HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) override { return Chama<13>(iDMA, pregVlrsFPagtoPS, lPosicaoIn); }
    HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) override { return Chama<14>(iDMA, iPonteiroECF, iPonteiroFormaPgto, pregVlrsFPagtoPS, lPosicaoOut); }
    HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) override { return Chama<15>(iDMA, lPonteiroECF, pregListaps); }
    HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) override { return Chama<16>(lPosicao, regLogCOOPS, lPosicaoOut); }
    HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) override { return Chama<17>(iDMAInicial, iDMAFinal, pListaRegLogCOO); }
    HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) override { return Chama<18>(iDataIni, iDataFin, regPonteirosLogCOOPS); }
    HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) override { return Chama<19>(RegPtrsPs, RegTabLogCOOps); }
    HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override { return Chama<20>(iDataIni, iDataFin, iPonteiroECF, cCriptografado, bArquivoTmp, bRelatorio, bRazaoSocial); }
    HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) override { return Chama<21>(iPonteiroECF, RegJQ_LOGCOOPs); }
    HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) override { return Chama<22>(iPonteiroECF, cTipoOperacao); }
    HRESULT LimparFiltroLogCOO() override { return Chama<23>(); }
    HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) override { return Chama<24>(regFiltroLogCOOPS); }
    HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) override { return Chama<25>(usPonteiroECF, pucModoOperacao); }
    HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) override { return Chama<26>(iData, lCHQuemGerou, RegChvIntegracaoPS); }
    HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) override { return Chama<27>(iDataEmissao, iPonteiroECF, RegTabChvIntegracaoPS); }
    HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<28>(lPosicaoIn, pregChvIntegracaoPS, lNumeroSessao, lPosicaoOut); }
    HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora) override { return Chama<29>(iDMA, lHora); }
    HRESULT ConverterCOO() override { return Chama<30>(); }
    HRESULT ConverteLogCOO() override { return Chama<31>(); }
    HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) override { return Chama<32>(pRegListaClientes); }
    HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) override { return Chama<33>(lPtrCFRT, RegPosFinDplCliPS, ListaRegPosFinDplCXPS); }
    HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override { return Chama<34>(lPtrCFRT, RegPosFinDPLCXps); }
    HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override { return Chama<35>(lPtrCFRT, RegPosFinDPLCXps); }
    HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) override { return Chama<36>(pusDataInicial, pusDataFinal); }
    HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override { return Chama<37>(iNumeroModelo, pListaLayoutExportacao); }
    HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override { return Chama<38>(pListaLayoutExportacao); }
    HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<39>(lPosicaoIn, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<40>(iPtrFilial, iPtrECF, iNrModelo, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<41>(iPosicao, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) override { return Chama<42>(bsNomeLayout, lPosicaoOut); }
    HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts) override { return Chama<43>(lQtdLayouts); }
    HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) override { return Chama<44>(RegJQFechaResumido); }
    HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) override { return Chama<45>(RegJQFechaResumido); }
    HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) override { return Chama<46>(pRegTabFPgtoCartao); }
    HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) override { return Chama<47>(RegTabFPgtoCartao); }
    HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) override { return Chama<48>(RegJQFechaResumidoCondPagto); }
    HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) override { return Chama<49>(RegJQFechaResumidoCondPagto); }
    HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override { return Chama<50>(RegTrocaOperadorPs); }
    HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) override { return Chama<51>(iPtrECF, iPtrOperador, iDataIni, iDataFin, RegTabTrocaOperadorPs); }
    HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override { return Chama<52>(RegTrocaOperadorPs); }
    HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override { return Chama<53>(RegFiltroTrocaOperador, bArquivoTmp, bRelatorio, bRazaoSocial); }
    HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) override { return Chama<54>(lPosicao, RegTrocaOperadorPs); }
    HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<55>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) override { return Chama<56>(iMesAnoRef, iPtrECF, ppRegTABDiasSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<57>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<58>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<59>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<60>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<61>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<62>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) override { return Chama<63>(iFilial, regFilialEstado); }
};
