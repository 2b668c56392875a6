/*
 * Fixes, byte by byte, the records that the till and the bridge exchange through the local files,
 * and masks the texts of the COO log. The structs have no behaviour: packing removes the padding,
 * and the static_asserts stop the build when a size or a checked offset moves. Parents such as an
 * operator change, a product or a price table hold the first record number and the count of their
 * children in another file. Several child records do not name their parent, so record order in a
 * child file is part of the data. Masking works in place and the same call undoes it.
 */
#pragma once
// Byte layouts of the till's local files: the control record, the movement
// files 0 to 10 and the master-data files 11 to 41. The till reads and writes
// them through CVendaroDados; the central-database bridge writes the
// master-data files and receives the movement records exactly as stored, so
// both sides include this one header.
//
// Little-endian, packed. Money (`v` fields) is a 64-bit count of
// ten-thousandths; prices marked "8 decimals" are counts of 1e-8. Texts are
// zero-terminated and zero-padded. Fields that no reader of the till names are
// kept as reserved byte arrays so that a record is copied whole.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// ---------------------------------------------------------------- control file

// Record 1 of "__ZT_ECF_DPL-CTRLECFDPL.DAT" while a company is open.
struct REG_DPL_CONTROLE {
    // As a `v` field, 12.34 is held as 123400, and 64 bits reach about 922 trillion. Two `v`
    // fields add and compare directly, but their product carries the scale twice: 2.0000 times
    // 3.0000 is 20000 * 30000 = 600000000, which must be divided by 10000 to give 60000, that is
    // 6.0000.
    int64_t vDescontoMaximo;            // 0
    int64_t vValor8;                    // 8
    uint8_t cReservado16[8];            // 16
    uint32_t lCodigoCliente;            // 24 installation's customer number
    // With cCodigoEmpresa and iUsuario this forms the (company, U, L) triple that opens the
    // argument list of most bridge entries, so the three belong to one session and have to be
    // replaced together. A new session number left beside an old user code names a session that
    // does not exist.
    int32_t lSessao;                    // 28 session number (L); 0 = no session
    uint16_t iUsuario;                  // 32 user code (U)
    uint16_t iTabPrecoProduto;          // 34
    uint16_t iTabPrecoServico;          // 36
    uint16_t iFormaPgto;                // 38
    uint16_t iCondicaoPgto;             // 40
    uint16_t iValor42;                  // 42
    uint16_t iValor44;                  // 44
    uint16_t iReservado46;              // 46
    uint16_t iMensagemCupom;            // 48 record number in file 19
    uint16_t iPonteiroECF;              // 50
    uint16_t iFilial;                   // 52
    uint16_t iChaveAliqServico;         // 54
    uint16_t iValor56;                  // 56
    uint16_t iInicioHorarioVerao;       // 58
    uint16_t iFimHorarioVerao;          // 60
    uint16_t iCodigoNF;                 // 62
    uint16_t iOperacaoNFDentroUF;       // 64
    uint16_t iOperacaoNFForaUF;         // 66
    uint16_t iValor68;                  // 68
    uint8_t cTipoDescontoMaximo;        // 70
    uint8_t cFechamentoResumido;        // 71
    char cUF[4];                        // 72
    char cRazaoSocial[150];             // 76
    char cIdentificacao14[20];          // 226
    char cIdentificacao8[20];           // 246
    // The first byte being zero is what tells a closed company, so clearing this field matters
    // more than clearing the rest of the record. A company code also becomes part of the local
    // file names, where NomeArquivoLocal turns it to upper case: two codes that differ just in
    // letter case would share one set of files. The terminator leaves 23 characters.
    char cCodigoEmpresa[24];            // 266 empty = no company open
    char cNomeUsuario[18];              // 290
    char cNomeComputador[32];           // 308
    char cVersao[512];                  // 340
    char cDiretorioBase[256];           // 852
    char cModeloImpressora[30];         // 1108
    char cPortaImpressora[6];           // 1138
    char cNumeroSerie[32];              // 1144
    char cEndereco[60];                 // 1176
    char cNumero[6];                    // 1236
    char cComplemento[40];              // 1242
    char cBairro[40];                   // 1282
    char cMunicipio[42];                // 1322
    // The postal code is text here, but a number (lCEP) in the customer record, so the two cannot
    // be compared or copied without a conversion that restores leading zeros.
    char cCEP[10];                      // 1364
    char cTelefone[10];                 // 1374
    char cFax[10];                      // 1384
    char cContato[60];                  // 1394
    uint8_t cMFD;                       // 1454
    uint8_t cReservado1455;             // 1455
    uint8_t cImprimeCheque;             // 1456
    uint8_t cVerificaGaveta;            // 1457
    uint8_t cEmpresaLinhaComando;       // 1458
    uint8_t cEnterComoTab;              // 1459
    uint8_t cTodosDireitos;             // 1460
    uint8_t cModuloTEF;                 // 1461
    uint8_t cPodeConfigurarImpressora;  // 1462
    uint8_t cPodeSangriaSuprimento;     // 1463
    uint8_t cPodeAbrirFecharDia;        // 1464
    uint8_t cPodeAlterarTabelaPreco;    // 1465
    uint8_t cDescontoUnitServico;       // 1466
    uint8_t cPerguntaCliente;           // 1467
    uint8_t cPerguntaAbrirCupom;        // 1468
    uint8_t cPerguntaConsumidor;        // 1469
    uint8_t cFlag1470;                  // 1470
    uint8_t cFlag1471;                  // 1471
    uint8_t cFlag1472;                  // 1472
    uint8_t cBalancaFrenteCaixa;        // 1473
    char cTexto16[16];                  // 1474
    uint8_t cReservado1490;             // 1490
    uint8_t cPerguntaVendedor;          // 1491
    uint8_t cTestaConexao;              // 1492
    uint8_t cColetaLeituraX;            // 1493
    // The test is for the letter 'S', not for a value other than zero: another letter is non-zero
    // too and must not show the field. Flags in these records do not share one encoding;
    // cValorPorExtenso in the ECF record, for one, is tested against 0.
    uint8_t cMostraPreVenda;            // 1494 'S' shows the pre-sale field
    uint8_t cFlag1495;                  // 1495
    uint8_t cFlag1496;                  // 1496
    uint8_t cExigeItemGrade;            // 1497
    // This 32-bit field starts at 1498, which is not a multiple of 4. Without the packing it would
    // move to 1500 and push the last two flags along. Read it by value through the struct; a plain
    // uint32_t pointer to it would be misaligned.
    uint32_t lCodigo1498;               // 1498
    uint8_t cProgramaCreditoEstadual;   // 1502
    uint8_t cIdentificaConsumidorSC;    // 1503
};
// The bridge receives this record through a bare pointer and no size travels with it, so the till
// and the library must be built with the same layout. If one side had a longer struct, it would
// read or write past the other side's record.
static_assert(sizeof(REG_DPL_CONTROLE) == 1504);
// The size check alone would miss two fields of equal width changing places; the offset checks
// catch that for the fields they name. Fields without a check of their own are held in place by
// their order and their neighbours, so keep new ones inside a reserved run and shorten that run by
// the same number of bytes.
static_assert(offsetof(REG_DPL_CONTROLE, lCodigoCliente) == 24);
static_assert(offsetof(REG_DPL_CONTROLE, lSessao) == 28);
static_assert(offsetof(REG_DPL_CONTROLE, iUsuario) == 32);
static_assert(offsetof(REG_DPL_CONTROLE, iMensagemCupom) == 48);
static_assert(offsetof(REG_DPL_CONTROLE, iPonteiroECF) == 50);
static_assert(offsetof(REG_DPL_CONTROLE, iChaveAliqServico) == 54);
static_assert(offsetof(REG_DPL_CONTROLE, cTipoDescontoMaximo) == 70);
static_assert(offsetof(REG_DPL_CONTROLE, cUF) == 72);
static_assert(offsetof(REG_DPL_CONTROLE, cRazaoSocial) == 76);
static_assert(offsetof(REG_DPL_CONTROLE, cIdentificacao14) == 226);
static_assert(offsetof(REG_DPL_CONTROLE, cCodigoEmpresa) == 266);
static_assert(offsetof(REG_DPL_CONTROLE, cNomeUsuario) == 290);
static_assert(offsetof(REG_DPL_CONTROLE, cNomeComputador) == 308);
static_assert(offsetof(REG_DPL_CONTROLE, cVersao) == 340);
static_assert(offsetof(REG_DPL_CONTROLE, cDiretorioBase) == 852);
static_assert(offsetof(REG_DPL_CONTROLE, cModeloImpressora) == 1108);
static_assert(offsetof(REG_DPL_CONTROLE, cPortaImpressora) == 1138);
static_assert(offsetof(REG_DPL_CONTROLE, cNumeroSerie) == 1144);
static_assert(offsetof(REG_DPL_CONTROLE, cEndereco) == 1176);
static_assert(offsetof(REG_DPL_CONTROLE, cMunicipio) == 1322);
static_assert(offsetof(REG_DPL_CONTROLE, cContato) == 1394);
static_assert(offsetof(REG_DPL_CONTROLE, cMFD) == 1454);
static_assert(offsetof(REG_DPL_CONTROLE, cModuloTEF) == 1461);
static_assert(offsetof(REG_DPL_CONTROLE, cTexto16) == 1474);
static_assert(offsetof(REG_DPL_CONTROLE, cPerguntaVendedor) == 1491);
static_assert(offsetof(REG_DPL_CONTROLE, cTestaConexao) == 1492);
static_assert(offsetof(REG_DPL_CONTROLE, cMostraPreVenda) == 1494);
static_assert(offsetof(REG_DPL_CONTROLE, lCodigo1498) == 1498);
static_assert(offsetof(REG_DPL_CONTROLE, cIdentificaConsumidorSC) == 1503);

