/*
 * Reads a BMP file whole into memory and accepts it only when the header, colour table and pixel
 * rows it declares fit in the bytes read. Carrega empties the object first, works in local
 * variables and fills the members at the end, so a refused file leaves nothing loaded.
 * CentralizaDib is separate arithmetic that uses no loaded state.
 */
#include "pos/front/BitmapLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

constexpr uint32_t kCabecalhoArquivo = 14;
constexpr uint32_t kCabecalhoNucleo = 12;
constexpr uint32_t kCabecalhoWindows = 40;
constexpr uint32_t kBitfields = 3;

// Closes the file on every return path of Carrega.
struct Arquivo {
    FILE* f = nullptr;
    ~Arquivo() {
        if (f) std::fclose(f);
    }
};

}  // namespace

PontoDib CentralizaDib(int esquerda, int topo, int larguraJanela, int alturaJanela, int largura, int altura) {
    // Each half is truncated on its own: a width of 100 and a bitmap of 51 give 50 - 25 = 25,
    // where (100 - 51) / 2 would give 24. A bitmap larger than the window starts before its edge.
    return {esquerda + (larguraJanela / 2 - largura / 2), topo + (alturaJanela / 2 - altura / 2)};
}

void CBitmapLoader::Libera() {
    m_dib.clear();
    m_paleta.clear();
    m_largura = 0;
    m_altura = 0;
}

bool CBitmapLoader::Carrega(const std::string& caminho) {
    Libera();
    Arquivo arq;
    arq.f = std::fopen(caminho.c_str(), "rb");
    if (!arq.f) return false;
    if (std::fseek(arq.f, 0, SEEK_END) != 0) return false;
    const long tamanho = std::ftell(arq.f);
    // A failed ftell returns -1 and is refused here too.
    if (tamanho < static_cast<long>(kCabecalhoArquivo) || std::fseek(arq.f, 0, SEEK_SET) != 0) return false;
    uint8_t cabecalho[kCabecalhoArquivo];
    if (std::fread(cabecalho, 1, sizeof cabecalho, arq.f) != sizeof cabecalho) return false;
    if (Le16(cabecalho) != 19778) return false;  // "BM"
    std::vector<uint8_t> dib(static_cast<size_t>(tamanho) - kCabecalhoArquivo, 0);
    if (dib.empty() || std::fread(dib.data(), 1, dib.size(), arq.f) != dib.size()) return false;

    // The header: the 12-byte core header or a Windows header of 40 bytes or more.
    const uint64_t total = dib.size();
    if (total < 4) return false;
    const uint32_t tamCabecalho = Le32(dib.data());
    if (tamCabecalho != kCabecalhoNucleo && tamCabecalho < kCabecalhoWindows) return false;
    // Keeps the field reads below inside the buffer: they end by byte 12 or byte 36.
    if (tamCabecalho > total) return false;
    const bool nucleo = tamCabecalho == kCabecalhoNucleo;
    int64_t largura, altura;
    uint32_t bits, usadas = 0, compressao = 0;
    if (nucleo) {
        largura = Le16(dib.data() + 4);
        altura = Le16(dib.data() + 6);
        bits = Le16(dib.data() + 10);
    } else {
        // Signed, because a negative height marks rows stored top to bottom; m_altura keeps that
        // sign.
        largura = static_cast<int32_t>(Le32(dib.data() + 4));
        altura = static_cast<int32_t>(Le32(dib.data() + 8));
        bits = Le16(dib.data() + 14);
        compressao = Le32(dib.data() + 16);
        usadas = Le32(dib.data() + 32);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (largura <= 0 || altura == 0) return false;

    // The colour table and, for a 40-byte header with bit fields, the three masks.
    uint64_t cores = (!nucleo && usadas != 0) ? usadas : (bits <= 8 ? (1u << bits) : 0);
    const uint64_t tamEntrada = nucleo ? 3 : 4;
    uint64_t tabela = cores * tamEntrada;
    if (tamCabecalho == kCabecalhoWindows && compressao == kBitfields) tabela += 12;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so 16 bytes.
    const uint64_t passo = ((static_cast<uint64_t>(largura) * bits + 31) / 32) * 4;
    const uint64_t linhas = static_cast<uint64_t>(altura < 0 ? -altura : altura);
    if (tabela > total || passo > total) return false;
    if (tamCabecalho + tabela > total) return false;
    // Dividing avoids a large product; passo is at least 4 because largura is positive.
    if (linhas > (total - tamCabecalho - tabela) / passo) return false;

    std::vector<uint32_t> paleta;
    paleta.reserve(static_cast<size_t>(cores));
    const uint8_t* entrada = dib.data() + tamCabecalho;
    for (uint64_t i = 0; i < cores; ++i, entrada += tamEntrada)
        paleta.push_back((static_cast<uint32_t>(entrada[2]) << 16) | (static_cast<uint32_t>(entrada[1]) << 8) |
                         entrada[0]);

    m_dib = std::move(dib);
    m_paleta = std::move(paleta);
    m_largura = static_cast<int32_t>(largura);
    m_altura = static_cast<int32_t>(altura);
    return true;
}
