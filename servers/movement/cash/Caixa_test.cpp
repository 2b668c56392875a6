/*
 * Tests that drive a cash register server through its calls and then check the bytes it leaves in
 * the day files of a temporary company folder. One fixture sets up the company, the central
 * database, a session and a fake number service, and builds the sample coupons and the expected
 * header image. Most tests use the server class in this process; a derived fixture runs them
 * through a separate program activated over COM, so both routes can be compared. Record 0 of the
 * header, item, tax, instalment and cheque files is a block of zeros, so position n starts at n
 * times the record size. The expected offsets, digests and error codes are written out as
 * literals, so a change of record layout or key text shows up as a failed comparison.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/cash/CaixaBase.h"
#include "servers/movement/cash/ZTJQ_Caixa.h"
#include "servers/shell/ServidorLocal.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/pradex/ServicoNotas.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

// Codes compared exactly in the tests: the first answers a refused argument, the second a call
// made without a company, either before Inicializa or with an empty name.
const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);
const HRESULT kSemEmpresa = static_cast<HRESULT>(0x8004081Bu);

// A scripted notes-number service: counts the NSUs it hands out and keeps
// the requests it got.
struct NotasFalso {
    // Guards the fields below against calls that reach the fake from another thread; the tests
    // themselves read the fields without it, after the call under test has returned.
    std::mutex m;
    uint32_t proximo = 1;
    int criados = 0;
    // While this holds a failure code, SolicitaNSU records the request, returns the code and hands
    // out no number, so proximo stays where it was.
    HRESULT falhaNSU = S_OK;
    std::vector<REG_NOTAS_PEDIDO_NSU> pedidos;
    std::vector<REG_NOTAS_INICIALIZACAO> inicializacoes;
};
// Global because the fake is registered by its type alone: a test gets no pointer to the instance
// the server creates and can only look at what that instance leaves here.
NotasFalso g_notas;

class CServicoNotasFalso final : public IZTServicoNotas {
public:
    CServicoNotasFalso() {
        std::lock_guard t(g_notas.m);
        // Counts instances, not requests, which lets a test prove that a coupon already carrying
        // its number does not create the service.
        ++g_notas.criados;
    }
    HRESULT Inicializa(const REG_NOTAS_INICIALIZACAO& r) override {
        std::lock_guard t(g_notas.m);
        g_notas.inicializacoes.push_back(r);
        return S_OK;
    }
// Stamps out the stubs Reservado02 to Reservado25. Token pasting keeps the leading zero, so X(02)
// gives Reservado02. A stub answers E_NOTIMPL, so a call outside the two scripted methods comes
// back as a failure.
#define X(k) \
    HRESULT Reservado##k() override { return E_NOTIMPL; }
    X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19)
    X(20) X(21) X(22) X(23) X(24) X(25)
#undef X
    HRESULT SolicitaNSU(const REG_NOTAS_PEDIDO_NSU& p, REG_NOTAS_RESPOSTA_NSU* r) override {
        std::lock_guard t(g_notas.m);
        // Recorded before the failure check, so a refused request still counts in pedidos.
        g_notas.pedidos.push_back(p);
        if (FAILED(g_notas.falhaNSU)) return g_notas.falhaNSU;
        r->lNSU = g_notas.proximo++;
        return S_OK;
    }
};

// Writes a value's raw bytes at an offset of an expected image. Callers name T explicitly, because
// its size decides how many bytes are laid down, and must keep off plus that size inside the
// string, as nothing is checked here. memcpy also copes with offsets that are not aligned for T.
template <class T>
void Poe(std::string& d, size_t off, T v) {
    std::memcpy(d.data() + off, &v, sizeof v);
}

// Fixture for the tests in this process. The company must be registered and the central database
// prepared before the session is opened, since Liga passes both the company name and the session
// to Inicializa.
class Caixa : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        ASSERT_TRUE(m_central.Prepara(ZtBackendTeste::sqlite));
        m_sessao = PreparaEmpresaComSessao("LOJA", {3, 1});
        // Zero means no session was opened; stopping here spares the test a string of misleading
        // failures later on.
        ASSERT_NE(m_sessao, 0);
        // g_notas outlives the fixture, so its counters, scripted failure and recorded requests
        // are put back by hand; otherwise a test would see numbers handed out in an earlier one.
        g_notas.proximo = 1;
        g_notas.criados = 0;
        g_notas.falhaNSU = S_OK;
        g_notas.pedidos.clear();
        g_notas.inicializacoes.clear();
        ZtComRegistraClasse<IZTServicoNotas, CServicoNotasFalso>(CLSID_ZTServicoNotas);
    }
    // The registration belongs to the process, not to the fixture object, so it has to be undone
    // explicitly.
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTServicoNotas); }

    // Initialises with an accepted build number. An ASSERT inside a helper leaves only the helper,
    // so after a failure here the calling test still runs on with an object that has no company.
    void Liga(CZTJQ_Caixa& cx) { ASSERT_EQ(cx.Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK); }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }

    // An item of quantity 1.0000, stored as 10000 with four decimals, so the unit value equals the
    // final value. Both values carry eight decimals: 250000000 stands for 2.50. The tax pointer
    // stays zero, which asks for a new pair.
    static tagREG_JQ_CX_CIPS Item(uint32_t produto, int64_t final8, const char* tag = "") {
        tagREG_JQ_CX_CIPS i;
        // Clears padding and unused fields too, so that stray bytes cannot reach the stored record
        // and upset the byte comparisons.
        std::memset(&i, 0, sizeof i);
        i.regPosProduto.lPonteiroProduto = produto;
        i.vQuantidade = 10000;
        i.vValorUnitario = final8;
        i.vValorFinalVenda = final8;
        std::strncpy(i.cComplemento, tag, 15);
        return i;
    }
    // CCF 7, COO 1234, GNF 0, total 12.5000, on 5 March 2014.
    static tagREG_JQ_CX_CCPS Cupom() {
        tagREG_JQ_CX_CCPS c;
        // Clears just the fixed base part. The derived type also holds vectors, whose internals
        // must not be overwritten with zeros.
        std::memset(static_cast<tagREG_JQ_CX_CCPS_FIXO*>(&c), 0, sizeof(tagREG_JQ_CX_CCPS_FIXO));
        c.lNumeroCCF = 7;
        c.lNumeroCupom = 1234;
        c.vValorTotal = 125000;
        c.iPonteiroECF = 2;
        // The movement date picks the day files, so 5 March 2014 leads to names beginning with
        // 140305.
        c.iDataMovimento = MontaDMA(5, 3, 2014);
        c.iDataEmissao = c.iDataMovimento;
        return c;
    }

    // Cupom() with items of products 42 (2.50) and 43 (10.00), one instalment
    // of 12.50 paid by two cheques, and a consumer name of 25 characters,
    // of which the interface field holds 21.
    static tagREG_JQ_CX_CCPS CupomCompleto() {
        tagREG_JQ_CX_CCPS c = Cupom();
        const std::string nome = "ABCDEFGHIJKLMNOPQRSTUVWXY";
        // Copies exactly as many characters as the field holds, without a terminating zero: A to U
        // fill it and V to Y are dropped.
        std::memcpy(c.szNomeConsumidor, nome.data(), sizeof c.szNomeConsumidor);
        c.pRegItensCXps = {Item(42, 250000000, "A"), Item(43, 1000000000, "B")};
        // The count travels beside the vector and has to agree with it; a count without a list is
        // refused, as ArgumentosRecusadosNadaMuda shows. The instalment and cheque counts below
        // follow the same pattern.
        c.iQtdItens = 2;
        tagREG_JQ_CX_CPPS p;
        std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
        p.vValorParcela = 125000;
        p.iPonteiroFormaPgto = 3;
        tagREG_JQ_CX_CP_CHQPS q;
        std::memset(&q, 0, sizeof q);
        // The two cheques add up to the instalment: 60000 + 65000 = 125000, which is 12.5000.
        q.vValorCheque = 60000;
        std::strcpy(q.cCidade, "Curitiba");
        // Copied before the cheque number is set, so both cheques carry the city but the second
        // alone has a number.
        tagREG_JQ_CX_CP_CHQPS q2 = q;
        q2.vValorCheque = 65000;
        std::strcpy(q2.cNrCheque, "000123");
        p.pRegChequesParcelasCXps = {q, q2};
        p.iQtdCHQ = 2;
        c.pRegParcelasCXps = {p};
        c.iQtdParcelas = 1;
        return c;
    }
    // The header record of Cupom() with two items and one instalment, its
    // name the 21 characters "ABCDEFGHIJKLMNOPQRSTU", the digest in small letters.
    static std::string CabecalhoEsperado() {
        // Starts from 208 zero bytes and fills in just the fields the sample coupon sets. Whatever
        // is not written here is thereby expected to be zero in the file.
        std::string r(208, '\0');
        Poe<int64_t>(r, 24, 125000);
        Poe<uint32_t>(r, 48, 1234);
        Poe<uint32_t>(r, 52, 7);
        Poe<uint32_t>(r, 60, 1);  // first item
        Poe<uint32_t>(r, 64, 1);  // first instalment
        Poe<uint16_t>(r, 98, MontaDMA(5, 3, 2014));
        Poe<uint16_t>(r, 102, 2);
        Poe<uint16_t>(r, 106, 2);
        Poe<uint16_t>(r, 108, 1);
        // The digest takes bytes 137 to 168. It is spelled out as a literal instead of being
        // computed, so an altered key text or digest routine cannot change both sides at once.
        std::memcpy(r.data() + 137, "3a78f5c9915fcd2749e950778f2cccff", 32);
        std::memcpy(r.data() + 176, "ABCDEFGHIJKLMNOPQRSTU", 21);
        return r;
    }

    // Pins the clock to 14 December 2026, 9:05. The day files still begin with 140305, because
    // their name follows the coupon's date and not the clock.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    ZtBaseTeste m_central;
    int32_t m_sessao = 0;
    std::string m_pasta;
};

// The name is year, month and day with two digits each, then the two-letter type: 5 March 2014
// with CC gives 140305CC.DAT. The century is dropped, so 1927 becomes 27. A zero date has no file
// and gives an empty name.
TEST(CaixaNomes, DiasDoArquivo) {
    struct {
        uint16_t d, m, a;
        const char* tipo;
        const char* nome;
    } casos[] = {{5, 3, 2014, "CC", "140305CC.DAT"}, {31, 12, 2026, "CC", "261231CC.DAT"},
                 {1, 1, 1927, "CC", "270101CC.DAT"}, {9, 10, 2000, "PC", "001009PC.DAT"}};
    for (const auto& k : casos) EXPECT_EQ(NomeArquivoDiaCaixa(MontaDMA(k.d, k.m, k.a), k.tipo), k.nome);
    EXPECT_EQ(NomeArquivoDiaCaixa(0, "CC"), "");
}

// The tax is the value with eight decimals times the rate in hundredths of a percent, divided by
// 100000000, which leaves four decimals. 1000000000 times 165 gives 1650, or 0.1650 on 10.00.
// Exact halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5 gives 4.
TEST(CaixaImposto, ArredondaMetadeParaPar) {
    struct {
        int64_t valor8;
        int64_t taxaCY;
        int64_t imposto;
    } casos[] = {{1000000000, 16500, 1650}, {1500000, 10000, 2}, {500000, 10000, 0}, {2500000, 10000, 2},
                 {3500000, 10000, 4}};
    for (const auto& k : casos)
        EXPECT_EQ(CCaixaBase::CalculaImposto(k.valor8, CCaixaBase::AliquotaCentesimos(k.taxaCY)), k.imposto)
            << k.valor8;
    // The rate is cut, not rounded, when its last two decimals go: 16599 becomes 165 and not 166.
    EXPECT_EQ(CCaixaBase::AliquotaCentesimos(16599), 165);
    EXPECT_EQ(CCaixaBase::AliquotaCentesimos(76000), 760);
}

// The key texts are what the stored digests are computed over, so a change of a single character
// would make existing records read as altered.
TEST_F(Caixa, ChaveDoCabecalhoEDoItem) {
    REG_CX_CC_DISCO cc{};
    cc.lNumeroCCF = 7;
    cc.lNumeroCupom = 1234;
    cc.vValorTotal = 125000;
    // Splits into 000007, 001234, 000000, then the low 32 bits of the total as 00000000125000 and
    // the high 32 bits as 0.
    EXPECT_EQ(CCaixaBase::ChaveCabecalho(cc), "000007001234000000000000001250000");
    cc.vValorTotal = -125000;
    // The two halves are printed as separate signed numbers. For -125000 the low half reads
    // -125000 and the high half -1; the minus sign comes on top of the fourteen digits.
    EXPECT_EQ(CCaixaBase::ChaveCabecalho(cc), std::string("000007") + "001234" + "000000" + "-00000000125000" + "-1");
    REG_CX_CI_DISCO ci{};
    ci.lPonteiroProduto = 42;
    ci.vQuantidade = 10000;
    ci.vValorUnitario = 250000000;
    ci.vValorFinalVenda = 250000000;
    // Quantity and unit value each give a low and a high half of fourteen digits. Of the final
    // value only the low half enters the key, without padding.
    EXPECT_EQ(CCaixaBase::ChaveItem(ci), std::string("000042") + "00000000010000" + "00000000000000" + "00000250000000" + "00000000000000" + "250000000");
}

// The key texts are printed by hand; printf of the formats the digests were
// defined with is the expectation, over values of every sign and length.
TEST_F(Caixa, ChavesComoOPrintfDosFormatos) {
    // The values sit around the padding widths and the limits of 32 bits: 999999 just fills six
    // digits and 1000000 overflows them, which printf prints in full. The smallest value is
    // written as a subtraction because 2147483648 does not fit an int.
    const int32_t valores[] = {0, 1, -1, 7, 999999, 1000000, -999999, 123456789, -123456789, 2147483647,
                               -2147483647 - 1, 99999999, -42};
    // Joins two halves into one 64-bit amount. The low half passes through uint32_t first;
    // widening a negative number directly would spread its sign over the high half.
    const auto cy = [](int32_t baixo, int32_t alto) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(alto)) << 32) |
                                    static_cast<uint32_t>(baixo));
    };
    const size_t n = std::size(valores);
    for (size_t a = 0; a < n; ++a) {
        // Different steps through the same list mix signs and lengths within one key. For a = 0
        // the six values are 0, 7, 1000000, 123456789, 99999999 and -42.
        const int32_t v1 = valores[a], v2 = valores[(a + 3) % n], v3 = valores[(a + 5) % n];
        const int32_t v4 = valores[(a + 7) % n], v5 = valores[(a + 11) % n], v6 = valores[(a + 12) % n];
        REG_CX_CC_DISCO cc{};
        cc.lNumeroCCF = static_cast<uint32_t>(v1);
        cc.lNumeroCupom = static_cast<uint32_t>(v2);
        cc.lNumeroGNF = static_cast<uint32_t>(v3);
        cc.vValorTotal = cy(v4, v5);
        char esperado[128];
        std::snprintf(esperado, sizeof esperado, "%.6i%.6i%.6i%.14i%i", v1, v2, v3, v4, v5);
        EXPECT_EQ(CCaixaBase::ChaveCabecalho(cc), esperado);

        REG_CX_CI_DISCO ci{};
        ci.lPonteiroProduto = static_cast<uint32_t>(v1);
        ci.vQuantidade = cy(v2, v3);
        ci.vValorUnitario = cy(v4, v5);
        // The high half v1 is put in on purpose although the format below has no place for it:
        // ChaveItem must ignore the upper 32 bits of the final value.
        ci.vValorFinalVenda = cy(v6, v1);
        std::snprintf(esperado, sizeof esperado, "%.6i%.14i%.14i%.14i%.14i%i", v1, v2, v3, v4, v5, v6);
        EXPECT_EQ(CCaixaBase::ChaveItem(ci), esperado);
    }
}

// Writes one full coupon and checks the five day files field by field, then reads it back.
// Positions link the files: a header points to its first item and first instalment, an item to its
// tax pair, an instalment to its first cheque.
TEST_F(Caixa, ImagemDeUmCupom) {
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = CupomCompleto();
    // Replaces the product rate lookup, so the taxes do not depend on rows in the central
    // database. The answer is a raw buffer: PIS rate at 16 and its code at 36, COFINS rate at 52
    // and its code at 72. Rates have four decimals here, so 16500 is 1.65 percent.
    cx.Base().DefineConsultaPisCofins([](bool, const uint8_t*, uint8_t* r) {
        const int64_t pis = 16500, cofins = 76000;
        const uint16_t cstPis = 1, cstCofins = 2;
        std::memcpy(r + 16, &pis, 8);
        std::memcpy(r + 36, &cstPis, 2);
        std::memcpy(r + 52, &cofins, 8);
        std::memcpy(r + 72, &cstCofins, 2);
        return S_OK;
    });
    int32_t pos = -1;
    // Position 0 asks for a new header. In an empty day it lands at 1, after the zero record,
    // hence 416 bytes below.
    ASSERT_EQ(cx.GravaCX(0, c, 77, &pos), S_OK);
    EXPECT_EQ(pos, 1);

    const std::string cc = Arquivo("140305CC.DAT");
    ASSERT_EQ(cc.size(), 416u);
    EXPECT_EQ(cc.substr(0, 208), std::string(208, '\0'));
    const std::string esperado = CabecalhoEsperado();
    const std::string registro = cc.substr(208);
    // The digest comes from nuvrel.dll; the case of its letters is its own.
    std::string digest = registro.substr(137, 32);
    for (char& ch : digest) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(digest, "3a78f5c9915fcd2749e950778f2cccff");
    std::string semDigest = registro;
    // Puts the expected digest back over the stored one, whose letter case may differ, so that the
    // remaining bytes can be compared in one go.
    std::memcpy(semDigest.data() + 137, "3a78f5c9915fcd2749e950778f2cccff", 32);
    EXPECT_EQ(semDigest, esperado);

    const std::string ci = Arquivo("140305CI.DAT");
    ASSERT_EQ(ci.size(), 3 * 208u);
    EXPECT_EQ(LeCampo<uint32_t>(ci, 208 + 68), 42u);
    EXPECT_EQ(LeCampo<int32_t>(ci, 208 + 84), 1);
    // A tax pair takes two consecutive records, PIS and then COFINS. The first item's pair fills 1
    // and 2, so the second item points to 3, and the file has five records with the zero one.
    EXPECT_EQ(LeCampo<int32_t>(ci, 416 + 84), 3);
    EXPECT_EQ(ci[208 + 120], 'A');
    EXPECT_EQ(ci[208 + 136 + 30] != 0, true);
    // An item keeps 31 letters of its digest, from byte 136 to 166, and a zero in place of the
    // last; a header keeps all 32.
    EXPECT_EQ(ci[208 + 136 + 31], 0);

    const std::string pc = Arquivo("140305PC.DAT");
    ASSERT_EQ(pc.size(), 5 * 44u);
    // The second item: 10.0000 at 1.65 % and 7.6 %.
    EXPECT_EQ(LeCampo<int64_t>(pc, 3 * 44 + 0), 1650);
    EXPECT_EQ(LeCampo<int64_t>(pc, 3 * 44 + 8), 1000000000);
    EXPECT_EQ(LeCampo<uint16_t>(pc, 3 * 44 + 20), 165);
    EXPECT_EQ(LeCampo<uint16_t>(pc, 3 * 44 + 22), 1);
    EXPECT_EQ(pc[3 * 44 + 24], 0);
    EXPECT_EQ(LeCampo<int64_t>(pc, 4 * 44 + 0), 7600);
    EXPECT_EQ(LeCampo<uint16_t>(pc, 4 * 44 + 22), 2);
    EXPECT_EQ(pc[4 * 44 + 24], 1);

    const std::string cp = Arquivo("140305CP.DAT");
    ASSERT_EQ(cp.size(), 2 * 64u);
    EXPECT_EQ(LeCampo<int64_t>(cp, 64), 125000);
    // The instalment names its first cheque and how many there are: the two are found at positions
    // 1 and 2 of the cheque file.
    EXPECT_EQ(LeCampo<uint32_t>(cp, 64 + 20), 1u);
    EXPECT_EQ(LeCampo<uint16_t>(cp, 64 + 24), 2);
    const std::string cq = Arquivo("140305CQ.DAT");
    ASSERT_EQ(cq.size(), 3 * 352u);
    EXPECT_EQ(LeCampo<int64_t>(cq, 352), 60000);
    // The explicit length of 9 takes the zero after the name into the comparison, which shows that
    // the city ends there.
    EXPECT_EQ(cq.substr(352 + 14, 9), std::string("Curitiba\0", 9));

    // Read back: the name with 20 characters, the digest genuine.
    REG_CX_CC_DISCO d;
    std::memcpy(&d, registro.data(), 208);
    tagREG_JQ_CX_CCPS lido;
    cx.Base().ConverteCabecalhoLeitura(&d, &lido);
    // The record stores 21 characters with no terminator. The converted field needs one, so U is
    // given up on reading.
    EXPECT_EQ(std::string(lido.szNomeConsumidor), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(lido.iDataMovimento, MontaDMA(5, 3, 2014));
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
    REG_JQ_PIS_COFINS_ITEM_PS par;
    ASSERT_EQ(cx.LePisCofins(KEY_PIS_COFINS{MontaDMA(5, 3, 2014), 3}, &par), S_OK);
    EXPECT_EQ(par.pis.vImposto, 1650);
    EXPECT_EQ(par.cofins.bPisOuCofins, 1);
    EXPECT_NE(Arquivo("JQCXLog.dat").find(""), std::string::npos);
}

// Decides when a stored digest counts as genuine. With the digest routine present, the digest must
// match the current key text or the upgrade's key text, in either letter case. Without the routine
// there is nothing to compute, so an empty digest passes and a filled one does not.
TEST_F(Caixa, VereditosDoDigest) {
    CCaixaBase base;
    ASSERT_EQ(base.Inicializa("LOJA", 1, m_sessao), S_OK);
    ASSERT_TRUE(base.TemRotinaDigest());
    tagREG_JQ_CX_CCPS c = Cupom();
    REG_CX_CC_DISCO d;
    base.ConverteCabecalhoGravacao(&c, &d);
    tagREG_JQ_CX_CCPS lido;
    auto veredito = [&](const REG_CX_CC_DISCO& x) {
        base.ConverteCabecalhoLeitura(&x, &lido);
        return int(lido.cChaveMD5EhValida);
    };
    EXPECT_EQ(veredito(d), 1);
    REG_CX_CC_DISCO mudado = d;
    // Flips one bit of the total, 125000 to 125256, and leaves the digest alone, as an edit of the
    // stored record would.
    mudado.vValorTotal ^= 0x100;
    EXPECT_EQ(veredito(mudado), 0);
    REG_CX_CC_DISCO maiusculo = d;
    for (char& ch : maiusculo.cChaveMD5) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(veredito(maiusculo), 1);
    REG_CX_CC_DISCO vazio = d;
    std::memset(vazio.cChaveMD5, 0, 32);
    EXPECT_EQ(veredito(vazio), 0);
    REG_CX_CC_DISCO curto = d;
    // A header digest short of its last letter fails, although an item stored with 31 letters
    // passes further down.
    curto.cChaveMD5[31] = 0;
    EXPECT_EQ(veredito(curto), 0);
    // The upgrade's key text.
    REG_CX_CC_DISCO atualizado = d;
    // Room for 32 letters and the closing zero; the copy into the record takes the letters without
    // the zero.
    char md5[33] = {};
    base.GeraDigestMD5(CCaixaBase::ChaveCabecalhoAtualizacao(d).c_str(), md5);
    std::memcpy(atualizado.cChaveMD5, md5, 32);
    EXPECT_EQ(veredito(atualizado), 1);

    tagREG_JQ_CX_CIPS i = Item(42, 250000000);
    REG_CX_CI_DISCO di;
    base.ConverteItemGravacao(&i, &di);
    tagREG_JQ_CX_CIPS il;
    base.ConverteItemLeitura(&di, &il);
    EXPECT_EQ(il.cChaveMD5EhValida, 1);
    std::memset(md5, 0, sizeof md5);
    base.GeraDigestMD5(CCaixaBase::ChaveItemAtualizacao(di).c_str(), md5);
    std::memcpy(di.cChaveMD5, md5, 32);
    base.ConverteItemLeitura(&di, &il);
    EXPECT_EQ(il.cChaveMD5EhValida, 1);
    // The quantity is part of the item's key, so changing it after the digest was stored must turn
    // the verdict.
    di.vQuantidade = 20000;
    base.ConverteItemLeitura(&di, &il);
    EXPECT_EQ(il.cChaveMD5EhValida, 0);

    // Routine hidden: only an empty stored digest is genuine.
    base.Finaliza();
    // The marker file has to exist before the next object is initialised, as that object is
    // expected to start without the routine. The earlier object is finished first.
    std::ofstream(m_root.path() + kNuvrelOcultaMD5String) << "x";
    CCaixaBase semRotina;
    ASSERT_EQ(semRotina.Inicializa("LOJA", 1, m_sessao), S_OK);
    ASSERT_FALSE(semRotina.TemRotinaDigest());
    semRotina.ConverteCabecalhoLeitura(&vazio, &lido);
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
    semRotina.ConverteCabecalhoLeitura(&d, &lido);
    EXPECT_EQ(lido.cChaveMD5EhValida, 0);
}

// Covers refusals that must happen before anything is written: the folder stays empty after the
// first one, and later the header file keeps its exact bytes.
TEST_F(Caixa, ArgumentosRecusadosNadaMuda) {
    CZTJQ_Caixa antes;
    int32_t pos = 0;
    EXPECT_EQ(antes.GravaCX(0, Cupom(), 1, &pos), kSemEmpresa);
    // The build number is judged before the company: 1306 and 0 are refused although the company
    // name is valid, and neither call leaves the object initialised.
    EXPECT_EQ(antes.Inicializa("LOJA", 1, 1, 1306), static_cast<HRESULT>(0x8004075Du));
    EXPECT_EQ(antes.Inicializa("LOJA", 1, 1, 0), static_cast<HRESULT>(0x8004075Du));
    EXPECT_EQ(antes.Inicializa("", 1, 1, kCompilacaoCaixa), kSemEmpresa);

    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.iQtdItens = 1;  // no list
    EXPECT_EQ(cx.GravaCX(0, c, 1, &pos), kArgumento);
    std::set<std::string> vazio, depois;
    ListaArquivos(m_pasta, depois);
    EXPECT_EQ(depois, vazio);

    c = Cupom();
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);
    const std::string cc = Arquivo("140305CC.DAT");
    // One header exists, so 2 lies past the end and -1 is no position at all.
    for (int32_t p : {-1, 2}) EXPECT_EQ(cx.GravaCX(p, c, 1, &pos), kArgumento) << p;
    tagREG_JQ_CX_CCPS outro = Cupom();
    outro.lNumeroCupom = 999;
    // A rewrite must carry the coupon already stored at that position; a different coupon number
    // may not take over another coupon's place.
    EXPECT_EQ(cx.GravaCX(1, outro, 1, &pos), kArgumento);
    EXPECT_EQ(Arquivo("140305CC.DAT"), cc);
    // The same coupon rewrites its header.
    c.vValorRecebido = 130000;
    ASSERT_EQ(cx.GravaCX(1, c, 1, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(LeCampo<int64_t>(Arquivo("140305CC.DAT"), 208 + 32), 130000);

    // A pending upgrade refuses writers.
    std::ofstream(m_pasta + "JQATUVER.DAT") << "x";
    EXPECT_EQ(cx.GravaCX(0, c, 1, &pos), static_cast<HRESULT>(0x80040821u));
}

// Follows tax pairs through appending, rewriting and damage. Position 0 appends, and a pair is
// addressed by its first record, so the valid positions are odd: 1, 3, 5 and so on.
TEST_F(Caixa, ParesPisCofins) {
    CZTJQ_Caixa cx;
    Liga(cx);
    const uint16_t dia = MontaDMA(5, 3, 2014);
    REG_JQ_PIS_COFINS_ITEM_PS par;
    std::memset(&par, 0, sizeof par);
    par.pis.vImposto = 11;
    par.cofins.vImposto = 22;
    // A value that is neither 0 nor 1 goes in on purpose. The stored byte must be 1, so the server
    // sets the marker of the COFINS half itself.
    par.cofins.bPisOuCofins = 0xFF;
    KEY_PIS_COFINS k{};
    ASSERT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &k), S_OK);
    EXPECT_EQ(k.iDMA, dia);
    EXPECT_EQ(k.lPos, 1u);
    EXPECT_EQ(Arquivo("140305PC.DAT")[2 * 44 + 24], 1);
    for (int n = 0; n < 4; ++n) ASSERT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &k), S_OK);
    // Five pairs now stand at 1, 3, 5, 7 and 9, two records each.
    EXPECT_EQ(k.lPos, 9u);
    par.pis.vImposto = 77;
    ASSERT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 7}, par, &k), S_OK);
    EXPECT_EQ(k.lPos, 7u);
    REG_JQ_PIS_COFINS_ITEM_PS lido;
    ASSERT_EQ(cx.LePisCofins(KEY_PIS_COFINS{dia, 7}, &lido), S_OK);
    EXPECT_EQ(lido.pis.vImposto, 77);
    EXPECT_EQ(lido.cofins.vImposto, 22);
    const std::string pc = Arquivo("140305PC.DAT");
    // Record 10 exists, but it is the COFINS half of the pair at 9. Accepting it as a start would
    // straddle two pairs.
    EXPECT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 10}, par, &k), kArgumento);
    EXPECT_EQ(Arquivo("140305PC.DAT"), pc);
    // A torn end no writer of this server left (bytes past the last pair, or
    // the last pair cut): no pair is read or written, not even over the cut
    // one, which an acknowledged item points to.
    const HRESULT kIncompleto = static_cast<HRESULT>(0x80043E96u);
    // The whole file is 11 records of 44 bytes, 484 in all; the damaged ones are 514 and 454
    // bytes, neither a multiple of 44. Even the intact pairs at 1 and 7 are then refused.
    for (const std::string& rasgado : {pc + std::string(30, 'x'), pc.substr(0, pc.size() - 30)}) {
        std::ofstream(m_pasta + "140305PC.DAT", std::ios::binary | std::ios::trunc) << rasgado;
        EXPECT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &k), kIncompleto);
        EXPECT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 7}, par, &k), kIncompleto);
        EXPECT_EQ(cx.LePisCofins(KEY_PIS_COFINS{dia, 1}, &lido), kIncompleto);
        EXPECT_EQ(Arquivo("140305PC.DAT"), rasgado);
    }
    // Whole again, the next pair lands after the last.
    std::ofstream(m_pasta + "140305PC.DAT", std::ios::binary | std::ios::trunc) << pc;
    ASSERT_EQ(cx.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &k), S_OK);
    EXPECT_EQ(k.lPos, 11u);
    EXPECT_EQ(Arquivo("140305PC.DAT").size(), 13u * 44u);
}

// Manual sale records live in their own file and are tied to a coupon header by position; writing
// one also stores its position in that header.
TEST_F(Caixa, InformacaoRVM) {
    CZTJQ_Caixa cx;
    Liga(cx);
    int32_t pos = 0;
    ASSERT_EQ(cx.GravaCX(0, Cupom(), 1, &pos), S_OK);
    REG_JQ_CX_INFO_RVM_PS r;
    std::memset(&r, 0, sizeof r);
    uint32_t p = 0;
    // The record is still all zeros, without a coupon pointer or a date, so there is no header it
    // could belong to.
    EXPECT_EQ(cx.GravaInfoRVM(0, r, &p), kArgumento);
    r.lPonteiroCupom = 1;
    r.iDataNota = MontaDMA(5, 3, 2014);
    r.lNumeroInicial = 10;
    r.lNumeroFinal = 20;
    ASSERT_EQ(cx.GravaInfoRVM(0, r, &p), S_OK);
    EXPECT_EQ(p, 1u);
    EXPECT_EQ(LeCampo<uint32_t>(Arquivo("140305CC.DAT"), 208 + 172), 1u);
    REG_JQ_CX_INFO_RVM_PS lido;
    ASSERT_EQ(cx.LeInfoRVM(1, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroFinal, 20u);
    // Position 0 means that no record is attached: the call succeeds and clears the output, wiping
    // the 20 read just before.
    ASSERT_EQ(cx.LeInfoRVM(0, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroFinal, 0u);
    EXPECT_EQ(cx.GravaInfoRVM(3, r, &p), kArgumento);
    r.lPonteiroCupom = 5;
    // The date leads to a day file that exists, but header 5 lies beyond its single coupon, which
    // gives the past-the-end code and not the argument one.
    EXPECT_EQ(cx.GravaInfoRVM(0, r, &p), static_cast<HRESULT>(0x80043E95u));
}

// A number is requested when cGerarNSU is set and the header has none yet. The request comes after
// the items are written and before the header, so a failure at either step adds no header.
TEST_F(Caixa, NSUDoServicoDeNotas) {
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.cGerarNSU = 1;
    c.iPonteiroFilial = 4;
    int32_t pos = 0;
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);
    ASSERT_EQ(g_notas.pedidos.size(), 1u);
    EXPECT_EQ(g_notas.pedidos[0].lChaveIntegracao, 268u);
    EXPECT_EQ(g_notas.pedidos[0].iPonteiroFilial, 4);
    EXPECT_EQ(std::string(g_notas.inicializacoes[0].cEmpresa), "LOJA");
    // The number handed out by the fake ends up in the header at byte 80.
    EXPECT_EQ(LeCampo<uint32_t>(Arquivo("140305CC.DAT"), 208 + 80), 1u);

    // A header with an NSU creates no service.
    c.lNrSeqUnico = 55;
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);
    EXPECT_EQ(g_notas.criados, 1);
    EXPECT_EQ(LeCampo<uint32_t>(Arquivo("140305CC.DAT"), 2 * 208 + 80), 55u);

    // A failing request: no header, the failure logged.
    c.lNrSeqUnico = 0;
    g_notas.falhaNSU = static_cast<HRESULT>(0x80040005u);
    EXPECT_EQ(cx.GravaCX(0, c, 1, &pos), static_cast<HRESULT>(0x80040005u));
    // Still the zero record and the two earlier headers. The log line below breaks the code
    // 0x80040005 into severity 1, facility 4 and code 5.
    EXPECT_EQ(Arquivo("140305CC.DAT").size(), 3 * 208u);
    EXPECT_NE(Arquivo("JQCXLog.dat").find("CCaixaBase::GravaCX: erro solicitar NSU. SEV=1, FAC=4, COD=5\r\n"),
              std::string::npos);

    // A failing item write asks for no NSU.
    g_notas.falhaNSU = S_OK;
    // The count already includes the refused request, so it is compared before and after instead
    // of with a fixed number.
    const size_t pedidos = g_notas.pedidos.size();
    c.pRegItensCXps = {Item(1, 100000000)};
    c.iQtdItens = 1;
    cx.Base().DefineConsultaPisCofins([](bool, const uint8_t*, uint8_t*) { return E_FAIL; });
    EXPECT_EQ(cx.GravaCX(0, c, 1, &pos), E_FAIL);
    EXPECT_EQ(g_notas.pedidos.size(), pedidos);
}

// A tax pointer sent by the caller is honoured only if the pair belongs to the coupon being
// rewritten; otherwise one coupon could overwrite another's taxes.
TEST_F(Caixa, RegravacaoReusaSoParesDoCupom) {
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.pRegItensCXps = {Item(1, 100000000)};
    c.iQtdItens = 1;
    int32_t pos = 0;
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);  // pair at 1
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);  // second coupon, pair at 3
    // The first coupon's item carries its own pair and rewrites it; a stale
    // pointer to the other coupon's pair gets a new one.
    c.pRegItensCXps[0].lPonteiroPisCofins = 1;
    ASSERT_EQ(cx.GravaCX(1, c, 1, &pos), S_OK);
    // Same size as before the rewrite: the zero record plus two pairs, so the pair at 1 was
    // reused.
    EXPECT_EQ(Arquivo("140305PC.DAT").size(), 5 * 44u);
    c.pRegItensCXps[0].lPonteiroPisCofins = 3;
    ASSERT_EQ(cx.GravaCX(1, c, 1, &pos), S_OK);
    EXPECT_EQ(Arquivo("140305PC.DAT").size(), 7 * 44u);
    const std::string ci = Arquivo("140305CI.DAT");
    // Rewriting adds new item records instead of replacing old ones. Items 1 and 2 come from the
    // two coupons, 3 and 4 from the two rewrites, and item 4 points to the new pair at 5.
    EXPECT_EQ(LeCampo<int32_t>(ci, 4 * 208 + 84), 5);
}

// A rewrite in which a second item repeats the first item's pointer: each
// stored pair serves one item, and the repeated pointer gets a pair of its
// own from its item's values (the first item's pair is not overwritten).
TEST_F(Caixa, RegravacaoNaoDaUmParADoisItens) {
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.pRegItensCXps = {Item(1, 100000000), Item(2, 300000000)};
    c.iQtdItens = 2;
    int32_t pos = 0;
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);   // pairs at 1 and 3
    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(cx.LeCX(pos, MontaDMA(5, 3, 2014), &lido), S_OK);
    ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
    ASSERT_EQ(lido.pRegItensCXps[0].lPonteiroPisCofins, 1);
    ASSERT_EQ(lido.pRegItensCXps[1].lPonteiroPisCofins, 3);
    // Makes both items claim the pair at 1, as a caller copying an item without clearing its
    // pointer would.
    lido.pRegItensCXps[1].lPonteiroPisCofins = lido.pRegItensCXps[0].lPonteiroPisCofins;
    ASSERT_EQ(cx.GravaCX(pos, lido, 1, &pos), S_OK);
    ASSERT_EQ(cx.LeCX(pos, MontaDMA(5, 3, 2014), &lido), S_OK);
    ASSERT_EQ(lido.pRegItensCXps.size(), 2u);
    const int32_t p0 = lido.pRegItensCXps[0].lPonteiroPisCofins;
    const int32_t p1 = lido.pRegItensCXps[1].lPonteiroPisCofins;
    EXPECT_EQ(p0, 1);
    EXPECT_NE(p1, p0);
    // Each item's pair holds its own base.
    const int64_t bases[] = {100000000, 300000000};
    for (int k = 0; k < 2; ++k) {
        REG_JQ_PIS_COFINS_ITEM_PS par;
        ASSERT_EQ(cx.LePisCofins(KEY_PIS_COFINS{MontaDMA(5, 3, 2014),
                                                static_cast<uint32_t>(lido.pRegItensCXps[k].lPonteiroPisCofins)},
                                 &par),
                  S_OK);
        EXPECT_EQ(par.pis.vBaseCalculo, bases[k]) << k;
        EXPECT_EQ(par.cofins.vBaseCalculo, bases[k]) << k;
    }
}

// Runs calls that succeed and calls that fail, and checks after each one that the six day file
// objects are closed again, so an early return on an error path cannot leave a file open.
TEST_F(Caixa, NenhumArquivoFicaAberto) {
    CZTJQ_Caixa cx;
    Liga(cx);
    const uint16_t dia = MontaDMA(5, 3, 2014);
    const HRESULT kAlemDoFim = static_cast<HRESULT>(0x80043E95u);
    int32_t pos = 0;
    uint32_t p = 0;
    KEY_PIS_COFINS k{};
    REG_JQ_PIS_COFINS_ITEM_PS par{};
    REG_JQ_CX_INFO_RVM_PS rvm{};
    REG_JQ_CX_INFO_RVM_PS longe{};
    longe.iDataNota = dia;
    // Header 9 does not exist in this day, which makes the manual sale fail at the header lookup.
    longe.lPonteiroCupom = 9;
    tagREG_JQ_CX_CCPS comItens = Cupom();
    comItens.pRegItensCXps = {Item(1, 100000000)};
    comItens.iQtdItens = 1;
    const HRESULT kSemArquivo = static_cast<HRESULT>(0x80043EB7u);
    const HRESULT kNaoPermitido = static_cast<HRESULT>(0x80040820u);
    tagREG_JQ_CX_CCPS lido;
    tagREG_FITLRO_JQ_CX_CCPS filtro{}, saidaFiltro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;
    filtro.iPonteiroECF = 2;
    tagREG_PTRS_JQ_CXCCPS ponteiros;
    tagREG_TAB_JQ_CX_CCPS tabela;
    tagREG_JQ_CX_CP_CHQPS cheque{};
    cheque.lPosFisica = 1;
    // A named call with its expected answer. The rows depend on their order: the first stores the
    // coupon the reads use, the positions row fills the list the next row consumes, and the coupon
    // must be marked before its cancellation can be refused. The lambdas capture by reference, so
    // results carry over from row to row.
    struct Caso {
        const char* nome;
        std::function<HRESULT()> chamada;
        HRESULT esperado;
    } casos[] = {
        {"coupon", [&] { return cx.GravaCX(0, comItens, 1, &pos); }, S_OK},
        {"bad position", [&] { return cx.GravaCX(-1, Cupom(), 1, &pos); }, kArgumento},
        {"pair", [&] { return cx.GravaPisCofins(KEY_PIS_COFINS{dia, 0}, par, &k); }, S_OK},
        {"pair past the end", [&] { return cx.GravaPisCofins(KEY_PIS_COFINS{dia, 50}, par, &k); }, kArgumento},
        {"read pair", [&] { return cx.LePisCofins(KEY_PIS_COFINS{dia, 1}, &par); }, S_OK},
        {"read past the end", [&] { return cx.LePisCofins(KEY_PIS_COFINS{dia, 90}, &par); }, kAlemDoFim},
        {"manual sale of no header", [&] { return cx.GravaInfoRVM(0, longe, &p); }, kAlemDoFim},
        {"read manual sale", [&] { return cx.LeInfoRVM(1, &rvm); }, S_OK},
        {"branch flag", [&] { return cx.SetLerFilial(1); }, S_OK},
        {"branch flag off", [&] { return cx.SetLerFilial(0); }, S_OK},
        {"read coupon", [&] { return cx.LeCX(1, dia, &lido); }, S_OK},
        {"read past the last coupon", [&] { return cx.LeCX(9, dia, &lido); }, kAlemDoFim},
        {"coupon by number", [&] { return cx.LeCXNrCupom(1234, 2, dia, &lido); }, S_OK},
        {"positions", [&] { return cx.BuscaPonteiros(filtro, &ponteiros); }, S_OK},
        {"coupons of positions", [&] { return cx.BuscaRegistros(dia, ponteiros, &tabela); }, S_OK},
        {"period", [&] { return cx.BuscaCuponsPeriodo(filtro, &tabela); }, S_OK},
        {"stock check", [&] { return cx.VerificaIntegracoesES(filtro, &saidaFiltro); }, S_OK},
        {"withdraw a cheque of no day", [&] { return cx.RetirarChequeCX(dia + 1, cheque); }, kSemArquivo},
        {"mark", [&] { return cx.MarcarCupomIntegradoFN(dia, 2, 1234, 1); }, S_OK},
        {"cancel a marked coupon", [&] { return cx.CancelarCX(dia, 2, 1234, 1, &pos); }, kNaoPermitido},
    };
    CBolvarControleArquivo& a = cx.Base().Arquivos();
    for (const Caso& c : casos) {
        EXPECT_EQ(c.chamada(), c.esperado) << c.nome;
        for (CJQArquivo* f : std::initializer_list<CJQArquivo*>{a.Cabecalho(), a.Item(), a.Parcela(), a.Cheque(),
                                                                a.PisCofins(), a.InfoRVM()})
            EXPECT_FALSE(f->EstaAberto()) << c.nome;
    }
    EXPECT_EQ(cx.Finaliza(), S_OK);
}

}  // namespace

namespace {

// The program Bolvar, started on demand by the client's activation.
class Bolvar : public Caixa {
protected:
    void SetUp() override {
        Caixa::SetUp();
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
        ASSERT_EQ(RegistraServidor(InfoBolvar(), ZtBinDir() + "Bolvar"), S_OK);
    }
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
        Caixa::TearDown();
    }
};

// Repeats basic calls through the activated program and expects the same codes, positions and
// bytes as from the class used directly.
TEST_F(Bolvar, PeloSocketComoNoProcesso) {
    std::unique_ptr<IZTJQ_Caixa> cx;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &cx), S_OK);
    int32_t pos = 0;
    EXPECT_EQ(cx->GravaCX(0, Cupom(), 1, &pos), kSemEmpresa);
    EXPECT_EQ(cx->Inicializa("LOJA", 1, 1, 1306), static_cast<HRESULT>(0x8004075Du));
    ASSERT_EQ(cx->Inicializa("LOJA", 1, m_sessao, kCompilacaoCaixa), S_OK);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.pRegItensCXps = {Item(42, 250000000, "A")};
    c.iQtdItens = 1;
    ASSERT_EQ(cx->GravaCX(0, c, 1, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(cx->GravaCX(-1, c, 1, &pos), kArgumento);
    const std::string cc = Arquivo("140305CC.DAT");
    ASSERT_EQ(cc.size(), 416u);

    // The same coupon in process gives the same header, digest included.
    CZTJQ_Caixa local;
    Liga(local);
    // The next day gives the local copy its own files, so its positions also start at 1 and can
    // match those written through the program.
    c.iDataMovimento = c.iDataEmissao = MontaDMA(6, 3, 2014);
    ASSERT_EQ(local.GravaCX(0, c, 1, &pos), S_OK);
    std::string outro = Arquivo("140306CC.DAT");
    // Only the date at byte 98 should differ, so it is set back before comparing. The digest needs
    // no such care, as the header's key text contains no date.
    Poe<uint16_t>(outro, 208 + 98, MontaDMA(5, 3, 2014));
    EXPECT_EQ(outro, cc);
    KEY_PIS_COFINS k{};
    REG_JQ_PIS_COFINS_ITEM_PS par{};
    ASSERT_EQ(cx->GravaPisCofins(KEY_PIS_COFINS{MontaDMA(5, 3, 2014), 0}, par, &k), S_OK);
    // The coupon's item already took the pair at 1 and 2, so this one starts at 3.
    EXPECT_EQ(k.lPos, 3u);
    tagREG_JQ_CX_CCPS lido;
    ASSERT_EQ(cx->LeCX(1, MontaDMA(5, 3, 2014), &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 1234u);
    ASSERT_EQ(lido.pRegItensCXps.size(), 1u);
    EXPECT_STREQ(lido.pRegItensCXps[0].cComplemento, "A");
    tagREG_JQ_CX_CCPS porNumero;
    ASSERT_EQ(cx->LeCXNrCupom(1234, 2, MontaDMA(5, 3, 2014), &porNumero), S_OK);
    EXPECT_EQ(porNumero.lPosFisica, 1u);
    tagREG_HV_HISTORICO_VENDAS_ECFPS historico{};
    EXPECT_EQ(cx->LeHistoricoVendas({}, &historico), S_OK);
    EXPECT_EQ(cx->Finaliza(), S_OK);
}

}  // namespace

namespace {

// Damages one day file at a time and expects the write to be refused before either file changes,
// then checks that positions continue correctly once the file is whole.
TEST_F(Caixa, CaudaRasgadaNaoDesalinhaOsRegistros) {
    CZTJQ_Caixa cx;
    Liga(cx);
    tagREG_JQ_CX_CCPS c = Cupom();
    c.pRegItensCXps = {Item(1, 100000000)};
    c.iQtdItens = 1;
    int32_t pos = 0;
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);
    const auto planta = [&](const char* nome) {
        std::ofstream f(m_pasta + nome, std::ios::app | std::ios::binary);
        // 100 bytes are less than one 208-byte record, so the file no longer ends on a record
        // boundary.
        f << std::string(100, 'x');
    };
    // A torn item file or header file that no writer of this server left is
    // an error: nothing is written over it or after it, in any day file.
    for (const char* nome : {"140305CI.DAT", "140305CC.DAT"}) {
        SCOPED_TRACE(nome);
        const std::string inteiro = Arquivo(nome);
        planta(nome);
        const std::string cabecalhos = Arquivo("140305CC.DAT");
        const std::string itens = Arquivo("140305CI.DAT");
        EXPECT_EQ(cx.GravaCX(0, c, 1, &pos), static_cast<HRESULT>(0x80043E96u));
        EXPECT_EQ(Arquivo("140305CC.DAT"), cabecalhos);
        // Also holds when the header file is the torn one: the refusal comes before the items are
        // appended, so no items are left without a header.
        EXPECT_EQ(Arquivo("140305CI.DAT"), itens);
        // Characters 6 and 7 of the name are the file type, so the extra 100 bytes are expected
        // just in the round that damages the CC file.
        EXPECT_EQ(Arquivo("140305CC.DAT").size(), 2 * 208u + (nome[6] == 'C' && nome[7] == 'C' ? 100 : 0));
        std::ofstream(m_pasta + nome, std::ios::binary | std::ios::trunc) << inteiro;
    }
    // Whole again, the next coupon lands after the first, its item after the first's.
    ASSERT_EQ(cx.GravaCX(0, c, 1, &pos), S_OK);
    EXPECT_EQ(pos, 2);
    const std::string cc = Arquivo("140305CC.DAT");
    const std::string ci = Arquivo("140305CI.DAT");
    EXPECT_EQ(cc.size(), 3 * 208u);
    EXPECT_EQ(ci.size(), 3 * 208u);
    // The new header points to item 2, and that record holds product 1: the position was counted
    // in whole records.
    EXPECT_EQ(LeCampo<uint32_t>(cc, 2 * 208 + 60), 2u);
    EXPECT_EQ(LeCampo<uint32_t>(ci, 2 * 208 + 68), 1u);
}

}  // namespace

namespace {

// The byte image of the five day files of one coupon written by this process
// through Bolvar, with the product rates that Bolvar reads from the central
// database.
TEST_F(Bolvar, ImagemDosCincoArquivos) {
    {
        // The block ends the life of this database object before the server is activated and reads
        // the rates itself.
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        for (int produto : {42, 43}) {
            const long long p = produto;
            // The PIS row is stored for branch 0 and the COFINS row for branch 1. The coupon is of
            // branch 1 and both taxes are expected, so a row of branch 0 serves it too. Rates are
            // kept in hundredths here: 165 is 1.65 percent.
            base.Sessao() << "INSERT INTO pis_cofins (empresa, tipo, ponteiro, filial, data_inicio, data_fim,"
                             " tipo_contribuicao, aliquota, cst) VALUES ('LOJA', 'P', :p, 0, 0, 0, 0, 165, 1)",
                soci::use(p);
            base.Sessao() << "INSERT INTO pis_cofins (empresa, tipo, ponteiro, filial, data_inicio, data_fim,"
                             " tipo_contribuicao, aliquota, cst) VALUES ('LOJA', 'P', :p, 1, 0, 0, 1, 760, 2)",
                soci::use(p);
        }
    }
    std::unique_ptr<IZTJQ_Caixa> cx;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &cx), S_OK);
    ASSERT_EQ(cx->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    tagREG_JQ_CX_CCPS c = CupomCompleto();
    c.iPonteiroFilial = 1;
    int32_t pos = 0;
    ASSERT_EQ(cx->GravaCX(0, c, m_sessao, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(cx->Finaliza(), S_OK);
    cx.reset();

    // The digests come from nuvrel.dll; the case of their letters is its own.
    auto minusculas = [](std::string s, size_t de, size_t n) {
        for (size_t k = de; k < de + n; ++k) s[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
        return s;
    };
    EXPECT_EQ(minusculas(Arquivo("140305CC.DAT"), 208 + 137, 32), std::string(208, '\0') + CabecalhoEsperado());

    // Starting from zeros makes the whole file part of the check: a byte written outside the
    // fields below would fail.
    std::string ci(3 * 208, '\0');
    struct {
        uint32_t produto;
        int64_t valor8;
        int32_t par;
        const char* complemento;
        const char* digest31;
    } itens[] = {{42, 250000000, 1, "A", "178a1c168218c81659864e1768aa4c4"},
                 {43, 1000000000, 3, "B", "8b014db10fdd7695098705c54bacec8"}};
    for (size_t k = 0; k < 2; ++k) {
        const size_t b = (k + 1) * 208;
        Poe<int64_t>(ci, b + 0, 10000);
        Poe<int64_t>(ci, b + 8, itens[k].valor8);
        Poe<int64_t>(ci, b + 32, itens[k].valor8);
        Poe<uint32_t>(ci, b + 68, itens[k].produto);
        Poe<int32_t>(ci, b + 84, itens[k].par);
        ci[b + 120] = itens[k].complemento[0];
        std::memcpy(ci.data() + b + 136, itens[k].digest31, 31);
    }
    // The inner call treats the digest of item 1 and the outer one that of item 2, 31 letters
    // each.
    EXPECT_EQ(minusculas(minusculas(Arquivo("140305CI.DAT"), 208 + 136, 31), 416 + 136, 31), ci);

    // 2.5 at 1.65 % is 0.04125: 0.0412 (half to even); at 7.6 % 0.19.
    std::string pc(5 * 44, '\0');
    struct {
        int64_t imposto, base;
        uint16_t aliquota, cst;
        uint8_t cofins;
    } pares[] = {{412, 250000000, 165, 1, 0},
                 {1900, 250000000, 760, 2, 1},
                 {1650, 1000000000, 165, 1, 0},
                 {7600, 1000000000, 760, 2, 1}};
    // Item k owns the records 2k + 1 and 2k + 2, so the list runs PIS and COFINS of product 42,
    // then the same for product 43.
    for (size_t k = 0; k < 4; ++k) {
        const size_t b = (k + 1) * 44;
        Poe<int64_t>(pc, b + 0, pares[k].imposto);
        Poe<int64_t>(pc, b + 8, pares[k].base);
        Poe<uint16_t>(pc, b + 20, pares[k].aliquota);
        Poe<uint16_t>(pc, b + 22, pares[k].cst);
        pc[b + 24] = static_cast<char>(pares[k].cofins);
    }
    EXPECT_EQ(Arquivo("140305PC.DAT"), pc);

    std::string cp(2 * 64, '\0');
    Poe<int64_t>(cp, 64 + 0, 125000);
    Poe<uint32_t>(cp, 64 + 20, 1);
    Poe<uint16_t>(cp, 64 + 24, 2);
    Poe<uint16_t>(cp, 64 + 26, 3);
    EXPECT_EQ(Arquivo("140305CP.DAT"), cp);

    // Cheque 2 begins at 704, twice 352. Its number at byte 212 is filled there alone, because the
    // first cheque has none.
    std::string cq(3 * 352, '\0');
    Poe<int64_t>(cq, 352 + 0, 60000);
    std::memcpy(cq.data() + 352 + 14, "Curitiba", 8);
    Poe<int64_t>(cq, 704 + 0, 65000);
    std::memcpy(cq.data() + 704 + 14, "Curitiba", 8);
    std::memcpy(cq.data() + 704 + 212, "000123", 6);
    EXPECT_EQ(Arquivo("140305CQ.DAT"), cq);

    // Read back: the name with 20 characters, the digest genuine.
    REG_CX_CC_DISCO d;
    // Skips the zero record and copies the header at position 1.
    std::memcpy(&d, Arquivo("140305CC.DAT").data() + 208, 208);
    CCaixaBase base;
    ASSERT_EQ(base.Inicializa("LOJA", 3, m_sessao), S_OK);
    tagREG_JQ_CX_CCPS lido;
    base.ConverteCabecalhoLeitura(&d, &lido);
    EXPECT_EQ(std::string(lido.szNomeConsumidor), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
}

}  // namespace

namespace {

// A coupon header that holds only zero bytes (a day file grown by a crash
// before its bytes were written, or zeroed by a damaged disk) is no coupon:
// reading it, and every search of its day, answers the incomplete-record
// error as a torn record does, and the server's log names the file and the
// position. The coupons beside it still read.
TEST_F(Bolvar, CabecalhoZeradoEErroComoRegistroRasgado) {
    const uint16_t dia = MontaDMA(5, 3, 2014);
    std::unique_ptr<IZTJQ_Caixa> cx;
    ASSERT_EQ(CoCreateInstance<IZTJQ_Caixa>(CLSID_ZTJQ_Caixa, nullptr, CLSCTX_LOCAL_SERVER, &cx), S_OK);
    ASSERT_EQ(cx->Inicializa("LOJA", 3, m_sessao, kCompilacaoCaixa), S_OK);
    int32_t pos = 0;
    ASSERT_EQ(cx->GravaCX(0, Cupom(), m_sessao, &pos), S_OK);
    ASSERT_EQ(pos, 1);
    {
        std::ofstream f(m_pasta + "140305CC.DAT", std::ios::app | std::ios::binary);
        // Exactly one record of zeros: the file length stays a multiple of 208, so a check of the
        // length alone would not notice anything.
        f << std::string(208, '\0');
    }
    tagREG_JQ_CX_CCPS outro = Cupom();
    outro.lNumeroCupom = 1235;
    outro.lNumeroCCF = 8;
    ASSERT_EQ(cx->GravaCX(0, outro, m_sessao, &pos), S_OK);
    // The zeroed record keeps its place. The new coupon goes after it, at 3, and does not fill
    // position 2.
    ASSERT_EQ(pos, 3);

    // The code joins the common prefix with the record error: 16022 is 0x3E96, giving 0x80043E96.
    // The log names the same error in decimal.
    const HRESULT kIncompleto = static_cast<HRESULT>(0x80040000u | ZTARQ_REGISTRO_INCOMPLETO);
    tagREG_JQ_CX_CCPS lido;
    EXPECT_EQ(cx->LeCX(2, dia, &lido), kIncompleto);
    // The output is cleared on failure, so the caller does not mistake leftovers for a coupon.
    EXPECT_EQ(lido.lNumeroCupom, 0u);
    EXPECT_EQ(cx->LeCXFisco(2, dia, &lido), kIncompleto);
    EXPECT_NE(Arquivo("JQCXLog.dat").find("Posicao 2, Erro: 16022"), std::string::npos) << Arquivo("JQCXLog.dat");
    ASSERT_EQ(cx->LeCX(1, dia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 1234u);
    ASSERT_EQ(cx->LeCX(3, dia, &lido), S_OK);
    EXPECT_EQ(lido.lNumeroCupom, 1235u);

    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = filtro.iDataInicial = filtro.iDataFinal = dia;
    tagREG_TAB_JQ_CX_CCPS tabela;
    // One bad header fails the whole search, and the result is empty although coupons 1 and 3 can
    // be read: a partial list would look like a complete day.
    EXPECT_EQ(cx->BuscaCuponsPeriodo(filtro, &tabela), kIncompleto);
    EXPECT_EQ(tabela.iQtd, 0);
    EXPECT_TRUE(tabela.RegCXCCPs.empty());
    tagREG_PTRS_JQ_CXCCPS posicoes;
    EXPECT_EQ(cx->BuscaPonteiros(filtro, &posicoes), kIncompleto);
    EXPECT_TRUE(posicoes.pPonteiros.empty());
    EXPECT_EQ(cx->Finaliza(), S_OK);
}

}  // namespace
