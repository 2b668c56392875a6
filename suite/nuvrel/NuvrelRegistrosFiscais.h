#pragma once
// The fixed-width records of the fiscal menu's master-data files (products,
// stock, production indices). Each function gives one line without its CR LF;
// suite/nuvrel/README.md has every field's position, width and format.
// Texts are CP1252, in capitals, cut or filled with blanks on the right;
// numbers are filled with zeros on the left. A number too wide for its field
// throws std::range_error: no line is ever written with a wrong value.
#include <cstdint>
#include <string>

// The fields every fixed-width file shares: a text in capitals cut or filled
// with blanks to `largura`; a number, or the digits of a text, filled with
// zeros on the left (std::range_error when wider than the field).
std::string CampoTextoFiscal(const std::string& texto, uint16_t largura);
std::string CampoNumeroFiscal(uint64_t valor, uint16_t largura);
std::string CampoDigitosFiscal(const std::string& texto, uint16_t largura);

struct SEmpresaFiscal {
    std::string cnpj;          // digits are taken, anything else dropped
    std::string inscricaoEstadual;
    std::string inscricaoMunicipal;
    std::string razaoSocial;
};

struct SProdutoFiscal {
    std::string codigo, descricao, unidade;
    char arredondamento = 'A';   // 'A' rounds, 'T' truncates
    char producao = 'T';         // 'P' own production, 'T' third party
    char situacao = 'T';         // T, S, F, I, N
    uint16_t aliquota = 0;       // hundredths of a percent
    int64_t precoCentavos = 0;
};

struct SEstoqueFiscal {
    std::string codigo, descricao, unidade;
    int64_t quantidade = 0;      // thousandths, may be negative
};

struct SIndiceFiscal {
    std::string produtoCodigo, produtoDescricao, insumoCodigo, insumoDescricao, unidade;
    int64_t quantidade = 0;      // thousandths
};

// `tipo` is the header's record type ("P1", "E1", "I1").
std::string RegistroCabecalhoFiscal(const char* tipo, const SEmpresaFiscal& empresa);
// E1: the header with the day (yyyymmdd) and time (hhmmss) of the position.
std::string RegistroE1(const SEmpresaFiscal& empresa, uint16_t ano, uint16_t mes, uint16_t dia, uint16_t hora,
                       uint16_t minuto, uint16_t segundo);
std::string RegistroP2(const SEmpresaFiscal& empresa, const SProdutoFiscal& produto);
std::string RegistroE2(const SEmpresaFiscal& empresa, const SEstoqueFiscal& estoque);
std::string RegistroI2(const SEmpresaFiscal& empresa, const SIndiceFiscal& indice);
// `tipo` is the trailer's record type ("P9", "E9", "I9").
std::string RegistroTotalFiscal(const char* tipo, const SEmpresaFiscal& empresa, uint32_t quantidade);