// ---------------------------------------------------------------- movement files

// File 0, record 0: the data version of the movement files.
struct REG_DPL_VERSAO {
    // A coupon header does not say which of its two layouts it has, so the version has to be known
    // before file 1 is read. Reading 120-byte records as 124-byte ones is already off by 4 bytes
    // at the second record, and by 40 at the eleventh.
    uint16_t iVersao;
    uint16_t iData;
    uint8_t cReservado[28];
};
static_assert(sizeof(REG_DPL_VERSAO) == 32);

// File 1: coupon header.
struct REG_DPL_CX_CC {
    int64_t vValorDescItens;            // 0
    int64_t vValorDescEspeciais;        // 8
    int64_t vValorAcrescimos;           // 16
    int64_t vValorTotal;                // 24
    int64_t vValorRecebido;             // 32
    int32_t lHoraEmissao;               // 40
    // The COO is signed here and in the Mapa Resumo but unsigned in the COO log and the operator
    // change. Comparing the two kinds directly converts the signed one, so a -1 would become
    // 4294967295 and count as the highest number.
    int32_t lNumeroCupom;               // 44 COO
    int32_t lNumeroCCF;                 // 48
    int32_t lPonteiroMensagem;          // 52
    int32_t lSeqPreVenda;               // 56
    int32_t lPosFisica;                 // 60
    int32_t lPonteiroItens;             // 64
    int32_t lPonteiroParcelas;          // 68
    int32_t lPonteiroCliente;           // 72
    int32_t lChavePedido;               // 76
    uint16_t iQtdItens;                 // 80
    uint16_t iQtdParcelas;              // 82
    uint16_t iDataEmissao;              // 84
    uint16_t iMAPreVenda;               // 86
    uint16_t iPonteiroVendedor;         // 88
    uint16_t iPonteiroECF;              // 90
    uint16_t iPonteiroCondicoesPgto;    // 92
    // The numbers agree with the status the central database answers in SCupomCentralECF (0 sold,
    // 1 cancelled, 2 invoiced), so the two can be compared without a table. Status 1 does not tell
    // whether the coupon had been closed before; that is in cReservado[0].
    uint8_t cStatus;                    // 94 0 issued, 1 cancelled, 2 note issued
    uint8_t cEnviado;                   // 95
    uint8_t cPessoaFisJur;              // 96
    // Nineteen characters and the terminator: a CNPJ written with its punctuation takes 18 and
    // fits. The field starts at the odd offset 97, which is harmless for bytes.
    char cCPF_CNPJ[20];                 // 97
    // The first of these bytes is in use: CupomCanceladoAberto reads 1 there as "cancelled while
    // open". New headers therefore have to start zeroed, and a copy has to carry these bytes
    // along, or the mark appears on the wrong coupon or gets lost.
    uint8_t cReservado[3];              // 117
    // This counts bytes, unlike the record numbers kept elsewhere in these structs, so it must not
    // be multiplied by a record size. Being a signed 32-bit offset, it can address file 2 up to
    // 2147483647 bytes.
    int32_t lPosTexto;                  // 120 byte offset in file 2
};
static_assert(sizeof(REG_DPL_CX_CC) == 124);
static_assert(offsetof(REG_DPL_CX_CC, lHoraEmissao) == 40);
static_assert(offsetof(REG_DPL_CX_CC, lNumeroCupom) == 44);
static_assert(offsetof(REG_DPL_CX_CC, lPosFisica) == 60);
static_assert(offsetof(REG_DPL_CX_CC, lPonteiroItens) == 64);
static_assert(offsetof(REG_DPL_CX_CC, lChavePedido) == 76);
static_assert(offsetof(REG_DPL_CX_CC, iQtdItens) == 80);
static_assert(offsetof(REG_DPL_CX_CC, iDataEmissao) == 84);
static_assert(offsetof(REG_DPL_CX_CC, iPonteiroECF) == 90);
static_assert(offsetof(REG_DPL_CX_CC, cStatus) == 94);
static_assert(offsetof(REG_DPL_CX_CC, cEnviado) == 95);
static_assert(offsetof(REG_DPL_CX_CC, cCPF_CNPJ) == 97);
static_assert(offsetof(REG_DPL_CX_CC, lPosTexto) == 120);

// The 120-byte coupon header of data versions before the CCF field: the
// current fields less lNumeroCCF, seven reserved bytes at the end, no
// lPosTexto. Read only by the data-version conversion.
struct REG_DPL_CX_CC_V72 {
    // The first 48 bytes, up to and including lNumeroCupom, lie exactly as in the current header.
    // After them the two layouts part, so a conversion has to go field by field.
    int64_t vValorDescItens;            // 0
    int64_t vValorDescEspeciais;        // 8
    int64_t vValorAcrescimos;           // 16
    int64_t vValorTotal;                // 24
    int64_t vValorRecebido;             // 32
    int32_t lHoraEmissao;               // 40
    int32_t lNumeroCupom;               // 44 COO
    // From here to cCPF_CNPJ each field sits 4 bytes lower than in the current header, because
    // lNumeroCCF is absent. A block copy would put this message pointer, at 48, into the current
    // lNumeroCCF, and shift what follows in the same way: iQtdItens is at 76 here and at 80 there.
    int32_t lPonteiroMensagem;          // 48
    int32_t lSeqPreVenda;               // 52
    int32_t lPosFisica;                 // 56
    int32_t lPonteiroItens;             // 60
    int32_t lPonteiroParcelas;          // 64
    int32_t lPonteiroCliente;           // 68
    int32_t lChavePedido;               // 72
    uint16_t iQtdItens;                 // 76
    uint16_t iQtdParcelas;              // 78
    uint16_t iDataEmissao;              // 80
    uint16_t iMAPreVenda;               // 82
    uint16_t iPonteiroVendedor;         // 84
    uint16_t iPonteiroECF;              // 86
    uint16_t iPonteiroCondicoesPgto;    // 88
    uint8_t cStatus;                    // 90
    uint8_t cEnviado;                   // 91
    uint8_t cPessoaFisJur;              // 92
    char cCPF_CNPJ[20];                 // 93
    // These seven bytes are 113 to 119; the current header keeps three, 117 to 119, followed by
    // lPosTexto. A converted header needs zero in its first reserved byte, since a 1 there means a
    // coupon cancelled while open. Neither lNumeroCCF nor lPosTexto has a source in this record,
    // so the conversion must supply both.
    uint8_t cReservado[7];              // 113
};
static_assert(sizeof(REG_DPL_CX_CC_V72) == 120);
// Each field of the old layout has its own check, since a wrong offset here would damage existing
// files during the conversion rather than fail. Two fields of equal width that changed places
// would stop the build anywhere in this struct.
static_assert(offsetof(REG_DPL_CX_CC_V72, vValorDescItens) == 0);
static_assert(offsetof(REG_DPL_CX_CC_V72, vValorDescEspeciais) == 8);
static_assert(offsetof(REG_DPL_CX_CC_V72, vValorAcrescimos) == 16);
static_assert(offsetof(REG_DPL_CX_CC_V72, vValorTotal) == 24);
static_assert(offsetof(REG_DPL_CX_CC_V72, vValorRecebido) == 32);
static_assert(offsetof(REG_DPL_CX_CC_V72, lHoraEmissao) == 40);
static_assert(offsetof(REG_DPL_CX_CC_V72, lNumeroCupom) == 44);
static_assert(offsetof(REG_DPL_CX_CC_V72, lPonteiroMensagem) == 48);
static_assert(offsetof(REG_DPL_CX_CC_V72, lSeqPreVenda) == 52);
static_assert(offsetof(REG_DPL_CX_CC_V72, lPosFisica) == 56);
static_assert(offsetof(REG_DPL_CX_CC_V72, lPonteiroItens) == 60);
static_assert(offsetof(REG_DPL_CX_CC_V72, lPonteiroParcelas) == 64);
static_assert(offsetof(REG_DPL_CX_CC_V72, lPonteiroCliente) == 68);
static_assert(offsetof(REG_DPL_CX_CC_V72, lChavePedido) == 72);
static_assert(offsetof(REG_DPL_CX_CC_V72, iQtdItens) == 76);
static_assert(offsetof(REG_DPL_CX_CC_V72, iQtdParcelas) == 78);
static_assert(offsetof(REG_DPL_CX_CC_V72, iDataEmissao) == 80);
static_assert(offsetof(REG_DPL_CX_CC_V72, iMAPreVenda) == 82);
static_assert(offsetof(REG_DPL_CX_CC_V72, iPonteiroVendedor) == 84);
static_assert(offsetof(REG_DPL_CX_CC_V72, iPonteiroECF) == 86);
static_assert(offsetof(REG_DPL_CX_CC_V72, iPonteiroCondicoesPgto) == 88);
static_assert(offsetof(REG_DPL_CX_CC_V72, cStatus) == 90);
static_assert(offsetof(REG_DPL_CX_CC_V72, cEnviado) == 91);
static_assert(offsetof(REG_DPL_CX_CC_V72, cPessoaFisJur) == 92);
static_assert(offsetof(REG_DPL_CX_CC_V72, cCPF_CNPJ) == 93);
static_assert(offsetof(REG_DPL_CX_CC_V72, cReservado) == 113);

