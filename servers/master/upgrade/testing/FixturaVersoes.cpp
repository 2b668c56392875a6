/*
 * Builds a company's data files in memory and can write them to a folder, so a test can set up
 * data of one version and work out what it must look like in a later one. Each record kind is a
 * table of fields with one offset per group of versions, and one routine fills a record from that
 * table. Two version numbers run through the code: v picks the layout to write and s is the
 * version the data began in, so a field unknown to s stays zero in v unless it is a digest or an
 * installation text. Field values come from a hash of layout, field and record number or from
 * fixed cases, so they are the same on every run and in every layout. A folder can be read back
 * into the same kind of map, name to bytes, for a direct comparison.
 */
#include "servers/master/upgrade/testing/FixturaVersoes.h"

#include <dirent.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "foundation/dates/DMA.h"

namespace {

// The kind decides how Registro fills the field: a number as its low bytes, a text with zeros
// after it, a raw field to its full width, and a digest as the hex MD5 of a key built from other
// fields.
enum class Tipo { Numero, Texto, Bruto, Digest };

// One field: per version group its offset (-1: not there) and width.
struct Campo {
    // Feeds the hash that makes the value, so renaming a field changes its data; valor and chave
    // also find fields by this exact spelling.
    std::string nome;
    Tipo tipo;
    // Needs one entry for each of the layout's groups, in the same order, because it is indexed by
    // group number without a check.
    std::vector<int> offsets;
    std::vector<int> larguras;   // one for all groups, or one per group
    bool instalacao = false;     // from version 9 on always the installation's
    // A single entry serves all groups; otherwise g picks one. With {2, 2, 2, 4, 4}, group 2 gives
    // 2 bytes and group 3 gives 4.
    int Largura(size_t g) const { return larguras.size() == 1 ? larguras[0] : larguras[g]; }
};

// Describes one record kind across the versions. The lists grupos, tamanhos and each field's
// offsets run in parallel: the index found by Grupo is used in all of them, so a new version range
// needs a new entry in each.
struct Layout {
    // Part of the hash seed, so a field name used in two layouts, such as lPonteiroCupom, draws
    // its values separately in each.
    std::string nome;
    // Both ends of a range are included, and the first range that holds the version wins.
    std::vector<std::pair<int, int>> grupos;   // version ranges
    std::vector<int> tamanhos;                 // record length per group
    std::vector<Campo> campos;
    // Fixed values of some fields (field, record) ; the digest's key text.
    std::function<std::optional<uint64_t>(const std::string&, int)> valor;
    // Gets a lookup from field name to value and returns the text to hash. It must be set in a
    // layout that has a digest field, since calling an empty std::function throws.
    std::function<std::string(const std::function<uint64_t(const std::string&)>&)> chave;

