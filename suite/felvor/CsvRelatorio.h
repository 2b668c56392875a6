#pragma once
// A report's CSV: its cells as a spreadsheet reads them.
#include <string>
#include <string_view>

#include "suite/felvor/MontaRelatorio.h"

namespace felvor {

// Appends the cell: quoted when it holds ";", a quote, CR or LF (inner
// quotes doubled); a code with leading zeros as ="..."; a text a
// spreadsheet would take for a formula after an apostrophe.
void PoeCampoCsv(std::string& s, std::string_view t);

// A stored line as a CSV row: "P" or "S" and its cells, or "T" and a whole
// text line without its control bytes (an empty one is left out).
void PoeLinhaCsv(std::string& s, CMontaRelatorio::Linha::Tipo tipo, std::string_view bytes);

}  // namespace felvor
