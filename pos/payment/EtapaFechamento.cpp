#include "pos/payment/EtapaFechamento.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/Profile.h"
#include "printer/core/Lumeta.h"

namespace {

constexpr const char* kSecao = "Cupom";

}  // namespace

bool GravaEtapaFechamento(const REG_ETAPA_FECHAMENTO& etapa, const std::string* texto) {
    if (texto != nullptr &&
        !WriteProfileBinary(kSecao, kValorTextoFechamento, reinterpret_cast<const BYTE*>(texto->data()),
                            static_cast<UINT>(texto->size())))
        return false;
    return WriteProfileBinary(kSecao, kValorEtapaFechamento, reinterpret_cast<const BYTE*>(&etapa), sizeof etapa) !=
           FALSE;
}

bool GravaEtapaFechamento(int32_t coo, WORD ecf, WORD dia, EEtapaFechamento etapa, const std::string* texto) {
    REG_ETAPA_FECHAMENTO r{};
    r.lNumeroCupom = coo;
    r.iPonteiroECF = ecf;
    r.iDataEmissao = dia;
    r.cEtapa = static_cast<uint8_t>(etapa);
    return GravaEtapaFechamento(r, texto);
}

std::optional<REG_ETAPA_FECHAMENTO> LeEtapaFechamento() {
    std::vector<BYTE> dados;
    if (!GetProfileBinary(kSecao, kValorEtapaFechamento, dados) || dados.size() != sizeof(REG_ETAPA_FECHAMENTO))
        return std::nullopt;
    REG_ETAPA_FECHAMENTO r{};
    std::memcpy(&r, dados.data(), sizeof r);
    if (r.cEtapa < static_cast<uint8_t>(EEtapaFechamento::Encerrando) ||
        r.cEtapa > static_cast<uint8_t>(EEtapaFechamento::UltimoCanceladoImpressora))
        return std::nullopt;
    return r;
}

std::string LeTextoFechamento() {
    std::vector<BYTE> dados;
    if (!GetProfileBinary(kSecao, kValorTextoFechamento, dados)) return {};
    return std::string(dados.begin(), dados.end());
}

void LimpaEtapaFechamento() {
    WriteProfileStringA(kSecao, kValorEtapaFechamento, nullptr);
    WriteProfileStringA(kSecao, kValorTextoFechamento, nullptr);
}

bool ImpressoraCancelou(const REG_ETAPA_FECHAMENTO& etapa, bool* cancelou) {
    char numero[261] = {};   // the printer layer's COO text
    if (etapa.lCOOImpressora <= 0 || !NumeroCupom(numero)) return false;
    *cancelou = std::atoi(numero) > etapa.lCOOImpressora;
    return true;
}
