#pragma once
// libnuvrel.so ("nuvrel.dll"), the suite's utility library of the till: the
// functions and classes the till links by import, and the plain entries
// "_JQL_<operation>" that callers find by name (declared here too, so a test
// or a program may also link them directly).
//
// Money: CZTCurrencyEx / CURRENCY hold ten-thousandths, CZTCurrencyEx8 holds
// 1e-8 units. All arithmetic below is done on the integer counts; nothing
// goes through double.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "platform/win/WinTypes.h"

struct tagREG_JQ_CX_CIPS;   // contracts/servers/IZTJQ_Caixa.h

#define NUVREL_API extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------- records

#pragma pack(push, 1)
// The item calculation record exchanged with CJQLCalculo::CalcularValoresItemCupom.
struct REG_JQLCALCULO_VALOR_ITEM_CUPOM {
    int64_t vValorUnitario8;          // 0: unit price, 8 decimals (in and out)
    int64_t vValorIPIFixo;            // 8: IPI fixed value per unit, money (in)
    int64_t vQuantidade;              // 16: quantity, money (in)
    int64_t vValorDescUnit;           // 24: unit discount, value or percentage, money (in)
    int64_t vValorDescItem;           // 32: discount of the whole item, money (out)
    int64_t vReservado40;             // 40
    int64_t vValorTotal;              // 48: item total, money (out)
    int64_t vReservado56;             // 56
    int64_t vValorTotalIPI;           // 64: IPI of the whole item, money (out)
    uint16_t iAliquotaIPI;            // 72: IPI rate in hundredths of a percent (in)
    uint8_t cCasasPreco;              // 74: decimals of the unit price, 2 or 3 (in)
    uint8_t cCasasQuantidade;         // 75: decimals of the quantity, 0 to 3 (in)
    uint8_t cDescontoEmPercentual;    // 76: 1 = the unit discount is a percentage (in and out)
    uint8_t cIPINoPreco;              // 77: 1 = the IPI is part of the sale price (in)
    uint8_t cIPIPorAliquota;          // 78: 1 = IPI by rate, otherwise the fixed value (in)
    uint8_t cReservado79;             // 79
};
#pragma pack(pop)
static_assert(sizeof(REG_JQLCALCULO_VALOR_ITEM_CUPOM) == 80);
static_assert(offsetof(REG_JQLCALCULO_VALOR_ITEM_CUPOM, vValorDescItem) == 32);
static_assert(offsetof(REG_JQLCALCULO_VALOR_ITEM_CUPOM, vValorTotal) == 48);
static_assert(offsetof(REG_JQLCALCULO_VALOR_ITEM_CUPOM, vValorTotalIPI) == 64);
static_assert(offsetof(REG_JQLCALCULO_VALOR_ITEM_CUPOM, iAliquotaIPI) == 72);
static_assert(offsetof(REG_JQLCALCULO_VALOR_ITEM_CUPOM, cIPIPorAliquota) == 78);

// One item of the approximate taxes of a coupon (CJQLCalculo::CalcularImpostosAproxCupom).
struct REG_JQLCALCULO_IMPOSTOS_ITEM {
    int64_t vValor;                   // 0: the item's final value, money
    int64_t vValorAdicional;          // 8: an amount taken as it stands (the item's IPI), money
    uint16_t iAliquota;               // 16: the item's rate, hundredths of a percent
    uint16_t iAliquotaPIS;            // 18: hundredths of a percent
    uint16_t iAliquotaCOFINS;         // 20: hundredths of a percent
    uint16_t iReservado22;            // 22
};
static_assert(sizeof(REG_JQLCALCULO_IMPOSTOS_ITEM) == 24);
static_assert(offsetof(REG_JQLCALCULO_IMPOSTOS_ITEM, iAliquotaCOFINS) == 20);

// The four approximate tax amounts of a coupon, money each.
struct REG_JQLCALCULO_IMPOSTOS_CUPOM {
    int64_t vImposto;                 // 0: by the items' rates
    int64_t vPIS;                     // 8
    int64_t vCOFINS;                  // 16
    int64_t vAdicional;               // 24: the items' amounts at 8
};
static_assert(sizeof(REG_JQLCALCULO_IMPOSTOS_CUPOM) == 32);

// ---------------------------------------------------------------- imported

