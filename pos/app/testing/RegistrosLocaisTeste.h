#pragma once
// The records of one of the demo company's local files at the till, as a test
// reads them after the program ran (record 0, the file's zero record, left out).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/SementeDemo.h"

template <class R>
std::vector<R> RegistrosLocaisDemo(uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    std::ifstream e(app.GetNomeArquivo(arquivo, kEmpresaDemo), std::ios::binary);
    const std::string bruto((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    std::vector<R> r(bruto.size() / sizeof(R));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(R));
    if (!r.empty()) r.erase(r.begin());
    return r;
}
