#pragma once
// The programs' diagnostic channel: the lines a person reads when something
// went wrong that no box said (a record refused on upload, a library that did
// not load, a box nobody could answer). Each call writes one line, in UTF-8,
// naming the program and where in it the line came from:
//   2026-12-16 08:01:02 Vendaro[4242] EnviaMovimentos: <text>
// to stderr and appended to $ZT_ROOT/log/<program>.log (the folder is made
// when missing). A line is one write, so lines of threads or processes never
// split each other; a failure to write is ignored: diagnostics never stop the
// caller.
#include <string_view>

// `texto` in the system's Windows-1252 code page.
void ZtDiagnostico(std::string_view origem, std::string_view texto);
// `texto` already in UTF-8 (a text of the operating system's, say).
void ZtDiagnosticoUtf8(std::string_view origem, std::string_view texto);