class __attribute__((visibility("default"))) CJQLGenerica {
public:
    // Exactly `largura` bytes (CP1252, one byte per character): a longer text
    // is cut at the width, a shorter one is filled on the right (or, with
    // `alinhaDireita`, on the left) with blanks, or with '0' when
    // `preencheZeros`. A control character (below 0x20, or 0x7F) becomes a
    // blank, so no text can break the line: every fixed-width field of the
    // fiscal files is written through here.
    static std::string FormataCampo(const std::string& texto, uint16_t largura, bool alinhaDireita,
                                    bool preencheZeros);
};

class __attribute__((visibility("default"))) CJQLCalculo {
public:
    // Whether a unit discount keeps within the maximum discount. The discount
    // is a percentage of the unit value when `descontoEmPercentual`, else an
    // amount per unit; the maximum is a percentage of the unit value when
    // `maximoEmPercentual` (kind 1), else an amount per unit (kind 0). A zero
    // discount is always accepted; a negative one, or any discount against a
    // maximum of 0 (or less), is refused.
    static bool ValidarDesconto(const CZTCurrencyEx8& valorUnitario, const CZTCurrencyEx& quantidade,
                                const CZTCurrencyEx& desconto, const CZTCurrencyEx& descontoMaximo,
                                bool descontoEmPercentual, bool maximoEmPercentual);

    // total := total - item discount, the discount computed as the item sale
    // and the coupon totals compute it: the unit discount amount at 2
    // decimals (half to even; a percentage applies to the unit price kept at
    // 4 decimals, the rate taken in hundredths of a percent as a 16-bit
    // number), times the quantity (kept at `casasQuantidade`, truncated), at
    // 2 decimals half to even. The rounding flag of the printer does not
    // enter the discount: the printer rounds it the same way either way.
    // False (total untouched) on a negative discount or quantity; a discount
    // larger than the total leaves a total of 0 and answers false.
    static bool AplicaDesconto(const CZTCurrencyEx8& precoUnitario, CZTCurrencyEx& total,
                               const CZTCurrencyEx8& descontoUnitario, const CZTCurrencyEx& quantidade,
                               bool arredonda, bool descontoEmPercentual, int casasQuantidade);

    // The item's unit price to print, discount, total and IPI from the in
    // fields of the record (see Nuvrel.cpp for the arithmetic). False on a
    // null record or a negative price or quantity (out fields then 0).
    static bool CalcularValoresItemCupom(REG_JQLCALCULO_VALOR_ITEM_CUPOM* calculo);

    // The approximate taxes of a coupon: for each item, value x rate / 10000
    // for the item's rate, the PIS rate and the COFINS rate, and the amount at
    // 8 as it stands; each of the four sums is rounded to cents (half away
    // from zero) at the end. False (result zeroed) on a null result.
    static bool CalcularImpostosAproxCupom(const std::vector<REG_JQLCALCULO_IMPOSTOS_ITEM>& itens,
                                           REG_JQLCALCULO_IMPOSTOS_CUPOM* resultado);

    // Coupon discount apportioning: spreads `desconto` (a surcharge when
    // negative) over the items whose cStatus is 0, in proportion to their
    // vValorFinalVenda, each share in whole cents (half away from zero), the
    // rest on the last such item; each vValorFinalVenda loses its share, so
    // the items still sum to their old total minus the discount exactly.
    // `noSubtotal` (the discount was given on the subtotal rather than on the
    // products) leaves the split as it is. False, nothing changed, without
    // items to spread over or with a null array.
    static bool RatearDescontoCupom(tagREG_JQ_CX_CIPS* itens, int quantidade, const CZTCurrencyEx8& desconto,
                                    bool noSubtotal);

    // The discount of the whole item, in ten-thousandths (a multiple of 100).
    static int64_t DescontoItem(int64_t precoUnitario4, int64_t quantidade4, int64_t descontoUnitario4,
                                bool descontoEmPercentual);
};

// "dd/mm/aaaa" for a day number (with `anoDoisDigitos`, "dd/mm/aa"); empty for
// 0 or a number outside the calendar.
__attribute__((visibility("default"))) std::string MontaData(uint16_t dia, bool anoDoisDigitos = false);
// "hh:mm" or, with `comSegundos`, "hh:mm:ss" for hh*10000+mm*100+ss.
__attribute__((visibility("default"))) std::string MontaHora(int32_t hhmmss, bool comSegundos);
// "mm/aaaa" for a month code (with `anoDoisDigitos`, "mm/aa"); empty for 0 or
// a code outside the calendar.
__attribute__((visibility("default"))) std::string MontaMesAno(uint16_t mesAno, bool anoDoisDigitos = false);
// Minutes of the day of hh*10000+mm*100+ss (seconds dropped).
__attribute__((visibility("default"))) uint16_t ConverteHoraLongParaUSHORT(int32_t hhmmss);

