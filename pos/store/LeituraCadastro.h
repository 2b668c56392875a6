#pragma once
// The rules every reader of the master-data files follows: open for reading
// with sharing and without creating, scan from record 1, the first record
// whose key matches wins, text keys are trimmed and compared without regard
// to letter case, children are consecutive records named by first and count.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/files/ZTArqEx.h"
#include "foundation/text/Texto.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"

// The text without leading and trailing white space.
inline std::string ZtAparaTexto(const std::string& texto) {
    const char* brancos = " \t\r\n\v\f";
    const size_t inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string::npos) return {};
    return texto.substr(inicio, texto.find_last_not_of(brancos) - inicio + 1);
}

// A text field as a key: cut at its terminator, trimmed, compared without
// regard to case with a key the caller trimmed once before the scan.
inline bool ZtChaveTextoIgual(const char* campo, size_t largura, const std::string& chaveAparada) {
    return IguaisSemCaixa(ZtAparaTexto(TextoDoCampo(campo, largura)), chaveAparada);
}

// Opens master-data file `numero` of the company for reading.
inline bool ZtAbreCadastro(uint16_t numero, const std::string& empresa, CZTArqEx& arquivo, int tamanhoRegistro) {
    std::string caminho;
    return ZtCaminhoArquivoLocal(numero, empresa, &caminho) &&
           ZtAbreArquivoLocal(arquivo, caminho, 'L', tamanhoRegistro, false) == 0;
}

// What is wrong with master-data file `numero` of the company whose records
// are `tamanhoRegistro` bytes: empty when the file is whole or absent (the
// readers tell an absent file themselves), else the operator's text naming
// the file, the damage and the mend. A size that is not a whole number of
// records is a file cut or copied short: none of its records is trusted. A
// path that is no regular file is left to the reader, which cannot open it.
inline std::string ZtDanoCadastro(uint16_t numero, const std::string& empresa, size_t tamanhoRegistro) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return {};
    std::error_code erro;
    if (!std::filesystem::is_regular_file(caminho, erro) || erro) return {};
    const std::uintmax_t tamanho = std::filesystem::file_size(caminho, erro);
    if (erro || tamanhoRegistro == 0 || tamanho % tamanhoRegistro == 0) return {};
    const std::string mende =
        " Nada será vendido com os dados dele: atualize os cadastros pela base central (menu Movimentos, "
        "Sincronizar Bases de Dados).";
    return "O arquivo de cadastro " + caminho + " está danificado: tem " + std::to_string(tamanho) +
           " bytes, que não são um número inteiro de registros de " + std::to_string(tamanhoRegistro) +
           " bytes (foi cortado)." + mende;
}

// Scans file `numero` from record 1 for the first record that `casa` accepts
// and copies it into `saida` (its record number into `registro` when given).
// False when the file cannot be opened, holds no record, or nothing matches;
// a record that cannot be read ends the scan with false unless
// `pulaIlegivel` is set, in which case it counts as not matching.
template <typename R, typename Predicado>
bool ZtProcuraCadastro(uint16_t numero, const std::string& empresa, Predicado casa, R* saida,
                       int32_t* registro = nullptr, bool pulaIlegivel = false) {
    CZTArqEx arquivo;
    if (!ZtAbreCadastro(numero, empresa, arquivo, sizeof(R))) return false;
    const int n = ZtQuantidadeRegistros(arquivo);
    for (int r = 1; r <= n; ++r) {
        R lido{};
        if (arquivo.LeRegistro(r, &lido) != 0) {
            if (pulaIlegivel) continue;
            return false;
        }
        if (!casa(lido)) continue;
        *saida = lido;
        if (registro) *registro = r;
        return true;
    }
    return false;
}

// Appends the `quantidade` consecutive child records of file `numero` from
// record `primeiro` to the list; the records read before a failure stay.
template <typename R, typename Lista>
bool ZtLeFilhosCadastro(uint16_t numero, const std::string& empresa, int32_t primeiro, int quantidade, Lista& lista) {
    CZTArqEx arquivo;
    if (!ZtAbreCadastro(numero, empresa, arquivo, sizeof(R))) return false;
    return ZtLeRegistrosSeguidos<R>(arquivo, primeiro, quantidade, lista);
}