// File 3: coupon item.
struct REG_DPL_CX_CI {
    int64_t vQuantidade;                // 0
    int64_t vValorUnitario;             // 8
    int64_t vValorDescUnit;             // 16
    int64_t vValorAcreUnit;             // 24
    int64_t vValorFinalVenda;           // 32
    int64_t vValorTotalIPI;             // 40
    int64_t vAliquota;                  // 48
    // The item points back to its coupon, so the link can be checked from both ends: the header
    // holds a pointer and a count for its items. Changing the coupon's position means changing
    // this field in its items too.
    int32_t lPonteiroCupom;             // 56
    int32_t lPosFisica;                 // 60
    // The record has no separate pointer for a service, so look at cTipo before taking this value
    // for a product. Product and service are described by different files (20 and 28) with
    // different layouts, and the same number can exist in both.
    int32_t lPonteiroProduto;           // 64
    int32_t lPonteiroProdutoKit;        // 68
    uint16_t iPonteiroItemGrade1;       // 72
    uint16_t iPonteiroItemGrade2;       // 74
    uint16_t iPonteiroItemGrade3;       // 76
    uint16_t iPonteiroTabelaPrecos;     // 78
    uint8_t cDescontoEmPercentual;      // 80
    uint8_t cCancelado;                 // 81
    uint8_t cTipo;                      // 82 0 product, 1 service
    // A single character with no terminator after it: the next byte belongs to iCampo84. Passing
    // its address as a text would run on into the following fields.
    char cSitTributariaECF;             // 83
    uint16_t iCampo84;                  // 84
    uint8_t cCampo86;                   // 86
    uint8_t cReservado;                 // 87
};
static_assert(sizeof(REG_DPL_CX_CI) == 88);
static_assert(offsetof(REG_DPL_CX_CI, lPonteiroCupom) == 56);
static_assert(offsetof(REG_DPL_CX_CI, lPosFisica) == 60);
static_assert(offsetof(REG_DPL_CX_CI, iPonteiroItemGrade1) == 72);
static_assert(offsetof(REG_DPL_CX_CI, cCancelado) == 81);
static_assert(offsetof(REG_DPL_CX_CI, iCampo84) == 84);
static_assert(offsetof(REG_DPL_CX_CI, cCampo86) == 86);

// File 4: instalment.
struct REG_DPL_CX_CP {
    int64_t vValorParcela;              // 0
    int64_t vValorRecebido;             // 8
    int32_t lPonteiroCupom;             // 16
    int32_t lPosFisica;                 // 20
    // With iQtdCHQ this leads to the instalment's cheques in file 5. The count is what tells an
    // instalment without cheques; a pointer alone cannot, since 0 can also be a record number.
    int32_t lPonteiroCHQ;               // 24
    int32_t lPonteiroOperadora;         // 28
    uint16_t iQtdCHQ;                   // 32
    // This is a position in file 16, not the iPonteiroFormaPgto value stored inside that file's
    // records. The shared name invites a mix-up, and nothing in the layouts makes the two numbers
    // equal.
    uint16_t iPonteiroFormaPgto;        // 34 record number in file 16
    uint16_t iDataVencimento;           // 36
    uint8_t cTipoFormaPgto;             // 38
    uint8_t cFormaPgtoTEF;              // 39
    uint8_t cCreditoDebito;             // 40
    // As in the coupon header, the first reserved byte carries a mark: ParcelaNaoRegistrada reads
    // 1 there as a payment the printer did not register. Zero the run when building an instalment
    // and keep it when rewriting one.
    uint8_t cReservado[7];              // 41
};
static_assert(sizeof(REG_DPL_CX_CP) == 48);
static_assert(offsetof(REG_DPL_CX_CP, lPonteiroCHQ) == 24);
static_assert(offsetof(REG_DPL_CX_CP, iQtdCHQ) == 32);
static_assert(offsetof(REG_DPL_CX_CP, iPonteiroFormaPgto) == 34);
static_assert(offsetof(REG_DPL_CX_CP, cCreditoDebito) == 40);

// File 5: cheque of an instalment.
struct REG_DPL_CX_CP_CHQ {
    int64_t vValorCheque;               // 0
    int32_t lPonteiroCupom;             // 8
    int32_t lPonteiroParcela;           // 12
    int32_t lPosFisica;                 // 16
    // The reader and the writer have to shift this by one: the third instalment is 3 on disk and 2
    // in memory. Converting twice on reading turns the first instalment from 1 to 0 and then,
    // unsigned, to 65535; writing without the shift moves each cheque to the instalment before.
    uint16_t iNrParcela;                // 20 1-based on disk, 0-based index in memory
    uint16_t iDataDisponivel;           // 22
    char cCidade[32];                   // 24
    char cMensagem[128];                // 56
    char cCodBanco[6];                  // 184
    char cAgencia[8];                   // 190
    char cConta[16];                    // 198
    char cSerie[8];                     // 214
    char cNrCheque[8];                  // 222
    char cTitular[32];                  // 230
    char cCNPJ_CPF[20];                 // 262
    char cTelefone[26];                 // 282
    uint8_t cReservado[4];              // 308
};
static_assert(sizeof(REG_DPL_CX_CP_CHQ) == 312);
static_assert(offsetof(REG_DPL_CX_CP_CHQ, iNrParcela) == 20);
static_assert(offsetof(REG_DPL_CX_CP_CHQ, cCidade) == 24);
static_assert(offsetof(REG_DPL_CX_CP_CHQ, cCodBanco) == 184);
static_assert(offsetof(REG_DPL_CX_CP_CHQ, cTitular) == 230);
static_assert(offsetof(REG_DPL_CX_CP_CHQ, cTelefone) == 282);

