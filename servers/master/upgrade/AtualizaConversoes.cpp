/*
 * Rewrites one stored record from an older layout into the next, guided by tables that give, for
 * each field, its old offset, new offset, size and, where needed, a copy kind. ConverteRegistro
 * runs the table's optional preparation step, copies the fields into a zeroed buffer and then, for
 * layouts that carry a digest, builds a key from the new record and stores the result.
 * AlargaCOOMapaResumo is such a preparation step and carries counters from record to record
 * through EstadoConversao, so records must be converted in their stored order with the same state
 * object.
 */
#include "servers/master/upgrade/AtualizaConversoes.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

template <class T>
T Le(const uint8_t* d, size_t off) {
    T v;
    // Copies bytes instead of casting the pointer, because offsets need not be aligned: MestreV8
    // writes 32-bit values at 198, 202 and 206.
    std::memcpy(&v, d + off, sizeof v);
    return v;
}
template <class T>
void Poe(uint8_t* d, size_t off, T v) {
    std::memcpy(d + off, &v, sizeof v);
}

constexpr TipoCopia B = TipoCopia::Bytes;
constexpr TipoCopia W = TipoCopia::U16ParaU32;
constexpr TipoCopia T = TipoCopia::Texto;

std::string Formata(const char* formato, ...) __attribute__((format(printf, 1, 2)));
std::string Formata(const char* formato, ...) {
    char texto[128];
    va_list args;
    va_start(args, formato);
    // Cuts the text at 127 characters. The longest key here, the item's, needs at most 68, so none
    // is shortened.
    std::vsnprintf(texto, sizeof texto, formato, args);
    va_end(args);
    // A zero character ends the text there, as the digest routine reads it.
    return std::string(texto);
}

}  // namespace

// Rebuilds two 32-bit counters from the 16-bit values at 100 and 102 and writes them at 112 and
// 116 of the old buffer, from where MapaResumoV6 copies them. If both are zero, whatever 112 and
// 116 already hold is kept.
bool AlargaCOOMapaResumo(uint8_t* d, int32_t posicao, EstadoConversao& estado) {
    if (posicao < 1) return true;
    const uint16_t ecf = Le<uint16_t>(d, 96);
    const uint16_t antigos[2] = {Le<uint16_t>(d, 100), Le<uint16_t>(d, 102)};
    if (antigos[0] == 0 && antigos[1] == 0) return true;
    uint64_t valores[2];
    for (int k = 0; k < 2; ++k) {
        // Every turn past 65,535 since the ECF's last value counts, however
        // far behind the 16-bit value is: the turns are counted at once, in
        // 64 bits, and a value past the field's signed range is refused.
        const uint64_t ultimo = estado.ultimosCOO[k][ecf];
        uint64_t valor = antigos[k];
        // Adds the fewest whole turns that bring the value up to the last one. With 200000 last
        // and 3000 read, (197000 + 65535) / 65536 gives 4 turns, so 265144; three turns would give
        // 199608, still too low.
        if (valor < ultimo) valor += (ultimo - valor + 65535) / 65536 * 65536;
        // Returns before anything is written, so a refused record and the state both stay as they
        // were.
        if (valor > static_cast<uint64_t>(INT32_MAX)) return false;
        valores[k] = valor;
    }
    // The explicit type sets the width: a plain 0 is an int and would write four bytes, over the
    // field at 102 as well.
    Poe<uint16_t>(d, 100, 0);
    Poe<uint16_t>(d, 102, 0);
    for (int k = 0; k < 2; ++k) {
        estado.ultimosCOO[k][ecf] = static_cast<uint32_t>(valores[k]);
        Poe<uint32_t>(d, k == 0 ? 112 : 116, static_cast<uint32_t>(valores[k]));
    }
    return true;
}

std::string ChaveDigestCabecalhoV7(const uint8_t* n) {
    // Offsets are those of the new layout. CabecalhoV6 copies nothing into bytes 44 to 51, so
    // during conversion the first number is always 000000. The widths are minimums, and changing
    // one would change the digest.
    return Formata("%06d%06d%014d%c", Le<int32_t>(n, 44), Le<int32_t>(n, 40), Le<int32_t>(n, 24),
                   static_cast<char>(n[28]));
}

std::string ChaveDigestItemV7(const uint8_t* n) {
    return Formata("%06d%014d%014d%014d%014d%c", Le<int32_t>(n, 68), Le<int32_t>(n, 0), Le<int32_t>(n, 4),
                   Le<int32_t>(n, 8), Le<int32_t>(n, 12), static_cast<char>(n[32]));
}

std::string ChaveDigestMapaResumoV7(const uint8_t* n) {
    return Formata("%06d%06d%06d%d%d%06d%014d", int(Le<uint16_t>(n, 116)), int(Le<uint16_t>(n, 120)),
                   Le<int32_t>(n, 104), int(Le<uint16_t>(n, 110)), int(Le<uint16_t>(n, 112)), Le<int32_t>(n, 100),
                   Le<int32_t>(n, 56));
}

