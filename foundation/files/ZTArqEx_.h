#pragma once
// Families of record files with one file per period under a common name
// prefix: "<folder><prefix><extension>", "<folder><prefix>MMYY<extension>" for
// a month code (MA, 949..2148) and "<folder><prefix>YYYYMM<extension>" for a
// month of the date class (year x 12 + month - 22176, 1..34440). Derived
// classes give the prefix. The record-file operations here answer HRESULTs:
// 0, 0x80040000 | the record file's message number, or 0x80070000 | a
// Windows error.
#include <cstdint>
#include <set>
#include <string>

#include "foundation/files/ZTArqEx.h"

// A file whose length is no multiple of its record length: 0x80040000 | 16230.
constexpr HRESULT ZTARQ_E_TAMANHO_INVALIDO = MakeHResult(0x80043F66u);

class CZTArqEx_ : public CZTArqEx {
public:
    CZTArqEx_();
    ~CZTArqEx_() override;

    // Both return the previous value; the extension gets its leading '.'.
    std::string SetExtensao(const std::string& extensao);
    std::string SetPasta(const std::string& pasta);
    const std::string& GetPasta() const { return m_pasta; }
    virtual std::string GetPrefixo() const = 0;

    // Empty when the code gives no name.
    std::string NomeArquivo() const;
    std::string NomeArquivoMes(uint16_t ma) const;
    std::string NomeArquivoDia(uint16_t mes) const;
    // A file exists unless opening it fails because it is not found.
    bool ExisteArquivo() const;
    bool ExisteArquivoMes(uint16_t ma) const;
    bool ExisteArquivoDia(uint16_t mes) const;
    // The periods whose files exist, by code. A missing folder gives
    // 0x80070003; a folder without such files an empty set.
    HRESULT EnumeraMeses(std::set<uint16_t>& meses) const;
    HRESULT EnumeraDias(std::set<uint16_t>& dias) const;

    // Opens the file in mode 'L', creating it when missing, and, when asked,
    // checks that its length is a multiple of the record length; one more
    // attempt after 10 ms on 16055 or 16110.
    HRESULT VerificaArquivo(const std::string& caminho, int32_t tamanhoRegistro, bool verificaTamanho);
    // Records by the file's length; a missing file has none.
    HRESULT QuantidadeRegistros(const std::string& caminho, int32_t tamanhoRegistro, int32_t* quantidade);
    HRESULT TamanhoArquivo(const std::string& caminho, int32_t* tamanho);
    // Appends the text and its zero byte; *offset receives where it starts. A
    // new file starts with a zero block as long as the first text and its zero.
    HRESULT AcrescentaTexto(const std::string& caminho, const char* texto, int32_t* offset);
    // Reads `tamanho` bytes at the offset and cuts them at the first zero byte.
    HRESULT LeTexto(const std::string& caminho, int32_t offset, int32_t tamanho, std::string* texto);
    // Writes at *offset, or appends when it is 0 and returns the offset written.
    HRESULT GravaBytes(const std::string& caminho, int32_t* offset, const void* dados, int32_t tamanho);
    // Sizes the cache of the open file to the whole file.
    HRESULT DimensionaCacheArquivo();

private:
    std::string m_extensao = ".DAT";
    std::string m_pasta;
};
