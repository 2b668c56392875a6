#pragma once
// The string resources of menu 128's commands: "<status-bar prompt>\n<tooltip>"
// (the tooltip part may be missing), one per command number.
#include <string>

// The whole resource string of command `id`; empty when it has none.
std::string RecursoStringComando(int id);
// The status-bar prompt of command `id` (the part before the line break),
// shown while the command is highlighted; empty when it has none.
std::string PromptStatusComando(int id);