    // Gives -1 when no range covers the version, as for DAV below 8. Tem copes with that, but
    // Registro uses the result as an index, so it may only be asked for a version the layout
    // covers.
    int Grupo(int v) const {
        for (size_t g = 0; g < grupos.size(); ++g)
            if (v >= grupos[g].first && v <= grupos[g].second) return static_cast<int>(g);
        return -1;
    }
    // False both when the version has no group at all and when its group marks the field as
    // absent.
    bool Tem(const Campo& c, int v) const {
        const int g = Grupo(v);
        return g >= 0 && c.offsets[static_cast<size_t>(g)] >= 0;
    }
};

// Marks a field as absent from a group in the offset lists below.
constexpr int X = -1;

// Mixes the bytes of "a|b" and then the record number in the manner of FNV-1a, xor first and
// multiply after. No version goes in, which is what lets the same field keep its value from one
// layout to another.
uint64_t Espalha(const std::string& a, const std::string& b, int r) {
    uint64_t h = 1469598103934665603ull;
    for (char c : a + "|" + b) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    h = (h ^ static_cast<uint64_t>(r + 7)) * 1099511628211ull;
    // Folds high bits into the low ones, because ValorNumero reduces the result by a remainder.
    return h ^ (h >> 29);
}

// A fixed value from the layout comes first. Otherwise the hash is cut down to a range that fits
// the narrowest width the field has in any version, so that moving it between layouts cannot lose
// digits.
uint64_t ValorNumero(const Layout& l, const Campo& c, int r) {
    if (l.valor)
        if (auto v = l.valor(c.nome, r)) return *v;
    const uint64_t h = Espalha(l.nome, c.nome, r);
    // Starts at the widest field and shrinks over the groups that have it. A customer pointer of 2
    // bytes in old versions and 4 in new ones gives 2.
    int menor = 8;
    for (size_t g = 0; g < l.grupos.size(); ++g)
        if (c.offsets[g] >= 0) menor = std::min(menor, c.Largura(g));
    // One byte gets 1 to 200. The added 1 keeps the value from being zero, so a field that was
    // dropped cannot pass for one that was carried.
    if (menor == 1) return 1 + h % 200;
    // Stops at 60000 so that it fits 16 unsigned bits; many of these values are above 32767 and
    // would turn negative if read with a sign.
    if (menor <= 4) return 1 + h % 60000;
    // Goes beyond 32 bits, so that the upper half of an 8-byte field is put to use as well.
    return h % (1ull << 37);
}

std::string ValorTexto(const Layout& l, const Campo& c, int r, int largura) {
    // Leaves out the first letter of the name and adds the record number: cCPF_CNPJ in record 2
    // gives "CPF_C2".
    std::string t = c.nome.substr(1, 5) + std::to_string(r);
    // Keeps one byte for the closing zero. In the 6-byte cCodBanco, record 1 would give "CodBa1"
    // and is cut to "CodBa".
    if (static_cast<int>(t.size()) > largura - 1) t.resize(static_cast<size_t>(largura - 1));
    return t;
}

// A raw field: a text, zeros, and a last byte after them (carried whole).
std::string ValorBruto(const Layout& l, const Campo& c, int r, int largura) {
    std::string t = c.nome == "cNomeComputador" ? "CAIXA0" + std::to_string(r) : ValorTexto(l, c, r, largura);
    t.resize(static_cast<size_t>(largura), '\0');
    // Overwrites padding, not text, since the text is shorter than the field. A copy that stops at
    // the first zero byte would lose this Z and so show up in a comparison.
    t.back() = 'Z';
    return t;
}

// Writes record r in the layout of v with what data begun in s would hold there. With comDados
// false the data fields stay zero, but digests and installation texts are still written, so record
// 0 is not all zeros in a layout that has them.
std::string Registro(const Layout& l, int v, int s, int r, bool comDados) {
    const size_t g = static_cast<size_t>(l.Grupo(v));
    std::string bytes(static_cast<size_t>(l.tamanhos[g]), '\0');
    // The value of a field as version s knew it (0 when it did not).
    auto valor = [&](const std::string& nome) -> uint64_t {
        for (const Campo& c : l.campos)
            if (c.nome == nome) return (comDados && l.Tem(c, s)) ? ValorNumero(l, c, r) : 0;
        // A name the layout does not have also reads as 0, so a misspelt name in a key changes the
        // digest without any error.
        return 0;
    };
    for (const Campo& c : l.campos) {
        const int off = c.offsets[g];
        // The target layout has no place for this field, so its value is dropped.
        if (off < 0) continue;
        // From version 9 these texts are the same constants whatever s is, even if the data began
        // before the field existed.
        const bool instalado = c.instalacao && v >= 9;
        // A digest is made from the data by the step that brings its field.
        if (!instalado && c.tipo != Tipo::Digest && !l.Tem(c, s)) continue;
        const int w = c.Largura(g);
        switch (c.tipo) {
        case Tipo::Numero:
            if (comDados) {
                const uint64_t n = ValorNumero(l, c, r);
                // Copies the low w bytes and so relies on a little-endian machine: 65535 becomes
                // FF FF in 2 bytes and FF FF 00 00 in 4.
                std::memcpy(&bytes[static_cast<size_t>(off)], &n, static_cast<size_t>(w));
            }
            break;
        case Tipo::Texto:
            if (comDados || instalado) {
                const std::string t = instalado ? (c.nome == "cCNPJSoftwareHouse" ? kFixturaCNPJ : kFixturaPAF)
                                                : ValorTexto(l, c, r, w);
                // Copies the text's own length; the rest of the field is already zero. The
                // installation constants are not cut here, so they must fit their fields.
                std::memcpy(&bytes[static_cast<size_t>(off)], t.data(), t.size());
            }
            break;
        case Tipo::Bruto:
            if (comDados) {
                const std::string t = ValorBruto(l, c, r, w);
                std::memcpy(&bytes[static_cast<size_t>(off)], t.data(), t.size());
            }
            break;
        case Tipo::Digest: {
            // The key is made from the values as s knew them. For a coupon header begun in version
            // 1, lNumeroCCF did not exist and enters the key as 000000.
            const std::string d = MD5Texto(l.chave(valor));
            // Fills the field with 32 hex digits and no closing zero.
            std::memcpy(&bytes[static_cast<size_t>(off)], d.data(), 32);
            break;
        }
        }
    }
    return bytes;
}

// A record file: record 0 (zeros, or data for the master record) and records 1..n.
std::string Arquivo(const Layout& l, int v, int s, int n, bool zeroComDados = false) {
    std::string t;
    // Makes n + 1 records, as record 0 is always there: two coupon headers in version 10 take 3 x
    // 208 = 624 bytes.
    for (int r = 0; r <= n; ++r) t += Registro(l, v, s, r, r > 0 || zeroComDados);
    return t;
}

// Takes a list of widths because numbers can widen between versions; the text, raw and digest
// helpers below take one width for all groups.
Campo N(const std::string& nome, std::vector<int> offsets, std::vector<int> larguras) {
    return {nome, Tipo::Numero, std::move(offsets), std::move(larguras)};
}
Campo T(const std::string& nome, std::vector<int> offsets, int largura) {
    return {nome, Tipo::Texto, std::move(offsets), {largura}};
}
Campo R(const std::string& nome, std::vector<int> offsets, int largura) {
    return {nome, Tipo::Bruto, std::move(offsets), {largura}};
}
// Each digest field has the same name and width, so a layout only states where it lies.
Campo D(std::vector<int> offsets) { return {"digest", Tipo::Digest, std::move(offsets), {32}}; }

// Low 32 bits as a signed number, for the %d of the keys. With the top bit set it comes out
// negative: 2^31 printed with %014d gives "-0002147483648".
int32_t Baixo(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// High 32 bits. For (5 << 32) + 0x41 this gives 5 and Baixo gives 65.
int32_t Alto(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v >> 32)); }

// The attribute makes the compiler check the arguments against the format, which is why the keys
// pass 32-bit values through Baixo and Alto.
std::string Chave(const char* formato, ...) __attribute__((format(printf, 1, 2)));
std::string Chave(const char* formato, ...) {
    char t[160];
    va_list a;
    va_start(a, formato);
    std::vsnprintf(t, sizeof t, formato, a);
    va_end(a);
    // The conversion to std::string stops at the first zero byte, so a %c whose value is 0 ends
    // the key at that point.
    return t;
}

// ------------------------------------------------------------ the layouts

