#pragma once
// A README's commands, for the tests that run them as the page writes them.
#include <string>
#include <vector>

// The code spans (`...`) of the text, in order, each with its runs of blanks
// (line breaks included) folded to one space.
std::vector<std::string> ZtTrechosDeCodigo(const std::string& texto);
// A command split into words as a shell splits it: blanks separate words,
// double or single quotes keep the blanks inside them (the quotes dropped).
std::vector<std::string> ZtPalavrasDoComando(const std::string& comando);
