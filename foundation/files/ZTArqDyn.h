#pragma once
// Files of variable-length records: the magic "ZT" at offset 0, then records
// of a 16-bit little-endian length and their bytes, each addressed by its byte
// offset (0 means no record). A rewrite that fits stays in place; a longer one
// is appended and the caller receives the new offset. Nothing compacts a file.
//
// The class throws: CZTException for a bad offset or a short buffer, and
// std::filesystem::filesystem_error (the cause's errno and the path) for a
// failing open, read or write. The C-style functions below catch everything
// and answer 0x8004076D.
#include <cstdint>
#include <string>

#include "platform/win/FileShare.h"
#include "platform/win/WinTypes.h"

class CZTArqDyn {
public:
    // Open flags, with the framework's values.
    static constexpr unsigned modeRead = 0x0000;
    static constexpr unsigned modeWrite = 0x0001;
    static constexpr unsigned modeReadWrite = 0x0002;
    static constexpr unsigned shareCompat = 0x0000;
    static constexpr unsigned shareExclusive = 0x0010;
    static constexpr unsigned shareDenyWrite = 0x0020;
    static constexpr unsigned shareDenyRead = 0x0030;
    static constexpr unsigned shareDenyNone = 0x0040;
    static constexpr unsigned modeCreate = 0x1000;
    static constexpr unsigned modeNoTruncate = 0x2000;

    static constexpr unsigned kTamanhoMaximo = 65535;

    CZTArqDyn() = default;
    CZTArqDyn(const char* caminho, unsigned flags);
    virtual ~CZTArqDyn() = default;
    CZTArqDyn(const CZTArqDyn&) = delete;
    CZTArqDyn& operator=(const CZTArqDyn&) = delete;

    void Abre(const char* caminho, unsigned flags);
    void Fecha();
    void Descarrega();
    bool EstaAberto() const { return m_arquivo.valid(); }

    uint16_t GetTamanhoRegistro(unsigned offset);
    unsigned LeRegistro(unsigned offset, char* buffer, unsigned tamanhoBuffer);
    void GravaRegistro(unsigned* offset, const char* bytes, unsigned tamanho);

private:
    uint64_t Tamanho() const;
    void Escreve(uint64_t offset, const void* dados, size_t n);

    SharedFile m_arquivo;
    std::string m_caminho;
};

// 0x80040000 | 1901: every failure of the functions below.
constexpr HRESULT ZTARQDYN_E_FALHA = MakeHResult(0x8004076Du);

HRESULT CriaArqDyn(const std::string& caminho);
HRESULT AbreArqDyn(const std::string& caminho, CZTArqDyn* arquivo, unsigned flags, BOOL criar);
HRESULT GravaArqDyn(CZTArqDyn* arquivo, const std::string& texto, unsigned* offset);
HRESULT LeArqDyn(CZTArqDyn* arquivo, unsigned offset, std::string* texto);
HRESULT FechaArqDyn(CZTArqDyn* arquivo);
HRESULT GravaArqDynArquivo(const std::string& caminho, const std::string& texto, unsigned* offset);
HRESULT LeArqDynArquivo(const std::string& caminho, unsigned offset, std::string* texto);
