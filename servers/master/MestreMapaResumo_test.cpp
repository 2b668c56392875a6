#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/com/ComAtivacao.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/testing/CaixaFalso.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/UsuariosCentral.h"

namespace {

const HRESULT kArgumento = static_cast<HRESULT>(0x8004081Au);

// A company with its master record, a user and a session, and the fake
// cash server; the store object is initialised.
class MestreLojas : public ZtRootTest {
protected:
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
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTJQ_Caixa); }
    void Roteiro(const std::string& texto) { std::ofstream(m_root.path() + "caixa_falso.txt") << texto; }
    std::string Arquivo(const std::string& nome) { return ConteudoArquivo(m_pasta + nome); }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    int32_t m_sessao = 0;
    CMestreBase m_base;
};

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
    for (auto [aliq, valor] : aliquotas) {
        _REG_JQ_MAPA_RESUMO_ALIQPS a{};
        PoeCampoRegistro<int64_t>(a.cDados, 0, valor);
        PoeCampoRegistro<uint16_t>(a.cDados, 8, aliq);
        a.cDados[11] = 1;
        m.pRegAliquotasps.push_back(a);
    }
    return m;
}

TEST_F(MestreLojas, MapaGravadoDuasVezesFicaUmComAsAliquotasDaSegunda) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1234500, {{1800, 100}, {700, 200}}), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1234500, {{1200, 300}, {2500, 400}}), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    const std::string disco = Arquivo("JQMAPRES.DAT");
    ASSERT_EQ(disco.size(), 400u);
    EXPECT_EQ(Arquivo("JQMRALIQ.DAT").size(), 48u * 5);
    // Key "%.6i%.6i%.6i%i%i%.6i%.14i" of Z counter 7, restart 2, COO 345, days 9500/9501, time, gross.
    EXPECT_EQ(disco.substr(200 + 131, 32), "d47a609858987b3fde34081ada66c33e");

    _REG_JQ_MAPA_RESUMOPS lido;
    Roteiro("");
    ASSERT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 1);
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
    mudado[200 + 56] ^= 1;
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary) << mudado;
    ASSERT_EQ(m_base.LeUltimoMapaResumo(1, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(lido.cDados[127], 0);
}

TEST_F(MestreLojas, AliquotaNegativaLeNaoValidaEContagemDiferente2074) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(2, 9500, 0, {{1800, -5}, {700, 5}}), 0, &pos), S_OK);
    _REG_JQ_MAPA_RESUMOPS lido;
    ASSERT_EQ(m_base.LeUltimoMapaResumo(2, &lido, &pos), S_OK);
    ASSERT_EQ(lido.pRegAliquotasps.size(), 2u);
    EXPECT_EQ(lido.pRegAliquotasps[0].cDados[10], 0);
    EXPECT_EQ(lido.pRegAliquotasps[1].cDados[10], 1);

    _REG_JQ_MAPA_RESUMOPS errado = Mapa(2, 9501, 0, {{1800, 1}});
    PoeCampoRegistro<uint16_t>(errado.cDados, 108, 3);
    EXPECT_EQ(m_base.GravaMapaResumo(0, errado, 0, &pos), kArgumento);
    // No array: stored with no rate lines.
    errado.pRegAliquotasps.clear();
    ASSERT_EQ(m_base.GravaMapaResumo(0, errado, 0, &pos), S_OK);
    EXPECT_EQ(LeCampo<uint16_t>(Arquivo("JQMAPRES.DAT"), 200 * pos + 108), 0);
    EXPECT_EQ(m_base.GravaMapaResumo(9, errado, 0, &pos), kArgumento);
}

TEST_F(MestreLojas, FaixaDeCOOVemDosCuponsDoServidorDeCaixa) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(1, 9500, 1000, {}), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumo(0, Mapa(3, 9500, 0, {}), 0, &pos), S_OK);
    const std::string antes = Arquivo("JQMAPRES.DAT");
    Roteiro("cupom 9500 1 15 100\ncupom 9500 1 12 100\ncupom 9500 1 0 100\ncupom 9500 1 3 100 4\ncupom 9500 2 1 100\n");
    _REG_JQ_MAPA_RESUMOPS lido;
    ASSERT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), S_OK);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 92), 12u);
    EXPECT_EQ(LeCampoRegistro<uint32_t>(lido.cDados, 96), 15u);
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

    Roteiro("cupom 9500 1 15 100\nhr BuscaRegistros 80040859\n");
    EXPECT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), static_cast<HRESULT>(0x80040859u));
    EXPECT_EQ(pos, 1);
    Roteiro("hr BuscaPonteiros 80004005\n");
    EXPECT_EQ(m_base.LeMapaResumo(1, 9500, &lido, &pos), static_cast<HRESULT>(0x80004005u));

    EXPECT_EQ(m_base.LeMapaResumo(0, 9500, &lido, &pos), kArgumento);
    EXPECT_EQ(m_base.LeMapaResumo(1, 9400, &lido, &pos), S_OK);
    EXPECT_EQ(pos, 0);
    uint16_t proximo = 0;
    ASSERT_EQ(m_base.LeDataProxMapaResumo(9499, &proximo), S_OK);
    EXPECT_EQ(proximo, 9500);
    ASSERT_EQ(m_base.LeDataProxMapaResumo(9500, &proximo), S_OK);
    EXPECT_EQ(proximo, 0);
}