std::string ChaveDigestAliquotaV7(const uint8_t* n) {
    return Formata("%04d%014d", int(Le<uint16_t>(n, 8)), Le<int32_t>(n, 0));
}

std::string ChaveDigestLogCOOV7(const uint8_t* n) {
    // LogCOOV6 leaves bytes 28 to 39 empty, so the numbers at 32 and 36 each enter the key as
    // 000000 during conversion.
    return Formata("%06d%06d%06d%c%d", Le<int32_t>(n, 24), Le<int32_t>(n, 32), Le<int32_t>(n, 36),
                   static_cast<char>(n[56]), int(Le<uint16_t>(n, 44)));
}

bool ConverteRegistro(const ConversaoRegistro& c, uint8_t* antigo, int32_t posicao, uint8_t* novo,
                      EstadoConversao& estado, const GeraDigestAtualizacao& digest) {
    // Bytes no table entry fills must end up zero. Because this happens before the old record is
    // read, antigo and novo must be separate buffers.
    std::memset(novo, 0, static_cast<size_t>(c.tamanhoNovo));
    // Must run before the copies, since it may rewrite the old record they read. On false, novo
    // holds only zeros.
    if (c.antes && !c.antes(antigo, posicao, estado)) return false;
    for (const CampoCopia& f : c.campos) {
        switch (f.tipo) {
        case TipoCopia::Bytes:
            std::memcpy(novo + f.para, antigo + f.de, f.tamanho);
            break;
        case TipoCopia::U16ParaU32:
            // Reads two bytes and writes four, whatever size the table gives, so the new layout
            // must leave room for four.
            Poe<uint32_t>(novo, f.para, Le<uint16_t>(antigo, f.de));
            break;
        case TipoCopia::Texto:
            // Stops at the first zero byte, so leftovers after a text's end are not carried. Text
            // that fills its field is copied whole, with no terminator added.
            std::memcpy(novo + f.para, antigo + f.de, strnlen(reinterpret_cast<const char*>(antigo + f.de), f.tamanho));
            break;
        }
    }
    if (c.chaveDigest) {
        char saida[33] = {};
        // The key is taken from novo, so the copies must be done by now. With no digest function
        // the field receives 32 zero bytes.
        if (digest) digest(c.chaveDigest(novo).c_str(), saida);
        std::memcpy(novo + c.offsetDigest, saida, 32);
    }
    return true;
}

