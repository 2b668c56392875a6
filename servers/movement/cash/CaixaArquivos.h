#pragma once
// The cash server's files: the five day files of the coupons (headers,
// items, instalments, cheques, PIS/COFINS halves) and the one file of the
// manual-sale records, their disk layouts, the file objects that open, read
// and write them, and the owner of the six objects of one client object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files/ZTArqEx.h"

#pragma pack(push, 1)

// Coupon header on disk (208 bytes).
struct REG_CX_CC_DISCO {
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
    uint32_t lNrSeqUnico;             // 80
    uint32_t lPonteiroCliente;        // 84
    uint8_t cReservado0[8];           // 88
    uint16_t iDataChave;              // 96
    uint16_t iDataEmissao;            // 98
    uint16_t iPonteiroVendedor;       // 100
    uint16_t iPonteiroECF;            // 102
    uint16_t iPonteiroCondicoesPgto;  // 104
    uint16_t iQtdItens;               // 106
    uint16_t iQtdParcelas;            // 108
    uint8_t cReservado1[2];           // 110
    uint8_t cStatus;                  // 112
    uint8_t cOrigem;                  // 113
    uint8_t cEmitiuNotaFiscal;        // 114
    uint8_t cIntegrouFinanceiro;      // 115
    uint8_t cPessoaFisJur;            // 116
    char cCPF_CNPJ[20];               // 117
    char cChaveMD5[32];               // 137 no terminator
    uint8_t cReservado2[3];           // 169
    uint32_t lPonteiroInfoRVM;        // 172
    char szNomeConsumidor[21];        // 176
    uint8_t cReservado3[11];          // 197
};
static_assert(sizeof(REG_CX_CC_DISCO) == 208);
static_assert(offsetof(REG_CX_CC_DISCO, lNumeroCupom) == 48);
static_assert(offsetof(REG_CX_CC_DISCO, lNrSeqUnico) == 80);
static_assert(offsetof(REG_CX_CC_DISCO, lPonteiroCliente) == 84);
static_assert(offsetof(REG_CX_CC_DISCO, iDataChave) == 96);
static_assert(offsetof(REG_CX_CC_DISCO, iDataEmissao) == 98);
static_assert(offsetof(REG_CX_CC_DISCO, iPonteiroECF) == 102);
static_assert(offsetof(REG_CX_CC_DISCO, iQtdItens) == 106);
static_assert(offsetof(REG_CX_CC_DISCO, iQtdParcelas) == 108);
static_assert(offsetof(REG_CX_CC_DISCO, cStatus) == 112);
static_assert(offsetof(REG_CX_CC_DISCO, cPessoaFisJur) == 116);
static_assert(offsetof(REG_CX_CC_DISCO, cCPF_CNPJ) == 117);
static_assert(offsetof(REG_CX_CC_DISCO, cChaveMD5) == 137);
static_assert(offsetof(REG_CX_CC_DISCO, lPonteiroInfoRVM) == 172);
static_assert(offsetof(REG_CX_CC_DISCO, szNomeConsumidor) == 176);

