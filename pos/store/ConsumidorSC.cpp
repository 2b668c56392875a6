/*
 * Decides from the control record and the sale's total whether the consumer must be named.
 */
#include "pos/store/ConsumidorSC.h"

#include <cctype>
#include <string>

#include "foundation/text/Texto.h"

namespace {

constexpr int64_t kLimiteSemConsumidor = 2000000;  // 200,00

}  // namespace

bool EstadoSC(const REG_DPL_CONTROLE& controle) {
    const std::string uf = TextoDoCampo(controle.cUF);
    // The size test comes first because uf[0] and uf[1] are read next; after them only spaces may
    // follow.
    return uf.size() >= 2 && std::toupper(static_cast<unsigned char>(uf[0])) == 'S' &&
           std::toupper(static_cast<unsigned char>(uf[1])) == 'C' && uf.find_first_not_of(' ', 2) == std::string::npos;
}

bool ExigeConsumidorSC(const REG_DPL_CONTROLE& controle, int64_t valorTotal) {
    return EstadoSC(controle) && controle.cIdentificaConsumidorSC == 1 && valorTotal > kLimiteSemConsumidor;
}
