/*
 * Checks the reload of the control record at two levels. The first tests call the copy functions
 * on records whose bytes are numbered, then compare raw offsets, so a field taken from the wrong
 * place shows up as a wrong number. The fixture test runs the whole reload against a store on
 * disk, adding the master record and then the user record between calls to see how far each call
 * gets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/errors/ZTMensagem.h"
#include "platform/win/Profile.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/testing/TelaVendaFalsa.h"
#include "pos/store/testing/LojaLocalTeste.h"
#include "printer/core/testing/ImpressoraFalsaInstalada.h"

namespace {

BYTE Byte(const void* registro, size_t deslocamento) { return static_cast<const BYTE*>(registro)[deslocamento]; }

// Byte i holds i % 200 + 1, so no byte is zero and offsets below 200 all differ: offset 10 holds
// 11, offset 185 holds 186. A field that was not copied stays 0 and cannot pass for a copied one.
REG_DPL_MESTRE_ECF MestreNumerado() {
    REG_DPL_MESTRE_ECF mestre{};
    auto* m = reinterpret_cast<BYTE*>(&mestre);
    for (size_t i = 0; i < sizeof mestre; ++i) m[i] = static_cast<BYTE>(i % 200 + 1);
    return mestre;
}

}  // namespace

TEST(CarregaDadosECF, MasterFieldsReachTheControlRecord) {
    const REG_DPL_MESTRE_ECF mestre = MestreNumerado();
    REG_DPL_CONTROLE controle{};
    CopiaMestreECF(controle, mestre);
    // Offset in the control record, offset in the master record, and length in bytes.
    struct Caso { size_t controle, mestre, tamanho; };
    for (const Caso& c : {Caso{0, 132, 8}, Caso{8, 16, 8}, Caso{34, 144, 2}, Caso{36, 146, 2}, Caso{38, 140, 2},
                          Caso{40, 142, 2}, Caso{42, 0, 2}, Caso{44, 2, 2}, Caso{48, 152, 2}, Caso{56, 12, 2},
                          Caso{58, 164, 2}, Caso{60, 166, 2}, Caso{70, 24, 1}, Caso{71, 185, 1},
                          Caso{1465, 155, 1}, Caso{1466, 15, 1}, Caso{1467, 148, 1}, Caso{1468, 149, 1},
                          Caso{1469, 27, 1}, Caso{1472, 26, 1}, Caso{1473, 28, 1}, Caso{1491, 186, 1},
                          Caso{1494, 10, 1}, Caso{1495, 32, 1}, Caso{1474, 168, 16}})
        for (size_t i = 0; i < c.tamanho; ++i)
            EXPECT_EQ(Byte(&controle, c.controle + i), Byte(&mestre, c.mestre + i)) << c.controle << "+" << i;
    EXPECT_EQ(Byte(&controle, 1490), 0);
    // The customer number is the 16-bit value at 6, widened.
    EXPECT_EQ(controle.lCodigoCliente, static_cast<uint32_t>(Byte(&mestre, 6) | Byte(&mestre, 7) << 8));
}

TEST(CarregaDadosECF, UserRightsAndNameReachTheControlRecord) {
    REG_DPL_USUARIOS usuario{};
    auto* u = reinterpret_cast<BYTE*>(&usuario);
    for (size_t i = 40; i < sizeof usuario; ++i) u[i] = static_cast<BYTE>(i);
    std::strcpy(usuario.cNome, "OPERADORA DE CAIXA");   // 18 characters: 17 are kept
    REG_DPL_CONTROLE controle{};
    CopiaUsuario(controle, usuario);
    // From byte 40 on, each source byte holds its own offset, so the value expected at the
    // destination is the source offset itself. The rights start at 40: right 4 is byte 44 and
    // lands at 1464, right 6 is byte 46 and lands at 1463.
    for (const auto& [origem, destino] :
         {std::pair<size_t, size_t>{74, 1460}, {73, 1459}, {44, 1464}, {46, 1463}, {45, 1462}})
        EXPECT_EQ(Byte(&controle, destino), origem) << destino;
    EXPECT_STREQ(reinterpret_cast<const char*>(&controle) + 290, "OPERADORA DE CAIX");
}

// The attached printer answers its serial (a recording printer).
class CarregaDadosECFLoja : public LojaLocalTeste {
protected:
    void SetUp() override {
        LojaLocalTeste::SetUp();
        // The fake printer has to be in place before the initialisation below, which must succeed
        // for the test body to run.
        m_impressora = std::make_unique<ImpressoraFalsaInstalada>();
        ASSERT_TRUE(InicializaImpressoraFiscal());
    }
    void TearDown() override {
        m_impressora.reset();
        LojaLocalTeste::TearDown();
    }
    std::unique_ptr<ImpressoraFalsaInstalada> m_impressora;
};

TEST_F(CarregaDadosECFLoja, ReadsMasterAndUserAndStopsAtTheFirstFailure) {
    std::strcpy(m_app->GetControle().cCodigoEmpresa, kEmpresa);
    m_app->GetControle().iUsuario = 1;
    CVendaroDoc vizinhos(*m_app);   // the document's reload
    // No master record: nothing copied.
    EXPECT_FALSE(vizinhos.CarregaDadosECF());
    EXPECT_EQ(Byte(&m_app->GetControle(), 1494), 0);

    std::filesystem::create_directories(std::filesystem::path(Caminho(ARQ_DPL_MESTRE_ECF)).parent_path());
    EscreveArquivo(Caminho(ARQ_DPL_MESTRE_ECF), std::vector<REG_DPL_MESTRE_ECF>{MestreNumerado()});
    // The master record is copied; no user record stops the reload there.
    EXPECT_FALSE(vizinhos.CarregaDadosECF());
    // Offset 1494 comes from master byte 10, numbered 11; the name at 290 is still empty because
    // no user was found.
    EXPECT_EQ(Byte(&m_app->GetControle(), 1494), 11);
    EXPECT_EQ(Byte(&m_app->GetControle(), 290), 0);

    REG_DPL_USUARIOS usuario{};
    // The same code as iUsuario above.
    usuario.lCodigo = 1;
    std::strcpy(usuario.cNome, "GERENTE");
    reinterpret_cast<BYTE*>(&usuario)[73] = 1;
    EscreveArquivo(Caminho(ARQ_DPL_USUARIOS), std::vector<REG_DPL_USUARIOS>{usuario});
    CVendaroDados dados;
    REG_DPL_TIPOS_SISTEMAS tipos{};
    // The last step depends on whether this store has the system types, so the test reads them
    // itself and expects the reload to give the same answer. The user's fields are expected either
    // way.
    const bool tiposLidos = dados.LeTiposSistemas(kEmpresa, &tipos);
    EXPECT_EQ(vizinhos.CarregaDadosECF(), tiposLidos);
    EXPECT_STREQ(reinterpret_cast<const char*>(&m_app->GetControle()) + 290, "GERENTE");
    EXPECT_EQ(Byte(&m_app->GetControle(), 1459), 1);
}
