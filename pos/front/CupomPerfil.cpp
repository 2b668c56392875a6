/*
 * Keeps the sale in progress in the profile as raw record bytes, so that a later start can read it
 * back. Every save goes through Grava and replaces the whole value; lists, the text and the
 * cancellation number come back through Le, while the header and the pending item test for one
 * exact length themselves. Records are stored as they lie in memory, so changing a record's layout
 * changes how values already saved are read.
 */
#include "pos/front/CupomPerfil.h"

#include <cstring>

#include "platform/win/Profile.h"

namespace {

template <typename T>
bool Grava(const char* valor, const std::vector<T>& registros) {
    static const BYTE vazio = 0;
    // data() of an empty vector may be null, so an empty list passes the address of a real byte
    // with length 0.
    const BYTE* dados = registros.empty() ? &vazio : reinterpret_cast<const BYTE*>(registros.data());
    return WriteProfileBinary(kSecaoCupomVenda, valor, dados, static_cast<UINT>(registros.size() * sizeof(T))) != FALSE;
}

template <typename T>
std::vector<T> Le(const char* valor) {
    std::vector<BYTE> dados;
    std::vector<T> registros;
    if (!GetProfileBinary(kSecaoCupomVenda, valor, dados)) return registros;
    // The division drops a partial record at the end: 5 bytes read as uint16_t give 2 numbers, and
    // the copy below takes 4 bytes.
    registros.resize(dados.size() / sizeof(T));
    if (!registros.empty()) std::memcpy(registros.data(), dados.data(), registros.size() * sizeof(T));
    return registros;
}

}  // namespace

bool GravaCupomFitaDetalhe(std::vector<_tagRegLinhaFitaDelhate> linhas) { return Grava("FitaDetalhe", linhas); }
bool GravaCupomCabecalho(REG_DPL_CX_CC cabecalho) {
    return Grava("Cabecalho", std::vector<REG_DPL_CX_CC>{cabecalho});
}
bool GravaCupomItens(std::vector<REG_DPL_CX_CI> itens) { return Grava("ItensCupom", itens); }
bool GravaCupomParcelas(std::vector<REG_DPL_CX_CP> parcelas) { return Grava("Parcelas", parcelas); }
bool GravaCupomCheques(std::vector<REG_DPL_CX_CP_CHQ> cheques) { return Grava("Cheques", cheques); }

std::vector<_tagRegLinhaFitaDelhate> LeCupomFitaDetalhe() { return Le<_tagRegLinhaFitaDelhate>("FitaDetalhe"); }
std::vector<REG_DPL_CX_CI> LeCupomItens() { return Le<REG_DPL_CX_CI>("ItensCupom"); }
std::vector<REG_DPL_CX_CP> LeCupomParcelas() { return Le<REG_DPL_CX_CP>("Parcelas"); }
std::vector<REG_DPL_CX_CP_CHQ> LeCupomCheques() { return Le<REG_DPL_CX_CP_CHQ>("Cheques"); }

bool GravaCupomItemPendente(const REG_DPL_CX_CI& item) {
    return Grava("ItemPendente", std::vector<REG_DPL_CX_CI>{item});
}
// Erasing saves a zero-length value, which then fails the length test in LeCupomItemPendente.
bool ApagaCupomItemPendente() { return Grava("ItemPendente", std::vector<REG_DPL_CX_CI>{}); }
bool LeCupomItemPendente(REG_DPL_CX_CI& item) {
    std::vector<BYTE> dados;
    // On false the caller's item is left as it was.
    if (!GetProfileBinary(kSecaoCupomVenda, "ItemPendente", dados) || dados.size() != sizeof item) return false;
    std::memcpy(&item, dados.data(), sizeof item);
    return true;
}

bool GravaCupomCancelamentoPendente(uint16_t numero) {
    return Grava("ItemCancelando", std::vector<uint16_t>{numero});
}
bool ApagaCupomCancelamentoPendente() { return Grava("ItemCancelando", std::vector<uint16_t>{}); }
uint16_t LeCupomCancelamentoPendente() {
    const std::vector<uint16_t> numero = Le<uint16_t>("ItemCancelando");
    // A saved 0 cannot be told from no cancellation under way.
    return numero.size() == 1 ? numero.front() : 0;
}

bool GravaCupomTexto(const std::string& texto) { return Grava("Texto", std::vector<char>(texto.begin(), texto.end())); }
std::string LeCupomTexto() {
    const std::vector<char> texto = Le<char>("Texto");
    return std::string(texto.begin(), texto.end());
}

REG_DPL_CX_CC LeCupomCabecalho() {
    REG_DPL_CX_CC cabecalho{};
    std::vector<BYTE> dados;
    if (GetProfileBinary(kSecaoCupomVenda, "Cabecalho", dados) && dados.size() == sizeof cabecalho)
        std::memcpy(&cabecalho, dados.data(), sizeof cabecalho);
    return cabecalho;
}