// A header's children lie inside the fixture's child files (two headers, three
// items, two instalments): header 1 names item 1, header 2 items 2-3, each its
// own instalment. A DAV names none (the folder has no DAV child files).
std::optional<uint64_t> FilhosNosArquivos(const std::string& c, int r) {
    if (c == "lPonteiroItens" || c == "lPonteiroParcelas") return static_cast<uint64_t>(r);
    if (c == "iQtdItens") return r == 2 ? 2 : 1;
    if (c == "iQtdParcelas") return 1;
    // Other fields have no fixed value here and fall back to the hash in ValorNumero.
    return std::nullopt;
}

Layout Cabecalho() {
    // The customer pointer grows from 2 to 4 bytes in version 9, and the digest exists from
    // version 7 on. Some offsets are not aligned, such as 74 for the 8-byte vValorRecebido in
    // version 1, so fields are copied as bytes.
    Layout l{"CC", {{1, 1}, {2, 6}, {7, 8}, {9, 9}, {10, 10}}, {96, 128, 184, 200, 208}, {}};
    l.campos = {
        N("vValorDescItens", {0, 0, 0, 0, 0}, {8}), N("vValorDescEspeciais", {8, 8, 8, 8, 8}, {8}),
        N("vValorAcrescimos", {16, 16, 16, 16, 16}, {8}), N("vValorTotal", {24, 24, 24, 24, 24}, {8}),
        N("vValorRecebido", {74, 32, 32, 32, 32}, {8}), N("vValorDescCondPagamento", {X, X, X, X, 40}, {8}),
        N("lNumeroCupom", {32, 40, 40, 40, 48}, {4}), N("lNumeroCCF", {X, X, 44, 44, 52}, {4}),
        N("lNumeroGNF", {X, X, 48, 48, 56}, {4}), N("lPonteiroItens", {36, 44, 52, 52, 60}, {4}),
        N("lPonteiroParcelas", {40, 48, 56, 56, 64}, {4}), N("lPonteiroMensagem", {44, 52, 60, 60, 68}, {4}),
        N("lPosChave", {48, 56, 64, 64, 72}, {4}), N("lHoraEmissao", {52, 60, 68, 68, 76}, {4}),
        N("lNrSeqUnico", {X, 84, 72, 72, 80}, {4}), N("lPonteiroCliente", {64, 72, 84, 76, 84}, {2, 2, 2, 4, 4}),
        N("iDataChave", {56, 64, 76, 88, 96}, {2}), N("iDataEmissao", {58, 66, 78, 90, 98}, {2}),
        N("iPonteiroVendedor", {60, 68, 80, 92, 100}, {2}), N("iPonteiroECF", {62, 70, 82, 94, 102}, {2}),
        N("iPonteiroCondicoesPgto", {66, 74, 86, 96, 104}, {2}), N("iQtdItens", {68, 76, 88, 98, 106}, {2}),
        N("iQtdParcelas", {70, 78, 90, 100, 108}, {2}), N("cStatus", {72, 80, 92, 104, 112}, {1}),
        N("cOrigem", {73, 81, 93, 105, 113}, {1}), N("cEmitiuNotaFiscal", {X, 82, 94, 106, 114}, {1}),
        N("cIntegrouFinanceiro", {X, 83, 95, 107, 115}, {1}), N("cPessoaFisJur", {X, 88, 96, 108, 116}, {1}),
        T("cCPF_CNPJ", {X, 89, 97, 109, 117}, 20), D({X, X, 117, 129, 137}),
        N("lPonteiroInfoRVM", {X, X, X, X, 172}, {4}), T("szNomeConsumidor", {X, X, X, X, 176}, 21),
    };
    l.valor = [](const std::string& c, int r) -> std::optional<uint64_t> {
        // One total above 2^32 ten-thousandths: its key ends in a character.
        if (c == "vValorTotal") return r == 2 ? (5ull << 32) + 0x41 : 125000ull * static_cast<uint64_t>(r);
        return FilhosNosArquivos(c, r);
    };
    l.chave = [](const auto& v) {
        const uint64_t total = v("vValorTotal");
        // Record 2 has a total of (5 << 32) + 65: the key carries 00000000000065 and ends in the
        // byte 5. Record 1 has 125000, whose high half is 0, so its key ends after the digits.
        return Chave("%06d%06d%014d%c", Baixo(v("lNumeroCCF")), Baixo(v("lNumeroCupom")), Baixo(total),
                     static_cast<char>(total >> 32));
    };
    return l;
}

