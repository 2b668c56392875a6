#pragma once
// What the company session asks of the program around it: ending the program
// (a fatal condition at company opening) and refreshing the main window's
// title. The program installs its own; tests install theirs.
#include <functional>

// Default: std::exit. When a replacement returns, the opening stops with false.
void ZtDefineEncerraPrograma(std::function<void(int)> encerra);
// Ends the program through the function installed (returns only when a replacement does).
void ZtEncerraPrograma(int codigo);
// Default: nothing (no main window).
void ZtDefineAtualizaTitulo(std::function<void()> atualiza);
