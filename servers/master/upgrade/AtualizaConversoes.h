#pragma once
// The record conversions of the data-version upgrade: for each file kind and
// step, the old and new record lengths and how one old record becomes one new
// record (a zeroed record with the listed fields copied, 16-bit pointers
// widened, texts copied up to their first zero, digests put in).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The digest routine: 32 hexadecimal characters and a zero into a zeroed
// 33-byte buffer; left zero when no routine is there.
using GeraDigestAtualizacao = std::function<void(const char* texto, char* saida33)>;

enum class TipoCopia : uint8_t { Bytes, U16ParaU32, Texto };

struct CampoCopia {
    uint16_t de;
    uint16_t para;
    uint16_t tamanho;   // of the old field
    TipoCopia tipo = TipoCopia::Bytes;
};

// What one conversion keeps between records of one file (the running COO
// numbers of each ECF while the summaries' 16-bit COO range is widened).
struct EstadoConversao {
    std::map<uint16_t, uint32_t> ultimosCOO[2];
};

struct ConversaoRegistro {
    const char* nome;                 // for the log and the tests
    int tamanhoAntigo;
    int tamanhoNovo;
    std::vector<CampoCopia> campos;
    // Before the copy, on the old record (its position given); false when
    // the record cannot be converted.
    bool (*antes)(uint8_t* antigo, int32_t posicao, EstadoConversao& estado) = nullptr;
    // After the copy: the key text of the digest, formatted from the new record.
    std::string (*chaveDigest)(const uint8_t* novo) = nullptr;
    uint16_t offsetDigest = 0;
};

// The summaries of versions 2 to 6 keep their COO range in two 16-bit fields
// at 100 and 102: they are widened into the 32-bit fields at 112 and 116,
// each value the first one not below the ECF's last with the same low 16 bits
// (so every wrap counts), and cleared. Record 0 (`posicao` 0) is left alone.
// False, the record unchanged, when a value would pass the 32-bit field's
// signed range (it cannot be widened). The one routine of both ConverterCOO
// and the upgrade's sixth step.
bool AlargaCOOMapaResumo(uint8_t* antigo, int32_t posicao, EstadoConversao& estado);

// Converts one record: `novo` (tamanhoNovo bytes) is cleared first. False
// when the record cannot be converted (`antes` refused it).
bool ConverteRegistro(const ConversaoRegistro& c, uint8_t* antigo, int32_t posicao, uint8_t* novo,
                      EstadoConversao& estado, const GeraDigestAtualizacao& digest);

// The conversions, named by file kind and the version they start from.
namespace ConversoesAtualizacao {
extern const ConversaoRegistro CabecalhoV1, CabecalhoV6, CabecalhoV8, CabecalhoV9;
extern const ConversaoRegistro ItemV1, ItemV5, ItemV6;
extern const ConversaoRegistro ParcelaV1, ChequeV1;
extern const ConversaoRegistro PreVendaV1, PreVendaV8, ItemPreVendaV1, ParcelaPreVendaV1;
extern const ConversaoRegistro DAVV8;
extern const ConversaoRegistro MestreV1, MestreV8;
extern const ConversaoRegistro MapaResumoV1, MapaResumoV6, AliquotaV1, AliquotaV6, ControleMapaV1;
extern const ConversaoRegistro LogCOOV1, LogCOOV6;
extern const ConversaoRegistro ChaveIntegracaoV7;
}  // namespace ConversoesAtualizacao

// The key texts of the sixth step (exposed for the tests).
std::string ChaveDigestCabecalhoV7(const uint8_t* novo);
std::string ChaveDigestItemV7(const uint8_t* novo);
std::string ChaveDigestMapaResumoV7(const uint8_t* novo);
std::string ChaveDigestAliquotaV7(const uint8_t* novo);
std::string ChaveDigestLogCOOV7(const uint8_t* novo);
