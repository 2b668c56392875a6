/*
 * Each record here is one concatenation of fixed-width pieces. The three field formatters at the
 * top do the padding and the width checks, and short file-local names wrap them for the record
 * functions. There is no shared state and no call order. An error throws while the line is being
 * put together, so the caller gets a whole line or an exception.
 */
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"

#include <stdexcept>

#include "foundation/text/Texto.h"
#include "suite/nuvrel/Nuvrel.h"

std::string CampoTextoFiscal(const std::string& texto, uint16_t largura) {
    return CJQLGenerica::FormataCampo(ParaMaiusculas(texto), largura, false, false);
}

std::string CampoNumeroFiscal(uint64_t valor, uint16_t largura) {
    std::string digitos = std::to_string(valor);
    // The width is tested before the subtraction below, which is unsigned and would wrap to a huge
    // count. 1234 in 3 positions throws; 12 in 4 gives "0012".
    if (digitos.size() > largura) throw std::range_error("valor maior que o campo");
    return std::string(largura - digitos.size(), '0') + digitos;
}

// Punctuation is dropped before measuring: "12.345-6" in 8 positions gives "00123456". A text with
// no digits gives a field of zeros, not an error.
std::string CampoDigitosFiscal(const std::string& texto, uint16_t largura) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() > largura) throw std::range_error("valor maior que o campo");
    return std::string(largura - d.size(), '0') + d;
}

namespace {

std::string Texto(const std::string& texto, uint16_t largura) { return CampoTextoFiscal(texto, largura); }
std::string Numero(uint64_t valor, uint16_t largura) { return CampoNumeroFiscal(valor, largura); }
std::string Digitos(const std::string& texto, uint16_t largura) { return CampoDigitosFiscal(texto, largura); }

std::string Cnpj(const SEmpresaFiscal& e) { return Digitos(e.cnpj, 14); }

// The loop stops at the terminator, so a zero byte in the field is refused like any letter outside
// the list.
char Um(char c, const char* permitidos) {
    for (const char* p = permitidos; *p; ++p)
        if (*p == c) return c;
    throw std::range_error("indicador inválido");
}

}  // namespace

std::string RegistroCabecalhoFiscal(const char* tipo, const SEmpresaFiscal& empresa) {
    return std::string(tipo) + Cnpj(empresa) + Texto(empresa.inscricaoEstadual, 14) +
           Texto(empresa.inscricaoMunicipal, 14) + Texto(empresa.razaoSocial, 50);
}

std::string RegistroE1(const SEmpresaFiscal& empresa, uint16_t ano, uint16_t mes, uint16_t dia, uint16_t hora,
                       uint16_t minuto, uint16_t segundo) {
    return RegistroCabecalhoFiscal("E1", empresa) + Numero(ano, 4) + Numero(mes, 2) + Numero(dia, 2) +
           Numero(hora, 2) + Numero(minuto, 2) + Numero(segundo, 2);
}

std::string RegistroP2(const SEmpresaFiscal& empresa, const SProdutoFiscal& p) {
    // Without this test the cast below would turn a negative price into a number of 19 or 20
    // digits, refused only as too wide.
    if (p.precoCentavos < 0) throw std::range_error("preço negativo");
    return "P2" + Cnpj(empresa) + Texto(p.codigo, 14) + Texto(p.descricao, 50) + Texto(p.unidade, 6) +
           Um(p.arredondamento, "AT") + Um(p.producao, "PT") + Um(p.situacao, "TSFIN") + Numero(p.aliquota, 4) +
           Numero(static_cast<uint64_t>(p.precoCentavos), 12);
}

std::string RegistroE2(const SEmpresaFiscal& empresa, const SEstoqueFiscal& e) {
    // The sign goes out apart from the digits. The negation is done in unsigned arithmetic because
    // the lowest int64_t has no positive counterpart. -1500 gives "-000001500", and zero takes
    // "+".
    const uint64_t quantidade =
        e.quantidade < 0 ? 0 - static_cast<uint64_t>(e.quantidade) : static_cast<uint64_t>(e.quantidade);
    return "E2" + Cnpj(empresa) + Texto(e.codigo, 14) + Texto(e.descricao, 50) + Texto(e.unidade, 6) +
           (e.quantidade < 0 ? "-" : "+") + Numero(quantidade, 9);
}

std::string RegistroI2(const SEmpresaFiscal& empresa, const SIndiceFiscal& i) {
    if (i.quantidade < 0) throw std::range_error("quantidade negativa");
    return "I2" + Cnpj(empresa) + Texto(i.produtoCodigo, 14) + Texto(i.produtoDescricao, 50) +
           Texto(i.insumoCodigo, 14) + Texto(i.insumoDescricao, 50) + Numero(static_cast<uint64_t>(i.quantidade), 9) +
           Texto(i.unidade, 6);
}

std::string RegistroTotalFiscal(const char* tipo, const SEmpresaFiscal& empresa, uint32_t quantidade) {
    return std::string(tipo) + Cnpj(empresa) + Texto(empresa.inscricaoEstadual, 14) + Numero(quantidade, 6);
}