// File 6: Mapa Resumo of one ECF and day.
struct REG_DPL_MAPA_RESUMO {
    int64_t vValorDescontos;            // 0
    int64_t vValorAcrescimos;           // 8
    int64_t vValorContabil;             // 16
    int64_t vValorIsenta;               // 24
    int64_t vValorNaoIncidencia;        // 32
    int64_t vValorSubTribut;            // 40
    int64_t vValorImpostoDebitado;      // 48
    int64_t vValorVendaBruta;           // 56
    int64_t vValorGrandeTotal;          // 64
    int64_t vValorCancel;               // 72
    int64_t vValorISSQN;                // 80
    // Together with iQtdAliq this selects the rates in file 7. Those records do not name their
    // Mapa Resumo, so a wrong pointer or count silently takes the rates of another day or ECF.
    int32_t lPonteiroAliq;              // 88
    int32_t lCOOInicial;                // 92
    int32_t lCOOFinal;                  // 96
    uint8_t cEnviado;                   // 100
    uint8_t cTruncamento;               // 101
    // The field is 16 bits wide, while coupons, items, instalments and cheques keep a 32-bit
    // lPosFisica. A position of 65536 would come back as 0, so the Mapa Resumo file must stay
    // below that many records. As the readers fill it in, the stored value is no source for the
    // position.
    uint16_t iPosFisica;                // 102 set by the readers
    uint16_t iQtdAliq;                  // 104
    uint16_t iDataMovimento;            // 106
    uint16_t iPonteiroECF;              // 108
    uint16_t iContReducaoZ;             // 110
    uint16_t iContador112;              // 112
    uint16_t iContador114;              // 114
};
static_assert(sizeof(REG_DPL_MAPA_RESUMO) == 116);
static_assert(offsetof(REG_DPL_MAPA_RESUMO, lPonteiroAliq) == 88);
static_assert(offsetof(REG_DPL_MAPA_RESUMO, cEnviado) == 100);
static_assert(offsetof(REG_DPL_MAPA_RESUMO, iPosFisica) == 102);
static_assert(offsetof(REG_DPL_MAPA_RESUMO, iDataMovimento) == 106);
static_assert(offsetof(REG_DPL_MAPA_RESUMO, iContReducaoZ) == 110);

// File 7: one tax rate of a Mapa Resumo.
struct REG_DPL_MR_ALIQ {
    int64_t vValorAliq;                 // 0
    // In hundredths of a percent, 18% is 1800 and 7.5% is 750; 16 bits reach 655.35%. The rate
    // programmed in an ECF (vAliquota, file 13) is a 64-bit `v` field with another scale, so
    // convert before matching the two.
    uint16_t iAliq;                     // 8 hundredths of a percent
    uint8_t cEhAliquotaDeICMS;          // 10
    uint8_t cReservado[5];              // 11
};
static_assert(sizeof(REG_DPL_MR_ALIQ) == 16);

// File 8: COO log entry. The three texts are stored masked (MascaraLogCOO).
struct REG_DPL_LOGCOO {
    int64_t vVendaBrutaUltimaZ;         // 0
    int64_t vGrandeTotal;               // 8
    int64_t vVendaBrutaDia;             // 16
    uint32_t lCOO;                      // 24
    // 14:05:09 is held as 140509 and 09:05:07 as 90507, without the leading zero. The numbers sort
    // in time order, but their difference is no count of seconds: 140000 - 135959 is 4041 for a
    // single second. The highest value, 235959, needs more than 16 bits.
    int32_t lHora;                      // 28 hhmmss
    uint16_t iData;                     // 32 day number
    uint16_t iPonteiroECF;              // 34 key of the log
    // This text and the two after it are masked on disk and have to pass through MascaraLogCOO
    // once before use. Comparing a stored name or serial number with a plain one before that finds
    // no match.
    char cComputador[32];               // 36
    char cNumeroSerie[32];              // 68
    char cUsuario[40];                  // 100
    uint8_t cEnviado;                   // 140
    uint8_t cTipoOperacao;              // 141
    // The preceding single bytes leave this at 142, so the three counters from here to 153 are off
    // their natural 4-byte alignment. Moving them to an aligned place would change the stored
    // format.
    uint32_t lCRG;                      // 142
    int32_t lGNF;                       // 146
    int32_t lCCF;                       // 150
    uint8_t cReservado[6];              // 154
};
static_assert(sizeof(REG_DPL_LOGCOO) == 160);
static_assert(offsetof(REG_DPL_LOGCOO, lCOO) == 24);
static_assert(offsetof(REG_DPL_LOGCOO, iData) == 32);
static_assert(offsetof(REG_DPL_LOGCOO, iPonteiroECF) == 34);
static_assert(offsetof(REG_DPL_LOGCOO, cComputador) == 36);
static_assert(offsetof(REG_DPL_LOGCOO, cNumeroSerie) == 68);
static_assert(offsetof(REG_DPL_LOGCOO, cUsuario) == 100);
static_assert(offsetof(REG_DPL_LOGCOO, cEnviado) == 140);
static_assert(offsetof(REG_DPL_LOGCOO, cTipoOperacao) == 141);
static_assert(offsetof(REG_DPL_LOGCOO, lCRG) == 142);
static_assert(offsetof(REG_DPL_LOGCOO, lCCF) == 150);

// File 9: operator change (an X reading of the printer).
struct REG_DPL_TROCA_OPERADOR {
    int64_t vGrandeTotal;               // 0
    int64_t vVendaBruta;                // 8
    int64_t vVendaLiquida;              // 16
    int64_t vSangria;                   // 24
    int64_t vSuprimento;                // 32
    int64_t vTroco;                     // 40
    uint8_t cReservado48[32];           // 48
    uint32_t lCOO;                      // 80
    int32_t lHora;                      // 84
    // The payment forms are a run of iQtdFormasPgto records: pointer 40 with count 3 means records
    // 40, 41 and 42 of file 10. With a count of 0 the pointer has no record to name.
    int32_t lPonteiroFormasPgto;        // 88 first record in file 10
    uint8_t cReservado92[4];            // 92
    uint16_t iQtdFormasPgto;            // 96
    uint16_t iData;                     // 98
    uint16_t iPonteiroECF;              // 100
    uint16_t iUsuario;                  // 102
    uint8_t cTipo;                      // 104 1 incoming, 2 outgoing operator
    uint8_t cEnviado;                   // 105
    uint8_t cReservado106[6];           // 106
};
static_assert(sizeof(REG_DPL_TROCA_OPERADOR) == 112);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, lCOO) == 80);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, lPonteiroFormasPgto) == 88);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, iQtdFormasPgto) == 96);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, iPonteiroECF) == 100);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, cTipo) == 104);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR, cEnviado) == 105);

// File 10: payment-form total of an operator change.
struct REG_DPL_TROCA_OPERADOR_FORMA_PGTO {
    int64_t vVlrFPgto;                  // 0
    // On disk the child cannot say which operator change it belongs to; that is known from the
    // parent's pointer and count alone. After a read the field holds a value, so put it back to 0
    // before writing the record again.
    int32_t lPtrTrocaOperador;          // 8 0 on disk, filled by the reader
    uint8_t cReservado12[4];            // 12
    uint16_t iPtrFPgto;                 // 16
    uint8_t cReservado18[14];           // 18
};
static_assert(sizeof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO) == 32);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO, lPtrTrocaOperador) == 8);
static_assert(offsetof(REG_DPL_TROCA_OPERADOR_FORMA_PGTO, iPtrFPgto) == 16);

// The movement summary: four groups (coupons, COO log, Mapa Resumo, operator
// changes) of four counters each.
enum : int { kContagemTotal = 0, kContagemPendente = 1, kContagemEnviado = 2, kContagemInvalido = 3 };
// The kContagem constants index each of the four arrays, so the pending COO log entries are
// iLogCOO[kContagemPendente], at byte 8 + 2 * 1 = 10. The four groups match the movement records
// that have a cEnviado byte. Counters are 16 bits wide and go from 65535 back to 0.
struct REG_DPL_CONTAGEM_MOVIMENTOS {
    uint16_t iCupons[4];                // 0
    uint16_t iLogCOO[4];                // 8
    uint16_t iMapaResumo[4];            // 16
    uint16_t iTrocaOperador[4];         // 24
};
static_assert(sizeof(REG_DPL_CONTAGEM_MOVIMENTOS) == 32);

// ---------------------------------------------------------------- master data (written by the bridge)

