/*
 * Exercises adding and removing a customer's instalments through CMestreBase, and judges the
 * result by the raw bytes of PFNDPLT.DAT as well as by the return code. Parcela packs the 32-byte
 * record by hand and Movimentos reads the whole file back. Each test starts from a fresh company
 * folder with the clock held at 14/12/2026, so byte comparisons do not depend on the day of the
 * run.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "servers/master/MestreBase.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/pradex/testing/PradexTeste.h"

namespace {

class MestrePosFin : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        m_base.Inicializa("LOJA", 1, PreparaEmpresaComSessao("LOJA", {1}), kCompilacaoMestre);
    }
    static tagREG_POS_FIN_DPL_CX Parcela(int32_t cliente, int32_t cupom, uint16_t ecf, uint16_t dataCupom,
                                         uint16_t numero, int64_t valor) {
        tagREG_POS_FIN_DPL_CX p{};
        std::memcpy(p.cDados, &valor, 8);
        std::memcpy(p.cDados + 8, &cliente, 4);
        std::memcpy(p.cDados + 12, &cupom, 4);
        std::memcpy(p.cDados + 18, &ecf, 2);
        std::memcpy(p.cDados + 20, &dataCupom, 2);
        std::memcpy(p.cDados + 24, &numero, 2);
        // Filled with 0x66 so that the zeros found later on disk must come from the server and not
        // from this record.
        std::memset(p.cDados + 27, 0x66, 5);   // reserved: stored as zeros
        return p;
    }
    std::string Movimentos() { return ConteudoArquivo(m_pasta + "PFNDPLT.DAT"); }

    ZTClockOverride m_relogio{14, 12, 2026, 9, 5};
    std::string m_pasta;
    CMestreBase m_base;
    const uint16_t m_dia = MontaDMA(14, 12, 2026);
};

TEST_F(MestrePosFin, ParcelasDeUmCupomRemovidasUmaAUma) {
    for (uint16_t n = 1; n <= 3; ++n) ASSERT_EQ(m_base.IncluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia, n, 10000)), S_OK);
    // Another coupon of the same customer and the same coupon number on another day.
    ASSERT_EQ(m_base.IncluiCXPosFinCliente(7, Parcela(7, 56, 2, m_dia, 1, 10000)), S_OK);
    ASSERT_EQ(m_base.IncluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia - 1, 1, 10000)), S_OK);
    std::string disco = Movimentos();
    // Five instalments take six slots: slot 0 is not an instalment, and the first one starts at
    // byte 32.
    ASSERT_EQ(disco.size(), 6u * 32);
    EXPECT_EQ(disco.substr(32 + 27, 5), std::string(5, '\0'));
    // The instalment number is not compared: callers count from 0 or 1.
    for (int vez = 0; vez < 3; ++vez)
        ASSERT_EQ(m_base.ExcluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia, 0, 0)), S_OK);
    disco = Movimentos();
    // Byte 26 turns to 1 on removal and the record keeps its slot; only the three of coupon 55 on
    // m_dia are marked.
    for (int pos = 1; pos <= 5; ++pos) EXPECT_EQ(disco[static_cast<size_t>(pos) * 32 + 26], pos <= 3 ? 1 : 0) << pos;
    // With all three already marked, a fourth removal matches nothing, still answers S_OK and
    // leaves the file unchanged.
    ASSERT_EQ(m_base.ExcluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia, 1, 0)), S_OK);
    EXPECT_EQ(Movimentos(), disco);
}

TEST_F(MestrePosFin, ClienteDoRegistroDiferenteDoArgumento) {
    // The argument says 8 and the record says 7, so nothing may reach the file.
    EXPECT_EQ(m_base.IncluiCXPosFinCliente(8, Parcela(7, 55, 2, m_dia, 1, 100)), static_cast<HRESULT>(0x8004081Au));
    EXPECT_EQ(Movimentos(), "");
    ASSERT_EQ(m_base.IncluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia, 1, 100)), S_OK);
    const std::string disco = Movimentos();
    EXPECT_EQ(m_base.ExcluiCXPosFinCliente(8, Parcela(7, 55, 2, m_dia, 1, 100)), static_cast<HRESULT>(0x8004081Au));
    EXPECT_EQ(Movimentos(), disco);
}

TEST_F(MestrePosFin, RemocaoSemArquivo) {
    EXPECT_EQ(m_base.ExcluiCXPosFinCliente(7, Parcela(7, 55, 2, m_dia, 1, 100)), S_OK);
    EXPECT_EQ(Movimentos(), "");
}

}  // namespace
