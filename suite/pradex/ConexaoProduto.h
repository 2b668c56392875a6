#pragma once
// The product connection of Pradex: the PIS and COFINS of a product or a
// service for a branch and a day, from the central database's pis_cofins
// rows (kind 0 PIS, any other kind COFINS).
#include <cstddef>
#include <cstdint>

#include "suite/pradex/ConexaoPradex.h"

#pragma pack(push, 1)
// The PIS/COFINS query (18 bytes).
struct REG_HV_PIS_COFINS_PEDIDO {
    uint32_t lConsulta;   // 0 the query kind: kConsultaPisCofins
    uint32_t lPonteiro;   // 4 product or service
    uint16_t iFilial;     // 8 branch
    uint16_t iDMA;        // 10 day
    uint32_t lZero;       // 12
    uint16_t iZero;       // 16
};
static_assert(sizeof(REG_HV_PIS_COFINS_PEDIDO) == 18);
static_assert(offsetof(REG_HV_PIS_COFINS_PEDIDO, iDMA) == 10);

// The answer (100 bytes, zeroed by the caller): named offsets filled, the rest zero.
struct REG_HV_PIS_COFINS_RESPOSTA {
    uint8_t cDados[100];
};
static_assert(sizeof(REG_HV_PIS_COFINS_RESPOSTA) == 100);
#pragma pack(pop)

// --- Product records of the reports and the order prices (price table, IPI, units)
#pragma pack(push, 1)
// A price table (102 bytes).
struct REG_HV_TABELA_PRECOPS {
    uint8_t cDados[102];
};
static_assert(sizeof(REG_HV_TABELA_PRECOPS) == 102);
inline constexpr size_t kTabelaPrecoNome = 4;         // 51 characters
inline constexpr size_t kTabelaPrecoCodigo = 56;      // 11 characters: the table's pointer in decimal
inline constexpr size_t kTabelaPrecoComIPI = 93;      // u8 not 0: the table's prices take IPI on top

// The IPI query (22 bytes, by value): query kind 0, product, branch.
struct REG_HV_IPI_PEDIDO {
    uint32_t lConsulta;
    uint32_t lPonteiroProduto;
    uint16_t iFilial;
    uint8_t cZeros[12];
};
static_assert(sizeof(REG_HV_IPI_PEDIDO) == 22);
// The answer (32 bytes): the IPI of one unit as a value or as a rate.
struct REG_HV_IPI_RESPOSTA {
    uint8_t cDados[32];
};
static_assert(sizeof(REG_HV_IPI_RESPOSTA) == 32);
inline constexpr size_t kIPIRespostaValor = 0;        // i64 value per unit, 4 decimals (0: none)
inline constexpr size_t kIPIRespostaAliquota = 10;    // u16 rate in hundredths of a percent (0: none)

// A unit of measure (76 bytes).
struct REG_HV_UNIDADEPS {
    uint8_t cDados[76];
};
static_assert(sizeof(REG_HV_UNIDADEPS) == 76);
inline constexpr size_t kUnidadeSigla = 42;           // 11 characters

// A product, light (400 bytes).
struct _REG_PRODUTOLITEPS {
    uint8_t cDados[400];
};
static_assert(sizeof(_REG_PRODUTOLITEPS) == 400);
inline constexpr size_t kProdutoLiteGrade1 = 68;      // u16 grid numbers of levels 1 to 3 (0: none)
inline constexpr size_t kProdutoLiteGrade2 = 70;
inline constexpr size_t kProdutoLiteGrade3 = 72;
inline constexpr size_t kProdutoLiteDescricao = 80;   // 121 characters
inline constexpr size_t kProdutoLiteCodigo = 232;     // 19 characters
inline constexpr size_t kProdutoLiteUnidade = 356;    // 11 characters
// --- Sales reports: classification and the nature flags
inline constexpr size_t kProdutoLiteClassificacao = 202;  // 29 characters
inline constexpr size_t kProdutoLiteTamanhoClassificacao = 29;
inline constexpr size_t kProdutoLiteNaturezaEspecial = 390; // byte 1: the ECF's second product nature applies
inline constexpr size_t kProdutoLiteSitTributaria = 391;  // byte: the product's tax situation ('F' substitution)

// A unit of measure as the sales report's unit query answers it (72 bytes).
struct REG_HV_UNIDADE_RELATORIOPS {
    uint8_t cDados[72];
};
static_assert(sizeof(REG_HV_UNIDADE_RELATORIOPS) == 72);
inline constexpr size_t kUnidadeRelatorioSigla = 46;   // 11 characters
// --- end of classification and the nature flags

