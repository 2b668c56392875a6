#pragma once
// The rules every reader of the master-data files follows: open for reading
// with sharing and without creating, scan from record 1, the first record
// whose key matches wins, text keys are trimmed and compared without regard
// to letter case, children are consecutive records named by first and count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/text/Texto.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/ZTAppInfo.h"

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

// The operator's text for master-data file `caminho` found as `estado`:
// empty when it is whole, or no regular file (left to the reader, which
// cannot open it), else the text naming the file, the damage and the mend.
// A size that is not a whole number of records is a file cut or copied
// short: none of its records is trusted.
inline std::string ZtDanoCadastroEstado(const std::string& caminho, const struct stat& estado,
                                        size_t tamanhoRegistro) {
    if (!S_ISREG(estado.st_mode) || tamanhoRegistro == 0) return {};
    const auto tamanho = static_cast<std::uintmax_t>(estado.st_size);
    if (tamanho % tamanhoRegistro == 0) return {};
    const std::string mende =
        " Nada será vendido com os dados dele: atualize os cadastros pela base central (menu Movimentos, "
        "Sincronizar Bases de Dados).";
    return "O arquivo de cadastro " + caminho + " está danificado: tem " + std::to_string(tamanho) +
           " bytes, que não são um número inteiro de registros de " + std::to_string(tamanhoRegistro) +
           " bytes (foi cortado)." + mende;
}

// What is wrong with master-data file `numero` of the company whose records
// are `tamanhoRegistro` bytes: empty when the file is whole or absent (the
// readers tell an absent file themselves), else the operator's text
// (ZtDanoCadastroEstado). One look at the file's size, made now.
inline std::string ZtDanoCadastro(uint16_t numero, const std::string& empresa, size_t tamanhoRegistro) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho)) return {};
    struct stat estado {};
    if (::stat(caminho.c_str(), &estado) != 0) return {};
    return ZtDanoCadastroEstado(caminho, estado, tamanhoRegistro);
}

// Opens master-data file `numero` of the company for reading. A damaged
// file is not kept open: its size is taken from the file opened (the very
// bytes the reader would read, not a name looked up before), and none of
// its records is trusted.
inline bool ZtAbreCadastro(uint16_t numero, const std::string& empresa, CZTArqEx& arquivo, int tamanhoRegistro) {
    std::string caminho;
    if (!ZtCaminhoArquivoLocal(numero, empresa, &caminho) ||
        ZtAbreArquivoLocal(arquivo, caminho, 'L', tamanhoRegistro, false) != 0)
        return false;
    if (tamanhoRegistro > 0 && arquivo.GetLength() % static_cast<ULONGLONG>(tamanhoRegistro) != 0) {
        arquivo.Fecha();
        return false;
    }
    return true;
}