namespace ConversoesAtualizacao {

// Coupon headers ("CC").
const ConversaoRegistro CabecalhoV1{"CC V1", 96, 128,
    {{0, 0, 32}, {74, 32, 4}, {78, 36, 4}, {32, 40, 24}, {64, 72, 2}, {56, 64, 8}, {66, 74, 6}, {72, 80, 2}}};
const ConversaoRegistro CabecalhoV6{"CC V6", 128, 184,
    {{0, 0, 44}, {44, 52, 20}, {84, 72, 4}, {72, 84, 2}, {64, 76, 8}, {74, 86, 6}, {80, 92, 4}, {88, 96, 1},
     {89, 97, 20, T}},
    nullptr, ChaveDigestCabecalhoV7, 117};
// The digest moves from 117 to 129 as it is and is not computed again; CabecalhoV9 moves it on to
// 137. The sizes chain from table to table, 96, 128, 184, 200 and 208, so the steps must run in
// that order.
const ConversaoRegistro CabecalhoV8{"CC V8", 184, 200,
    {{0, 0, 76}, {84, 76, 2, W}, {76, 88, 8}, {86, 96, 6}, {92, 104, 5}, {97, 109, 20, T}, {117, 129, 32}}};
const ConversaoRegistro CabecalhoV9{"CC V9", 200, 208,
    {{0, 0, 40}, {40, 48, 40}, {88, 96, 21}, {109, 117, 20, T}, {129, 137, 32}}};

// Coupon items ("CI").
const ConversaoRegistro ItemV1{"CI V1", 64, 96,
    {{0, 0, 40}, {40, 40, 8}, {48, 48, 6}, {60, 54, 2}, {62, 56, 2}, {55, 58, 4}}};
const ConversaoRegistro ItemV5{"CI V5", 96, 144,
    {{0, 0, 24}, {24, 32, 8}, {32, 48, 8}, {40, 56, 8}, {62, 64, 12}, {48, 76, 6}, {54, 82, 4}, {74, 86, 3},
     {58, 89, 4}, {77, 93, 16, T}}};
const ConversaoRegistro ItemV6{"CI V6", 144, 208,
    {{0, 0, 56}, {56, 64, 20}, {76, 88, 10}, {86, 104, 7}, {93, 120, 16, T}},
    nullptr, ChaveDigestItemV7, 136};

// Instalments ("CP") and cheques ("CQ").
const ConversaoRegistro ParcelaV1{"CP V1", 32, 64,
    {{0, 0, 8}, {24, 8, 8}, {8, 16, 4}, {18, 20, 4}, {22, 24, 2}, {12, 26, 2}, {14, 28, 2}, {17, 30, 1}}};
// Size and offsets do not change. The pass clears what follows the end of each text and everything
// from byte 299 on.
const ConversaoRegistro ChequeV1{"CQ V1", 352, 352,
    {{0, 0, 14}, {14, 14, 32, T}, {46, 46, 128, T}, {174, 174, 6, T}, {180, 180, 8, T}, {188, 188, 16, T},
     {204, 204, 8, T}, {212, 212, 8, T}, {220, 220, 32, T}, {252, 252, 20, T}, {272, 272, 26, T}, {298, 298, 1}}};

// Pre-sale headers, items and instalments; DAV headers.
const ConversaoRegistro PreVendaV1{"JQAP V1", 160, 160,
    {{0, 0, 44}, {50, 56, 2}, {44, 50, 6}, {52, 58, 6}, {58, 64, 2}}};
const ConversaoRegistro PreVendaV8{"JQAP V8", 160, 168,
    {{0, 0, 48}, {56, 48, 2, W}, {48, 56, 8}, {58, 64, 6}, {64, 72, 2}, {66, 74, 6}, {72, 80, 8}, {80, 88, 1}}};
// Swaps two neighbours: the 4-byte field moves ahead to 48 and the 2-byte one goes after it, to
// 52.
const ConversaoRegistro ItemPreVendaV1{"JQIA V1", 128, 128, {{0, 0, 48}, {50, 48, 4}, {48, 52, 2}}};
const ConversaoRegistro ParcelaPreVendaV1{"JQPA V1", 32, 32, {{0, 0, 16}}};
const ConversaoRegistro DAVV8{"JQDV V8", 192, 208,
    {{0, 0, 48}, {56, 48, 2, W}, {70, 52, 4}, {148, 56, 4}, {48, 64, 8}, {58, 72, 12}, {74, 88, 2}, {76, 90, 32}}};

// The master record.
const ConversaoRegistro MestreV1{"JQMESTRE V1", 512, 512,
    {{2, 2, 12}, {132, 132, 10}, {144, 144, 6}, {152, 152, 4}, {160, 160, 4}}};
const ConversaoRegistro MestreV8{"JQMESTRE V8", 512, 512,
    {{0, 0, 32}, {64, 64, 32, T}, {96, 96, 1}, {97, 97, 19, T}, {116, 116, 15, T}, {131, 131, 29}, {160, 160, 8},
     {168, 168, 17, T}, {185, 185, 2}, {188, 188, 4}, {192, 198, 2, W}, {194, 202, 2, W}, {196, 206, 2, W}}};

// Daily summaries, their rate lines and control records.
const ConversaoRegistro MapaResumoV1{"JQMAPRES V1", 144, 144, {{0, 0, 109}}};
// Has no entry for old bytes 100 to 103: the values there reach the new record only through
// AlargaCOOMapaResumo, by way of 112 to 119, which go to 92.
const ConversaoRegistro MapaResumoV6{"JQMAPRES V6", 144, 200,
    {{0, 0, 92}, {92, 108, 2}, {94, 110, 2}, {96, 114, 2}, {98, 116, 2}, {104, 118, 2}, {106, 120, 2},
     {108, 126, 3}, {112, 92, 8}, {120, 130, 1}, {122, 112, 2}, {124, 100, 4}, {128, 104, 4}},
    AlargaCOOMapaResumo, ChaveDigestMapaResumoV7, 131};
const ConversaoRegistro AliquotaV1{"JQMRALIQ V1", 16, 16, {{0, 0, 10}}};
const ConversaoRegistro AliquotaV6{"JQMRALIQ V6", 16, 48, {{0, 0, 10}}, nullptr, ChaveDigestAliquotaV7, 10};
const ConversaoRegistro ControleMapaV1{"JQMRCTRL V1", 32, 32, {{0, 0, 10}}};

// The COO log: the names are carried whole, byte for byte.
const ConversaoRegistro LogCOOV1{"JQLOGCOO V1", 160, 160, {{0, 0, 12}, {15, 15, 105}}};
// The 24 bytes at the end of the old record move to the front. The digest starts at 161, right
// after the 104 bytes placed at 57.
const ConversaoRegistro LogCOOV6{"LCOO V6", 160, 208,
    {{120, 0, 24}, {0, 24, 4}, {4, 40, 4}, {8, 44, 4}, {15, 56, 1}, {16, 57, 104}},
    nullptr, ChaveDigestLogCOOV7, 161};

// Integration keys.
const ConversaoRegistro ChaveIntegracaoV7{"CVIN V7", 32, 32, {{10, 0, 2, W}, {14, 4, 4}, {0, 8, 8}, {8, 16, 1}}};

}  // namespace ConversoesAtualizacao
