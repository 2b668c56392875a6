#pragma once
// Removing one file.
#include <string>

// Removes the file; true when no file of that name is left afterwards, so an
// absent file counts as removed. A folder is never removed.
bool ApagaArquivo(const std::string& caminho);
