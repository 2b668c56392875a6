// The pre-sale sale by number (field 1290).
#include "pos/front/VendaroFormViewLogica.h"

void CVendaroFormViewLogica::OnKillFocusPreVenda() {}