// Coupon item on disk (208 bytes).
struct REG_CX_CI_DISCO {
    int64_t vQuantidade;              // 0
    int64_t vValorUnitario;           // 8   8 decimals
    int64_t vValorDescUnit;           // 16  8 decimals
    int64_t vValorAcreUnit;           // 24
    int64_t vValorFinalVenda;         // 32  8 decimals
    int64_t vValorTotalIPI;           // 40
    int64_t vAliquota;                // 48
    uint8_t cReservado0[8];           // 56
    uint32_t lPonteiroCupom;          // 64
    uint32_t lPonteiroProduto;        // 68
    uint32_t lPonteiroProdutoKit;     // 72
    int32_t lPonteiroLoteES;          // 76
    int32_t lPonteiroForLote;         // 80
    int32_t lPonteiroPisCofins;       // 84
    uint16_t iPonteiroItemGrade1;     // 88
    uint16_t iPonteiroItemGrade2;     // 90
    uint16_t iPonteiroItemGrade3;     // 92
    uint16_t iPonteiroTabelaPrecos;   // 94
    uint16_t iPonteiroLocalEstocagem; // 96
    uint8_t cReservado1[6];           // 98
    uint8_t cTipoProducao;            // 104
    uint8_t cTipoAliquota;            // 105
    uint8_t cSitTributariaECF;        // 106
    uint8_t cStatus;                  // 107
    uint8_t cDescontoEmPercentual;    // 108
    uint8_t cIntegrouEstoque;         // 109
    uint8_t cTipo;                    // 110
    int8_t ucConteudoImportado;       // 111
    int64_t vPIUnitaria;              // 112
    char cComplemento[16];            // 120
    char cChaveMD5[32];               // 136 31 characters and a zero
    int32_t lPonteiroControleFCI;     // 168
    uint8_t cReservado2[36];          // 172
};
static_assert(sizeof(REG_CX_CI_DISCO) == 208);
static_assert(offsetof(REG_CX_CI_DISCO, lPonteiroCupom) == 64);
static_assert(offsetof(REG_CX_CI_DISCO, lPonteiroPisCofins) == 84);
static_assert(offsetof(REG_CX_CI_DISCO, iPonteiroItemGrade1) == 88);
static_assert(offsetof(REG_CX_CI_DISCO, iPonteiroLocalEstocagem) == 96);
static_assert(offsetof(REG_CX_CI_DISCO, cTipoProducao) == 104);
static_assert(offsetof(REG_CX_CI_DISCO, cTipo) == 110);
static_assert(offsetof(REG_CX_CI_DISCO, ucConteudoImportado) == 111);
static_assert(offsetof(REG_CX_CI_DISCO, vPIUnitaria) == 112);
static_assert(offsetof(REG_CX_CI_DISCO, cComplemento) == 120);
static_assert(offsetof(REG_CX_CI_DISCO, cChaveMD5) == 136);
static_assert(offsetof(REG_CX_CI_DISCO, lPonteiroControleFCI) == 168);

// Instalment on disk (64 bytes).
struct REG_CX_CP_DISCO {
    int64_t vValorParcela;            // 0
    int64_t vValorRecebido;           // 8
    int32_t lPonteiroCupom;           // 16
    uint32_t lPonteiroCHQ;            // 20
    uint16_t iQtdCHQ;                 // 24
    uint16_t iPonteiroFormaPgto;      // 26
    uint16_t iDataVencimento;         // 28
    uint8_t cIntegrouFinanceiro;      // 30
    uint8_t cCreditoDebito;           // 31
    uint32_t lPonteiroOperadora;      // 32
    uint8_t cReservado[28];           // 36
};
static_assert(sizeof(REG_CX_CP_DISCO) == 64);
static_assert(offsetof(REG_CX_CP_DISCO, lPonteiroCHQ) == 20);
static_assert(offsetof(REG_CX_CP_DISCO, iQtdCHQ) == 24);
static_assert(offsetof(REG_CX_CP_DISCO, iDataVencimento) == 28);
static_assert(offsetof(REG_CX_CP_DISCO, cCreditoDebito) == 31);
static_assert(offsetof(REG_CX_CP_DISCO, lPonteiroOperadora) == 32);

// Cheque on disk (352 bytes).
struct REG_CX_CQ_DISCO {
    int64_t vValorCheque;             // 0
    int32_t lPonteiroParcela;         // 8
    uint16_t iDataDisponivel;         // 12
    char cCidade[32];                 // 14
    char cMensagem[128];              // 46
    char cCodBanco[6];                // 174
    char cAgencia[8];                 // 180
    char cConta[16];                  // 188
    char cSerie[8];                   // 204
    char cNrCheque[8];                // 212
    char cTitular[32];                // 220
    char cCNPJ_CPF[20];               // 252
    char cTelefone[26];               // 272
    uint8_t cIntegrouFinanceiro;      // 298
    uint8_t cReservado[53];           // 299
};
static_assert(sizeof(REG_CX_CQ_DISCO) == 352);
static_assert(offsetof(REG_CX_CQ_DISCO, cCidade) == 14);
static_assert(offsetof(REG_CX_CQ_DISCO, cMensagem) == 46);
static_assert(offsetof(REG_CX_CQ_DISCO, cCodBanco) == 174);
static_assert(offsetof(REG_CX_CQ_DISCO, cAgencia) == 180);
static_assert(offsetof(REG_CX_CQ_DISCO, cConta) == 188);
static_assert(offsetof(REG_CX_CQ_DISCO, cSerie) == 204);
static_assert(offsetof(REG_CX_CQ_DISCO, cNrCheque) == 212);
static_assert(offsetof(REG_CX_CQ_DISCO, cTitular) == 220);
static_assert(offsetof(REG_CX_CQ_DISCO, cCNPJ_CPF) == 252);
static_assert(offsetof(REG_CX_CQ_DISCO, cTelefone) == 272);
static_assert(offsetof(REG_CX_CQ_DISCO, cIntegrouFinanceiro) == 298);