Layout Item() {
    // The version ranges differ from the header's, so the two files of one day change layout at
    // different versions. The field lixo exists only in version 1: it puts a nonzero byte where no
    // later field takes it over, and a conversion that carries it along gives a different record.
    Layout l{"CI", {{1, 1}, {2, 5}, {6, 6}, {7, 10}}, {64, 96, 144, 208}, {}};
    l.campos = {
        N("vQuantidade", {0, 0, 0, 0}, {8}), N("vValorUnitario", {8, 8, 8, 8}, {8}),
        N("vValorDescUnit", {16, 16, 16, 16}, {8}), N("vValorAcreUnit", {X, X, 24, 24}, {8}),
        N("vValorFinalVenda", {24, 24, 32, 32}, {8}), N("vValorTotalIPI", {X, X, 40, 40}, {8}),
        N("vAliquota", {32, 32, 48, 48}, {8}), N("lPonteiroCupom", {40, 40, 56, 64}, {4}),
        N("lPonteiroProduto", {44, 44, 60, 68}, {4}), N("lPonteiroProdutoKit", {X, 62, 64, 72}, {4}),
        N("lPonteiroLoteES", {X, 66, 68, 76}, {4}), N("lPonteiroForLote", {X, 70, 72, 80}, {4}),
        N("lPonteiroPisCofins", {X, X, X, 84}, {4}), N("iPonteiroItemGrade1", {48, 48, 76, 88}, {2}),
        N("iPonteiroItemGrade2", {50, 50, 78, 90}, {2}), N("iPonteiroItemGrade3", {52, 52, 80, 92}, {2}),
        N("iPonteiroTabelaPrecos", {60, 54, 82, 94}, {2}), N("iPonteiroLocalEstocagem", {62, 56, 84, 96}, {2}),
        N("cTipoProducao", {X, 74, 86, 104}, {1}), N("cTipoAliquota", {X, 75, 87, 105}, {1}),
        N("cSitTributariaECF", {X, 76, 88, 106}, {1}), N("cStatus", {55, 58, 89, 107}, {1}),
        N("cDescontoEmPercentual", {56, 59, 90, 108}, {1}), N("cIntegrouEstoque", {57, 60, 91, 109}, {1}),
        N("cTipo", {58, 61, 92, 110}, {1}), N("ucConteudoImportado", {X, X, X, 111}, {1}),
        N("vPIUnitaria", {X, X, X, 112}, {8}), T("cComplemento", {X, 77, 93, 120}, 16), D({X, X, X, 136}),
        N("lPonteiroControleFCI", {X, X, X, 168}, {4}), N("lixo", {54, X, X, X}, {1}),
    };
    l.chave = [](const auto& v) {
        const uint64_t q = v("vQuantidade"), u = v("vValorUnitario");
        // Quantity and unit price go in as two halves each, low half first, while the final value
        // gives only its lowest byte as the last character.
        return Chave("%06d%014d%014d%014d%014d%c", Baixo(v("lPonteiroProduto")), Baixo(q), Alto(q), Baixo(u), Alto(u),
                     static_cast<char>(v("vValorFinalVenda")));
    };
    return l;
}

Layout Parcela() {
    // The 32 bytes of version 1 are full, with lixo in the one byte no other field uses; version 2
    // doubles the record and moves most fields.
    Layout l{"CP", {{1, 1}, {2, 10}}, {32, 64}, {}};
    l.campos = {N("vValorParcela", {0, 0}, {8}),      N("vValorRecebido", {24, 8}, {8}),
                N("lPonteiroCupom", {8, 16}, {4}),    N("lPonteiroCHQ", {18, 20}, {4}),
                N("iQtdCHQ", {22, 24}, {2}),          N("iPonteiroFormaPgto", {12, 26}, {2}),
                N("iDataVencimento", {14, 28}, {2}),  N("cIntegrouFinanceiro", {17, 30}, {1}),
                N("cCreditoDebito", {X, 31}, {1}),    N("lPonteiroOperadora", {X, 32}, {4}),
                N("lixo", {16, X}, {1})};
    return l;
}

Layout Cheque() {
    // Length and field offsets are the same in both groups. Only byte 300 differs: filled in a
    // version 1 file and zero from version 2 on.
    Layout l{"CQ", {{1, 1}, {2, 10}}, {352, 352}, {}};
    l.campos = {N("vValorCheque", {0, 0}, {8}), N("lPonteiroParcela", {8, 8}, {4}), N("iDataDisponivel", {12, 12}, {2}),
                T("cCidade", {14, 14}, 32),     T("cMensagem", {46, 46}, 128),       T("cCodBanco", {174, 174}, 6),
                T("cAgencia", {180, 180}, 8),   T("cConta", {188, 188}, 16),         T("cSerie", {204, 204}, 8),
                T("cNrCheque", {212, 212}, 8),  T("cTitular", {220, 220}, 32),       T("cCNPJ_CPF", {252, 252}, 20),
                T("cTelefone", {272, 272}, 26), N("cIntegrouFinanceiro", {298, 298}, {1}), N("lixo", {300, X}, {1})};
    return l;
}

Layout PreVenda() {
    Layout l{"JQAP", {{1, 1}, {2, 8}, {9, 10}}, {160, 160, 168}, {}};
    l.campos = {
        N("vValorDescItens", {0, 0, 0}, {8}), N("vValorDescEspeciais", {8, 8, 8}, {8}),
        N("vValorAcrescimos", {16, 16, 16}, {8}), N("vValorTotal", {24, 24, 24}, {8}),
        N("lPonteiroItens", {32, 32, 32}, {4}), N("lPonteiroParcelas", {36, 36, 36}, {4}),
        N("lPonteiroMensagem", {40, 40, 40}, {4}), N("lNumeroCupom", {X, 44, 44}, {4}),
        N("lPonteiroCliente", {50, 56, 48}, {2, 2, 4}), N("iDataEmissaoCupom", {X, 48, 56}, {2}),
        N("iDataEmissao", {44, 50, 58}, {2}), N("iPonteiroVendedor", {46, 52, 60}, {2}),
        N("iPonteiroECF", {48, 54, 62}, {2}), N("iPonteiroCondPgto", {52, 58, 64}, {2}),
        N("iQtdItens", {54, 60, 66}, {2}), N("iQtdParcelas", {56, 62, 68}, {2}), N("cECFNF", {58, 64, 72}, {1}),
        N("cStatus", {59, 65, 73}, {1}), N("iDataUltimaAlteracao", {X, 66, 74}, {2}),
        N("iDataImpressao", {X, 68, 76}, {2}), N("iPonteiroFilial", {X, 70, 78}, {2}),
        N("lNumeroSeqAPL", {X, 72, 80}, {4}), N("lChavePedido", {X, 76, 84}, {4}), N("cMesclado", {X, 80, 88}, {1}),
        N("lixo", {100, X, X}, {1}),
    };
    // A customer pointer at the top of 16 bits widens without a sign.
    l.valor = [](const std::string& c, int r) -> std::optional<uint64_t> {
        // In 4 bytes this must read FF FF 00 00; widening with a sign would give FF FF FF FF.
        if (c == "lPonteiroCliente" && r == 1) return 65535;
        return FilhosNosArquivos(c, r);
    };
    return l;
}

