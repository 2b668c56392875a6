#pragma once
// The Qt edits of the payment-condition and payment-form lookups.
#include "suite/rubesk/RubeskPagamento.h"
#include "suite/rubesk/RubeskQt.h"

class CEditCondPgtoDpl : public TZTEditDpl<CEditCondPgtoDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
class CEditFormaPgtoDpl : public TZTEditDpl<CEditFormaPgtoDplLogica> {
public:
    using TZTEditDpl::TZTEditDpl;
};