// File 11, record 1: the point-of-sale settings of the company.
struct REG_DPL_MESTRE_ECF {
    // Many fields here bear the same names as fields of the control record but lie elsewhere:
    // iInicioHorarioVerao is at 164 here and at 58 there, cTexto16 at 168 and at 1474. Carry
    // settings across by field name; a block copy would scramble them.
    uint16_t iValor0;                   // 0
    uint16_t iValor2;                   // 2
    uint8_t cReservado4[2];             // 4
    uint16_t iCodigoCliente;            // 6
    uint8_t cReservado8[2];             // 8
    uint8_t cMostraPreVenda;            // 10
    uint8_t cReservado11;               // 11
    uint16_t iValor12;                  // 12
    uint8_t cReservado14;               // 14
    uint8_t cDescontoUnitServico;       // 15
    int64_t vValor16;                   // 16
    uint8_t cTipoDescontoMaximo;        // 24
    uint8_t cReservado25;               // 25
    uint8_t cFlag26;                    // 26
    uint8_t cPerguntaConsumidor;        // 27
    uint8_t cBalancaFrenteCaixa;        // 28
    uint8_t cReservado29[3];            // 29
    uint8_t cFlag32;                    // 32
    uint8_t cFlag33;                    // 33
    uint8_t cFlag34;                    // 34
    uint8_t cReservado35[97];           // 35
    // Offset 132 is not a multiple of 8, so this 64-bit value depends on the packing; natural
    // alignment would move it to 136 and shift the rest of the settings.
    int64_t vDescontoMaximo;            // 132
    uint16_t iFormaPgto;                // 140
    uint16_t iCondicaoPgto;             // 142
    uint16_t iTabPrecoProduto;          // 144
    uint16_t iTabPrecoServico;          // 146
    uint8_t cPerguntaCliente;           // 148
    uint8_t cPerguntaAbrirCupom;        // 149
    uint8_t cReservado150[2];           // 150
    uint16_t iMensagemCupom;            // 152
    uint8_t cReservado154;              // 154
    uint8_t cPodeAlterarTabelaPreco;    // 155
    uint8_t cReservado156[8];           // 156
    uint16_t iInicioHorarioVerao;       // 164
    uint16_t iFimHorarioVerao;          // 166
    char cTexto16[16];                  // 168
    uint8_t cReservado184;              // 184
    uint8_t cFechamentoResumido;        // 185
    uint8_t cPerguntaVendedor;          // 186
    // The long tail keeps the record at 512 bytes. A new setting takes its bytes from this run,
    // and the run shrinks by as much, so existing files stay readable.
    uint8_t cReservado187[325];         // 187
};
static_assert(sizeof(REG_DPL_MESTRE_ECF) == 512);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iCodigoCliente) == 6);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cMostraPreVenda) == 10);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cDescontoUnitServico) == 15);
static_assert(offsetof(REG_DPL_MESTRE_ECF, vValor16) == 16);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cFlag32) == 32);
static_assert(offsetof(REG_DPL_MESTRE_ECF, vDescontoMaximo) == 132);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iMensagemCupom) == 152);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cPodeAlterarTabelaPreco) == 155);
static_assert(offsetof(REG_DPL_MESTRE_ECF, iInicioHorarioVerao) == 164);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cTexto16) == 168);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cFechamentoResumido) == 185);
static_assert(offsetof(REG_DPL_MESTRE_ECF, cPerguntaVendedor) == 186);

// File 12: one fiscal printer (ECF) of the company.
struct REG_DPL_ECF {
    int64_t vDescontoMaximo;            // 0
    int64_t vValor8;                    // 8
    uint8_t cReservado16[66];           // 16
    char cNumeroSerie[32];              // 82
    uint8_t cReservado114[5];           // 114
    uint8_t cVerificaGaveta;            // 119
    uint8_t cModuloTEF;                 // 120
    uint8_t cFlag121;                   // 121
    uint8_t cFlag122;                   // 122
    uint8_t cMFD;                       // 123
    uint8_t cReservado124;              // 124
    // Test for non-zero, not for a particular letter. Comparing with 'S', as for cMostraPreVenda,
    // would miss other values that count as yes.
    uint8_t cValorPorExtenso;           // 125 not 0: the promissory note prints its amount in words
    uint16_t iNumeroECF;                // 126
    uint16_t iFilial;                   // 128
    uint16_t iQtdAliquotas;             // 130
    uint16_t iCodigoNF;                 // 132
    uint16_t iOperacaoNFDentroUF;       // 134
    uint16_t iOperacaoNFForaUF;         // 136
    uint16_t iTabPrecoProduto;          // 138
    uint16_t iMensagemPromissoria;      // 140 record number in file 19 of the promissory note's message
    uint16_t iMensagemCupom;            // 142
    uint16_t iValor144;                 // 144
    uint16_t iValor146;                 // 146
    // The rates of this ECF are iQtdAliquotas consecutive records: 12 with a count of 4 means
    // records 12 to 15. File 13 records do not name their ECF, so files 12 and 13 have to come
    // from the same refresh.
    int32_t lPonteiroAliquotas;         // 148 first record in file 13
    // As the high half is zero, the value fits the 16-bit iPonteiroECF of the movement records and
    // the control record without loss, and in little-endian order its two significant bytes are
    // the first two. It is not the iNumeroECF at 126; use the pointer for links between records.
    uint32_t lPonteiroECF;              // 152 16-bit pointer, bytes 154-155 zero
    uint32_t lCodigo156;                // 156
    char cTexto16[16];                  // 160
    uint8_t cReservado176[2];           // 176
    uint8_t cTestaConexao;              // 178
    uint8_t cColetaLeituraX;            // 179
    uint8_t cFlag180;                   // 180
    uint8_t cBloqueado;                 // 181
    uint8_t cReservado182[2];           // 182
};
static_assert(sizeof(REG_DPL_ECF) == 184);
static_assert(offsetof(REG_DPL_ECF, cNumeroSerie) == 82);
static_assert(offsetof(REG_DPL_ECF, cVerificaGaveta) == 119);
static_assert(offsetof(REG_DPL_ECF, cMFD) == 123);
static_assert(offsetof(REG_DPL_ECF, cValorPorExtenso) == 125);
static_assert(offsetof(REG_DPL_ECF, iNumeroECF) == 126);
static_assert(offsetof(REG_DPL_ECF, iMensagemPromissoria) == 140);
static_assert(offsetof(REG_DPL_ECF, iValor146) == 146);
static_assert(offsetof(REG_DPL_ECF, iFilial) == 128);
static_assert(offsetof(REG_DPL_ECF, iQtdAliquotas) == 130);
static_assert(offsetof(REG_DPL_ECF, iTabPrecoProduto) == 138);
static_assert(offsetof(REG_DPL_ECF, iMensagemCupom) == 142);
static_assert(offsetof(REG_DPL_ECF, lPonteiroAliquotas) == 148);
static_assert(offsetof(REG_DPL_ECF, lPonteiroECF) == 152);
static_assert(offsetof(REG_DPL_ECF, cTexto16) == 160);
static_assert(offsetof(REG_DPL_ECF, cTestaConexao) == 178);
static_assert(offsetof(REG_DPL_ECF, cBloqueado) == 181);

// File 13: a tax rate programmed in an ECF.
struct REG_DPL_ECF_ALIQ {
    // Read as a `v` field, 18% is 180000 here, against 1800 in the iAliq of a Mapa Resumo.
    // Dividing this value by 100 brings both to hundredths of a percent.
    int64_t vAliquota;                  // 0 percent
    char cCodigo[6];                    // 8 the printer's code of the rate
    uint8_t cISS;                       // 14
    uint8_t cReservado;                 // 15
};
static_assert(sizeof(REG_DPL_ECF_ALIQ) == 16);

// File 14: customer.
struct REG_DPL_CLIENTES {
    uint32_t lPonteiroCliente;          // 0
    uint8_t cReservado4[4];             // 4
    int32_t lNumeroEndereco;            // 8
    uint8_t cReservado12[4];            // 12
    // Leading zeros are lost in the number: 01234567 is stored as 1234567. Print it padded to
    // eight digits, or the code comes out short.
    int32_t lCEP;                       // 16 postal code, eight digits
    // The price table's own pointer, iPonteiroTabela, has 16 bits, and so have the tables named in
    // the control record. Widen those to compare with this value; narrowing this one would turn
    // 65536 into 0.
    uint32_t lTabPrecoProduto;          // 20
    uint32_t lTabPrecoServico;          // 24
    char cCodigo[12];                   // 28
    char cNome[52];                     // 40
    char cCPF_CNPJ[20];                 // 92
    // The coupon's opening sends the address block whole; the closing text
    // prints its street, district and city apart.
    union {
        // Both views share the same bytes: cEndereco[40] is the first byte of cBairro and
        // cEndereco[60] the first of cCidade. A text written through cEndereco with more than 39
        // characters leaves cRua without a terminator, so limit reads of a part to its own width.
        // Read as one text, the block ends at its first zero, which may be the end of the street.
        char cEndereco[102];            // 112 at most 101 characters
        struct {
            char cRua[40];              // 112
            char cBairro[20];           // 152
            char cCidade[42];           // 172
        } partesEndereco;
    };
    // Two letters and the terminator take three bytes here, while the control record and the
    // product tax record give cUF four. Compare them as texts; comparing by the size of the larger
    // field would read the reserved byte that follows this one.
    char cUF[3];                        // 214 state, two letters
    uint8_t cReservado217;              // 217
    uint8_t cBloqueado;                 // 218
    uint8_t cReservado219;              // 219
    uint16_t iFormaPgto;                // 220
    uint16_t iCondicaoPgto;             // 222
};
static_assert(sizeof(REG_DPL_CLIENTES) == 224);
static_assert(offsetof(REG_DPL_CLIENTES, cCodigo) == 28);
static_assert(offsetof(REG_DPL_CLIENTES, cEndereco) == 112);
static_assert(offsetof(REG_DPL_CLIENTES, partesEndereco) == 112);
// The parts must cover the block exactly: 40 + 20 + 42 = 102. A wider part would enlarge the union
// and push cUF and the fields after it; a narrower one would shift the later parts within the
// block.
static_assert(sizeof(REG_DPL_CLIENTES::partesEndereco) == sizeof(REG_DPL_CLIENTES::cEndereco));
static_assert(offsetof(REG_DPL_CLIENTES, lNumeroEndereco) == 8);
static_assert(offsetof(REG_DPL_CLIENTES, lCEP) == 16);
static_assert(offsetof(REG_DPL_CLIENTES, cUF) == 214);
static_assert(offsetof(REG_DPL_CLIENTES, cBloqueado) == 218);
static_assert(offsetof(REG_DPL_CLIENTES, lTabPrecoProduto) == 20);
static_assert(offsetof(REG_DPL_CLIENTES, cNome) == 40);
static_assert(offsetof(REG_DPL_CLIENTES, cCPF_CNPJ) == 92);
static_assert(offsetof(REG_DPL_CLIENTES, iFormaPgto) == 220);