// The brand of the configured printer ("Modelo"'s first word) when that
// brand has no managerial report (Epson), so a report of the fiscal menu
// cannot print on it; empty for a brand that has them.
__attribute__((visibility("default"))) std::string MarcaSemRelatorioGerencial();

// What the operator is told when a report did not print: on a brand without
// managerial reports `naoImprime` ("Os Meios de Pagamento não podem ser
// impressos") and the reason naming the brand; else `generico`.
__attribute__((visibility("default"))) std::string TextoRelatorioNaoImpresso(const std::string& naoImprime,
                                                                             const std::string& generico);

// The configuration parameters report, printed as a managerial report; true
// when printed.
__attribute__((visibility("default"))) bool JQImprimeParametrizacao(uint16_t filial, uint16_t ponteiroECF);

// Signing. The private key is the PEM file named by HKLM
// "SOFTWARE\ZT Rezoruvi\Tovra ECF" value "ChaveAssinatura".
inline constexpr const char* kNuvrelChaveRegistro = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF";
inline constexpr const char* kNuvrelValorChave = "ChaveAssinatura";
// Makes an RSA-2048 key in `caminho` (mode 0600) when the registry names no
// readable key yet, and names it in the registry. An existing key is kept.
// True when a usable key is named at the end.
__attribute__((visibility("default"))) bool JQLGaranteChaveAssinatura(const std::string& caminho);
// True when the file's last line is a valid signature of everything before it.
__attribute__((visibility("default"))) bool JQLVerificaAssinaturaArquivo(const std::string& caminho);

// The file in ZT_ROOT whose presence hides the entry _JQL_GerarMD5_String
// (GetProcAddress then answers null), so callers' "routine missing" paths can
// be exercised.
inline constexpr const char* kNuvrelOcultaMD5String = "nuvrel-sem-md5-string";

// ---------------------------------------------------------------- by name

NUVREL_API void _JQL_Inicializa(const char* empresa, uint16_t usuario, int32_t sessao);
NUVREL_API bool _JQL_LMF(int32_t completa);
NUVREL_API bool _JQL_IdentificacaoPAFECF();
NUVREL_API bool _JQL_MeiosPagamento();
NUVREL_API bool _JQL_EspelhoMFD();
NUVREL_API bool _JQL_ArqMFD();
NUVREL_API bool _JQL_Estoque();
NUVREL_API bool _JQL_TabProdutos();
NUVREL_API bool _JQL_DAVs();
NUVREL_API bool _JQL_VendaPeriodo();
NUVREL_API bool _JQL_TabIndiceTecnicoProducao();
NUVREL_API bool _JQL_Movimentos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// The digest as 32 lower-case hexadecimal digits and a NUL in `saida` (at
// least 33 bytes; 260 as callers pass). False, `saida` untouched, when the
// file cannot be read.
NUVREL_API bool _JQL_GerarMD5_Arquivo(const char* caminho, char* saida);
NUVREL_API bool _JQL_AssinarArquivo(const char* caminho);
NUVREL_API void _JQL_DescricaoUltimoCOO(uint8_t tipo, const char** texto);
// MD5 of the bytes of `texto` up to its first NUL: 32 lower-case hexadecimal
// digits and a NUL in `saida` (33 bytes).
NUVREL_API void _JQL_GerarMD5_String(const char* texto, char* saida);

// The types of the entries, for GetProcAddress callers.
using PFN_JQL_Inicializa = void (*)(const char*, uint16_t, int32_t);
using PFN_JQL_LMF = bool (*)(int32_t);
using PFN_JQL_Relatorio = bool (*)();
using PFN_JQL_Movimentos = bool (*)(int32_t, int32_t, int32_t, int32_t, int32_t);
using PFN_JQL_GerarMD5_Arquivo = bool (*)(const char*, char*);
using PFN_JQL_AssinarArquivo = bool (*)(const char*);
using PFN_JQL_DescricaoUltimoCOO = void (*)(uint8_t, const char**);
using PFN_JQL_GerarMD5_String = void (*)(const char*, char*);
