// The fields the document's ECF reload copies into the control record from
// the master ECF record and from the logged-in user's record.
#include <cstring>

#include "pos/front/VendaroFormViewLogica.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/wobrel/Wobrel.h"

namespace {

// Control-record offset, master ECF record offset, length.
struct SCopia {
    size_t controle, mestre, tamanho;
};
constexpr SCopia kCopiasMestre[] = {
    {0, 132, 8},   {8, 16, 8},    {34, 144, 2},  {36, 146, 2},  {38, 140, 2},  {40, 142, 2},
    {42, 0, 2},    {44, 2, 2},    {48, 152, 2},  {56, 12, 2},   {58, 164, 2},  {60, 166, 2},
    {70, 24, 1},   {71, 185, 1},  {1465, 155, 1}, {1466, 15, 1}, {1467, 148, 1}, {1468, 149, 1},
    {1469, 27, 1}, {1472, 26, 1}, {1473, 28, 1}, {1491, 186, 1}, {1494, 10, 1}, {1495, 32, 1},
};
// Logged-in user's record offset, control-record offset.
constexpr std::pair<size_t, size_t> kCopiasUsuario[] = {{74, 1460}, {73, 1459}, {44, 1464}, {46, 1463}, {45, 1462}};

}  // namespace

void CopiaMestreECF(REG_DPL_CONTROLE& controle, const REG_DPL_MESTRE_ECF& mestre) {
    auto* c = reinterpret_cast<BYTE*>(&controle);
    const auto* m = reinterpret_cast<const BYTE*>(&mestre);
    static_assert(sizeof(REG_DPL_MESTRE_ECF) >= 187);
    for (const SCopia& copia : kCopiasMestre) std::memcpy(c + copia.controle, m + copia.mestre, copia.tamanho);
    // The installation's customer number: a 16-bit value widened.
    uint16_t cliente = 0;
    std::memcpy(&cliente, m + 6, sizeof cliente);
    const uint32_t largo = cliente;
    std::memcpy(c + 24, &largo, sizeof largo);
    // A text of 16 characters, always ended.
    std::memset(c + 1474, 0, 17);
    std::memcpy(c + 1474, m + 168, strnlen(reinterpret_cast<const char*>(m + 168), 16));
}

void CopiaUsuario(REG_DPL_CONTROLE& controle, const REG_DPL_USUARIOS& usuario) {
    auto* c = reinterpret_cast<BYTE*>(&controle);
    const auto* u = reinterpret_cast<const BYTE*>(&usuario);
    for (const auto& [origem, destino] : kCopiasUsuario) c[destino] = u[origem];
    std::memset(c + 290, 0, 18);
    std::memcpy(c + 290, u + 4, strnlen(reinterpret_cast<const char*>(u + 4), 17));
}
