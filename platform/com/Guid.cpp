/*
 * Converts GUIDs to and from text by working on numeric fields, so the first three groups print as
 * values and the last eight bytes in storage order. Parsing checks the layout first, then the
 * digits, and fills a local GUID so that a failure leaves the caller's untouched. New identifiers
 * take 16 random bytes and then have their version and variant bits forced.
 */
#include "platform/com/Guid.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "platform/win/Descritor.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void Hex(std::string& s, uint64_t v, int digitos) {
    for (int i = digitos - 1; i >= 0; --i) s += kHex[(v >> (i * 4)) & 0xF];
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Does no bounds check: the caller must ensure that pos + digitos stays within s, as TextoParaGuid
// does through its length test.
bool LeHex(const std::string& s, size_t pos, int digitos, uint64_t* v) {
    *v = 0;
    for (int i = 0; i < digitos; ++i) {
        int d = ValorHex(s[pos + i]);
        if (d < 0) return false;
        *v = (*v << 4) | static_cast<uint64_t>(d);
    }
    return true;
}

}  // namespace

std::string GuidParaTexto(const GUID& g, bool chaves) {
    std::string s;
    s.reserve(38);
    if (chaves) s += '{';
    Hex(s, g.Data1, 8);
    s += '-';
    Hex(s, g.Data2, 4);
    s += '-';
    Hex(s, g.Data3, 4);
    s += '-';
    Hex(s, g.Data4[0], 2);
    Hex(s, g.Data4[1], 2);
    s += '-';
    for (int i = 2; i < 8; ++i) Hex(s, g.Data4[i], 2);
    if (chaves) s += '}';
    return s;
}

bool TextoParaGuid(const std::string& texto, GUID* guid) {
    std::string s = texto;
    // A lone brace is not stripped, so its 37 characters fail the length test below.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    GUID g{};
    uint64_t v;
    if (!LeHex(s, 0, 8, &v)) return false;
    g.Data1 = static_cast<uint32_t>(v);
    if (!LeHex(s, 9, 4, &v)) return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!LeHex(s, 14, 4, &v)) return false;
    g.Data3 = static_cast<uint16_t>(v);
    // Offsets of the byte pairs; the jump from 21 to 24 skips the dash at 23.
    const size_t posicoes[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!LeHex(s, posicoes[i], 2, &v)) return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    if (guid) *guid = g;
    return true;
}

GUID NovoGuid() {
    GUID g{};
    bool lido = false;
    CDescritor fd(open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (fd.Aberto()) {
        // A short read counts as failure, and the fallback then overwrites all 16 bytes.
        lido = read(fd.Fd(), &g, sizeof g) == static_cast<ssize_t>(sizeof g);
        fd.Fecha();
    }
    if (!lido) {
        std::random_device rd;
        auto* p = reinterpret_cast<uint32_t*>(&g);
        for (int i = 0; i < 4; ++i) p[i] = rd();
    }
    // Keeps the low 12 bits and sets the top digit to 4: 0xABCD becomes 0x4BCD.
    g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
    // Forces the top two bits to 10, so 0xFF becomes 0xBF.
    g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}
