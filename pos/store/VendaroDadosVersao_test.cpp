/*
 * Exercises the version check and the coupon conversion of CVendaroDados on real files in a test
 * store. Tests build file 1 as raw bytes, because it can mix 120-byte and 124-byte headers, and
 * files 0 and 3 as plain record files; then they call VerificaVersaoDados, or in one case
 * ConverteCuponsV72 directly, and read the results back from disk. Old headers are placed by byte
 * offset rather than by field name, so a shifted field in the old struct shows up as a wrong
 * value. Failure cases look at what stays on disk as well as at the return value: the version, the
 * original bytes, the backup and leftover temporaries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/files/ZTArqEx.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "pos/store/VendaroDados.h"

namespace {

// Lies inside the accepted range of 59172 to 65380, so the day rule passes. Counting back 380 days
// from 65380, which is 31 December 2026, gives 16 December 2025.
constexpr uint16_t kDia = 65000;

// Fields not written here stay 0, which the validity rules accept: amounts must not be negative, a
// month-year key of 0 passes, and so do status 0 and zero reserved bytes. The total is in
// ten-thousandths, so 300000 is 30,00.
REG_DPL_CX_CC_V72 CupomAntigo(int32_t coo, int32_t primeiroItem, uint16_t itens, int64_t total) {
    REG_DPL_CX_CC_V72 c{};
    auto* p = reinterpret_cast<unsigned char*>(&c);
    std::memcpy(p + 24, &total, 8);                 // vValorTotal
    const int32_t hora = 101010;
    std::memcpy(p + 40, &hora, 4);
    std::memcpy(p + 44, &coo, 4);
    std::memcpy(p + 60, &primeiroItem, 4);          // lPonteiroItens (old offset 60)
    std::memcpy(p + 76, &itens, 2);                 // iQtdItens
    std::memcpy(p + 80, &kDia, 2);                  // iDataEmissao (old offset 80)
    // Copies 11 digits without a terminator; the zeroed struct supplies it, and the test can read
    // the field as a C string.
    std::memcpy(c.cCPF_CNPJ, "12345678901", 11);
    return c;
}

// Unlike the old header, this one carries a CCF number. It is set equal to the coupon number so
// that a current record is never mistaken for a converted one, whose CCF is 0.
REG_DPL_CX_CC CupomAtual(int32_t coo, int32_t primeiroItem, uint16_t itens, int64_t total) {
    REG_DPL_CX_CC c{};
    c.vValorTotal = total;
    c.lHoraEmissao = 111111;
    c.lNumeroCupom = coo;
    c.lNumeroCCF = coo;
    c.lPonteiroItens = primeiroItem;
    c.iQtdItens = itens;
    c.iDataEmissao = kDia;
    return c;
}

// The three values hold 4 implied decimals: Item(20000, 100000, 10000) is quantity 2 at 10,00 with
// 1,00 off each. The coupon pointer stays 0 until a conversion fills it in.
REG_DPL_CX_CI Item(int64_t quantidade, int64_t unitario, int64_t desconto) {
    REG_DPL_CX_CI i{};
    i.vQuantidade = quantidade;
    i.vValorUnitario = unitario;
    i.vValorDescUnit = desconto;
    return i;
}

class VendaroDadosVersaoTest : public LojaLocalTeste {
protected:
    // File 1 with three old headers and two current ones after them; file 3
    // with one item per coupon, the first coupon's two items of quantity 2,
    // 10,00 each with 1,00 off and a total of 30,00.
    void EscreveArquivosAntigos() {
        // Record 0 comes first as 120 zero bytes, since the conversion starts reading at record 1.
        // The old headers then sit at bytes 120, 240 and 360 and the current ones at 480 and 604,
        // 728 bytes in total. As 728 is not a multiple of 124, the file cannot pass as current,
        // and the old-layout scan has to stop at byte 480.
        std::string bytes(sizeof(REG_DPL_CX_CC_V72), '\0');
        auto acrescenta = [&](const auto& r) { bytes.append(reinterpret_cast<const char*>(&r), sizeof r); };
        acrescenta(CupomAntigo(101, 1, 2, 300000));
        acrescenta(CupomAntigo(102, 3, 1, 50000));
        acrescenta(CupomAntigo(103, 4, 1, 50000));
        acrescenta(CupomAtual(104, 5, 1, 50000));
        acrescenta(CupomAtual(105, 6, 1, 50000));
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // a test opens the file by another route.
        std::ofstream(Caminho(ARQ_DPL_CX_CC), std::ios::binary) << bytes;
        EscreveArquivo<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI),
                                      {Item(20000, 100000, 10000), Item(20000, 100000, 10000),
                                       Item(10000, 50000, 0), Item(10000, 50000, 0), Item(10000, 50000, 0),
                                       Item(10000, 50000, 0)});
    }
    // Leaves a version file whose date is 0; VerificaVersaoDados decides on the version number
    // alone.
    void GravaVersao(uint16_t versao) {
        REG_DPL_VERSAO v{};
        v.iVersao = versao;
        EscreveArquivo<REG_DPL_VERSAO>(Caminho(ARQ_DPL_VERSAO), {});
        // Opening for both reading and writing neither creates nor truncates, so the file must
        // already exist. The write at position 0 then replaces the blank record 0, which is where
        // the version is kept.
        std::fstream f(Caminho(ARQ_DPL_VERSAO), std::ios::binary | std::ios::in | std::ios::out);
        f.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The version is record 0, hence r[0]. A result of 0 means the file has no records.
    uint16_t Versao() {
        const auto r = LeTodos<REG_DPL_VERSAO>(Caminho(ARQ_DPL_VERSAO));
        return r.empty() ? 0 : r[0].iVersao;
    }
    // Cuts at the last dot, as the conversion does when it names its backup. A suffix such as ".1"
    // selects the numbered backup taken when the plain name is in use.
    std::string Backup(const std::string& sufixo = "") const {
        std::string c = Caminho(ARQ_DPL_CX_CC);
        return c.substr(0, c.rfind('.')) + ".BKP" + sufixo;
    }

    // A fixed date keeps the stamped day predictable and non-zero; GravaVersaoDados refuses to
    // stamp day 0.
    ZTClockOverride m_relogio{13, 12, 2026, 10, 0};
    CVendaroDados m_dados;
};

// The mixed file in one pass. For coupon 1, the discount is 2 × (1,00 × 2) = 4,00 and the net of
// the items is 2 × (9,00 × 2) = 36,00; the 6,00 above its total of 30,00 becomes the special
// discount. Coupon 2 nets exactly its total, so its special discount is 0.
TEST_F(VendaroDadosVersaoTest, TresAntigosEDoisAtuaisViramCincoCuponsNumerados) {
    EscreveArquivosAntigos();
    const auto original = LeBytes(Caminho(ARQ_DPL_CX_CC));
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    const auto cupons = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
    // Five coupons plus record 0, which LeTodos also returns.
    ASSERT_EQ(cupons.size(), 6u);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(cupons[i].lPosFisica, i);
        EXPECT_EQ(cupons[i].lNumeroCupom, 100 + i);
        EXPECT_EQ(cupons[i].iDataEmissao, kDia);
    }
    EXPECT_EQ(cupons[1].lNumeroCCF, 0);   // no such field before
    EXPECT_EQ(std::string(cupons[1].cCPF_CNPJ), "12345678901");
    EXPECT_EQ(cupons[1].vValorDescItens, 40000);       // 4,00
    EXPECT_EQ(cupons[1].vValorDescEspeciais, 60000);   // 36,00 - 30,00
    EXPECT_EQ(cupons[2].vValorDescEspeciais, 0);
    const auto itens = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
    ASSERT_EQ(itens.size(), 7u);
    // Indexed by item record; entry 0 stands for record 0 and is not compared. Items 1 and 2 both
    // belong to coupon 1, and from there each item belongs to the next coupon.
    const int32_t donos[] = {0, 1, 1, 2, 3, 4, 5};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(itens[i].lPonteiroCupom, donos[i]) << i;
    EXPECT_EQ(LeBytes(Backup()), original);
    EXPECT_EQ(Versao(), 89);
    // The result must satisfy the current-layout check, otherwise a later opening would try to
    // convert converted records.
    EXPECT_TRUE(m_dados.ValidaArquivoCupons(kEmpresa));
}

// Checking the coupons opens file 1 with creation allowed, so a new store gets an empty file 1
// that passes with no records to test, and the version is stamped straight away.
TEST_F(VendaroDadosVersaoTest, SemArquivoZeroCriaVersaoEArquivoDeCupons) {
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(Versao(), 89);
    const auto versao = LeTodos<REG_DPL_VERSAO>(Caminho(ARQ_DPL_VERSAO));
    ASSERT_EQ(versao.size(), 1u);
    EXPECT_EQ(versao[0].iData, PegaDMAHoje());
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)).size(), sizeof(REG_DPL_CX_CC));   // its zero record
}

// An equal version returns before file 1 is opened. The 130 bytes would fail the check, being no
// multiple of 124, so success here proves that the coupons were not looked at.
TEST_F(VendaroDadosVersaoTest, Versao89AceitaMesmoComArquivoDeCuponsDanificado) {
    GravaVersao(89);
    std::ofstream(Caminho(ARQ_DPL_CX_CC), std::ios::binary) << std::string(130, '\x7f');
    EXPECT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)).size(), 130u);
}

// A file that already passes the current check ends the conversion early, before any temporary or
// backup is made; only the stamp changes.
TEST_F(VendaroDadosVersaoTest, Versao88ComCuponsAtuaisSoSobeAVersao) {
    GravaVersao(88);
    EscreveArquivo<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC), {CupomAtual(7, 0, 0, 1000)});
    const auto antes = LeBytes(Caminho(ARQ_DPL_CX_CC));
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(Versao(), 89);
    EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), antes);
    EXPECT_FALSE(std::filesystem::exists(Backup()));
}

// The 243 bytes are no multiple of 124, so the old layout is tried. Record 1, filled with 0xFF,
// has negative amounts and stops the scan with no coupon collected, which makes the conversion
// fail.
TEST_F(VendaroDadosVersaoTest, PrimeiroRegistroInvalidoEComprimentoErradoFalham) {
    GravaVersao(72);
    std::string bytes(120, '\0');
    bytes += std::string(120, '\xff');
    bytes += "xyz";
    std::ofstream(Caminho(ARQ_DPL_CX_CC), std::ios::binary) << bytes;
    EXPECT_FALSE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(Versao(), 72);   // not stamped: the next opening tries again
}

// The five steps, in order, are the item temporary, the coupon temporary, the backup, the item
// rename and the coupon rename. Renaming the coupons last is what lets a retry work: until then
// file 1 is still in the old layout and is converted again.
TEST_F(VendaroDadosVersaoTest, ConversaoQueFalhaNoMeioDeixaOArquivoOriginalEAVersao) {
    GravaVersao(72);
    EscreveArquivosAntigos();
    const auto cupons = LeBytes(Caminho(ARQ_DPL_CX_CC));
    const auto itens = LeBytes(Caminho(ARQ_DPL_CX_CI));
    // Every step of the write in turn fails.
    for (int passo = 1; passo <= 5; ++passo) {
        SCOPED_TRACE(passo);
        int contagem = 0;
        // The injector refuses only the call whose number equals passo and lets the others
        // through, so one failure is tested per round.
        ZtSetInjetorGravacaoLocal([&] {
            return ++contagem == passo ? ZtFalhaGravacaoLocal::falha : ZtFalhaGravacaoLocal::nenhuma;
        });
        EXPECT_FALSE(m_dados.VerificaVersaoDados(kEmpresa));
        // Must be cleared inside the round: the lambda refers to contagem, which ends with it, and
        // the final conversion below needs writes to succeed.
        ZtSetInjetorGravacaoLocal({});
        EXPECT_EQ(Versao(), 72);
        EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CC)), cupons);
        // Rounds 4 and 5 fail after the backup was made. Removing it keeps the directory scan
        // below to .DAT files and frees the plain name for the next round; in earlier rounds there
        // is nothing to remove.
        std::filesystem::remove(Backup());
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(Caminho(1)).parent_path()))
            EXPECT_EQ(e.path().extension(), ".DAT") << e.path();
        // Only the last step finds the item file replaced (by the same items
        // pointing at their coupons, which the next try writes again).
        if (passo < 5) { EXPECT_EQ(LeBytes(Caminho(ARQ_DPL_CX_CI)), itens); }
    }
    // Round 5 left items that already point at their coupons. Quantities and prices are unchanged,
    // so the totals come out the same when the conversion runs again.
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(Versao(), 89);
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC)).size(), 6u);
}

TEST_F(VendaroDadosVersaoTest, BackupExistenteNaoESobrescrito) {
    EscreveArquivosAntigos();
    std::ofstream(Backup(), std::ios::binary) << "backup anterior";
    // Taken before converting, because afterwards file 1 holds the new layout and only the backup
    // has these bytes.
    const auto original = LeBytes(Caminho(ARQ_DPL_CX_CC));
    ASSERT_TRUE(m_dados.ConverteCuponsV72(kEmpresa));
    const auto anterior = LeBytes(Backup());
    EXPECT_EQ(std::string(anterior.begin(), anterior.end()), "backup anterior");
    EXPECT_EQ(LeBytes(Backup(".1")), original);
}

// Links planted beside files 1 and 3 under the names a conversion might
// use: no file is written through them, and files 1 and 3 stay two files.
TEST_F(VendaroDadosVersaoTest, LigacoesPlantadasNaoSaoSeguidas) {
    GravaVersao(72);
    EscreveArquivosAntigos();
    const std::string vitima = m_root.path() + "vitima.txt";
    std::ofstream(vitima, std::ios::binary) << "intocada";
    for (const std::string& c : {Caminho(ARQ_DPL_CX_CC), Caminho(ARQ_DPL_CX_CI)})
        for (const char* sufixo : {".conv", ".tmp", ".novo"}) std::filesystem::create_symlink(vitima, c + sufixo);
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(LeBytes(vitima), std::vector<unsigned char>({'i', 'n', 't', 'o', 'c', 'a', 'd', 'a'}));
    EXPECT_FALSE(std::filesystem::is_symlink(Caminho(ARQ_DPL_CX_CC)));
    // Had a planted link been renamed into place for both files, their paths would lead to the
    // same target and this would be true.
    EXPECT_FALSE(std::filesystem::equivalent(Caminho(ARQ_DPL_CX_CC), Caminho(ARQ_DPL_CX_CI)));
    EXPECT_EQ(LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC)).size(), 6u);
    EXPECT_EQ(LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI)).size(), 7u);
    EXPECT_EQ(Versao(), 89);
}

// An old header written byte by byte where the old layout puts each field,
// every field a value of its own: each lands in the new header under its
// name. Only lPosFisica (the record's place) and the two discount totals
// (from the items) are worked again.
template <typename T>
void Poe(std::string* bytes, size_t deslocamento, T valor) {
    std::memcpy(bytes->data() + deslocamento, &valor, sizeof valor);
}

std::string CabecalhoAntigoCompleto() {
    std::string b(120, '\0');
    Poe<int64_t>(&b, 0, 11);          // discount of the items: worked again
    Poe<int64_t>(&b, 8, 22);          // special discount: worked again
    Poe<int64_t>(&b, 16, 33);         // additions
    Poe<int64_t>(&b, 24, 50000);      // total 5,00
    Poe<int64_t>(&b, 32, 60000);      // received 6,00
    Poe<int32_t>(&b, 40, 123456);     // time
    Poe<int32_t>(&b, 44, 4321);       // COO
    Poe<int32_t>(&b, 48, 7);          // message
    Poe<int32_t>(&b, 52, 13788);      // pre-sale sequence: 3 << 12 | 1500
    Poe<int32_t>(&b, 56, 99);         // record's place: becomes 1
    Poe<int32_t>(&b, 60, 1);          // first item
    Poe<int32_t>(&b, 64, 8);          // instalments
    Poe<int32_t>(&b, 68, 9);          // customer
    Poe<int32_t>(&b, 72, 22480);      // order key: 5 << 12 | 2000
    Poe<uint16_t>(&b, 76, 1);         // items
    Poe<uint16_t>(&b, 78, 2);         // instalments
    Poe<uint16_t>(&b, 80, kDia);      // day
    Poe<uint16_t>(&b, 82, 1234);      // pre-sale month
    Poe<uint16_t>(&b, 84, 5);         // salesman
    Poe<uint16_t>(&b, 86, 6);         // ECF
    Poe<uint16_t>(&b, 88, 17);        // payment terms
    b[90] = 2;                        // note issued
    b[91] = 1;                        // sent
    b[92] = 3;                        // person kind
    // The text field occupies bytes 93 to 112, leaving 113 to 119 as reserved bytes that must stay
    // 0 for the header to be accepted.
    std::memcpy(b.data() + 93, "12345678000199\0xy\0\0\0", 20);   // bytes after the text kept
    return b;
}

// The 240-byte file is no multiple of 124, so it goes through the conversion. The 11 and 22
// written as discounts must come back as 0, since the single item has no discount and nets the
// full total.
TEST_F(VendaroDadosVersaoTest, CadaCampoDoCabecalhoAntigoChegaAoSeuNome) {
    GravaVersao(72);
    std::ofstream(Caminho(ARQ_DPL_CX_CC), std::ios::binary) << std::string(120, '\0') + CabecalhoAntigoCompleto();
    // One item: 1 × 5,00 with no discount, so the net of the items is the total.
    EscreveArquivo<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI), {Item(10000, 50000, 0)});
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));

    const auto cupons = LeTodos<REG_DPL_CX_CC>(Caminho(ARQ_DPL_CX_CC));
    ASSERT_EQ(cupons.size(), 2u);
    const REG_DPL_CX_CC c = cupons[1];
    struct Campo { const char* nome; int64_t lido; int64_t esperado; };
    const Campo campos[] = {
        {"vValorDescItens", c.vValorDescItens, 0},          // 1 × 0,00 off
        {"vValorDescEspeciais", c.vValorDescEspeciais, 0},  // net 5,00 = total 5,00
        {"vValorAcrescimos", c.vValorAcrescimos, 33},
        {"vValorTotal", c.vValorTotal, 50000},
        {"vValorRecebido", c.vValorRecebido, 60000},
        {"lHoraEmissao", c.lHoraEmissao, 123456},
        {"lNumeroCupom", c.lNumeroCupom, 4321},
        {"lNumeroCCF", c.lNumeroCCF, 0},
        {"lPonteiroMensagem", c.lPonteiroMensagem, 7},
        {"lSeqPreVenda", c.lSeqPreVenda, 13788},
        {"lPosFisica", c.lPosFisica, 1},
        {"lPonteiroItens", c.lPonteiroItens, 1},
        {"lPonteiroParcelas", c.lPonteiroParcelas, 8},
        {"lPonteiroCliente", c.lPonteiroCliente, 9},
        {"lChavePedido", c.lChavePedido, 22480},
        {"iQtdItens", c.iQtdItens, 1},
        {"iQtdParcelas", c.iQtdParcelas, 2},
        {"iDataEmissao", c.iDataEmissao, kDia},
        {"iMAPreVenda", c.iMAPreVenda, 1234},
        {"iPonteiroVendedor", c.iPonteiroVendedor, 5},
        {"iPonteiroECF", c.iPonteiroECF, 6},
        {"iPonteiroCondicoesPgto", c.iPonteiroCondicoesPgto, 17},
        {"cStatus", c.cStatus, 2},
        {"cEnviado", c.cEnviado, 1},
        {"cPessoaFisJur", c.cPessoaFisJur, 3},
        {"lPosTexto", c.lPosTexto, 0},
    };
    for (const Campo& campo : campos) EXPECT_EQ(campo.lido, campo.esperado) << campo.nome;
    // Both strings are built with an explicit length, so the comparison goes past the first zero
    // byte and covers the 20 bytes in full.
    EXPECT_EQ(std::string(c.cCPF_CNPJ, sizeof c.cCPF_CNPJ), std::string("12345678000199\0xy\0\0\0", 20));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.cReservado), sizeof c.cReservado), std::string(3, '\0'));
    const auto itens = LeTodos<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI));
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[1].lPonteiroCupom, 1);
}

// Each rule of the old layout on its own, at the old offsets, just inside
// and just outside: a header outside any rule is no old header, and a file
// whose first header is none is not converted.
TEST_F(VendaroDadosVersaoTest, RegrasDoCabecalhoAntigoNosSeusLugares) {
    // Each case overwrites one value of largura bytes at deslocamento in an otherwise valid
    // header; a width of 0 leaves it untouched. The month-year rule reads only the low 12 bits:
    // 0x1000 | 2148 is 6244 as a whole number but passes as 2148, while 0x1000 | 948 fails as 948.
    struct Caso { const char* nome; size_t deslocamento; int largura; int64_t valor; bool aceito; };
    const Caso casos[] = {
        {"sem mudança", 0, 0, 0, true},
        {"itens com desconto negativo", 0, 8, -1, false},
        {"desconto especial negativo", 8, 8, -1, false},
        {"acréscimos negativos", 16, 8, -1, false},
        {"total negativo", 24, 8, -1, false},
        {"recebido negativo", 32, 8, -1, false},
        {"hora 23:59:59", 40, 4, 235959, true},
        {"hora 24:00:00", 40, 4, 240000, false},
        {"sequência com mês-ano 949", 52, 4, 949, true},
        {"sequência com mês-ano 948", 52, 4, 0x1000 | 948, false},
        {"sequência com mês-ano 2149", 52, 4, 2149, false},
        {"pedido com mês-ano 2148", 72, 4, 0x1000 | 2148, true},
        {"pedido com mês-ano 948", 72, 4, 948, false},
        {"pedido com mês-ano 2149", 72, 4, 0x1000 | 2149, false},
        {"dia 59172", 80, 2, 59172, true},
        {"dia 59171", 80, 2, 59171, false},
        {"dia 65380", 80, 2, 65380, true},
        {"dia 65381", 80, 2, 65381, false},
        {"estado 2", 90, 1, 2, true},
        {"estado 3", 90, 1, 3, false},
        {"reservado 113", 113, 1, 1, false},
        {"reservado 119", 119, 1, 1, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Reset for each case, because an accepted one stamps 89, and with that version the next
        // header would be accepted unread.
        GravaVersao(72);
        std::string cabecalho = CabecalhoAntigoCompleto();
        Poe<int64_t>(&cabecalho, 0, 0);   // no discount to rework: the rule alone decides
        Poe<int64_t>(&cabecalho, 8, 0);
        switch (caso.largura) {
            case 8: Poe<int64_t>(&cabecalho, caso.deslocamento, caso.valor); break;
            case 4: Poe<int32_t>(&cabecalho, caso.deslocamento, static_cast<int32_t>(caso.valor)); break;
            case 2: Poe<uint16_t>(&cabecalho, caso.deslocamento, static_cast<uint16_t>(caso.valor)); break;
            case 1: cabecalho[caso.deslocamento] = static_cast<char>(caso.valor); break;
            default: break;
        }
        // Replaces whatever the previous case left, which after an accepted one is a converted
        // file. Its backup stays, so later accepted cases take the numbered names.
        std::ofstream(Caminho(ARQ_DPL_CX_CC), std::ios::binary) << std::string(120, '\0') + cabecalho;
        EscreveArquivo<REG_DPL_CX_CI>(Caminho(ARQ_DPL_CX_CI), {Item(10000, 50000, 0)});
        EXPECT_EQ(m_dados.VerificaVersaoDados(kEmpresa), caso.aceito);
        EXPECT_EQ(Versao(), caso.aceito ? 89 : 72);
    }
}

// The coupon check still runs for a higher version, creating an empty file 1 here; what is skipped
// is the stamp, so 95 is not lowered to 89.
TEST_F(VendaroDadosVersaoTest, VersaoMaiorQueAAtualFicaComoEsta) {
    GravaVersao(95);
    ASSERT_TRUE(m_dados.VerificaVersaoDados(kEmpresa));
    EXPECT_EQ(Versao(), 95);
}

}  // namespace
