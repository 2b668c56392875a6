/*
 * Exercises CMestreBase by storing records through its Grava calls, reading them back through the
 * matching Le calls and comparing the raw bytes of the company's data files. Record fields are set
 * and checked by byte offset inside cDados, so the offsets used by the builder functions and by
 * the assertions have to agree. In the files a slot of one record's length precedes record 1, so
 * record n starts at n times the record size and a file with one record is two records long.
 * MestreLojas prepares the central database, the session, the fixed clock and the fake cash server
 * that most of these cases share. Coupon answers come from a script written before the call under
 * test, while the midnight case replaces the real time source instead.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/testing/CaixaFalso.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/master/TabrinNomesArquivos.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

// The low 16 bits, 0x081A, are 2074, the number the comments below use for a refused argument.
const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);

// A company with its master record, a user and a session, and the fake
// cash server; the store object is initialised.
class MestreLojas : public ZtRootTest {
protected:
    // The order matters: the company, its branches and the user exist before the session is
    // created for them, and the session before Inicializa takes it. The result of the first
    // Inicializa is not checked; the second, made once Grava has stored a zeroed master record,
    // must give S_OK.
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 2, 'Norte', 'AM')";
        UsuarioCentral u;
        u.codigo = 1;
        u.nome = "CAIXA";
        ASSERT_TRUE(GravaUsuarioCentral(base, u));
        ASSERT_TRUE(LiberaEmpresaUsuario(base, 1, "LOJA"));
        m_sessao = CriaSessao(base, "LOJA", 1);
        RegistraCaixaFalso();
        ZeraChamadasCaixaFalso();
        m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre);
        _REG_JQ_MESTREPS r{};
        ASSERT_EQ(m_base.Grava(r), S_OK);
        ASSERT_EQ(m_base.Inicializa("LOJA", 1, m_sessao, kCompilacaoMestre), S_OK);
    }
    // Takes the fake class out of the COM registration so that it does not stay registered for
    // later tests in the same process.
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTJQ_Caixa); }
    // Opening the stream truncates the file, so a call replaces the whole script and an empty text
    // clears it. The temporary stream closes at the end of the statement, which puts the text on
    // disk before the next server call.
    void Roteiro(const std::string& texto) { std::ofstream(m_root.path() + "caixa_falso.txt") << texto; }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }

    // Fixes the time at 14/12/2026 09:05. It is declared before m_base, so it is set up first and
    // destroyed last, and calls that default to the current day work on a known date.
    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    int32_t m_sessao = 0;
    CMestreBase m_base;
};

// Builds a summary whose count at offset 108 is taken from the list, so the two agree unless a
// test overwrites one afterwards. The emission day is the movement day plus one: 9500 gives 9501
// at offset 110.
_REG_JQ_MAPA_RESUMOPS Mapa(uint16_t ecf, uint16_t dia, int64_t bruta, std::vector<std::pair<uint16_t, int64_t>> aliquotas) {
    _REG_JQ_MAPA_RESUMOPS m{};
    PoeCampoRegistro<int64_t>(m.cDados, 56, bruta);
    PoeCampoRegistro<int32_t>(m.cDados, 100, 101112);   // time
    PoeCampoRegistro<int32_t>(m.cDados, 104, 345);      // Z reduction COO
    PoeCampoRegistro<uint16_t>(m.cDados, 108, static_cast<uint16_t>(aliquotas.size()));
    PoeCampoRegistro<uint16_t>(m.cDados, 110, static_cast<uint16_t>(dia + 1));   // emission day
    PoeCampoRegistro<uint16_t>(m.cDados, 112, dia);                               // movement day
    PoeCampoRegistro<uint16_t>(m.cDados, 114, ecf);
    PoeCampoRegistro<uint16_t>(m.cDados, 116, 7);
    PoeCampoRegistro<uint16_t>(m.cDados, 120, 2);
    // Byte 10 of the line stays zero here. When read back it is 1 for a positive amount and 0 for
    // a negative one, so the server sets it and not the caller.
    for (auto [aliq, valor] : aliquotas) {
        _REG_JQ_MAPA_RESUMO_ALIQPS a{};
        PoeCampoRegistro<int64_t>(a.cDados, 0, valor);
        PoeCampoRegistro<uint16_t>(a.cDados, 8, aliq);
        a.cDados[11] = 1;
        m.pRegAliquotasps.push_back(a);
    }
    return m;
}

// ECF and movement day identify a summary: the second save passes the same pair and lands on
// position 1 again instead of adding a record.
TEST_F(MestreLojas, MapaGravadoDuasVezesFicaUmComAsAliquotasDaSegunda) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1234500, {{1800, 100}, {700, 200}}), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1234500, {{1200, 300}, {2500, 400}}), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    const std::string disco = Arquivo("JQMAPRES.DAT");
    // 400 bytes are the leading slot plus one 200-byte summary, which shows the second save did
    // not append.
    ASSERT_EQ(disco.size(), 400u);
    // Five slots of 48 bytes: the leading one and two lines from each save. The first save's lines
    // remain in the file, but the summary no longer leads to them, as the read below returns just
    // two.
    EXPECT_EQ(Arquivo("JQMRALIQ.DAT").size(), 48u * 5);
    // Key "%.6i%.6i%.6i%i%i%.6i%.14i" of Z counter 7, restart 2, COO 345, days 9500/9501, time, gross.
    EXPECT_EQ(disco.substr(200 + 131, 32), "d47a609858987b3fde34081ada66c33e");

    _REG_JQ_MAPA_RESUMOPS lido;
    // With an empty script the fake has no coupons to offer, so the read depends on the stored
    // record alone.
    Roteiro("");
    ASSERT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    // Byte 127 tells whether the record still matches its stored key: 1 here, 0 after the change
    // made to the file further down.
    EXPECT_EQ(lido.cDados[127], 1);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(lido.cDados, 110), 9501);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(lido.cDados, 112), 9500);
    ASSERT_EQ(lido.pRegAliquotasps.size(), 2u);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(lido.pRegAliquotasps[0].cDados, 8), 1200);
    EXPECT_EQ(LeCampoRegistro<int64_t>(lido.pRegAliquotasps[1].cDados, 0), 400);
    EXPECT_EQ(lido.pRegAliquotasps[1].cDados[10], 1);
    EXPECT_EQ(lido.pRegAliquotasps[1].cDados[11], 1);

    // A gross-sales byte changed outside the server.
    std::string mudado = disco;
    // Flips the lowest bit of the gross amount, turning 1234500 into 1234501 while the stored key
    // stays as it was.
    mudado[200 + 56] ^= 1;
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary) << mudado;
    // The altered record is still delivered with S_OK and its position; byte 127 is the sole sign
    // of the mismatch, so a caller has to look at it.
    ASSERT_EQ(m_base.LeUltimoMapaResumo(1, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(lido.cDados[127], 0);
}

// A negative rate amount is accepted on saving and flagged on reading, line by line: -5 gives 0 in
// byte 10 and its neighbour 5 gives 1. A count that disagrees with a non-empty list is refused
// outright.
TEST_F(MestreLojas, AliquotaNegativaLeNaoValidaEContagemDiferente2074) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(2, 9500, 0, {{1800, -5}, {700, 5}}), 0, &pos), S_OK);
    _REG_JQ_MAPA_RESUMOPS lido;
    ASSERT_EQ(m_base.LeUltimoMapaResumo(2, &lido, &pos), S_OK);
    ASSERT_EQ(lido.pRegAliquotasps.size(), 2u);
    EXPECT_EQ(lido.pRegAliquotasps[0].cDados[10], 0);
    EXPECT_EQ(lido.pRegAliquotasps[1].cDados[10], 1);

    _REG_JQ_MAPA_RESUMOPS errado = Mapa(2, 9501, 0, {{1800, 1}});
    // Sets the count to 3 while the list holds one line, a disagreement Mapa itself cannot
    // produce.
    PoeCampoRegistro<uint16_t>(errado.cDados, 108, 3);
    EXPECT_EQ(m_base.GravaMapaResumo(0, errado, 0, &pos), kArgumento);
    // No array: stored with no rate lines.
    errado.pRegAliquotasps.clear();
    ASSERT_EQ(m_base.GravaMapaResumo(0, errado, 0, &pos), S_OK);
    // The caller's count of 3 is not trusted when the list is empty: the stored field is 0, so a
    // later read looks for no lines.
    EXPECT_EQ(LeCampo<uint16_t>(Arquivo("JQMAPRES.DAT"), 200 * pos + 108), 0);
    // The same record was accepted with 0 as first argument; 9 lies past the two summaries in the
    // file and is refused.
    EXPECT_EQ(m_base.GravaMapaResumo(9, errado, 0, &pos), kArgumento);
}

// The first and last COO at offsets 92 and 96 are worked out while reading and not taken from the
// caller. A summary with sales asks the cash server for the day's coupons; one with gross 0 and a
// reduction COO does not.
TEST_F(MestreLojas, FaixaDeCOOVemDosCuponsDoServidorDeCaixa) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1000, {}), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(3, 9500, 0, {}), 0, &pos), S_OK);
    const std::string antes = Arquivo("JQMAPRES.DAT");
    // Of these five coupons only 15 and 12 count for ECF 1, giving the range 12 to 15. Number 0,
    // the line with the extra 4 at its end (number 3) and the coupon of ECF 2 are left out;
    // counting number 3 would have made the range start at 3.
    Roteiro("cupom 9500 1 15 100\ncupom 9500 1 12 100\ncupom 9500 1 0 100\ncupom 9500 1 3 100 4\ncupom 9500 2 1 100\n");
    _REG_JQ_MAPA_RESUMOPS lido;
    ASSERT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), S_OK);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 92), 12u);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 96), 15u);
    // The range goes into the answer only; reading leaves the file byte for byte as it was.
    EXPECT_EQ(Arquivo("JQMAPRES.DAT"), antes);

    // Gross 0 with a Z reduction COO: that COO, the cash server not asked.
    ZeraChamadasCaixaFalso();
    _REG_JQ_MAPA_RESUMOPS semVenda = Mapa(4, 9500, 0, {});
    PoeCampoRegistro<int32_t>(semVenda.cDados, 104, 1234);
    ASSERT_EQ(m_base.GravaMapaResumo(0, semVenda, 0, &pos), S_OK);
    ASSERT_EQ(m_base.LeMapaResumo(4, 9500, &lido, &pos), S_OK);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 92), 1234u);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 96), 1234u);
    EXPECT_EQ(ChamadasCaixaFalso("BuscaPonteiros") + ChamadasCaixaFalso("BuscaRegistros"), 0);

    // A failure from the cash server comes back unchanged, whichever of its two calls fails. The
    // position is filled in by then, so a position of 1 does not mean that the read succeeded.
    Roteiro("cupom 9500 1 15 100\nhr BuscaRegistros 80040859\n");
    EXPECT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), static_cast<HRESULT>(0x80040859u));
    EXPECT_EQ(pos, 1);
    Roteiro("hr BuscaPonteiros 80004005\n");
    EXPECT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), static_cast<HRESULT>(0x80004005u));

    EXPECT_EQ(m_base.LeMapaResumo(0, 9500, &lido, &pos), kArgumento);
    // A day without a summary is no error: the result is S_OK and position 0 tells the caller
    // nothing was found. The script still makes BuscaPonteiros fail, and that failure does not
    // show here.
    EXPECT_EQ(m_base.LeMapaResumo(1, 9400, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 0);
    uint16_t proximo = 0;
    // The search is for a day strictly later than the one given: 9499 leads to 9500, while 9500
    // itself finds nothing and gives 0.
    ASSERT_EQ(m_base.LeDataProxMapaResumo(9499, &proximo), S_OK);
    EXPECT_EQ(proximo, 9500);
    ASSERT_EQ(m_base.LeDataProxMapaResumo(9500, &proximo), S_OK);
    EXPECT_EQ(proximo, 0);
}

// PoeCampoRegistro takes the field width from the argument type, so these parameter types matter:
// four bytes for the number, then two each for branch and day at offsets 4 and 6.
_REG_JQ_MAPA_RESUMO_CTRL Ctrl(int32_t numero, uint16_t filial, uint16_t dia) {
    _REG_JQ_MAPA_RESUMO_CTRL c{};
    PoeCampoRegistro(c.cDados, 0, numero);
    PoeCampoRegistro(c.cDados, 4, filial);
    PoeCampoRegistro(c.cDados, 6, dia);
    return c;
}

// A branch has one numbering record per day. Saving the same day again replaces the number in
// place, and a number already used by the branch on another day is refused.
TEST_F(MestreLojas, NumeracaoDosMapasPorFilialEDia) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(4, 1, 9500), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(9, 1, 9501), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(20, 2, 9501), 0, &pos), S_OK);
    _REG_JQ_MAPA_RESUMO_CTRL c;
    // Day 9502 has no record, so the answer is the branch's last number, 9, and not the 20 of
    // branch 2. Position 0 marks it as a number carried from another day.
    ASSERT_EQ(m_base.LeMapaResumoCtrl(1, 9502, &c, &pos), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(c.cDados, 0), 9);
    EXPECT_EQ(pos, 0);
    ASSERT_EQ(m_base.LeMapaResumoCtrl(1, 9500, &c, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(LeCampoRegistro<int32_t>(c.cDados, 0), 4);
    // Another day's number: 2081, nothing written; the same day rewrites.
    EXPECT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(9, 1, 9502), 0, &pos), static_cast<HRESULT>(0x80040821u));
    EXPECT_EQ(Arquivo("JQMRCTRL.DAT").size(), 32u * 4);
    // Number 4 becomes 5 at position 1, and the file keeps its four 32-byte slots.
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(5, 1, 9500), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(Arquivo("JQMRCTRL.DAT").size(), 32u * 4);
    EXPECT_EQ(m_base.LeMapaResumoCtrl(0, 9500, &c, &pos), kArgumento);
}

// A 144-byte summary file of the old layout.
std::string MapaAntigo(std::vector<std::array<uint16_t, 3>> registros) {
    // The leading slot is left as zeros. Each entry then gives ECF at offset 96 and the two 16-bit
    // COOs at 100 and 102.
    std::string s(144, '\0');
    for (auto [ecf, coo1, coo2] : registros) {
        std::string r(144, '\0');
        std::memcpy(r.data() + 96, &ecf, 2);
        std::memcpy(r.data() + 100, &coo1, 2);
        std::memcpy(r.data() + 102, &coo2, 2);
        s += r;
    }
    return s;
}

// The stored data version decides whether the conversion runs. It widens the 16-bit COOs to 32
// bits inside the same 144-byte records, moving them from offsets 100 and 102 to 112 and 116 and
// adding the wraps lost by the short field.
TEST_F(MestreLojas, ConverterCOOSoNasVersoesAntigas) {
    const std::string antigo = MapaAntigo({{1, 65500, 65510}, {1, 100, 110}, {2, 7, 0}});
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary) << antigo;
    // This build's version: nothing touched.
    ASSERT_EQ(m_base.ConverterCOO(), S_OK);
    EXPECT_EQ(Arquivo("JQMAPRES.DAT"), antigo);

    // Marking the data as version 5 makes the same call that did nothing above convert the file.
    ASSERT_EQ(m_base.GravaVersaoDados(5), S_OK);
    ASSERT_EQ(m_base.ConverterCOO(), S_OK);
    const std::string novo = Arquivo("JQMAPRES.DAT");
    ASSERT_EQ(novo.size(), antigo.size());
    EXPECT_EQ(LeCampo<uint32_t>(novo, 144 + 112), 65500u);
    // 100 is below the ECF's previous COO of 65510, so one wrap is added: 65536 + 100 = 65636, and
    // likewise 110 becomes 65646.
    EXPECT_EQ(LeCampo<uint32_t>(novo, 288 + 112), 65636u);
    EXPECT_EQ(LeCampo<uint32_t>(novo, 288 + 116), 65646u);
    EXPECT_EQ(LeCampo<uint16_t>(novo, 288 + 100), 0);
    // Wraps are counted per ECF: the 7 of ECF 2 stays 7 although ECF 1 has already wrapped.
    EXPECT_EQ(LeCampo<uint32_t>(novo, 432 + 112), 7u);

    const std::string ecf300 = MapaAntigo({{1, 5, 6}, {300, 1, 2}});
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary | std::ios::trunc) << ecf300;
    // ECF 300 is refused and the file stays untouched, including the record of ECF 1 ahead of it
    // that could have been converted.
    EXPECT_EQ(m_base.ConverterCOO(), kArgumento);
    EXPECT_EQ(Arquivo("JQMAPRES.DAT"), ecf300);
    std::remove((m_pasta + "JQMAPRES.DAT").c_str());
    // With no summary file there is nothing to convert, and that counts as success.
    EXPECT_EQ(m_base.ConverterCOO(), S_OK);
}

// Three wraps of one ECF's 16-bit COO: each value is the first one not below
// the ECF's last with the same low 16 bits. ConverterCOO and the upgrade's
// sixth step count them alike, and the upgrade carries ConverterCOO's values.
TEST_F(MestreLojas, ConverterCOOEAtualizacaoContamCadaVolta) {
    const std::string antigo =
        MapaAntigo({{1, 65500, 65500}, {1, 100, 100}, {1, 65500, 65500}, {1, 100, 100}, {1, 65500, 65500},
                    {1, 100, 100}});
    // Traced: 65500; 100 + 65536 = 65636; 65500 + 65536 = 131036; 100 + 131072 = 131172; 65500 +
    // 131072 = 196572; 100 + 196608 = 196708.
    const uint32_t esperados[] = {65500, 65636, 131036, 131172, 196572, 196708};
    for (const bool converterAntes : {true, false}) {
        SCOPED_TRACE(converterAntes ? "ConverterCOO, then the upgrade" : "the upgrade alone");
        // Both passes start from the same old file and version 6, so the second does not inherit
        // the first one's result.
        std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary | std::ios::trunc) << antigo;
        ASSERT_EQ(m_base.GravaVersaoDados(6), S_OK);
        if (converterAntes) {
            ASSERT_EQ(m_base.ConverterCOO(), S_OK);
            const std::string convertido = Arquivo("JQMAPRES.DAT");
            for (size_t k = 0; k < 6; ++k) {
                EXPECT_EQ(LeCampo<uint32_t>(convertido, 144 * (k + 1) + 112), esperados[k]) << k;
                EXPECT_EQ(LeCampo<uint32_t>(convertido, 144 * (k + 1) + 116), esperados[k]) << k;
            }
        }
        // The upgrade also changes the layout: records grow from 144 to 200 bytes and the COOs
        // move to offsets 92 and 96. In the first pass it receives values already widened and must
        // not add the wraps twice.
        ASSERT_EQ(m_base.AtualizaVersoes(10, 6, 0), S_OK);
        const std::string novo = Arquivo("JQMAPRES.DAT");
        ASSERT_EQ(novo.size(), 200u * 7);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(LeCampo<uint32_t>(novo, 200 * (k + 1) + 92), esperados[k]) << k;
            EXPECT_EQ(LeCampo<uint32_t>(novo, 200 * (k + 1) + 96), esperados[k]) << k;
        }
    }
}

// The 999 at offset 8 is a decoy: on reading, that field holds the record's position.
_REG_JQ_CHAVES_INTEGRACAOPS Chave(int32_t cupom, uint16_t dia, uint16_t ecf) {
    _REG_JQ_CHAVES_INTEGRACAOPS c{};
    PoeCampoRegistro(c.cDados, 0, cupom);
    PoeCampoRegistro<int32_t>(c.cDados, 8, 999);   // not stored
    PoeCampoRegistro(c.cDados, 12, dia);
    PoeCampoRegistro(c.cDados, 14, ecf);
    c.cDados[20] = 1;
    return c;
}

// Keys are kept in one file per month, named by month and year (CVIN0325.DAT for March 2025), and
// positions run through the whole month. A position therefore means nothing without a date that
// picks the right file.
TEST_F(MestreLojas, ChaveDeIntegracaoAchadaPeloDiaEPelaPosicao) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaCHVIntegracao(0, Chave(11, MontaDMA(9, 3, 2025), 1), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaCHVIntegracao(0, Chave(12, MontaDMA(10, 3, 2025), 1), 0, &pos), S_OK);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(Arquivo("CVIN0325.DAT").size(), 32u * 3);
    _REG_JQ_CHAVES_INTEGRACAOPS lida;
    // Day 1 is passed for a key stored under day 10: the date serves here to choose the month's
    // file, and the position finds the record.
    ASSERT_EQ(m_base.LeCHVIntegracaoQuemGerou(MontaDMA(1, 3, 2025), pos, &lida), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 0), 12);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 8), pos);
    EXPECT_EQ(lida.cDados[20], 1);
    // Position 3 is past the last key, which gives S_OK and a coupon number of 0, so the caller
    // has to check the content.
    ASSERT_EQ(m_base.LeCHVIntegracaoQuemGerou(MontaDMA(1, 3, 2025), pos + 1, &lida), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 0), 0);
    // April has no file, and unlike a position past the end this is a failure. The low word 0x3EB7
    // is 16055, the number written in the log line.
    EXPECT_EQ(m_base.LeCHVIntegracaoQuemGerou(MontaDMA(1, 4, 2025), pos, &lida), static_cast<HRESULT>(0x80043EB7u));
    EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find("Falha ao abrir arquivo: " + m_pasta + "CVIN0425.DAT, Erro: 16055"),
              std::string::npos);
    EXPECT_EQ(m_base.LeCHVIntegracaoQuemGerou(MontaDMA(1, 3, 2025), 0, &lida), kArgumento);

    tagREG_TAB_JQ_CHAVES_INTEGRACAOPS lista;
    // The list, in contrast, compares the day: both keys are in the March file but just the one of
    // day 10 is returned, with its position 2 at offset 8.
    ASSERT_EQ(m_base.LeCHVIntegracao(MontaDMA(10, 3, 2025), 1, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 1);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lista.registros[0].cDados, 8), 2);
    // Day 0 names no month: 2074, no file.
    EXPECT_EQ(m_base.GravaCHVIntegracao(0, Chave(1, 0, 1), 0, &pos), kArgumento);
    EXPECT_EQ(ConteudoArquivo(m_pasta + "CVIN0000.DAT"), "");
}

_REG_JQ_VLRS_FPGTO Vlrs(int64_t acumulado, uint16_t ecf, uint16_t forma) {
    _REG_JQ_VLRS_FPGTO v{};
    PoeCampoRegistro(v.cDados, 0, acumulado);
    PoeCampoRegistro(v.cDados, 32, ecf);
    PoeCampoRegistro(v.cDados, 34, forma);
    v.cDados[20] = 7;   // filler: stored as zero
    return v;
}

// Totals are stored in one file per day. A last argument of 0 appends, while a position rewrites
// that record.
TEST_F(MestreLojas, TotaisPorFormaDePagamento) {
    const uint16_t dia = MontaDMA(14, 12, 2026);
    ASSERT_EQ(m_base.GravaVlrsFPagto(dia, Vlrs(100, 1, 0), 0), S_OK);
    ASSERT_EQ(m_base.GravaVlrsFPagto(dia, Vlrs(200, 1, 3), 0), S_OK);
    ASSERT_EQ(m_base.GravaVlrsFPagto(dia, Vlrs(300, 2, 3), 0), S_OK);
    _REG_JQ_VLRS_FPGTO v;
    int32_t pos = 0;
    // Payment form 0 is a form like the others and not a wildcard: it finds the record at position
    // 1.
    ASSERT_EQ(m_base.LeVlrsFPagto(dia, 1, 0, &v, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(LeCampoRegistro<int64_t>(v.cDados, 0), 100);
    EXPECT_EQ(v.cDados[20], 0);
    // Replaces the 200 at position 2 with 250. The list for ECF 1 still has two entries, so
    // nothing was added.
    ASSERT_EQ(m_base.GravaVlrsFPagto(dia, Vlrs(250, 1, 3), 2), S_OK);
    _REG_JQ_LISTA_VLRS_FPGTOPS lista;
    ASSERT_EQ(m_base.BuscaListaVlrsFPagto(dia, 1, &lista), S_OK);
    ASSERT_EQ(lista.iQtd, 2);
    EXPECT_EQ(LeCampoRegistro<int64_t>(lista.registros[1].cDados, 0), 250);
    // 65537 cut to 16 bits would be 1 and would return the totals of ECF 1, so the full value must
    // be checked before it is narrowed.
    EXPECT_EQ(m_base.BuscaListaVlrsFPagto(dia, 65536 + 1, &lista), kArgumento);
    EXPECT_EQ(m_base.GravaVlrsFPagto(0, Vlrs(1, 1, 1), 0), kArgumento);
    // A day file that cannot be written: the failure, with a log line.
    const std::string caminho = m_pasta + CTabrinNomesArquivos::NomeArquivoDia(dia, "AV");
    // Read-only mode does not stop a process running as root, hence the access check before a
    // failure is expected.
    ASSERT_EQ(::chmod(caminho.c_str(), 0444), 0);
    if (::access(caminho.c_str(), W_OK) != 0) {   // not when the tests run with every right
        EXPECT_TRUE(FAILED(m_base.GravaVlrsFPagto(dia, Vlrs(1, 1, 1), 0)));
        EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find(caminho), std::string::npos);
    }
    ::chmod(caminho.c_str(), 0644);
    // A directory in the file's place fails for everyone.
    const uint16_t outro = MontaDMA(15, 12, 2026);
    ::mkdir((m_pasta + CTabrinNomesArquivos::NomeArquivoDia(outro, "AV")).c_str(), 0755);
    EXPECT_TRUE(FAILED(m_base.GravaVlrsFPagto(outro, Vlrs(1, 1, 1), 0)));
    EXPECT_NE(ConteudoArquivo(m_pasta + "JQMESLOG.DAT").find(CTabrinNomesArquivos::NomeArquivoDia(outro, "AV")),
              std::string::npos);
}

// The first question about a branch takes its state from the database and adds a 20-byte record to
// JQFILUF.DAT; later ones are answered from that file. A change in the database is consequently
// not seen for a branch already stored.
TEST_F(MestreLojas, EstadoDaFilialGuardadoNaPrimeiraPergunta) {
    REG_JQ_FILIAL_ESTADO_PS e;
    ASSERT_EQ(m_base.LeRelacaoFilialEstado(1, &e), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.cDados + 2)), "SP");
    const size_t antes = Arquivo("JQFILUF.DAT").size();
    ASSERT_EQ(m_base.LeRelacaoFilialEstado(2, &e), S_OK);
    EXPECT_EQ(Arquivo("JQFILUF.DAT").size(), antes + 20);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.cDados + 2)), "AM");
    // The bytes are unsigned, so the sum is zero only if both are: nothing is left behind the two
    // letters and their terminator.
    EXPECT_EQ(e.cDados[5] + e.cDados[6], 0);
    {
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "UPDATE filial SET uf = 'RJ' WHERE codigo = 2";
    }
    ASSERT_EQ(m_base.LeRelacaoFilialEstado(2, &e), S_OK);
    // The database now says RJ, yet the stored AM is returned.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.cDados + 2)), "AM");
    // A branch the database does not have: its failure, nothing added.
    const std::string arquivo = Arquivo("JQFILUF.DAT");
    EXPECT_EQ(m_base.LeRelacaoFilialEstado(9, &e), kPradexNaoEncontrado);
    EXPECT_EQ(Arquivo("JQFILUF.DAT"), arquivo);
    EXPECT_EQ(m_base.LeRelacaoFilialEstado(0, &e), kArgumento);
    // The database down: a new branch gets the failure and nothing is added;
    // a stored one is still answered.
    GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                        "host=/zt-nenhum-servidor dbname=zt connect_timeout=1");
    // Branch 3 is not in the file yet, so it needs the database and receives the connection
    // failure.
    EXPECT_EQ(m_base.LeRelacaoFilialEstado(3, &e), kPradexBaseIndisponivel);
    EXPECT_EQ(Arquivo("JQFILUF.DAT"), arquivo);
    ASSERT_EQ(m_base.LeRelacaoFilialEstado(2, &e), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.cDados + 2)), "AM");
}

// Builds a change of operator with one line per payment form, the amount being the form times 100.
// The position at offset 60 and the link at offset 72 stay zero, as in a record not stored before.
tagREG_JQ_TROCA_OPERADORPS Troca(uint16_t dia, uint16_t ecf, uint16_t operador, std::vector<uint16_t> formas) {
    tagREG_JQ_TROCA_OPERADORPS t{};
    PoeCampoRegistro<int64_t>(t.cDados, 0, 5000);
    PoeCampoRegistro<int32_t>(t.cDados, 64, 77);    // COO
    PoeCampoRegistro<int32_t>(t.cDados, 76, 3);     // MDV
    PoeCampoRegistro<uint16_t>(t.cDados, 80, static_cast<uint16_t>(formas.size()));
    PoeCampoRegistro(t.cDados, 82, dia);
    PoeCampoRegistro(t.cDados, 84, ecf);
    PoeCampoRegistro(t.cDados, 86, operador);
    for (uint16_t f : formas) {
        tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS r{};
        PoeCampoRegistro<int64_t>(r.cDados, 0, f * 100);
        PoeCampoRegistro<uint16_t>(r.cDados, 16, f);
        t.RegItensTrocaOperadorFPgtoPs.push_back(r);
    }
    return t;
}

// Follows operator changes from saving to GravaMDV, which rewrites a record without losing its
// payment forms. The three saves take positions 1, 2 and 3.
TEST_F(MestreLojas, TrocasDeOperadorComFormasEMDV) {
    const uint16_t hoje = MontaDMA(14, 12, 2026);
    ASSERT_EQ(m_base.GravaTrocaOperador(Troca(hoje - 1, 1, 5, {})), S_OK);
    ASSERT_EQ(m_base.GravaTrocaOperador(Troca(hoje, 1, 6, {4, 2, 9})), S_OK);
    ASSERT_EQ(m_base.GravaTrocaOperador(Troca(hoje, 2, 6, {1})), S_OK);
    tagREG_TAB_JQ_TROCA_OPERADORPS tab;
    // Zero dates mean the current day of the fixed clock, so yesterday's change is left out, and
    // operator 0 accepts whichever operator. What remains for ECF 1 is position 2.
    ASSERT_EQ(m_base.LeTrocaOperador(1, 0, 0, 0, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    tagREG_JQ_TROCA_OPERADORPS t = tab.registros[0];
    EXPECT_EQ(LeCampoRegistro<int32_t>(t.cDados, 60), 2);
    ASSERT_EQ(t.RegItensTrocaOperadorFPgtoPs.size(), 3u);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(t.cDados, 80), 3);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(t.RegItensTrocaOperadorFPgtoPs[0].cDados, 16), 4);
    EXPECT_EQ(LeCampoRegistro<uint16_t>(t.RegItensTrocaOperadorFPgtoPs[2].cDados, 16), 9);
    ASSERT_EQ(m_base.LeTrocaOperador(1, 0, hoje - 1, hoje, &tab), S_OK);
    EXPECT_EQ(tab.iQtd, 2);
    // The same two days with operator 5 leave only yesterday's change.
    ASSERT_EQ(m_base.LeTrocaOperador(1, 5, hoje - 1, hoje, &tab), S_OK);
    EXPECT_EQ(tab.iQtd, 1);
    EXPECT_EQ(m_base.LeTrocaOperador(1, 0, hoje, hoje - 1, &tab), kArgumento);

    // The MDV written at that position with a zeroed link keeps the forms.
    PoeCampoRegistro<int32_t>(t.cDados, 76, 4242);
    PoeCampoRegistro<int32_t>(t.cDados, 72, 0);
    PoeCampoRegistro<uint16_t>(t.cDados, 80, 0);
    ASSERT_EQ(m_base.GravaMDV(t), S_OK);
    tagREG_JQ_TROCA_OPERADORPS lida;
    ASSERT_EQ(m_base.LeTrocaOperadorPosicao(2, &lida), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 76), 4242);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 60), 2);
    EXPECT_EQ(lida.RegItensTrocaOperadorFPgtoPs.size(), 3u);
    // An append stores no link.
    PoeCampoRegistro<int32_t>(t.cDados, 60, 0);
    PoeCampoRegistro<int32_t>(t.cDados, 72, 1);
    PoeCampoRegistro<uint16_t>(t.cDados, 80, 3);
    ASSERT_EQ(m_base.GravaMDV(t), S_OK);
    ASSERT_EQ(m_base.LeTrocaOperadorPosicao(4, &lida), S_OK);
    EXPECT_EQ(lida.RegItensTrocaOperadorFPgtoPs.size(), 0u);
    EXPECT_EQ(Arquivo("JQTROPCX.DAT").size(), 112u * 5);
    // Past the end the read succeeds with position 0 in the record, which is how a caller tells
    // that nothing is there.
    ASSERT_EQ(m_base.LeTrocaOperadorPosicao(9, &lida), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(lida.cDados, 60), 0);
    // A form count that differs from the list: 2074.
    tagREG_JQ_TROCA_OPERADORPS errada = Troca(hoje, 1, 6, {1, 2});
    PoeCampoRegistro<uint16_t>(errada.cDados, 80, 5);
    EXPECT_EQ(m_base.GravaTrocaOperador(errada), kArgumento);
}

// The clock read once per answer: at midnight never day D with 00:00:00.
class RelogioServidor : public ZtRootTest {};

TEST_F(RelogioServidor, UmaLeituraSoDoRelogio) {
    // File times count in units of 100 ns, so 9990000 adds 0.999 s and the first reading falls one
    // millisecond before midnight.
    const ULONGLONG inicio = Helper_SystemTimeToFileTime(MontaSystemTime(14, 12, 2026, 23, 59, 59)) + 9990000;
    auto leituras = std::make_shared<ULONGLONG>(0);
    // Each reading moves the time on by 10000 units, or 1 ms, so the second is already the next
    // day. The counter is held by shared pointer so that copies of the function keep counting
    // together.
    FonteHoraReal anterior = DefineFonteHoraReal([inicio, leituras] { return inicio + 10000 * (*leituras)++; });
    RegistraEmpresa(m_root.path(), "LOJA");
    CMestreBase base;
    uint16_t dia = 0;
    int32_t hora = -1;
    ASSERT_EQ(base.DataHoraServidor(&dia, &hora), S_OK);
    DefineFonteHoraReal(anterior);
    const uint16_t d = MontaDMA(14, 12, 2026);
    // Either side of midnight is accepted, provided day and time belong together. Day and time
    // taken from separate readings could pair the 14th with 000000.
    EXPECT_TRUE((dia == d && hora == 235959) || (dia == d + 1 && hora == 0)) << dia << " " << hora;
    EXPECT_EQ(base.DataHoraServidor(nullptr, &hora), static_cast<HRESULT>(0x80040858u));
}

TEST_F(MestreLojas, PeriodoDeIntegracaoDaFilial) {
    // Both start at 1 so that the zeros expected below prove the call wrote them.
    uint16_t a = 1, b = 1;
    ASSERT_EQ(m_base.GetPeriodoIntegracao(&a, &b), S_OK);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(m_base.GetPeriodoIntegracao(nullptr, &b), static_cast<HRESULT>(0x80040858u));
}

}  // namespace