Layout ItemPreVenda() {
    // The length stays at 128, but bytes 48 to 53 change their order: version 1 has two single
    // bytes and then two pointers, version 2 the pointers first. A plain copy of the record would
    // therefore mix these fields up.
    Layout l{"JQIA", {{1, 1}, {2, 10}}, {128, 128}, {}};
    l.campos = {N("vQuantidade", {0, 0}, {8}),          N("vValorUnitario", {8, 8}, {8}),
                N("vValorDescUnit", {16, 16}, {8}),     N("vValorFinalVenda", {24, 24}, {8}),
                N("lPonteiroProduto", {32, 32}, {4}),   N("lPonteiroAPL", {36, 36}, {4}),
                N("iTabPreco", {40, 40}, {2}),          N("iPonteiroItemGrade1", {42, 42}, {2}),
                N("iPonteiroItemGrade2", {44, 44}, {2}), N("iPonteiroItemGrade3", {46, 46}, {2}),
                N("iPonteiroLocalEstocagem", {50, 48}, {2}), N("iPonteiroTabelaPrecos", {52, 50}, {2}),
                N("cDescontoEmPercentual", {48, 52}, {1}), N("cTipo", {49, 53}, {1}), N("lixo", {100, X}, {1})};
    return l;
}

Layout ParcelaPreVenda() {
    // As with the cheque, only the lixo byte changes, here at offset 20.
    Layout l{"JQPA", {{1, 1}, {2, 10}}, {32, 32}, {}};
    l.campos = {N("vValorParcela", {0, 0}, {8}), N("lPonteiroAPL", {8, 8}, {4}), N("iPonteiroFormaPgto", {12, 12}, {2}),
                N("iDataVencimento", {14, 14}, {2}), N("lixo", {20, X}, {1})};
    return l;
}

Layout DAV() {
    // There is no range below version 8, so neither the data nor the target layout may be older
    // than that. The field cDigestGuardado is a plain text such as "Diges1" that is carried over,
    // not a digest worked out again.
    Layout l{"JQDV", {{8, 8}, {9, 10}}, {192, 208}, {}};
    l.campos = {
        N("vValorDescItens", {0, 0}, {8}), N("vValorDescEspeciais", {8, 8}, {8}), N("vValorAcrescimos", {16, 16}, {8}),
        N("vValorTotal", {24, 24}, {8}), N("lPonteiroItens", {32, 32}, {4}), N("lPonteiroParcelas", {36, 36}, {4}),
        N("lPonteiroMensagem", {40, 40}, {4}), N("lNumeroCupom", {44, 44}, {4}),
        N("lPonteiroCliente", {56, 48}, {2, 4}), N("lNumeroSeqDAV", {70, 52}, {4}), N("lCOORelatorio", {148, 56}, {4}),
        N("iDataEmissaoCupom", {48, 64}, {2}), N("iDataEmissao", {50, 66}, {2}), N("iPonteiroVendedor", {52, 68}, {2}),
        N("iPonteiroECF", {54, 70}, {2}), N("iPonteiroCondPgto", {58, 72}, {2}), N("iQtdItens", {60, 74}, {2}),
        N("iQtdParcelas", {62, 76}, {2}), N("iDataUltimaAlteracao", {64, 78}, {2}), N("iDataImpressao", {66, 80}, {2}),
        N("iPonteiroFilial", {68, 82}, {2}), N("cECFNF", {74, 88}, {1}), N("cStatus", {75, 89}, {1}),
        T("cDigestGuardado", {76, 90}, 33), N("lixo", {180, X}, {1}),
    };
    l.valor = [](const std::string& c, int) -> std::optional<uint64_t> {
        // Zero pointers and counts say that the record has no items and no instalments.
        if (c == "lPonteiroItens" || c == "lPonteiroParcelas" || c == "iQtdItens" || c == "iQtdParcelas") return 0;
        return std::nullopt;
    };
    return l;
}

Layout MapaResumo() {
    Layout l{"JQMAPRES", {{1, 1}, {2, 6}, {7, 10}}, {144, 144, 200}, {}};
    const char* cy[] = {"vValorDescontos", "vValorAcrescimos", "vValorContabil", "vValorIsenta", "vValorNaoIncidencia",
                        "vValorSubTribut", "vValorImpostoDebitado", "vValorVendaBruta", "vValorGandeTotal",
                        "vValorCancel", "vValorISSQN"};
    // Eleven 8-byte values in a row, from offset 0 to 80, at the same place in each group; the
    // other fields start at 88.
    for (int k = 0; k < 11; ++k) l.campos.push_back(N(cy[k], {8 * k, 8 * k, 8 * k}, {8}));
    const std::vector<Campo> resto = {
        N("lPonteiroAliq", {88, 88, 88}, {4}), N("iQtdAliq", {92, 92, 108}, {2}),
        N("iDataMovimento", {94, 94, 110}, {2}), N("iPonteiroECF", {96, 96, 114}, {2}),
        N("iContReducaoZ", {98, 98, 116}, {2}),
        // The COO range: two 16-bit fields up to version 6, 32 bits from 7.
        N("lCOOInicial", {100, 100, 92}, {2, 2, 4}), N("lCOOFinal", {102, 102, 96}, {2, 2, 4}),
        N("iCancelamentos", {104, 104, 118}, {2}), N("iContReiniOperacao", {106, 106, 120}, {2}),
        N("cIntegrouMTFiscal", {108, 108, 126}, {1}), N("cIntegrouContabil", {X, 109, 127}, {1}),
        N("cIntegrouFinanceiro", {X, 110, 128}, {1}), N("cOrigemMovimento", {X, 120, 130}, {1}),
        N("iDataEmissao", {X, 122, 112}, {2}), N("lHoraEmissao", {X, 124, 100}, {4}),
        N("lCOOReducaoZ", {X, 128, 104}, {4}), N("cTruncamento", {X, X, 129}, {1}), D({X, X, 131}),
        N("lixo", {130, X, X}, {1}),
    };
    l.campos.insert(l.campos.end(), resto.begin(), resto.end());
    l.valor = [](const std::string& c, int r) -> std::optional<uint64_t> {
        // Records 1, 2 and 3 get the printers 2, 1 and 2, so both numbers occur.
        if (c == "iPonteiroECF") return 1 + r % 2;
        // With the end below, record 1 covers 1001 to 1500 and record 3 covers 3001 to 3500: the
        // ranges do not overlap, and they fit the 16 bits of the older layouts.
        if (c == "lCOOInicial") return 1000u * static_cast<uint64_t>(r) + 1;
        if (c == "lCOOFinal") return 1000u * static_cast<uint64_t>(r) + 500;
        if (c == "vValorVendaBruta" && r == 1) return 12345600;   // 1234.5600
        return std::nullopt;
    };
    l.chave = [](const auto& v) {
        // The two dates are printed without padding, and only the low half of the gross sale goes
        // in: record 1 ends in 00000012345600.
        return Chave("%06d%06d%06d%d%d%06d%014d", Baixo(v("iContReducaoZ")), Baixo(v("iContReiniOperacao")),
                     Baixo(v("lCOOReducaoZ")), Baixo(v("iDataMovimento")), Baixo(v("iDataEmissao")),
                     Baixo(v("lHoraEmissao")), Baixo(v("vValorVendaBruta")));
    };
    return l;
}