// One PIS or COFINS half on disk (44 bytes).
struct REG_CX_PC_DISCO {
    int64_t vImposto;                 // 0
    int64_t vBaseCalculo;             // 8
    uint32_t lConta;                  // 16
    uint16_t iAliquota;               // 20
    uint16_t iCST;                    // 22
    uint8_t bPisOuCofins;             // 24 bit 0 only
    uint8_t cReservado[19];           // 25
};
static_assert(sizeof(REG_CX_PC_DISCO) == 44);
static_assert(offsetof(REG_CX_PC_DISCO, iAliquota) == 20);
static_assert(offsetof(REG_CX_PC_DISCO, iCST) == 22);
static_assert(offsetof(REG_CX_PC_DISCO, bPisOuCofins) == 24);

// Manual-sale record on disk (34 bytes, the interface layout).
struct REG_CX_RVM_DISCO {
    uint32_t lPonteiroCupom;          // 0
    uint32_t lNumeroInicial;          // 4
    uint32_t lNumeroFinal;            // 8
    uint16_t iPonteiroDocumento;      // 12
    uint16_t iDataNota;               // 14
    uint8_t cSituacao;                // 16
    uint8_t cReservado[17];           // 17
};
static_assert(sizeof(REG_CX_RVM_DISCO) == 34);
static_assert(offsetof(REG_CX_RVM_DISCO, iDataNota) == 14);
static_assert(offsetof(REG_CX_RVM_DISCO, cSituacao) == 16);

#pragma pack(pop)

// Error numbers of the file layer (the servers' numbers).
enum : int {
    ERRO_CX_ARGUMENTO = 2074,
    ERRO_CX_SEM_EMPRESA = 2075,
    ERRO_CX_TEXTO = 2080,
    ERRO_CX_PONTEIRO = 2136,
    ERRO_CX_SEM_PASTA = 1,
};

// "yymmddTIPO.DAT" of a day number ("%.2i%.2i%.2i%s.DAT", year modulo 100);
// empty for day 0.
std::string NomeArquivoDiaCaixa(uint16_t dma, const char* tipo);

// The base of the six file classes: a data folder, the day, mode and
// create-when-missing flag of the current file, and one record file.
class CJQArquivo {
public:
    explicit CJQArquivo(const std::string& pasta);
    virtual ~CJQArquivo();
    CJQArquivo(const CJQArquivo&) = delete;
    CJQArquivo& operator=(const CJQArquivo&) = delete;

    virtual int LeTexto(int ignorado, std::string* texto);
    virtual int Le(int posicao, void* buffer);
    virtual int GravaTexto(const std::string& texto, int ignorado);
    virtual int Grava(const void* buffer, int* posicao);
    virtual int TamanhoRegistro() const = 0;
    // The file's records (1..*quantidade); a file cut inside a record answers
    // 16022 (CZTArqEx::ContaRegistros), one that cannot be opened its error.
    int QtdRegistros(int* quantidade);
    virtual void GetNomeArquivo(std::string* nome) const;
    virtual int Abre();
    virtual int Fecha();
    virtual std::string NomeArquivoData(uint16_t dma) const = 0;

    // Makes the object's file the file of that day in that mode and opens it.
    int Reabre(char modo, uint8_t criaArquivo, uint16_t dma);
    uint16_t GetData() const { return m_data; }
    int GetModo() const { return m_modo; }
    uint8_t GetCriaArquivo() const { return m_criaArquivo; }
    bool EstaAberto() const { return m_arquivo.EstaAberto(); }
    void CaminhoCompleto(std::string* caminho) const;
    bool ExisteArquivo(uint16_t dma) const;

protected:
    int AbreArquivo(CZTArqEx& arquivo);
    int FechaArquivo(CZTArqEx& arquivo);
    int LeRegistro(CZTArqEx& arquivo, int posicao, void* buffer);
    int GravaRegistro(CZTArqEx& arquivo, const void* buffer, int* posicao);

