#pragma once
// The closing record: how far the closing of a coupon got, kept in the
// profile section "Cupom" beside the sale's mirror, so that the next start can
// finish a closing that a crash cut short (store the coupon once, export it,
// settle its TEF transaction).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "platform/win/WinTypes.h"

enum class EEtapaFechamento : uint8_t {
    Encerrando = 1,           // the coupon is being ended on the printer; the mirror holds the closed sale
    Gravado = 2,              // stored in the local movement files
    Exportado = 3,            // exported
    Confirmado = 4,           // its TEF transaction confirmed
    Cancelando = 5,           // being cancelled on the printer (open coupon, or the receipt not printed)
    CanceladoImpressora = 6,  // the printer cancelled it; the local copy is not marked yet
    CanceladoGravado = 7,     // the open coupon cancelled and stored; its export and COO log to follow
    CancelandoUltimo = 8,     // the last closed coupon being cancelled on the printer (control panel)
    UltimoCanceladoImpressora = 9,   // the printer cancelled it; the store, central copy, export and log to follow
};

#pragma pack(push, 1)
struct REG_ETAPA_FECHAMENTO {
    int32_t lNumeroCupom;     // 0 COO
    uint16_t iPonteiroECF;    // 4
    uint16_t iDataEmissao;    // 6
    uint8_t cEtapa;           // 8 EEtapaFechamento
    int32_t lCOOImpressora;   // 9 the printer's COO before a closed coupon's cancellation (0 unknown)
    uint8_t cReservado[3];    // 13
};
#pragma pack(pop)
static_assert(sizeof(REG_ETAPA_FECHAMENTO) == 16);

inline constexpr const char* kValorEtapaFechamento = "EtapaFechamento";
// The coupon's free text, which the mirror does not hold.
inline constexpr const char* kValorTextoFechamento = "EtapaFechamentoTexto";

// Writes the record (and, when given, the coupon text); false when the profile refuses.
bool GravaEtapaFechamento(const REG_ETAPA_FECHAMENTO& etapa, const std::string* texto = nullptr);
bool GravaEtapaFechamento(int32_t coo, WORD ecf, WORD dia, EEtapaFechamento etapa, const std::string* texto = nullptr);
// The record, when one of the right length with a known step is kept.
std::optional<REG_ETAPA_FECHAMENTO> LeEtapaFechamento();
std::string LeTextoFechamento();
void LimpaEtapaFechamento();

// The coupon as the printer holds it until the closing's discount or
// surcharge reaches it: each item with its net as its final value, and the
// subtotal (4 decimals). Kept with the closed sale (whose items carry the
// adjustment's spread), so that a start that finds the coupon still open and
// the printer's subtotal without the adjustment cancels the coupon the
// printer holds. Removed with the record.
bool GravaCupomAntesDoAjuste(int32_t coo, const std::vector<REG_DPL_CX_CI>& itens, int64_t subtotal);
// False when none is kept for coupon `coo`.
bool LeCupomAntesDoAjuste(int32_t coo, std::vector<REG_DPL_CX_CI>* itens, int64_t* subtotal);
// Whether the printer cancelled the closed coupon the record names, from
// what the printer says of the documents it printed after the COO kept
// before the cancellation: none (the COO did not move) is no cancellation;
// else its MFD mirror of those documents must hold this coupon's
// cancellation (any document moves the COO). False when the printer cannot
// say: it does not give its COO or its mirror, or the record kept no COO.
bool ImpressoraCancelou(const REG_ETAPA_FECHAMENTO& etapa, bool* cancelou);
// The printer's own text of the documents it printed from COO `inicio` to
// `fim` (its MFD mirror); false when it cannot give it.
bool EspelhoDaImpressora(int32_t inicio, int32_t fim, std::string* texto);
// A payment as a printed coupon lists it after its total: the form's name
// as the printer printed it and the amount in cents.
struct SPagamentoImpresso {
    std::string forma;
    int64_t centavos = 0;
};
// The payments of the coupon printed in `texto`, in order: the lines between
// its "TOTAL R$" line and the change, the rule or the cancellation's line.
std::vector<SPagamentoImpresso> PagamentosImpressos(const std::string& texto);
// Which of the payments sent to the printer for a coupon (each form named as
// the till names it, the amount in cents) the printer registered, from the
// payments its text of the coupon lists (`impressos`): the printed name is
// the form's name, which the printer may cut and give its own case and
// accents, and the amount the same; each printed line stands for one
// payment. A printed name that is a form's whole name goes to that form
// before any other form it begins.
std::vector<bool> PagamentosRegistrados(const std::vector<SPagamentoImpresso>& enviados,
                                        std::vector<SPagamentoImpresso> impressos);
