#pragma once
// The central database an installation uses (zt-instala --base-central).
#include <string>

#include "pos/front/Instalador.h"

// Writes the connection text (PostgreSQL; empty: the embedded database) to
// the registry; refuses one that holds a password.
ResultadoInstalacao InstalaConexaoBaseCentral(const std::string& conexao);