    std::string m_pasta;
    uint16_t m_data = 0;
    int m_modo = 'L';
    uint8_t m_criaArquivo = 0;
    CZTArqEx m_arquivo;
};

// One day-file class per record kind; `Tamanho` is the record length.
template <int Tamanho>
class CJQArqCupomDia : public CJQArquivo {
public:
    CJQArqCupomDia(const std::string& pasta, const char* tipo) : CJQArquivo(pasta), m_tipo(tipo) {}
    ~CJQArqCupomDia() override { Fecha(); }
    int TamanhoRegistro() const override { return Tamanho; }
    std::string NomeArquivoData(uint16_t dma) const override { return NomeArquivoDiaCaixa(dma, m_tipo); }

private:
    const char* m_tipo;
};

class CJQArqCupomCabecalho final : public CJQArqCupomDia<208> {
public:
    explicit CJQArqCupomCabecalho(const std::string& p) : CJQArqCupomDia(p, "CC") {}
    // A header of only zero bytes past record 0 was never written whole (a
    // day file grown by a crash before its bytes landed, or zeroed): it is
    // answered ZTARQ_REGISTRO_INCOMPLETO, as a torn record is.
    int Le(int posicao, void* buffer) override;
};
class CJQArqCupomItem final : public CJQArqCupomDia<208> {
public:
    explicit CJQArqCupomItem(const std::string& p) : CJQArqCupomDia(p, "CI") {}
};
class CJQArqCupomParcela final : public CJQArqCupomDia<64> {
public:
    explicit CJQArqCupomParcela(const std::string& p) : CJQArqCupomDia(p, "CP") {}
};
class CJQArqCupomCheque final : public CJQArqCupomDia<352> {
public:
    explicit CJQArqCupomCheque(const std::string& p) : CJQArqCupomDia(p, "CQ") {}
};
class CJQArqCupomPisCofins final : public CJQArqCupomDia<44> {
public:
    explicit CJQArqCupomPisCofins(const std::string& p) : CJQArqCupomDia(p, "PC") {}
    // Appends a PIS and a COFINS record in one write at the last whole-record
    // boundary; the position of the first comes back.
    int GravaPar(const void* dois, int* posicao);
};
class CJQArqCupomInfoRVM final : public CJQArquivo {
public:
    explicit CJQArqCupomInfoRVM(const std::string& p) : CJQArquivo(p) {}
    ~CJQArqCupomInfoRVM() override { Fecha(); }
    int TamanhoRegistro() const override { return 34; }
    std::string NomeArquivoData(uint16_t) const override { return "JQINFORVM.DAT"; }
};

// The six file objects of one client object.
class CBolvarControleArquivo {
public:
    CBolvarControleArquivo() = default;
    ~CBolvarControleArquivo();
    CBolvarControleArquivo(const CBolvarControleArquivo&) = delete;
    CBolvarControleArquivo& operator=(const CBolvarControleArquivo&) = delete;

    int DefinePasta(const std::string& empresa);
    int CriaArquivos();
    // Closes the six in member order; stops at the first failure.
    int FechaTodos();
    int Libera();

    CJQArqCupomCabecalho* Cabecalho() { return m_cabecalho.get(); }
    CJQArqCupomItem* Item() { return m_item.get(); }
    CJQArqCupomParcela* Parcela() { return m_parcela.get(); }
    CJQArqCupomCheque* Cheque() { return m_cheque.get(); }
    CJQArqCupomPisCofins* PisCofins() { return m_pisCofins.get(); }
    CJQArqCupomInfoRVM* InfoRVM() { return m_infoRVM.get(); }
    const std::string& Pasta() const { return m_pasta; }

private:
    std::string m_empresa;
    std::string m_pasta;
    std::unique_ptr<CJQArqCupomCabecalho> m_cabecalho;
    std::unique_ptr<CJQArqCupomItem> m_item;
    std::unique_ptr<CJQArqCupomParcela> m_parcela;
    std::unique_ptr<CJQArqCupomCheque> m_cheque;
    std::unique_ptr<CJQArqCupomPisCofins> m_pisCofins;
    std::unique_ptr<CJQArqCupomInfoRVM> m_infoRVM;
};
