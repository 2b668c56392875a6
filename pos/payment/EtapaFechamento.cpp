#include "pos/payment/EtapaFechamento.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Lumeta.h"

namespace {

constexpr const char* kSecao = "Cupom";
constexpr const char* kValorAntesDoAjuste = "EtapaFechamentoAntesDoAjuste";

#pragma pack(push, 1)
struct SCabecalhoAntesDoAjuste {
    int32_t coo;
    int64_t subtotal;
};
#pragma pack(pop)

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
    WriteProfileStringA(kSecao, kValorAntesDoAjuste, nullptr);
}

bool GravaCupomAntesDoAjuste(int32_t coo, const std::vector<REG_DPL_CX_CI>& itens, int64_t subtotal) {
    const SCabecalhoAntesDoAjuste cabecalho{coo, subtotal};
    std::vector<BYTE> dados(sizeof cabecalho + itens.size() * sizeof(REG_DPL_CX_CI));
    std::memcpy(dados.data(), &cabecalho, sizeof cabecalho);
    if (!itens.empty()) std::memcpy(dados.data() + sizeof cabecalho, itens.data(), itens.size() * sizeof(REG_DPL_CX_CI));
    return WriteProfileBinary(kSecao, kValorAntesDoAjuste, dados.data(), static_cast<UINT>(dados.size())) != FALSE;
}

bool LeCupomAntesDoAjuste(int32_t coo, std::vector<REG_DPL_CX_CI>* itens, int64_t* subtotal) {
    std::vector<BYTE> dados;
    if (!GetProfileBinary(kSecao, kValorAntesDoAjuste, dados) || dados.size() < sizeof(SCabecalhoAntesDoAjuste) ||
        (dados.size() - sizeof(SCabecalhoAntesDoAjuste)) % sizeof(REG_DPL_CX_CI) != 0)
        return false;
    SCabecalhoAntesDoAjuste cabecalho{};
    std::memcpy(&cabecalho, dados.data(), sizeof cabecalho);
    if (cabecalho.coo != coo || coo == 0) return false;
    itens->resize((dados.size() - sizeof cabecalho) / sizeof(REG_DPL_CX_CI));
    if (!itens->empty())
        std::memcpy(static_cast<void*>(itens->data()), dados.data() + sizeof cabecalho, itens->size() * sizeof(REG_DPL_CX_CI));
    *subtotal = cabecalho.subtotal;
    return true;
}

namespace {

// Whether the printed text of the printer's documents holds the
// cancellation of coupon `coo`: a line naming the cancelled coupon with its
// six-digit COO.
bool EspelhoTemCancelamento(const std::string& texto, int32_t coo) {
    char seis[16];
    std::snprintf(seis, sizeof seis, "%.6d", coo);
    std::istringstream linhas(texto);
    for (std::string linha; std::getline(linhas, linha);) {
        std::string minusculas = linha;
        for (char& c : minusculas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (minusculas.find("cupom cancelado") != std::string::npos && linha.find(seis) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

bool ImpressoraCancelou(const REG_ETAPA_FECHAMENTO& etapa, bool* cancelou) {
    char numero[261] = {};   // the printer layer's COO text
    if (etapa.lCOOImpressora <= 0 || !NumeroCupom(numero)) return false;
    const int32_t atual = std::atoi(numero);
    if (atual <= etapa.lCOOImpressora) {
        // No document since: the cancellation, which prints one, did not happen.
        *cancelou = false;
        return true;
    }
    // Any document moves the COO: the printer's own text of the documents
    // printed since tells whether one of them is this coupon's cancellation.
    const std::string arquivo = ZtPath("espelho-cancelamento.txt");
    std::remove(arquivo.c_str());
    const bool lido = EspelhoMFD(arquivo, 2, etapa.lCOOImpressora + 1, atual);
    std::string texto;
    {
        std::ifstream entrada(arquivo, std::ios::binary);
        texto.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    }
    std::remove(arquivo.c_str());
    if (!lido || texto.empty()) return false;
    *cancelou = EspelhoTemCancelamento(texto, etapa.lNumeroCupom);
    return true;
}