_REG_JQ_MAPA_RESUMO_CTRL Ctrl(int32_t numero, uint16_t filial, uint16_t dia) {
    _REG_JQ_MAPA_RESUMO_CTRL c{};
    PoeCampoRegistro(c.cDados, 0, numero);
    PoeCampoRegistro(c.cDados, 4, filial);
    PoeCampoRegistro(c.cDados, 6, dia);
    return c;
}

TEST_F(MestreLojas, NumeracaoDosMapasPorFilialEDia) {
    int32_t pos = 0;
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(4, 1, 9500), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(9, 1, 9501), 0, &pos), S_OK);
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(20, 2, 9501), 0, &pos), S_OK);
    _REG_JQ_MAPA_RESUMO_CTRL c;
    ASSERT_EQ(m_base.LeMapaResumoCtrl(1, 9502, &c, &pos), S_OK);
    EXPECT_EQ(LeCampoRegistro<int32_t>(c.cDados, 0), 9);
    EXPECT_EQ(pos, 0);
    ASSERT_EQ(m_base.LeMapaResumoCtrl(1, 9500, &c, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(LeCampoRegistro<int32_t>(c.cDados, 0), 4);
    // Another day's number: 2081, nothing written; the same day rewrites.
    EXPECT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(9, 1, 9502), 0, &pos), static_cast<HRESULT>(0x80040821u));
    EXPECT_EQ(Arquivo("JQMRCTRL.DAT").size(), 32u * 4);
    ASSERT_EQ(m_base.GravaMapaResumoCtrl(0, Ctrl(5, 1, 9500), 0, &pos), S_OK);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(Arquivo("JQMRCTRL.DAT").size(), 32u * 4);
    EXPECT_EQ(m_base.LeMapaResumoCtrl(0, 9500, &c, &pos), kArgumento);
}

// A 144-byte summary file of the old layout.
std::string MapaAntigo(std::vector<std::array<uint16_t, 3>> registros) {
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

TEST_F(MestreLojas, ConverterCOOSoNasVersoesAntigas) {
    const std::string antigo = MapaAntigo({{1, 65500, 65510}, {1, 100, 110}, {2, 7, 0}});
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary) << antigo;
    // This build's version: nothing touched.
    ASSERT_EQ(m_base.ConverterCOO(), S_OK);
    EXPECT_EQ(Arquivo("JQMAPRES.DAT"), antigo);

    ASSERT_EQ(m_base.GravaVersaoDados(5), S_OK);
    ASSERT_EQ(m_base.ConverterCOO(), S_OK);
    const std::string novo = Arquivo("JQMAPRES.DAT");
    ASSERT_EQ(novo.size(), antigo.size());
    EXPECT_EQ(LeCampo<uint32_t>(novo, 144 + 112), 65500u);
    EXPECT_EQ(LeCampo<uint32_t>(novo, 288 + 112), 65636u);
    EXPECT_EQ(LeCampo<uint32_t>(novo, 288 + 116), 65646u);
    EXPECT_EQ(LeCampo<uint16_t>(novo, 288 + 100), 0);
    EXPECT_EQ(LeCampo<uint32_t>(novo, 432 + 112), 7u);

    const std::string ecf300 = MapaAntigo({{1, 5, 6}, {300, 1, 2}});
    std::ofstream(m_pasta + "JQMAPRES.DAT", std::ios::binary | std::ios::trunc) << ecf300;
    EXPECT_EQ(m_base.ConverterCOO(), kArgumento);
    EXPECT_EQ(Arquivo("JQMAPRES.DAT"), ecf300);
    std::remove((m_pasta + "JQMAPRES.DAT").c_str());
    EXPECT_EQ(m_base.ConverterCOO(), S_OK);
}

}  // namespace
