// The utility library as the till reaches it: by name through "nuvrel.dll"
// for the _JQL_ entries, by import for the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Library.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Binary mode keeps CR, LF and NUL bytes as given, which the digest and signature tests depend on.
// The stream closes on return, so the content is flushed before the library opens the file.
void Grava(const std::string& caminho, const std::string& conteudo) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

// Reads the bytes untranslated, so line endings can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Independent reference for the digests: runs the system's md5sum and keeps the first 32
// characters of its output, the hexadecimal digest ahead of the file name. The quotes allow blanks
// in the path, but a path with a single quote would end the argument early. An empty result means
// the command gave no output.
std::string Md5sum(const std::string& caminho) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("md5sum '" + caminho + "'").c_str(), "r"), pclose);
    char linha[128] = {};
    if (!p || !fgets(linha, sizeof linha, p.get())) return {};
    return std::string(linha, 32);
}

// Each test gets its own load of the library, and message boxes go to a scripted backend that
// counts them instead of waiting for a user.
class Nuvrel : public ZtRootTest {
protected:
    void SetUp() override {
        m_modulo = LoadLibraryA("nuvrel.dll");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_modulo
        // without checking it.
        ASSERT_NE(m_modulo, nullptr);
    }
    void TearDown() override {
        if (m_modulo) FreeLibrary(m_modulo);
    }
    // The cast is unchecked: F must match the signature of the exported function. A name that is
    // not found comes back as a null pointer, so tests check the result before the first call
    // where a missing entry is possible.
    template <class F>
    F Entrada(const char* nome) {
        return reinterpret_cast<F>(GetProcAddress(m_modulo, nome));
    }
    HMODULE m_modulo = nullptr;
    // Must stay declared before m_usoCaixas, which is built from it: members are initialised in
    // declaration order and destroyed in reverse.
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

// The module is loaded a second time under another spelling while the fixture still holds its own
// handle, so this load is released separately from the one in TearDown.
TEST_F(Nuvrel, CarregaPeloNomeEmQualquerCaixa) {
    HMODULE outro = LoadLibraryA("NUVREL.dll");
    ASSERT_NE(outro, nullptr);
    for (const char* nome : {"_JQL_Inicializa", "_JQL_LMF", "_JQL_IdentificacaoPAFECF", "_JQL_MeiosPagamento",
                             "_JQL_EspelhoMFD", "_JQL_ArqMFD", "_JQL_Estoque", "_JQL_TabProdutos", "_JQL_DAVs",
                             "_JQL_VendaPeriodo", "_JQL_TabIndiceTecnicoProducao", "_JQL_Movimentos",
                             "_JQL_GerarMD5_Arquivo", "_JQL_AssinarArquivo", "_JQL_DescricaoUltimoCOO",
                             "_JQL_GerarMD5_String"})
        EXPECT_NE(GetProcAddress(outro, nome), nullptr) << nome;
    FreeLibrary(outro);
}

// Known digests cover the short texts; for the binary contents the expected value is null and
// md5sum decides.
TEST_F(Nuvrel, MD5DeArquivoIgualAoDoMd5sum) {
    auto md5 = Entrada<PFN_JQL_GerarMD5_Arquivo>("_JQL_GerarMD5_Arquivo");
    ASSERT_NE(md5, nullptr);
    std::string grande;
    // 7 and 256 share no factor, so the sequence runs through all 256 byte values before
    // repeating. The 200000 bytes therefore include NUL and high bytes many times over.
    for (int i = 0; i < 200000; ++i) grande += static_cast<char>(i * 7 % 256);
    const struct {
        const char* nome;
        std::string conteudo;
        const char* esperado;   // null: md5sum's answer
    } casos[] = {
        {"vazio.txt", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc.txt", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"raposa.txt", "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"zeros.bin", std::string("a\0b", 3), nullptr},
        {"grande.bin", grande, nullptr},
    };
    for (const auto& c : casos) {
        const std::string caminho = m_root.path() + c.nome;
        Grava(caminho, c.conteudo);
        char saida[260];
        // With no zero byte in the buffer beforehand, a length of 32 below proves that the
        // function wrote the terminator itself.
        std::memset(saida, 'x', sizeof saida);
        ASSERT_TRUE(md5(caminho.c_str(), saida)) << c.nome;
        EXPECT_EQ(std::strlen(saida), 32u);
        EXPECT_EQ(std::string(saida), c.esperado ? std::string(c.esperado) : Md5sum(caminho)) << c.nome;
    }
}

TEST_F(Nuvrel, MD5DeArquivoAusenteOuPastaEhFalsoSemTocarNaSaida) {
    auto md5 = Entrada<PFN_JQL_GerarMD5_Arquivo>("_JQL_GerarMD5_Arquivo");
    ASSERT_NE(md5, nullptr);
    // Three paths that cannot be read as a file: a missing name, the test's root folder and an
    // empty path.
    for (const std::string& caminho : {m_root.path() + "nao-existe.txt", m_root.path(), std::string()}) {
        char saida[260] = "intacto";
        EXPECT_FALSE(md5(caminho.c_str(), saida)) << caminho;
        EXPECT_STREQ(saida, "intacto");
    }
    char saida[260] = {};
    EXPECT_FALSE(md5(nullptr, saida));
}

// The text digest takes no length, so it ends at the first NUL: "abc\0def" must give the digest of
// "abc".
TEST_F(Nuvrel, MD5DeTextoAtePrimeiroNulEOcultavelPorArquivoDeControle) {
    auto md5 = Entrada<PFN_JQL_GerarMD5_String>("_JQL_GerarMD5_String");
    ASSERT_NE(md5, nullptr);
    char saida[33] = {};
    md5("abc", saida);
    EXPECT_STREQ(saida, "900150983cd24fb0d6963f7d28e17f72");
    const char comNul[] = "abc\0def";
    md5(comNul, saida);
    EXPECT_STREQ(saida, "900150983cd24fb0d6963f7d28e17f72");
    md5("", saida);
    EXPECT_STREQ(saida, "d41d8cd98f00b204e9800998ecf8427e");

    // The mere presence of this file, even empty, hides one entry from GetProcAddress. The module
    // stays loaded throughout, so the lookup must notice the file appearing and disappearing; the
    // other digest entry remains visible as a control.
    Grava(m_root.path() + kNuvrelOcultaMD5String, "");
    EXPECT_EQ(GetProcAddress(m_modulo, "_JQL_GerarMD5_String"), nullptr);
    EXPECT_NE(GetProcAddress(m_modulo, "_JQL_GerarMD5_Arquivo"), nullptr);
    std::remove((m_root.path() + kNuvrelOcultaMD5String).c_str());
    EXPECT_NE(GetProcAddress(m_modulo, "_JQL_GerarMD5_String"), nullptr);
}

// The steps build on each other: signing without a key, creating the key, signing, then altering
// the signed file. The odd CR CR LF endings check that signing leaves existing line breaks alone.
TEST_F(Nuvrel, AssinaturaConfereEFalhaAposUmByteMudado) {
    auto assina = Entrada<PFN_JQL_AssinarArquivo>("_JQL_AssinarArquivo");
    ASSERT_NE(assina, nullptr);
    const std::string arquivo = m_root.path() + "Tovra ECF.txt";
    Grava(arquivo, "N1linha um\r\r\nN3linha dois\r\r\n");
    // No key named yet: nothing is signed.
    EXPECT_FALSE(assina(arquivo.c_str()));
    // The refused call must leave the file byte for byte as it was.
    EXPECT_EQ(Le(arquivo), "N1linha um\r\r\nN3linha dois\r\r\n");

    const std::string chave = m_root.path() + "chaves/assinatura.pem";
    ASSERT_TRUE(JQLGaranteChaveAssinatura(chave));
    struct stat st {};
    ASSERT_EQ(stat(chave.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The registry value is how the signing entry finds the key, since it receives only the path
    // of the file to sign.
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kNuvrelChaveRegistro, kNuvrelValorChave), chave);
    const std::string pem = Le(chave);
    EXPECT_NE(pem.find("PRIVATE KEY"), std::string::npos);
    // A second call keeps the key.
    ASSERT_TRUE(JQLGaranteChaveAssinatura(m_root.path() + "outra.pem"));
    EXPECT_EQ(Le(chave), pem);
    // The path offered in the second call must not even be created, because a key is already
    // registered.
    EXPECT_NE(stat((m_root.path() + "outra.pem").c_str(), &st), 0);

    ASSERT_TRUE(assina(arquivo.c_str()));
    const std::string assinado = Le(arquivo);
    // rfind with position 0 is a "starts with" test: the original content must remain as an
    // unchanged prefix, with the signature appended after it.
    ASSERT_EQ(assinado.rfind("N1linha um\r\r\nN3linha dois\r\r\n", 0), 0u);
    const std::string ultima = assinado.substr(std::strlen("N1linha um\r\r\nN3linha dois\r\r\n"));
    // 256 bytes make 86 groups of three, the last one incomplete, and 86 * 4 = 344 characters.
    EXPECT_EQ(ultima.size(), 344u + 2u);   // Base64 of 256 bytes, CR LF
    EXPECT_TRUE(JQLVerificaAssinaturaArquivo(arquivo));

    // Offset 0 is in the first line; 15 is in the second, which starts at 13; size - 5 is the last
    // signature character before the two '=' and the CR LF. Content and signature are thus both
    // covered.
    for (size_t posicao : {size_t{0}, size_t{15}, assinado.size() - 5}) {
        // Each round starts again from the signed text, so exactly one byte differs.
        std::string mudado = assinado;
        mudado[posicao] ^= 1;
        Grava(arquivo, mudado);
        EXPECT_FALSE(JQLVerificaAssinaturaArquivo(arquivo)) << posicao;
    }
    // A file without a final line break gets one before its signature.
    Grava(arquivo, "sem quebra");
    ASSERT_TRUE(assina(arquivo.c_str()));
    EXPECT_EQ(Le(arquivo).rfind("sem quebra\r\n", 0), 0u);
    EXPECT_TRUE(JQLVerificaAssinaturaArquivo(arquivo));
    // A missing file is not signed.
    EXPECT_FALSE(assina((m_root.path() + "nao-existe.txt").c_str()));
}

// The same key is refused at mode 0644 and accepted again at 0600, which shows that the
// permissions alone decide. The refusal must also leave the file unsigned and unchanged.
TEST_F(Nuvrel, ChaveLegivelPorOutrosNaoEhUsada) {
    auto assina = Entrada<PFN_JQL_AssinarArquivo>("_JQL_AssinarArquivo");
    const std::string chave = m_root.path() + "chave.pem";
    ASSERT_TRUE(JQLGaranteChaveAssinatura(chave));
    const std::string arquivo = m_root.path() + "lista.txt";
    Grava(arquivo, "x\r\n");
    ASSERT_EQ(chmod(chave.c_str(), 0644), 0);
    EXPECT_FALSE(assina(arquivo.c_str()));
    EXPECT_EQ(Le(arquivo), "x\r\n");
    ASSERT_EQ(chmod(chave.c_str(), 0600), 0);
    EXPECT_TRUE(assina(arquivo.c_str()));
    // A file that is no key is neither used nor replaced.
    ApagaValorRegistry(HKEY_LOCAL_MACHINE, kNuvrelChaveRegistro, kNuvrelValorChave);
    // With the registry value removed above, the call has to consider this path. While a key was
    // still registered it would keep that one, as the previous test shows, and never look at the
    // file.
    const std::string lixo = m_root.path() + "lixo.pem";
    Grava(lixo, "não é uma chave");
    // Owner-only permissions rule out the mode as the reason for refusal, leaving the content.
    chmod(lixo.c_str(), 0600);
    EXPECT_FALSE(JQLGaranteChaveAssinatura(lixo));
    EXPECT_EQ(Le(lixo), "não é uma chave");
}

// Takes the raw integer with four implied decimals: 10000 is 1,00.
CZTCurrencyEx Cy(int64_t v4) {
    CURRENCY c;
    c.int64 = v4;
    CZTCurrencyEx r(c);
    return r;
}
// Same idea with eight implied decimals: 100000000 is 1,00. Mixing up the two helpers shifts a
// value by a factor of 10000.
CZTCurrencyEx8 Cy8(int64_t v8) {
    CZTCurrencyEx8 r;
    r.SetValor(static_cast<LONGLONG>(v8));
    return r;
}

// The suffixes 8 and 4 give the implied decimals of each column. A percentage uses the same scale
// as an amount, so 1000000000 in desconto8 is 10 % when percentual is set. In the third row 10 %
// of 3,35 is 0,335, rounded to 0,34, and 3,35 - 0,34 leaves 3,01. In the sixth, a quantity of 2,5
// counts as 2, so 25,00 - 2 * 1,00 gives 23,00.
TEST(NuvrelCalculo, AplicaDescontoComoOCupom) {
    const struct {
        int64_t preco8, desconto8, quantidade4, bruto4;
        bool percentual, arredonda;
        int casas;
        int64_t total4;
    } casos[] = {
        {1000000000, 100000000, 20000, 200000, false, true, 3, 180000},     // 1,00 off 10,00 x 2 -> 18,00
        {500000000, 1000000000, 30000, 150000, true, true, 3, 135000},      // 10 % off 5,00 x 3 -> 13,50
        {335000000, 1000000000, 10000, 33500, true, true, 3, 30100},        // 0,335 -> 0,34 (half to even)
        {335000000, 1000000000, 10000, 33500, true, false, 3, 30100},       // truncating printer: same discount
        {1000000000, 12500000, 10000, 100000, false, true, 0, 98800},       // 0,125 -> 0,12
        {1000000000, 100000000, 25000, 250000, false, true, 0, 230000},     // quantity 2,5 kept at 0 decimals
        {1000000000, 0, 20000, 200000, false, true, 3, 200000},             // no discount
    };
    for (const auto& c : casos) {
        // The total is both input and output: it enters as the gross value and leaves with the
        // discount taken off, so each row needs a fresh one.
        CZTCurrencyEx total = Cy(c.bruto4);
        CJQLCalculo::AplicaDesconto(Cy8(c.preco8), total, Cy8(c.desconto8), Cy(c.quantidade4), c.arredonda,
                                    c.percentual, c.casas);
        EXPECT_EQ(total.GetValor(), c.total4) << c.preco8 << " " << c.desconto8;
    }
    // A discount beyond the total leaves 0 and says so.
    CZTCurrencyEx total = Cy(10000);
    // 5,00 off a total of 1,00: the result stops at 0 instead of going negative, and the return
    // value is the only sign of it.
    EXPECT_FALSE(CJQLCalculo::AplicaDesconto(Cy8(100000000), total, Cy8(500000000), Cy(10000), true, false, 3));
    EXPECT_EQ(total.GetValor(), 0);
}

// Discount and maximum each have their own flag for percentage or amount. When the two differ, the
// unit price links them: 1,0001 on a price of 10,00 is 10,001 %, just above a maximum of 10 %. A
// price of 0 allows no such conversion and is refused. A maximum of 0 refuses a discount but still
// accepts the absence of one.
TEST(NuvrelCalculo, ValidarDescontoPorTipoDeMaximo) {
    const struct {
        int64_t unitario8, desconto4, maximo4;
        bool percentual, maximoPercentual, aceito;
    } casos[] = {
        {1000000000, 10000, 0, false, false, false},       // maximum 0 refuses
        {1000000000, 100000, 0, true, true, false},
        {1000000000, 0, 0, false, false, true},            // no discount
        {1000000000, 100000, 100000, true, true, true},    // 10 % against 10 %
        {1000000000, 100001, 100000, true, true, false},   // more than the maximum
        {1000000000, 10000, 100000, false, true, true},    // 1,00 of 10,00 = 10 %
        {1000000000, 10001, 100000, false, true, false},
        {1000000000, 100000, 10000, true, false, true},    // 10 % of 10,00 = 1,00 per unit
        {1000000000, 100000, 9999, true, false, false},
        {1000000000, 10000, 10000, false, false, true},
        {1000000000, 10001, 10000, false, false, false},
        {1000000000, -1, 10000, false, false, false},      // negative
        {0, 10000, 100000, false, true, false},            // no unit value
    };
    // The quantity stays at 1,0000 in every row, so only the unit price, the discount, the maximum
    // and the two flags vary.
    for (const auto& c : casos)
        EXPECT_EQ(CJQLCalculo::ValidarDesconto(Cy8(c.unitario8), Cy(10000), Cy(c.desconto4), Cy(c.maximo4),
                                               c.percentual, c.maximoPercentual),
                  c.aceito)
            << c.desconto4 << " " << c.maximo4 << " " << c.percentual << c.maximoPercentual;
}

// Inputs come first in each row, then the four results. In the fixed IPI row the price becomes
// 10,00 + 0,50 = 10,50, the quantity 1,5 is cut to 1, and so the total is 10,50 with 0,50 of IPI.
TEST(NuvrelCalculo, ValoresDoItemComIPI) {
    const struct {
        int64_t preco8, ipiFixo4, quantidade4, desconto4;
        uint16_t aliquota;
        uint8_t casasPreco, casasQtd, percentual, ipiNoPreco, porAliquota;
        int64_t precoSai8, descontoSai4, totalSai4, ipiSai4;
    } casos[] = {
        // plain: 10,00 x 2, 1,00 off each
        {1000000000, 0, 20000, 10000, 0, 2, 3, 0, 0, 0, 1000000000, 20000, 180000, 0},
        // 10 % off 5,00 x 3
        {500000000, 0, 30000, 100000, 0, 2, 3, 1, 0, 0, 500000000, 15000, 135000, 0},
        // IPI by rate 10 % in the price: 10,00 -> 11,00; IPI 2,00 for 2
        {1000000000, 0, 20000, 0, 1000, 2, 3, 0, 1, 1, 1100000000, 0, 220000, 20000},
        // fixed IPI 0,50 in the price; quantity 1,5 kept at 0 decimals -> 1
        {1000000000, 5000, 15000, 0, 0, 2, 0, 0, 1, 0, 1050000000, 0, 105000, 5000},
        // IPI not in the price: price kept, IPI still reported
        {1000000000, 0, 10000, 0, 1000, 2, 3, 0, 0, 1, 1000000000, 0, 100000, 10000},
        // 3-decimal price truncated: 2,9999 -> 2,999; 0,333 x 2,999 = 0,998667 -> 1,00
        {299990000, 0, 3330, 0, 0, 3, 3, 0, 0, 0, 299900000, 0, 10000, 0},
    };
    for (const auto& c : casos) {
        // Zeroed for each row, so no result can be left over from the row before.
        REG_JQLCALCULO_VALOR_ITEM_CUPOM r{};
        // This field is overwritten by the calculation: it goes in as the plain price and comes
        // out truncated to its decimals and, when ipiNoPreco is set, with the IPI added.
        r.vValorUnitario8 = c.preco8;
        r.vValorIPIFixo = c.ipiFixo4;
        r.vQuantidade = c.quantidade4;
        // A per-unit discount, or a percentage when cDescontoEmPercentual is set: 100000 then
        // means 10 %. The result for the whole item arrives in vValorDescItem.
        r.vValorDescUnit = c.desconto4;
        // The rate has two implied decimals: 1000 is 10 %.
        r.iAliquotaIPI = c.aliquota;
        r.cCasasPreco = c.casasPreco;
        r.cCasasQuantidade = c.casasQtd;
        r.cDescontoEmPercentual = c.percentual;
        r.cIPINoPreco = c.ipiNoPreco;
        r.cIPIPorAliquota = c.porAliquota;
        ASSERT_TRUE(CJQLCalculo::CalcularValoresItemCupom(&r));
        EXPECT_EQ(r.vValorUnitario8, c.precoSai8) << c.preco8;
        EXPECT_EQ(r.vValorDescItem, c.descontoSai4) << c.preco8;
        EXPECT_EQ(r.vValorTotal, c.totalSai4) << c.preco8;
        EXPECT_EQ(r.vValorTotalIPI, c.ipiSai4) << c.preco8;
    }
    EXPECT_FALSE(CJQLCalculo::CalcularValoresItemCupom(nullptr));
}

// Covers padding on both sides, cutting, width 0 and control characters. Each control character
// becomes one blank and none is dropped: the seven bytes of "A\r\nB\tC\x7f" stay seven, and one
// more blank fills the width of 8.
TEST(NuvrelTexto, FormataCampoDaExatamenteALargura) {
    const struct {
        std::string texto;
        uint16_t largura;
        bool direita, zeros;
        std::string esperado;
    } casos[] = {
        {"AÇÚCAR", 10, false, false, "AÇÚCAR    "},
        {"AÇÚCAR", 10, true, false, "    AÇÚCAR"},
        {"123", 6, true, true, "000123"},
        {"123", 6, false, true, "123000"},
        {"CAFÉ COM LEITE", 4, false, false, "CAFÉ"},
        {"", 3, false, false, "   "},
        {"ÀÉÎÕÜ", 5, true, true, "ÀÉÎÕÜ"},
        {"abc", 0, false, false, ""},
        // Control characters never reach a fixed-width line.
        {"MD-5: AB\nTotal", 12, false, false, "MD-5: AB Tot"},
        {"A\r\nB\tC\x7f", 8, false, false, "A  B C  "},
        {std::string("X\0Y", 3), 4, true, false, " X Y"},
    };
    for (const auto& c : casos) {
        const std::string r = CJQLGenerica::FormataCampo(c.texto, c.largura, c.direita, c.zeros);
        // Checked apart from the text, because the byte count is what keeps the columns of a
        // fixed-width line in place.
        EXPECT_EQ(r.size(), c.largura);
        EXPECT_EQ(r, c.esperado);
    }
    // The accented rows above rely on this. In UTF-8 the letter would take two bytes, and a width
    // of 4 would cut "CAFÉ" in the middle of its last letter.
    EXPECT_EQ(std::string("Ç").size(), 1u);   // one CP1252 byte per accented letter
}

// Dates are plain day counts and months plain month counts: from 949 to 2148 are 1199 months,
// which is 99 years and 11 months, from 01/1927 to 12/2026. A value of 0 is not a valid date and
// gives an empty text.
TEST(NuvrelTexto, DatasEHoras) {
    EXPECT_EQ(MontaData(65363, false), "14/12/2026");
    EXPECT_EQ(MontaData(65363, true), "14/12/26");
    EXPECT_EQ(MontaData(28856, false), "01/01/1927");
    EXPECT_EQ(MontaData(0, false), "");
    EXPECT_EQ(MontaHora(102030, true), "10:20:30");
    EXPECT_EQ(MontaHora(102030, false), "10:20");
    EXPECT_EQ(MontaHora(0, true), "00:00:00");
    EXPECT_EQ(MontaHora(235959, true), "23:59:59");
    // Hour 24 lies above the upper limit of 235959, so this is refused before the digits are
    // split.
    EXPECT_EQ(MontaHora(246000, true), "");
    EXPECT_EQ(MontaHora(-1, false), "");
    EXPECT_EQ(MontaMesAno(2148, false), "12/2026");
    EXPECT_EQ(MontaMesAno(949, false), "01/1927");
    EXPECT_EQ(MontaMesAno(0, false), "");
    EXPECT_EQ(ConverteHoraLongParaUSHORT(102030), 620);
    // The last minute of the day: 23 * 60 + 59, with the 59 seconds dropped.
    EXPECT_EQ(ConverteHoraLongParaUSHORT(235959), 1439);
}

// The lookups share one pointer, so the unknown code 11 must actively replace the text left by
// code 8 with an empty one.
TEST_F(Nuvrel, DescricoesDosTiposDeCOO) {
    auto descricao = Entrada<PFN_JQL_DescricaoUltimoCOO>("_JQL_DescricaoUltimoCOO");
    ASSERT_NE(descricao, nullptr);
    const char* texto = nullptr;
    descricao(5, &texto);
    EXPECT_STREQ(texto, "Cupom Fiscal - Abertura");
    descricao(32, &texto);
    EXPECT_STREQ(texto, "Fechamento Dia - ERRO Existe Impressoras");
    descricao(8, &texto);
    EXPECT_STREQ(texto, "Redução Z");
    descricao(11, &texto);
    EXPECT_STREQ(texto, "");
    descricao(1, nullptr);   // nothing to fill: no crash
}

// Without a printer the first four reports fail silently, while the later ones fail with a
// message. The box count is cumulative, so the order of the calls matters: it must still be 0
// before the first report that warns, then rise by one each time.
TEST_F(Nuvrel, RelatoriosSemImpressoraNaoImprimem) {
    auto inicializa = Entrada<PFN_JQL_Inicializa>("_JQL_Inicializa");
    ASSERT_NE(inicializa, nullptr);
    inicializa("DEMO", 1, 7);
    EXPECT_FALSE(Entrada<PFN_JQL_Relatorio>("_JQL_IdentificacaoPAFECF")());
    EXPECT_FALSE(Entrada<PFN_JQL_Relatorio>("_JQL_MeiosPagamento")());
    EXPECT_FALSE(Entrada<PFN_JQL_LMF>("_JQL_LMF")(1));
    EXPECT_FALSE(JQImprimeParametrizacao(1, 1));
    EXPECT_EQ(m_caixas->count(), 0u);
    // A PAF-ECF file not built here says so once.
    EXPECT_FALSE(Entrada<PFN_JQL_Relatorio>("_JQL_DAVs")());
    EXPECT_EQ(m_caixas->count(), 1u);
    // A fiscal file whose dialog cannot be shown (no Qt application) says so too.
    EXPECT_FALSE(Entrada<PFN_JQL_Relatorio>("_JQL_Estoque")());
    EXPECT_EQ(m_caixas->count(), 2u);
}

// The reports on a recording printer: found by name, opened, printed, closed.
class NuvrelComImpressora : public Nuvrel {
protected:
    // The fake printer is removed while the library is still loaded; the base class releases the
    // module afterwards.
    void TearDown() override {
        m_instalada.reset();
        Nuvrel::TearDown();
    }
    // resultados maps a printer function slot to the code it returns, which lets a test make a
    // chosen step fail: the tests use 1 for failure and 0 for success. The ASSERTs here only leave
    // this helper; the calling test carries on after a failure.
    void Instala(std::map<int, int32_t> resultados = {}) {
        m_instalada = std::make_unique<ImpressoraFalsaInstalada>("Bematech MP-4000 TH FI", "Bematech", resultados);
        ASSERT_TRUE(InicializaImpressoraFiscal());
        m_impressora = m_instalada->atual();
        ASSERT_NE(m_impressora, nullptr);
    }
    std::unique_ptr<ImpressoraFalsaInstalada> m_instalada;
    // Not owned: it points into the installation held by m_instalada and is invalid once that is
    // reset.
    CImpressoraFalsa* m_impressora = nullptr;
};

// Slots 43, 75 and 76 open the report, print and close it. The test compares their positions in
// the recorded list of calls.
TEST_F(NuvrelComImpressora, RelatorioGerencialImpressoEhVerdadeiro) {
    Instala();
    EXPECT_TRUE(Entrada<PFN_JQL_Relatorio>("_JQL_IdentificacaoPAFECF")());
    const auto& c = m_impressora->m_chamadas;
    // Gives the first call of a slot, or the size of the list when it was never called. That is
    // why 76 is also compared with the size below: the whole chain then proves that all three
    // calls took place, in order.
    auto posicao = [&](int slot) { return std::find(c.begin(), c.end(), slot) - c.begin(); };
    EXPECT_LT(posicao(43), posicao(75));   // opened before printing
    EXPECT_LT(posicao(75), posicao(76));   // printed before closing
    EXPECT_LT(posicao(76), static_cast<long>(c.size()));
    EXPECT_TRUE(JQImprimeParametrizacao(1, 2));
}

// Two failures in turn: first only closing fails, which must still make the report count as not
// printed; then closing works again and opening fails.
TEST_F(NuvrelComImpressora, FalhaAoFecharNaoContaComoImpresso) {
    Instala({{76, 1}});
    EXPECT_FALSE(Entrada<PFN_JQL_Relatorio>("_JQL_IdentificacaoPAFECF")());
    m_impressora->m_resultados[76] = 0;
    m_impressora->m_resultados[43] = 1;
    // Forgets the calls of the first report, which did print; otherwise they would spoil the count
    // of slot 75 below.
    m_impressora->m_chamadas.clear();
    EXPECT_FALSE(JQImprimeParametrizacao(1, 2));
    // After a failed opening nothing may be sent for printing.
    EXPECT_EQ(std::count(m_impressora->m_chamadas.begin(), m_impressora->m_chamadas.end(), 75), 0);
}

// The clock is fixed before the call so that the current month does not depend on the day the test
// runs. Slot 69 is the printer's part of this report.
TEST_F(NuvrelComImpressora, LeituraDaMemoriaFiscalDoMesNaImpressora) {
    ZTClockOverride relogio(14, 12, 2026, 10, 20, 30);
    Instala();
    EXPECT_TRUE(Entrada<PFN_JQL_LMF>("_JQL_LMF")(1));
    const auto& c = m_impressora->m_chamadas;
    EXPECT_NE(std::find(c.begin(), c.end(), 69), c.end());
    // The same slot now reports an error, which must reach the caller as false.
    m_impressora->m_resultados[69] = 1;
    EXPECT_FALSE(Entrada<PFN_JQL_LMF>("_JQL_LMF")(0));
}

}  // namespace