// A product, full record (984 bytes).
struct _REG_PRODUTOPS {
    uint8_t cDados[984];
};
static_assert(sizeof(_REG_PRODUTOPS) == 984);
inline constexpr size_t kProdutoTexto1 = 687;         // three extra texts of 61 characters
inline constexpr size_t kProdutoTexto2 = 749;
inline constexpr size_t kProdutoTexto3 = 811;
inline constexpr size_t kProdutoTamanhoTexto = 61;
#pragma pack(pop)
// --- end of the product records of the reports and the order prices

inline constexpr uint32_t kConsultaPisCofins = 3;
inline constexpr size_t kPisCofinsFilialPis = 0;          // u16 branch of the PIS row (0 every branch)
inline constexpr size_t kPisCofinsInicioPis = 2;          // u16 first day of the PIS row
inline constexpr size_t kPisCofinsAliquotaPis = 16;       // CY percentage: 1.6500 is 1.65 %
inline constexpr size_t kPisCofinsCSTPis = 36;            // u16 tax situation code
inline constexpr size_t kPisCofinsFilialCofins = 40;      // u16
inline constexpr size_t kPisCofinsInicioCofins = 42;      // u16
inline constexpr size_t kPisCofinsAliquotaCofins = 52;    // CY percentage
inline constexpr size_t kPisCofinsCSTCofins = 72;         // u16

class IZTHV_Produto {
public:
    virtual ~IZTHV_Produto() = default;
    // The rates and codes that apply on the day: a row is a candidate when
    // its branch is 0 or the one asked and the day lies in its validity (a
    // bound 0 is open); a branch's own row wins over a general one, then the
    // latest start. No row leaves that half zero. A query other than
    // kConsultaPisCofins answers E_INVALIDARG.
    virtual HRESULT LePisCofins(bool produto, const REG_HV_PIS_COFINS_PEDIDO& pedido,
                                REG_HV_PIS_COFINS_RESPOSTA* resposta) = 0;
    // --- Price tables, IPI and units
    // A price table of products (produto) or of services.
    virtual HRESULT LeTabelaPreco(bool produto, uint16_t tabela, REG_HV_TABELA_PRECOPS* registro) = 0;
    // The IPI of a product in a branch: the branch's own row, else the row of
    // every branch (branch 0); a row that uses its rate answers the rate, any
    // other its value; no row answers zeros. A query kind other than 0
    // answers E_INVALIDARG.
    virtual HRESULT ConsultaIPI(REG_HV_IPI_PEDIDO pedido, REG_HV_IPI_RESPOSTA* resposta) = 0;
    // A unit of measure by its number.
    virtual HRESULT LeUnidade(uint16_t unidade, REG_HV_UNIDADEPS* registro) = 0;
    // --- end of price tables, IPI and units
};

class CConexaoProduto : public CConexaoPradex, public IZTHV_Produto {
public:
    using CConexaoPradex::Inicializa;
    // The error handling and message display of the suite's connections: a
    // server turns both off; this connection never shows anything.
    void SetTrataErros(bool trata) { m_trataErros = trata; }
    void SetTratarMensagens(bool trata) { m_trataMensagens = trata; }
    IZTHV_Produto* GetInterface() { return EstaAberta() ? this : nullptr; }

    HRESULT LePisCofins(bool produto, const REG_HV_PIS_COFINS_PEDIDO& pedido,
                        REG_HV_PIS_COFINS_RESPOSTA* resposta) override;
    // --- Price tables, IPI, units and the product records of the reports
    HRESULT LeTabelaPreco(bool produto, uint16_t tabela, REG_HV_TABELA_PRECOPS* registro) override;
    HRESULT ConsultaIPI(REG_HV_IPI_PEDIDO pedido, REG_HV_IPI_RESPOSTA* resposta) override;
    HRESULT LeUnidade(uint16_t unidade, REG_HV_UNIDADEPS* registro) override;
    // The price table changes none of the bytes filled.
    HRESULT LeLight(int32_t ponteiro, uint16_t tabelaPreco, _REG_PRODUTOLITEPS* produto);
    HRESULT Le(int32_t ponteiro, _REG_PRODUTOPS* produto, uint16_t tabelaPreco);
    // The unit of measure as the sales report reads it (sigla at 46).
    HRESULT LeUnidadeRelatorio(uint16_t unidade, REG_HV_UNIDADE_RELATORIOPS* registro);
    // --- end of price tables, IPI, units and the product records of the reports

private:
    bool m_trataErros = true;
    bool m_trataMensagens = true;
};
