#pragma once
// Listing a folder by a name pattern, without regard to case: '?' stands for
// one character and '*' for any run of characters; with `soDigitos` both
// stand for digits only, so "JQAP*.DAT" names the month files and never the
// log "JQAPLLog.dat".
#include <string>
#include <vector>

// Whether `nome` matches `padrao` (ASCII letters compared without case).
bool NomeConferePadrao(const std::string& nome, const std::string& padrao, bool soDigitos);

// The names (not paths) of the regular files of `pasta` that match, sorted
// by name; an unreadable or missing folder gives an empty list.
std::vector<std::string> ListaArquivosPadrao(const std::string& pasta, const std::string& padrao, bool soDigitos);
