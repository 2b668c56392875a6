#pragma once
// Santa Catarina's rule on the consumer: with the company in the state "SC"
// and the control record's identification byte on, a sale above R$ 200,00
// must name its consumer. The sale's steps (item, scale item, pre-sale
// opening, closing) each decide what naming means there; when the rule
// applies is decided here only.
#include <cstdint>

#include "contracts/local/RegistrosDPL.h"

// The company's state is "SC", case ignored (trailing spaces too).
bool EstadoSC(const REG_DPL_CONTROLE& controle);

// The rule applies to a sale worth `valorTotal` (4 decimals): state "SC",
// identification byte 1, and more than 200,00.
bool ExigeConsumidorSC(const REG_DPL_CONTROLE& controle, int64_t valorTotal);
