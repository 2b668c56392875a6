// The fake cash server that the master-data server's tests use until the
// cash server's readers exist: scripted coupons, injected failures, counted calls.
#include "servers/master/testing/CaixaFalso.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/com/ComAtivacao.h"
#include "servers/master/testing/TabrinTeste.h"
#include "suite/dunmar/ConexaoBolvar.h"

namespace {

class CaixaFalso : public ZtRootTest {
protected:
    void SetUp() override {
        // Each coupon line gives the day, the ECF pointer, the coupon number and the total, so day
        // 9000 holds coupons 101 and 102. The last line makes LeCX answer 0x80040859. The stream
        // is a temporary, so the file is flushed and closed before the test body starts.
        std::ofstream(m_root.path() + "caixa_falso.txt") << "cupom 9000 1 101 1500000\n"
                                                           "cupom 9000 2 102 2500000\n"
                                                           "cupom 9001 1 103 100\n"
                                                           "hr LeCX 80040859\n";
    }
    // Takes away the class a test registered, so that the next one starts without it.
    void TearDown() override { ZtComRemoveClasse(CLSID_ZTJQ_Caixa); }
};

TEST_F(CaixaFalso, NoProcessoRespondeDoRoteiroEContaAsChamadas) {
    RegistraCaixaFalso();
    ZeraChamadasCaixaFalso();
    CConexaoBolvar caixa;
    ASSERT_EQ(caixa.Inicializa("LOJA", 1, 7), S_OK);
    tagREG_FITLRO_JQ_CX_CCPS filtro{};
    filtro.iDMA = 9000;
    tagREG_TAB_JQ_CX_CCPS tab;
    ASSERT_EQ(caixa->BuscaCuponsPeriodo(filtro, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 2);
    EXPECT_EQ(tab.RegCXCCPs[1].lNumeroCupom, 102u);
    EXPECT_EQ(tab.RegCXCCPs[1].vValorTotal, 2500000);
    // The same day narrowed to ECF 1 leaves one pointer, and reading by it must give coupon 101
    // alone.
    filtro.iPonteiroECF = 1;
    tagREG_PTRS_JQ_CXCCPS ptrs;
    ASSERT_EQ(caixa->BuscaPonteiros(filtro, &ptrs), S_OK);
    ASSERT_EQ(ptrs.iQtd, 1);
    ASSERT_EQ(caixa->BuscaRegistros(9000, ptrs, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    EXPECT_EQ(tab.RegCXCCPs[0].lNumeroCupom, 101u);
    ptrs.iQtd = 5;   // a count unlike its list
    EXPECT_EQ(caixa->BuscaRegistros(9000, ptrs, &tab), static_cast<HRESULT>(0x8004081Au));
    tagREG_JQ_CX_CCPS cupom;
    EXPECT_EQ(caixa->LeCX(1, 9000, &cupom), static_cast<HRESULT>(0x80040859u));   // injected
    EXPECT_EQ(caixa->SetLerFilial(1), E_NOTIMPL);
    EXPECT_EQ(ChamadasCaixaFalso("Inicializa"), 1);   // before the first call, once
    // The call refused for its wrong count is counted too.
    EXPECT_EQ(ChamadasCaixaFalso("BuscaRegistros"), 2);
    EXPECT_EQ(ChamadasCaixaFalso("LeCX"), 1);
}

TEST_F(CaixaFalso, ComoProgramaSobOIdDoBolvar) {
    // Both settings are in place before the server is registered, and are unset at the end so that
    // later tests don't inherit them.
    setenv("ZT_COM_IDLE_MS", "300", 1);
    setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    ASSERT_EQ(RegistraServidor(InfoCaixaFalso(), ProgramaCaixaFalso()), S_OK);
    {
        // This scope ends the connection before the calls file is read.
        CConexaoBolvar caixa;
        ASSERT_EQ(caixa.Inicializa("LOJA", 1, 7), S_OK);
        tagREG_JQ_CX_CCPS cupom;
        ASSERT_EQ(caixa->LeCXNrCupom(103, 1, 9001, &cupom), S_OK);
        EXPECT_EQ(cupom.vValorTotal, 100);
        // Coupon 104 is not in the script, so the lookup itself fails, with the code that the
        // script gives LeCX.
        EXPECT_EQ(caixa->LeCXNrCupom(104, 1, 9001, &cupom), static_cast<HRESULT>(0x80040859u));
    }
    EXPECT_EQ(ConteudoArquivo(m_root.path() + "caixa_falso_chamadas.txt"), "Inicializa\nLeCXNrCupom\nLeCXNrCupom\n");
    unsetenv("ZT_COM_IDLE_MS");
    unsetenv("ZT_COM_EXIT_PAUSE_MS");
}

}  // namespace
