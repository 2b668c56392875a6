/*
 * Keeps the state of a coupon's closing in the profile and works out, from the printer's own text,
 * what happened to the coupon. The closing leaves a step record, the free text and the items
 * before adjustment as raw bytes; the two structured values have their length checked before use.
 * For a cancellation in doubt, ImpressoraCancelou compares COOs, then searches the mirror that
 * EspelhoDaImpressora fetches. PagamentosImpressos reads such text into a list, which
 * PagamentosRegistrados matches against the payments sent.
 */
#include "pos/payment/EtapaFechamento.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "foundation/text/Texto.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Lumeta.h"

namespace {

constexpr const char* kSecao = "Cupom";
constexpr const char* kValorAntesDoAjuste = "EtapaFechamentoAntesDoAjuste";

#pragma pack(push, 1)
// Packed to 12 bytes (4 + 8), with the item records following directly in the stored value. An
// earlier run may have left a value in this layout, so a change here makes it unreadable or
// misread.
struct SCabecalhoAntesDoAjuste {
    int32_t coo;
    int64_t subtotal;
};
#pragma pack(pop)

}  // namespace

// The text goes first and the record last, so a failed text write leaves no new record announcing
// it. A null `texto` keeps the text already stored, which lets a later step rewrite the record
// alone.
bool GravaEtapaFechamento(const REG_ETAPA_FECHAMENTO& etapa, const std::string* texto) {
    if (texto != nullptr &&
        !WriteProfileBinary(kSecao, kValorTextoFechamento, reinterpret_cast<const BYTE*>(texto->data()),
                            static_cast<UINT>(texto->size())))
        return false;
    return WriteProfileBinary(kSecao, kValorEtapaFechamento, reinterpret_cast<const BYTE*>(&etapa), sizeof etapa) !=
           FALSE;
}

bool GravaEtapaFechamento(int32_t coo, WORD ecf, WORD dia, EEtapaFechamento etapa, const std::string* texto) {
    // Zeroed, so lCOOImpressora stays 0 and ImpressoraCancelou answers false for a record written
    // through this overload. A caller that needs that check fills the record itself.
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
    // Steps 1 to 9 pass. A step added after UltimoCanceladoImpressora needs this bound moved, or
    // its record reads as none.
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
    // A null value deletes the entry. The record goes first, so if the rest is cut short, what
    // remains has no record leading to it.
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
    // Accepts a header alone (no items) or a header with whole item records. On false neither
    // output is touched.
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
    // Pads with zeros: coupon 123 is searched as "000123".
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

bool EspelhoDaImpressora(int32_t inicio, int32_t fim, std::string* texto) {
    const std::string arquivo = ZtPath("espelho-impressora.txt");
    // Removed first, so that a mirror left by an earlier call is not taken for this one when the
    // printer writes nothing. The block below closes the stream before the second removal, since
    // Windows does not delete a file held open this way.
    std::remove(arquivo.c_str());
    const bool lido = EspelhoMFD(arquivo, 2, inicio, fim);
    {
        std::ifstream entrada(arquivo, std::ios::binary);
        texto->assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
    }
    std::remove(arquivo.c_str());
    return lido && !texto->empty();
}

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
    std::string texto;
    // With 120 kept and the printer now at 123, documents 121 to 123 are read. On failure
    // `cancelou` keeps its old value, so the result must be tested first.
    if (!EspelhoDaImpressora(etapa.lCOOImpressora + 1, atual, &texto)) return false;
    *cancelou = EspelhoTemCancelamento(texto, etapa.lNumeroCupom);
    return true;
}

namespace {

std::string Aparado(const std::string& texto) {
    const size_t b = texto.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return texto.substr(b, texto.find_last_not_of(" \t\r") - b + 1);
}

// "1.234,56" as cents; nothing for any other text.
std::optional<int64_t> CentavosImpressos(const std::string& valor) {
    const size_t virgula = valor.find(',');
    // Exactly two characters must follow the comma: "1.234,56" has size 8 and its comma at 5, and
    // 8 - 5 = 3.
    if (virgula == std::string::npos || valor.size() - virgula != 3 || virgula == 0) return std::nullopt;
    int64_t centavos = 0;
    for (size_t k = 0; k < valor.size(); ++k) {
        const char c = valor[k];
        if (k == virgula || (c == '.' && k < virgula)) continue;
        // The limit is tested before the multiplication by 10, which therefore cannot overflow. A
        // minus sign fails here too: "-0,45" is no amount.
        if (c < '0' || c > '9' || centavos > INT64_MAX / 100) return std::nullopt;
        centavos = centavos * 10 + (c - '0');
    }
    return centavos;
}

}  // namespace

std::vector<SPagamentoImpresso> PagamentosImpressos(const std::string& texto) {
    std::vector<SPagamentoImpresso> pagamentos;
    std::istringstream linhas(texto);
    bool aposTotal = false;
    for (std::string linha; std::getline(linhas, linha);) {
        const std::string aparada = Aparado(linha);
        if (!aposTotal) {
            // Tests the start of the line, so "Subtotal R$" does not begin the list.
            aposTotal = aparada.rfind("TOTAL R$", 0) == 0;
            continue;
        }
        // A payment line is the form's name and its amount, apart.
        const size_t espaco = aparada.find_last_of(' ');
        const auto centavos = espaco == std::string::npos ? std::nullopt : CentavosImpressos(aparada.substr(espaco + 1));
        const std::string forma = espaco == std::string::npos ? std::string() : Aparado(aparada.substr(0, espaco));
        // The change has a valid amount and must be stopped by name; the rule and message lines
        // stop for want of one. The list ends here for good, so a later line that happens to end
        // in an amount is not read as a payment.
        if (!centavos || forma.empty() || forma.rfind("TROCO", 0) == 0) break;
        pagamentos.push_back({forma, *centavos});
    }
    return pagamentos;
}

namespace {

std::string NomeComparavel(const std::string& nome) { return ParaMaiusculas(TiraAcentosStr(Aparado(nome))); }

}  // namespace

std::vector<bool> PagamentosRegistrados(const std::vector<SPagamentoImpresso>& enviados,
                                        std::vector<SPagamentoImpresso> impressos) {
    for (auto& p : impressos) p.forma = NomeComparavel(p.forma);
    std::vector<bool> registrados(enviados.size(), false);
    // First the printed names that are a form's whole name, then those the
    // printer cut: a form whose name begins another's never takes that
    // other's line.
    for (const bool inteiro : {true, false}) {
        for (size_t k = 0; k < enviados.size(); ++k) {
            if (registrados[k]) continue;
            const std::string nome = NomeComparavel(enviados[k].forma);
            // An empty printed name is left out because it would begin any form's name. In the
            // second pass a printed "VALE REFEICAO EM" matches "VALE REFEICAO EMPRESA".
            const auto achado = std::find_if(impressos.begin(), impressos.end(), [&](const SPagamentoImpresso& p) {
                return p.centavos == enviados[k].centavos && !p.forma.empty() &&
                       (inteiro ? nome == p.forma : nome.compare(0, p.forma.size(), p.forma) == 0);
            });
            if (achado == impressos.end()) continue;
            registrados[k] = true;
            // The line is used up: of two DINHEIRO payments of 500 sent with one printed, the
            // first gets true and the second finds nothing.
            impressos.erase(achado);
        }
    }
    return registrados;
}