// File 15: seller.
struct REG_DPL_VENDEDORES {
    uint16_t iValor0;                   // 0
    // The seller's pointer is the second field, not the first as in the customer, payment-form and
    // payment-condition records. Code that takes the leading number for the key would read iValor0
    // here.
    uint16_t iPonteiroVendedor;         // 2
    uint8_t cReservado4[6];             // 4
    char cCodigo[12];                   // 10
    char cNome[50];                     // 22
};
static_assert(sizeof(REG_DPL_VENDEDORES) == 72);
static_assert(offsetof(REG_DPL_VENDEDORES, iPonteiroVendedor) == 2);
static_assert(offsetof(REG_DPL_VENDEDORES, cCodigo) == 10);
static_assert(offsetof(REG_DPL_VENDEDORES, cNome) == 22);

// File 16: payment form.
struct REG_DPL_FORMAPGTO {
    // Kept inside the record as a value of its own. Instalments refer to a payment form by its
    // record number in this file, so when the file is rewritten in another order the record number
    // changes while this value does not.
    uint16_t iPonteiroFormaPgto;        // 0
    char cNome[52];                     // 2
    char cTexto2[14];                   // 54
    uint8_t cConfig68;                  // 68
    uint8_t cReservado69;               // 69
    uint8_t cTipo;                      // 70
    uint8_t cColetaTotal;               // 71
    uint8_t cTEF;                       // 72
    uint8_t cReservado73;               // 73
    uint8_t cConfig74;                  // 74
    uint8_t cReservado75[19];           // 75
    uint16_t iValor94;                  // 94
};
static_assert(sizeof(REG_DPL_FORMAPGTO) == 96);
static_assert(offsetof(REG_DPL_FORMAPGTO, cNome) == 2);
static_assert(offsetof(REG_DPL_FORMAPGTO, cTexto2) == 54);
static_assert(offsetof(REG_DPL_FORMAPGTO, cTipo) == 70);
static_assert(offsetof(REG_DPL_FORMAPGTO, cTEF) == 72);
static_assert(offsetof(REG_DPL_FORMAPGTO, cConfig74) == 74);
static_assert(offsetof(REG_DPL_FORMAPGTO, iValor94) == 94);

// File 17: payment condition.
struct REG_DPL_CONDPGTO {
    uint16_t iPonteiroCondPgto;         // 0
    // With cQtdItens this selects the condition's instalments: 10 with a count of 3 means records
    // 10, 11 and 12 of file 18. The pointer has 16 bits and the count 8, so file 18 can be
    // addressed up to record 65535 and a condition holds at most 255 items.
    uint16_t iPonteiroItens;            // 2 first record in file 18
    uint16_t iValor4;                   // 4
    uint8_t cReservado6[2];             // 6
    char cTexto8[12];                   // 8
    char cTexto20[82];                  // 20
    char cTexto102[32];                 // 102
    uint8_t cQtdItens;                  // 134
    uint8_t cConfig135;                 // 135
    uint8_t cConfig136;                 // 136
    uint8_t cConfig137;                 // 137
    uint8_t cConfig138;                 // 138
    uint8_t cReservado139[5];           // 139
};
static_assert(sizeof(REG_DPL_CONDPGTO) == 144);
static_assert(offsetof(REG_DPL_CONDPGTO, iPonteiroItens) == 2);
static_assert(offsetof(REG_DPL_CONDPGTO, cTexto102) == 102);
static_assert(offsetof(REG_DPL_CONDPGTO, cQtdItens) == 134);

// File 18: item (instalment definition) of a payment condition.
struct REG_DPL_CONDPGTO_ITENS {
    // Both values are unsigned 16-bit and neither offset has a check of its own, so if they
    // changed places the record would still be 8 bytes and the build would pass.
    uint16_t iValor0;
    uint16_t iValor2;
    uint8_t cReservado[4];
};
static_assert(sizeof(REG_DPL_CONDPGTO_ITENS) == 8);

// File 19: message printed on a coupon.
struct REG_DPL_MENSAGENS {
    uint8_t cReservado[16];             // 0
    // Room for 503 characters and the terminator. Coupon and promissory-note messages both refer
    // to these texts by record number, so inserting a record in the middle of file 19 would change
    // which message they print.
    char cTexto[504];                   // 16
};
static_assert(sizeof(REG_DPL_MENSAGENS) == 520);

// File 20: product.
struct REG_DPL_PRODUTOS {
    uint8_t cReservado0[16];            // 0
    // With iQtdAliquotas this selects the product's tax records in file 23. Those records hold
    // branch and state but no product, so this link is the sole way from one to the other, and a
    // product file paired with an older file 23 would tax goods wrongly without an error.
    int32_t lPonteiroAliquotas;         // 16 first record in file 23
    uint32_t lPonteiroProduto;          // 20
    // With iQtdKit this selects the kit's components in file 36, in the same way: 200 with a count
    // of 2 means records 200 and 201. The component records name the component, not the kit they
    // belong to.
    int32_t lPonteiroKit;               // 24 first record in file 36
    uint16_t iQtdKit;                   // 28
    uint16_t iGrade1;                   // 30
    uint16_t iGrade2;                   // 32
    uint16_t iGrade3;                   // 34
    uint16_t iIndicadorDecimais;        // 36
    uint8_t cReservado38[2];            // 38
    uint16_t iQtdAliquotas;             // 40
    char cCodigo[22];                   // 42
    char cDescricao[52];                // 64
    char cUnidade[54];                  // 116
    uint8_t cKit;                       // 170
    uint8_t cDecimaisQuantidade;        // 171
    uint8_t cReservado172[4];           // 172
};
static_assert(sizeof(REG_DPL_PRODUTOS) == 176);
static_assert(offsetof(REG_DPL_PRODUTOS, lPonteiroAliquotas) == 16);
static_assert(offsetof(REG_DPL_PRODUTOS, lPonteiroKit) == 24);
static_assert(offsetof(REG_DPL_PRODUTOS, iQtdKit) == 28);
static_assert(offsetof(REG_DPL_PRODUTOS, iIndicadorDecimais) == 36);
static_assert(offsetof(REG_DPL_PRODUTOS, cDecimaisQuantidade) == 171);
static_assert(offsetof(REG_DPL_PRODUTOS, lPonteiroProduto) == 20);
static_assert(offsetof(REG_DPL_PRODUTOS, iGrade1) == 30);
static_assert(offsetof(REG_DPL_PRODUTOS, iQtdAliquotas) == 40);
static_assert(offsetof(REG_DPL_PRODUTOS, cCodigo) == 42);
static_assert(offsetof(REG_DPL_PRODUTOS, cDescricao) == 64);
static_assert(offsetof(REG_DPL_PRODUTOS, cUnidade) == 116);
static_assert(offsetof(REG_DPL_PRODUTOS, cKit) == 170);

