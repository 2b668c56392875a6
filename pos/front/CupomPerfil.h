#pragma once
// The sale in progress mirrored into the profile section "Cupom": five binary
// values, each its records laid end to end. The printer layer's TEF values of
// the same section are not touched here.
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