// The master-data files the till sells, logs in and closes sales with, each
// with its record size (files 21 and 22 hold the bridge's own layouts, which
// the till only tests for presence).
struct SCadastroLocal {
    uint16_t numero;
    size_t tamanhoRegistro;
};
inline constexpr SCadastroLocal kCadastrosLocais[] = {
    {ARQ_DPL_MESTRE_ECF, sizeof(REG_DPL_MESTRE_ECF)},
    {ARQ_DPL_ECF, sizeof(REG_DPL_ECF)},
    {ARQ_DPL_ECF_ALIQ, sizeof(REG_DPL_ECF_ALIQ)},
    {ARQ_DPL_CLIENTES, sizeof(REG_DPL_CLIENTES)},
    {ARQ_DPL_VENDEDORES, sizeof(REG_DPL_VENDEDORES)},
    {ARQ_DPL_FORMAPGTO, sizeof(REG_DPL_FORMAPGTO)},
    {ARQ_DPL_CONDPGTO, sizeof(REG_DPL_CONDPGTO)},
    {ARQ_DPL_CONDPGTO_ITENS, sizeof(REG_DPL_CONDPGTO_ITENS)},
    {ARQ_DPL_MENSAGENS, sizeof(REG_DPL_MENSAGENS)},
    {ARQ_DPL_PRODUTOS, sizeof(REG_DPL_PRODUTOS)},
    {ARQ_DPL_PRODUTOS_ALIQUOTAS, sizeof(REG_DPL_PRODUTOS_ALIQUOTAS)},
    {ARQ_DPL_PRODUTOS_IPI, sizeof(REG_DPL_PRODUTOS_IPI)},
    {ARQ_DPL_PRODUTOS_PIS_COFINS, sizeof(REG_DPL_PIS_COFINS)},
    {ARQ_DPL_TAB_PRECO_PRO, sizeof(REG_DPL_TAB_PRECO)},
    {ARQ_DPL_TAB_PRECO_PRO_ITENS, sizeof(REG_DPL_TAB_PRECO_PRO_ITENS)},
    {ARQ_DPL_SERVICOS, sizeof(REG_DPL_SERVICOS)},
    {ARQ_DPL_SERVICOS_ALIQUOTAS, sizeof(REG_DPL_SERVICOS_ALIQUOTAS)},
    {ARQ_DPL_SERVICOS_PIS_COFINS, sizeof(REG_DPL_PIS_COFINS)},
    {ARQ_DPL_TAB_PRECO_SER, sizeof(REG_DPL_TAB_PRECO)},
    {ARQ_DPL_TAB_PRECO_SER_ITENS, sizeof(REG_DPL_TAB_PRECO_SER_ITENS)},
    {ARQ_DPL_GRADES_PRO, sizeof(REG_DPL_GRADES_PRO)},
    {ARQ_DPL_GRADES_PRO_ITENS, sizeof(REG_DPL_GRADES_PRO_ITENS)},
    {ARQ_DPL_ALIQ_PADRAO_FILIAL, sizeof(REG_DPL_ALIQ_PADRAO_FILIAL)},
    {ARQ_DPL_COMP_KIT_PRODUTOS, sizeof(REG_DPL_COMP_KIT_PRODUTOS)},
    {ARQ_DPL_FECHA_RESUMIDO_FPGTO, sizeof(REG_DPL_FECHA_RESUMIDO_FPGTO)},
    {ARQ_DPL_FECHA_RESUMIDO_CARTAO, sizeof(REG_DPL_FECHA_RESUMIDO_FPGTO_ITENS_CARTAO)},
    {ARQ_DPL_FECHA_RESUMIDO_CNDPGTO, sizeof(REG_DPL_FECHA_RESUMIDO_CNDPGTO)},
    {ARQ_DPL_USUARIOS, sizeof(REG_DPL_USUARIOS)},
    {ARQ_DPL_TIPOS_SISTEMAS, sizeof(REG_DPL_TIPOS_SISTEMAS)},
};

// The operator's text for the first damaged file of that table (empty when
// none is): a sale reads many of them, so none is made while one is damaged.
// Every file's size is looked at now, once, relative to its folder opened
// once (the files of a company share one): the long path is walked once,
// not once per file.
inline std::string ZtDanoCadastros(const std::string& empresa) {
    std::string pasta;
    int descritorPasta = -1;
    struct FechaPasta {
        int& fd;
        ~FechaPasta() {
            if (fd >= 0) ::close(fd);
        }
    } fechaPasta{descritorPasta};
    for (const SCadastroLocal& c : kCadastrosLocais) {
        std::string caminho;
        if (!ZtCaminhoArquivoLocal(c.numero, empresa, &caminho)) continue;
        const size_t barra = caminho.rfind('/');
        const bool naPasta = barra != std::string::npos && barra > 0;
        struct stat estado {};
        if (naPasta && (descritorPasta < 0 || caminho.compare(0, barra, pasta) != 0)) {
            if (descritorPasta >= 0) ::close(descritorPasta);
            pasta = caminho.substr(0, barra);
            descritorPasta = ::open(pasta.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        const int lido = naPasta && descritorPasta >= 0
                             ? ::fstatat(descritorPasta, caminho.c_str() + barra + 1, &estado, 0)
                             : ::stat(caminho.c_str(), &estado);
        if (lido != 0) continue;
        if (std::string dano = ZtDanoCadastroEstado(caminho, estado, c.tamanhoRegistro); !dano.empty()) return dano;
    }
    return {};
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
