// The scale item sale: the item the scale dialog returns, sold through the
// printer's text form.
#include "pos/front/VendaroFormViewLogica.h"

bool CVendaroFormViewLogica::VendeItemBalanca(const REG_DPL_CX_CI& item) {
    (void)item;
    return false;
}