Layout Aliquota() {
    Layout l{"JQMRALIQ", {{1, 1}, {2, 6}, {7, 10}}, {16, 16, 48}, {}};
    l.campos = {N("vValorAliq", {0, 0, 0}, {8}), N("iAliq", {8, 8, 8}, {2}), D({X, X, 10}), N("lixo", {12, X, X}, {1})};
    // The 4 in %04d is a least width, not a limit: a rate number of 60000 puts five digits in the
    // key.
    l.chave = [](const auto& v) { return Chave("%04d%014d", Baixo(v("iAliq")), Baixo(v("vValorAliq"))); };
    return l;
}

Layout ControleMapa() {
    // Only the lixo byte at 20 tells the groups apart; the other fields stay where they are.
    Layout l{"JQMRCTRL", {{1, 1}, {2, 10}}, {32, 32}, {}};
    l.campos = {N("lNrMapa", {0, 0}, {4}), N("iFilial", {4, 4}, {2}), N("iData", {6, 6}, {2}),
                N("iReimpressoes", {8, 8}, {2}), N("lixo", {20, X}, {1})};
    return l;
}

// The COO log's records 1-3 fall in November 2026, 4-5 in December.
uint16_t DiaLog(int r) { return r <= 3 ? MontaDMA(static_cast<uint16_t>(10 + r), 11, 2026) : MontaDMA(static_cast<uint16_t>(r), 12, 2026); }

Layout LogCOO() {
    Layout l{"LOGCOO", {{1, 1}, {2, 6}, {7, 10}}, {160, 160, 208}, {}};
    l.campos = {
        N("vVendaBrutaUltRedZ", {X, 120, 0}, {8}), N("vGrandeTotal", {X, 128, 8}, {8}),
        N("vVendaBrutaAtual", {X, 136, 16}, {8}), N("lNumeroCOO", {0, 0, 24}, {4}), N("lNumeroCCF", {X, X, 28}, {4}),
        N("lNumeroGNF", {X, X, 32}, {4}), N("lNumeroCDC", {X, X, 36}, {4}), N("lHora", {4, 4, 40}, {4}),
        N("iData", {8, 8, 44}, {2}), N("iPonteiroECF", {10, 10, 46}, {2}), N("lNumeroGRG", {X, X, 48}, {4}),
        N("cTipoOperacao", {15, 15, 56}, {1}), R("cNomeComputador", {16, 16, 57}, 32),
        R("cNumeroSerial", {48, 48, 89}, 32), R("cNomeUsuario", {80, 80, 121}, 40), D({X, X, 161}),
        N("lixo", {13, X, X}, {1}),
    };
    l.valor = [](const std::string& c, int r) -> std::optional<uint64_t> {
        // The dates must agree with the way ArquivosFixtura shares the records out between the two
        // monthly files.
        if (c == "iData") return DiaLog(r);
        // Gives a printable letter, from B in record 1 to F in record 5, which also goes into the
        // key.
        if (c == "cTipoOperacao") return static_cast<uint64_t>('A' + r);
        return std::nullopt;
    };
    l.chave = [](const auto& v) {
        // In record 0 the operation type is 0, so the key ends there and consists of 18 zeros
        // without the date.
        return Chave("%06d%06d%06d%c%d", Baixo(v("lNumeroCOO")), Baixo(v("lNumeroGNF")), Baixo(v("lNumeroCDC")),
                     static_cast<char>(v("cTipoOperacao")), Baixo(v("iData")));
    };
    return l;
}

Layout ChavesIntegracao() {
    // The record keeps its 32 bytes, but from version 8 on the coupon number moves to the front
    // and widens from 2 to 4 bytes, which shifts the other fields.
    Layout l{"CVIN", {{1, 7}, {8, 10}}, {32, 32}, {}};
    l.campos = {N("lNrCupomFiscal", {10, 0}, {2, 4}), N("lMDV", {14, 4}, {4}), N("iDataMovimento", {0, 8}, {2}),
                N("iPonteiroECF", {2, 10}, {2}), N("iContReducaoZ", {4, 12}, {2}), N("iModulo", {6, 14}, {2}),
                N("cCHVAtiva", {8, 16}, {1})};
    l.valor = [](const std::string& c, int r) -> std::optional<uint64_t> {
        // Above 32767 on purpose of the range: read as a signed 16-bit number it would widen to
        // -25536 in place of 40000.
        if (c == "lNrCupomFiscal" && r == 1) return 40000;
        return std::nullopt;
    };
    return l;
}

