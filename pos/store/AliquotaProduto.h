#pragma once
// The product's tax rate from its record already read.
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"

// The tax-rate record of the product for the branch and state, as
// `CVendaroDados::LeAliquotaProduto` chooses it, from the product's record
// the caller already read (the products file is not opened again): the
// record all zeros when the product names no rates; false when its rates
// file cannot be read.
bool LeAliquotaDoProduto(const std::string& empresa, const REG_DPL_PRODUTOS& produto, uint16_t filial,
                         const std::string& uf, uint8_t seletor, REG_DPL_PRODUTOS_ALIQUOTAS* aliquota);