// File 23: ICMS situation of a product by branch and state.
struct REG_DPL_PRODUTOS_ALIQUOTAS {
    uint16_t iAliquota;                 // 0
    // The number is unsigned, so it cannot tell by itself whether the rate goes down or up; the
    // direction has to come from elsewhere in the record before it is applied.
    uint16_t iPercentual;               // 2 reduction or increase of the rate
    uint16_t iFilial;                   // 4
    char cUF[4];                        // 6
    // One character without a terminator, directly followed by cAumenta. Compare it as a
    // character, not as a text.
    char cSitTributaria;                // 10
    uint8_t cAumenta;                   // 11
    uint8_t cAplicabilidade;            // 12
    uint8_t cReservado[3];              // 13
};
static_assert(sizeof(REG_DPL_PRODUTOS_ALIQUOTAS) == 16);
static_assert(offsetof(REG_DPL_PRODUTOS_ALIQUOTAS, iFilial) == 4);
static_assert(offsetof(REG_DPL_PRODUTOS_ALIQUOTAS, cUF) == 6);
static_assert(offsetof(REG_DPL_PRODUTOS_ALIQUOTAS, cAplicabilidade) == 12);
static_assert(offsetof(REG_DPL_PRODUTOS_ALIQUOTAS, cSitTributaria) == 10);

// File 24: IPI of a product.
struct REG_DPL_PRODUTOS_IPI {
    int64_t vValorFixo;                 // 0
    // The product record has no pointer or count for file 24, so the link runs the other way: an
    // IPI record is found by searching for this value, and iFilial narrows the match to a branch.
    // Order in this file is therefore not what ties it to the products.
    uint32_t lPonteiroProduto;          // 8
    uint16_t iAliquota;                 // 12
    uint16_t iFilial;                   // 14
    uint8_t cUsaAliquota;               // 16
    uint8_t cReservado[15];             // 17
};
static_assert(sizeof(REG_DPL_PRODUTOS_IPI) == 32);
static_assert(offsetof(REG_DPL_PRODUTOS_IPI, lPonteiroProduto) == 8);
static_assert(offsetof(REG_DPL_PRODUTOS_IPI, iFilial) == 14);
static_assert(offsetof(REG_DPL_PRODUTOS_IPI, cUsaAliquota) == 16);

// Files 25 (products) and 30 (services): PIS/COFINS.
struct REG_DPL_PIS_COFINS {
    // A product in file 25 and a service in file 30. The record does not show which, so the caller
    // has to remember the file it came from; the same number may stand for both.
    uint32_t lPonteiro;                 // 0
    uint16_t iFilial;                   // 4
    // The branch and these dates qualify the record, so matching lPonteiro alone is not enough:
    // one product may have records for other branches or periods. Days are unsigned 16-bit
    // numbers.
    uint16_t iDataInicio;               // 6
    uint16_t iDataFim;                  // 8
    uint16_t iAliquota;                 // 10
    uint8_t cTipoContribuicao;          // 12
    uint8_t cReservado[11];             // 13
};
static_assert(sizeof(REG_DPL_PIS_COFINS) == 24);
static_assert(offsetof(REG_DPL_PIS_COFINS, iDataFim) == 8);
static_assert(offsetof(REG_DPL_PIS_COFINS, cTipoContribuicao) == 12);

// Files 26 (products) and 31 (services): price table.
struct REG_DPL_TAB_PRECO {
    // Unsigned, so a table without items needs care in a loop: lQtdItens - 1 is 4294967295 when
    // the count is 0. Compare the index with the count itself.
    uint32_t lQtdItens;                 // 0
    // Which file this points into depends on where the table was read: file 26 leads to 27 and
    // file 31 to 32. The two item layouts have 32 and 16 bytes, so following the pointer with the
    // wrong type reads halves or pairs of items.
    uint32_t lPonteiroItens;            // 4 first record in file 27 or 32
    uint16_t iPonteiroTabela;           // 8
    uint8_t cReservado10[4];            // 10
    // The widths are unlike those of the other master-data records: 52 bytes for cCodigo and 12
    // for cDescricao. Take the limit of a copy from sizeof on the field, as a width borrowed from
    // a product or service would cut the one or overrun the other.
    char cCodigo[52];                   // 14
    char cDescricao[12];                // 66
    uint8_t cIPINoPreco;                // 78
    uint8_t cReservado79;               // 79
};
static_assert(sizeof(REG_DPL_TAB_PRECO) == 80);
static_assert(offsetof(REG_DPL_TAB_PRECO, iPonteiroTabela) == 8);
static_assert(offsetof(REG_DPL_TAB_PRECO, cCodigo) == 14);
static_assert(offsetof(REG_DPL_TAB_PRECO, cDescricao) == 66);
static_assert(offsetof(REG_DPL_TAB_PRECO, cIPINoPreco) == 78);

// File 27: product price-table item.
struct REG_DPL_TAB_PRECO_PRO_ITENS {
    // At 1e-8, 12.34 is 1234000000, ten thousand times finer than money, so divide by 10000 to get
    // 123400. Multiplied by a `v` field the scale becomes 1e12, and 64 bits then overflow above
    // about 9.2 million; use a wider intermediate or divide first.
    int64_t vPreco8;                    // 0 8 decimals
    // It has the scale of vPreco8, so add before converting to money: 1234567890 + 50000000 =
    // 1284567890, that is 12.84567890. Dividing by 10000 gives 128456 and a remainder of 7890, so
    // rounding once after the sum avoids rounding each part.
    int64_t vAcrescimo8;                // 8 8 decimals, added to the price by the scale sale
    uint32_t lPonteiroProduto;          // 16
    // Price lookup goes by product and the three grades together. Two records may share
    // lPonteiroProduto and differ just here, so stopping at the first record of the product can
    // give the price of another grade.
    uint16_t iGrade1;                   // 20
    uint16_t iGrade2;                   // 22
    uint16_t iGrade3;                   // 24
    uint8_t cReservado26[6];            // 26
};
static_assert(sizeof(REG_DPL_TAB_PRECO_PRO_ITENS) == 32);
static_assert(offsetof(REG_DPL_TAB_PRECO_PRO_ITENS, iGrade3) == 24);
static_assert(offsetof(REG_DPL_TAB_PRECO_PRO_ITENS, vAcrescimo8) == 8);
static_assert(offsetof(REG_DPL_TAB_PRECO_PRO_ITENS, lPonteiroProduto) == 16);

// File 28: service.
struct REG_DPL_SERVICOS {
    // A service carries a price in its own record, while the product record has none. A service
    // can also appear in a price table (file 32) with another vPreco8, so both have the same scale
    // and can replace each other without conversion.
    int64_t vPreco8;                    // 0 8 decimals
    uint32_t lPonteiroServico;          // 8
    // With iQtdAliquotas this selects the service's ISS rates in file 29. The file is not the one
    // that the field of the same name leads to in a product, which is 23, and the records there
    // have another layout.
    int32_t lPonteiroAliquotas;         // 12 first record in file 29
    uint16_t iQtdAliquotas;             // 16
    uint16_t iIndicadorDecimais;        // 18
    char cCodigo[22];                   // 20
    char cDescricao[52];                // 42
    char cUnidade[54];                  // 94
    uint8_t cDecimaisQuantidade;        // 148
    uint8_t cReservado149[3];           // 149
};
static_assert(sizeof(REG_DPL_SERVICOS) == 152);
static_assert(offsetof(REG_DPL_SERVICOS, lPonteiroServico) == 8);
static_assert(offsetof(REG_DPL_SERVICOS, iQtdAliquotas) == 16);
static_assert(offsetof(REG_DPL_SERVICOS, cCodigo) == 20);
static_assert(offsetof(REG_DPL_SERVICOS, cUnidade) == 94);
static_assert(offsetof(REG_DPL_SERVICOS, cDescricao) == 42);
static_assert(offsetof(REG_DPL_SERVICOS, cDecimaisQuantidade) == 148);

// File 29: ISS rate of a service.
struct REG_DPL_SERVICOS_ALIQUOTAS {
    uint16_t iAliquota;                 // 0
    // The rate record does not name its service, so iChave distinguishes rates within the run that
    // the service points to. Search that run rather than the whole file, where the same key can
    // occur under other services.
    uint16_t iChave;                    // 2
    uint8_t cReservado[4];              // 4
};
static_assert(sizeof(REG_DPL_SERVICOS_ALIQUOTAS) == 8);
static_assert(offsetof(REG_DPL_SERVICOS_ALIQUOTAS, iChave) == 2);

