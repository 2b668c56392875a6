#pragma once
// The test mains' runtime folder for Qt.
#include "platform/testing/ZtTestRoot.h"

// Without a usable XDG_RUNTIME_DIR (a container, CI), points it at a private
// folder (0700) under `raiz` for the run and the programs it starts, so Qt
// finds its runtime folder instead of warning on every start.
void ZtPastaExecucaoPrivada(const ZtTempRoot& raiz);
