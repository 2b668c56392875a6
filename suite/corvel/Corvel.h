#pragma once
// The suite's control library Corvel (libcorvel.so): what the till calls.
#include <string>

// Initialises the suite's grid controls once per process.
void InicializaGrid();
// The suite's about box for a product title, module code and resource.
void ZTAboutBox(const std::string& titulo, const std::string& modulo, int recurso);