Layout Mestre() {
    // Bytes 0 and 1 belong to no field in this table, as ArquivosFixtura puts the version there.
    Layout l{"JQMESTRE", {{1, 1}, {2, 8}, {9, 10}}, {512, 512, 512}, {}};
    auto todos = [](int off, int w) { return std::make_pair(std::vector<int>{off, off, off}, std::vector<int>{w}); };
    auto desde2 = [](int off, int w) { return std::make_pair(std::vector<int>{X, off, off}, std::vector<int>{w}); };
    struct Def {
        const char* nome;
        std::pair<std::vector<int>, std::vector<int>> faixa;
    };
    const Def numeros[] = {
        {"iQuantidadeTerminais", todos(2, 2)}, {"iQuantidadeImpressoras", todos(4, 2)},
        {"iCodigoCliente", todos(6, 2)}, {"iCodigoClienteEscritorio", todos(8, 2)},
        {"cUtilizaPreVenda", todos(10, 1)}, {"cUtilizaDuplano", todos(11, 1)},
        {"iDataInicialSistema", todos(12, 2)}, {"vPercentualMaximoDesconto", todos(132, 8)},
        {"iPonteiroFormaPgtoPadrao", todos(140, 2)}, {"iTabPrecoProduto", todos(144, 2)},
        {"iTabPrecoServico", todos(146, 2)}, {"cPerguntarCliente", todos(148, 1)},
        {"cPerguntarAbertura", todos(149, 1)}, {"iMensagem", todos(152, 2)},
        {"cPermiteTrocaTabPreco", todos(155, 1)}, {"lPtrClasseProdutoBalanca", todos(160, 4)},
        {"cPodeTrocarECFPreVenda", desde2(14, 1)}, {"cImpressPermiteDescISS", desde2(15, 1)},
        {"vVlrMaximoDinheiro", desde2(16, 8)}, {"cTipoLimiteDesconto", desde2(24, 1)},
        {"cVerifIntegrESEntraCupomFiscal", desde2(25, 1)}, {"cFocoCursorVlrRecebido", desde2(26, 1)},
        {"cSolicitaCPF_CNPJ_AberturaCX", desde2(27, 1)}, {"cTipoBalanca", desde2(28, 1)},
        {"cIntegraFiscalLoteInstantanea", desde2(29, 1)}, {"cEnterSequenciaCamposPreVenda", desde2(31, 1)},
        {"cPodeAlterarDAVImpressa", desde2(96, 1)}, {"cUtilizaDAV", desde2(131, 1)},
        {"iPonteiroCondPgtoPadrao", desde2(142, 2)}, {"cEmissaoKitAberto", desde2(150, 1)},
        {"cGeraNSU", desde2(151, 1)}, {"cIntegrarAutES", desde2(156, 1)}, {"cIntegrarAutEF", desde2(157, 1)},
        {"cIntegrarAutCN", desde2(158, 1)}, {"cIntegrarAutFN", desde2(159, 1)},
        {"iDDMMAAEntHorVerao", desde2(164, 2)}, {"iDDMMAASaiHorVerao", desde2(166, 2)},
        {"cPermiteFechamentoResumido", desde2(185, 1)}, {"cInformarVendedorCF", desde2(186, 1)},
        {"lUltimoMDV", desde2(188, 4)},
    };
    for (const Def& d : numeros) l.campos.push_back(N(d.nome, d.faixa.first, d.faixa.second));
    // Some bytes change their meaning. The version 1 lixo at 142 lies where
    // iPonteiroCondPgtoPadrao starts in version 2, and bytes 192 and 193 held an account pointer
    // before version 9 and then two separate flags. Old contents must not show through in the new
    // fields.
    const std::vector<Campo> resto = {
        // Carried by the conversions, not by the record's own read and write.
        N("byte154", {154, 154, X}, {1}), N("byte30", {X, 30, X}, {1}),
        T("cNomeRelDAV", {X, 64, 64}, 32), T("cDescricaoTotTEF", {X, 168, 168}, 17),
        N("lPtrCtaContabilMDVVendaLiquida", {X, 192, 198}, {2, 2, 4}),
        N("lPtrCtaContabilMDVSuprimento", {X, 194, 202}, {2, 2, 4}),
        N("lPtrCtaContabilMDVSangria", {X, 196, 206}, {2, 2, 4}),
        N("cInformarAdministradoraCartao", {X, X, 32}, {1}), N("ucSugestaoTipoDesconto", {X, X, 33}, {1}),
        N("ucOmitirConfirmacaoEmissaoPreVenda", {X, X, 34}, {1}), N("ucOmitirConfirmacaoEmissaoDAV", {X, X, 35}, {1}),
        N("cAvisaEstoqueNegativo", {X, X, 187}, {1}), N("cAvisaEstoqueNegativoPreVenda", {X, X, 192}, {1}),
        N("cAvisaEstoqueNegativoDAV", {X, X, 193}, {1}), N("lixo", {142, X, X}, {2}), N("lixo2", {200, X, X}, {1}),
    };
    l.campos.insert(l.campos.end(), resto.begin(), resto.end());
    Campo cnpj = T("cCNPJSoftwareHouse", {X, 97, 97}, 19), paf = T("cNomePAF", {X, 116, 116}, 15);
    // Before version 9 both hold generated text like other fields; from 9 on Registro writes the
    // constants into them.
    cnpj.instalacao = paf.instalacao = true;
    l.campos.push_back(cnpj);
    l.campos.push_back(paf);
    l.valor = [](const std::string& c, int) -> std::optional<uint64_t> {
        if (c == "cPodeAlterarDAVImpressa") return 1;
        return std::nullopt;
    };
    return l;
}

}  // namespace