// File 32: service price-table item.
struct REG_DPL_TAB_PRECO_SER_ITENS {
    int64_t vPreco8;                    // 0 8 decimals
    // A service item is found by this value alone: unlike a product item it has no grades and no
    // added amount. That is why it takes 16 bytes instead of 32 and needs its own type.
    uint32_t lPonteiroServico;          // 8
    uint8_t cReservado[4];              // 12
};
static_assert(sizeof(REG_DPL_TAB_PRECO_SER_ITENS) == 16);
static_assert(offsetof(REG_DPL_TAB_PRECO_SER_ITENS, lPonteiroServico) == 8);

// File 33: product grade.
struct REG_DPL_GRADES_PRO {
    // With iQtdItens this selects the grade's items in file 34: 50 with a count of 4 means records
    // 50 to 53. A grade without items has a count of 0, and its pointer should not be followed.
    int32_t lPonteiroItens;             // 0 first record in file 34
    uint16_t iQtdItens;                 // 4
    uint16_t iIdentificador1;           // 6
    uint16_t iIdentificador2;           // 8
    char cDescricao[54];                // 10
};
static_assert(sizeof(REG_DPL_GRADES_PRO) == 64);
static_assert(offsetof(REG_DPL_GRADES_PRO, iIdentificador1) == 6);
static_assert(offsetof(REG_DPL_GRADES_PRO, iIdentificador2) == 8);
static_assert(offsetof(REG_DPL_GRADES_PRO, cDescricao) == 10);

// File 34: grade item.
struct REG_DPL_GRADES_PRO_ITENS {
    // The item carries its own pointer value, which need not equal its record number, and does not
    // name its grade. Reach it through the grade's run, then compare this value.
    uint16_t iPonteiroItem;             // 0
    uint8_t cReservado2[6];             // 2
    char cDescricao[56];                // 8
};
static_assert(sizeof(REG_DPL_GRADES_PRO_ITENS) == 64);
static_assert(offsetof(REG_DPL_GRADES_PRO_ITENS, cDescricao) == 8);

// File 35: default tax rate of a branch.
struct REG_DPL_ALIQ_PADRAO_FILIAL {
    uint16_t iValor0;                   // 0
    uint16_t iAliquota;                 // 2
    // The branch is the key of this record and stands third, after two other 16-bit values. Its
    // offset check keeps it from changing places with one of them, which the size check could not
    // notice.
    uint16_t iFilial;                   // 4
    uint16_t iValor6;                   // 6
};
static_assert(sizeof(REG_DPL_ALIQ_PADRAO_FILIAL) == 8);
static_assert(offsetof(REG_DPL_ALIQ_PADRAO_FILIAL, iFilial) == 4);

// File 36: component of a kit.
struct REG_DPL_COMP_KIT_PRODUTOS {
    // The amount for a sale is this times the number of kits. With the `v` scale, 2.5 per kit is
    // 25000 and 3 kits are 30000; 25000 * 30000 / 10000 = 75000, that is 7.5 of the component.
    // Leaving out the division gives ten thousand times too much.
    int64_t vQuantidade;                // 0 per unit of the kit
    uint32_t lPonteiroProduto;          // 8
    uint16_t iGrade1;                   // 12
    uint16_t iGrade2;                   // 14
    uint16_t iGrade3;                   // 16
    uint8_t cReservado[6];              // 18
};
static_assert(sizeof(REG_DPL_COMP_KIT_PRODUTOS) == 24);
static_assert(offsetof(REG_DPL_COMP_KIT_PRODUTOS, lPonteiroProduto) == 8);

// File 37, record 1: payment forms of the summary closing.
struct REG_DPL_FECHA_RESUMIDO_FPGTO {
    // Four 16-bit pointers fill the 8 bytes with no reserve, so another payment form cannot be
    // added without changing the record's size. None of the offsets has a check, so the order of
    // these lines is what ties each pointer to its use.
    uint16_t iPtrFPgtoDinheiro;
    uint16_t iPtrFPgtoCheque;
    uint16_t iPtrFPgtoTicket;
    uint16_t iPtrFPgtoVale;
};
static_assert(sizeof(REG_DPL_FECHA_RESUMIDO_FPGTO) == 8);

// File 38: card payment form of the summary closing.
struct REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO {
    // One card form per record, in a file apart from the other payment forms, which lets their
    // number vary where file 37 has a fixed set.
    uint16_t iPtrFPgtoCartao;
    uint8_t cReservado[6];
};
static_assert(sizeof(REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO) == 8);

// File 39, record 1: payment conditions of the summary closing.
struct REG_DPL_FECHA_RESUMIDO_CNDPGTO {
    // Five conditions in a fixed order take 10 bytes, and the 6 reserved ones leave room for three
    // more of the same width before the size would change.
    uint16_t iPtrCndPgtoUma;
    uint16_t iPtrCndPgtoDuas;
    uint16_t iPtrCndPgtoTreis;
    uint16_t iPtrCndPgtoQuatro;
    uint16_t iPtrCndPgtoCinco;
    uint8_t cReservado[6];
};
static_assert(sizeof(REG_DPL_FECHA_RESUMIDO_CNDPGTO) == 16);

// File 40: user.
struct REG_DPL_USUARIOS {
    // The code has 32 bits here but 16 in the iUsuario of the control record and the operator
    // change. A code above 65535 would be cut there: 65537 becomes 1, another user. Codes have to
    // stay within 16 bits.
    uint32_t lCodigo;                   // 0
    char cNome[18];                     // 4
    char cSenha[18];                    // 22
    // Valid indexes are 0 to 32. Index 33 lands at 73, on cEnterComoTab, and 34 on cTodosDireitos,
    // so an unchecked index reads an unrelated flag as a permission. A further permission would
    // have to move those two flags and so change the format.
    uint8_t cPermissoes[33];            // 40 permission i at 40 + i
    uint8_t cEnterComoTab;              // 73
    uint8_t cTodosDireitos;             // 74
    uint8_t cReservado[5];              // 75
};
static_assert(sizeof(REG_DPL_USUARIOS) == 80);
static_assert(offsetof(REG_DPL_USUARIOS, cNome) == 4);
static_assert(offsetof(REG_DPL_USUARIOS, cEnterComoTab) == 73);
static_assert(offsetof(REG_DPL_USUARIOS, cReservado) == 75);
static_assert(offsetof(REG_DPL_USUARIOS, cSenha) == 22);
static_assert(offsetof(REG_DPL_USUARIOS, cPermissoes) == 40);
static_assert(offsetof(REG_DPL_USUARIOS, cTodosDireitos) == 74);

// File 41, record 0: which systems of the suite the company uses.
struct REG_DPL_TIPOS_SISTEMAS {
    // Eight separate bytes, so byte order plays no part. The record is number 0 of its file, while
    // the single records of files 11, 37 and 39 are number 1; a reader shared by them needs the
    // number as an argument.
    uint8_t cTipos[8];
};
static_assert(sizeof(REG_DPL_TIPOS_SISTEMAS) == 8);

#pragma pack(pop)

// ---------------------------------------------------------------- COO log masking

// The byte that masks the COO log's texts. It is one of the five bytes that
// Windows-1252 leaves without a character, so no text byte ever equals it and
// the masked text never holds a zero before its end (a byte equal to the mask
// would turn into the terminator and cut the text there).
inline constexpr unsigned char kMascaraLogCOO = 0x9D;

// Masks (or unmasks: the operation is its own inverse) one text field: every
// byte before the first zero, at most `largura` bytes.
inline void MascaraCampoLogCOO(char* campo, size_t largura) {
    // The width is tested before the byte is read: a cUsuario filled with 40 non-zero bytes stops
    // there instead of running on into cEnviado. An empty field is left as it is, and so are the
    // bytes after the first zero. The letter 'A' (0x41) becomes 0xDC, and a second pass makes it
    // 0x41 again, the end falling at the same place both times.
    for (size_t i = 0; i < largura && campo[i] != 0; ++i)
        campo[i] = static_cast<char>(static_cast<unsigned char>(campo[i]) ^ kMascaraLogCOO);
}

// The three text fields of an entry, as the till and the bridge store them.
inline void MascaraLogCOO(REG_DPL_LOGCOO& r) {
    // The entry itself is changed, so call this once per direction: a second call before writing
    // would store plain text. Work on a copy if the entry is still needed readable. The widths
    // come from sizeof on the array members, here 32, 32 and 40, and follow the struct if it
    // changes; on a pointer sizeof would give the pointer's size instead.
    MascaraCampoLogCOO(r.cComputador, sizeof r.cComputador);
    MascaraCampoLogCOO(r.cNumeroSerie, sizeof r.cNumeroSerie);
    MascaraCampoLogCOO(r.cUsuario, sizeof r.cUsuario);
}
