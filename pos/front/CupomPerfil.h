#pragma once
// The sale in progress mirrored into the profile section "Cupom": five binary
// values, each its records laid end to end. The printer layer's TEF values of
// the same section are not touched here.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "pos/front/FitaDetalhe.h"

inline constexpr const char* kSecaoCupomVenda = "Cupom";

bool GravaCupomFitaDetalhe(std::vector<_tagRegLinhaFitaDelhate> linhas);
bool GravaCupomCabecalho(REG_DPL_CX_CC cabecalho);
bool GravaCupomItens(std::vector<REG_DPL_CX_CI> itens);
bool GravaCupomParcelas(std::vector<REG_DPL_CX_CP> parcelas);
bool GravaCupomCheques(std::vector<REG_DPL_CX_CP_CHQ> cheques);

// Whole records only; a missing value gives none.
std::vector<_tagRegLinhaFitaDelhate> LeCupomFitaDetalhe();
std::vector<REG_DPL_CX_CI> LeCupomItens();
std::vector<REG_DPL_CX_CP> LeCupomParcelas();
std::vector<REG_DPL_CX_CP_CHQ> LeCupomCheques();
// The header when the value is exactly 124 bytes long, else zeros.
REG_DPL_CX_CC LeCupomCabecalho();
// The coupon's text (the consumer's name), saved with the header ("Texto"),
// so the restart's cancellation stores it as the closing would.
bool GravaCupomTexto(const std::string& texto);
std::string LeCupomTexto();

// The item being sold, written ahead of the printer's item sale ("ItemPendente",
// one item record, or empty when no sale is under way): a crash between the
// printer's answer and the save of "ItensCupom" leaves it for the restart,
// which asks the printer whether the item reached it.
bool GravaCupomItemPendente(const REG_DPL_CX_CI& item);
bool ApagaCupomItemPendente();
// True with the record when exactly one whole record is saved.
bool LeCupomItemPendente(REG_DPL_CX_CI& item);
// The number of the item whose cancellation is under way ("ItemCancelando",
// 16 bits, or empty), written ahead of the printer's item cancellation; 0
// when none is saved.
bool GravaCupomCancelamentoPendente(uint16_t numero);
bool ApagaCupomCancelamentoPendente();
uint16_t LeCupomCancelamentoPendente();