// Gives the MD5 as lower-case hex, 32 characters for its 16 bytes.
std::string MD5Texto(const std::string& texto) {
    // Hashes only up to the first zero byte, as for a C string, even if the std::string goes on
    // after it.
    const size_t n = strnlen(texto.c_str(), texto.size());
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(texto.data(), n, md, &tamanho, EVP_md5(), nullptr);
    std::string hex;
    char b[3];
    for (unsigned i = 0; i < tamanho; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        hex += b;
    }
    return hex;
}

// With v equal to s this is a folder as that version would hold it; with v above s it is the same
// data as it should look after the upgrade. The record counts must agree with the pointers from
// FilhosNosArquivos: two headers, three items, two instalments.
std::map<std::string, std::string> ArquivosFixtura(int v, int s, const OpcoesFixtura& opcoes) {
    std::map<std::string, std::string> a;
    // The master record carries the version in its first field.
    std::string mestre = Registro(Mestre(), v, s, 0, true);
    const uint16_t versao = static_cast<uint16_t>(v);
    // Done after Registro, which leaves these two bytes zero. Version 10 is stored as 0A 00, low
    // byte first.
    std::memcpy(&mestre[0], &versao, 2);
    a["JQMESTRE.DAT"] = mestre;
    a["JQMAPRES.DAT"] = Arquivo(MapaResumo(), v, s, 3);
    a["JQMRALIQ.DAT"] = Arquivo(Aliquota(), v, s, 4);
    a["JQMRCTRL.DAT"] = Arquivo(ControleMapa(), v, s, 2);
    if (!opcoes.semLogCOO) {
        const Layout log = LogCOO();
        // Up to version 2 the log is a single file; from version 3 on it is split by month.
        if (v <= 2) {
            a["JQLOGCOO.DAT"] = Arquivo(log, v, s, 5);
        } else {
            // Each monthly file starts with its own record 0, so both begin as the same bytes.
            std::string nov = Registro(log, v, s, 0, false), dez = nov;
            // Records 1 to 3 go to November and 4 and 5 to December. In version 7, with 208 bytes
            // a record, that gives files of 832 and 624 bytes.
            for (int r = 1; r <= 5; ++r) (r <= 3 ? nov : dez) += Registro(log, v, s, r, true);
            a["2611LCOO.DAT"] = nov;
            a["2612LCOO.DAT"] = dez;
        }
    }
    a["CVIN1226.DAT"] = Arquivo(ChavesIntegracao(), v, s, 2);
    for (const char* dia : {"261213"}) {
        a[std::string(dia) + "CC.DAT"] = Arquivo(Cabecalho(), v, s, 2);
        a[std::string(dia) + "CI.DAT"] = Arquivo(Item(), v, s, 3);
        a[std::string(dia) + "CP.DAT"] = Arquivo(Parcela(), v, s, 2);
        a[std::string(dia) + "CQ.DAT"] = Arquivo(Cheque(), v, s, 1);
    }
    a["261212CP.DAT"] = "";   // an empty file stays empty
    a["JQAP1226.DAT"] = Arquivo(PreVenda(), v, s, 2);
    a["JQIA1226.DAT"] = Arquivo(ItemPreVenda(), v, s, 3);
    a["JQPA1226.DAT"] = Arquivo(ParcelaPreVenda(), v, s, 2);
    // Plain text that does not depend on v or s, so an upgrade has to leave it as it is.
    a["JQAPLLog.dat"] = "(13/12/26 10:00) Pre-venda gravada\r\n";
    // Depends on where the data began, not on the target: data from version 7 has no such file
    // even when written as version 10.
    if (s >= 8) a["JQDV2612.DAT"] = Arquivo(DAV(), v, s, 2);
    // These files are expected up to version 4 only. From 5 on they are missing from the map, so
    // one left behind in the folder shows up as a difference.
    if (v <= 4) {
        a["ZTCTLARQ.DAT"] = std::string(64, 'C');
        a["PFNDPLT.DAT"] = std::string(32, 'T');
        a["PFNDPLC.DAT"] = std::string(32, 'K');
    }
    return a;
}

// The folder must exist already and its name must end in '/', as file names are simply appended to
// it. Files with the same name are replaced and others stay.
void EscreveFixtura(const std::string& pasta, int versao, int origem, const OpcoesFixtura& opcoes) {
    for (const auto& [nome, bytes] : ArquivosFixtura(versao, origem, opcoes)) {
        std::ofstream f(pasta + nome, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

std::map<std::string, std::string> ArquivosPasta(const std::string& pasta) {
    std::map<std::string, std::string> a;
    DIR* d = opendir(pasta.c_str());
    // A folder that cannot be opened gives an empty map, just as an empty folder does.
    if (!d) return a;
    while (dirent* e = readdir(d)) {
        const std::string nome = e->d_name;
        // Leaves out the log and the mark files, which are not part of the fixture's own set and
        // would spoil a comparison with it.
        if (nome == "." || nome == ".." || nome == "JQMESLOG.DAT" || nome.rfind("XXMARCA", 0) == 0) continue;
        // Skips the copies kept by the step from version 1 to 2. Work files end in "-ECF" after
        // that suffix, so a stray one is still listed, and so is a copy with another step's
        // suffix.
        if (nome.size() > 6 && nome.compare(nome.size() - 6, 6, "-V1_V2") == 0) continue;
        std::ifstream f(pasta + nome, std::ios::binary);
        a[nome] = std::string(std::istreambuf_iterator<char>(f), {});
    }
    closedir(d);
    return a;
}
